// Plug-in libraries, served by the driver's library hooks: this host loads no native library.
#include "engine/kernel/kq_plugin.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// Two libraries a hook pretends to load; each records what the registry asks of it.
struct tlibrary {
    const char* file;
    bool complete; // exports all three entry points
    // Filled when the install entry point runs and handed back by the uninstall one; it stays null
    // for a library that was not installed.
    kq_texternplugin* table;
    std::vector<std::string> calls;
};

// These live at namespace scope because their addresses are template arguments below, which
// requires objects with static storage.
tlibrary library_a{"a.plug", true, nullptr, {}};
tlibrary library_b{"b.plug", true, nullptr, {}};
tlibrary library_partial{"partial.plug", false, nullptr, {}};
// Filled by the close hook, in the order of closing, separately from the calls of the entry
// points.
std::vector<std::string> library_closed;
std::vector<tlibrary*> library_order; // libraries in the order their entry points ran

// Entry points are plain functions with no context argument. One instantiation per library gives
// each its own address, and that is how a call knows which record to write to.
template <tlibrary* Library>
int library_install(kq_texternplugin* table)
{
    Library->table = table;
    Library->calls.push_back("install");
    return 0;
}

// Gives back the pointer received at install, so the registry can release the table. For a library
// that was not installed this is null.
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

// Stands in for a symbol lookup: an entry point name goes in, an address comes out, and null means
// the library does not export it. A library not marked complete lacks only the uninstall entry.
template <tlibrary* Library>
void* library_export(const char* name)
{
    if (!std::strcmp(name, "kq_externplugin_install")) return reinterpret_cast<void*>(library_install<Library>);
    if (!std::strcmp(name, "kq_externplugin_ginstall")) return reinterpret_cast<void*>(library_ginstall<Library>);
    if (!std::strcmp(name, "kq_externplugin_uninstall") && Library->complete)
        return reinterpret_cast<void*>(library_uninstall<Library>);
    return nullptr;
}

// The file name arrives in cell 0. The address of the matching record doubles as the library
// handle, and null reports that there is no such file.
void* library_openhook(kq_tgelcontainer*, kq_tplugin*)
{
    const char* name = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    for (tlibrary* library : {&library_a, &library_b, &library_partial})
        if (!std::strcmp(name, library->file)) return library;
    return nullptr;
}

// Cell 0 holds the handle and cell 1 the wanted name. The handle is compared case by case because
// a template argument has to be known at compile time.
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
        // The records outlive a test, so the table and the calls are cleared here, while the file
        // name and the complete flag are carried over.
        for (tlibrary* library : {&library_a, &library_b, &library_partial}) *library = {library->file, library->complete, nullptr, {}};
        library_closed.clear();
        library_order.clear();
    }

    // Kept out of SetUp() because one test needs the driver without these hooks. The three
    // callbacks it adds are part of the counts taken later.
    static void servelibraries()
    {
        kq_plugin_callbackinsert("kq_driver_openlibrarycb", library_openhook);
        kq_plugin_callbackinsert("kq_driver_getlibrarycb", library_gethook);
        kq_plugin_callbackinsert("kq_driver_closelibrarycb", library_closehook);
    }
};

TEST_F(PluginLibraryTest, ThisHostLoadsNoLibrary)
{
    // Taken before the attempt, so that a failed load can be shown to leave no memory block
    // behind.
    int used = kq_lowmem_getnbusedblock();
    std::string printed = kq_printed([] { EXPECT_EQ(kq_plugin_installlibrary("a.plug"), nullptr); });
    EXPECT_NE(printed.find("Library not loaded: a.plug"), std::string::npos) << printed;
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
}

TEST_F(PluginLibraryTest, ALibraryGetsItsOwnTableAndEveryProgram)
{
    servelibraries();
    // The value returned is the handle from the open hook, passed on unchanged.
    EXPECT_EQ(kq_plugin_installlibrary("a.plug"), &library_a);
    EXPECT_EQ(kq_plugin_installlibrary("b.plug"), &library_b);
    ASSERT_NE(library_a.table, nullptr);
    EXPECT_EQ(library_a.table->texternplugin_handle, &library_a);
    EXPECT_EQ(library_a.table->texternplugin_callbackrunintfunction, kq_plugin_callbackrunintfunction);
    EXPECT_NE(library_a.table, library_b.table);
    // Loading b made every script function a named callback, a's own among them.
    EXPECT_EQ(library_a.calls, (std::vector<std::string>{"install", "ginstall"}));
    // Loading b reached the ginstall of a but not its own, so the script functions of a library
    // are not registered by its own load.
    EXPECT_EQ(library_b.calls, (std::vector<std::string>{"install"}));

    // Drops the entry left by a during the loading of b, so that the list shows the next call
    // alone.
    library_order.clear();
    kq_plugin_ginstall(nullptr);
    EXPECT_EQ(library_order, (std::vector<tlibrary*>{&library_b, &library_a})); // the last loaded first
}

TEST_F(PluginLibraryTest, ReleasingHandsTheTableBackAndCloses)
{
    servelibraries();
    // Counted after the hooks are registered, so the difference of one block comes from the
    // library alone.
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
    std::string printed = kq_printed([] { EXPECT_EQ(kq_plugin_installlibrary("partial.plug"), nullptr); });
    EXPECT_NE(printed.find("Plugin library refused, an entry point is missing: partial.plug"), std::string::npos)
        << printed;
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 3); // the three library hooks, no engine function
    // A refused library was already opened, so it has to be closed again or its handle would stay
    // open.
    EXPECT_EQ(library_closed, std::vector<std::string>{"partial.plug"});
    // Not even install ran, so the three entry points are looked up before the first of them is
    // called.
    EXPECT_TRUE(library_partial.calls.empty());
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
}

TEST_F(PluginLibraryTest, AHandleNotInTheListIsStillReleased)
{
    servelibraries();
    kq_plugin_installlibrary("a.plug");
    // b was never installed, so it is not in the list, yet its uninstall entry is still found
    // through the handle and run before it is closed. Its list of calls therefore holds no
    // install.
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
    // Removes the library hooks together with the other callbacks but leaves the library list
    // alone. Releasing needs the lookup and the close hook again, not the open one, so just those
    // two are put back.
    kq_plugin_callbackfree();
    // Library services of the platform's own, as a host driver would offer them without hooks.
    kq_plugin_callbackinsert("kq_driver_getlibrarycb", library_gethook);
    kq_plugin_callbackinsert("kq_driver_closelibrarycb", library_closehook);
    // Clears the ginstall entry that a left while b was loading, so the order below consists of
    // uninstall calls.
    library_order.clear();
    kq_plugin_uninstall();
    // Release runs in loading order, the opposite of kq_plugin_ginstall(), which starts with the
    // library loaded last.
    EXPECT_EQ(library_order, (std::vector<tlibrary*>{&library_a, &library_b}));
    EXPECT_EQ(library_closed, (std::vector<std::string>{"a.plug", "b.plug"}));
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
}

// A library finds the engine's script functions by name and calls them through its table, its
// arguments in the parameter cells.
TEST_F(PluginLibraryTest, ALibraryCallsTheEnginesScriptFunctionsByName)
{
    servelibraries();
    // The script functions become named callbacks during a load, so the script module is set up
    // before the library is installed.
    use(kq_zad_install, kq_zad_uninstall);
    kq_plugin_installlibrary("a.plug");
    const kq_texternplugin& table = *library_a.table;
    kq_tplugincallback* version = table.texternplugin_callbackgetnamedfunction("kq_kestrune_getversion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(table.texternplugin_callbackrunintfunction(version), 6400);
    kq_tplugincallback* size = table.texternplugin_callbackgetnamedfunction("kq_str_getsize");
    ASSERT_NE(size, nullptr);
    // Argument 0 of the script function is read from cell 0. A cell takes a plain void pointer,
    // hence the cast that drops const. The text has seven characters, counting both exclamation
    // marks.
    table.texternplugin_callbacksetvoidparameter(0, const_cast<char*>("seven!!"));
    EXPECT_EQ(table.texternplugin_callbackrunintfunction(size), 7);
    kq_plugin_uninstalllibrary(&library_a);
}

// The table's entries, in order: the library handle, the script argument accessors, then the
// registry's operations.
TEST_F(PluginLibraryTest, TheTableHoldsTheEntryPointsInOrder)
{
    kq_texternplugin table;
    int marker;
    kq_plugin_fillexternplugin(&table, &marker);
    // Entries of different function types are compared as plain addresses. The insert function is
    // overloaded, so a static_cast has to pick the version before its address can be taken.
    const void* const expected[] = {
        &marker,
        reinterpret_cast<const void*>(kq_zad_getargumentstringonly),
        reinterpret_cast<const void*>(kq_zad_getargumentstring),
        reinterpret_cast<const void*>(kq_zad_getargumentint),
        reinterpret_cast<const void*>(kq_zad_getargumentfloat),
        reinterpret_cast<const void*>(kq_zad_getargumentvoid),
        reinterpret_cast<const void*>(kq_zad_setargumentint),
        reinterpret_cast<const void*>(kq_zad_setargumentfloat),
        reinterpret_cast<const void*>(kq_zad_setargumentvoid),
        reinterpret_cast<const void*>(kq_plugin_callbackgetintparameter),
        reinterpret_cast<const void*>(kq_plugin_callbacksetintparameter),
        reinterpret_cast<const void*>(kq_plugin_callbackgetfloatparameter),
        reinterpret_cast<const void*>(kq_plugin_callbacksetfloatparameter),
        reinterpret_cast<const void*>(kq_plugin_callbackgetvoidparameter),
        reinterpret_cast<const void*>(kq_plugin_callbacksetvoidparameter),
        reinterpret_cast<const void*>(static_cast<kq_tplugincallback* (*)(const char*, kq_tpluginfunction)>(kq_plugin_callbackinsert)),
        reinterpret_cast<const void*>(kq_plugin_callbackdelete),
        reinterpret_cast<const void*>(kq_plugin_callbackfree),
        reinterpret_cast<const void*>(kq_plugin_callbackgetindexedfunction),
        reinterpret_cast<const void*>(kq_plugin_callbackgetlastfunction),
        reinterpret_cast<const void*>(kq_plugin_callbackgetnextfunction),
        reinterpret_cast<const void*>(kq_plugin_callbackgetnamedfunction),
        reinterpret_cast<const void*>(kq_plugin_callbackrunintfunction),
        reinterpret_cast<const void*>(kq_plugin_callbackrunfloatfunction),
        reinterpret_cast<const void*>(kq_plugin_callbackrunvoidfunction),
    };
    // One handle, 8 argument accessors and 16 registry operations make 25.
    static_assert(std::size(expected) == 25);
    const void* entries[25];
    // Reading the struct as a row of pointers checks its layout and not just its members' values.
    // Adding or moving an entry among these 25 shifts the ones after it and fails here, as it
    // would mislead a library built for this order.
    std::memcpy(entries, &table, sizeof entries);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(entries[i], expected[i]) << "entry " << i;
}

// External code holding only the table: its callbacks read their arguments with the table's
// accessors and answer through the cells.
const kq_texternplugin* held;
// Only its address is used, as a pointer value that can be recognised after passing through the
// cells.
int held_marker;

// Reads arguments 0 to 3 and answers in 4 to 6. With 7, 1.5 and "abc" set by the test, cell 4 gets
// 7 + 3 + 3 = 13, because the string is read by both string accessors, and cell 5 gets 3.0. The
// pointer is copied to cell 6 and the 7 is also returned.
int held_intcallback(kq_tgelcontainer*, kq_tplugin*)
{
    int value = 0;
    float number = 0.0f;
    void* pointer = nullptr;
    char text[512], literal[512];
    held->texternplugin_callbackgelgetargumentint(0, &value);
    held->texternplugin_callbackgelgetargumentfloat(1, &number);
    held->texternplugin_callbackgelgetargumentvoid(2, &pointer);
    held->texternplugin_callbackgelgetargumentstring(3, text);
    held->texternplugin_callbackgelgetargumentstringonly(3, literal);
    held->texternplugin_callbackgelsetargumentint(4, value + static_cast<int>(std::strlen(text) + std::strlen(literal)));
    held->texternplugin_callbackgelsetargumentfloat(5, number * 2.0f);
    held->texternplugin_callbackgelsetargumentvoid(6, pointer);
    return value;
}

// These two ignore the cells, so they test the return path of the float and the pointer run call
// alone.
float held_floatcallback(kq_tgelcontainer*, kq_tplugin*) { return 2.5f; }
void* held_voidcallback(kq_tgelcontainer*, kq_tplugin*) { return &held_marker; }

TEST_F(PluginLibraryTest, EveryEntryWorksForACallerHoldingTheTable)
{
    use(kq_zad_install, kq_zad_uninstall);
    kq_texternplugin table;
    kq_plugin_fillexternplugin(&table, nullptr);
    // held points to a local table, so the callbacks may run only while this test does. The free
    // at the end takes them out of the registry before the table goes out of scope.
    held = &table;
    EXPECT_EQ(table.texternplugin_handle, nullptr);

    // The cells are filled before the callbacks are inserted; inserting leaves them as they are,
    // so the run still finds its arguments.
    table.texternplugin_callbacksetintparameter(0, 7);
    table.texternplugin_callbacksetfloatparameter(1, 1.5f);
    table.texternplugin_callbacksetvoidparameter(2, &held_marker);
    table.texternplugin_callbacksetvoidparameter(3, const_cast<char*>("abc"));
    auto* sum = table.texternplugin_callbackinsert("held_sum", reinterpret_cast<kq_tpluginfunction>(held_intcallback));
    auto* half = table.texternplugin_callbackinsert("held_half", reinterpret_cast<kq_tpluginfunction>(held_floatcallback));
    auto* address = table.texternplugin_callbackinsert("held_address", reinterpret_cast<kq_tpluginfunction>(held_voidcallback));
    EXPECT_EQ(table.texternplugin_callbackgetnamedfunction("held_sum"), sum);
    EXPECT_EQ(table.texternplugin_callbackrunintfunction(sum), 7);
    EXPECT_EQ(table.texternplugin_callbackgetintparameter(4), 13);
    EXPECT_EQ(table.texternplugin_callbackgetfloatparameter(5), 3.0f);
    EXPECT_EQ(table.texternplugin_callbackgetvoidparameter(6), &held_marker);
    EXPECT_EQ(table.texternplugin_callbackrunfloatfunction(half), 2.5f);
    EXPECT_EQ(table.texternplugin_callbackrunvoidfunction(address), &held_marker);

    char name[512];
    kq_tpluginfunction function = nullptr;
    // The insertion order gives sum, half and address the indexes 0, 1 and 2.
    EXPECT_EQ(table.texternplugin_callbackgetindexedfunction(0, name, &function), sum);
    EXPECT_STREQ(name, "held_sum");
    EXPECT_EQ(function, reinterpret_cast<kq_tpluginfunction>(held_intcallback));
    EXPECT_EQ(table.texternplugin_callbackgetnextfunction(sum, name, &function), half);
    EXPECT_EQ(table.texternplugin_callbackgetlastfunction(address, name, &function), half);
    // Deleting the middle callback must join its neighbours, so the one after sum becomes address.
    table.texternplugin_callbackdelete(half);
    EXPECT_EQ(table.texternplugin_callbackgetnextfunction(sum, name, &function), address);
    table.texternplugin_callbackfree();
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
}

} // namespace
