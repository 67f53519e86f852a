// The math library's script functions, called from assembled programs.
#include "engine/core/kq_math.h"

#include "tests/engine/script/kq_zad_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads a listing with the math functions installed, and lets a test point script variables at C++
// objects.
class MathScript : public KqZadTest {
protected:
    kq_tgel* load(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_load(listing);
        // The functions are installed on the assembled program, so the listing is loaded first.
        kq_eng3d_mathginstall(gel);
        return gel;
    }

    static void setpointer(const char* name, void* pointer)
    {
        // The variable is looked up by name and dereferenced, so this comes after the load of a
        // listing that declares it.
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    }
};

}  // namespace

TEST_F(MathScript, ResultsComeBackWithTheirKinds)
{
    kq_tgel* gel = load(R"(class main
label sine
  callcfunction kq_eng3d_getfsin,2048
  ret
label arctan
  callcfunction kq_eng3d_getarctan,16.0
  ret
label plane
  callcfunction kq_eng3d_projectpointtoplane,3.0,7.0,2.0,0.0,1.0,0.0,0.0,2.0,0.0
  ret
)");
    run(gel, "sine");
    // Sine 1 means that 2048 is a quarter turn, so a full turn is 8192 units.
    EXPECT_EQ(floatof("$f0"), 1.0f);
    run(gel, "arctan");
    // The arctangent of 16 is about 86.42 degrees; 86.42 / 360 * 8192 is about 1966.6, and the
    // fraction is dropped.
    EXPECT_EQ(intof("$d0"), 1966);
    run(gel, "plane");
    EXPECT_EQ(intof("$d0"), 0);  // an int function here, though the library returns 4
}

TEST_F(MathScript, OutArgumentsAreWrittenBack)
{
    kq_tgel* gel = load(R"(class main
dim m,void
dim ax,int
dim ay,int
dim az,int
dim counter,int
dim height,float
label angles
  callcfunction kq_eng3d_angletomatrixxzy,m,300,500,100
  callcfunction kq_eng3d_matrixtoanglexzy,m,ax,ay,az
  ret
label gravity
  callcfunction kq_eng3d_getgravity,10.0,4.0,counter,0.5,1
  ret
)");
    kq_teng3dmatrix m{};
    setpointer("main::m", &m);
    run(gel, "angles");
    EXPECT_EQ(intof("$d0"), 0);
    // The angles pass through a matrix and back in whole units, so a difference of up to 2 is
    // accepted.
    EXPECT_NEAR(intof("main::ax"), 300, 2);
    EXPECT_NEAR(intof("main::ay"), 500, 2);
    EXPECT_NEAR(intof("main::az"), 100, 2);

    kq_zadasm_variable("main::counter")->value.i = 3;
    run(gel, "gravity");
    // The height belongs to the counter before the step and agrees with 10 - 4 * 3 + 0.5 * 3 * 3 =
    // 2.5; the counter then advances by 1.
    EXPECT_EQ(floatof("$f0"), 2.5f);
    EXPECT_EQ(intof("main::counter"), 4);
}

TEST_F(MathScript, NullMatricesAreReportedAndNothingIsDone)
{
    kq_tgel* gel = load(R"(class main
dim a,void
dim b,void
dim c,void
dim x,float
label product
  callcfunction kq_eng3d_mulmatrix,a,b,c
  ret
label cell
  callcfunction kq_eng3d_matrixgetcell,b,4
  ret
label position
  callcfunction kq_eng3d_matrix4tomatrix,a,x,x,x,b
  ret
)");
    kq_teng3dmatrix a, c;
    kq_eng3d_matrixsetidentity(&a);
    // The nines show whether the refused product wrote to its result. Variable b is never assigned
    // and serves as the null matrix throughout.
    c = {{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    setpointer("main::a", &a);
    setpointer("main::c", &c);
    testing::internal::CaptureStdout();
    run(gel, "product");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error C file:\"kq_eng3d\""), std::string::npos) << printed;
    EXPECT_EQ(c.m[0], 9);

    testing::internal::CaptureStdout();
    run(gel, "cell");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Zad execution error detected:"),
              std::string::npos);
    EXPECT_EQ(floatof("$f0"), 0.0f);

    kq_teng3dmatrix4 m4;
    kq_eng3d_matrix4setidentity(&m4);
    kq_eng3d_setmatrix4pos(&m4, 5, 6, 7);
    // The same script variable now points at a 4x4 matrix, as the position label expects.
    setpointer("main::a", &m4);
    kq_zadasm_variable("main::x")->value.f = 1.5f;
    testing::internal::CaptureStdout();
    run(gel, "position");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Zad execution error detected:"),
              std::string::npos);
    // The matrix position is 5, 6, 7, so an unchanged 1.5 shows that no position was written back.
    EXPECT_EQ(floatof("main::x"), 1.5f);
}
