/*
 * Exercises the registry that maps names to callback functions. A callback is inserted by name,
 * found again by name, index, neighbour or hook slot, and run through the call matching its return
 * type, with arguments and extra results passed in numbered parameter cells. The callback list,
 * the hook slots and the cells all hang off the global ptr_tplugin, so callbacks and tests look at
 * the same state. The later tests pin down the slot order of the hook names and the function table
 * handed to plug-in libraries.
 */
#include "engine/kernel/kq_plugin.h"

#include "engine/kernel/kq_driver.h"

#include "engine/script/kq_zad.h"

#include <cstring>
#include <iterator>
#include <string>

#include "tests/support/kq_test_fixture.h"

namespace {

// The tests rely on an empty registry after usedriver(): they compare absolute counts and indexes,
// such as a count of 1 after one insert.
class PluginTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

// Two different results let a test tell which function a callback currently holds.
int plugin_returnone(kq_tgelcontainer*, kq_tplugin*) { return 1; }
int plugin_returntwo(kq_tgelcontainer*, kq_tplugin*) { return 2; }

// Adds its int cells 0 and 1, writes the sum to cell 2 and returns it.
int plugin_add(kq_tgelcontainer*, kq_tplugin* plugin)
{
    // The registry passed to a callback is the global one, so the cell accessors and the argument
    // refer to the same data.
    EXPECT_EQ(plugin, ptr_tplugin);
    int sum = kq_plugin_callbackgetintparameter(0) + kq_plugin_callbackgetintparameter(1);
    kq_plugin_callbacksetintparameter(2, sum);
    return sum;
}

float plugin_half(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetfloatparameter(0) / 2.0f; }
void* plugin_echo(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetvoidparameter(0); }

// Counts occupied hook slots by adding 1 for each non-null pointer. Callbacks whose name is no
// hook name do not show up here, which is what separates this count from
// kq_plugin_callbackgetnbfunction().
int plugin_filledslots()
{
    int filled = 0;
    for (kq_tplugincallback* slot : ptr_tplugin->hook) filled += slot != nullptr;
    return filled;
}

TEST_F(PluginTest, CellsAboveFifteenAreIgnoredAndReadZero)
{
    // Valid cells are 0 to 15, so 16 is the first index refused and 100 is one far outside.
    kq_plugin_callbacksetintparameter(16, 7);
    kq_plugin_callbacksetfloatparameter(100, 1.5f);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(16), 0);
    EXPECT_EQ(kq_plugin_callbackgetlongparameter(16), 0);
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(16), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetfloatparameter(16), 0.0f);
    // Looking at the whole array shows that a refused write did not land in a valid cell either,
    // for instance by wrapping 16 round to 0.
    for (kq_ptrint cell : ptr_tplugin->parameter) EXPECT_EQ(cell, 0);
}

TEST_F(PluginTest, KindsShareOneCell)
{
    // A cell keeps the bits and not the number: 1.0f read back as an int is its IEEE 754 pattern
    // 0x3F800000, not 1. Reader and writer must therefore agree on the kind.
    kq_plugin_callbacksetfloatparameter(3, 1.0f);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(3), 0x3F800000);
    // The int write replaces the float, and its sign survives the read as a long: -5 stays -5.
    kq_plugin_callbacksetintparameter(3, -5);
    EXPECT_EQ(kq_plugin_callbackgetlongparameter(3), -5);
    int value = 0;
    kq_plugin_callbacksetvoidparameter(15, &value); // a full 64-bit host pointer
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(15), &value);
}

TEST_F(PluginTest, InsertUnderHookNameFollowsTheCaseRules)
{
    kq_tplugincallback* first = kq_plugin_callbackinsert("kq_driver_exitcb", plugin_returnone);
    // Apart from the first letter, case is ignored when a name is matched. EXIT therefore finds
    // the existing exit entry, and the insert swaps its function instead of adding a callback.
    kq_tplugincallback* again = kq_plugin_callbackinsert("kq_driver_EXITcb", plugin_returntwo);
    EXPECT_EQ(again, first);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 1);
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_exitcb), first);
    // A result of 2 proves the existing callback now runs the second function.
    EXPECT_EQ(kq_plugin_callbackrunintfunction(first), 2);

    // The first letter differs from the stored name's: a second callback, which takes the slot.
    kq_tplugincallback* capital = kq_plugin_callbackinsert("KQ_DRIVER_EXITCB", plugin_returnone);
    EXPECT_NE(capital, first);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 2);
    // Matching a name to a hook slot ignores case in the first letter as well, unlike matching it
    // to an existing callback. Both callbacks stay in the list, but the slot points to the one
    // inserted last.
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_exitcb), capital);
}

TEST_F(PluginTest, OtherNamesMakeNamedCallbacksOnly)
{
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_bitmap_extensionload", plugin_returnone);
    ASSERT_NE(callback, nullptr);
    // The name belongs to no hook, so the callback can be reached by name but occupies no slot.
    EXPECT_EQ(plugin_filledslots(), 0);
    // A different case in the first letter misses, a different case further on still matches, and
    // a mere prefix of the stored name is not enough.
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("Kq_bitmap_extensionload"), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kQ_BITMAP_extensionLOAD"), callback);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kq_bitmap_extension"), nullptr);
}

TEST_F(PluginTest, NullFunctionIsRefused)
{
    // The typed empty value selects the overload taking a kq_tpluginfunction. The insert is
    // refused before anything is linked in, so the count stays 0 and the list stays null even
    // though the name is a valid hook name.
    EXPECT_EQ(kq_plugin_callbackinsert("kq_driver_exitcb", kq_tpluginfunction{}), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
    EXPECT_EQ(ptr_tplugin->callbacklist, nullptr);
}

TEST_F(PluginTest, EveryHookNameFillsItsOwnSlot)
{
    // One hook at a time: the engine itself runs through some of them (memory, fill and move).
    for (int hook = 0; hook < KQ_PLUGIN_NBHOOK; ++hook) {
        auto slot = static_cast<kq_tpluginhook>(hook);
        // A round trip: the slot number gives the name, and inserting under that name must lead
        // back to the same slot.
        kq_tplugincallback* callback = kq_plugin_callbackinsert(kq_plugin_gethookname(slot), plugin_returnone);
        EXPECT_EQ(kq_plugin_gethook(slot), callback) << kq_plugin_gethookname(slot);
        // Exactly one filled slot also rules out a name that lands in a second slot besides its
        // own.
        EXPECT_EQ(plugin_filledslots(), 1);
        // The deletion has to come before the next round, which again expects a single filled
        // slot.
        kq_plugin_callbackdelete(callback);
        EXPECT_EQ(plugin_filledslots(), 0);
    }
    // Module boundaries of the slot order.
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(0)), "kq_winbox_systemcb");
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(24)), "kq_geltools_debuggercb");
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(25)), "kq_base_preinstallcb");
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(35)), "kq_world3d_testcol3dcylindercb");
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(37)), "kq_skin_initanimcb");
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(42)), "kq_driver_ginstallcb");
    EXPECT_STREQ(kq_plugin_gethookname(kq_tpluginhook(188)), "kq_driver_extsetvoidcb");
}

TEST_F(PluginTest, DeleteClearsTheSlot)
{
    // Inserted first and outside any slot, so that it can be checked at index 0 after its
    // neighbour is gone.
    kq_tplugincallback* keep = kq_plugin_callbackinsert("first", plugin_returnone);
    kq_tplugincallback* sleep = kq_plugin_callbackinsert("kq_driver_sleepcb", plugin_returnone);
    kq_plugin_callbackdelete(sleep);
    // Deleting has to undo all parts of the insert: the slot, the name and the list entry. A slot
    // left behind would point to a deleted callback.
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_sleepcb), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kq_driver_sleepcb"), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 1);
    EXPECT_EQ(kq_plugin_callbackgetindex(keep), 0);
}

TEST_F(PluginTest, RemovedNameHidesTheCallbackButKeepsItsSlot)
{
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_driver_inkeycb", plugin_returnone);
    // Removing the name is weaker than deleting: the lookup by name fails, yet the callback keeps
    // its place in the list and in its hook slot, so code going through the slot still finds it.
    kq_plugin_callbackremovename(callback);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kq_driver_inkeycb"), nullptr);
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_inkeycb), callback);
    EXPECT_EQ(kq_plugin_callbackgetindex(callback), 0);
}

TEST_F(PluginTest, WalkCopiesNameAndFunction)
{
    kq_tplugincallback* a = kq_plugin_callbackinsert("alpha", plugin_returnone);
    kq_tplugincallback* b = kq_plugin_callbackinsert("beta", plugin_returntwo);
    // Both outputs start with wrong values, so the checks below prove that the walk functions
    // really write them. plugin_add is not inserted in this test and cannot be a correct answer.
    char name[KQ_PLUGIN_NAMESIZE] = "stale";
    kq_tpluginfunction function = reinterpret_cast<kq_tpluginfunction>(plugin_add);

    // Indexes follow the order of insertion: alpha is 0 and beta is 1.
    EXPECT_EQ(kq_plugin_callbackgetindexedfunction(1, name, &function), b);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(function, reinterpret_cast<kq_tpluginfunction>(plugin_returntwo));
    EXPECT_EQ(kq_plugin_callbackgetnextfunction(a, name, &function), b);
    // The "last" function is the one before the given callback, not the final one in the list:
    // asked from beta it gives alpha.
    EXPECT_EQ(kq_plugin_callbackgetlastfunction(b, name, &function), a);
    EXPECT_STREQ(name, "alpha");

    // Walking off the end clears the outputs as well as returning null. Without that, name would
    // still hold "alpha" from the step before.
    EXPECT_EQ(kq_plugin_callbackgetnextfunction(b, name, &function), nullptr);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(kq_plugin_callbackgetlastfunction(a, name, &function), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetindexedfunction(2, name, &function), nullptr);
    // A null starting point gives null; it does not start the walk at the first callback.
    EXPECT_EQ(kq_plugin_callbackgetnextfunction(nullptr, name, &function), nullptr);
}

TEST_F(PluginTest, RunPassesCellsBothWays)
{
    kq_tplugincallback* add = kq_plugin_callbackinsert("add", plugin_add);
    kq_plugin_callbacksetintparameter(0, 40);
    kq_plugin_callbacksetintparameter(1, 2);
    // The sum travels back twice, as the return value and in cell 2, since plugin_add writes 40 +
    // 2 there before it returns.
    EXPECT_EQ(kq_plugin_callbackrunintfunction(add), 42);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(2), 42);

    // Cell 0 is reused for another kind, which overwrites the 40. Halving 5.0f gives 2.5f exactly
    // in binary, so a plain equality check is enough.
    kq_plugin_callbacksetfloatparameter(0, 5.0f);
    EXPECT_EQ(kq_plugin_callbackrunfloatfunction(kq_plugin_callbackinsert("half", plugin_half)), 2.5f);
    int value = 0;
    kq_plugin_callbacksetvoidparameter(0, &value);
    EXPECT_EQ(kq_plugin_callbackrunvoidfunction(kq_plugin_callbackinsert("echo", plugin_echo)), &value);

    // Running a null callback is allowed and yields the zero of the return type.
    EXPECT_EQ(kq_plugin_callbackrunintfunction(nullptr), 0);
    EXPECT_EQ(kq_plugin_callbackrunfloatfunction(nullptr), 0.0f);
}

// Doubles cell 0 when it runs in plug-in argument mode.
int plugin_readsargument(kq_tgelcontainer*, kq_tplugin*)
{
    // The -1 makes a run outside plug-in argument mode visible, since the test expects 21 * 2 =
    // 42.
    return kq_zad_ispluginargument() == 1 ? kq_plugin_callbackgetintparameter(0) * 2 : -1;
}

TEST_F(PluginTest, RunSwitchesPluginArgumentModeOnlyForItsDuration)
{
    kq_tplugincallback* callback = kq_plugin_callbackinsert("double", plugin_readsargument);
    kq_plugin_callbacksetintparameter(0, 21);
    EXPECT_EQ(kq_plugin_callbackrunintfunction(callback), 42);
    EXPECT_EQ(kq_zad_ispluginargument(), 0);
    // With the mode already on, a run must put back the state it found. Simply switching the mode
    // off after the callback would pass the check above and fail here. The closing call balances
    // this one, so the mode is not left on.
    kq_zad_pluginargumentbegin();
    kq_plugin_callbackrunintfunction(callback);
    EXPECT_EQ(kq_zad_ispluginargument(), 1);
    kq_zad_pluginargumentend();
}

void* plugin_rawalloc(int) { return nullptr; }

TEST_F(PluginTest, FreeEmptiesEverythingButTheRawMemoryFunctions)
{
    // Set before the free, so the last check can show that this pointer survives while the
    // callbacks, slots and cells are emptied.
    ptr_tplugin->rawalloc = plugin_rawalloc;
    // One callback with a hook slot and one without, so the free is tested on both kinds.
    kq_plugin_callbackinsert("kq_driver_sleepcb", plugin_returnone);
    kq_plugin_callbackinsert("named", plugin_returnone);
    kq_plugin_callbacksetintparameter(4, 9);
    kq_plugin_callbackfree();
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
    EXPECT_EQ(ptr_tplugin->callbacklist, nullptr);
    EXPECT_EQ(plugin_filledslots(), 0);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(4), 0);
    EXPECT_EQ(ptr_tplugin->rawalloc, plugin_rawalloc);
}

} // namespace

namespace {

// The well-known hook names in slot order: the console's 189, then the host's file rename.
const char* const plugin_hooknames[] = {
    "kq_winbox_systemcb", "kq_winbox_requestcb", "kq_winbox_installprogresscb", "kq_winbox_progresscb",
    "kq_winbox_uninstallprogresscb", "kq_winbox_isconsolcb", "kq_winbox_showconsolcb", "kq_winbox_consolcb",
    "kq_winbox_addselectcb", "kq_winbox_selectcb", "kq_winbox_listselectcb", "kq_winbox_createtreeselectcb",
    "kq_winbox_addtreeselectcb", "kq_winbox_treeselectcb", "kq_winbox_closetreeselectcb", "kq_winbox_fieldcb",
    "kq_winbox_fileselectcb", "kq_winbox_selectcolorcb", "kq_winbox_modifycb", "kq_winbox_floatmodifycb",
    "kq_winbox_stringmodifycb", "kq_winbox_idmodifycb", "kq_winbox_passwordmodifycb", "kq_winbox_texteditorcb",
    "kq_geltools_debuggercb", "kq_base_preinstallcb", "kq_base_postuninstallcb", "kq_base_installcb",
    "kq_base_uninstallcb", "kq_base_managecb", "kq_base_display2dcb", "kq_base_display3dbegincb",
    "kq_base_display3dendcb", "kq_base_display3dactorbegincb", "kq_base_display3dactorendcb",
    "kq_world3d_testcol3dcylindercb", "kq_world3d_testcol3dspherecb", "kq_skin_initanimcb",
    "kq_skin_updateanimcb", "kq_skin_getnbanimcb", "kq_skin_getanimnamecb", "kq_skin_setanimnamecb",
    "kq_driver_ginstallcb", "kq_driver_startcb", "kq_driver_stopcb", "kq_driver_setexternplugincb",
    "kq_driver_getexternplugincb", "kq_driver_getmachinetypecb", "kq_driver_getmachinenamecb",
    "kq_driver_gethardwareserialcb", "kq_driver_getdatecb", "kq_driver_isconsolemodecb",
    "kq_driver_getznearlimitcb", "kq_driver_getzfarlimitcb", "kq_driver_screensetmodecb",
    "kq_driver_readinputcb", "kq_driver_screenflush2dcb", "kq_driver_screenflush3dcb",
    "kq_driver_getexecutablefilenamecb", "kq_driver_printconsolcb", "kq_driver_inputconsolcb",
    "kq_driver_messageboxcb", "kq_driver_inkeycb", "kq_driver_installkeyboardcb",
    "kq_driver_uninstallkeyboardcb", "kq_driver_getfasttimercb", "kq_driver_gettimercb",
    "kq_driver_getftimercb", "kq_driver_settimercb", "kq_driver_resettimercb", "kq_driver_sleepcb",
    "kq_driver_sqrtcb", "kq_driver_fastsqrtcb", "kq_driver_memalloccb", "kq_driver_memdealloccb",
    "kq_driver_memrealloccb", "kq_driver_convertnametofilesystemcb", "kq_driver_convertnamefromfilesystemcb",
    "kq_driver_fileopencb", "kq_driver_filereadcb", "kq_driver_fileisasyncreadycb",
    "kq_driver_filereadasynccb", "kq_driver_fileasyncstopcb", "kq_driver_filewritecb", "kq_driver_fileseekcb",
    "kq_driver_filetellcb", "kq_driver_fileclosecb", "kq_driver_filekillcb", "kq_driver_getfirstfilecb",
    "kq_driver_getnextfilecb", "kq_driver_closegetfilecb", "kq_driver_getfirstdirectorycb",
    "kq_driver_getnextdirectorycb", "kq_driver_closegetdirectorycb", "kq_driver_getfirstvolumecb",
    "kq_driver_getnextvolumecb", "kq_driver_closegetvolumecb", "kq_driver_getcurrentdirectorycb",
    "kq_driver_setcurrentdirectorycb", "kq_driver_setrootdirectorycb", "kq_driver_setparentdirectorycb",
    "kq_driver_createdirectorycb", "kq_driver_deletedirectorycb", "kq_driver_getcurrentvolumecb",
    "kq_driver_setcurrentvolumecb", "kq_driver_memorycardloadcb", "kq_driver_memorycardsavecb",
    "kq_driver_openlibrarycb", "kq_driver_getlibrarycb", "kq_driver_closelibrarycb", "kq_driver_executecb",
    "kq_driver_runcb", "kq_driver_exceptioncb", "kq_driver_exitcb", "kq_driver_issoundenabledcb",
    "kq_driver_soundinitcb", "kq_driver_soundresetcb", "kq_driver_soundplaycb", "kq_driver_soundstopcb",
    "kq_driver_soundupdatecb", "kq_driver_soundpausecb", "kq_driver_soundresumecb", "kq_driver_soundmixercb",
    "kq_driver_soundgetstatecb", "kq_driver_soundgetposcb", "kq_driver_soundgetvolumecb",
    "kq_driver_soundgetpitchcb", "kq_driver_soundgetpanningcb", "kq_driver_soundinitdoublebuffercb",
    "kq_driver_soundwritedoublebuffercb", "kq_driver_soundresetdoublebuffercb", "kq_driver_threadcreatecb",
    "kq_driver_networkinstallcb", "kq_driver_networkuninstallcb", "kq_driver_networkisenabledcb",
    "kq_driver_networkserverconnectcb", "kq_driver_networkclientconnectcb", "kq_driver_networkdisconnectcb",
    "kq_driver_networkreadcb", "kq_driver_networkwritecb", "kq_driver_networkgetstatuscb",
    "kq_driver_dspfillcb", "kq_driver_dspmovecb", "kq_driver_rotatepts2dcb", "kq_driver_rotateblendpts2dcb",
    "kq_driver_rotatepts2dfixcb", "kq_driver_rotateblendpts2dfixcb", "kq_driver_rotatepts3dcb",
    "kq_driver_rotatepts3dfixcb", "kq_driver_rotateblendpts3dcb", "kq_driver_rotateblendpts3dfixcb",
    "kq_driver_rotatenorm3dcb", "kq_driver_rotateblendnorm3dcb", "kq_driver_morph3dcb",
    "kq_driver_render3dinstallcb", "kq_driver_render3duninstallcb", "kq_driver_render3dstartcb",
    "kq_driver_render3dstopcb", "kq_driver_render3dshadercb", "kq_driver_render3dbegincb",
    "kq_driver_render3dvertexcb", "kq_driver_render3dendcb", "kq_driver_render3dclearscreencb",
    "kq_driver_render3dsetstaticcameracb", "kq_driver_render3daddstaticlightcb",
    "kq_driver_render3dloadstaticgeomcb", "kq_driver_render3dunloadstaticgeomcb",
    "kq_driver_render3ddrawstaticgeomcb", "kq_driver_render3dloaddynamicgeomcb",
    "kq_driver_render3dunloaddynamicgeomcb", "kq_driver_render3ddrawdynamicgeomcb",
    "kq_driver_render3dteststaticcol3dcylindercb", "kq_driver_render3dteststaticcol3dspherecb",
    "kq_driver_render3dloadmaterialcb", "kq_driver_render3dunloadmaterialcb",
    "kq_driver_render3dgettexturesizecb", "kq_driver_render3dscreencapturecb",
    "kq_driver_render3dupdatematerialcb", "kq_driver_render3dscreentomaterialcb", "kq_driver_isextexistcb",
    "kq_driver_extruncb", "kq_driver_extgetintcb", "kq_driver_extgetfloatcb", "kq_driver_extgetlongcb",
    "kq_driver_extgetvoidcb", "kq_driver_extsetintcb", "kq_driver_extsetfloatcb", "kq_driver_extsetlongcb",
    "kq_driver_extsetvoidcb", "kq_driver_filerenamecb"
};

TEST_F(PluginTest, HookSlotsAreTheWellKnownNamesInOrder)
{
    // The sizes must agree before the loop starts, because it indexes plugin_hooknames up to
    // KQ_PLUGIN_NBHOOK - 1 and would run past the end of a shorter list. The last slot is 189, one
    // after the 188 checked earlier.
    ASSERT_EQ(std::size(plugin_hooknames), static_cast<size_t>(KQ_PLUGIN_NBHOOK));
    // The list is written out by hand so that a reordered hook fails here, with its slot number in
    // the message. The round trip test would not notice, since it takes the names from the
    // registry itself.
    for (int hook = 0; hook < KQ_PLUGIN_NBHOOK; ++hook)
        EXPECT_STREQ(kq_plugin_gethookname(static_cast<kq_tpluginhook>(hook)), plugin_hooknames[hook]) << hook;
}

TEST_F(PluginTest, ExternPluginTableReachesTheRegistry)
{
    kq_texternplugin table;
    // Serves only as an address: the table stores the handle as given.
    int library = 0;
    kq_plugin_fillexternplugin(&table, &library);
    EXPECT_EQ(table.texternplugin_handle, &library);
    // The table has a single insert entry for all return types, so the function is cast to the
    // general pointer type. The caller must later choose the run call that fits the real type.
    kq_tplugincallback* callback = table.texternplugin_callbackinsert("added", reinterpret_cast<kq_tpluginfunction>(plugin_add));
    // The direct lookup finds what was inserted through the table, so both work on one registry.
    // In the same way the cells set to 4 and 5 through the table give 9.
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("added"), callback);
    table.texternplugin_callbacksetintparameter(0, 4);
    table.texternplugin_callbacksetintparameter(1, 5);
    EXPECT_EQ(table.texternplugin_callbackrunintfunction(callback), 9);
    EXPECT_EQ(table.texternplugin_callbackgelgetargumentint, &kq_zad_getargumentint);
}

} // namespace
