// The ground generator seen from scripts: its names in their order with their result kinds, and the
// ceiling setters refusing a null picture while the others clear their slot.
#include <string>

#include "engine/script/kq_zad.h"
#include "tests/engine/assettools/kq_groundgenerator_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

class KqGroundgeneratorScript : public KqGroundgeneratorTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the script interpreter. On the way out the loaded
        // scripts are freed before the interpreter is uninstalled; the test below loads one and
        // does not free it itself.
        KqGroundgeneratorTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(KqGroundgeneratorScript, EighteenNamesInTheirOrder)
{
    // The names are listed without their prefix, and ":v" marks the five with a result,
    // generatescn3d and the four getters. The order counts, so a new function needs its place in
    // the string as well as a higher total than 18.
    kq_expectnametable(kq_groundgenerator_ginstall, "kq_groundgenerator_",
                       "ginstall install uninstall load loadchunck save savechunck launch generatescn3d:v free "
                       "getbitmapheight:v getbitmapground:v getbitmapheightceiling:v getbitmapgroundceiling:v "
                       "setbitmapheight setbitmapground setbitmapheightceiling setbitmapgroundceiling",
                       18, "kq_groundgenerator_launch");
}

TEST_F(KqGroundgeneratorScript, OnlyTheCeilingSettersRefuseANullPicture)
{
    // The variable r is declared and never assigned, so both labels hand a null picture to their
    // setter.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim r,void
label heightceiling
  callcfunction kq_groundgenerator_setbitmapheightceiling,r,r
  ret
label ground
  callcfunction kq_groundgenerator_setbitmapground,r,r
  ret
)",
                                      kq_groundgenerator_ginstall);
    kq_groundgenerator_setbitmapheight(grey("h", 16, 16, 0));
    kq_groundgenerator_setbitmapground(grey("g", 16, 16, 0));
    kq_groundgenerator_setbitmapheightceiling(grey("c", 16, 16, 0));
    // The pointer is kept because clearing the slot does not free the picture; the test frees it
    // at the end.
    kq_tbitmap* ground = ptr_tgroundgenerator.ground;
    const std::string refused = kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "heightceiling"), 0, 0.0f, 0); });
    // The refusal is printed and the ceiling picture stays in its slot. The same null given to the
    // ground setter prints no error and empties the slot.
    EXPECT_NE(refused.find("Error C file:\"kq_groundgenerator\""), std::string::npos);
    EXPECT_NE(ptr_tgroundgenerator.heightceiling, nullptr);
    const std::string cleared = kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "ground"), 0, 0.0f, 0); });
    EXPECT_EQ(cleared.find("Error"), std::string::npos);
    EXPECT_EQ(ptr_tgroundgenerator.ground, nullptr);
    kq_bitmap_free(ground);
}

} // namespace
