// The file selector over a host folder: the listing it shows, the answers it acts on, the type it
// gives a bare name, and one walk through the desk.
#include "engine/toolkit/kq_winbox_file.h"

#include <deque>
#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

// What the selection hooks answer, pass after pass, and what each pass listed.
struct Answer {
    int k;
    std::string text; // the typed name, or the chosen type
};
std::deque<Answer> answers;
std::vector<std::vector<std::string>> listed;

int answer(unsigned textcell)
{
    std::vector<std::string> texts;
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) texts.push_back(kq_winbox_getselectentry(i)->text);
    listed.push_back(texts);
    kq_winbox_freeselect();
    const Answer a = answers.empty() ? Answer{-1, ""} : answers.front();
    if (!answers.empty()) answers.pop_front();
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(textcell)), a.text.c_str());
    return a.k;
}
int file_selecthook(kq_tgelcontainer*, kq_tplugin*) { return answer(2); }
int file_listhook(kq_tgelcontainer*, kq_tplugin*) { return answer(1); }

// A row as the selector lists it: the name, blanks to column 60, the kind.
std::string row(const std::string& name, const std::string& kind)
{
    return name + " " + std::string(59 - name.size(), ' ') + kind;
}

class WinboxFile : public KqWinboxTest {
protected:
    KqTempDir home;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
        use([] {}, kq_winbox_freeselect);
        home.write("a/b/note.txt", "note");
        home.write("a/b/big.txt", std::string(1500, 'x'));
        home.write("a/b/small.txt", std::string(500, 'x'));
        home.write("a/b/run.zad", "zad");
        home.write("a/sub/.keep", "");
        home.write("top.zad", "zad");
        answers.clear();
        listed.clear();
    }

    void hooked()
    {
        kq_plugin_callbackinsert("kq_winbox_selectcb", file_selecthook);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", file_listhook);
        use([] {}, kq_plugin_callbackfree);
    }

    static std::string fileselect(const char* filter)
    {
        char path[KQ_WINBOX_PATHSIZE] = "old";
        kq_winbox_fileselect("Open", filter, path, -1, -1);
        return path;
    }

    static std::string current()
    {
        char name[KQ_WINBOX_PATHSIZE] = {};
        kq_file_getcurrentdirectory(name);
        return name;
    }

    std::unique_ptr<KqHostDriver> host;
};

TEST_F(WinboxFile, TheListingShowsRootParentTypeFilesAndDirectories)
{
    hooked();
    ASSERT_EQ(kq_file_setcurrentdirectory("a/b"), 0);
    answers = {{2, ""}, {2, "txt"}, {-1, ""}};
    EXPECT_EQ(fileselect("zad,geh,txt,*"), "");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], (std::vector<std::string>{row(" < \\>", "Root"), row(" <..>", "Parent"),
                                                   row(" [zad]", "Type"), row("run.zad", "0 Ko")}));
    EXPECT_EQ(listed[1], (std::vector<std::string>{"zad", "geh", "txt", "*"}));
    EXPECT_EQ(listed[2], (std::vector<std::string>{row(" < \\>", "Root"), row(" <..>", "Parent"),
                                                   row(" [txt]", "Type"), row("big.txt", "1 Ko"),
                                                   row("note.txt", "0 Ko"), row("small.txt", "0 Ko")}));
    EXPECT_EQ(current(), "/a/b");
}

// A type naming several extensions lists the files of each at once, and a file of any is picked as
// it stands.
TEST_F(WinboxFile, ATypeOfSeveralExtensionsListsTheFilesOfEach)
{
    hooked();
    ASSERT_EQ(kq_file_setcurrentdirectory("a/b"), 0);
    answers = {{5, ""}};
    EXPECT_EQ(fileselect("zad|txt,zad,txt"), "run.zad");
    ASSERT_EQ(listed.size(), 1u);
    const std::vector<std::string> files(listed[0].begin() + 3, listed[0].end());
    EXPECT_EQ(listed[0][2], row(" [zad|txt]", "Type"));
    EXPECT_EQ(files, (std::vector<std::string>{row("big.txt", "1 Ko"), row("note.txt", "0 Ko"),
                                               row("run.zad", "0 Ko"), row("small.txt", "0 Ko")}));
}

TEST_F(WinboxFile, ACancelledTypeChoiceGoesBackToTheFirstType)
{
    hooked();
    answers = {{2, ""}, {2, "txt"}, {2, ""}, {-1, ""}, {-1, ""}};
    EXPECT_EQ(fileselect("zad,geh,txt,*"), "");
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[2][2], row(" [txt]", "Type"));
    EXPECT_EQ(listed[4][2], row(" [zad]", "Type"));
}

// A typed name without an extension takes the chosen type's; one typed with an extension keeps it,
// of another type too: the file tried is the one typed, which a reader that refuses it names.
TEST_F(WinboxFile, BareTypedNamesTakeTheTypeAndOthersStayAsTyped)
{
    struct Case {
        const char* filter;
        const char* typed;
        const char* path;
    };
    const Case cases[] = {
        {"zad,geh,txt,*", "script", "script.zad"},
        {"zad,geh,txt,*", "script.ZAD", "script.ZAD"},
        {"zad,geh,txt,*", "a/b.txt", "a/b.txt"},
        {"*,zad", "script", "script"},
        {"axa|obj,axa,obj", "model.obj", "model.obj"},
        {"axa|obj,axa,obj", "model.OBJ", "model.OBJ"},
        {"axa|obj,axa,obj", "model", "model.axa"},
        {"axa|obj", "d/model.txt", "d/model.txt"},
        {"scn", "rnd_bse.bse", "rnd_bse.bse"},
        {"snd,wav", "voice.wav", "voice.wav"},
        {"scn", "d.v2/scene", "scene.scn"},
    };
    hooked();
    for (const Case& c : cases) {
        answers = {{-1, c.typed}};
        EXPECT_EQ(fileselect(c.filter), c.path) << c.typed;
    }
}

TEST_F(WinboxFile, ParentTwiceClimbsTwoFoldersAndAFilePickEnds)
{
    hooked();
    ASSERT_EQ(kq_file_setcurrentdirectory("a/b"), 0);
    answers = {{1, ""}, {1, ""}, {3, ""}};
    EXPECT_EQ(fileselect("zad"), "top.zad");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].back(), row("|D> sub", "Directory"));
    EXPECT_EQ(listed[2][3], row("top.zad", "0 Ko"));
    EXPECT_EQ(current(), "/");
}

TEST_F(WinboxFile, TheNameListsCountWhatTheyKeep)
{
    ASSERT_EQ(kq_file_setcurrentdirectory("a/b"), 0);
    char* names = nullptr;
    ASSERT_EQ(kq_winbox_getfile("TXT", &names), 3);
    EXPECT_EQ(std::string(names, 25), std::string("big.txt\0note.txt\0small.txt", 25));
    kq_lowmem_deallocdebug(names, __FILE__, __LINE__);
    EXPECT_EQ(kq_winbox_getfile("*", &names), 4);
    kq_lowmem_deallocdebug(names, __FILE__, __LINE__);
    EXPECT_EQ(kq_winbox_getdir(&names), 0);
    kq_lowmem_deallocdebug(names, __FILE__, __LINE__);
    kq_winbox_uninstall();
    EXPECT_EQ(kq_winbox_getfile("*", &names), -1);
    EXPECT_EQ(names, nullptr);
}

// Through the desk: up from a/sub, into b, the type row and "txt" in the List selector, then a file.
TEST_F(WinboxFile, TheSelectorWalksTheFoldersThroughTheDesk)
{
    ASSERT_EQ(kq_file_setcurrentdirectory("a/sub"), 0);
    const auto rowat = [](int frame, int r) { return press(frame, centredx(319, 40), centredy(205, 25 + 12 * r)); };
    const auto listrowat = [](int frame, int r) { return press(frame, centredx(177, 40), centredy(96, 13 + 12 * r)); };
    // Rows shown sorted: root, parent, type, the files, then the directories.
    script(rowat(3, 1) + rowat(6, 3) + rowat(9, 2) + listrowat(12, 2) + rowat(15, 4));
    EXPECT_EQ(fileselect("zad,geh,txt,*"), "note.txt");
    EXPECT_EQ(current(), "/a/b");
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

} // namespace
