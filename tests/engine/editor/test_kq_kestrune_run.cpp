// The desktop program as a user meets it: tools/kqdesktop run headless on a folder holding a
// project and a level (which its initialisation script opens), driven by a desk script through the
// project tree (the "Actor" node unfolded, an actor inserted from its popup and opened from its
// line), "Zoom", and File "Exit" confirmed; and a session from an empty folder that creates a
// project, makes and saves a level with an actor, and opens both again from the command line.
// Frames after the steps are compared with golden frames, the saved files read back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_siblingprogram.h"

namespace {

// The engine desktop built beside the test program.
const std::string KQDESKTOP = kq_programcommand(kq_siblingprogram("kqdesktop"));

// Desk lines from an absolute frame of the program's run.
class KestruneScript {
public:
    explicit KestruneScript(int first) : next_(first) {}
    KestruneScript& hold(int x, int y, const char* buttons, int frames = 1)
    {
        text_ += std::to_string(next_) + "-" + std::to_string(next_ + frames - 1) + " desk pointer " + std::to_string(x) +
                 " " + std::to_string(y) + " buttons " + buttons + "\n";
        next_ += frames;
        return *this;
    }
    // The pointer brought there, a press, and a rest of some frames after it.
    KestruneScript& press(int x, int y, const char* button = "left", int rest = 2)
    {
        return hold(x, y, "none").hold(x, y, button).hold(x, y, "none", rest);
    }
    // Desk items (keys, typed text) in the next frame, the step lasting some frames.
    KestruneScript& desk(const std::string& items, int frames)
    {
        text_ += std::to_string(next_) + " desk " + items + "\n";
        next_ += frames;
        return *this;
    }
    int frame() const { return next_; }
    const std::string& text() const { return text_; }

private:
    int next_;
    std::string text_;
};

class KqKestruneRun : public KqKestruneTest {
protected:
    KqTempDir work;

    // The folder the program serves: in "kestrune", the level with a model to place, the project
    // with a field and a graph, and the initialisation script that opens both.
    void makefolder()
    {
        addmodel("crate", boxscene({{"crate", {180, 120, 60}, {0, -20, 0}, {20, 20, 20}}}));
        ASSERT_EQ(kq_file_createdirectory("kestrune"), 0);
        kq_base_save(level, "/kestrune/level.lvl");
        kq_baseed_setptrbase(nullptr); // the project's close would free the level
        ptr_tbaseed.projectfield = kq_field_new();
        kq_baseed_insertfield();
        kq_field_setnamedkeyvalue(kq_baseed_getindexedfield(0), "baseed_field", "spawn");
        kq_baseed_insertgrapheditor();
        kq_grapheditor_setname(kq_baseed_getindexedgrapheditor(0), "route");
        kq_baseed_saveproject("/kestrune/game.prj");
        kq_baseed_freeproject();
        kq_baseed_setptrbase(level);
        home.write("kestrune/init.zad", "label main\r\n"
                                        "kq_baseed_loadproject(0,string::\"game.prj\")\r\n"
                                        "kq_baseed_setptrbase(kq_baseed_loadbase(0,string::\"level.lvl\"))\r\n"
                                        "end 1\r\n");
    }

    // The program on the home folder with the command line given, on a screen of that size (the
    // program's own first size for an empty one); only the frames listed are kept (all of them for
    // an empty list).
    int run(const KestruneScript& script, const std::string& frames = "", const std::string& commandline = "",
            const std::string& screen = "640x480")
    {
        work.write("desk.txt", script.text());
        const std::string command = (screen.empty() ? "" : "KQ_SCREEN=" + screen + " ") + "KQ_HEADLESS=1 KQ_INPUT=" +
                                    work.path() + "/desk.txt KQ_FRAMEDIR=" + work.path() + "/frames " +
                                    (frames.empty() ? "" : "KQ_FRAMES=" + frames + " ") + KQDESKTOP + " " +
                                    home.path() + " " + commandline + " > " + work.path() + "/out.txt 2>&1";
        return std::system(command.c_str());
    }

    KqPicture frame(int n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/frame%06d.png", n);
        return kq_readpng(work.path() + name);
    }
};

// The frame showing the state a step left: the program presents its first frame two script
// frames in, so the last rest frame of a step is shown three frames before the next step starts.
int kestrune_shown(const KestruneScript& script) { return script.frame() - 3; }

TEST_F(KqKestruneRun, TheDesktopIsDrivenThroughItsTreeAndQuit)
{
    makefolder();
    kq_kestrune_buildwindow();
    const kq_tkestrunetreearea area = kq_kestrune_treearea();
    const int zoomx = controlx("Zoom"), zoomy = controly("Zoom");
    auto rowy = [&area](int row) { return area.y + row * KQ_KESTRUNE_ROWHEIGHT + 6; };
    const int rowx = area.x + 20;
    const int filex = kq_winbox_menuslotx(0) + 15;

    // The desktop is up once the engine's start-up picture has been shown. Base is open on entry.
    KestruneScript script(105);
    std::vector<std::pair<int, std::string>> goldens;
    script.press(rowx, rowy(2));                         // the project's "+ Field" shows its field
    script.press(rowx, rowy(13));                        // "+ Actor" unfolds
    script.press(rowx, rowy(13), "right", 4);            // its popup
    script.press(rowx + 30, rowy(13) + 16, "left", 6);   // "Insert": the model chooser
    goldens.emplace_back(kestrune_shown(script), "chooser");
    script.press(30, 67, "left", 6);                     // "crate": the new actor's window
    goldens.emplace_back(kestrune_shown(script), "actor");
    script.press(620, 145, "left", 6);                   // closed
    script.press(rowx, rowy(14), "left", 6);             // the actor's line opens its window again
    script.press(620, 145, "left", 6);                   // closed
    goldens.emplace_back(kestrune_shown(script), "listed");
    script.press(zoomx, zoomy, "left", 6);               // "Zoom"
    goldens.emplace_back(kestrune_shown(script), "wide");
    script.press(filex, 5, "left", 2);                   // File: its drop-down shown while it waits
    goldens.emplace_back(kestrune_shown(script), "filemenu");
    script.press(filex + 15, 18 + 10 + 23 * 12 + 5, "left", 6); // "Exit": the quit request (its console rows
    script.press(50, 306, "left", 6);                    // carry the build's date) and "Ok"

    ASSERT_EQ(run(script), 0) << work.read("out.txt");
    for (const auto& [number, name] : goldens)
        EXPECT_TRUE(kq_matchesgolden(frame(number), "editor/kestrune_" + name)) << "frame " << number;
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/kestrune/kestrune.fld"));
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/workspaces"));
}

// The frames of a run's goldens, as KQ_FRAMES lists them.
std::string kestrune_framelist(const std::vector<std::pair<int, std::string>>& goldens)
{
    std::string list;
    for (const auto& golden : goldens) list += (list.empty() ? "" : ",") + std::to_string(golden.first);
    return list;
}

// From an empty folder: Project "Create" named "demo", File "New base", Edit Model "Insert" (its
// property window closed), Edit Actor "Insert" of that model (its window closed), "Save as base"
// typed as "levels/level01.bse", Project "Save", and Exit, whose closing question saves project and
// level a third time. A second run given the project file loads it and picks its level; the tree's
// "Actor" node then lists the actor. Keys arrive one a frame; a click on a dialog's button while
// typing confirms what was typed. Requests are left out of the goldens, since their console rows
// carry the build's date.
TEST_F(KqKestruneRun, ASessionCreatesAProjectWithALevelAndOpensThemAgain)
{
    ASSERT_TRUE(std::filesystem::is_empty(home.path()));
    const int filex = kq_winbox_menuslotx(0) + 15, editx = kq_winbox_menuslotx(1) + 15;
    const int projectx = kq_winbox_menuslotx(2) + 15;
    const int childx = kq_winbox_menuslotx(1 + 2) + 15; // Edit's child menus roll two slots on
    auto entry = [](int n) { return 18 + 10 + n * 12 + 5; };
    const int okx = 50, oky = 306;               // the requests' "Ok"
    const int selectx = 605, selecty = 440;      // the selectors' "Select"

    KestruneScript script(150);
    std::vector<std::pair<int, std::string>> goldens;
    script.press(projectx, 5).press(projectx + 15, entry(4), "left", 6); // Project "Create"
    script.press(okx, oky, "left", 6).press(okx, oky, "left", 6);        // two requests
    script.press(300, 233, "left", 4);                                   // the name's input
    script.desk("keys 8 8 8 8 8 8 8 8 8 8 8 8", 14).desk("type \"demo\"", 6); // "project_name" out, "demo" in
    script.press(73, 260, "left", 30);                                   // "Ok"
    goldens.emplace_back(kestrune_shown(script), "session_created");
    script.press(filex, 5).press(filex + 15, entry(0), "left", 10);      // File "New base"
    script.press(editx, 5).press(editx + 15, entry(0)).press(childx, entry(0) - 12 + 15, "left", 10); // Model "Insert"
    goldens.emplace_back(kestrune_shown(script), "session_model");
    script.press(620, 180, "left", 10);                                  // its window closed
    script.press(editx, 5).press(editx + 15, entry(1)).press(childx, entry(1) - 12 + 15, "left", 10); // Actor "Insert"
    goldens.emplace_back(kestrune_shown(script), "session_chooser");
    script.press(30, 67, "left", 10);                                    // "New_model"
    goldens.emplace_back(kestrune_shown(script), "session_actor");
    script.press(620, 145, "left", 10);                                  // its window closed
    script.press(filex, 5).press(filex + 15, entry(5), "left", 10);      // "Save as base"
    script.press(300, 437, "left", 4).desk("type \"levels/level01.bse\"", 20);
    goldens.emplace_back(kestrune_shown(script), "session_saveas");
    script.press(selectx, selecty, "left", 20);
    script.press(projectx, 5).press(projectx + 15, entry(1), "left", 20); // Project "Save"
    goldens.emplace_back(kestrune_shown(script), "session_saved");
    script.press(filex, 5).press(filex + 15, entry(23), "left", 6);      // "Exit"
    script.press(okx, oky, "left", 6).press(okx, oky, "left", 20);       // quit, and save once more
    ASSERT_EQ(run(script, kestrune_framelist(goldens)), 0) << work.read("out.txt");
    for (const auto& [number, name] : goldens)
        EXPECT_TRUE(kq_matchesgolden(frame(number), "editor/kestrune_" + name)) << "frame " << number;
    for (const char* saved : {"workspaces/demo/demo.prj", "workspaces/demo/levels/level01.bse"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/" + saved)) << saved;
        EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/" + saved + ".bak")) << saved;
    }

    // The project reads back with its script modules, the level with its actor.
    kq_baseed_setptrbase(nullptr); // the project's free would free the fixture's level
    use([] {}, [this] { kq_baseed_setptrbase(level); });
    kq_tbase* loaded = kq_baseed_loadproject(nullptr, "/workspaces/demo/demo.prj");
    EXPECT_EQ(kq_baseed_getnbbasic(), 66);
    kq_baseed_setptrbase(nullptr);
    kq_base_free(loaded);
    kq_baseed_freeproject();
    kq_tbase* saved = kq_base_load("/workspaces/demo/levels/level01.bse");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(kq_base_getnbactor(saved), 1);
    kq_tactor* actor = kq_base_getindexedactor(saved, 0);
    EXPECT_STREQ(actor->name, "New_model0");
    EXPECT_STREQ(kq_actor_getmodelname(saved, actor), "New_model");
    kq_base_free(saved);

    // Opened again from the command line: the project's selector, its level, the "Actor" node.
    KestruneScript again(150);
    std::vector<std::pair<int, std::string>> opened;
    again.press(40, 102, "left", 10); // "demo.prj"
    again.press(30, 67, "left", 10);  // "levels/level01.bse"
    again.press(27, 195, "left", 10); // "+ Actor"
    opened.emplace_back(kestrune_shown(again), "session_opened");
    again.press(filex, 5).press(filex + 15, entry(23), "left", 6).press(okx, oky, "left", 6).press(okx, oky, "left", 20);
    ASSERT_EQ(run(again, kestrune_framelist(opened), "../workspaces/demo/demo.prj"), 0) << work.read("out.txt");
    EXPECT_TRUE(kq_matchesgolden(frame(opened[0].first), "editor/kestrune_session_opened"));
}

// Without a size asked for, the desktop's screen is 1024 x 768: the desk, its level view and a
// dialog (a new level's light, its property window) laid out on the whole of it.
TEST_F(KqKestruneRun, TheDesktopStartsOnA1024By768Screen)
{
    const int filex = kq_winbox_menuslotx(0) + 15, editx = kq_winbox_menuslotx(1) + 15;
    const int childx = kq_winbox_menuslotx(1 + 2) + 15;
    auto entry = [](int n) { return 18 + 10 + n * 12 + 5; };
    KestruneScript script(150);
    script.press(filex, 5).press(filex + 15, entry(0), "left", 10);                                    // "New base"
    script.press(editx, 5).press(editx + 15, entry(2)).press(childx, entry(2) - 12 + 15, "left", 10); // Light "Insert"
    const int shown = kestrune_shown(script);
    ASSERT_EQ(run(script, std::to_string(shown), "", ""), 0) << work.read("out.txt");
    const KqPicture light = frame(shown);
    EXPECT_EQ(light.width, 1024u);
    EXPECT_EQ(light.height, 768u);
    EXPECT_TRUE(kq_matchesgolden(light, "editor/kestrune_screen1024"));
}

} // namespace

// A headless session whose input ends without the quit command is over once nobody answers the
// desktop: it leaves as by "Exit", saving the engine's options, with status 0 (not the report of a
// dialog left unanswered). Asked for help, the program prints its usage and touches no folder.
TEST_F(KqKestruneRun, AHeadlessSessionEndsWithStatusZeroAndHelpPrintsTheUsage)
{
    KestruneScript script(150);
    script.press(300, 300, "left", 2);
    ASSERT_EQ(run(script, "0"), 0) << work.read("out.txt");
    EXPECT_EQ(work.read("out.txt").find("Nobody answered"), std::string::npos) << work.read("out.txt");
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/kestrune"));

    const std::string help = "cd " + work.path() + " && " + KQDESKTOP + " --help > help.txt 2>&1";
    ASSERT_EQ(std::system(help.c_str()), 0);
    EXPECT_EQ(work.read("help.txt").rfind("usage: kqdesktop <folder>", 0), 0u) << work.read("help.txt");
    EXPECT_FALSE(std::filesystem::exists(work.path() + "/--help"));
}

// A screen size the desk cannot be laid out on, or the graphics unit cannot hold, or that is no
// size at all, is refused with the usage before anything starts.
TEST_F(KqKestruneRun, AScreenSizeOutOfBoundsIsRefusedWithTheUsage)
{
    for (const char* size : {"639x480", "1024x769", "800x600x", "800", "wide"}) {
        const std::string command = "KQ_SCREEN=" + std::string(size) + " KQ_HEADLESS=1 " +
                                    KQDESKTOP + " " + work.path() + "/folder > " + work.path() +
                                    "/out.txt 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << size;
        EXPECT_EQ(WEXITSTATUS(status), 2) << size;
        EXPECT_NE(work.read("out.txt").find("KQ_SCREEN=<width>x<height>"), std::string::npos) << size;
        EXPECT_FALSE(std::filesystem::exists(work.path() + "/folder")) << size;
    }
}
