/*
 * Checks the script side of the 2D screen: which function names its installer registers, and what
 * small assembled programs see when they call them. The fixture sets a screen mode first; a
 * program is then loaded together with the installer, run from a label, and judged by its
 * variables or by what it prints. Scripts and C++ calls work on the same current mode, so what one
 * run changes is still in force for the next run in that test.
 */
#include <string>
#include <vector>

#include "engine/image/kq_screen.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

// The driver's screen: its one mode, set at the game's size.
class ScreenScriptTest : public KqZadTest {
protected:
    void startheap() override { usedriver(); }

    void SetUp() override
    {
        KqZadTest::SetUp();
        kq_bitmap_install();
        // The size asked for is 1024 by 768, yet mode 0 reads as 640 by 480 afterwards, so
        // expected sizes must come from the mode table and not from this call.
        kq_screen_setmode(1024, 768, 16, -1, "");
    }

    // The installer goes in with the listing so that the kq_screen names after callcfunction can
    // be resolved.
    kq_tgel* load(const std::string& listing) { return kq_zadasm_loadwith(listing.c_str(), kq_screen_ginstall); }
};

// The order counts as well as the names, because ScriptNames compares this list with the order of
// registration. A new entry has to stand where the installer registers it.
const std::vector<KqScriptName> screen_scriptnames = {
    {"kq_screen_setmode", KQ_GEL_INT},
    {"kq_screen_flush", KQ_GEL_INT},
    {"kq_screen_clear", KQ_GEL_INT},
    {"kq_screen_insertmode", KQ_GEL_INT},
    {"kq_screen_freemode", KQ_GEL_INT},
    {"kq_screen_getnbmode", KQ_GEL_INT},
    {"kq_screen_getmodesizex", KQ_GEL_INT},
    {"kq_screen_getmodesizey", KQ_GEL_INT},
    {"kq_screen_getmodebitpixel", KQ_GEL_INT},
    {"kq_screen_getmodebuffer1", KQ_GEL_VOID},
    {"kq_screen_getmodebuffer2", KQ_GEL_VOID},
    {"kq_screen_getmodedrivername", KQ_GEL_VOID},
    {"kq_screen_getbuffer", KQ_GEL_VOID},
    {"kq_screen_setbuffer", KQ_GEL_INT},
    {"kq_screen_getsizex", KQ_GEL_INT},
    {"kq_screen_getsizey", KQ_GEL_INT},
    {"kq_screen_getsize", KQ_GEL_INT},
    {"kq_screen_getbitpixel", KQ_GEL_INT},
    {"kq_screen_getpixel", KQ_GEL_INT},
    {"kq_screen_capturebitmap", KQ_GEL_INT},
    {"kq_screen_drawpixel", KQ_GEL_INT},
    {"kq_screen_drawline", KQ_GEL_INT},
    {"kq_screen_drawbox", KQ_GEL_INT},
    {"kq_screen_drawbitmap", KQ_GEL_INT},
    {"kq_screen_drawbitmapblock", KQ_GEL_INT},
    {"kq_screen_drawbitmapzoom", KQ_GEL_INT},
    {"kq_screen_ginstall", KQ_GEL_INT},
    {"kq_screen_getcurrentmode", KQ_GEL_INT},
    {"kq_screen_getmodesize", KQ_GEL_INT},
    {"kq_screen_getmodedriverid", KQ_GEL_INT},
    {"kq_screen_getbuffer1", KQ_GEL_VOID},
    {"kq_screen_getbuffer2", KQ_GEL_VOID},
    {"kq_screen_setbuffer1", KQ_GEL_INT},
    {"kq_screen_setbuffer2", KQ_GEL_INT},
    {"kq_screen_setbitpixel", KQ_GEL_INT},
    {"kq_screen_getdriverid", KQ_GEL_INT},
    {"kq_screen_getdrivername", KQ_GEL_VOID},
};

TEST_F(ScreenScriptTest, ScriptNames)
{
    EXPECT_EQ(kq_registeredorder(kq_screen_ginstall).size(), 37u);
    EXPECT_EQ(kq_unboundnames(kq_screen_ginstall, screen_scriptnames), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_screen_ginstall), kq_namesof(screen_scriptnames));
}

TEST_F(ScreenScriptTest, ScriptsDrawReadAndChangeTheCurrentModeOnly)
{
    kq_tgel* gel = load(R"(class main
dim r,int
dim g,int
dim b,int
dim flushed,int
dim size,int
dim outside,int
dim depth,int
dim p,void
label start
  callcfunction kq_screen_drawbox,2,3,2,2,255,200,100,50,0,255,255,255,255
  callcfunction kq_screen_getpixel,3,4,r,g,b
  callcfunction kq_screen_flush
  mov flushed,$d0
  callcfunction kq_screen_getmodesize,0
  mov size,$d0
  callcfunction kq_screen_getmodesize,1
  mov outside,$d0
  callcfunction kq_screen_setbuffer1,0
  callcfunction kq_screen_getbuffer1
  mov p,$a0
  callcfunction kq_screen_setbitpixel,32
  callcfunction kq_screen_getbitpixel
  mov depth,$d0
  ret
label capture
  callcfunction kq_screen_capturebitmap,2,3,p,1,2,3,4,5
  ret
)");
    // Read before the run, because the script sets the current mode's buffer 1 to 0 and the
    // pointer in the table is compared afterwards.
    void* registered = kq_screen_getmodebuffer1(0);
    ASSERT_NE(registered, nullptr);
    run(gel);
    // Pixel (3, 4) is the last corner of the 2 by 2 box at (2, 3). Blue 50 comes back as 48: five
    // bits keep 50 >> 3 = 6, and 6 * 8 = 48.
    EXPECT_EQ((std::vector<int32_t>{intof("main::r"), intof("main::g"), intof("main::b")}),
              (std::vector<int32_t>{200, 100, 48}));
    EXPECT_EQ(intof("main::flushed"), 0);
    EXPECT_EQ(intof("main::size"), 640 * 480 * 2);
    // Index 1 lies past the only mode, and its size reads as 0.
    EXPECT_EQ(intof("main::outside"), 0);
    EXPECT_EQ(voidof("main::p"), 0);
    EXPECT_EQ(kq_screen_getmodebuffer1(0), registered) << "the table keeps its entry";
    EXPECT_EQ(intof("main::depth"), 32);
    EXPECT_EQ(kq_screen_getmodebitpixel(0), 16);

    kq_tbitmap* picture = kq_bitmap_create("capture", 1, 1, 16);
    // The first run left p at 0. Storing the bitmap's address there lets the capture label pass it
    // on as a pointer argument.
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(picture);
    run(gel, "capture");
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, 0), static_cast<uint32_t>(kq_bitmap_pixelconvert24to16(200, 100, 50)));
    kq_bitmap_free(picture);
}

TEST_F(ScreenScriptTest, ANullProgramIsReported)
{
    kq_tgel* gel = load("class main\nlabel start\n  callcfunction kq_screen_ginstall,0\n  ret\n");
    EXPECT_NE(kq_printed([&] { run(gel); }).find("Error C file:\"kq_screen\""), std::string::npos);
}

} // namespace
