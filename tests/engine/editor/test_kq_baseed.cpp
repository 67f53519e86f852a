// The level editor's state: install defaults, the scene setter's reset, uninstall, exit and the
// helper model.
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/editor/kq_baseed_fixture.h"

namespace {

using KqBaseed = KqBaseedTest;

// What the plug-ins' "uninstall" labels report through the host function "plugin_log".
std::vector<int> plugin_log;

// Scripts reach this through their "callcfunction plugin_log" line. It appends the integer
// argument to plugin_log, so the entries stand in the order in which the labels ran.
int plugin_logbinding(kq_tgelcontainer*, kq_tplugin*)
{
    int value = 0;
    kq_zad_getargumentint(0, &value);
    plugin_log.push_back(value);
    return 0;
}

// A plug-in whose "uninstall" label logs its id.
kq_tgel* plugin_program(int id)
{
    const std::string name = "plugin" + std::to_string(id);
    // The id goes into the class name, the logged argument and the name returned by getname, so
    // programs stay distinct. For id 2 the uninstall label holds "callcfunction plugin_log,2".
    const std::string listing = "class " + name + "\nlabel install\n  ret\nlabel uninstall\n  callcfunction plugin_log," +
                                std::to_string(id) + "\n  ret\nlabel getname\n  return string::\"" + name +
                                "\"\nlabel main\n  ret\n";
    kq_tgel* program = kq_zadasm_load(listing.c_str());
    // The listing knows the host function by its name alone. The binding belongs to this one
    // program, so each program needs its own registration before its uninstall label runs.
    kq_zad_registerintfunction(program, "plugin_log", plugin_logbinding);
    return program;
}

void fillselection(int count)
{
    // Cell i gets the value i, written through the pointer to the new cell: a count of 3 appends
    // 0, 1 and 2.
    for (int i = 0; i < count; ++i)
        *static_cast<int32_t*>(kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__)) = i;
}

TEST_F(KqBaseed, InstallSetsTheDefaults)
{
    EXPECT_EQ(kq_baseed_geteditmode(), 0);
    EXPECT_EQ(ptr_tbaseed.viewtop, 19);
    EXPECT_EQ(ptr_tbaseed.viewleft, 184);
    EXPECT_EQ(ptr_tbaseed.cameraposx, 0.0f);
    EXPECT_EQ(ptr_tbaseed.cameraposy, -1000.0f);
    EXPECT_EQ(ptr_tbaseed.cameraposz, 2000.0f);
    // The bitwise or is 0 only when all three angles are 0, so one check covers them.
    EXPECT_EQ(ptr_tbaseed.cameraangx | ptr_tbaseed.cameraangy | ptr_tbaseed.cameraangz, 0);
    EXPECT_EQ(ptr_tbaseed.movestep, 16.0f);
    EXPECT_EQ(ptr_tbaseed.cursormode, 0);
    ASSERT_NE(ptr_tbaseed.selection, nullptr);
    EXPECT_EQ(kq_xarray_getnbcell(ptr_tbaseed.selection), 0);
    EXPECT_NE(ptr_tbaseed.viewmatrix, nullptr);
    EXPECT_NE(ptr_tbaseed.workmatrix, nullptr);
    EXPECT_EQ(kq_baseed_getptrscn3d(), nullptr);
    EXPECT_EQ(kq_baseed_getptrworld3d(), nullptr);
    EXPECT_EQ(kq_baseed_getptrbase(), nullptr);
    EXPECT_EQ(kq_baseed_gethelpermodel(), nullptr);
    EXPECT_EQ(ptr_tbaseed.projectfield, nullptr);
    EXPECT_EQ(ptr_tbaseed.basic, nullptr);
}

TEST_F(KqBaseed, TheViewModeKeyIsLookedUpOnceAtInstall)
{
    // The expected value is the key's position in the field, counted from 0. KESTRUNE_VIEWMODE
    // stands second and gives 1 despite its capitals; without the key the index is -1.
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> keys;
        int index;
    } cases[] = {
        {{{"kestrune_debug", "0"}, {"KESTRUNE_VIEWMODE", "2"}}, 1},
        {{{"kestrune_debug", "0"}}, -1},
    };
    for (const auto& c : cases) {
        // The fixture has the editor installed already. It is taken down first and the system
        // field set before the new install, because the key is looked up during install.
        kq_baseed_uninstall();
        kq_tfield* system = usesystemfield(c.keys);
        kq_baseed_install();
        EXPECT_EQ(ptr_tbaseed.viewmodekey, c.index);
        // In the second case a new lookup would now find this key, so the unchanged -1 shows that
        // the stored index is not refreshed.
        kq_field_insertkey(system, "kestrune_viewmode", "1", "");
        EXPECT_EQ(ptr_tbaseed.viewmodekey, c.index) << "read once";
    }
}

TEST_F(KqBaseed, SettingTheSceneEmptiesTheSelectionAndTheCurrentObject)
{
    // The null scene runs through the same checks, so closing a scene must reset the selection and
    // the current object just as opening one does. The cast gives both list entries one type.
    for (kq_tscn3d* value : {scene, static_cast<kq_tscn3d*>(nullptr)}) {
        fillselection(3);
        ptr_tbaseed.currentobj3d = 2;
        kq_baseed_setptrscn3d(value);
        EXPECT_EQ(kq_baseed_getptrscn3d(), value);
        EXPECT_EQ(kq_xarray_getnbcell(ptr_tbaseed.selection), 0);
        EXPECT_EQ(ptr_tbaseed.currentobj3d, 0);
    }
}

TEST_F(KqBaseed, TheEditModeIsStoredAsGiven)
{
    // The values -7 and 1000 would show a clamp or a range check; the setter has neither.
    for (int mode : {1, 2, 0, -7, 1000}) {
        kq_baseed_seteditmode(mode);
        EXPECT_EQ(kq_baseed_geteditmode(), mode);
    }
}

TEST_F(KqBaseed, UninstallLeavesEveryFieldZero)
{
    fillselection(2);
    kq_baseed_seteditmode(2);
    kq_baseed_setptrbase(level);
    kq_baseed_setptrscn3d(scene);
    std::strcpy(ptr_tbaseed.basefilename, "level.lvl");
    kq_baseed_uninstall();
    kq_tbaseed zero;
    // Clearing by bytes also zeroes the padding, which memcmp compares along with the fields. An
    // uninstall that reset the fields one by one could leave padding that differs.
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&ptr_tbaseed, &zero, sizeof zero), 0);
}

TEST_F(KqBaseed, ExitWithNothingLoadedRemovesThePluginsLastFirst)
{
    // The log is shared by the whole file, so entries from an earlier run must go before the order
    // is compared.
    plugin_log.clear();
    for (int id : {1, 2, 3}) kq_kestrune_insertplugin(plugin_program(id));
    ASSERT_EQ(kq_kestrune_getnbplugin(), 3);
    kq_baseed_exit();
    EXPECT_EQ(kq_kestrune_getnbplugin(), 0);
    EXPECT_EQ(plugin_log, (std::vector<int>{3, 2, 1}));
    EXPECT_NE(ptr_tbaseed.selection, nullptr) << "the state stays installed";
}

TEST_F(KqBaseed, ExitFreesEveryDocumentAndForgetsItsFile)
{
    // From here the editor's state owns the four documents. The test does not free them itself;
    // kq_baseed_exit does.
    kq_baseed_setptrbase(kq_base_new());
    kq_baseed_setptrworld3d(kq_world3d_new("other"));
    kq_baseed_setptrscn3d(kq_scn3d_new());
    kq_baseed_sethelpermodel(kq_scn3d_new());
    std::strcpy(ptr_tbaseed.basefilename, "a.lvl");
    std::strcpy(ptr_tbaseed.world3dfilename, "a.wld");
    std::strcpy(ptr_tbaseed.scn3dfilename, "a.scn");
    kq_baseed_exit();
    EXPECT_EQ(kq_baseed_getptrbase(), nullptr);
    EXPECT_EQ(kq_baseed_getptrworld3d(), nullptr);
    EXPECT_EQ(kq_baseed_getptrscn3d(), nullptr);
    EXPECT_EQ(kq_baseed_gethelpermodel(), nullptr);
    EXPECT_STREQ(ptr_tbaseed.basefilename, "");
    EXPECT_STREQ(ptr_tbaseed.world3dfilename, "");
    EXPECT_STREQ(ptr_tbaseed.scn3dfilename, "");
    // The fixture's heap check sees whether the four were freed.
}

TEST_F(KqBaseed, ACancelledHelperModelDropsTheOldOne)
{
    // No new model comes out of the load, yet the pointer ends up null: the old helper model is
    // not kept as a fallback.
    kq_baseed_sethelpermodel(kq_scn3d_new());
    kq_baseed_loadhelpermodel();
    EXPECT_EQ(kq_baseed_gethelpermodel(), nullptr);
}

} // namespace
