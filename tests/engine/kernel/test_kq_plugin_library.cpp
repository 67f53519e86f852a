// Plug-in libraries, served by the driver's library hooks: this host loads no native library.
#include "engine/kernel/kq_plugin.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_driver.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// Two libraries a hook pretends to load; each records what the registry asks of it.
struct tlibrary {
    const char* file;
    bool complete; // exports all three entry points
    kq_texternplugin* table;
    std::vector<std::string> calls;
};

tlibrary library_a{"a.plug", true, nullptr, {}};
tlibrary library_b{"b.plug", true, nullptr, {}};
tlibrary library_partial{"partial.plug", false, nullptr, {}};
std::vector<std::string> library_closed;
std::vector<tlibrary*> library_order; // libraries in the order their entry points ran

template <tlibrary* Library>
int library_install(kq_texternplugin* table)
{
    Library->table = table;
    Library->calls.push_back("install");
    return 0;
}

template <tlibrary* Library>
kq_texternplugin* library_uninstall()
{
    Library->calls.push_back("uninstall");
    library_order.push_back(Library);
    return Library->table;
}

template <tlibrary* Library>
int library_ginstall(kq_tgel*)
{
    Library->calls.push_back("ginstall");
    library_order.push_back(Library);
    return 0;
}

template <tlibrary* Library>
void* library_export(const char* name)
{
    if (!std::strcmp(name, "kq_externplugin_install")) return reinterpret_cast<void*>(library_install<Library>);
    if (!std::strcmp(name, "kq_externplugin_ginstall")) return reinterpret_cast<void*>(library_ginstall<Library>);
    if (!std::strcmp(name, "kq_externplugin_uninstall") && Library->complete)
        return reinterpret_cast<void*>(library_uninstall<Library>);
    return nullptr;
}

void* library_openhook(kq_tgelcontainer*, kq_tplugin*)
{
    const char* name = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    for (tlibrary* library : {&library_a, &library_b, &library_partial})
        if (!std::strcmp(name, library->file)) return library;
    return nullptr;
}

void* library_gethook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* library = static_cast<tlibrary*>(kq_plugin_callbackgetvoidparameter(0));
    const char* name = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    if (library == &library_a) return library_export<&library_a>(name);
    if (library == &library_b) return library_export<&library_b>(name);
    if (library == &library_partial) return library_export<&library_partial>(name);
    return nullptr;
}

int library_closehook(kq_tgelcontainer*, kq_tplugin*)
{
    library_closed.push_back(static_cast<tlibrary*>(kq_plugin_callbackgetvoidparameter(0))->file);
    return 0;
}

class PluginLibraryTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver();
        for (tlibrary* library : {&library_a, &library_b, &library_partial}) *library = {library->file, library->complete, nullptr, {}};
        library_closed.clear();
        library_order.clear();
    }

    static void servelibraries()
    {
        kq_plugin_callbackinsert("kq_driver_openlibrarycb", library_openhook);
        kq_plugin_callbackinsert("kq_driver_getlibrarycb", library_gethook);
        kq_plugin_callbackinsert("kq_driver_closelibrarycb", library_closehook);
    }
};

TEST_F(PluginLibraryTest, ThisHostLoadsNoLibrary)
{
    int used = kq_lowmem_getnbusedblock();
    EXPECT_EQ(kq_plugin_installlibrary("a.plug"), nullptr);
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
}

TEST_F(PluginLibraryTest, ALibraryGetsItsOwnTableAndEveryProgram)
{
    servelibraries();
    EXPECT_EQ(kq_plugin_installlibrary("a.plug"), &library_a);
    EXPECT_EQ(kq_plugin_installlibrary("b.plug"), &library_b);
    ASSERT_NE(library_a.table, nullptr);
    EXPECT_EQ(library_a.table->texternplugin_handle, &library_a);
    EXPECT_EQ(library_a.table->texternplugin_callbackrunintfunction, kq_plugin_callbackrunintfunction);
    EXPECT_NE(library_a.table, library_b.table);

    kq_plugin_ginstall(nullptr);
    EXPECT_EQ(library_order, (std::vector<tlibrary*>{&library_b, &library_a})); // the last loaded first
    EXPECT_EQ(library_a.calls, (std::vector<std::string>{"install", "ginstall"}));
}

TEST_F(PluginLibraryTest, ReleasingHandsTheTableBackAndCloses)
{
    servelibraries();
    int used = kq_lowmem_getnbusedblock();
    kq_plugin_installlibrary("a.plug");
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used + 1); // the library's table
    EXPECT_EQ(kq_plugin_uninstalllibrary(&library_a), 0);
    EXPECT_EQ(library_a.calls.back(), "uninstall");
    EXPECT_EQ(library_closed, std::vector<std::string>{"a.plug"});
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
}

TEST_F(PluginLibraryTest, ALibraryWithoutAllThreeExportsIsClosedAndRefused)
{
    servelibraries();
    int used = kq_lowmem_getnbusedblock();
    EXPECT_EQ(kq_plugin_installlibrary("partial.plug"), nullptr);
    EXPECT_EQ(library_closed, std::vector<std::string>{"partial.plug"});
    EXPECT_TRUE(library_partial.calls.empty());
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
}

TEST_F(PluginLibraryTest, AHandleNotInTheListIsStillReleased)
{
    servelibraries();
    kq_plugin_installlibrary("a.plug");
    kq_plugin_uninstalllibrary(&library_b);
    EXPECT_EQ(library_b.calls, std::vector<std::string>{"uninstall"});
    EXPECT_EQ(library_closed, std::vector<std::string>{"b.plug"});
    ASSERT_NE(ptr_tplugin->librarylist, nullptr); // a.plug stays loaded
    kq_plugin_uninstalllibrary(&library_a);
}

// The host frees its callbacks before the driver stops; the libraries must still be released then.
TEST_F(PluginLibraryTest, UninstallReleasesEveryLibraryFirstToLastAfterTheCallbacksWereFreed)
{
    servelibraries();
    kq_plugin_installlibrary("a.plug");
    kq_plugin_installlibrary("b.plug");
    kq_plugin_callbackfree();
    // Library services of the platform's own, as a host driver would offer them without hooks.
    kq_plugin_callbackinsert("kq_driver_getlibrarycb", library_gethook);
    kq_plugin_callbackinsert("kq_driver_closelibrarycb", library_closehook);
    kq_plugin_uninstall();
    EXPECT_EQ(library_order, (std::vector<tlibrary*>{&library_a, &library_b}));
    EXPECT_EQ(library_closed, (std::vector<std::string>{"a.plug", "b.plug"}));
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
}

} // namespace
