// The engine desktop's entry, loop and exit, driven from the desk: what the entry runs instead of
// the desktop, the window rebuilt after "Zoom" and after a new screen mode, the state kept between
// visits, and the quit that saves the options where the engine started.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

// What the quit request saw each time it was asked, and what it answers in turn (then Ok); a step
// may run before it answers.
struct KestruneAsked {
    kq_tkestrunedesktop desktop;
    int treesizex, treesizey, windowy, viewleft;
    std::string question;
};
struct KestruneQuit {
    std::deque<int> answers;
    std::deque<void (*)()> steps;
    std::vector<KestruneAsked> asked;
};
KestruneQuit kestrune_quit;

int kestrune_quithook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_twbwindow* window = ptr_tkestrune->desktop.window;
    kestrune_quit.asked.push_back({ptr_tkestrune->desktop, kq_winbox_windowgetsizexressource(window, "Tree"),
                                   kq_winbox_windowgetsizeyressource(window, "Tree"), kq_winbox_windowgetposy(window),
                                   ptr_tbaseed.viewleft, static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))});
    if (!kestrune_quit.steps.empty()) {
        kestrune_quit.steps.front()();
        kestrune_quit.steps.pop_front();
    }
    if (kestrune_quit.answers.empty()) return 0;
    const int answer = kestrune_quit.answers.front();
    kestrune_quit.answers.pop_front();
    return answer;
}

int kestrune_consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }
int kestrune_typeexit(kq_tgelcontainer*, kq_tplugin*)
{
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), "exit");
    return 0;
}

class KqKestruneDesktop : public KqKestruneTest {
protected:
    void SetUp() override
    {
        KqKestruneTest::SetUp();
        kestrune_quit = {};
        kq_plugin_callbackinsert("kq_winbox_requestcb", kestrune_quithook);
        const std::string startup = ptr_tkestrune->startupdirectory;
        use([] {}, [startup] { kq_str_copy(ptr_tkestrune->startupdirectory, startup.c_str()); });
    }

    // The desktop's run; the level it held is the editor's to free when it quits.
    int runmain()
    {
        const int result = kq_kestrune_main();
        if (kq_baseed_getptrbase() == nullptr) level = nullptr;
        return result;
    }

    // Steps on the screen's menu bar: a title's slot, then the entry of its drop-down.
    static void barmenu(QuillDesk& desk, int title, int entry) { desk.bar(title, entry); }
    static void quit(QuillDesk& desk) { barmenu(desk, 0, 23); } // File "Exit"
    static void press(QuillDesk& desk, int x, int y) { desk.hold(x, y, "none").hold(x, y, "left").hold(x, y, "none"); }

    static bool desktopuntouched()
    {
        const kq_tkestrunedesktop& d = desktop();
        return d.menubar == nullptr && d.window == nullptr && d.redraw == 0 &&
               std::all_of(std::begin(d.open), std::end(d.open), [](int32_t open) { return open == 0; });
    }
};

// In console mode the command shell runs instead: no menu bar, the desktop's state untouched.
TEST_F(KqKestruneDesktop, ConsoleModeRunsTheShellAlone)
{
    kq_plugin_callbackinsert("kq_driver_isconsolemodecb", kestrune_consolemode);
    kq_plugin_callbackinsert("kq_driver_inputconsolcb", kestrune_typeexit);
    runmain();
    EXPECT_TRUE(desktopuntouched());
    EXPECT_TRUE(kestrune_quit.asked.empty());
    EXPECT_EQ(kq_baseed_getptrbase(), level) << "the editor's level stays";
}

// Any other command line is a shell command line.
TEST_F(KqKestruneDesktop, ACommandLineRunsAsAShellCommand)
{
    kq_sys_setcommandline("mkdir made");
    runmain();
    kq_sys_setcommandline("");
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/made"));
    EXPECT_TRUE(desktopuntouched());
}

// The quit request cancelled, the desktop goes on; a screen mode changed meanwhile rebuilds the
// window at the new height on the next pass.
TEST_F(KqKestruneDesktop, ACancelledQuitKeepsTheDesktopAndANewScreenModeRebuildsTheWindow)
{
    kestrune_quit.answers = {-1, 0};
    // A lower mode beside the screen's one, sharing its buffers.
    kq_screen_insertmode(width, 400, 16, ptr_tscreenbase->mode[0].driverid, kq_screen_getmodebuffer1(0), kq_screen_getmodebuffer2(0),
                         kq_screen_getmodedrivername(0));
    use([] {}, [] { kq_screen_setmode(width, height, 16, -1, ""); });
    kestrune_quit.steps = {[] { kq_screen_setmode(width, 400, 16, -1, ""); }};
    QuillDesk desk;
    quit(desk);
    quit(desk);
    kq_test_script(desk.lines());
    EXPECT_EQ(runmain(), 0);
    ASSERT_EQ(kestrune_quit.asked.size(), 2u);
    EXPECT_EQ(kestrune_quit.asked[1].treesizey - kestrune_quit.asked[0].treesizey, 2 * (200 - 240))
        << "the box is H/2 - 40 units high";
    EXPECT_EQ(kestrune_quit.asked[1].treesizex, kestrune_quit.asked[0].treesizex);
    EXPECT_EQ(kestrune_quit.asked[1].windowy, 19);
    EXPECT_EQ(desktop().menubar, nullptr);
    EXPECT_EQ(desktop().window, nullptr);
}

// "Zoom" widens the window (the level view then starts at 320 instead of 184), and the tree
// keeps the row the scroller set.
TEST_F(KqKestruneDesktop, ZoomSwitchesTheWidthAndKeepsTheScroll)
{
    kq_kestrune_buildwindow();
    const int rowdownx = kq_winbox_windowgetrealposxressource(desktop().window, "Vscroller") + 10;
    const int rowdowny = kq_winbox_windowgetrealposyressource(desktop().window, "Vscroller") + 150;
    const int zoomx = controlx("Zoom"), zoomy = controly("Zoom");
    kq_winbox_windowkill(desktop().window);
    desktop().window = nullptr;

    QuillDesk desk;
    press(desk, rowdownx, rowdowny);
    quit(desk);
    press(desk, zoomx, zoomy);
    quit(desk);
    kestrune_quit.answers = {-1, 0};
    kq_test_script(desk.lines());
    runmain();
    ASSERT_EQ(kestrune_quit.asked.size(), 2u);
    const KestruneAsked& narrow = kestrune_quit.asked[0];
    const KestruneAsked& wide = kestrune_quit.asked[1];
    EXPECT_EQ(narrow.desktop.wide, 0);
    EXPECT_EQ(narrow.viewleft, 184);
    EXPECT_EQ(narrow.desktop.firstrow, 1);
    EXPECT_EQ(wide.desktop.wide, 1);
    EXPECT_EQ(wide.viewleft, 320);
    EXPECT_EQ(wide.treesizex - narrow.treesizex, 2 * (136 - 68));
    EXPECT_EQ(wide.desktop.firstrow, 1);
}

// Entering again keeps the wide flag and the inner folds, opens the four top nodes again and
// shows the tree from its start.
TEST_F(KqKestruneDesktop, EnteringAgainKeepsWidthAndInnerFoldsAndResetsTheRest)
{
    desktop().wide = 1;
    desktop().open[KQ_KESTRUNE_BASIC] = 1;
    kq_kestrune_scrolltree(3, 5);
    QuillDesk desk;
    quit(desk);
    kq_test_script(desk.lines());
    runmain();
    ASSERT_EQ(kestrune_quit.asked.size(), 1u);
    const kq_tkestrunedesktop& seen = kestrune_quit.asked[0].desktop;
    EXPECT_EQ(seen.wide, 1);
    EXPECT_EQ(kestrune_quit.asked[0].viewleft, 320);
    std::vector<int> open(std::begin(seen.open), std::end(seen.open));
    std::vector<int> expected(KQ_KESTRUNE_NBOPEN, 0);
    for (int node : {KQ_KESTRUNE_PROJECT, KQ_KESTRUNE_BASIC, KQ_KESTRUNE_BASE, KQ_KESTRUNE_WORLD, KQ_KESTRUNE_SCENE})
        expected[node] = 1;
    EXPECT_EQ(open, expected);
    EXPECT_EQ(seen.firstrow, 0);
    EXPECT_EQ(seen.firstcolumn, 0);
    EXPECT_EQ(seen.rowcount, 30) << "the four top nodes open, every inner node folded";
}

// The options are saved as "kestrune.fld" in the startup directory even when a command left
// another directory current.
TEST_F(KqKestruneDesktop, QuittingSavesTheOptionsInTheStartupDirectory)
{
    ASSERT_EQ(kq_file_createdirectory("start"), 0);
    ASSERT_EQ(kq_file_createdirectory("other"), 0);
    ASSERT_EQ(kq_file_setcurrentdirectory("start"), 0);
    kq_file_getcurrentdirectory(ptr_tkestrune->startupdirectory);
    kestrune_quit.steps = {[] { kq_file_setcurrentdirectory("/other"); }};
    QuillDesk desk;
    quit(desk);
    kq_test_script(desk.lines());
    EXPECT_EQ(runmain(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/start/kestrune.fld"));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/other/kestrune.fld"));
    kq_tfield* saved = kq_field_load("/start/kestrune.fld");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(kq_field_getnbkey(saved), kq_field_getnbkey(kq_sys_getfield()));
    kq_field_free(saved);
    EXPECT_EQ(kq_baseed_getptrbase(), nullptr) << "the editor's documents are freed";
}

// The quit question names first the documents whose work would be lost: those without a file, and
// those whose file saving would change.
TEST_F(KqKestruneDesktop, TheQuitQuestionNamesTheWorkThatWouldBeLost)
{
    use([] {},
        [] {
            kq_world3d_free(kq_baseed_getptrworld3d());
            kq_baseed_setptrworld3d(nullptr);
            ptr_tbaseed.basefilename[0] = ptr_tbaseed.world3dfilename[0] = 0;
        });
    kestrune_quit.answers = {-1, -1, -1, -1};
    auto question = [] {
        kq_kestrune_exitrequest();
        return kestrune_quit.asked.back().question;
    };
    EXPECT_EQ(question(), "Level not saved\nDo you want to quit Kestrune?") << "the room level has no file";
    kq_base_save(level, "room.bse");
    kq_str_copy(ptr_tbaseed.basefilename, "room.bse");
    kq_baseed_setptrworld3d(kq_world3d_createemptyworld3d());
    EXPECT_EQ(question(), "World not saved\nDo you want to quit Kestrune?");
    kq_world3d_save(kq_baseed_getptrworld3d(), "empty.wld", nullptr);
    kq_str_copy(ptr_tbaseed.world3dfilename, "empty.wld");
    EXPECT_EQ(question(), "Do you want to quit Kestrune?");
    kq_world3d_setname(kq_baseed_getptrworld3d(), "renamed");
    EXPECT_EQ(question(), "World not saved: empty.wld\nDo you want to quit Kestrune?");
}

std::vector<int> kestrune_closes;
void kestrune_closewindow() { kestrune_closes.push_back(kq_kestrune_requestclose()); }

// Closing the host's window while the desktop runs asks the quit question, as File "Exit" does:
// cancelled, the desktop goes on; outside the desktop the close is not taken.
TEST_F(KqKestruneDesktop, ClosingTheWindowAsksTheQuitQuestion)
{
    EXPECT_EQ(kq_kestrune_requestclose(), 0);
    kestrune_closes.clear();
    const OSPowerCallback driver = OSSetPowerCallback(kestrune_closewindow);
    use([] {}, [driver] { OSSetPowerCallback(driver); });
    kestrune_quit.answers = {-1, 0};
    kq_test_script("30 power\n60 power\n");
    EXPECT_EQ(runmain(), 0);
    EXPECT_EQ(kestrune_quit.asked.size(), 2u);
    EXPECT_EQ(kestrune_closes, (std::vector<int>{1, 1}));
    EXPECT_EQ(desktop().menubar, nullptr);
}

// The question's text on the error output too, where a test whose program ended reads it.
int kestrune_printquithook(kq_tgelcontainer* container, kq_tplugin* plugin)
{
    std::fprintf(stderr, "asked: %s\n", static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    return kestrune_quithook(container, plugin);
}

// A close made while the paint program runs is answered there and then, naming its picture beside
// the level: cancelled, the program goes on, and nothing is asked again once it ends.
TEST_F(KqKestruneDesktop, AWindowCloseInsideThePaintProgramIsAnsweredAtOnce)
{
    const OSPowerCallback driver = OSSetPowerCallback(kestrune_closewindow);
    use([] {}, [driver] { OSSetPowerCallback(driver); });
    QuillDesk desk;
    barmenu(desk, 5, 6); // Tools "Quill"
    // The close cancelled; the paint program's own question, once nobody answers it, confirmed.
    kestrune_quit.answers = {-1, 0};
    kq_test_script(desk.lines() + std::to_string(desk.frame() + 10) + " power\n");
    EXPECT_EQ(runmain(), 0);
    std::vector<std::string> questions;
    for (const KestruneAsked& asked : kestrune_quit.asked) questions.push_back(asked.question);
    EXPECT_EQ(questions, (std::vector<std::string>{"Level not saved\nPicture not saved\nDo you want to quit Kestrune?",
                                                   "Do you want to quit Quillora?"}));
}

// Confirmed inside an editor (the sound editor here), the close ends the program there with status
// 0, the options saved where the engine started.
TEST_F(KqKestruneDesktop, AConfirmedCloseInsideAnEditorEndsTheProgramThere)
{
    ASSERT_EQ(kq_file_createdirectory("start"), 0);
    ASSERT_EQ(kq_file_setcurrentdirectory("start"), 0);
    kq_file_getcurrentdirectory(ptr_tkestrune->startupdirectory);
    const OSPowerCallback driver = OSSetPowerCallback(kestrune_closewindow);
    use([] {}, [driver] { OSSetPowerCallback(driver); });
    kq_plugin_callbackinsert("kq_winbox_requestcb", kestrune_printquithook);
    QuillDesk desk;
    barmenu(desk, 5, 12); // Tools "Sound editor"
    kq_test_script(desk.lines() + std::to_string(desk.frame() + 10) + " power\n");
    EXPECT_EXIT(runmain(), testing::ExitedWithCode(0), "asked: Level not saved.Sound not saved.Do you want to quit");
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/start/kestrune.fld"));
}

void kestrune_writefile(const char* name, const std::string& bytes)
{
    int handle = -1;
    kq_file_open(name, &handle, 0);
    kq_file_write(handle, bytes.data(), static_cast<int>(bytes.size()));
    kq_file_close(handle);
}

// A file of a level's name that holds no level.
void kestrune_writegarbage(const char* name) { kestrune_writefile(name, "not a level at all"); }

int kestrune_consolshown = 0;
int kestrune_consolhook(kq_tgelcontainer*, kq_tplugin*)
{
    ++kestrune_consolshown;
    return 0;
}

// A level that does not load says why on the console, and the console is shown; a level that
// loads shows nothing more.
TEST_F(KqKestruneDesktop, ALevelThatDoesNotLoadShowsTheConsole)
{
    kq_base_save(level, "room.bse");
    kq_str_copy(ptr_tbaseed.basefilename, "room.bse"); // nothing to lose by loading another
    kestrune_writegarbage("garbage.bse");
    kestrune_consolshown = 0;
    kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
    kq_plugin_callbackinsert("kq_winbox_consolcb", kestrune_consolhook);
    quill_dialogs.paths = {"garbage.bse", "room.bse"};
    QuillDesk desk;
    barmenu(desk, 0, 2); // File "Load base"
    barmenu(desk, 0, 2);
    quit(desk);
    kq_test_script(desk.lines());
    EXPECT_EQ(runmain(), 0);
    EXPECT_EQ(kestrune_consolshown, 1);
    EXPECT_EQ(kestrune_quit.asked.size(), 1u);
    EXPECT_EQ(kestrune_quit.asked[0].question, "Do you want to quit Kestrune?") << "room.bse loaded as saved";
}

// The same for a damaged level named on the command line.
TEST_F(KqKestruneDesktop, ADamagedLevelOnTheCommandLineShowsTheConsole)
{
    kestrune_writegarbage("garbage.bse");
    kestrune_consolshown = 0;
    kq_plugin_callbackinsert("kq_winbox_consolcb", kestrune_consolhook);
    kq_sys_setcommandline("garbage.bse");
    runmain();
    kq_sys_setcommandline("");
    EXPECT_EQ(kestrune_consolshown, 1);
}

// Bytes that are no file of any kind, the same on every run.
std::string kestrune_noise()
{
    std::string bytes(600, '\0');
    uint32_t state = 7;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

int kestrune_failures = 0;
std::string kestrune_failure;
// The console window shown: the last line in the error colour it would show.
int kestrune_failurehook(kq_tgelcontainer*, kq_tplugin*)
{
    ++kestrune_failures;
    for (int row = KQ_CONSOLE_ROWS - 1; row >= 0; --row) {
        char text[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        kq_console_getline(row, text, &color);
        if (color != KQ_CHUNCKFORM_ERRORCOLOR) continue;
        kestrune_failure = text;
        break;
    }
    return 0;
}

// Desk lines pressing content pixel (x, y) of a window of sizex x sizey units centred on the screen,
// from the frame given.
std::string kestrune_centredpress(int frame, int sizex, int sizey, int x, int y)
{
    const int px = ((kq_screen_getsizex() - 2 * sizex) >> 1) +
                   kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]) + x;
    const int header = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]);
    const int py = ((kq_screen_getsizey() - 2 * sizey - header) >> 1) + header + y;
    const std::string at = " desk pointer " + std::to_string(px) + " " + std::to_string(py);
    return std::to_string(frame - 1) + at + "\n" + std::to_string(frame) + at + " buttons left\n" +
           std::to_string(frame + 1) + at + "\n";
}

// The field editor's "Load" pressed, then its close box.
void kestrune_fieldeditorload()
{
    constexpr int sizex = 307, sizey = 224;
    const int frame = static_cast<int>(KPADHostGetFrame()) + 5;
    kq_test_script(kestrune_centredpress(frame, sizex, sizey, 2 * 285 + 6, 2 * 164 + 5) +
                   kestrune_centredpress(frame + 20, sizex, sizey, 2 * sizex - 1, 5 - 24));
    kq_field_free(kq_winbox_field(nullptr, "Field editor", nullptr, -1, -1));
}

// Every loader the desktop offers, its file picked in the selector and holding no such document:
// the console window shows, its last failure naming the file and what it should have held.
TEST_F(KqKestruneDesktop, EveryLoaderShowsADamagedFileInTheConsoleWindow)
{
    kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
    kq_plugin_callbackinsert("kq_winbox_consolcb", kestrune_failurehook);
    use([] {},
        [] {
            kq_baseed_setptrscn3d(nullptr);
            ptr_tbaseed.basefilename[0] = ptr_tbaseed.world3dfilename[0] = ptr_tbaseed.scn3dfilename[0] = 0;
        });
    struct Loader {
        const char* what;
        const char* file;
        std::function<void()> load;
    };
    kq_tbase* open = level;
    const Loader loaders[] = {
        {"Level", "damaged.bse", [] { kq_base_free(kq_baseed_loadbase(nullptr, "")); }},
        {"Level", "damaged.bse", [open] { kq_baseed_mergebase(open, ""); }},
        {"World", "damaged.wld", [] { kq_world3d_free(kq_baseed_loadworld3d(nullptr)); }},
        {"World", "damaged.wld", [open] { kq_baseed_insertworld3d(open); }},
        {"Scene", "damaged.scn", [] { kq_scn3d_free(kq_baseed_loadscn3d(nullptr)); }},
        {"Scene", "damaged.anm", [open] { kq_baseed_importassetfromscn3d(open, nullptr); }},
        {"Scene", "damaged.obj", [] { kq_scn3d_free(kq_baseed_importscn3d(nullptr)); }},
        {"Scene", "damaged.axa", [] { kq_scn3d_free(kq_baseed_importscn3d(nullptr)); }},
        {"Light", "damaged.lgt", [open] { kq_baseed_loadlight(open, ""); }},
        {"Path", "damaged.pth", [open] { kq_baseed_pathload(open, ""); }},
        {"Eventbox", "damaged.evb", [open] { kq_baseed_eventboxload(open, ""); }},
        {"Pathfind", "damaged.pfd", [open] { kq_baseed_pathfindload(open, ""); }},
        {"Model", "damaged.mdl", [open] { kq_baseed_loadmodel(open, ""); }},
        {"Scene", "damaged.scn", [] { kq_baseed_loadhelpermodel(); }},
        {"Picture", "damaged.qlx", [] { kq_bitmap_free(kq_quill_load()); }},
        {"Sound", "damaged.snd", [] { kq_sound_free(kq_sound_editorload()); }},
        {"Graph", "damaged.grp", [] { kq_grapheditor_free(kq_grapheditor_editorload()); }},
        {"Field", "damaged.fld", kestrune_fieldeditorload},
        {"Script", "damaged.gel", [] { kq_kestrune_rungel("main", nullptr, nullptr, nullptr); }},
    };
    const std::string noise = kestrune_noise();
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.file);
        kestrune_writefile(loader.file, noise);
        quill_dialogs.paths = {loader.file};
        kestrune_failures = 0;
        kestrune_failure.clear();
        loader.load();
        EXPECT_EQ(kestrune_failures, 1);
        EXPECT_EQ(kestrune_failure, std::string(loader.what) + " not loaded: " + loader.file);
    }
}

// Without the toolkit the bar's poll cannot wait for a click: the desktop leaves at once instead
// of spinning, and still saves the options.
TEST_F(KqKestruneDesktop, WithoutTheToolkitTheDesktopLeavesAtOnce)
{
    kq_winbox_uninstall();
    EXPECT_EQ(runmain(), 0);
    EXPECT_EQ(desktop().menubar, nullptr);
    EXPECT_TRUE(kestrune_quit.asked.empty());
}

} // namespace
