// The commands of the editors the desktop opens that free or replace their document, used through
// the desk: over unsaved work each asks first, naming it, and a Cancel keeps the work; over saved
// work none asks. The running editors' documents are the work the desktop's quit question names.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

// The questions asked, what the editors running held as unsaved work at each, and the answers
// given in turn (then Ok).
struct WorkAsked {
    // Both lists grow together in work_requesthook, so entry i of running is what was unsaved at
    // the moment question i was put.
    std::vector<std::string> questions, running;
    // Taken from the front, one for each question; -1 is the Cancel and 0 the Ok. A test therefore
    // lists answers only up to its last Cancel.
    std::deque<int> answers;
};
// A global because the hook is a plain function with no object of its own to write to. It outlives
// a test, so SetUp and each case reset it; otherwise old questions would show up in the next
// comparison.
WorkAsked work_asked;

// Stands in for the question window: it notes the text, which it reads from the callback's first
// parameter, and answers at once, so no question waits for input from the script.
int work_requesthook(kq_tgelcontainer*, kq_tplugin*)
{
    work_asked.questions.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    // Has to be read while the question is open. Once the editor is left kq_savedwork_running
    // gives an empty string, and the test could no longer tell what the quit question would have
    // named.
    work_asked.running.push_back(kq_savedwork_running());
    if (work_asked.answers.empty()) return 0;
    const int answer = work_asked.answers.front();
    work_asked.answers.pop_front();
    return answer;
}

int work_consolhook(kq_tgelcontainer*, kq_tplugin*) { return 0; }

using WorkSteps = std::function<void(QuillWindowDesk&)>;

// An editor the desktop opens: its window, how it starts on a document of the test (written first
// to its "start" file by the document's own writer), how its work is saved as "kept" (its file
// selector answering), and how it is left.
struct WorkEditor {
    // Must be the exact name the editor gives its work: work_question and the expected running
    // text are both built from it.
    const char* kind;
    const char* extension;
    // These put steps on the desk and run nothing themselves. The steps are played when run opens
    // the editor, so their order on the desk is the order of the user's actions.
    WorkSteps saveas, leave;
    std::vector<std::string> leaving; // the questions leaving asks
    // Blocks until the script has left the editor, so the script must be set before the call. It
    // also writes the start file and, for editors that hand their document back, frees it.
    std::function<void()> run;       // the editor on its start document, until it is left
};

// A command of an editor that frees or replaces its document; some ask a question of their own,
// whatever the work.
struct WorkCommand {
    // A reference, so the editor must outlive the command; in the test below the editors are
    // locals declared ahead of the table.
    const WorkEditor& editor;
    const char* name;
    WorkSteps choose;
    // When set, this text is expected in place of the work question, and twice: once for the
    // cancelled try and once for the try over saved work. When null, the second try must ask
    // nothing.
    const char* ownquestion = nullptr;
};

class KqKestruneWork : public KqKestruneTest {
protected:
    void SetUp() override
    {
        KqKestruneTest::SetUp();
        // Clears what an earlier test recorded, including answers it did not use up, which would
        // otherwise be given to this test's first question.
        work_asked = {};
        kq_plugin_callbackinsert("kq_winbox_requestcb", work_requesthook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
        kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", quill_listhook);
        // The world builder's picture import shows its help in the console window first.
        kq_plugin_callbackinsert("kq_winbox_consolcb", work_consolhook);
        use(kq_wbuilder_install, kq_wbuilder_free);
        use(kq_groundgenerator_install, kq_groundgenerator_free);
    }

    // Gives the content as a string with its length, so zero bytes inside a file do not cut the
    // comparison short.
    static std::string bytes(const std::string& name)
    {
        const std::vector<uint8_t> read = kq_savedwork_filebytes(name.c_str());
        return std::string(read.begin(), read.end());
    }
};

// For "Scene" this gives "Scene not saved", a line break and "Do you want to discard it?". The
// first line with its break is also the form in which kq_savedwork_running names the work.
std::string work_question(const char* kind) { return std::string(kind) + " not saved\nDo you want to discard it?"; }

// A 8 x 8 picture of a colour ramp.
kq_tbitmap* work_picture(const char* name)
{
    kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, 24);
    // Each pass fills one column, 1 wide and 8 high. The ramp value runs from 0 at x = 0 to 210 at
    // x = 7, so it stays below 255 and no two columns are alike.
    for (int x = 0; x < 8; ++x) kq_bitmap_drawbox(picture, x, 0, 1, 8, 255, 30 * x, 200, 100, 0, 255, 255, 255, 255);
    return picture;
}

// Each command is tried twice in one run of its editor: first over unsaved work with a Cancel,
// then after a save. Writing the start file does not count as a save here: the editor is still
// expected to treat the document it was opened on as unsaved.
TEST_F(KqKestruneWork, CommandsThatFreeOrReplaceUnsavedWorkAskFirst)
{
    const WorkEditor quill{"Picture", "tga",
                           [](QuillWindowDesk& d) { d.on(315, 208, true).menu(0, 6); },
                           [](QuillWindowDesk& d) { d.on(315, 208, true).menu(0, 17); },
                           {"Do you want to quit Quillora?"},
                           [] {
                               kq_tbitmap* start = work_picture("start");
                               kq_bitmap_saveall(start, "start.tga");
                               // Frees the picture the editor hands back and not start, because
                               // Load or New may have put another picture in its place during the
                               // run.
                               kq_bitmap_free(kq_quill_main(start));
                               // The editor's own pointer would otherwise go on naming the picture
                               // just freed.
                               ptr_tquill.picture = nullptr;
                           }};
    const WorkEditor sound{"Sound", "wav",
                           [](QuillWindowDesk& d) { d.on(267, 163, true).menu(0, 3); },
                           [](QuillWindowDesk& d) { d.on(267, 163, true).menu(0, 7); },
                           {"Do you want to quit sound editor?"},
                           [] {
                               kq_tsound* start = kq_sound_create("start", 11050, 0, 100);
                               kq_sound_generatesinus(start, 440, 8000);
                               kq_sound_saveall(start, "start.wav");
                               kq_sound_editor(start);
                           }};
    const WorkEditor graph{"Graph", "grp",
                           [](QuillWindowDesk& d) { d.bar(0, 3); },
                           [](QuillWindowDesk& d) { d.bar(0, 6); },
                           {"Do you want to quit graph editor?"},
                           [] {
                               kq_tgrapheditor* start = kq_grapheditor_new();
                               kq_grapheditor_insertnode(start);
                               kq_grapheditor_save(start, "start.grp");
                               // As with the picture, the graph to free is the one the editor
                               // returns, since New and Load can replace the one it was given.
                               kq_grapheditor_free(kq_grapheditor_launch(start));
                           }};
    const WorkEditor resource{"Resource", "rsc",
                              [](QuillWindowDesk& d) { d.bar(0, 3); },
                              [](QuillWindowDesk& d) { d.bar(0, 8); },
                              {"Do you want to quit window editor?"},
                              [] {
                                  // The window editor takes no document as an argument. The start
                                  // file is written from a freshly reset design, which is then
                                  // freed, so the later comparison of files also requires the
                                  // editor to open on that same reset state.
                                  kq_twbeditordesign start{};
                                  kq_winbox_wbeditorreset(&start);
                                  kq_winbox_wbeditorsave(&start, "start.rsc");
                                  kq_winbox_wbeditorfreeressources(&start);
                                  kq_winbox_windoweditor();
                              }};
    kq_tbase* held = level;
    // The builder works on a document it holds itself: new, save and launch pass none between
    // them, and launch gets just the level. Its leaving list is empty, so leaving after the save
    // must ask nothing.
    const WorkEditor builder{"World builder", "wbr",
                             [](QuillWindowDesk& d) { d.on(317, 207, true).menu(0, 3); },
                             [](QuillWindowDesk& d) { d.on(317, 207, true).menu(0, 15); },
                             {},
                             [held] {
                                 quill_dialogs.values = {4, 4, 256};
                                 kq_wbuilder_new();
                                 kq_wbuilder_save("start.wbr");
                                 kq_wbuilder_launch(held);
                             }};
    const WorkEditor ground{"Ground generator", "gnd",
                            [](QuillWindowDesk& d) { d.on(156, 104).press(134, 91); },
                            [](QuillWindowDesk& d) { d.on(156, 104).close(); },
                            {},
                            [] {
                                // The height picture is the generator's document here; it is set
                                // before the save so that the start file contains it, and launch
                                // then opens on what the generator already holds.
                                kq_groundgenerator_setbitmapheight(work_picture("height"));
                                kq_groundgenerator_save("start.gnd");
                                kq_groundgenerator_launch();
                            }};
    const WorkEditor text{"Text", "txt",
                          [](QuillWindowDesk& d) { d.on(311, 210, true).menu(0, 4); },
                          [](QuillWindowDesk& d) { d.on(311, 210, true).menu(0, 10); },
                          {"Do you want to quit Basic editor?"},
                          [] {
                              kq_twbtexteditor* start = kq_winbox_texteditornew();
                              kq_winbox_texteditorinsertline(start, "start", -1, -1, -1);
                              kq_winbox_texteditorsavetxt(start, "start.txt");
                              // The editor gets the address of the pointer, so it can exchange the
                              // text. The free on the next line then acts on whichever text start
                              // names by that time.
                              kq_winbox_texteditor("Basic editor", &start, -1, -1, -1, -1, 0);
                              kq_winbox_texteditorfree(start);
                          }};
    const WorkEditor field{"Field", "fld",
                           [](QuillWindowDesk& d) { d.on(307, 224).press(273, 190); },
                           [](QuillWindowDesk& d) { d.on(307, 224).close(); },
                           {"Do you want to quit field editor?"},
                           [] {
                               kq_tfield* start = kq_field_new();
                               kq_field_insertkey(start, "start", "1", "");
                               kq_field_save(start, "start.fld");
                               // The field returned is the one to free, as Load may have exchanged
                               // the one passed in.
                               kq_field_free(kq_winbox_field(start, "Field editor", nullptr, -1, -1));
                           }};
    // The ground generator's close is both a command and its way of leaving: with the work saved,
    // the second try already closes the window, and as its leaving list is empty one question is
    // expected in total.
    const WorkCommand commands[] = {
        {quill, "Load", [](QuillWindowDesk& d) { d.on(315, 208, true).menu(0, 4); }},
        {quill, "New picture", [](QuillWindowDesk& d) { d.on(315, 208, true).menu(0, 0); }, "Delete current picture?"},
        {sound, "New", [](QuillWindowDesk& d) { d.on(267, 163, true).menu(0, 0); }},
        {sound, "Load", [](QuillWindowDesk& d) { d.on(267, 163, true).menu(0, 1); }},
        {graph, "New", [](QuillWindowDesk& d) { d.bar(0, 0); }},
        {graph, "Load", [](QuillWindowDesk& d) { d.bar(0, 1); }},
        {resource, "New", [](QuillWindowDesk& d) { d.bar(0, 0); }},
        {resource, "Load", [](QuillWindowDesk& d) { d.bar(0, 1); }},
        {builder, "New", [](QuillWindowDesk& d) { d.on(317, 207, true).menu(0, 0); }},
        {builder, "Load", [](QuillWindowDesk& d) { d.on(317, 207, true).menu(0, 1); }},
        {builder, "Import bitmap", [](QuillWindowDesk& d) { d.on(317, 207, true).menu(0, 4); }},
        {builder, "Close", [](QuillWindowDesk& d) { d.on(317, 207, true).menu(0, 7); }},
        {ground, "Load", [](QuillWindowDesk& d) { d.on(156, 104).press(110, 91); }},
        {ground, "the window's close", [](QuillWindowDesk& d) { d.on(156, 104).close(); }},
        {text, "Load", [](QuillWindowDesk& d) { d.on(311, 210, true).menu(0, 2); }},
        {text, "New", [](QuillWindowDesk& d) { d.on(311, 210, true).menu(0, 0); },
         "Warning, all current text will be erased, do you want to continue?"},
        {field, "Load", [](QuillWindowDesk& d) { d.on(307, 224).press(285, 164); }},
        {field, "Clear all", [](QuillWindowDesk& d) { d.on(307, 224).press(112, 212); }},
    };
    // Every command gets a fresh run of its editor, with new records, dialogs and desk, so an
    // earlier replacement cannot hide a fault in a later one.
    for (const WorkCommand& c : commands) {
        SCOPED_TRACE(std::string(c.editor.kind) + " " + c.name);
        const std::string kept = std::string("kept.") + c.editor.extension;
        // The command over the start document, which holds unsaved work: asked, and cancelled; the
        // work saved, the command again, and the editor left.
        work_asked = {{}, {}, {-1}};
        // The path is for the save. Its name differs from the start file's, which leaves both
        // files on disk to be compared at the end.
        quill_dialogs.paths = {kept};
        QuillWindowDesk desk;
        // This first try has to come before the save: it meets the unsaved work and uses up the
        // single -1. Later questions find no answer waiting and get Ok.
        c.choose(desk);
        c.editor.saveas(desk);
        // The same command again, now over saved work, and nothing stops it. What it leaves in the
        // editor must not count as unsaved either, or leaving would add a work question to the
        // list.
        c.choose(desk);
        c.editor.leave(desk);
        kq_test_script(desk.lines());
        c.editor.run();

        const std::string asked = c.ownquestion ? c.ownquestion : work_question(c.editor.kind);
        // For the picture's Load this becomes the work question, then "Do you want to quit
        // Quillora?". For New picture it becomes "Delete current picture?" twice, then the same
        // quit question.
        std::vector<std::string> expected{asked};
        if (c.ownquestion) expected.push_back(c.ownquestion);
        expected.insert(expected.end(), c.editor.leaving.begin(), c.editor.leaving.end());
        EXPECT_EQ(work_asked.questions, expected);
        // Stops the test when nothing was asked, because front() on an empty vector is undefined.
        ASSERT_FALSE(work_asked.running.empty());
        EXPECT_EQ(work_asked.running.front(), std::string(c.editor.kind) + " not saved\n") << "the running work";
        // The save came after the Cancel, so equal files show that the cancelled command left the
        // document untouched. Comparing inside EXPECT_TRUE keeps the raw bytes out of a failure
        // message.
        EXPECT_TRUE(bytes(kept) == bytes(std::string("start.") + c.editor.extension)) << "the work kept, then saved";
        EXPECT_EQ(kq_savedwork_running(), "") << "nothing runs once the editor is left";
    }
}

// The ground generator's generation replaces the level editor's scene: asked first when its work
// would be lost; cancelled, the scene stays.
TEST_F(KqKestruneWork, TheGroundGeneratorAsksBeforeReplacingAnUnsavedScene)
{
    // Nothing to set up; only the cleanup matters. It frees the scene the last case left and
    // clears the pointer and file name, so no later test finds them.
    use([] {}, [] {
        kq_scn3d_free(kq_baseed_getptrscn3d());
        kq_baseed_setptrscn3d(nullptr);
        ptr_tbaseed.scn3dfilename[0] = '\0';
    });
    struct Case {
        const char* what;
        bool saved;
        std::vector<std::string> questions;
        bool replaced;
    };
    const Case cases[] = {
        {"unsaved", false, {work_question("Scene")}, false},
        {"saved", true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases the scene of the case before; after the cancelled case that is still the one
        // made here.
        kq_scn3d_free(kq_baseed_getptrscn3d());
        kq_tscn3d* scene = kq_scn3d_new();
        kq_baseed_setptrscn3d(scene);
        // An unsaved scene has no file name and no file. The saved one has both, and its file is
        // written from the very scene the editor holds.
        kq_str_copy(ptr_tbaseed.scn3dfilename, c.saved ? "held.scn" : "");
        if (c.saved) kq_scn3d_save(scene, "held.scn");
        work_asked = {};
        // Cancels the question about the scene. With the scene saved that question does not come,
        // so a -1 would go to the question at the close and cancel that instead.
        if (!c.saved) work_asked.answers = {-1};
        // A new picture gives the generator unsaved work of its own, which is why the close asks
        // in both cases.
        kq_groundgenerator_setbitmapheight(work_picture("height"));
        QuillWindowDesk desk;
        desk.on(156, 104).press(1, 91).close();
        kq_test_script(desk.lines());
        kq_groundgenerator_launch();
        // A copy, since the cases are const. The close's question goes last because the script
        // presses for the generation before it closes the window.
        std::vector<std::string> questions = c.questions;
        questions.push_back(work_question("Ground generator")); // the close over its unsaved picture
        EXPECT_EQ(work_asked.questions, questions);
        // Compares addresses only; after a replacement the old scene must not be read through this
        // pointer.
        EXPECT_EQ(kq_baseed_getptrscn3d() != scene, c.replaced);
        // The ground has no file of its own: a save asks for one, never writes over the old scene's.
        if (c.replaced) {
            EXPECT_STREQ(ptr_tbaseed.scn3dfilename, "");
        }
    }
}

} // namespace
