/*
 * Tests the file side of the engine driver: name conversion, the plugin hooks that can take over
 * an operation, and the plain disc behaviour when no hook is inserted. The hook functions read
 * their arguments from numbered callback cells and leave them in file-level variables, which the
 * tests compare after the call. Most tests walk a table pairing a hook name with the call that
 * must reach it: insert the hook, call, check, delete the hook before the next case. The last
 * tests run without hooks against a temporary directory set as the disc root.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "platform/dvd.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class DriverFileTest : public KqModuleTest {
protected:
    // The disc root is set to this directory's path, so it is a member and lives as long as the
    // test body.
    KqTempDir disc;
    void SetUp() override
    {
        // Written in reverse, so the listing test, which expects a.txt before b.txt, does not pass
        // merely by returning the order of creation.
        disc.write("b.txt", "b");
        disc.write("a.txt", "a");
        disc.write("Level/one.lvl", "1");
        disc.write("Audio/x.snd", "x");
        DVDHostSetRoot(disc.path().c_str());
        usedriver();
    }
};

std::string driver_converted(int (*convert)(char*), const char* name)
{
    // The conversions edit the text in place, so the literal is copied into a writable buffer
    // first. Names must stay under 512 characters including the terminator, as strcpy checks
    // nothing.
    char buffer[512];
    std::strcpy(buffer, name);
    convert(buffer);
    return buffer;
}

TEST_F(DriverFileTest, NameConversions)
{
    struct Case {
        const char* name;
        const char* to;
        const char* from;
    };
    // The literals are escaped: the first name holds two backslashes, the fourth a slash followed
    // by one backslash. Going to the file system, a backslash becomes a slash unless a separator
    // already stands before it, so both of these end with a single slash. A doubled forward slash
    // is the one case where the directions differ: it survives on the way out and is merged on the
    // way back.
    const Case cases[] = {
        {"data\\\\level.pak", "data/level.pak", "data/level.pak"},
        {"data//level.pak", "data//level.pak", "data/level.pak"},
        {"\\a\\b", "/a/b", "/a/b"},
        {"a/\\b", "a/b", "a/b"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driver_converted(kq_driver_convertnametofilesystem, c.name), c.to) << c.name;
        EXPECT_EQ(driver_converted(kq_driver_convertnamefromfilesystem, c.name), c.from) << c.name;
    }
}

// A std::string rather than a pointer, because the hook is given a working copy of the name that
// need not outlive the call.
std::string driver_seenname;
int driver_rewritehook(kq_tgelcontainer*, kq_tplugin*)
{
    // Cell 0 points at a writable buffer, so editing it in place is how this hook hands back its
    // result. A colon is used because the built-in conversion would give a slash, which lets the
    // test tell the two apart.
    char* name = static_cast<char*>(kq_plugin_callbackgetvoidparameter(0));
    for (char* at = name; *at; ++at)
        if (*at == '\\') *at = ':';
    return 0;
}

int driver_recordhook(kq_tgelcontainer*, kq_tplugin*)
{
    driver_seenname = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    return 5;
}

TEST_F(DriverFileTest, NameHooksSeeTheConvertedCopyOnly)
{
    kq_plugin_callbackinsert("kq_driver_convertnametofilesystemcb", driver_rewritehook);
    kq_plugin_callbackinsert("kq_driver_filekillcb", driver_recordhook);
    const char name[] = "save\\slot1.dat";
    EXPECT_EQ(kq_driver_filekill(name), 5);
    // The colon shows both hooks ran in order: the name was converted by the first hook, and the
    // kill hook then received that result.
    EXPECT_EQ(driver_seenname, "save:slot1.dat");
    EXPECT_STREQ(name, "save\\slot1.dat");
}

// Operations taking a name: the hook sees the converted copy with the other arguments after it,
// and the caller's text stays as it was.
std::string driver_seenarguments;
int driver_recordname(kq_tgelcontainer*, kq_tplugin*)
{
    driver_seenname = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    // Operations without arguments leave cell 1 as it was, so a null pointer there is read as the
    // empty string.
    const char* arguments = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    driver_seenarguments = arguments ? arguments : "";
    return 6;
}
void* driver_recordnamevoid(kq_tgelcontainer* container, kq_tplugin* plugin)
{
    driver_recordname(container, plugin);
    // Any recognisable non-null address would do; the caller compares it with the library handle
    // it gets back.
    return &driver_seenname;
}

TEST_F(DriverFileTest, EveryNameOperationPassesTheConvertedCopy)
{
    const char name[] = "save\\\\slot";
    struct Case {
        const char* hook;
        // The operations are wrapped to return one common integer type, so a single table can hold
        // them all.
        std::function<kq_ptrint()> call;
        bool witharguments;
    };
    const Case cases[] = {
        {"kq_driver_filekillcb", [&] { return kq_ptrint{kq_driver_filekill(name)}; }, false},
        {"kq_driver_setcurrentdirectorycb", [&] { return kq_ptrint{kq_driver_setcurrentdirectory(name)}; }, false},
        {"kq_driver_createdirectorycb", [&] { return kq_ptrint{kq_driver_createdirectory(name)}; }, false},
        {"kq_driver_deletedirectorycb", [&] { return kq_ptrint{kq_driver_deletedirectory(name)}; }, false},
        {"kq_driver_setcurrentvolumecb", [&] { return kq_ptrint{kq_driver_setcurrentvolume(name)}; }, false},
        {"kq_driver_executecb", [&] { return kq_ptrint{kq_driver_execute(name, "-x")}; }, true},
        {"kq_driver_runcb", [&] { return kq_ptrint{kq_driver_run(name, "-x")}; }, true},
    };
    for (const Case& c : cases) {
        kq_tplugincallback* hook = kq_plugin_callbackinsert(c.hook, driver_recordname);
        // Cells keep their values between calls. Without this reset a name-only operation would
        // show whatever was last left in cell 1, and the expected empty text would prove nothing.
        kq_plugin_callbacksetvoidparameter(1, nullptr);
        EXPECT_EQ(c.call(), 6) << c.hook;
        EXPECT_EQ(driver_seenname, "save/slot") << c.hook;
        EXPECT_EQ(driver_seenarguments, c.witharguments ? "-x" : "") << c.hook;
        kq_plugin_callbackdelete(hook);
    }
    // Tested outside the table because this hook returns a pointer, not an int.
    kq_plugin_callbackinsert("kq_driver_openlibrarycb", driver_recordnamevoid);
    EXPECT_EQ(kq_driver_openlibrary(name), &driver_seenname);
    EXPECT_EQ(driver_seenname, "save/slot");
    EXPECT_STREQ(name, "save\\\\slot");
}

// Operations returning a name: whatever filled the buffer, it comes back in the engine's form.
int driver_platformnamehook(kq_tgelcontainer*, kq_tplugin*)
{
    // Holds a doubled backslash and a doubled forward slash, so dir/x/y can come back only if both
    // are merged and turned into the engine's separator after the hook has run.
    std::strcpy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(0)), "dir\\\\x//y");
    return 8;
}

TEST_F(DriverFileTest, EveryReturnedNameIsConvertedFromThePlatformsForm)
{
    struct Case {
        const char* hook;
        int (*operation)(char*);
    };
    const Case cases[] = {
        {"kq_driver_getfirstfilecb", kq_driver_getfirstfile},
        {"kq_driver_getnextfilecb", kq_driver_getnextfile},
        {"kq_driver_getfirstdirectorycb", kq_driver_getfirstdirectory},
        {"kq_driver_getnextdirectorycb", kq_driver_getnextdirectory},
        {"kq_driver_getfirstvolumecb", kq_driver_getfirstvolume},
        {"kq_driver_getnextvolumecb", kq_driver_getnextvolume},
        {"kq_driver_getcurrentdirectorycb", kq_driver_getcurrentdirectory},
        {"kq_driver_getcurrentvolumecb", kq_driver_getcurrentvolume},
    };
    for (const Case& c : cases) {
        kq_tplugincallback* hook = kq_plugin_callbackinsert(c.hook, driver_platformnamehook);
        // Refilled for each case, so an operation that leaves the buffer alone cannot pass on the
        // previous result.
        char name[512] = "stale";
        EXPECT_EQ(c.operation(name), 8) << c.hook;
        EXPECT_STREQ(name, "dir/x/y") << c.hook;
        kq_plugin_callbackdelete(hook);
    }
}

// Transfers and handle operations: pointer 0 the file, then the buffer or the numbers.
kq_ptrint driver_filecells[3];
int driver_recordfile(kq_tgelcontainer*, kq_tplugin*)
{
    // Reads three cells whatever the operation passes. The surplus ones may hold old values, so
    // the test compares just the cells listed for its case.
    for (unsigned n = 0; n < 3; ++n) driver_filecells[n] = reinterpret_cast<kq_ptrint>(kq_plugin_callbackgetvoidparameter(n));
    return 9;
}

TEST_F(DriverFileTest, HandleOperationsPassTheirArgumentsInOrder)
{
    int file = 0;
    char buffer[8] = {};
    auto cell = [](const void* pointer) { return reinterpret_cast<kq_ptrint>(pointer); };
    struct Case {
        const char* hook;
        std::function<int()> call;
        std::vector<kq_ptrint> cells;
    };
    // The counts 5, 6 and 7 differ so that a cell left over from the case before cannot match. The
    // seek offset of -5 must arrive with its sign intact in a pointer-wide cell, because the hook
    // reads the numbers through the pointer accessor.
    const Case cases[] = {
        {"kq_driver_filereadcb", [&] { return kq_driver_fileread(&file, buffer, 5); }, {cell(&file), cell(buffer), 5}},
        {"kq_driver_filereadasynccb", [&] { return kq_driver_filereadasync(&file, buffer, 6); }, {cell(&file), cell(buffer), 6}},
        {"kq_driver_filewritecb", [&] { return kq_driver_filewrite(&file, buffer, 7); }, {cell(&file), cell(buffer), 7}},
        {"kq_driver_fileseekcb", [&] { return kq_driver_fileseek(&file, -5, 2); }, {cell(&file), -5, 2}},
        {"kq_driver_filetellcb", [&] { return kq_driver_filetell(&file); }, {cell(&file)}},
        {"kq_driver_fileclosecb", [&] { return kq_driver_fileclose(&file); }, {cell(&file)}},
        {"kq_driver_closelibrarycb", [&] { return kq_driver_closelibrary(&file); }, {cell(&file)}},
        {"kq_driver_fileisasyncreadycb", [] { return kq_driver_fileisasyncready(); }, {}},
        {"kq_driver_fileasyncstopcb", [] { return kq_driver_fileasyncstop(); }, {}},
    };
    for (const Case& c : cases) {
        kq_tplugincallback* hook = kq_plugin_callbackinsert(c.hook, driver_recordfile);
        EXPECT_EQ(c.call(), 9) << c.hook;
        for (size_t n = 0; n < c.cells.size(); ++n) EXPECT_EQ(driver_filecells[n], c.cells[n]) << c.hook << " cell " << n;
        kq_plugin_callbackdelete(hook);
    }
}

int driver_handle;
void* driver_openhook(kq_tgelcontainer*, kq_tplugin*)
{
    driver_seenname = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    // Cell 2 carries the file size out: the open call copies it into the caller's size variable,
    // here 4321.
    kq_plugin_callbacksetintparameter(2, 4321);
    return &driver_handle;
}

TEST_F(DriverFileTest, OpenHookGetsTheConvertedNameAndGivesTheSize)
{
    kq_plugin_callbackinsert("kq_driver_fileopencb", driver_openhook);
    int size = 0;
    const char name[] = "data\\\\level.pak";
    EXPECT_EQ(kq_driver_fileopen(name, 1, &size), &driver_handle);
    EXPECT_EQ(driver_seenname, "data/level.pak");
    EXPECT_EQ(size, 4321);
    EXPECT_STREQ(name, "data\\\\level.pak");
}

std::vector<std::string> driver_list(int (*first)(char*), int (*next)(char*))
{
    std::vector<std::string> names;
    char name[512] = "stale";
    // An empty name marks the end of a listing. Starting from "stale" means that the first call
    // has to write the buffer even when there is nothing to list.
    for (first(name); name[0]; next(name)) names.push_back(name);
    return names;
}

TEST_F(DriverFileTest, ListingSeparatesFilesAndDirectories)
{
    EXPECT_EQ(driver_list(kq_driver_getfirstfile, kq_driver_getnextfile), (std::vector<std::string>{"a.txt", "b.txt"}));
    char name[512] = "stale";
    // Asking again after the end must give an empty name once more and not leave the old text.
    kq_driver_getnextfile(name);
    EXPECT_STREQ(name, "");
    kq_driver_closegetfile();
    EXPECT_EQ(driver_list(kq_driver_getfirstdirectory, kq_driver_getnextdirectory),
              (std::vector<std::string>{"Audio", "Level"}));
    kq_driver_closegetdirectory();
    // The directory on disc is called Level, so this also relies on the lookup ignoring case. The
    // later listing is relative to it until the parent is set again.
    kq_driver_setcurrentdirectory("level");
    EXPECT_EQ(driver_list(kq_driver_getfirstfile, kq_driver_getnextfile), (std::vector<std::string>{"one.lvl"}));
    kq_driver_setparentdirectory();
    EXPECT_STREQ(DVDHostGetCurrentDir(), "/");
}

TEST_F(DriverFileTest, TheDiscIsReadOnlyAndHasNoVolumesOrPrograms)
{
    char name[512] = "stale";
    kq_driver_getcurrentdirectory(name);
    EXPECT_STREQ(name, "/");
    kq_driver_getfirstvolume(name);
    EXPECT_STREQ(name, "");
    // With no hook inserted, the low driver answers 0 or null for what a disc cannot do. The kill
    // is also checked against the directory itself, since the result alone would not show that
    // a.txt is still there.
    EXPECT_EQ(kq_driver_filewrite(nullptr, "x", 1), 0);
    EXPECT_EQ(kq_driver_filekill("a.txt"), 0);
    EXPECT_TRUE(disc.exists("a.txt"));
    EXPECT_EQ(kq_driver_openlibrary("plugin.so"), nullptr);
    EXPECT_EQ(kq_driver_getlibrary(nullptr, "kq_externplugin_install"), nullptr);
    EXPECT_EQ(kq_driver_execute("/bin/sh", "-c true"), 0);
    EXPECT_EQ(kq_driver_run("/bin/sh", ""), 0);
}

} // namespace
