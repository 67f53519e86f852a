// Engine option keys: completing the system field, applying the options that act at once, and the
// 3D engine install driven by the options.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/kq_math.h"
#include "engine/core/kq_memarray.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {

// Exercises kq_kestrune_updateoption by giving it a system field, then reading back both the
// completed keys and the engine state they drive. Each test sets up keys with field() or leaves
// the system field null, runs the update, and checks keys by position through name(), value() and
// control(), which read whichever field is current. The 3D tests build on the same fixture: they
// set a screen mode, complete the options, and only then install the engine, since the install
// takes its flags, view settings and buffer sizes from the field. The field is global state, so a
// test that needs a second one frees the first.
class KestruneOptionTest : public KestruneTest {
protected:
    void SetUp() override
    {
        KestruneTest::SetUp();
        use(kq_profile_install, kq_profile_uninstall);
        use([] {},
            [] {
                // The pointer is cleared after the free, so the system does not keep the address
                // of a released field.
                kq_field_free(kq_sys_getfield());
                kq_sys_setfield(nullptr);
            });
    }

    // A system field holding the given keys, as an option file or an earlier edit leaves it.
    static kq_tfield* field(const std::vector<std::pair<const char*, const char*>>& keys)
    {
        // The new field replaces the system pointer without freeing the field it held; a caller
        // looping over several fields frees the old one first.
        kq_tfield* field = kq_field_new();
        for (const auto& [name, value] : keys) kq_field_insertkey(field, name, value, "");
        kq_sys_setfield(field);
        return field;
    }

    // Returning std::string makes the expectations compare characters rather than pointers. The
    // index is a position in the current field, so it matches the option table only after an
    // update.
    static std::string name(int index) { return kq_field_getindexedkeyname(kq_sys_getfield(), index); }
    static std::string value(int index) { return kq_field_getindexedkeyvalue(kq_sys_getfield(), index); }
    static std::string control(int index) { return kq_field_getindexedkeycontrol(kq_sys_getfield(), index); }
};

TEST_F(KestruneOptionTest, AnEmptyFieldReceivesEveryKeyInOrderAndTheDefaultsApply)
{
    field({});
    // Starting from 0 makes the later check for 1 prove that the default of kestrune_debug was
    // applied, not merely left over.
    kq_sys_setdebugmode(0);
    kq_kestrune_updateoption();

    // Separator lines count as keys too: 57 keys occupy positions 0 to 56, and the last one is
    // itself a separator with empty value and control.
    ASSERT_EQ(kq_field_getnbkey(kq_sys_getfield()), 57);
    struct Key {
        int position;
        const char* name;
        const char* value;
        const char* control;
    };
    const Key keys[] = {
        {0, "kestrune_startupscreen", "0,0,32,\"\"", "string"},
        {1, "kestrune_debug", "1", "list(0,1,2)"},
        {9, "---------- 0 ----------", "", ""},
        {13, "render_mode", "zbuffer", "list(zbuffer,wireframe)"},
        {19, "render_backgroundcolor", "255,0,0,0", "color"},
        {22, "---------- 1 ----------", "", ""},
        {32, "---------- 2 ----------", "", ""},
        {33, "importer_optimizationlevel", "2", "int1limit,0,2"},
        {35, "importer_weldingsize", "32", "int1limit,1,16777216"},
        {41, "importer_texturecompression", "kqtc", "list(rgb,paletted,kqtc,dct,vq)"},
        {55, "importer_releasefirstframe", "0", "bool"},
        {56, "---------- 3 ----------", "", ""},
    };
    for (const Key& key : keys) {
        EXPECT_EQ(name(key.position), key.name) << key.position;
        EXPECT_EQ(value(key.position), key.value) << key.name;
        EXPECT_EQ(control(key.position), key.control) << key.name;
    }
    EXPECT_EQ(kq_sys_getdebugmode(), 1);
    EXPECT_EQ(kq_profile_isenabled(), 1);
    EXPECT_EQ(kq_sys_islogenabled(), 0);
    EXPECT_EQ(value(3), "0");
    EXPECT_EQ(ptr_tglobalbitmap.quantization, 10);
    // The key is an integer and the engine holds a fraction of it: the default 32 gives 32 / 256 =
    // 0.125, and 64 in the next test gives 0.25.
    EXPECT_EQ(kq_eng3d_mathstate.weldingsize, 0.125f);
}

// Values already there are kept, whatever their place; keys of other names end up after the table.
TEST_F(KestruneOptionTest, ExistingKeysKeepTheirValuesAndMoveToTheirPlaces)
{
    field({{"mykey", "7"}, {"RENDER_FOV", "1200"}, {"importer_weldingsize", "64"}});
    kq_kestrune_updateoption();

    // Two of the three given keys belong to the table and take their slots there, so only "mykey"
    // adds to the 57.
    ASSERT_EQ(kq_field_getnbkey(kq_sys_getfield()), 58);
    // The match ignores case and the key keeps its own spelling, so position 17 still reads in
    // capitals.
    EXPECT_EQ(name(17), "RENDER_FOV");
    EXPECT_EQ(value(17), "1200");
    EXPECT_EQ(name(57), "mykey");
    EXPECT_EQ(kq_eng3d_mathstate.weldingsize, 0.25f);
}

TEST_F(KestruneOptionTest, OnlyTheKnownDebugModesApply)
{
    for (const char* mode : {"0", "2", "3", "-1"}) {
        // Mode 1 is restored on each pass so that a refused value shows: "3" and "-1" must leave 1
        // standing, while "0" and "2" must replace it.
        kq_sys_setdebugmode(1);
        kq_field_free(kq_sys_getfield());
        field({{"kestrune_debug", mode}});
        kq_kestrune_updateoption();
        int expected = std::string(mode) == "0" ? 0 : std::string(mode) == "2" ? 2 : 1;
        EXPECT_EQ(kq_sys_getdebugmode(), expected) << mode;
    }
    kq_sys_setdebugmode(1);
}

TEST_F(KestruneOptionTest, TheProfilerAndTheLogFollowTheirKeys)
{
    // Each value is the opposite of, or differs from, what the defaults give (profiler on, log
    // off, quantization 10), so a key that was ignored would fail its check.
    field({{"kestrune_profiler", "0"}, {"kestrune_logfile", "1"}, {"kestrune_quantization", "40"}});
    kq_profile_enable();
    kq_kestrune_updateoption();
    EXPECT_EQ(kq_profile_isenabled(), 0);
    EXPECT_EQ(kq_sys_islogenabled(), 1);
    EXPECT_EQ(ptr_tglobalbitmap.quantization, 40);
    kq_sys_disablelog();
}

// Without a system field the option file of the disc is read; without one an empty field is made.
TEST_F(KestruneOptionTest, TheOptionFileFillsAMissingSystemField)
{
    kq_tfield* saved = field({{"render_fov", "999"}});
    // The saved field's bytes are captured and placed on the disc before the field is freed,
    // because the save reads from it.
    disc.write("kestrune.fld", written("kestrune.fld", [saved] { kq_field_save(saved, "kestrune.fld"); }));
    kq_field_free(saved);
    kq_sys_setfield(nullptr);
    kq_kestrune_updateoption();
    EXPECT_EQ(value(17), "999");

    // The field made by the first update has to go, or the second update would find it and keep
    // its 999 instead of falling back to the default 2048.
    kq_field_free(kq_sys_getfield());
    kq_sys_setfield(nullptr);
    disc.write("kestrune.fld", "");
    kq_kestrune_updateoption();
    EXPECT_EQ(value(17), "2048");
}

// The 3D engine installed for real on the console's driver, whose 3D hardware offers everything.
class KestruneEng3dTest : public KestruneOptionTest {
protected:
    void SetUp() override
    {
        KestruneOptionTest::SetUp();
        kq_screen_setmode(640, 480, 16, -1, "");
        use([] {},
            [] {
                // A test may already have uninstalled the engine itself, so the cleanup checks the
                // flag first.
                if (ptr_teng3d->installed) kq_eng3d_uninstall();
            });
    }
};

TEST_F(KestruneEng3dTest, EachOptionAdjustsItsFlag)
{
    // With 0x20 passed in, the untouched result is 0x20 + 0x300 + 0x81 = 0x3A1. Wireframe adds 0x2
    // and 0x4, a single channel 0x4 alone, high quality 0x8; switching off static or dynamic
    // geometry removes 0x100 or 0x200. For 0x130 the 0x100 bit is already present, which gives
    // 0x3B1.
    struct Case {
        const char* key;
        const char* value;
        uint32_t flagsin;
        uint32_t flagsout;
    };
    // The defaults set 0x100 and 0x200; the engine adds 0x1 and, from the driver, 0x80.
    const Case cases[] = {
        {"render_mode", "WireFrame", 0x20, 0x3A7}, // wireframe brings one channel only
        {"render_multichannel", "0", 0x20, 0x3A5},
        {"render_highquality", "1", 0x20, 0x3A9},
        {"render_hardwarerender", "1", 0x130, 0x3B1},
        {"render_hardwarestaticgeom", "0", 0x20, 0x2A1},
        {"render_hardwaredynamicgeom", "0", 0x20, 0x1A1},
    };
    for (const Case& c : cases) {
        kq_field_free(kq_sys_getfield());
        field({{c.key, c.value}});
        // The update fills in every other key with its default, so each case varies one option
        // only.
        kq_kestrune_updateoption();
        EXPECT_EQ(kq_kestrune_installeng3d(c.flagsin), 0) << c.key;
        EXPECT_EQ(kq_eng3d_getflag(), static_cast<int>(c.flagsout)) << c.key << "=" << c.value;
        kq_kestrune_uninstalleng3d();
    }
}

// Without hardware rendering the software rasterizer draws: the camera-space and geometry flags go.
TEST_F(KestruneEng3dTest, SoftwareRenderingInstallsTheRasterizer)
{
    field({{"render_hardwarerender", "0"}, {"kestrune_debug", "0"}});
    kq_kestrune_updateoption();
    EXPECT_EQ(kq_kestrune_installeng3d(0x170), 0);
    EXPECT_EQ(ptr_teng3d->installed, 1);
    // The mask covers 0x20, 0x40, 0x80, 0x100 and 0x200. The caller's 0x170 carries three of them,
    // so they must be removed, not just left unset.
    EXPECT_EQ(kq_eng3d_getflag() & 0x3E0, 0);
    EXPECT_NE(ptr_teng3d->spanbuffer, nullptr);
}

TEST_F(KestruneEng3dTest, TheDefaultsGiveTheGamesEngine)
{
    field({});
    kq_kestrune_updateoption();
    kq_kestrune_installeng3d(0x130);
    EXPECT_EQ(kq_eng3d_getflag(), 0x3B1);
    EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->vertexpool), 12288);
    EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->facepool), 4096);
    EXPECT_EQ(kq_eng3d_getclippingzmax(), 32767);
    EXPECT_EQ(kq_eng3d_getfov(), 2048);
    // The -1 start values tell a black background that was really written from variables nobody
    // touched.
    int background[3] = {-1, -1, -1};
    kq_eng3d_getbackgroundcolor(&background[0], &background[1], &background[2]);
    EXPECT_EQ(std::vector<int>(background, background + 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(KestruneEng3dTest, TheCoreGetsTheWholeScreenAndTheOptionsSettings)
{
    field({{"render_farclipping", "5000"}, {"render_fov", "1000"}, {"render_backgroundcolor", "255,10,20,30"},
           {"render_facebuffer", "777"}});
    kq_kestrune_updateoption();
    kq_kestrune_installeng3d(0x20);
    // The clipping limits are inclusive, hence the minus one: a 640 by 480 screen gives 0 to 639
    // and 0 to 479. The order has to match the getters in the next array, as the two are compared
    // entry by entry.
    const int clipping[] = {0, kq_screen_getsizex() - 1, 0, kq_screen_getsizey() - 1, 5000};
    const int installed[] = {kq_eng3d_getclippingxmin(), kq_eng3d_getclippingxmax(), kq_eng3d_getclippingymin(),
                             kq_eng3d_getclippingymax(), kq_eng3d_getclippingzmax()};
    EXPECT_TRUE(std::equal(std::begin(clipping), std::end(clipping), installed));
    EXPECT_EQ(kq_eng3d_getfov(), 1000);
    EXPECT_EQ(ptr_teng3d->facebudget, 777);
    int background[3] = {};
    kq_eng3d_getbackgroundcolor(&background[0], &background[1], &background[2]);
    // The option holds four numbers and the getter returns the last three, so "255,10,20,30" comes
    // back as 10, 20, 30.
    EXPECT_EQ(std::vector<int>(background, background + 3), (std::vector<int>{10, 20, 30}));
    kq_kestrune_uninstalleng3d();
    EXPECT_EQ(ptr_teng3d->installed, 0);
}

} // namespace
