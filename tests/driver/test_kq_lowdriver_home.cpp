// The writable host folder through the engine's file layer: files, directories and listings round
// trip, a failed whole-file save keeps the old file, and no name reaches outside the folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver_home.h"
#include "engine/core/kq_console.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_sound.h"
#include "platform/hostpath.h"
#include "tests/support/kq_asuser.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_processes.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

namespace fs = std::filesystem;

class HomeTest : public KqModuleTest {
protected:
    KqTempDir root; // holds the home folder and, beside it, a folder that must never change
    std::string home;
    std::string outside;

    void SetUp() override
    {
        home = root.path() + "/home";
        outside = root.path() + "/outside";
        root.write("outside/keep", "outside");
        usedriver(4u << 20);
        use([] {}, kq_file_uninstall);
        use(kq_console_install, kq_console_uninstall);
        use([this] { ASSERT_EQ(kq_lowdriver_homeinstall(home.c_str()), 0); }, kq_lowdriver_homeuninstall);
    }

    static void save(const char* name, const std::string& bytes)
    {
        int handle = -1;
        kq_file_open(name, &handle, 0);
        ASSERT_GE(handle, 0) << name;
        EXPECT_EQ(kq_file_write(handle, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
        kq_file_close(handle);
    }

    static std::string load(const char* name)
    {
        std::string bytes(static_cast<size_t>(kq_file_getsize(name)), 0);
        int handle = -1;
        kq_file_open(name, &handle, 1);
        if (handle < 0) return "(missing)";
        kq_file_read(handle, bytes.data(), static_cast<int>(bytes.size()));
        kq_file_close(handle);
        return bytes;
    }

    using Lister = int (*)(char*);
    static std::vector<std::string> listing(Lister first, Lister next)
    {
        std::vector<std::string> names;
        char name[512];
        for (first(name); name[0]; next(name)) names.push_back(name);
        return names;
    }

    std::vector<std::string> outsideentries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root.path()))
            if (entry.path().string().rfind(home, 0) != 0) names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HomeTest, FilesAndDirectoriesRoundTrip)
{
    EXPECT_EQ(kq_file_createdirectory("Levels"), 0);
    EXPECT_EQ(kq_file_setcurrentdirectory("levels"), 0) << "parts match ignoring case";
    save("one.txt", "first");
    save("two.txt", std::string(5000, 't'));
    EXPECT_EQ(kq_file_createdirectory("sub"), 0);
    char current[512];
    kq_file_getcurrentdirectory(current);
    EXPECT_STREQ(current, "/Levels");
    EXPECT_EQ(listing(kq_file_getfirstfile, kq_file_getnextfile), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(listing(kq_file_getfirstdirectory, kq_file_getnextdirectory), std::vector<std::string>{"sub"});
    kq_file_closegetdirectory();

    kq_file_setparentdirectory();
    EXPECT_EQ(load("levels/ONE.TXT"), "first");
    EXPECT_EQ(kq_file_getsize("Levels/two.txt"), 5000);
    EXPECT_EQ(root.read("home/Levels/one.txt"), "first");
    kq_file_setcurrentdirectory("Levels/sub");
    kq_file_setrootdirectory();
    kq_file_getcurrentdirectory(current);
    EXPECT_STREQ(current, "/");

    kq_file_kill("Levels/one.txt");
    EXPECT_EQ(load("Levels/one.txt"), "(missing)");
    EXPECT_NE(kq_file_deletedirectory("Levels"), 0) << "not empty";
    EXPECT_EQ(kq_file_deletedirectory("Levels/sub"), 0);
    EXPECT_FALSE(fs::exists(home + "/Levels/sub"));
}

// Seek and tell, and a read past the end, on a file of the folder.
TEST_F(HomeTest, HandlesSeekAndReadWhatIsThere)
{
    save("data", "0123456789");
    int handle = -1;
    kq_file_open("data", &handle, 1);
    ASSERT_GE(handle, 0);
    kq_file_seek(handle, 6, 0);
    char bytes[8] = {};
    EXPECT_EQ(kq_file_read(handle, bytes, 8), 4);
    EXPECT_STREQ(bytes, "6789");
    kq_file_close(handle);
}

// A whole-file save over an existing file goes through a new file renamed over it: a disc that
// fills up during the write leaves the old bytes.
TEST_F(HomeTest, AFailedSaveKeepsTheOldFile)
{
    kq_tfield* tree = kq_field_new();
    for (int i = 0; i < 50; ++i) kq_field_insertkey(tree, "key", "a value of the tree", "string");
    root.write("home/tree.fld", "old bytes");
    kq_lowdriver_homegetfaults()->budget = 100;
    kq_field_save(tree, "tree.fld");
    EXPECT_EQ(kq_file_error, -1);
    EXPECT_EQ(root.read("home/tree.fld"), "old bytes");
    kq_lowdriver_homegetfaults()->budget = -1;
    kq_field_save(tree, "tree.fld");
    EXPECT_EQ(kq_file_error, 0);
    EXPECT_NE(root.read("home/tree.fld"), "old bytes");
    EXPECT_EQ(listing(kq_file_getfirstfile, kq_file_getnextfile), std::vector<std::string>{"tree.fld"});
    kq_field_free(tree);
}

// Picture and sound files are replaced whole by every saver that writes them: a write cut short
// (a full disc) is reported to the caller and on the console, and leaves the old file as it was.
TEST_F(HomeTest, PictureAndSoundSavesKeepTheOldFileWhenCutAndSaySo)
{
    kq_bitmap_install();
    kq_tbitmap* picture = kq_bitmap_create("picture", 64, 64, 8);
    kq_tsound* sound = kq_sound_create("sound", 22050, 0, 2000);
    using tsave = std::function<int(const char*)>;
    const std::vector<std::tuple<const char*, const char*, tsave>> saves = {
        {"old.qly", "kq_bitmap_saveqly", [&](const char* name) { return kq_bitmap_saveqly(picture, name); }},
        {"all.qly", "kq_bitmap_saveqly", [&](const char* name) { return kq_bitmap_saveall(picture, name); }},
        {"all.tga", "kq_bitmap_savetga", [&](const char* name) { return kq_bitmap_saveall(picture, name); }},
        {"all.qlx", "kq_bitmap_save", [&](const char* name) { return kq_bitmap_saveall(picture, name); }},
        {"old.wav", "kq_sound_savewav", [&](const char* name) { return kq_sound_savewav(sound, name); }},
        {"all.wav", "kq_sound_savewav", [&](const char* name) { return kq_sound_saveall(sound, name); }},
        {"all.snd", "kq_sound_saveall", [&](const char* name) { return kq_sound_saveall(sound, name); }},
    };
    for (const auto& [name, saver, save] : saves) {
        SCOPED_TRACE(name);
        root.write(std::string("home/") + name, "old bytes");
        kq_lowdriver_homegetfaults()->budget = 100;
        EXPECT_EQ(save(name), -1);
        EXPECT_EQ(root.read(std::string("home/") + name), "old bytes");
        EXPECT_EQ(kq_consolelastrows(1)[0], std::string(saver) + "() error: " + name + " not saved!");
        kq_lowdriver_homegetfaults()->budget = -1;
        EXPECT_EQ(save(name), 0);
        EXPECT_GT(root.read(std::string("home/") + name).size(), 100u);
    }
    EXPECT_EQ(listing(kq_file_getfirstfile, kq_file_getnextfile).size(), saves.size()) << "no part left";
    kq_sound_free(sound);
    kq_bitmap_free(picture);
}

// Saves of the name whose program ends before their renames: each leaves its part behind.
void home_leaveparts(const char* name, int count)
{
    EXPECT_TRUE(kq_inprocesses(1, [name, count](int) {
        for (int i = 0; i < count; ++i) {
            int handle = -1;
            kq_file_saveopen(name, &handle);
            if (handle < 0 || kq_file_write(handle, "left behind", 11) != 11) return false;
        }
        return true;
    }));
}

// Whatever is at a part name and no save could write (a link, a FIFO, a folder) is passed over for
// the next name without a word, and the parts that saves left behind (their programs ended before
// the renames) are removed, every one of them, once a save makes its first: leftovers never pile
// up to block every save of the name.
TEST_F(HomeTest, ASavePassesOverWhatIsAtAPartNameAndRemovesTheLeftovers)
{
    kq_tfield* tree = kq_field_new();
    kq_field_insertkey(tree, "key", "a value", "string");
    fs::create_symlink(outside + "/keep", home + "/tree.fld.part");
    ASSERT_EQ(mkfifo((home + "/tree.fld.part1").c_str(), 0644), 0);
    fs::create_directory(home + "/tree.fld.part2");
    home_leaveparts("tree.fld", 97);
    ASSERT_TRUE(fs::exists(home + "/tree.fld.part99"));
    kq_field_save(tree, "tree.fld");
    EXPECT_EQ(kq_file_error, 0);
    EXPECT_NE(root.read("home/tree.fld").find("a value"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(home + "/tree.fld.part"));
    EXPECT_TRUE(fs::is_fifo(home + "/tree.fld.part1"));
    EXPECT_TRUE(fs::is_directory(home + "/tree.fld.part2"));
    for (int n = 3; n < 100; ++n) EXPECT_FALSE(fs::exists(home + "/tree.fld.part" + std::to_string(n))) << n;
    EXPECT_EQ(kq_consoletext().find("refused"), std::string::npos) << kq_consoletext();
    EXPECT_EQ(root.read("outside/keep"), "outside");
    kq_field_free(tree);
}

// As an ordinary user: a file the engine did not make is never taken for a leftover part, whatever
// its name and mode: one named as a part but for its case, one of the very name, one with the
// owner-only mode of a part. Each stays byte for byte, and the save writes beside it.
TEST_F(HomeTest, AUsersFileAtAPartNameIsNeverRemoved)
{
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0) << "the user reaches the home folder";
    KqAsUser user(home);
    KQ_ASUSER_OR_SKIP(user);
    const std::tuple<const char*, const char*, mode_t> files[] = {
        {"NOTES.PART", "notes", 0644},
        {"plain.part", "plain", 0644},
        {"private.part", "private", 0600},
    };
    const std::string bytes = "the user's own notes";
    for (const auto& [file, name, mode] : files) {
        SCOPED_TRACE(file);
        root.write(std::string("home/") + file, bytes);
        ASSERT_EQ(chmod((home + "/" + file).c_str(), mode), 0);
        int handle = -1;
        kq_file_saveopen(name, &handle);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(kq_file_write(handle, "replaced", 8), 8);
        EXPECT_EQ(kq_file_saveclose(handle, name, true), 0);
        EXPECT_EQ(root.read(std::string("home/") + name), "replaced");
        EXPECT_EQ(root.read(std::string("home/") + file), bytes);
    }
}

// The part of a save still at work is no leftover: a save of the same name meanwhile writes beside
// it, and both complete. The new bytes are readable by their owner alone until they take the
// target's place and permission bits.
TEST_F(HomeTest, APartAtWorkIsLeftToItsSave)
{
    kq_tfield* tree = kq_field_new();
    kq_field_insertkey(tree, "key", "a value", "string");
    root.write("home/tree.fld", "old bytes");
    int running = -1;
    kq_file_saveopen("tree.fld", &running);
    ASSERT_GE(running, 0);
    EXPECT_EQ(kq_file_write(running, "first", 5), 5);
    EXPECT_EQ(fs::status(home + "/tree.fld.part").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    kq_field_save(tree, "tree.fld");
    EXPECT_EQ(kq_file_error, 0);
    EXPECT_NE(root.read("home/tree.fld").find("a value"), std::string::npos);
    EXPECT_EQ(kq_file_saveclose(running, "tree.fld", true), 0);
    EXPECT_EQ(root.read("home/tree.fld"), "first");
    EXPECT_EQ(listing(kq_file_getfirstfile, kq_file_getnextfile), std::vector<std::string>{"tree.fld"});
    kq_field_free(tree);
}

// A file this program holds for appending is refused to its own save that keeps its bytes, and a
// file such a save of its own holds is refused to its appends: either would wait for the other for
// ever. The console says why; once the hold ends, both go through.
TEST_F(HomeTest, ThisProgramsOwnHoldRefusesRatherThanWaitsForEver)
{
    save("log", "first\n");
    root.write("home/added", "added\n");
    int appending = -1;
    kq_file_openappend("log", &appending);
    ASSERT_GE(appending, 0);
    EXPECT_EQ(kq_file_append("added", "log"), -1);
    EXPECT_EQ(kq_consolelastrows(1)[0], "File refused, this program holds it: log");
    kq_file_close(appending);

    int saving = -1;
    kq_file_saveopen("log", &saving);
    ASSERT_GE(saving, 0);
    EXPECT_EQ(kq_file_savekeep(saving, "log"), 0);
    kq_file_openappend("log", &appending);
    EXPECT_EQ(appending, -1);
    EXPECT_EQ(kq_consolelastrows(1)[0], "File refused, this program holds it: log");
    EXPECT_EQ(kq_file_saveclose(saving, "log", true), 0);

    EXPECT_EQ(kq_file_append("added", "log"), 0);
    kq_file_openappend("log", &appending);
    EXPECT_EQ(kq_file_write(appending, "last\n", 5), 5);
    kq_file_close(appending);
    EXPECT_EQ(root.read("home/log"), "first\nadded\nlast\n");
}

// A folder that cannot be flushed once the new file has taken the target's place: the file was
// replaced, which the save reports, and the console tells that the replacement may not survive a
// power cut.
TEST_F(HomeTest, AFolderNotFlushedAfterTheReplacementIsReportedAsItIs)
{
    kq_tfield* tree = kq_field_new();
    kq_field_insertkey(tree, "key", "a value", "string");
    root.write("home/tree.fld", "old bytes");
    hostpath_hostfailnextflush();
    kq_field_save(tree, "tree.fld");
    EXPECT_EQ(kq_file_error, 0);
    EXPECT_NE(root.read("home/tree.fld").find("a value"), std::string::npos);
    EXPECT_EQ(kq_consolelastrows(1)[0], "File replaced, but its folder could not be flushed: tree.fld");
    EXPECT_EQ(listing(kq_file_getfirstfile, kq_file_getnextfile), std::vector<std::string>{"tree.fld"});
    kq_field_free(tree);
}

// A file past the 2 GiB that the engine's sizes and positions reach is refused, with a console
// line, by every open that would keep its bytes (a read, an append, a save that keeps them) and by
// the writes that would replace them (an open for writing, a whole-file save), and keeps every
// byte: an append does not cut it to 2 GiB, an open for writing does not empty it.
TEST_F(HomeTest, AFilePastTwoGibIsRefusedWhole)
{
    constexpr int64_t size = 2147487744;
    root.sparse("home/big", size, "first bytes", "last bytes");
    root.write("home/small", "added");
    int handle = 0;
    kq_file_open("big", &handle, 1);
    EXPECT_EQ(handle, -1);
    EXPECT_TRUE(kq_file_isrefused("big"));
    kq_file_openappend("big", &handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(kq_file_append("small", "big"), -1);
    EXPECT_EQ(kq_consolelastrows(1)[0], "File refused, larger than 2 GiB: big");
    kq_file_open("big", &handle, 0);
    EXPECT_EQ(handle, -1);
    kq_file_close(handle);
    kq_console_cleartext();
    EXPECT_EQ(kq_file_copy("small", "big"), -1);
    EXPECT_EQ(kq_consolelastrows(1)[0], "File refused, larger than 2 GiB: big");
    EXPECT_EQ(fs::file_size(home + "/big"), static_cast<uintmax_t>(size));
    EXPECT_EQ(root.tail("home/big", 10), "last bytes");
    EXPECT_EQ(root.read("home/small"), "added");
    EXPECT_FALSE(fs::exists(home + "/big.part"));
}

// A file of 2 GiB less a byte or two takes the bytes up to the last position an int holds, and a
// write past it fails, leaving the file as it was.
TEST_F(HomeTest, NoWritePassesTheLastPositionOfAFile)
{
    root.sparse("home/edge", INT32_MAX - 2, "", "end");
    int handle = -1;
    kq_file_openappend("edge", &handle);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(kq_file_write(handle, "ab", 2), 2);
    EXPECT_EQ(kq_file_write(handle, "c", 1), 0);
    EXPECT_EQ(kq_file_error, -1);
    kq_file_close(handle);
    EXPECT_EQ(fs::file_size(home + "/edge"), static_cast<uintmax_t>(INT32_MAX));
    EXPECT_EQ(root.tail("home/edge", 5), "endab");
}

// Another program's save whose part appears under the part name after the save chose it, just
// before the save opens it, is left alone too: the save's file is always made new, never emptied,
// and a part that its program holds is no leftover.
void* (*home_realopen)(kq_tgelcontainer*, kq_tplugin*) = nullptr;
std::string home_racedpart;
int home_racedpartheld = -1;
void* home_racingopen(kq_tgelcontainer* container, kq_tplugin* plugin)
{
    const bool writing = kq_plugin_callbackgetintparameter(1) != 1;
    if (writing && !home_racedpart.empty() && !fs::exists(home_racedpart)) {
        std::ofstream(home_racedpart) << "theirs";
        home_racedpartheld = open(home_racedpart.c_str(), O_RDONLY | O_CLOEXEC);
        flock(home_racedpartheld, LOCK_EX);
        home_racedpart.clear();
    }
    return home_realopen(container, plugin);
}

TEST_F(HomeTest, AFileAppearingUnderThePartNameIsLeftAlone)
{
    kq_tfield* tree = kq_field_new();
    kq_field_insertkey(tree, "key", "a value", "string");
    kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_driver_fileopencb);
    home_realopen = reinterpret_cast<decltype(home_realopen)>(hook->function);
    home_racedpart = home + "/tree.fld.part";
    hook->function = reinterpret_cast<kq_tpluginfunction>(home_racingopen);
    kq_field_save(tree, "tree.fld");
    hook->function = reinterpret_cast<kq_tpluginfunction>(home_realopen);
    close(home_racedpartheld);
    EXPECT_EQ(kq_file_error, 0);
    EXPECT_EQ(root.read("home/tree.fld.part"), "theirs");
    EXPECT_FALSE(root.exists("home/tree.fld.part1"));
    EXPECT_NE(root.read("home/tree.fld").find("a value"), std::string::npos);
    kq_field_free(tree);
}

// A part that is a link is refused with a console line of its own, whichever way it is reached, and
// is told from a missing file.
TEST_F(HomeTest, ALinkIsRefusedWithAConsoleLine)
{
    fs::create_symlink(outside + "/keep", home + "/link");
    fs::create_directory_symlink(outside, home + "/folder");
    for (const char* name : {"link", "folder/keep"}) {
        SCOPED_TRACE(name);
        int handle = 0;
        kq_file_open(name, &handle, 0);
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(kq_consolelastrows(1)[0], std::string("Name refused, not a plain file or folder: ") + name);
        EXPECT_TRUE(kq_file_isrefused(name)) << "something is there";
    }
    EXPECT_EQ(root.read("outside/keep"), "outside");
}

// Names that would leave the folder are refused with a console line; an absolute name is read
// from the folder's own root. Nothing outside the folder changes.
TEST_F(HomeTest, NamesStayInsideTheFolder)
{
    const std::vector<std::string> before = outsideentries();
    const std::string host = outside + "/x";
    for (const char* name : {"..", "a/../../b", "../outside/keep", "/etc/x", host.c_str(), "..\\outside\\y"}) {
        SCOPED_TRACE(name);
        int handle = 0;
        kq_file_open(name, &handle, 0);
        EXPECT_EQ(handle, -1);
        EXPECT_NE(kq_file_createdirectory(name), 0);
        kq_file_kill(name);
        EXPECT_NE(kq_file_setcurrentdirectory(name), 0);
        EXPECT_NE(kq_file_deletedirectory(name), 0);
    }
    EXPECT_EQ(kq_consolelastrows(1)[0].rfind("Name refused, outside the home folder: ", 0), 0u);
    kq_file_setparentdirectory();
    char current[512];
    kq_file_getcurrentdirectory(current);
    EXPECT_STREQ(current, "/");
    EXPECT_EQ(outsideentries(), before);
    EXPECT_EQ(root.read("outside/keep"), "outside");

    // A plain absolute name is the folder's.
    save("/inside", "in");
    EXPECT_EQ(root.read("home/inside"), "in");
}

TEST_F(HomeTest, TheDefaultFolderIsKqHome)
{
    KqTempDir other;
    setenv("KQ_HOME", (other.path() + "/made").c_str(), 1);
    EXPECT_EQ(kq_lowdriver_homeinstall(nullptr), 0);
    unsetenv("KQ_HOME");
    EXPECT_EQ(fs::canonical(kq_lowdriver_homegetfolder()), fs::canonical(other.path() + "/made"));
    save("file", "bytes");
    EXPECT_EQ(other.read("made/file"), "bytes");
}

} // namespace
