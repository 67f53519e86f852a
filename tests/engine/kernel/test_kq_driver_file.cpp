#include <cstring>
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
    KqTempDir disc;
    void SetUp() override
    {
        disc.write("b.txt", "b");
        disc.write("a.txt", "a");
        disc.write("Level/one.lvl", "1");
        disc.write("Audio/x.snd", "x");
        DVDHostSetRoot(disc.path().c_str());
        use([] { kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr); },
            [] { kq_driver_stop(kq_driver_getexternplugin(), nullptr); });
    }
};

std::string driver_converted(int (*convert)(char*), const char* name)
{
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

std::string driver_seenname;
int driver_rewritehook(kq_tgelcontainer*, kq_tplugin*)
{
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
    EXPECT_EQ(driver_seenname, "save:slot1.dat");
    EXPECT_STREQ(name, "save\\slot1.dat");
}

int driver_handle;
void* driver_openhook(kq_tgelcontainer*, kq_tplugin*)
{
    driver_seenname = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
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
    for (first(name); name[0]; next(name)) names.push_back(name);
    return names;
}

TEST_F(DriverFileTest, ListingSeparatesFilesAndDirectories)
{
    EXPECT_EQ(driver_list(kq_driver_getfirstfile, kq_driver_getnextfile), (std::vector<std::string>{"a.txt", "b.txt"}));
    char name[512] = "stale";
    kq_driver_getnextfile(name);
    EXPECT_STREQ(name, "");
    kq_driver_closegetfile();
    EXPECT_EQ(driver_list(kq_driver_getfirstdirectory, kq_driver_getnextdirectory),
              (std::vector<std::string>{"Audio", "Level"}));
    kq_driver_closegetdirectory();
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
    EXPECT_EQ(kq_driver_filewrite(nullptr, "x", 1), 0);
    EXPECT_EQ(kq_driver_filekill("a.txt"), 0);
    EXPECT_TRUE(disc.exists("a.txt"));
    EXPECT_EQ(kq_driver_openlibrary("plugin.so"), nullptr);
    EXPECT_EQ(kq_driver_getlibrary(nullptr, "kq_externplugin_install"), nullptr);
    EXPECT_EQ(kq_driver_execute("/bin/sh", "-c true"), 0);
    EXPECT_EQ(kq_driver_run("/bin/sh", ""), 0);
}

} // namespace
