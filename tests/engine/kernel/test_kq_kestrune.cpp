// Engine install and uninstall: the embedded start the game uses, console mode, and the standalone
// start with its configuration pack, initialisation script, start-up picture and plug-in script.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/kernel/kq_profile.h"
#include "engine/script/kq_zad.h"
#include "platform/vi.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_zadasm.h"

namespace {

constexpr char BANNER[] = "Kestrune Kq 3d game engine";

int kestrune_consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }

// The mode index the screen asks the driver for; the hook keeps the low driver out of it.
int screen_asked = -1;
int kestrune_screensetmode(kq_tgelcontainer*, kq_tplugin*)
{
    screen_asked = kq_plugin_callbackgetintparameter(0);
    return 0;
}

class KestruneInstallTest : public KestruneTest {
protected:
    // A compiled program file of the class the listing assembles.
    static std::string compiled(const std::string& listing)
    {
        kq_zad_install();
        kq_tgel* program = kq_zadasm_load(listing.c_str());
        std::string bytes = written("program.gex", [program] { kq_zad_save(program, "program.gex"); });
        kq_zad_freeall();
        kq_zad_uninstall();
        return bytes;
    }

    // The same packed into a packed program file.
    static std::string packed(const std::string& source)
    {
        std::string program = compiled(source);
        return written("program.gez", [&program] {
            kq_packfile_save("program.gez", "program.gex", program.data(), 3, static_cast<int>(program.size()));
        });
    }

    // A pack holding the named members.
    static std::string pack(const std::vector<std::pair<const char*, std::string>>& members)
    {
        return written("pack.dsk", [&members] {
            kq_filevirtual_createopen("pack.dsk");
            for (const auto& [name, bytes] : members) {
                kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
                kq_filevirtual_createaddfile(name, name);
                kq_filememory_uninstall(name);
            }
            kq_filevirtual_createclose();
        });
    }

    static bool bannershown() { return kq_consoletext().find(BANNER) != std::string::npos; }
};

TEST_F(KestruneInstallTest, EmbeddedInstallAndUninstallLeaveNothingBehind)
{
    // The screen buffer is the driver's, made at each mode change and freed at its stop.
    kq_screen_setmode(800, 600, 16, -1, "");
    int blocks = kq_lowmem_getnbusedblock();
    ASSERT_EQ(kq_kestrune_install(KQ_KESTRUNE_EMBEDDED), 1);
    EXPECT_STREQ(kq_kestrune_getname(), "Kestrune Kq v1.9 (v1.9.00.2009.09.24)");
    EXPECT_STREQ(kq_kestrune_getstartupdirectory(), "/");
    EXPECT_EQ(kq_field_getnbkey(kq_sys_getfield()), 57);
    EXPECT_TRUE(bannershown());
    // The resource pack served the install only.
    EXPECT_EQ(kq_file_getsize("winbox/icons.qlx"), 0);
    EXPECT_EQ(kq_file_getsize("kestrune_filebuffer.dsk"), 0);
    EXPECT_EQ(kq_filevirtual_getnbfilevirtual(), 0);
    // The level editor installs with the options in place.
    EXPECT_EQ(ptr_tbaseed.viewleft, 184);
    EXPECT_EQ(ptr_tbaseed.viewmodekey, kq_field_getkeyindex(kq_sys_getfield(), "kestrune_viewmode"));
    EXPECT_GE(ptr_tbaseed.viewmodekey, 0);

    kq_kestrune_uninstall();
    EXPECT_EQ(kq_sys_getfield(), nullptr);
    EXPECT_STREQ(kq_kestrune_getname(), "");
    EXPECT_STREQ(kq_kestrune_getstartupdirectory(), "");
    EXPECT_EQ(ptr_tbaseed.selection, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

TEST_F(KestruneInstallTest, EveryChunkCarriesTheKernelsVersion)
{
    EXPECT_EQ(kq_kestrune_getversion(), 6400);
    EXPECT_EQ(KQ_FILECHUNCK_ENGINEVERSION, kq_kestrune_getversion());
}

// The screen asks for 800 by 600 at 16 bits unless the option names a size.
TEST_F(KestruneInstallTest, TheFirstScreenModeComesFromTheOption)
{
    kq_screen_insertmode(800, 600, 16, 1, nullptr, nullptr, "wii");
    kq_screen_insertmode(640, 480, 16, 2, nullptr, nullptr, "other");
    kq_plugin_callbackinsert("kq_driver_screensetmodecb", kestrune_screensetmode);
    kq_kestrune_install(KQ_KESTRUNE_EMBEDDED);
    EXPECT_EQ(screen_asked, 1);
    kq_kestrune_uninstall();

    kq_tfield* options = kq_field_new();
    kq_field_insertkey(options, "kestrune_startupscreen", "640,480,16,\"other\"", "string");
    disc.write("kestrune.fld", written("kestrune.fld", [options] { kq_field_save(options, "kestrune.fld"); }));
    kq_field_free(options);
    // Console mode: nothing is presented on the made-up modes.
    kq_plugin_callbackinsert("kq_driver_isconsolemodecb", kestrune_consolemode);
    install(KQ_KESTRUNE_STANDALONE);
    EXPECT_EQ(screen_asked, 2);
    EXPECT_EQ(kq_screen_getsizex(), 640);
}

TEST_F(KestruneInstallTest, ConsoleModeRunsNoScriptAndShowsNothing)
{
    disc.write("init.zad", "label main\nreturn 0\n");
    kq_plugin_callbackinsert("kq_driver_isconsolemodecb", kestrune_consolemode);
    uint32_t flushes = VIHostGetState().flushcount;
    EXPECT_EQ(install(KQ_KESTRUNE_STANDALONE), 1);
    EXPECT_FALSE(bannershown());
    EXPECT_EQ(VIHostGetState().flushcount, flushes);
}

// Packs are searched in mounting order: the configuration pack's files come before the resource
// pack's while both are mounted, as when the banner is printed.
int seen_icons = -1;
int seen_cursor = -1;
int kestrune_lookwhileprinting(kq_tgelcontainer*, kq_tplugin*)
{
    if (seen_icons < 0) {
        seen_icons = kq_file_getsize("winbox/icons.qlx");
        seen_cursor = kq_file_getsize("winbox/cursor.qlx");
    }
    return 0;
}

TEST_F(KestruneInstallTest, TheConfigurationPackComesBeforeTheResourcePack)
{
    disc.write("kestrunekq.dsk", pack({{"winbox/icons.qlx", "icons"}}));
    kq_plugin_callbackinsert("kq_driver_printconsolcb", kestrune_lookwhileprinting);
    EXPECT_EQ(install(KQ_KESTRUNE_STANDALONE), 1);
    EXPECT_EQ(seen_icons, 5);
    EXPECT_GT(seen_cursor, 0);
    EXPECT_EQ(kq_filevirtual_getnamedfilevirtual("kestrunekq.dsk"), nullptr);
}

// The initialisation script is the first of init.gez, init.gex and init.zad that loads; its "main"
// decides whether the engine goes on.
TEST_F(KestruneInstallTest, TheInitialisationScriptsMainDecides)
{
    disc.write("kestrunekq.dsk", pack({{"readme.txt", "configuration"}}));
    disc.write("init.zad", "label main\nreturn 0\n");
    disc.write("init.gez", packed("class init\nlabel main\n  return 1\n"));
    EXPECT_EQ(kq_kestrune_install(KQ_KESTRUNE_STANDALONE), 1);
    kq_kestrune_uninstall();

    disc.write("init.gez", "");
    EXPECT_EQ(install(KQ_KESTRUNE_STANDALONE), 0);
    EXPECT_EQ(kq_filevirtual_getnamedfilevirtual("kestrunekq.dsk"), nullptr);
    EXPECT_EQ(kq_zad_getnbclass(), 0);
}

// "startup" runs once the options apply, here switching the profiler they enabled off again.
TEST_F(KestruneInstallTest, TheInitialisationScriptStartsAfterTheOptions)
{
    disc.write("init.gex", compiled("class init\nlabel startup\n  callcfunction kq_profile_disable\n  return 0\n"
                                    "label main\n  return 2\n"));
    EXPECT_EQ(install(KQ_KESTRUNE_STANDALONE), 1);
    EXPECT_EQ(kq_profile_isenabled(), 0);
}

// The start-up picture is shown on the frame timer: frames until 256, then until 512, counted in
// half frame times. A frame time below 2 still counts, so that the display always ends.
int frametime = 0;
int kestrune_gettimer(kq_tgelcontainer*, kq_tplugin*) { return frametime; }

TEST_F(KestruneInstallTest, TheStartupPictureEndsOnTheFrameTimer)
{
    kq_plugin_callbackinsert("kq_driver_gettimercb", kestrune_gettimer);
    struct Case {
        int mode;
        int frametime;
        uint32_t frames;
    };
    const Case cases[] = {
        {KQ_KESTRUNE_EMBEDDED, 20, 0},
        {KQ_KESTRUNE_STANDALONE, 20, 26 + 52},
        {KQ_KESTRUNE_STANDALONE, 1, 256 + 512},
    };
    for (const Case& c : cases) {
        frametime = c.frametime;
        uint32_t flushes = VIHostGetState().flushcount;
        kq_kestrune_install(c.mode);
        EXPECT_EQ(VIHostGetState().flushcount - flushes, c.frames) << c.frametime;
        kq_kestrune_uninstall();
    }
}

// The start-up picture's first frame shows it stretched over the screen (the fade blends by the
// picture's own alpha, whole in a picture without one) under the engine's name and version in the
// toolkit's font, white on a black outline; its still frame the same.
TEST_F(KestruneInstallTest, TheFirstFrameShowsTheStartupPicture)
{
    kq_plugin_callbackinsert("kq_driver_gettimercb", kestrune_gettimer);
    frametime = 1000; // one frame of fade and one of still display
    KqTempDir frames;
    ASSERT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
    kq_kestrune_install(KQ_KESTRUNE_STANDALONE);
    VIHostSetFrameFolder(nullptr);
    kq_kestrune_uninstall();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames.path())) names.push_back(entry.path().string());
    // The screen mode presents a cleared frame first; the picture's two frames are the last.
    ASSERT_EQ(names.size(), 3u);
    std::sort(names.begin(), names.end());
    const KqPicture fade = kq_readpng(names[1]);
    EXPECT_TRUE(kq_matchesgolden(fade, "kernel/startup_first"));
    EXPECT_EQ(kq_readpng(names[2]).rgb, fade.rgb);
}

TEST_F(KestruneInstallTest, TheStandalonePluginScriptJoinsThePlugins)
{
    disc.write("plugin.zad",
               "label install\nreturn 0\nlabel uninstall\nreturn 0\nlabel getname\nreturn 0\nlabel main\nreturn 0\n");
    install(KQ_KESTRUNE_STANDALONE);
    EXPECT_EQ(kq_kestrune_getnbplugin(), 1);
}

// The resource pack: the 23 pictures in their order, the fonts as glyph sheets of 16 cells a row
// holding characters 32 to 127, each glyph clear of its cell's last column and row.
class KestruneResourceTest : public KestruneInstallTest {
protected:
    kq_tfilevirtual* pack = nullptr;

    void SetUp() override
    {
        KestruneInstallTest::SetUp();
        use(
            [this] {
                kq_filevirtual_install();
                kq_filememory_directinstall("resources.dsk", kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
                pack = kq_filevirtual_insert("resources.dsk", 0);
            },
            [] {
                kq_filevirtual_uninstall();
                kq_filememory_uninstall("resources.dsk");
            });
    }

    static bool inked(kq_tbitmap* sheet, int x, int y)
    {
        int32_t a = -1, r, g, b;
        kq_bitmap_getpixel(sheet, x, y, &a, &r, &g, &b);
        EXPECT_TRUE(a == 0 || a == 255) << x << "," << y;
        return a != 0;
    }

    // The rightmost inked column of a cell, -1 for an empty one.
    static int rightmost(kq_tbitmap* sheet, int character, int cellx, int celly)
    {
        int k = character - 32, left = k % 16 * cellx, top = k / 16 * celly;
        for (int x = cellx - 1; x >= 0; --x)
            for (int y = 0; y < celly; ++y)
                if (inked(sheet, left + x, top + y)) return x;
        return -1;
    }
};

TEST_F(KestruneResourceTest, TheLinkedPackHoldsTheSkinTheFontsAndTheStartupPicture)
{
    const char* const members[] = {
        "winbox/logokestrune.qlx", "winbox/font_kestrunelow.qlx", "winbox/font_kestrunebold.qlx",
        "winbox/font_kestrunemonospaced.qlx", "winbox/font_kestruneproportional.qlx", "winbox/icons.qlx",
        "winbox/mainmenu.qlx", "winbox/submenuselect.qlx", "winbox/winbackground.qlx", "winbox/winbutton.qlx",
        "winbox/winborderleft.qlx", "winbox/winborderright.qlx", "winbox/winborderbottom.qlx", "winbox/button.qlx",
        "winbox/hscroller.qlx", "winbox/hcursor.qlx", "winbox/vscroller.qlx", "winbox/vcursor.qlx",
        "winbox/colorpck.qlx", "winbox/checkbox.qlx", "winbox/cursor.qlx", "winbox/progressbar.qlx",
        "splashscreen.qlx",
    };
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(kq_stringarray_getnbstring(pack->members), static_cast<int>(std::size(members)));
    for (int i = 0; i < static_cast<int>(std::size(members)); ++i) {
        EXPECT_STREQ(kq_stringarray_getstring(pack->members, i), members[i]);
        kq_tbitmap* picture = kq_bitmap_load(members[i]);
        EXPECT_NE(picture, nullptr) << members[i];
        kq_bitmap_free(picture);
    }
    kq_tbitmap* icons = kq_bitmap_load("winbox/icons.qlx");
    EXPECT_EQ(kq_bitmap_getsizex(icons), 20 * 24);
    EXPECT_EQ(kq_bitmap_getsizey(icons) % 24, 0);
    kq_bitmap_free(icons);
}

TEST_F(KestruneResourceTest, TheFontsAreGlyphSheetsOfTheirCells)
{
    struct Font {
        const char* name;
        int cellx, celly;
    };
    for (const Font& font : {Font{"winbox/font_kestrunelow.qlx", 4, 6}, Font{"winbox/font_kestrunemonospaced.qlx", 8, 12},
                             Font{"winbox/font_kestruneproportional.qlx", 8, 12}, Font{"winbox/font_kestrunebold.qlx", 8, 12}}) {
        kq_tbitmap* sheet = kq_bitmap_load(font.name);
        ASSERT_NE(sheet, nullptr) << font.name;
        EXPECT_EQ(kq_bitmap_getbitpixel(sheet), 8) << font.name;
        EXPECT_EQ(kq_bitmap_getsizex(sheet), 16 * font.cellx) << font.name;
        EXPECT_EQ(kq_bitmap_getsizey(sheet), 6 * font.celly) << font.name;
        for (int c = 32; c < 128; ++c) {
            int k = c - 32, left = k % 16 * font.cellx, top = k / 16 * font.celly;
            EXPECT_EQ(rightmost(sheet, c, font.cellx, font.celly) >= 0, c != ' ') << font.name << " " << c;
            for (int i = 0; i < font.celly; ++i) EXPECT_FALSE(inked(sheet, left + font.cellx - 1, top + i)) << font.name << " " << c;
            for (int i = 0; i < font.cellx; ++i) EXPECT_FALSE(inked(sheet, left + i, top + font.celly - 1)) << font.name << " " << c;
        }
        kq_bitmap_free(sheet);
    }
}

// A proportional glyph starts at its cell's left edge, so that the width scan (the rightmost inked
// column plus the spacing) gives each character its own advance.
TEST_F(KestruneResourceTest, ProportionalGlyphsStartAtTheCellsLeftEdge)
{
    kq_tbitmap* proportional = kq_bitmap_load("winbox/font_kestruneproportional.qlx");
    kq_tbitmap* monospaced = kq_bitmap_load("winbox/font_kestrunemonospaced.qlx");
    struct Glyph {
        char c;
        int proportional, monospaced;
    };
    for (const Glyph& glyph : {Glyph{'!', 0, 3}, Glyph{'i', 2, 4}, Glyph{'M', 4, 5}, Glyph{'.', 1, 3}}) {
        EXPECT_EQ(rightmost(proportional, glyph.c, 8, 12), glyph.proportional) << glyph.c;
        EXPECT_EQ(rightmost(monospaced, glyph.c, 8, 12), glyph.monospaced) << glyph.c;
    }
    kq_bitmap_free(proportional);
    kq_bitmap_free(monospaced);
}

} // namespace
