// The desktop's script and pack tools, their files chosen through the selector's hook: packing and
// unpacking under the stored name, names from a pack that would leave the folder, the crunch
// choice and empty files; running a script's label with references.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/files/kq_packfile.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"

namespace {

bool consolehas(const std::string& text)
{
    char row[80];
    int color = 0;
    for (int n = 0; n < 500; ++n) {
        kq_console_getline(n, row, &color);
        if (text == row) return true;
    }
    return false;
}

class KqKestruneTools : public KqKestruneTest {
protected:
    void SetUp() override
    {
        KqKestruneTest::SetUp();
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
        kq_console_cleartext();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(home.path() + "/" + name); }
};

// Unpacking restores the bytes under the stored name, whatever the pack file is called.
TEST_F(KqKestruneTools, PackThenUnpackRestoresTheFileUnderItsStoredName)
{
    const std::string bytes = "level data\n\x01\x02\x03 repeated repeated repeated";
    home.write("data.bin", bytes);
    quill_dialogs.paths = {"data.bin", "renamed.pak"};
    quill_dialogs.lists = {3};
    kq_kestrune_packfile();
    ASSERT_TRUE(exists("renamed.pak"));
    std::filesystem::remove(home.path() + "/data.bin");
    quill_dialogs.paths = {"renamed.pak"};
    kq_kestrune_unpackfile();
    ASSERT_TRUE(exists("data.bin"));
    EXPECT_EQ(home.read("data.bin"), bytes);
}

TEST_F(KqKestruneTools, PackingWritesNothingForACancelOrAnEmptyFile)
{
    home.write("data.bin", "some bytes");
    home.write("empty.bin", "");
    struct Case {
        std::vector<std::string> paths;
        int method;
    };
    for (const Case& c : {Case{{"data.bin", "a.pak"}, -1}, Case{{"empty.bin", "a.pak"}, 0}, Case{{"data.bin", ""}, 0},
                          Case{{""}, 0}}) {
        quill_dialogs.paths = {c.paths.begin(), c.paths.end()};
        quill_dialogs.lists = {c.method};
        kq_kestrune_packfile();
        EXPECT_FALSE(exists("a.pak")) << c.paths[0] << " method " << c.method;
    }
}

// The stored name comes from the file: one that is empty, absolute or climbs out of the folder
// writes nothing; a file that is no single compressed file deletes nothing either.
TEST_F(KqKestruneTools, UnpackingRefusesStoredNamesLeavingTheFolder)
{
    ASSERT_EQ(kq_file_createdirectory("inner"), 0);
    ASSERT_EQ(kq_file_setcurrentdirectory("inner"), 0);
    const std::string data = "payload";
    for (const char* stored : {"../x", "a/../../y", "/abs", ""}) {
        kq_packfile_save("evil.pak", stored, data.data(), 0, static_cast<int>(data.size()));
        quill_dialogs.paths = {"evil.pak"};
        kq_kestrune_unpackfile();
        EXPECT_FALSE(exists("x")) << stored;
        EXPECT_FALSE(exists("y")) << stored;
        EXPECT_FALSE(exists("abs")) << stored;
    }
    EXPECT_EQ(std::filesystem::directory_iterator(home.path() + "/inner")->path().filename(), "evil.pak");
    home.write("inner/plain.pak", "not a pack");
    quill_dialogs.paths = {"plain.pak"};
    kq_kestrune_unpackfile();
    EXPECT_EQ(home.read("inner/plain.pak"), "not a pack");
}

TEST_F(KqKestruneTools, UnpackingReplacesAnExistingFileWhole)
{
    const std::string data = "new";
    kq_packfile_save("p.pak", "old.txt", data.data(), 2, static_cast<int>(data.size()));
    home.write("old.txt", "a much longer old text");
    quill_dialogs.paths = {"p.pak"};
    kq_kestrune_unpackfile();
    EXPECT_EQ(home.read("old.txt"), "new");
}

// A stored name the folder refuses (a folder has it) is not unpacked, and the console says so.
TEST_F(KqKestruneTools, UnpackingThatCannotWriteSaysSo)
{
    const std::string data = "new";
    kq_packfile_save("p.pak", "taken", data.data(), 0, static_cast<int>(data.size()));
    ASSERT_EQ(kq_file_createdirectory("taken"), 0);
    quill_dialogs.paths = {"p.pak"};
    kq_kestrune_unpackfile();
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/taken"));
    EXPECT_TRUE(consolehas("kq_kestrune_unpackfile() error: taken not saved!"));
}

// Attaching a pack keeps the target's bytes and appends the pack and their count; a target that
// cannot be replaced stays as it was, and the console says so.
TEST_F(KqKestruneTools, AttachingAppendsThePackToTheTargetKeptWhole)
{
    home.write("res.dat", "pack bytes");
    home.write("host.elf", "host");
    host->refuserename = true;
    quill_dialogs.paths = {"res.dat", "host.elf"};
    EXPECT_EQ(kq_kestrune_attachfilevirtual(), 1);
    EXPECT_EQ(home.read("host.elf"), "host");
    EXPECT_TRUE(consolehas("kq_kestrune_attachfilevirtual() error: host.elf not saved!"));

    host->refuserename = false;
    quill_dialogs.paths = {"res.dat", "host.elf"};
    EXPECT_EQ(kq_kestrune_attachfilevirtual(), 1);
    EXPECT_EQ(home.read("host.elf"), std::string("hostpack bytes\x04\0\0\0", 18));
}

// The references receive the result registers; a missing label runs nothing yet still reports.
TEST_F(KqKestruneTools, RunningALabelWritesTheResultsBack)
{
    home.write("run.zad", "label main\r\nend 41\r\nlabel other\r\nend 7\r\n");
    home.write("RUN2.ZAD", "label main\r\nend 5\r\n");
    struct Case {
        const char* file;
        const char* label;
        int32_t expected;
    };
    for (const Case& c : {Case{"run.zad", "main", 41}, Case{"run.zad", "other", 7}, Case{"RUN2.ZAD", "main", 5}}) {
        kq_console_cleartext();
        quill_dialogs.paths = {c.file};
        int32_t value = -1;
        kq_kestrune_rungel(c.label, &value, nullptr, nullptr);
        EXPECT_EQ(value, c.expected) << c.file << " " << c.label;
        EXPECT_TRUE(consolehas("Operations done.")) << c.file;
    }
    kq_console_cleartext();
    quill_dialogs.paths = {"run.zad"};
    kq_kestrune_rungel("absent", nullptr, nullptr, nullptr);
    EXPECT_TRUE(consolehas("Operations done."));
    kq_console_cleartext();
    home.write("bad.zad", "label main\r\nthis is not a statement(\r\n");
    quill_dialogs.paths = {"bad.zad"};
    kq_kestrune_rungel("main", nullptr, nullptr, nullptr);
    EXPECT_TRUE(consolehas("Errors found!"));
    EXPECT_FALSE(consolehas("Operations done."));
}

// A chosen script carrying the four plug-in labels is loaded as a plug-in; one lacking a label is not.
TEST_F(KqKestruneTools, PluginLoadInsertsTheChosenScript)
{
    home.write("plug.zad", "label install\r\nend 0\r\nlabel uninstall\r\nend 0\r\n"
                           "label getname\r\nend 0\r\nlabel main\r\nend 0\r\n");
    home.write("half.zad", "label install\r\nend 0\r\nlabel getname\r\nend 0\r\nlabel main\r\nend 0\r\n");
    use([] {}, [] {
        while (kq_kestrune_getnbplugin() > 0) kq_kestrune_deleteplugin(0);
    });
    const int before = kq_kestrune_getnbplugin();
    quill_dialogs.paths = {"half.zad"};
    kq_kestrune_pluginload();
    EXPECT_EQ(kq_kestrune_getnbplugin(), before);
    quill_dialogs.paths = {"plug.zad"};
    kq_kestrune_pluginload();
    EXPECT_EQ(kq_kestrune_getnbplugin(), before + 1);
    kq_kestrune_pluginload(); // a cancelled choice
    EXPECT_EQ(kq_kestrune_getnbplugin(), before + 1);
}

} // namespace
