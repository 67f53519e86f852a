// The paint program's whole-picture operations: new picture and the two resizes through the value
// editors, the load and save dialogs with plug-in extensions, backups and crunch levels in the
// writable host folder, shifting the content, dragging the view and the media viewer.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/sound/kq_sound.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Runs the paint program's whole-picture commands and checks three things after each: the picture
// and file name in ptr_tquill, the files written to a temporary folder, and the prompts logged in
// quill_dialogs. Answers are queued in quill_dialogs before the command, by kind: values, paths,
// lists and requests; an empty queue means the offered value is kept or the dialog cancelled. The
// two plug-in hooks hand back extensions through callback parameter 1. The last two tests instead
// script pointer and buttons by frame number, so their input must be set before the command starts
// its loop.
void* quill_xyzplugin(kq_tgelcontainer*, kq_tplugin*)
{
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(0), nullptr);
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), "xyz");
    return nullptr;
}

// An extension filling the whole buffer the plug-in is given.
void* quill_longplugin(kq_tgelcontainer*, kq_tplugin*)
{
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), std::string(KQ_STR_MAXLENGTH, 'e').c_str());
    return nullptr;
}

class KqQuillFile : public KqQuillTest {
protected:
    // Declared before host, so it is destroyed after it: the folder outlives the driver that works
    // in it.
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;

    void SetUp() override
    {
        KqQuillTest::SetUp();
        // The driver is created and released through use, so its release is paired with its
        // creation and no test has to do it.
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
    }

    // The picture a file holds at that depth, as pixels (empty when it cannot be read).
    static std::vector<uint32_t> filepixels(const char* path, int bits)
    {
        kq_tbitmap* picture = kq_bitmap_loadall(path);
        if (!picture) return {};
        // Level 0 unpacks the picture first, so that the conversion and the pixel reads work on
        // plain pixels. The conversion then gives the file's picture the depth of the one it is
        // compared with.
        kq_bitmap_crunch(picture, 0);
        kq_bitmap_convert(picture, bits);
        std::vector<uint32_t> values = pixels(picture);
        kq_bitmap_free(picture);
        return values;
    }
};

TEST_F(KqQuillFile, NewPictureAsOfferedIsTheScreenSizedQuillAndUndoBringsTheOldOneBack)
{
    start(pattern(5, 4, 24));
    const std::vector<uint32_t> old = pixels(ptr_tquill.picture);
    kq_str_copy(ptr_tquill.filename, "old.tga");
    kq_quill_newpicture();
    // No values are queued, so each prompt keeps what it offers, and the log shows those offers:
    // 640, 480 and the depth 24.
    EXPECT_EQ(quill_dialogs.modifies,
              (std::vector<std::string>{"Bitmap size x 640", "Bitmap size y 480", "Bitmap bit per pixel 24"}));
    kq_tbitmap* made = ptr_tquill.picture;
    EXPECT_STREQ(kq_bitmap_getname(made), "Quill");
    EXPECT_EQ(std::make_tuple(kq_bitmap_getsizex(made), kq_bitmap_getsizey(made), kq_bitmap_getbitpixel(made)),
              std::make_tuple(640, 480, 24));
    EXPECT_STREQ(ptr_tquill.filename, "");
    // One undo step must bring back the file name along with the picture, or a later Save would go
    // to the wrong file.
    kq_quill_undo();
    EXPECT_EQ(pixels(ptr_tquill.picture), old);
    EXPECT_STREQ(ptr_tquill.filename, "old.tga");
}

TEST_F(KqQuillFile, SetSizeCropsOrExtendsAndChangeSizeResamples)
{
    start(pattern(4, 3, 32));
    const std::vector<uint32_t> old = pixels(ptr_tquill.picture);
    const auto oldat = [&](int x, int y) { return old[static_cast<size_t>(y * 4 + x)]; };

    // The answers are taken in the order the prompts come: width, height, bits per pixel.
    quill_dialogs.values = {6, 5, 32};
    kq_quill_setsize();
    ASSERT_EQ(std::make_tuple(kq_bitmap_getsizex(ptr_tquill.picture), kq_bitmap_getsizey(ptr_tquill.picture)),
              std::make_tuple(6, 5));
    // Old pixels keep their place at the top left and the added ones are 0: (3, 2) is the last old
    // pixel, while (4, 2) and (3, 3) are new.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.picture, x, y), x < 4 && y < 3 ? oldat(x, y) : 0u) << x << y;

    kq_quill_undo();
    kq_quill_changesize(); // the same size offered and kept
    EXPECT_EQ(pixels(ptr_tquill.picture), old);

    quill_dialogs.values = {8, 6, 16};
    kq_quill_changesize();
    EXPECT_EQ(kq_bitmap_getbitpixel(ptr_tquill.picture), 16);
    kq_tbitmap* expected = kq_bitmap_create("expected", 8, 6, 32);
    // Exactly double the size, so each old pixel becomes a 2 by 2 block; (7, 5), for example,
    // comes from (3, 2).
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) kq_bitmap_setrawpixel(expected, x, y, oldat(x / 2, y / 2));
    // The expected picture is enlarged at 32 bits and then converted by the same routine, so the
    // colour lost at 16 bits is the same on both sides.
    kq_bitmap_convert(expected, 16);
    EXPECT_EQ(pixels(ptr_tquill.picture), pixels(expected));
    kq_bitmap_free(expected);
}

TEST_F(KqQuillFile, LoadListsPluginExtensionsAndKeepsTheFileNameOnCancelOrFailure)
{
    start(pattern(2, 2));
    kq_str_copy(ptr_tquill.filename, "kept.qlx");
    kq_plugin_callbackinsert("kq_bitmap_extensionload", quill_xyzplugin);
    // No path is queued, which acts as a cancel: the list has been shown, with the plug-in's xyz
    // at its end, but nothing is loaded.
    EXPECT_EQ(kq_quill_load(), nullptr);
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{"qlx,qly,tga,bmp,dds,gif,iff,lbm,pcx,txc,xyz"}));
    EXPECT_STREQ(ptr_tquill.filename, "kept.qlx");

    kq_bitmap_save(ptr_tquill.picture, "p.qlx");
    // One path for each of the two loads below: the first file exists, the second does not.
    quill_dialogs.paths = {"p.qlx", "missing.tga"};
    kq_tbitmap* loaded = kq_quill_load();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(pixels(loaded), pixels(ptr_tquill.picture));
    EXPECT_STREQ(ptr_tquill.filename, "p.qlx");
    // Load hands the picture back without putting it in the record, so the caller frees it.
    kq_bitmap_free(loaded);
    EXPECT_EQ(kq_quill_load(), nullptr);
    EXPECT_STREQ(ptr_tquill.filename, "p.qlx") << "a file that does not load leaves the file name";
}

// A native file keeps no palette beyond 8 bits: loaded for editing, the picture offers the colour
// cube of a new one in the palette bar, not 256 black cells.
TEST_F(KqQuillFile, APictureLoadedForEditingOffersTheColourCubeOfANewOne)
{
    kq_tbitmap* fresh = kq_bitmap_create("fresh", 3, 2, 24);
    // The palette is copied out because the pointer leads into the bitmap, which is freed two
    // lines on.
    const std::vector<uint8_t> cube(kq_bitmap_getptrpalette(fresh), kq_bitmap_getptrpalette(fresh) + KQ_BITMAP_PALETTESIZE);
    kq_bitmap_save(fresh, "p.qlx");
    kq_bitmap_free(fresh);
    start(pattern(2, 2, 24));
    quill_dialogs.paths = {"p.qlx"};
    // The test goes through the button's action, since that is what puts the loaded picture into
    // the record; kq_quill_load only returns it. Rows may have no button text, hence the null
    // check before the comparison.
    const auto load = std::find_if(kq_quill_actions, kq_quill_actions + kq_quill_nbaction, [](const kq_tquillaction& row) {
        return row.button && std::strcmp(row.button, "Load") == 0;
    });
    ASSERT_NE(load, kq_quill_actions + kq_quill_nbaction);
    load->action();
    // A width of 3 shows that the file replaced the 2 by 2 picture, so the palette read next is
    // the loaded one's.
    ASSERT_EQ(kq_bitmap_getsizex(ptr_tquill.picture), 3);
    const uint8_t* palette = kq_bitmap_getptrpalette(ptr_tquill.picture);
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + KQ_BITMAP_PALETTESIZE), cube);
}

// A picture still bearing a new picture's name, or none, takes its file's name when saved as one or
// loaded from one (a file written before, holding the new picture's name, too); a name the user
// gave stays.
TEST_F(KqQuillFile, APictureNamedAsANewOneTakesItsFilesName)
{
    struct Case {
        const char* name;
        const char* path;
        const char* named;
    };
    // The file name without its extension becomes the picture's name, except for "Hero", which
    // stays although its file is called hero2.
    const Case cases[] = {{KQ_QUILL_NEWNAME, "red.qlx", "red"}, {"", "blue.qlx", "blue"}, {"Hero", "hero2.qlx", "Hero"}};
    for (const Case& c : cases) {
        start(pattern(4, 4, 24));
        kq_bitmap_setname(ptr_tquill.picture, c.name);
        // The path is queued twice, once for Save as and once for the load after it.
        quill_dialogs.paths = {c.path, c.path};
        kq_quill_saveas(ptr_tquill.picture);
        EXPECT_STREQ(kq_bitmap_getname(ptr_tquill.picture), c.named) << c.path;
        kq_tbitmap* loaded = kq_quill_load();
        ASSERT_NE(loaded, nullptr) << c.path;
        EXPECT_STREQ(kq_bitmap_getname(loaded), c.named) << c.path;
        kq_bitmap_free(loaded);
    }
    kq_tbitmap* old = kq_bitmap_create(KQ_QUILL_NEWNAME, 2, 2, 24);
    // Written directly, without the paint program's Save as, so the file really holds the new
    // picture's name and the renaming has to happen on load.
    kq_bitmap_save(old, "old.qlx");
    kq_bitmap_free(old);
    quill_dialogs.paths = {"old.qlx"};
    kq_tbitmap* loaded = kq_quill_load();
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(loaded), "old");
    kq_bitmap_free(loaded);
}

TEST_F(KqQuillFile, ExtensionListsAreCutAtTheirBuffer)
{
    kq_plugin_callbackinsert("kq_bitmap_extensionsave", quill_longplugin);
    char list[KQ_STR_BUFFERSIZE];
    kq_quill_extensionlist(list, "qlx", "kq_bitmap_extensionsave");
    // The buffer holds KQ_STR_MAXLENGTH characters and the terminator. "qlx," takes four of them,
    // so the last four of the plug-in's letters are cut.
    EXPECT_EQ(std::string(list), "qlx," + std::string(KQ_STR_MAXLENGTH - 4, 'e'));
}

TEST_F(KqQuillFile, SaveBacksTheFileUpAndWritesItWithoutAskingALevel)
{
    kq_tbitmap* old = pattern(3, 3, 24);
    kq_bitmap_saveall(old, "a.tga");
    // The bytes are read before the save replaces the file, so the backup can be compared byte for
    // byte and not just as a picture.
    const std::string oldbytes = home.read("a.tga");
    kq_bitmap_free(old);
    start(pattern(5, 2, 24));
    kq_bitmap_drawpixel(ptr_tquill.picture, 0, 0, 255, 1, 2, 3, 0, 255, 255, 255, 255);
    kq_str_copy(ptr_tquill.filename, "a.tga");
    kq_quill_save(ptr_tquill.picture);
    EXPECT_EQ(home.read("a.tga.bak"), oldbytes);
    EXPECT_EQ(filepixels("a.tga", 24), pixels(ptr_tquill.picture));
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{});
}

// Every Save of the asset editors that backs a file up before it replaces it (the paint program's,
// the sound editor's, the graph editor's, Save and Save as) asks first when the backup could not be
// made (here a folder has the backup's name): "Cancel" keeps the file as it was, "Ok" replaces it.
TEST_F(KqQuillFile, AnEditorSaveWhoseBackupFailedAsksBeforeReplacingTheFile)
{
    use(kq_sound_install, kq_sound_uninstall);
    start(pattern(5, 2, 24));
    kq_tsound* sound = kq_sound_create("sound", 8000, 0, 16);
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_insertnode(graph);
    // The rows capture sound and graph as plain pointers, so both must live until the loop over
    // the rows is done.
    const std::tuple<const char*, const char*, std::function<void()>> saves[] = {
        {"paint save", "a.tga", [] { kq_quill_save(ptr_tquill.picture); }},
        {"paint save as", "b.tga", [] { kq_quill_saveas(ptr_tquill.picture); }},
        {"sound save", "a.wav", [sound] { kq_sound_editorsave(sound); }},
        {"sound save as", "b.wav", [sound] { kq_sound_editorsaveas(sound); }},
        {"graph save", "a.grp", [graph] { kq_grapheditor_editorsave(graph); }},
    };
    const std::string question = "No backup made, do you want to save anyway?";
    for (const auto& [what, name, save] : saves) {
        SCOPED_TRACE(what);
        home.write(name, "old bytes");
        std::filesystem::create_directory(home.path() + "/" + name + ".bak");
        // Cancel (-1) comes first because it must leave "old bytes" in place, which the "Ok" pass
        // (0) then needs in order to show a replacement.
        for (int answer : {-1, 0}) {
            // The name goes into all three editors' path fields, so a row finds its file whichever
            // editor it drives. The Save as rows take it from the queued path instead.
            for (char* file : {ptr_tquill.filename, ptr_tglobalsound.editorpath, ptr_tglobalgrapheditor}) kq_str_copy(file, name);
            quill_dialogs = {};
            quill_dialogs.paths = {name};
            quill_dialogs.requests = {answer};
            save();
            // Only this question is counted, since Save as also logs its extension list.
            EXPECT_EQ(std::count(quill_dialogs.asked.begin(), quill_dialogs.asked.end(), question), 1);
            EXPECT_EQ(home.read(name) == "old bytes", answer == -1) << answer;
        }
    }
    kq_grapheditor_free(graph);
    kq_sound_free(sound);
}

// A file chosen in Save as over an existing one keeps that one as a backup, as Save does.
TEST_F(KqQuillFile, SaveAsOverAFileKeepsItAsBak)
{
    kq_tbitmap* old = pattern(3, 3, 24);
    kq_bitmap_saveall(old, "d.tga");
    const std::string oldbytes = home.read("d.tga");
    kq_bitmap_free(old);
    start(pattern(5, 2, 24));
    quill_dialogs.paths = {"d.tga"};
    kq_quill_saveas(ptr_tquill.picture);
    EXPECT_EQ(home.read("d.tga.bak"), oldbytes);
    EXPECT_EQ(filepixels("d.tga", 24), pixels(ptr_tquill.picture));
}

TEST_F(KqQuillFile, SaveAsQlxAsksTheCrunchLevelAndCancelTakesTheEngines)
{
    start(pattern(16, 8, 32));
    struct Case {
        const char* path;
        std::deque<int> choice;
        int method;
    };
    // The capital extension must be recognised as qlx too. The second case queues no choice, so
    // the level list is cancelled and the engine's own setting from kq_sys_getpack is expected.
    for (const Case& c : {Case{"b.QLX", {2}, 2}, Case{"c.qlx", {}, kq_sys_getpack()}}) {
        quill_dialogs.asked.clear();
        quill_dialogs.paths = {c.path};
        quill_dialogs.lists = c.choice;
        kq_quill_saveas(ptr_tquill.picture);
        // Twelve entries are the extension list and the eleven levels 0 to 10, so level n stands
        // at index n + 1.
        ASSERT_EQ(quill_dialogs.asked.size(), 12u) << c.path;
        EXPECT_EQ(quill_dialogs.asked[0], "qlx,qly,txc,tga,gif");
        EXPECT_EQ(quill_dialogs.asked[1], "Crunch level 0");
        EXPECT_EQ(quill_dialogs.asked[6], "Crunch level 5 (default)");
        EXPECT_EQ(quill_dialogs.asked[11], "Crunch level 10");
        kq_tbitmap* saved = kq_bitmap_load(c.path);
        ASSERT_NE(saved, nullptr) << c.path;
        EXPECT_EQ(kq_bitmap_getcrunch(saved), c.method) << c.path;
        kq_bitmap_free(saved);
        EXPECT_EQ(filepixels(c.path, 32), pixels(ptr_tquill.picture)) << c.path;
        EXPECT_STREQ(ptr_tquill.filename, c.path);
        EXPECT_EQ(kq_bitmap_getcrunch(ptr_tquill.picture), 0) << "the picture itself stays unpacked";
    }
}

TEST_F(KqQuillFile, ACancelledSaveAsWritesNothingAndSaveWithoutAFileAsksForOne)
{
    start(pattern(2, 2));
    kq_str_copy(ptr_tquill.filename, "never.tga");
    kq_quill_saveas(ptr_tquill.picture);
    kq_quill_save(ptr_tquill.picture); // the file does not exist: save as
    kq_quill_save(nullptr);
    kq_quill_saveas(nullptr);
    // Two lists for four calls: the cancelled Save as and the Save whose file does not exist ask
    // once each, while the two null pictures ask nothing.
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{"qlx,qly,txc,tga,gif", "qlx,qly,txc,tga,gif"}));
    EXPECT_STREQ(ptr_tquill.filename, "never.tga");
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST_F(KqQuillFile, ShiftingTheContentWrapsAroundTheEdges)
{
    start(pattern(10, 4, 24));
    const std::vector<uint32_t> old = pixels(ptr_tquill.picture);
    kq_tbitmap* original = kq_bitmap_copy(ptr_tquill.picture);
    struct Case {
        int dx, dy;
    };
    // Every case starts from fresh copies, so the shifts do not add up. The step reads from work
    // and writes into the record's picture, and work can go as soon as it returns.
    for (Case c : {Case{3, 0}, Case{-4, 0}, Case{0, 1}, Case{9, -3}}) {
        kq_bitmap_free(ptr_tquill.picture);
        ptr_tquill.picture = kq_bitmap_copy(original);
        kq_tbitmap* work = kq_bitmap_copy(original);
        kq_quill_shiftpicturestep(work, c.dx, c.dy);
        kq_bitmap_free(work);
        // The pixel at (x, y) comes from (x - dx, y - dy); adding the size once keeps the
        // remainder from going negative. For the shift (9, -3), (0, 0) comes from column (0 - 9 +
        // 10) % 10 = 1 and row (0 + 3 + 4) % 4 = 3.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.picture, x, y),
                          old[static_cast<size_t>(((y - c.dy + 4) % 4) * 10 + (x - c.dx + 10) % 10)])
                    << c.dx << " " << c.dy << " at " << x << "," << y;
    }
    kq_bitmap_free(original);
    // A shift is held to one less than the size either way, so 25 over 10 pixels becomes 9.
    EXPECT_EQ(kq_quill_clampshift(25, 10), 9);
    EXPECT_EQ(kq_quill_clampshift(-25, 10), -9);
    EXPECT_EQ(kq_quill_clampshift(3, 10), 3);
}

TEST_F(KqQuillFile, ShiftViewFollowsTheLeftDragAndEndsOnlyOnAFreshRightPress)
{
    start(pattern(1000, 800, 24));
    // Script lines carry absolute frame numbers, so they are counted from the current frame, with
    // a few frames left for the tool to start.
    const uint32_t f = KPADHostGetFrame() + 3;
    const auto at = [&](int frame, const char* rest) { return std::to_string(f + frame) + " desk " + rest + "\n"; };
    // The pointer stays where a frame's line puts it; a frame without a line leaves it centred.
    script(at(-1, "pointer 100 100") + at(0, "pointer 100 100 buttons left") + at(1, "pointer 90 95 buttons left") +
           at(2, "pointer 90 95 buttons left right") + at(3, "pointer 80 90 buttons left") +
           at(4, "pointer 80 90") + at(5, "pointer 80 90") + at(6, "pointer 80 90 buttons right"));
    kq_quill_shiftview();
    // The right press at f + 2 came with the left button held and must not end the drag; only the
    // one at f + 6 does.
    EXPECT_GE(KPADHostGetFrame(), f + 6);
    // The view moves against the pointer, as if the picture were pulled along: from (100, 100) to
    // (80, 90) gives 20 and 10.
    EXPECT_EQ(ptr_tquill.viewx, 20);
    EXPECT_EQ(ptr_tquill.viewy, 10);
}

TEST_F(KqQuillFile, TheMediaViewerShowsNothingForAnEmptyPathAndClosesOnCancel)
{
    start(pattern(2, 2));
    script(press(4, centredx(204, 8), centredy(71, 122)) + press(8, centredx(204, 356), centredy(71, 122)));
    kq_quill_viewpict();
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{});
    EXPECT_GE(KPADHostGetFrame(), 8u);
    // The upper bound shows that the second press, at frame 8, closed the viewer, and not the
    // patience limit running out.
    EXPECT_LT(KPADHostGetFrame(), 8u + KQ_WINBOX_PATIENCE);
}

} // namespace
