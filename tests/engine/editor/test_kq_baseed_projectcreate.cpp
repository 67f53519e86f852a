// Project creation in the workspaces beside the startup directory (folders, project field, modules,
// the saved file read back), its cancels and refused names, and the working directory.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/editor/kq_baseed_basic.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "tests/engine/editor/kq_baseed_project_fixture.h"

namespace {

// What the project name dialog types; null leaves the preset.
inline const char* create_typed = nullptr;

// Stands in for the text dialog. Parameter 0 is the title, and parameter 1 is the caller's buffer,
// which holds the preset on entry and the typed text on return. The question is recorded before
// the buffer is overwritten, so it shows the preset, as in "Enter the new project name
// [project_name]".
inline int create_stringhook(kq_tgelcontainer*, kq_tplugin*)
{
    char* text = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    project_dialogs.questions.push_back(std::string(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))) +
                                        " [" + text + "]");
    if (create_typed != nullptr) kq_str_copy(text, create_typed);
    return 0;
}

// Browsing in the file selector: the current directory moves, then the selector is cancelled.
inline int create_browsehook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_file_setcurrentdirectory("/workspaces");
    // An empty path in the result buffer is how the selector reports a cancel.
    static_cast<char*>(kq_plugin_callbackgetvoidparameter(2))[0] = 0;
    return 0;
}

// Listed apart from their order: creation asks this one first, then whether to save if a project
// is open, then announces the name dialog.
constexpr char CREATE_FIRST[] = "This will create a new Kestrune Kq project into workspaces, do you want to continue?";
constexpr char CREATE_SAVE[] = "Do you want to save your project and level?";
constexpr char CREATE_NAME[] = "Set the new project name, press Ok to continue.";

// Runs project creation against a small host folder where "kestrune" and "workspaces" lie side by
// side. A test sets create_typed and queues answers, creates the project, then compares the folder
// tree, the open project and the recorded questions.
class KqBaseedProjectCreate : public KqBaseedProjectTest {
protected:
    void SetUp() override
    {
        KqBaseedProjectTest::SetUp();
        // The typed name is a global that a previous test may have set, so it goes back to the
        // preset.
        create_typed = nullptr;
        kq_plugin_callbackinsert("kq_winbox_stringmodifycb", create_stringhook);
        kq_file_createdirectory("kestrune");
        kq_file_createdirectory("workspaces");
        // Creation finds the workspaces beside the startup directory, so the current directory and
        // the startup directory both start in "/kestrune".
        kq_file_setcurrentdirectory("/kestrune");
        kq_str_copy(ptr_tkestrune->startupdirectory, "/kestrune");
        use([] {}, [] { ptr_tkestrune->startupdirectory[0] = 0; });
    }

    // Everything below the host folder, as relative paths.
    std::set<std::string> tree() const
    {
        // Holds folders as well as files. Comparing whole sets also catches a stray file that no
        // check names.
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            found.insert(std::filesystem::relative(entry.path(), home.path()).string());
        return found;
    }

    static char* currentdirectory()
    {
        // One buffer shared by the calls: the next call overwrites the text returned by the last.
        static char name[KQ_BASEED_NAMESIZE];
        kq_file_getcurrentdirectory(name);
        return name;
    }

    static std::vector<std::string> modulenames()
    {
        std::vector<std::string> names;
        for (int n = 0; n < kq_baseed_getnbbasic(); ++n) names.emplace_back(kq_baseed_basicname(ptr_tbaseed.basic[n]));
        return names;
    }

    // Every stored part of every module, in list order.
    static std::vector<std::string> modules()
    {
        std::vector<std::string> all;
        for (int n = 0; n < kq_baseed_getnbbasic(); ++n) {
            const kq_tbaseedbasic& b = ptr_tbaseed.basic[n];
            // Empty parts stay visible between the bars: a module with just a name and flags reads
            // "name||||flags".
            all.push_back(std::string(kq_baseed_basicname(b)) + "|" + b.level + "|" + b.gexname + "|" + b.location + "|" +
                          std::to_string(b.flags));
        }
        return all;
    }

    static std::vector<std::string> keyswithcontrol(kq_tfield* field)
    {
        std::vector<std::string> keys;
        for (int k = 0; k < kq_field_getnbkey(field); ++k)
            keys.push_back(std::string(kq_field_getindexedkeyname(field, k)) + "=" + kq_field_getindexedkeyvalue(field, k) +
                           "," + kq_field_getindexedkeycontrol(field, k));
        return keys;
    }
};

TEST_F(KqBaseedProjectCreate, ANameWithCapitalsAndBlanksMakesTheTreeTheFieldTheModulesAndASavedProject)
{
    // Capitals become small letters and the blank an underscore, giving "my_demo" for both the
    // folder and the project file.
    create_typed = "My Demo";
    const std::set<std::string> before = tree();
    kq_baseed_projectcreate();

    // No project is open, so the question about saving is missing.
    EXPECT_EQ(project_dialogs.questions,
              (std::vector<std::string>{CREATE_FIRST, CREATE_NAME, "Enter the new project name [project_name]"}));
    const char* const folders[] = {"basic", "bin", "bitmaps", "levels", "models", "musics", "projects", "resources",
                                   "resources/docs", "resources/levels", "resources/locales", "resources/models",
                                   "resources/musics", "resources/sounds", "resources/textures", "resources/videos",
                                   "sounds", "sources", "textures", "videos", "tmp"};
    std::set<std::string> expected = before;
    expected.insert("workspaces/my_demo");
    expected.insert("workspaces/my_demo/my_demo.prj");
    for (const char* folder : folders) expected.insert(std::string("workspaces/my_demo/") + folder);
    EXPECT_EQ(tree(), expected);
    EXPECT_STREQ(ptr_tbaseed.projectfilename, "my_demo.prj");
    EXPECT_STREQ(kq_baseed_projectgetworkingdirectory(), "/workspaces/my_demo");
    EXPECT_STREQ(currentdirectory(), "/workspaces/my_demo");

    const std::vector<std::string> keys = {
        "kestrunedir=../..,string", "cachedtexturememory=0,bool", "cachedtexturedir=textures,string",
        "cachedtexturepalettedmask=1,bool", "cachedtextures3t1mask=1,bool", "cachedtextures3t5mask=1,bool",
        "cachedtexture16bitmask=1,bool", "cachedtexture12bitmask=1,bool", "cachedtexture15bitmask=0,bool",
        "cachedtexture24bitmask=0,bool", "cachedtexture32bitmask=0,bool", "texturedir=resources/textures/,string",
        "level0=levels/level01.bse,string", "world=resources/levels/level01/level01.wld,string",
        "model=modelname,string", "skin=resources/models/dummy/dummy.scn,string",
        "anim=resources/models/dummy/dummy_anim.scn,wait,wait,3,forceanimblendname,string",
        "bitmap=bitmapname,resources/bitmaps/dummy.tga,all,string"};
    // The order of the keys counts too, along with the control text after each value.
    EXPECT_EQ(keyswithcontrol(ptr_tbaseed.projectfield), keys);
    const std::vector<std::string> names = modulenames();
    ASSERT_EQ(names.size(), 66u);
    EXPECT_EQ(names.front(), "basic/ammo.geh");
    // Index 63 is the last module before the two of level01, which were added at the end. These
    // checks by index need the order of creation and so come before the update.
    EXPECT_EQ(names[63], "init.zad");
    const std::vector<std::string> all = modules();
    EXPECT_EQ(all[64], "basic/level01/base.geh||||" + std::to_string(KQ_BASEED_BASICAUTOSAVE));
    // The level's script belongs to "level01" and is marked for compiling, while the .geh beside
    // it has no level and is just saved.
    EXPECT_EQ(all[65], "basic/level01/base.zad|level01|||" +
                           std::to_string(KQ_BASEED_BASICCOMPILE | KQ_BASEED_BASICAUTOSAVE));
    EXPECT_EQ(ptr_tbaseed.base, nullptr);
    EXPECT_EQ(kq_baseed_getnbfield(), 0);
    EXPECT_EQ(kq_baseed_getnbgrapheditor(), 0);

    // The saved file holds the same project (the loader sorts the modules by name).
    kq_baseed_update(nullptr);
    // After the update the list is in name order, as the loader leaves it; before it "init.zad"
    // stood ahead of the "basic/level01" modules. The snapshot is taken here so that both lists
    // compare entry by entry.
    const std::vector<std::string> created = modules();
    kq_baseed_freeproject();
    kq_baseed_loadproject(nullptr, "/workspaces/my_demo/my_demo.prj");
    EXPECT_EQ(keyswithcontrol(ptr_tbaseed.projectfield), keys);
    EXPECT_EQ(modules(), created);
}

// Cancels and names that would put the project anywhere but a new folder of the workspaces.
TEST_F(KqBaseedProjectCreate, ACancelOrARefusedNameCreatesNothing)
{
    const struct {
        std::vector<int> answers;  // to the questions in turn
        const char* typed;
        // Whether the old project is still open afterwards. It is when the first question is
        // cancelled; after that point it has been closed, even if the name is then refused.
        bool keptopen;
        // An empty list means that the questions are not compared for this case.
        std::vector<std::string> questions;
    } cases[] = {
        {{-1}, "x", true, {CREATE_FIRST}},
        {{0, -1, -1}, "x", false, {CREATE_FIRST, CREATE_SAVE, CREATE_NAME}},
        {{0, -1, 0}, "../x", false, {CREATE_FIRST, CREATE_SAVE, CREATE_NAME, "Enter the new project name [project_name]"}},
        {{0, -1, 0}, "a/b", false, {}},
        {{0, -1, 0}, "a\\b", false, {}},
        {{0, -1, 0}, "c:d", false, {}},
        {{0, -1, 0}, "..", false, {}},
        {{0, -1, 0}, ".", false, {}},
        {{0, -1, 0}, "", false, {}},
    };
    const std::set<std::string> before = tree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // An open project makes the save question appear, which the second answer, -1, declines.
        ptr_tbaseed.projectfield = newfield({{"level0", "old.bse"}});
        project_dialogs.questions.clear();
        basic_dialogs.requests.assign(c.answers.begin(), c.answers.end());
        create_typed = c.typed;
        kq_baseed_projectcreate();
        if (!c.questions.empty()) {
            EXPECT_EQ(project_dialogs.questions, c.questions);
        }
        EXPECT_EQ(ptr_tbaseed.projectfield != nullptr, c.keptopen);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(kq_baseed_getnbbasic(), 0);
        // Closes the project that the first case leaves open, before the next case sets its own.
        kq_baseed_freeproject();
    }
}

// No name is typed, so the preset "project_name" is used, and its folder already exists.
TEST_F(KqBaseedProjectCreate, AnExistingProjectFolderIsReusedAndTheUpdateCreatesWhenNoProjectIsOpen)
{
    kq_file_createdirectory("/workspaces/project_name");
    kq_baseed_projectupdate();
    EXPECT_EQ(project_dialogs.questions.front(), CREATE_FIRST);
    // The first four bytes are the outer tag, which shows that a project was really written into
    // the old folder. The module count is that of a new folder.
    EXPECT_EQ(project_file("/workspaces/project_name/project_name.prj").substr(0, 4), "PRJT");
    EXPECT_EQ(kq_baseed_getnbbasic(), 66);
}

TEST_F(KqBaseedProjectCreate, TheWorkingDirectoryIsSetSelectedByBrowsingAndMadeCurrent)
{
    kq_baseed_projectgotoworkingdirectory();
    EXPECT_STREQ(currentdirectory(), "/kestrune") << "an empty working directory changes nothing";

    kq_baseed_projectsetworkingdirectory("/workspaces");
    EXPECT_STREQ(kq_baseed_projectgetworkingdirectory(), "/workspaces");
    kq_baseed_projectgotoworkingdirectory();
    EXPECT_STREQ(currentdirectory(), "/workspaces");

    // Puts the current directory back, so that the later "/workspaces" can come from the browsing
    // alone.
    kq_file_setcurrentdirectory("/kestrune");
    kq_baseed_projectsetworkingdirectory("");
    // The fixture's selector has to go before another can take its name.
    kq_plugin_callbackdelete(kq_plugin_callbackgetnamedfunction("kq_winbox_fileselectcb"));
    kq_plugin_callbackinsert("kq_winbox_fileselectcb", create_browsehook);
    kq_baseed_projectselectworkingdirectory();
    // The path was empty, so the value comes from the directory the browsing left as the current
    // one.
    EXPECT_STREQ(kq_baseed_projectgetworkingdirectory(), "/workspaces") << "cancelled after browsing";
}

TEST_F(KqBaseedProjectCreate, FromAScriptTheWorkingDirectoryIsItsTextAndANullProjectFieldIsReported)
{
    // The script never sets f, so it passes null as the project field. The second call leaves its
    // result in $a0, which goes to w.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim f,void
dim w,void
label run
  callcfunction kq_baseed_projectsetfield,f
  callcfunction kq_baseed_projectgetworkingdirectory
  mov w,$a0
  ret
)",
                                      kq_baseed_ginstall);
    kq_baseed_projectsetworkingdirectory("/kestrune");
    kq_tfield* field = newfield({{"kestrunedir", "../.."}});
    ptr_tbaseed.projectfield = field;
    EXPECT_NE(run(gel, "run").find("Error C file:\"kq_baseed\""), std::string::npos);
    // The same pointer is still there: the null call was reported and did not replace or clear the
    // field.
    EXPECT_EQ(ptr_tbaseed.projectfield, field);
    // The script gets the address of the project's own buffer, not a copy of its text.
    EXPECT_EQ(reinterpret_cast<char*>(cell("main::w")->value.p), ptr_tbaseed.workingdirectory);
}

} // namespace
