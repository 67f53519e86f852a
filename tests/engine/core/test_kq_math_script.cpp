// The math library's script functions, called from assembled programs.
#include "engine/core/kq_math.h"

#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs small assembled listings against the script bindings of the math library. A test loads a
// listing, stores input in its variables, runs one label and then reads the result registers or
// the variables.
class MathScript : public KqZadTest {
protected:
    // Hands the math installer to the assembler, so that the listing can name the math functions
    // in callcfunction.
    kq_tgel* load(const char* listing)
    {
        return kq_zadasm_loadwith(listing, kq_eng3d_mathginstall);
    }

    // Stores a bare address in the script variable. The object is not owned by the script, so it
    // has to live until the last run that uses it.
    static void setpointer(const char* name, void* pointer)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    }
};

}  // namespace

TEST_F(MathScript, EveryNameIsBoundWithItsKind)
{
    // Each row pairs a script name with the kind its binding returns. The kind decides where a
    // script finds the result, so a wrong kind would break scripts even when the function itself
    // works. The three functions that create records return KQ_GEL_VOID, the kind for addresses.
    const std::vector<KqScriptName> names = {
        {"kq_eng3d_getfsin", KQ_GEL_FLOAT},
        {"kq_eng3d_getfcos", KQ_GEL_FLOAT},
        {"kq_eng3d_getftan", KQ_GEL_FLOAT},
        {"kq_eng3d_getarcsin", KQ_GEL_INT},
        {"kq_eng3d_getarccos", KQ_GEL_INT},
        {"kq_eng3d_getarctan", KQ_GEL_INT},
        {"kq_eng3d_sqrt", KQ_GEL_FLOAT},
        {"kq_eng3d_fastsqrt", KQ_GEL_FLOAT},
        {"kq_eng3d_fabsolute", KQ_GEL_FLOAT},
        {"kq_eng3d_iabsolute", KQ_GEL_INT},
        {"kq_eng3d_angtodeg", KQ_GEL_FLOAT},
        {"kq_eng3d_degtoang", KQ_GEL_INT},
        {"kq_eng3d_radtoang", KQ_GEL_INT},
        {"kq_eng3d_angtorad", KQ_GEL_FLOAT},
        {"kq_eng3d_degtorad", KQ_GEL_FLOAT},
        {"kq_eng3d_radtodeg", KQ_GEL_FLOAT},
        {"kq_eng3d_fastmodulo", KQ_GEL_FLOAT},
        {"kq_eng3d_convertanimationtofps", KQ_GEL_INT},
        {"kq_eng3d_convertfpstoanimation", KQ_GEL_INT},
        {"kq_eng3d_newmatrix", KQ_GEL_VOID},
        {"kq_eng3d_freematrix", KQ_GEL_INT},
        {"kq_eng3d_matrixsetidentity", KQ_GEL_INT},
        {"kq_eng3d_invertmatrix", KQ_GEL_INT},
        {"kq_eng3d_transposmatrix", KQ_GEL_INT},
        {"kq_eng3d_matrixgetcell", KQ_GEL_FLOAT},
        {"kq_eng3d_matrixsetcell", KQ_GEL_INT},
        {"kq_eng3d_matrixcopy", KQ_GEL_INT},
        {"kq_eng3d_setmatrixscale", KQ_GEL_INT},
        {"kq_eng3d_rotatexmatrix", KQ_GEL_INT},
        {"kq_eng3d_rotateymatrix", KQ_GEL_INT},
        {"kq_eng3d_rotatezmatrix", KQ_GEL_INT},
        {"kq_eng3d_mulmatrix", KQ_GEL_INT},
        {"kq_eng3d_angletomatrixxzy", KQ_GEL_INT},
        {"kq_eng3d_angletomatrixyzx", KQ_GEL_INT},
        {"kq_eng3d_angletomatrixzxy", KQ_GEL_INT},
        {"kq_eng3d_matrixtoanglexzy", KQ_GEL_INT},
        {"kq_eng3d_matrixtoangleyzx", KQ_GEL_INT},
        {"kq_eng3d_matrixtoanglezxy", KQ_GEL_INT},
        {"kq_eng3d_transform3d", KQ_GEL_INT},
        {"kq_eng3d_transform2d", KQ_GEL_INT},
        {"kq_eng3d_convert3dtoscreen2d", KQ_GEL_INT},
        {"kq_eng3d_convert2d", KQ_GEL_INT},
        {"kq_eng3d_invertconvert2d", KQ_GEL_INT},
        {"kq_eng3d_invertcamera2d", KQ_GEL_INT},
        {"kq_eng3d_fitpos", KQ_GEL_INT},
        {"kq_eng3d_prepinterpolang", KQ_GEL_INT},
        {"kq_eng3d_quaternnew", KQ_GEL_VOID},
        {"kq_eng3d_quaternfree", KQ_GEL_INT},
        {"kq_eng3d_quaterngetpos", KQ_GEL_INT},
        {"kq_eng3d_quaternsetpos", KQ_GEL_INT},
        {"kq_eng3d_quaterngetang", KQ_GEL_INT},
        {"kq_eng3d_quaternsetang", KQ_GEL_INT},
        {"kq_eng3d_mulquatern", KQ_GEL_INT},
        {"kq_eng3d_interpolquatern", KQ_GEL_INT},
        {"kq_eng3d_interpolquaternposang", KQ_GEL_INT},
        {"kq_eng3d_quaterntomatrix", KQ_GEL_INT},
        {"kq_eng3d_matrixtoquatern", KQ_GEL_INT},
        {"kq_eng3d_angletoquatern", KQ_GEL_INT},
        {"kq_eng3d_newmatrix4", KQ_GEL_VOID},
        {"kq_eng3d_freematrix4", KQ_GEL_INT},
        {"kq_eng3d_matrix4setidentity", KQ_GEL_INT},
        {"kq_eng3d_transposmatrix4", KQ_GEL_INT},
        {"kq_eng3d_invertmatrix4", KQ_GEL_INT},
        {"kq_eng3d_matrix4getcell", KQ_GEL_FLOAT},
        {"kq_eng3d_matrix4setcell", KQ_GEL_INT},
        {"kq_eng3d_matrix4copy", KQ_GEL_INT},
        {"kq_eng3d_rotatexmatrix4", KQ_GEL_INT},
        {"kq_eng3d_rotateymatrix4", KQ_GEL_INT},
        {"kq_eng3d_rotatezmatrix4", KQ_GEL_INT},
        {"kq_eng3d_translatematrix4", KQ_GEL_INT},
        {"kq_eng3d_setmatrix4pos", KQ_GEL_INT},
        {"kq_eng3d_getmatrix4pos", KQ_GEL_INT},
        {"kq_eng3d_angletomatrix4xzy", KQ_GEL_INT},
        {"kq_eng3d_angletomatrix4yzx", KQ_GEL_INT},
        {"kq_eng3d_angletomatrix4zxy", KQ_GEL_INT},
        {"kq_eng3d_matrix4toanglexzy", KQ_GEL_INT},
        {"kq_eng3d_matrix4toangleyzx", KQ_GEL_INT},
        {"kq_eng3d_matrix4toanglezxy", KQ_GEL_INT},
        {"kq_eng3d_setmatrix4scale", KQ_GEL_INT},
        {"kq_eng3d_matrix4transform3d", KQ_GEL_INT},
        {"kq_eng3d_matrix4transform2d", KQ_GEL_INT},
        {"kq_eng3d_mulmatrix4", KQ_GEL_INT},
        {"kq_eng3d_quaterntomatrix4", KQ_GEL_INT},
        {"kq_eng3d_matrix4toquatern", KQ_GEL_INT},
        {"kq_eng3d_matrix4tomatrix", KQ_GEL_INT},
        {"kq_eng3d_matrixtomatrix4", KQ_GEL_INT},
        {"kq_eng3d_getargument", KQ_GEL_INT},
        {"kq_eng3d_vectortoangle", KQ_GEL_INT},
        {"kq_eng3d_getangdelta", KQ_GEL_INT},
        {"kq_eng3d_normaltoangle", KQ_GEL_INT},
        {"kq_eng3d_getangletovector", KQ_GEL_INT},
        {"kq_eng3d_normalizevector", KQ_GEL_INT},
        {"kq_eng3d_rotatepoint3d", KQ_GEL_INT},
        {"kq_eng3d_getcrossproduct", KQ_GEL_INT},
        {"kq_eng3d_getscalarproduct", KQ_GEL_FLOAT},
        {"kq_eng3d_getspline", KQ_GEL_INT},
        {"kq_eng3d_getgravity", KQ_GEL_FLOAT},
        {"kq_eng3d_getrebound", KQ_GEL_INT},
        {"kq_eng3d_getdistpoint", KQ_GEL_FLOAT},
        {"kq_eng3d_getdistpointline", KQ_GEL_FLOAT},
        {"kq_eng3d_getdistpointsegment", KQ_GEL_FLOAT},
        {"kq_eng3d_getdistline", KQ_GEL_FLOAT},
        {"kq_eng3d_getdistsegment", KQ_GEL_FLOAT},
        {"kq_eng3d_projectpointtocamera3d", KQ_GEL_INT},
        {"kq_eng3d_projectpointtocamera2d", KQ_GEL_INT},
        {"kq_eng3d_projectpointtosegment", KQ_GEL_FLOAT},
        {"kq_eng3d_projectpointtoplane", KQ_GEL_INT},
        {"kq_eng3d_projectlinetoplane", KQ_GEL_FLOAT},
        {"kq_eng3d_projectlinetoline", KQ_GEL_INT},
        {"kq_eng3d_projectsegmenttosegment", KQ_GEL_INT},
        {"kq_eng3d_projectlinetoface", KQ_GEL_INT},
    };
    // Comparing the list of names, not just its size, makes a failure print which bindings are
    // absent or have another kind.
    EXPECT_EQ(kq_unboundnames(kq_eng3d_mathginstall, names), std::vector<std::string>{});
}

TEST_F(MathScript, ResultsComeBackWithTheirKinds)
{
    // The three labels cover a float result, an int result made from a float argument, and a
    // binding whose kind differs from the library function. Each is run on its own by its label.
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
    // A float result arrives in $f0 and an int result in $d0. The angle 2048 is a quarter turn, so
    // its sine is exactly 1.
    EXPECT_EQ(floatof("$f0"), 1.0f);
    run(gel, "arctan");
    // The arctangent of 16 is about 86.42 degrees, or 1966.6 units; the fraction is cut off, not
    // rounded.
    EXPECT_EQ(intof("$d0"), 1966);
    run(gel, "plane");
    EXPECT_EQ(intof("$d0"), 0);  // an int function here, though the library returns 4
}

TEST_F(MathScript, OutArgumentsAreWrittenBack)
{
    // Variables passed by name serve as outputs: the binding writes the three angles, and the
    // advanced counter, back into them. The variable m holds only the address of a matrix that
    // belongs to the test.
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
    // The angles pass through a float matrix and back to whole units, so they may differ by a unit
    // or two.
    EXPECT_NEAR(intof("main::ax"), 300, 2);
    EXPECT_NEAR(intof("main::ay"), 500, 2);
    EXPECT_NEAR(intof("main::az"), 100, 2);

    // The counter is both input and output. With 3 the height is 10 - 4 * 3 + 0.5 * 3 * 3 = 2.5,
    // and the step of 1 then leaves 4 in the variable.
    kq_zadasm_variable("main::counter")->value.i = 3;
    run(gel, "gravity");
    EXPECT_EQ(floatof("$f0"), 2.5f);
    EXPECT_EQ(intof("main::counter"), 4);
}

TEST_F(MathScript, NullMatricesAreReportedAndNothingIsDone)
{
    // The variable b is never given an address, so each label runs with one null matrix: a factor,
    // the matrix to read from, and the target of a conversion.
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
    // Nines make an unwanted write visible. The product is expected to leave them in place because
    // one factor is null.
    c = {{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    setpointer("main::a", &a);
    setpointer("main::c", &c);
    const std::string printed = kq_printed([&] { run(gel, "product"); });
    EXPECT_NE(printed.find("Error C file:\"kq_eng3d\""), std::string::npos) << printed;
    EXPECT_EQ(c.m[0], 9);

    EXPECT_NE(kq_printed([&] { run(gel, "cell"); }).find("Zad execution error detected:"),
              std::string::npos);
    // Reading a cell of a null matrix still gives the script a defined result, 0.
    EXPECT_EQ(floatof("$f0"), 0.0f);

    kq_teng3dmatrix4 m4;
    kq_eng3d_matrix4setidentity(&m4);
    kq_eng3d_setmatrix4pos(&m4, 5, 6, 7);
    // The variable a now points to a 4x4 matrix, since the next label expects one. Script
    // variables of this kind carry no record type, so the test must keep address and label in
    // step.
    setpointer("main::a", &m4);
    // This differs from the position 5, 6, 7 in the matrix. If the binding wrote the position
    // before it checked the target, x would no longer be 1.5.
    kq_zadasm_variable("main::x")->value.f = 1.5f;
    EXPECT_NE(kq_printed([&] { run(gel, "position"); }).find("Zad execution error detected:"),
              std::string::npos);
    EXPECT_EQ(floatof("main::x"), 1.5f);
}

TEST_F(MathScript, SplineWritesIntoTheScriptBuffer)
{
    kq_tgel* gel = load(R"(class main
dim positions,void
dim values,void
dim out,void
label start
  callcfunction kq_eng3d_getspline,1,positions,values,3,out
  ret
)");
    // With a single key the curve is constant, so all three samples are 5 and their sum is 15.
    int positions[] = {0};
    float values[] = {5}, out[3] = {};
    setpointer("main::positions", positions);
    setpointer("main::values", values);
    setpointer("main::out", out);
    run(gel);
    EXPECT_EQ(out[0] + out[1] + out[2], 15);
    // The samples go through the address into the array; the variable itself must still hold that
    // address.
    EXPECT_EQ(voidof("main::out"), reinterpret_cast<kq_ptrint>(out));
}

// Each null matrix a binding checks is reported once; the product matrix of the 4x4 product is not
// checked, and with one matrix missing nothing is written.
TEST_F(MathScript, EveryCheckedMatrixIsReportedWhenNull)
{
    // All labels share the variables a, b and c, and each uses only some of them: copy, rotate and
    // tomatrix4 never touch b.
    kq_tgel* gel = load(R"(class main
dim a,void
dim b,void
dim c,void
label mul
  callcfunction kq_eng3d_mulmatrix,a,b,c
  ret
label mul4
  callcfunction kq_eng3d_mulmatrix4,a,b,c
  ret
label copy
  callcfunction kq_eng3d_matrixcopy,a,c
  ret
label rotate
  callcfunction kq_eng3d_rotatexmatrix,a,c,1024
  ret
label tomatrix4
  callcfunction kq_eng3d_matrixtomatrix4,1.0,2.0,3.0,a,c
  ret
)");
    struct Case {
        const char* label;
        const char* nulls;  // the variables left null
        // One message is expected for each checked matrix that is null, so a binding may not stop
        // at the first. For mul with a, b and c null this makes 3.
        int reports;
    };
    // The first row is the control without a null matrix. The row for mul4 with c null expects 0
    // reports, unlike mul with c null, because the two bindings check different arguments.
    const Case cases[] = {
        {"mul", "", 0},     {"mul", "a", 1},   {"mul", "b", 1},      {"mul", "c", 1},
        {"mul", "abc", 3},  {"mul4", "c", 0},  {"mul4", "ab", 2},    {"copy", "c", 1},
        {"copy", "ac", 2},  {"rotate", "a", 1}, {"tomatrix4", "c", 1}, {"tomatrix4", "ac", 2},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.label) + " with null " + t.nulls);
        // The larger 4x4 record serves the 3x3 functions as well, since its sixteen floats leave
        // room for nine. New records for each case keep one result from reaching the next.
        kq_teng3dmatrix4 a{}, b{}, c{};
        for (float& cell : c.m) cell = 9;
        for (const char* name : {"a", "b", "c"}) {
            void* matrix = name[0] == 'a' ? &a : name[0] == 'b' ? static_cast<void*>(&b) : &c;
            const bool isnull = std::string(t.nulls).find(name[0]) != std::string::npos;
            // All three variables are set again for each case, because the loaded program is
            // shared and would otherwise keep a null from the case before.
            setpointer((std::string("main::") + name).c_str(), isnull ? nullptr : matrix);
        }
        const std::string printed = kq_printed([&] { run(gel, t.label); });
        int reports = 0;
        // Counts the messages by searching on from just behind the start of the last match until
        // nothing is found.
        for (size_t at = printed.find("Error C file:"); at != std::string::npos;
             at = printed.find("Error C file:", at + 1))
            reports++;
        EXPECT_EQ(reports, t.reports) << printed;
        // The nines are checked only when a report is expected. With valid matrices the call does
        // write c, so the first cell may change.
        if (t.reports > 0) {
            EXPECT_EQ(c.m[0], 9);
        }
    }
}
