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
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_quill_internal.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/assettools/kq_sound_editor_internal.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_kestrune_command.h"
#include "engine/editor/kq_kestrune_menu.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_file_fixture.h"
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

// ---- Every loader the desktop offers ----

// The bytes a writer makes of a document, through a memory file.
std::string kestrune_written(const std::function<void(const char*)>& write)
{
    constexpr char name[] = "kestrune_print.tmp";
    kq_filememory_directcreate(name);
    write(name);
    std::string bytes = kq_memoryfilebytes(name);
    kq_filememory_uninstall(name);
    return bytes;
}

// A document as its owner holds it: which record, under which file, and what its writer stores.
std::string kestrune_document(const void* held, const char* file, const std::function<void(const char*)>& write)
{
    return std::to_string(reinterpret_cast<uintptr_t>(held)) + " " + file + "\n" +
           (held != nullptr ? kestrune_written(write) : std::string()) + "\n";
}

// What the desk holds: the level, world, scene and helper model, the project (its modules, fields
// and graphs), the world builder's world, the ground generator's pictures and the plug-ins.
std::string kestrune_deskprint()
{
    const kq_tbaseed& s = ptr_tbaseed;
    return kestrune_document(s.base, s.basefilename, [&s](const char* n) { kq_base_save(s.base, n); }) +
           kestrune_document(s.world3d, s.world3dfilename,
                             [&s](const char* n) { kq_world3d_save(s.world3d, n, nullptr); }) +
           kestrune_document(s.scn3d, s.scn3dfilename, [&s](const char* n) { kq_scn3d_save(s.scn3d, n); }) +
           kestrune_document(s.helpermodel, "", [&s](const char* n) { kq_scn3d_save(s.helpermodel, n); }) +
           kestrune_document(s.projectfield, s.projectfilename, kq_baseed_saveproject) +
           kestrune_document(&ptr_twbuilder, ptr_twbuilder.filename, kq_wbuilder_save) +
           kestrune_document(&ptr_tgroundgenerator, "", kq_groundgenerator_save) +
           std::to_string(kq_kestrune_getnbplugin());
}

// A picture as the paint program holds it.
std::string kestrune_pictureprint(kq_tbitmap* picture)
{
    return kestrune_document(picture, "", [picture](const char* n) { kq_bitmap_saveall(picture, n); });
}

// The bytes of a file, for the editors whose work is seen through what they save.
std::string kestrune_filebytes(const char* name)
{
    int size = kq_file_getsize(name), handle = -1;
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    kq_file_open(name, &handle, 1);
    if (handle >= 0) kq_file_read(handle, bytes.data(), size);
    kq_file_close(handle);
    return bytes;
}

// Runs the command of a menu entry of the desktop's bar, or of the child menu it opens.
void kestrune_menurun(const char* title, const char* entry, const char* child = nullptr)
{
    const kq_tkestrunemenutable bar = kq_kestrune_menubar();
    for (size_t e = 0; e < bar.count; ++e) {
        const kq_tkestrunemenuentry& row = bar.entries[e];
        const std::string text = row.entry;
        if (std::string(row.title) != title || text.substr(0, text.find("  ")) != entry) continue;
        if (child == nullptr) return row.run();
        for (size_t c = 0; c < row.child.count; ++c)
            if (std::string(row.child.entries[c].entry) == child) return row.child.entries[c].run();
    }
    ADD_FAILURE() << "no entry " << title << " " << entry;
}

// Runs the paint program's entry on its record.
void kestrune_quillrun(const char* title, const char* entry)
{
    for (int i = 0; i < kq_quill_nbaction; ++i)
        if (kq_quill_actions[i].entry != nullptr && std::string(kq_quill_actions[i].title) == title &&
            std::string(kq_quill_actions[i].entry) == entry)
            return kq_quill_actions[i].action();
    ADD_FAILURE() << "no entry " << title << " " << entry;
}

// Desk lines of presses on content pixels of a window of sizex x sizey units centred on the screen,
// one every 20 frames from a few frames on.
std::string kestrune_presses(int sizex, int sizey, std::initializer_list<std::pair<int, int>> pixels)
{
    std::string lines;
    int frame = static_cast<int>(KPADHostGetFrame()) + 5;
    for (const auto& [x, y] : pixels) {
        lines += kestrune_centredpress(frame, sizex, sizey, x, y);
        frame += 20;
    }
    return lines;
}
// The close box of such a window, and a control at (x, y) units.
std::pair<int, int> kestrune_closebox(int sizex)
{
    return {2 * sizex + kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]) - 3,
            5 - kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON])};
}
constexpr std::pair<int, int> kestrune_button(int x, int y) { return {2 * x + 6, 2 * y + 6}; }

// The ground generator holds its height picture (its window frees its pictures when it closes),
// as saved in "ground.gnd".
void kestrune_heldground()
{
    if (ptr_tgroundgenerator.height == nullptr)
        kq_groundgenerator_setbitmapheight(kq_bitmap_create("height", 16, 16, 8));
    kq_groundgenerator_save("ground.gnd");
}

// The ground generator's window: the button at (x, y) units pressed (its file picked), then "Save"
// to "ground.gnd", which shows what the window held, and the close box.
void kestrune_groundbutton(int x, int y)
{
    constexpr int sizex = 156, sizey = 104;
    quill_dialogs.paths.emplace_back("ground.gnd");
    kq_test_script(
        kestrune_presses(sizex, sizey, {kestrune_button(x, y), kestrune_button(134, 91), kestrune_closebox(sizex)}));
    kestrune_menurun("Project", "Ground generat");
}
std::string kestrune_groundprint() { return kestrune_filebytes("ground.gnd"); }

// The work the desk holds while the loaders fail, each document with a file of its own: the level
// (a model, a texture named "damaged", a packed script), a world, a scene, the helper model, a
// project with one module, the world builder (a grid, a model and a texture both named "damaged")
// and the ground generator's height picture. All of it goes when the test ends.
void kestrune_holdwork(kq_tbase* level)
{
    kq_base_setname(level, "room");
    kq_base_insertmodel(level, "held");
    kq_tbitmap* texture = kq_bitmap_create("damaged", 8, 8, 24);
    kq_tmaterial3d* material = kq_material3d_new();
    kq_material3d_setbitmap(material, texture);
    kq_world3d_insertmaterial3d(kq_base_getworld3d(level), material);
    const std::string gez = "held packed script";
    kq_base_setgez(level, static_cast<int>(gez.size()),
                   kq_mem_copyallocdebug(gez.data(), static_cast<uint32_t>(gez.size()), __FILE__, __LINE__));
    kq_base_save(level, "held.bse");
    kq_str_copy(ptr_tbaseed.basefilename, "held.bse");

    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_createbox(scene, "crate", 0, 2, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 4.0f);
    kq_scn3d_save(scene, "held.scn");
    kq_baseed_setptrscn3d(scene);
    kq_str_copy(ptr_tbaseed.scn3dfilename, "held.scn");
    kq_baseed_sethelpermodel(kq_scn3d_load("held.scn"));
    kq_tworld3d* world = kq_world3d_createemptyworld3d();
    kq_world3d_save(world, "held.wld", nullptr);
    kq_baseed_setptrworld3d(world);
    kq_str_copy(ptr_tbaseed.world3dfilename, "held.wld");

    ptr_tbaseed.projectfield = kq_field_new();
    kq_field_insertkey(ptr_tbaseed.projectfield, "world", "room,damaged.wld", "");
    kq_baseed_insertbasic();
    kq_baseed_saveproject("held.prj");
    kq_str_copy(ptr_tbaseed.projectfilename, "held.prj");

    quill_dialogs.values = {4, 4, 256};
    kq_wbuilder_new();
    kq_bitmap_saveall(texture, "bank.qlx");
    quill_dialogs.paths = {"held.scn", "", "bank.qlx"};
    kestrune_names.names = {"damaged"};
    kq_wbuilder_modelinsert();
    kq_wbuilder_bitmapinsert();
    kq_wbuilder_save("held.wbr");
    kq_str_copy(ptr_twbuilder.filename, "held.wbr");
    kestrune_heldground();
}

// The desk's documents freed; a level the desk holds in place of the fixture's is freed too, and
// then the fixture's is gone already.
void kestrune_dropwork(kq_tbase*& level)
{
    kq_tbase* held = ptr_tbaseed.base;
    ptr_tbaseed.base = nullptr;
    kq_baseed_freeproject();
    kq_world3d_free(ptr_tbaseed.world3d);
    kq_baseed_setptrworld3d(nullptr);
    kq_scn3d_free(ptr_tbaseed.scn3d);
    kq_baseed_setptrscn3d(nullptr);
    ptr_tbaseed.world3dfilename[0] = ptr_tbaseed.scn3dfilename[0] = 0;
    kq_groundgenerator_free();
    if (held != level) {
        kq_base_free(held);
        level = nullptr;
    }
    kq_baseed_setptrbase(level);
}

// Every loader the desktop offers, in its menus, its tree's popups (the same commands), the tool
// windows they open and its command line, its file picked (or named) and holding random bytes: the
// console window shows once, its last failure naming the file and what it should have held, and
// what the command works on is held as before, not freed, not renamed, not changed.
TEST_F(KqKestruneDesktop, EveryLoaderShowsADamagedFileAndKeepsWhatWasHeld)
{
    kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
    kq_plugin_callbackinsert("kq_winbox_consolcb", kestrune_failurehook);
    kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
    kq_plugin_callbackinsert("kq_winbox_listselectcb", quill_listhook);
    use([this] { kestrune_holdwork(level); }, [this] { kestrune_dropwork(level); });
    use([] {},
        [] {
            for (kq_tbitmap* picture : {ptr_tquill.picture, ptr_tquill.brush, ptr_tquill.undo}) kq_bitmap_free(picture);
            ptr_tquill = {};
        });

    // The editors' own work, held while their commands run.
    ptr_tquill.picture = kq_bitmap_create("held", 8, 8, 24);
    ptr_tquill.brush = kq_bitmap_create("brush", 4, 4, 24);
    kq_bitmap_saveall(ptr_tquill.picture, "held.qlx");
    kq_str_copy(ptr_tquill.filename, "held.qlx");
    const auto quillprint = [] {
        return kestrune_pictureprint(ptr_tquill.picture) + kestrune_pictureprint(ptr_tquill.brush) +
               ptr_tquill.filename;
    };
    kq_tsoundeditor sound{};
    sound.sound = kq_sound_editordefault();
    kq_sound_saveall(sound.sound, "held.snd");
    kq_str_copy(ptr_tglobalsound.editorpath, "held.snd");
    use([] {}, [&sound] { kq_sound_free(sound.sound); });
    const auto soundprint = [&sound] {
        return kestrune_document(sound.sound, ptr_tglobalsound.editorpath,
                                 [&sound](const char* n) { kq_sound_saveall(sound.sound, n); });
    };
    kq_twbeditor text{};
    text.doc = kq_winbox_texteditornew();
    kq_winbox_texteditorinsertline(text.doc, "held line", -1, -1, -1);
    kq_str_copy(text.filename, "held.txt");
    // Held as loaded from its file, as the editor marks it: its Load asks nothing first.
    text.work.write = [&text](const char* n) { kq_winbox_editorwrite(text, n); };
    text.work.loaded(text.filename);
    use([] {}, [&text] { kq_winbox_texteditorfree(text.doc); });
    const auto textprint = [&text] {
        return kestrune_document(text.doc, text.filename,
                                 [&text](const char* n) { kq_winbox_texteditorsavetxt(text.doc, n); });
    };
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_insertref(graph);
    use([] {}, [&graph] { kq_grapheditor_free(graph); });
    const auto graphprint = [&graph] {
        return kestrune_document(graph, "", [&graph](const char* n) { kq_grapheditor_save(graph, n); });
    };
    // The graph editor's entry (title, entry) chosen, then "File", "Exit": it hands back its graph.
    const auto grapheditor = [&graph](int title, int entry) {
        QuillDesk desk;
        barmenu(desk, title, entry);
        barmenu(desk, 0, 6);
        kq_test_script(desk.lines());
        graph = kq_grapheditor_launch(graph);
    };
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "held", "1", "");
    use([] {}, [&field] { kq_field_free(field); });
    const auto fieldprint = [&field] {
        return kestrune_document(field, "", [&field](const char* n) { kq_field_save(field, n); });
    };
    kq_twbeditordesign design{};
    kq_winbox_wbeditorreset(&design);
    kq_str_copy(design.windowname, "held");
    const int control = kq_winbox_wbeditoraddressource(&design, nullptr);
    kq_winbox_wbeditornormalise(&design.ressource[control]);
    kq_winbox_wbeditorsave(&design, "held.rsc");
    kq_winbox_wbeditorfreeressources(&design);

    // Desk lines for the tools with windows of their own.
    const auto quillviewer = [](bool video) {
        constexpr int sizex = 204, sizey = 71;
        std::initializer_list<std::pair<int, int>> asvideo = {kestrune_button(2, 37), kestrune_button(125, 15),
                                                              kestrune_button(2, 59), kestrune_button(174, 59)};
        std::initializer_list<std::pair<int, int>> aspicture = {kestrune_button(2, 37), kestrune_button(2, 59),
                                                                kestrune_button(174, 59)};
        kq_test_script(kestrune_presses(sizex, sizey, video ? asvideo : aspicture));
        kq_quill_viewpict();
    };

    struct Loader {
        const char* command; // where the desktop offers it
        const char* what;
        const char* file;
        std::function<void()> load; // the command, the damaged file picked
        std::function<std::string()> held = kestrune_deskprint;
        std::function<void()> setup = [] {};
        int shown = 1; // times the console window shows (some commands show their help first)
    };
    const Loader loaders[] = {
        {"File > Load base", "Level", "damaged.bse", [] { kestrune_menurun("File", "Load base"); }},
        {"File > Safe load", "Level", "damaged.bse", [] { kestrune_menurun("File", "Safe load"); }},
        {"File > Merge base", "Level", "damaged.bse", [] { kestrune_menurun("File", "Merge base"); }},
        {"File > Import base", "Scene", "damaged.scn", [] { kestrune_menurun("File", "Import base"); }},
        {"File > Insert world3d", "World", "damaged.wld", [] { kestrune_menurun("File", "Insert world3d"); }},
        {"File > Insert gez", "Script", "damaged.gez", [] { kestrune_menurun("File", "Insert gez"); }},
        {"File > Edit texture > File > Import all", "Picture", "damaged.tga",
         [] {
             constexpr int sizex = 289, sizey = 174;
             const int x = kq_winbox_menuslotx(0);
             const auto row = [](int n) { return 18 + n * kq_winbox_getfontsizey(2) + 5; };
             quill_dialogs.lists = {2}; // "Tga - Targa file format"
             quill_dialogs.paths = {""};
             kq_test_script(
                 kestrune_presses(sizex, sizey, {{x + 4, 4}, {x + 14, row(0)}, {x + 4, 4}, {x + 14, row(4)}}));
             kestrune_menurun("File", "Edit texture");
         }},
        {"Edit > Model > Load model", "Model", "damaged.mdl", [] { kestrune_menurun("Edit", "Model", "Load model"); }},
        {"Edit > Model > Insert skin", "Scene", "damaged.scn",
         [] { kestrune_menurun("Edit", "Model", "Insert skin"); }},
        {"Edit > Model > Insert lod", "Scene", "damaged.scn", [] { kestrune_menurun("Edit", "Model", "Insert lod"); }},
        {"Edit > Model > Insert anim", "Scene", "damaged.anm",
         [] { kestrune_menurun("Edit", "Model", "Insert anim"); }},
        {"Edit > Model > Replace anim", "Scene", "damaged.scn",
         [] { kestrune_menurun("Edit", "Model", "Replace anim"); }},
        {"Edit > Light > Load", "Light", "damaged.lgt", [] { kestrune_menurun("Edit", "Light", "Load"); }},
        {"Edit > Bitmap > Insert", "Picture", "damaged.qlx", [] { kestrune_menurun("Edit", "Bitmap", "Insert"); }},
        {"Edit > Eventbox > Load", "Eventbox", "damaged.evb", [] { kestrune_menurun("Edit", "Eventbox", "Load"); }},
        {"Edit > Pathfind > Load", "Pathfind", "damaged.pfd", [] { kestrune_menurun("Edit", "Pathfind", "Load"); }},
        {"Edit > Path > Import", "Scene", "damaged.scn", [] { kestrune_menurun("Edit", "Path", "Import"); }},
        {"Edit > Path > Load", "Path", "damaged.pth", [] { kestrune_menurun("Edit", "Path", "Load"); }},
        {"Project > Load", "Project", "damaged.prj", [] { kestrune_menurun("Project", "Load"); }},
        {"Project > Import asset", "World", "damaged.wld",
         [] {
             quill_dialogs.lists = {3}; // "World:room"
             kestrune_menurun("Project", "Import asset");
         }},
        {"Project > Helper model", "Scene", "damaged.scn", [] { kestrune_menurun("Project", "Helper model"); }},
        {"Project > Basic > Property > Import object code", "Script", "damaged.gex",
         [] {
             kq_test_script(kestrune_presses(300, 79, {kestrune_button(64, 67), kestrune_closebox(300)}));
             kq_baseed_basicproperty(0);
         }},
        {"Project > World builder > File > Load", "World builder", "damaged.wbr", kq_wbuilder_editorload},
        {"Project > World builder > File > Import bitmap", "Picture", "damaged.qlx",
         [] { kq_wbuilder_importbitmap(nullptr); }, kestrune_deskprint, [] {}, 2},
        {"Project > World builder > File > Import model", "Scene", "damaged.scn",
         [] {
             quill_dialogs.paths = {""};
             kq_wbuilder_importmodeldialog();
         }},
        {"Project > World builder > File > Import texture", "Picture", "damaged.qlx",
         [] {
             quill_dialogs.paths = {""};
             kq_wbuilder_importtexturedialog();
         }},
        {"Project > World builder > Bitmap > Insert", "Picture", "damaged.qlx", kq_wbuilder_bitmapinsert},
        {"Project > World builder > Model > Insert", "Scene", "damaged.scn", kq_wbuilder_modelinsert},
        {"Project > World builder > Model > Replace", "Scene", "damaged.scn", kq_wbuilder_modelreplace},
        {"Project > Ground generat > Load", "Ground generator", "damaged.gnd", [] { kestrune_groundbutton(110, 91); },
         kestrune_groundprint, kestrune_heldground},
        {"Project > Ground generat > Height bitmap", "Picture", "damaged.qlx", [] { kestrune_groundbutton(4, 42); },
         kestrune_groundprint, kestrune_heldground},
        {"Project > Grapheditor > Edit (graph editor) > File > Load", "Graph", "damaged.grp",
         [grapheditor] { grapheditor(0, 1); }, graphprint},
        {"Graph editor > Bitmap > Insert", "Picture", "damaged.qlx", [grapheditor] { grapheditor(2, 0); }, graphprint},
        {"Scene > Load", "Scene", "damaged.scn", [] { kestrune_menurun("Scene", "Load"); }},
        {"Scene > Merge", "Scene", "damaged.scn", [] { kestrune_menurun("Scene", "Merge"); }},
        {"Scene > Import (axa)", "Scene", "damaged.axa", [] { kestrune_menurun("Scene", "Import"); }},
        {"Scene > Import (obj)", "Scene", "damaged.obj", [] { kestrune_menurun("Scene", "Import"); }},
        {"Scene > Launch tool > Insert camera", "Scene", "damaged.scn",
         [] { kq_baseed_scn3dinsertcamera(kq_baseed_getptrscn3d()); }},
        {"Scene > Launch tool > Texture insert", "Picture", "damaged.qlx",
         [] { kq_baseed_scn3dtextureinsert(kq_baseed_getptrscn3d()); }},
        {"Scene > Launch tool > Texture replace", "Picture", "damaged.qlx",
         [] { kq_baseed_scn3dtexturereplace(kq_baseed_getptrscn3d()); }},
        {"Scene > Build world3d (no scene held)", "Scene", "damaged.scn",
         [] {
             kq_tscn3d* scene = kq_baseed_getptrscn3d();
             kq_baseed_setptrscn3d(nullptr);
             kestrune_menurun("Scene", "Build world3d");
             kq_baseed_setptrscn3d(scene);
         }},
        {"Scene > Load world3d", "World", "damaged.wld", [] { kestrune_menurun("Scene", "Load world3d"); }},
        {"Scene > Merge wld user", "World", "damaged.wld", [] { kestrune_menurun("Scene", "Merge wld user"); }},
        {"Tools > Zad execute", "Script", "damaged.gel", [] { kestrune_menurun("Tools", "Zad execute"); }},
        {"Tools > Basic editor > File > Load", "Document", "damaged.etx",
         [&text] { kq_winbox_editorcommand(text, KQ_WINBOX_EDITLOAD); }, textprint},
        {"Tools > Basic editor > Bitmap > Insert", "Picture", "damaged.qlx",
         [&text] { kq_winbox_editorcommand(text, KQ_WINBOX_EDITBITMAPINSERT); }, textprint},
        {"Tools > Quill > File > Load", "Picture", "damaged.qlx", [] { kestrune_quillrun("File", "Load"); },
         quillprint},
        {"Tools > Quill > File > Load brush", "Picture", "damaged.qlx", [] { kestrune_quillrun("File", "Load brush"); },
         quillprint},
        {"Tools > Quill > File > View file (picture)", "Picture", "damaged.qlx", [quillviewer] { quillviewer(false); },
         quillprint},
        {"Tools > Quill > File > View file (video)", "Video", "damaged.vid", [quillviewer] { quillviewer(true); },
         quillprint},
        {"Tools > Quill > Colors > Import", "Picture", "damaged.qlx", [] { kestrune_quillrun("Colors", "Import"); },
         quillprint},
        {"Tools > Quill > Video > Make video", "Video", "damaged.vid",
         [] {
             kq_tquillvideo video{};
             kq_str_copy(video.input, "damaged.vid");
             kq_str_copy(video.output, "made.vid");
             kq_quill_videoconvert(&video);
         },
         [] { return kestrune_filebytes("made.vid"); }},
        {"Tools > Quill > Video > Video info", "Video", "damaged.vid", [] { kestrune_quillrun("Video", "Video info"); },
         quillprint},
        {"Tools > Field editor > Load", "Field", "damaged.fld",
         [&field] {
             constexpr int sizex = 307, sizey = 224;
             kq_test_script(kestrune_presses(sizex, sizey, {kestrune_button(285, 164), kestrune_closebox(sizex)}));
             field = kq_winbox_field(field, "Field editor", nullptr, -1, -1);
         },
         fieldprint},
        {"Tools > Extract res", "Resource", "damaged.dat", [] { kestrune_menurun("Tools", "Extract res"); }},
        {"Tools > Unpack file", "Pack", "damaged.pak", [] { kestrune_menurun("Tools", "Unpack file"); }},
        {"Tools > Sound editor > File > Load", "Sound", "damaged.snd",
         [&sound] { kq_sound_editorrun(&sound, "File", "Load"); }, soundprint},
        {"Tools > Sound editor > Edit > Append sound", "Sound", "damaged.wav",
         [&sound] { kq_sound_editorrun(&sound, "Edit", "Append sound"); }, soundprint},
        {"Tools > Sound editor > Edit > Mix sound", "Sound", "damaged.snd",
         [&sound] { kq_sound_editorrun(&sound, "Edit", "Mix sound"); }, soundprint},
        {"Tools > Window editor > File > Load", "Resource", "damaged.rsc",
         [] {
             quill_dialogs.paths = {"held.rsc", "damaged.rsc", "design.rsc"};
             QuillDesk desk;
             barmenu(desk, 0, 1);
             barmenu(desk, 0, 1);
             barmenu(desk, 0, 3);
             barmenu(desk, 0, 8);
             kq_test_script(desk.lines());
             kq_winbox_windoweditor();
         },
         [] { return kestrune_filebytes("design.rsc"); },
         [] { kq_file_copy("held.rsc", "design.rsc"); }},
        {"Plugin > Load", "Script", "damaged.gez", [] { kestrune_menurun("Plugin", "Load"); }},
        {"Command line (picture)", "Picture", "damaged.qlx", [] { kq_kestrune_opencommand("damaged.qlx"); }},
        {"Command line (video)", "Video", "damaged.vid", [] { kq_kestrune_opencommand("damaged.vid"); }},
        {"Command line (sound)", "Sound", "damaged.snd", [] { kq_kestrune_opencommand("damaged.snd"); }},
        {"Command line (scene)", "Scene", "damaged.scn", [] { kq_kestrune_opencommand("damaged.scn"); }},
        {"Command line (world)", "World", "damaged.wld", [] { kq_kestrune_opencommand("damaged.wld"); }},
        {"Command line (level)", "Level", "damaged.bse", [] { kq_kestrune_opencommand("damaged.bse"); }},
        {"Command line (script)", "Script", "damaged.gez", [] { kq_kestrune_opencommand("damaged.gez"); }},
    };
    const std::string noise = kestrune_noise();
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.command);
        loader.setup();
        kestrune_writefile(loader.file, noise);
        quill_dialogs.paths = {loader.file};
        quill_dialogs.lists = {0};
        kestrune_failures = 0;
        kestrune_failure.clear();
        const std::string before = loader.held();
        loader.load();
        EXPECT_EQ(kestrune_failures, loader.shown);
        EXPECT_EQ(kestrune_failure, std::string(loader.what) + " not loaded: " + loader.file);
        EXPECT_TRUE(loader.held() == before) << "what the command works on changed";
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
