#include "engine/kernel/kq_plugin.h"

#include "engine/kernel/kq_driver.h"

#include "engine/script/kq_zad.h"

#include <cstring>
#include <string>

#include "tests/support/kq_test_fixture.h"

namespace {

class PluginTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

int plugin_returnone(kq_tgelcontainer*, kq_tplugin*) { return 1; }
int plugin_returntwo(kq_tgelcontainer*, kq_tplugin*) { return 2; }

// Adds its int cells 0 and 1, writes the sum to cell 2 and returns it.
int plugin_add(kq_tgelcontainer*, kq_tplugin* plugin)
{
    EXPECT_EQ(plugin, ptr_tplugin);
    int sum = kq_plugin_callbackgetintparameter(0) + kq_plugin_callbackgetintparameter(1);
    kq_plugin_callbacksetintparameter(2, sum);
    return sum;
}

float plugin_half(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetfloatparameter(0) / 2.0f; }
void* plugin_echo(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetvoidparameter(0); }

int plugin_filledslots()
{
    int filled = 0;
    for (kq_tplugincallback* slot : ptr_tplugin->hook) filled += slot != nullptr;
    return filled;
}

TEST_F(PluginTest, CellsAboveFifteenAreIgnoredAndReadZero)
{
    kq_plugin_callbacksetintparameter(16, 7);
    kq_plugin_callbacksetfloatparameter(100, 1.5f);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(16), 0);
    EXPECT_EQ(kq_plugin_callbackgetlongparameter(16), 0);
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(16), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetfloatparameter(16), 0.0f);
    for (kq_ptrint cell : ptr_tplugin->parameter) EXPECT_EQ(cell, 0);
}

TEST_F(PluginTest, KindsShareOneCell)
{
    kq_plugin_callbacksetfloatparameter(3, 1.0f);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(3), 0x3F800000);
    kq_plugin_callbacksetintparameter(3, -5);
    EXPECT_EQ(kq_plugin_callbackgetlongparameter(3), -5);
    int value = 0;
    kq_plugin_callbacksetvoidparameter(15, &value); // a full 64-bit host pointer
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(15), &value);
}

TEST_F(PluginTest, InsertUnderHookNameFollowsTheCaseRules)
{
    kq_tplugincallback* first = kq_plugin_callbackinsert("kq_driver_exitcb", plugin_returnone);
    kq_tplugincallback* again = kq_plugin_callbackinsert("kq_driver_EXITcb", plugin_returntwo);
    EXPECT_EQ(again, first);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 1);
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_exitcb), first);
    EXPECT_EQ(kq_plugin_callbackrunintfunction(first), 2);

    // The first letter differs from the stored name's: a second callback, which takes the slot.
    kq_tplugincallback* capital = kq_plugin_callbackinsert("KQ_DRIVER_EXITCB", plugin_returnone);
    EXPECT_NE(capital, first);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 2);
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_exitcb), capital);
}

TEST_F(PluginTest, OtherNamesMakeNamedCallbacksOnly)
{
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_bitmap_extensionload", plugin_returnone);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(plugin_filledslots(), 0);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("Kq_bitmap_extensionload"), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kQ_BITMAP_extensionLOAD"), callback);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kq_bitmap_extension"), nullptr);
}

TEST_F(PluginTest, NullFunctionIsRefused)
{
    EXPECT_EQ(kq_plugin_callbackinsert("kq_driver_exitcb", kq_tpluginfunction{}), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
    EXPECT_EQ(ptr_tplugin->callbacklist, nullptr);
}

TEST_F(PluginTest, EveryHookNameFillsItsOwnSlot)
{
    // One hook at a time: the engine itself runs through some of them (memory, fill and move).
    for (int hook = 0; hook < KQ_PLUGIN_NBHOOK; ++hook) {
        auto slot = static_cast<kq_tpluginhook>(hook);
        kq_tplugincallback* callback = kq_plugin_callbackinsert(kq_plugin_gethookname(slot), plugin_returnone);
        EXPECT_EQ(kq_plugin_gethook(slot), callback) << kq_plugin_gethookname(slot);
        EXPECT_EQ(plugin_filledslots(), 1);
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
    kq_tplugincallback* keep = kq_plugin_callbackinsert("first", plugin_returnone);
    kq_tplugincallback* sleep = kq_plugin_callbackinsert("kq_driver_sleepcb", plugin_returnone);
    kq_plugin_callbackdelete(sleep);
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_sleepcb), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kq_driver_sleepcb"), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 1);
    EXPECT_EQ(kq_plugin_callbackgetindex(keep), 0);
}

TEST_F(PluginTest, RemovedNameHidesTheCallbackButKeepsItsSlot)
{
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_driver_inkeycb", plugin_returnone);
    kq_plugin_callbackremovename(callback);
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("kq_driver_inkeycb"), nullptr);
    EXPECT_EQ(kq_plugin_gethook(kq_hook_driver_inkeycb), callback);
    EXPECT_EQ(kq_plugin_callbackgetindex(callback), 0);
}

TEST_F(PluginTest, WalkCopiesNameAndFunction)
{
    kq_tplugincallback* a = kq_plugin_callbackinsert("alpha", plugin_returnone);
    kq_tplugincallback* b = kq_plugin_callbackinsert("beta", plugin_returntwo);
    char name[KQ_PLUGIN_NAMESIZE] = "stale";
    kq_tpluginfunction function = reinterpret_cast<kq_tpluginfunction>(plugin_add);

    EXPECT_EQ(kq_plugin_callbackgetindexedfunction(1, name, &function), b);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(function, reinterpret_cast<kq_tpluginfunction>(plugin_returntwo));
    EXPECT_EQ(kq_plugin_callbackgetnextfunction(a, name, &function), b);
    EXPECT_EQ(kq_plugin_callbackgetlastfunction(b, name, &function), a);
    EXPECT_STREQ(name, "alpha");

    EXPECT_EQ(kq_plugin_callbackgetnextfunction(b, name, &function), nullptr);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(kq_plugin_callbackgetlastfunction(a, name, &function), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetindexedfunction(2, name, &function), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnextfunction(nullptr, name, &function), nullptr);
}

TEST_F(PluginTest, RunPassesCellsBothWays)
{
    kq_tplugincallback* add = kq_plugin_callbackinsert("add", plugin_add);
    kq_plugin_callbacksetintparameter(0, 40);
    kq_plugin_callbacksetintparameter(1, 2);
    EXPECT_EQ(kq_plugin_callbackrunintfunction(add), 42);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(2), 42);

    kq_plugin_callbacksetfloatparameter(0, 5.0f);
    EXPECT_EQ(kq_plugin_callbackrunfloatfunction(kq_plugin_callbackinsert("half", plugin_half)), 2.5f);
    int value = 0;
    kq_plugin_callbacksetvoidparameter(0, &value);
    EXPECT_EQ(kq_plugin_callbackrunvoidfunction(kq_plugin_callbackinsert("echo", plugin_echo)), &value);

    EXPECT_EQ(kq_plugin_callbackrunintfunction(nullptr), 0);
    EXPECT_EQ(kq_plugin_callbackrunfloatfunction(nullptr), 0.0f);
}

// Doubles cell 0 when it runs in plug-in argument mode.
int plugin_readsargument(kq_tgelcontainer*, kq_tplugin*)
{
    return kq_zad_ispluginargument() == 1 ? kq_plugin_callbackgetintparameter(0) * 2 : -1;
}

TEST_F(PluginTest, RunSwitchesPluginArgumentModeOnlyForItsDuration)
{
    kq_tplugincallback* callback = kq_plugin_callbackinsert("double", plugin_readsargument);
    kq_plugin_callbacksetintparameter(0, 21);
    EXPECT_EQ(kq_plugin_callbackrunintfunction(callback), 42);
    EXPECT_EQ(kq_zad_ispluginargument(), 0);
    kq_zad_pluginargumentbegin();
    kq_plugin_callbackrunintfunction(callback);
    EXPECT_EQ(kq_zad_ispluginargument(), 1);
    kq_zad_pluginargumentend();
}

void* plugin_rawalloc(int) { return nullptr; }

TEST_F(PluginTest, FreeEmptiesEverythingButTheRawMemoryFunctions)
{
    ptr_tplugin->rawalloc = plugin_rawalloc;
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

TEST_F(PluginTest, ExternPluginTableReachesTheRegistry)
{
    kq_texternplugin table;
    int library = 0;
    kq_plugin_fillexternplugin(&table, &library);
    EXPECT_EQ(table.texternplugin_handle, &library);
    kq_tplugincallback* callback = table.texternplugin_callbackinsert("added", reinterpret_cast<kq_tpluginfunction>(plugin_add));
    EXPECT_EQ(kq_plugin_callbackgetnamedfunction("added"), callback);
    table.texternplugin_callbacksetintparameter(0, 4);
    table.texternplugin_callbacksetintparameter(1, 5);
    EXPECT_EQ(table.texternplugin_callbackrunintfunction(callback), 9);
    EXPECT_EQ(table.texternplugin_callbackgelgetargumentint, &kq_zad_getargumentint);
}

} // namespace
