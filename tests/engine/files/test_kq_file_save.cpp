// Whole-file saves replace the file only once every byte is written: a write cut short, a close
// that fails or a refused rename leaves the old file whole and no new file beside it. Every saver
// of the engine goes through them, on a host driver's files and on memory files alike.
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_texteditor.h"
#include "tests/support/kq_asuser.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_processes.h"

namespace {

const std::string kOld = "the old file, whole";

class KqFileSave : public KqFileTest {
protected:
    std::unique_ptr<KqHostDriver> host;
    kq_tfield* tree = nullptr;
    kq_twbtexteditor* doc = nullptr;
    kq_tgrapheditor* graph = nullptr;

    void SetUp() override
    {
        KqFileTest::SetUp();
        use(kq_console_install, kq_console_uninstall);
        use([this] { host = std::make_unique<KqHostDriver>(disc.path()); }, [this] { host.reset(); });
        use([this] { makeobjects(); }, [this] { freeobjects(); });
        disc.write("source", std::string(3000, 's') + "tail");
    }

    void makeobjects()
    {
        kq_filevirtual_install();
        tree = kq_field_new();
        for (int i = 0; i < 20; i++) kq_field_insertkey(tree, "key", "value", "string");
        doc = kq_winbox_texteditornew();
        for (int i = 0; i < 100; i++) kq_winbox_texteditorinsertline(doc, "a line of the document", -1, -1, -1);
        graph = kq_grapheditor_new();
        for (int i = 0; i < 30; i++) kq_grapheditor_insertnode(graph);
    }

    void freeobjects()
    {
        kq_field_free(tree);
        kq_winbox_texteditorfree(doc);
        kq_grapheditor_free(graph);
        kq_filevirtual_uninstall();
    }

    struct Saver {
        const char* what;
        std::function<void(const char*)> save;
        const char* reporter = nullptr; // a saver without a result: the name its failure line gives
    };

    std::vector<Saver> savers()
    {
        return {
            {"property tree", [this](const char* name) { kq_field_save(tree, name); }, "kq_field_save"},
            {"text document", [this](const char* name) { kq_winbox_texteditorsave(doc, name); },
             "kq_winbox_texteditorsave"},
            {"node graph", [this](const char* name) { kq_grapheditor_save(graph, name); }, "kq_grapheditor_save"},
            {"plain text", [this](const char* name) { kq_winbox_texteditorsavetxt(doc, name); },
             "kq_winbox_texteditorsavetxt"},
            {"single compressed file",
             [](const char* name) { kq_packfile_save(name, "data", std::string(3000, 'p').data(), 0, 3000); },
             "kq_packfile_save"},
            {"copy", [](const char* name) { kq_file_copy("source", name); }},
            {"range", [](const char* name) { kq_file_middle("source", name, 100, 2900); }},
            {"pack builder",
             [](const char* name) {
                 kq_filevirtual_createopen(name);
                 kq_filevirtual_createaddfile("source", "member");
                 kq_filevirtual_createclose();
             },
             "kq_filevirtual_createclose"},
            {"append", [](const char* name) { kq_file_append("source", name); }},
            {"attach", [](const char* name) { kq_filevirtual_attach("source", name); }},
        };
    }

    // The savers that keep the target's bytes, with what each adds to them.
    struct Appender {
        const char* what;
        int (*append)(const char*, const char*);
        std::string added;
    };

    std::vector<Appender> appenders() const
    {
        const std::string source = disc.read("source");
        char trailer[4];
        kq_le_set32(trailer, static_cast<uint32_t>(kOld.size()));
        return {{"append", kq_file_append, source},
                {"attach", kq_filevirtual_attach, source + std::string(trailer, 4)}};
    }

    // The target's old bytes with these permission bits, made anew.
    void target(const char* name, mode_t mode) const
    {
        std::filesystem::remove(host->path(name));
        disc.write(name, kOld);
        ASSERT_EQ(chmod(host->path(name).c_str(), mode), 0);
    }

    mode_t modeof(const char* name, mode_t bits = 0777) const
    {
        struct stat info;
        return lstat(host->path(name).c_str(), &info) == 0 ? info.st_mode & bits : 0;
    }

    bool anypart() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(disc.path()))
            if (entry.path().filename().string().find(".part") != std::string::npos) return true;
        return false;
    }

    // The bytes the saver writes, saved into a memory file.
    static std::string inmemory(const Saver& saver)
    {
        kq_filememory_directinstall("memory", kOld.data(), static_cast<int>(kOld.size()));
        saver.save("memory");
        std::string bytes = kq_memoryfilebytes("memory");
        kq_filememory_uninstall("memory");
        return bytes;
    }
};

TEST_F(KqFileSave, EverySaverReplacesTheFileOnlyOnceComplete)
{
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.what);
        const std::string expected = inmemory(saver);
        ASSERT_GT(expected.size(), 2000u);
        disc.write("target", kOld);

        host->budget = 1000;  // the disc fills up in the middle of the save
        saver.save("target");
        EXPECT_EQ(kq_file_error, -1);
        EXPECT_EQ(disc.read("target"), kOld);
        EXPECT_FALSE(disc.exists("target.part"));

        host->budget = -1;
        saver.save("target");
        EXPECT_EQ(kq_file_error, 0);
        EXPECT_EQ(disc.read("target"), expected);
        EXPECT_FALSE(disc.exists("target.part"));
    }
}

// The new file must have reached the disc (its close flushes it) and be moved over the old one in
// one step; when either fails nothing changes.
TEST_F(KqFileSave, AFailedCloseOrRenameKeepsTheOldFile)
{
    for (bool* fault : {&host->failclose, &host->refuserename}) {
        disc.write("target", kOld);
        *fault = true;
        kq_field_save(tree, "target");
        *fault = false;
        EXPECT_EQ(kq_file_error, -1);
        EXPECT_EQ(disc.read("target"), kOld);
        EXPECT_FALSE(disc.exists("target.part"));
    }
}

// A memory file keeps its id while it takes the new bytes: a handle opened on it before reads
// them. Nothing of the save is left in the memory file table.
TEST_F(KqFileSave, MemoryFilesTakeTheNewBytesInOneStep)
{
    kq_filememory_directinstall("memory", kOld.data(), static_cast<int>(kOld.size()));
    const int files = ptr_tfileglobal.nbmemory;
    int reader = openhandle("memory", 1);
    kq_packfile_save("memory", "data", "new bytes", 0, 9);
    EXPECT_EQ(kq_file_error, 0);
    EXPECT_EQ(ptr_tfileglobal.nbmemory, files);
    char magic[4] = {};
    EXPECT_EQ(kq_file_read(reader, magic, 4), 4);
    EXPECT_EQ(std::string(magic, 4), "PAKF");
    kq_file_close(reader);
    EXPECT_EQ(kq_memoryfilebytes("memory").substr(kq_memoryfilebytes("memory").size() - 9), "new bytes");
}

// Appending to a file (linking a script program, attaching a pack) keeps every byte it held:
// a failure on the way leaves it as it was, with nothing beside it.
TEST_F(KqFileSave, AppendingKeepsTheDestinationAndAFailureLeavesItWhole)
{
    for (const Appender& c : appenders()) {
        SCOPED_TRACE(c.what);
        disc.write("target", kOld);
        host->budget = 1000;
        EXPECT_EQ(c.append("source", "target"), -1);
        EXPECT_EQ(disc.read("target"), kOld);
        EXPECT_FALSE(disc.exists("target.part"));

        host->budget = -1;
        EXPECT_EQ(c.append("source", "target"), 0);
        EXPECT_EQ(disc.read("target"), kOld + c.added);
        EXPECT_FALSE(disc.exists("target.part"));
    }
    EXPECT_EQ(kq_file_append("source", "new"), 0);
    EXPECT_EQ(disc.read("new"), disc.read("source"));
}

// As an ordinary user: a target the user may not read is no missing one. The savers that keep its
// bytes fail and leave it as it was, rather than make it the added bytes alone.
TEST_F(KqFileSave, AnUnreadableTargetIsNotTakenForAMissingOne)
{
    for (const Appender& c : appenders()) {
        SCOPED_TRACE(c.what);
        {
            KqAsUser user(disc.path());
            KQ_ASUSER_OR_SKIP(user);
            target("target", 0200);
            EXPECT_EQ(c.append("source", "target"), -1);
            EXPECT_FALSE(anypart());
        }
        EXPECT_EQ(disc.read("target"), kOld);
    }
}

// The savers without a result say on the console when the file could not be written, and leave
// kq_file_error -1 for their callers, though the console log (a memory file here, which the full
// disc does not refuse) wrote that line after them.
TEST_F(KqFileSave, EverySaverWithoutAResultSaysWhenItFailed)
{
    use(kq_sys_install, kq_sys_uninstall);
    use([] { kq_filememory_directcreate("console.log"); }, [] { kq_filememory_uninstall("console.log"); });
    kq_sys_enablelog();
    for (const Saver& saver : savers()) {
        if (saver.reporter == nullptr) continue;
        SCOPED_TRACE(saver.what);
        disc.write("target", kOld);
        kq_console_cleartext();
        host->budget = 1000;
        saver.save("target");
        host->budget = -1;
        EXPECT_EQ(kq_file_error, -1);
        const std::string line = std::string(saver.reporter) + "() error: target not saved!";
        EXPECT_NE(kq_consoletext().find(line), std::string::npos) << kq_consoletext();
        EXPECT_NE(kq_memoryfilebytes("console.log").find(line), std::string::npos);
        EXPECT_EQ(disc.read("target"), kOld);
    }
}

// A file replaced keeps its permission bits, whoever saves it: an executable stays one, a private
// file private. A file made new gets the bits any new file of the user's gets.
TEST_F(KqFileSave, AReplacedFileKeepsItsPermissionBits)
{
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.what);
        for (mode_t mode : {0755, 0600, 0604}) {
            target("target", mode);
            saver.save("target");
            EXPECT_EQ(kq_file_error, 0);
            EXPECT_NE(disc.read("target"), kOld);
            EXPECT_EQ(modeof("target"), mode);
        }
    }
    const int made = open(host->path("made").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(made, 0);
    close(made);
    EXPECT_EQ(kq_file_copy("source", "new"), 0);
    EXPECT_EQ(modeof("new"), modeof("made"));
}

// As an ordinary user: a source that is there and cannot be read is no empty one. Every whole-file
// operation fails on it and leaves its destination as it was; an empty or a missing source still
// does nothing.
TEST_F(KqFileSave, AWholeFileOperationFailsOnASourceThatCannotBeRead)
{
    KqAsUser user(disc.path());
    KQ_ASUSER_OR_SKIP(user);
    disc.write("unreadable", "bytes the user may not read");
    ASSERT_EQ(chmod(host->path("unreadable").c_str(), 0200), 0);
    ASSERT_EQ(mkfifo(host->path("fifo").c_str(), 0644), 0);
    disc.sparse("big", 2147487744, "first bytes", "last bytes");
    disc.write("empty", "");
    const std::pair<const char*, std::function<int(const char*)>> operations[] = {
        {"copy", [](const char* source) { return kq_file_copy(source, "target"); }},
        {"append", [](const char* source) { return kq_file_append(source, "target"); }},
        {"range", [](const char* source) { return kq_file_middle(source, "target", 0, 4); }},
        {"backup", [](const char* source) { return kq_file_backup(source); }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        for (const char* source : {"unreadable", "fifo", "big"}) {
            disc.write("target", kOld);
            EXPECT_EQ(operation(source), -1) << source;
            EXPECT_EQ(kq_file_error, -1) << source;
            EXPECT_EQ(disc.read("target"), kOld) << source;
            EXPECT_FALSE(disc.exists(std::string(source) + ".bak")) << source;
        }
        for (const char* source : {"empty", "missing"}) {
            EXPECT_EQ(operation(source), 0) << source;
            EXPECT_EQ(disc.read("target"), kOld) << source;
            EXPECT_FALSE(disc.exists(std::string(source) + ".bak")) << source;
        }
        EXPECT_FALSE(anypart());
    }
    EXPECT_EQ(disc.tail("big", 10), "last bytes");
}

// As an ordinary user: every saver refused by the host folder fails, leaves the file as it was with
// nothing beside it, and the console says why: a folder of the name, every part name taken (here by
// links), a folder the user may not write or that is missing, a disc that fills up, a flush that
// fails. The savers that keep a file's bytes say so of a file the user may not read.
TEST_F(KqFileSave, EveryRefusalOfASaveIsSaidOnTheConsole)
{
    KqAsUser user(disc.path());
    KQ_ASUSER_OR_SKIP(user);
    std::filesystem::create_directory(host->path("folder"));
    disc.write("folder/inside", kOld);
    disc.write("taken", kOld);
    for (int number = 0; number < 100; ++number) {
        const std::string part = host->path("taken") + ".part" + (number > 0 ? std::to_string(number) : "");
        std::filesystem::create_symlink(host->path("source"), part);
    }
    std::filesystem::create_directory(host->path("shut"));
    disc.write("shut/file", kOld);
    ASSERT_EQ(chmod(host->path("shut").c_str(), 0555), 0);
    const std::pair<const char*, std::string> refusals[] = {
        {"folder", "File refused, a folder has its name: folder"},
        {"taken", "File not saved, every part name is taken: taken"},
        {"shut/file", "File refused, its folder is not writable: shut/file"},
        {"missing/file", "File not saved, its folder is missing: missing/file"},
        {"full", "File not saved, the disc is full: full"},
        {"unflushed", "File not saved, Input/output error: unflushed"},
    };
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.what);
        disc.write("full", kOld);
        disc.write("unflushed", kOld);
        for (const auto& [name, line] : refusals) {
            // Attaching to a name that holds no file does nothing, a folder's included.
            const bool nofile = std::string(name) == "folder" || std::string(name) == "missing/file";
            if (saver.what == std::string("attach") && nofile) continue;
            kq_console_cleartext();
            host->budget = std::string(name) == "full" ? 1000 : -1;
            host->failclose = std::string(name) == "unflushed";
            saver.save(name);
            host->budget = -1;
            host->failclose = false;
            EXPECT_EQ(kq_file_error, -1) << name;
            EXPECT_NE(kq_consoletext().find(line), std::string::npos) << kq_consoletext();
        }
        for (const char* name : {"full", "unflushed", "taken", "shut/file", "folder/inside"})
            EXPECT_EQ(disc.read(name), kOld) << name;
        for (const char* name : {"full", "unflushed", "folder", "shut/file"})
            EXPECT_FALSE(disc.exists(name + std::string(".part"))) << name;
    }
    for (const Appender& c : appenders()) {
        SCOPED_TRACE(c.what);
        target("unreadable", 0200);
        kq_console_cleartext();
        EXPECT_EQ(c.append("source", "unreadable"), -1);
        EXPECT_NE(kq_consoletext().find("File refused, not readable: unreadable"), std::string::npos) << kq_consoletext();
    }
    ASSERT_EQ(chmod(host->path("shut").c_str(), 0755), 0);
}

// As an ordinary user: a file replaced keeps its set-group-ID and sticky bits with its permission
// bits; the set-user-ID bit goes, as the system takes it from a file an ordinary user writes.
TEST_F(KqFileSave, AReplacedFileKeepsItsSetGroupIdAndStickyBits)
{
    KqAsUser user(disc.path());
    KQ_ASUSER_OR_SKIP(user);
    const std::pair<mode_t, mode_t> modes[] = {{02775, 02775}, {01644, 01644}, {03770, 03770}, {04755, 0755}};
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.what);
        for (const auto& [mode, kept] : modes) {
            target("target", mode);
            ASSERT_EQ(modeof("target", 07777), mode);
            saver.save("target");
            EXPECT_EQ(kq_file_error, 0);
            EXPECT_NE(disc.read("target"), kOld);
            EXPECT_EQ(modeof("target", 07777), kept) << std::oct << mode;
        }
    }
}

// As an ordinary user: a file replaced stays in its group, one of the user's other groups, rather
// than take the user's own. Run as root, the ordinary user is given root's group as its other one
// (root's supplementary groups are its groups too).
TEST_F(KqFileSave, AReplacedFileKeepsItsGroup)
{
    std::vector<gid_t> rootgroups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    rootgroups.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(rootgroups.size()), rootgroups.data()), 0)));
    const gid_t rootgroup = 0;
    if (geteuid() == 0) {
        ASSERT_EQ(setgroups(1, &rootgroup), 0);
    }
    use([] {}, [rootgroups] {
        if (geteuid() == 0) setgroups(rootgroups.size(), rootgroups.data());
    });
    KqAsUser user(disc.path());
    KQ_ASUSER_OR_SKIP(user);
    const gid_t own = static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    const auto other = std::find_if(groups.begin(), groups.end(), [own](gid_t group) { return group != own; });
    if (other == groups.end()) GTEST_SKIP() << "the user belongs to no other group";
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.what);
        target("target", 0664);
        ASSERT_EQ(lchown(host->path("target").c_str(), static_cast<uid_t>(-1), *other), 0);
        saver.save("target");
        EXPECT_EQ(kq_file_error, 0);
        struct stat info;
        ASSERT_EQ(lstat(host->path("target").c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, *other);
        EXPECT_EQ(info.st_mode & 07777, 0664u);
    }
}

// As an ordinary user: a file the user may not write is refused by every saver, as a write to it
// is; so is a file that other names are linked to (hard links), which a replacement would part from
// them and a write in place could leave cut. Each stays as it was, with nothing beside it, and the
// console says why.
TEST_F(KqFileSave, AFileTheUserMayNotWriteOrThatOtherNamesShareIsRefused)
{
    KqAsUser user(disc.path());
    KQ_ASUSER_OR_SKIP(user);
    disc.write("linked", kOld);
    ASSERT_EQ(link(host->path("linked").c_str(), host->path("other name").c_str()), 0);
    const std::pair<const char*, std::string> refusals[] = {
        {"readonly", "File refused, not writable: readonly"},
        {"linked", "File refused, other names are linked to it: linked"},
    };
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.what);
        target("readonly", 0444);
        for (const auto& [name, line] : refusals) {
            kq_console_cleartext();
            saver.save(name);
            EXPECT_EQ(kq_file_error, -1) << name;
            EXPECT_EQ(disc.read(name), kOld) << name;
            EXPECT_NE(kq_consoletext().find(line), std::string::npos) << kq_consoletext();
            EXPECT_FALSE(anypart());
        }
        EXPECT_EQ(modeof("readonly"), 0444u);
    }
    EXPECT_EQ(disc.read("other name"), kOld);
    EXPECT_EQ(std::filesystem::hard_link_count(host->path("linked")), 2u);
}

// Two programs appending to one file at once: every append of both lands, each holding the file
// from the read of its bytes to their replacement.
TEST_F(KqFileSave, TwoProgramsAppendingToOneFileLoseNoAppend)
{
    constexpr int appends = 50;
    disc.write("a", "a");
    disc.write("b", "b");
    EXPECT_TRUE(kq_inprocesses(2, [](int which) {
        bool appended = true;
        for (int i = 0; i < appends; ++i) appended = kq_file_append(which == 0 ? "a" : "b", "target") == 0 && appended;
        return appended;
    }));
    const std::string bytes = disc.read("target");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'a'), appends);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'b'), appends);
    EXPECT_EQ(bytes.size(), 2u * appends);
    EXPECT_FALSE(anypart());
}

// The bytes kept are those of the file written, not of a pack member that shares its name.
TEST_F(KqFileSave, AppendingKeepsTheFileNotAPackMemberOfItsName)
{
    disc.write("target", kOld);
    kq_filevirtual_createopen("pack.dat");
    kq_filevirtual_createaddfile("source", "target");
    kq_filevirtual_createclose();
    kq_tfilevirtual* pack = kq_filevirtual_insert("pack.dat", 0);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(kq_file_append("source", "target"), 0);
    kq_filevirtual_delete(pack);
    EXPECT_EQ(disc.read("target"), kOld + disc.read("source"));
}

// The console's disc cannot be written: a save to it fails and says so.
TEST_F(KqFileSave, TheReadOnlyDiscRefusesSaves)
{
    host.reset();
    disc.write("target", kOld);
    kq_field_save(tree, "target");
    EXPECT_EQ(kq_file_error, -1);
    EXPECT_EQ(disc.read("target"), kOld);
}

}  // namespace
