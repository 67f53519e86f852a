// The desktop program as a user meets it: tools/kqdesktop run headless on a folder holding a
// project and a level (which its initialisation script opens), driven by a desk script through the
// project tree (the "Actor" node unfolded, an actor inserted from its popup and opened from its
// line), "Zoom", and File "Exit" confirmed; frames after the steps are compared with golden frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/level/kq_base.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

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

    int run(const KestruneScript& script)
    {
        work.write("desk.txt", script.text());
        const std::string command = "KQ_INPUT=" + work.path() + "/desk.txt KQ_FRAMEDIR=" + work.path() +
                                    "/frames ./bin/kqdesktop " + home.path() + " > " + work.path() + "/out.txt 2>&1";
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
    script.press(filex, 5, "left", 2);                   // File
    script.press(filex + 15, 18 + 10 + 23 * 12 + 5, "left", 6); // "Exit": the quit request (its console rows
    script.press(80, 306, "left", 6);                    // carry the build's date) and "Ok"

    ASSERT_EQ(run(script), 0) << work.read("out.txt");
    for (const auto& [number, name] : goldens)
        EXPECT_TRUE(kq_matchesgolden(frame(number), "editor/kestrune_" + name)) << "frame " << number;
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/kestrune/kestrune.fld"));
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/workspaces"));
}

} // namespace
