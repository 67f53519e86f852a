// Documents opened by their extension: which names are taken, the first field as the name, scripts
// loaded from their own directory under the name up to the first dot, a project left to the
// desktop with an empty command line, pictures fitted to the screen, and scenes, worlds, levels and
// sounds opened in their views and a video played, from files the engine's writers made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_drawmode.h"
#include "engine/editor/kq_kestrune_command.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "platform/vi.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/engine/sound/kq_videostream_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_inputscript.h"

namespace {

std::vector<std::string> command_edited; // first line of each text document the editor was given

int command_editorhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* document = static_cast<kq_twbtexteditor*>(kq_plugin_callbackgetvoidparameter(1));
    char* text = nullptr;
    kq_winbox_texteditorgetline(document, &text, nullptr, nullptr, 0);
    command_edited.emplace_back(text != nullptr ? text : "");
    return 0;
}

// The frames presented, and the last of them.
struct CommandFrames {
    int count = 0;
    KqPicture last;
};
CommandFrames command_frames;

void command_keepframe()
{
    ++command_frames.count;
    VIHostReadFrame(command_frames.last.rgb, &command_frames.last.width, &command_frames.last.height);
}

// The played level asks to quit in its first frame.
int command_quithook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_base_setflagquit(main_tbase, 1);
    return 0;
}

std::vector<std::string> consolelines()
{
    std::vector<std::string> lines;
    char row[80];
    int color = 0;
    for (int n = 0; n < 500; ++n) {
        kq_console_getline(n, row, &color);
        if (row[0] != 0) lines.emplace_back(row);
    }
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

class KqKestruneCommand : public KqKestruneTest {
protected:
    void SetUp() override
    {
        KqKestruneTest::SetUp();
        command_edited.clear();
        kq_plugin_callbackinsert("kq_winbox_texteditorcb", command_editorhook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
        kq_console_cleartext();
        command_frames = {};
        VIHostSetPresentHook(command_keepframe);
        use([] {}, [] { VIHostSetPresentHook(nullptr); });
    }

    // A picture outlined in white, its quarters red, green, blue and yellow, written by the
    // engine's writer of its extension.
    static void writepicture(const char* name, int sizex, int sizey)
    {
        kq_tbitmap* picture = kq_bitmap_create(name, sizex, sizey, 32);
        const int hx = sizex / 2, hy = sizey / 2;
        auto box = [picture](int x, int y, int w, int h, int r, int g, int b) {
            kq_bitmap_drawbox(picture, x, y, w, h, 255, r, g, b, KQ_DRAW_FLAT, 255, 255, 255, 255);
        };
        box(0, 0, sizex, sizey, 255, 255, 255);
        box(1, 1, hx - 1, hy - 1, 255, 0, 0);
        box(hx, 1, sizex - hx - 1, hy - 1, 0, 255, 0);
        box(1, hy, hx - 1, sizey - hy - 1, 0, 0, 255);
        box(hx, hy, sizex - hx - 1, sizey - hy - 1, 255, 255, 0);
        kq_bitmap_saveall(picture, name);
        kq_bitmap_free(picture);
    }
};

TEST_F(KqKestruneCommand, OnlyListedExtensionsOfExistingFilesAreTaken)
{
    home.write("notes.txt", "lower\n");
    home.write("NOTES2.TXT", "capitals\n");
    home.write("code.Cpp", "mixed\n");
    home.write("pic.tgax", "not a picture\n");
    home.write("plain.bin", "bytes\n");
    home.write("empty.txt", "");
    struct Case {
        const char* line;
        int result;
    };
    for (const Case& c : {Case{"notes.txt", 1}, Case{"NOTES2.TXT", 1}, Case{"code.Cpp more words", 1},
                          Case{"pic.tgax", 0}, Case{"plain.bin", 0}, Case{"empty.txt", 0}, Case{"missing.txt", 0},
                          Case{"", 0}})
        EXPECT_EQ(kq_kestrune_command(c.line), c.result) << c.line;
    EXPECT_EQ(command_edited, (std::vector<std::string>{"lower", "capitals", "mixed"}));
}

// Outside console mode the script is loaded in its directory under the name up to its first dot.
TEST_F(KqKestruneCommand, AScriptRunsFromItsDirectoryUnderItsShortName)
{
    ASSERT_EQ(kq_file_createdirectory("scripts"), 0);
    home.write("scripts/a.zad", "label main\r\nend 1\r\n");
    home.write("scripts/a.b.zad", "label main\r\nthis does not compile(\r\n");
    EXPECT_EQ(kq_kestrune_command("scripts/a.b.zad"), 1);
    const std::vector<std::string> lines = consolelines();
    EXPECT_TRUE(has(lines, "Executing...")) << "a.zad ran";
    EXPECT_TRUE(has(lines, "Operations done."));
    EXPECT_FALSE(has(lines, "Errors found!"));
}

TEST_F(KqKestruneCommand, AScriptWithoutMainStillReports)
{
    home.write("nomain.zad", "label other\r\nend 1\r\n");
    EXPECT_EQ(kq_kestrune_command("nomain.zad"), 1);
    const std::vector<std::string> lines = consolelines();
    EXPECT_TRUE(has(lines, "Executing..."));
    EXPECT_TRUE(has(lines, "Operations done."));
}

// The project is left to the desktop: 0, and an empty command line.
TEST_F(KqKestruneCommand, AProjectReturnsZeroAndClearsTheCommandLine)
{
    home.write("game.prj", "not read here");
    kq_sys_setcommandline("game.prj");
    kq_baseed_setptrbase(nullptr); // no level open: the project's close frees the open one
    use([] {}, [this] { kq_baseed_setptrbase(level); });
    EXPECT_EQ(kq_kestrune_command("game.prj"), 0);
    EXPECT_STREQ(kq_sys_getcommandline(), "");
}

// The picture keeps its top-left corner: a larger one loses what passes the right and bottom
// edges (its outline shows only at the left and top), a smaller one stands whole on black. A click
// ends the view.
TEST_F(KqKestruneCommand, APictureIsCutAtTheScreensEdgesOrShownOnBlack)
{
    struct Case {
        const char* name;
        int sizex, sizey;
        const char* golden;
    };
    for (const Case& c : {Case{"large.tga", 800, 600, "editor/kestrune_picture_large"},
                          Case{"small.qlx", 240, 160, "editor/kestrune_picture_small"}}) {
        writepicture(c.name, c.sizex, c.sizey);
        QuillDesk desk;
        desk.hold(600, 440, "none", 3);
        const uint32_t pressed = desk.frame();
        desk.click(600, 440);
        kq_test_script(desk.lines());
        command_frames = {};
        EXPECT_EQ(kq_kestrune_command(c.name), 1) << c.name;
        EXPECT_EQ(KPADHostGetFrame(), pressed) << c.name << ": the view ended at the click";
        EXPECT_TRUE(kq_matchesgolden(command_frames.last, c.golden)) << c.name;
    }
}

// Headless with nothing more to answer, the view waits the toolkit's patience and gives up, as
// every toolkit wait does, rather than waiting for a click for ever.
TEST_F(KqKestruneCommand, APictureViewEndsWhenNobodyAnswers)
{
    writepicture("still.gif", 64, 48);
    EXPECT_EQ(kq_kestrune_command("still.gif"), 1);
    EXPECT_GE(command_frames.count, KQ_WINBOX_PATIENCE);
    const uint8_t* corner = command_frames.last.at(10, 10);
    EXPECT_EQ(std::vector<int>(corner, corner + 3), (std::vector<int>{248, 0, 0})) << "the picture was shown";
}

// Scenes and worlds open in their test views (left with Escape) and a level is played (it quits
// in its first frame), each from a file its writer made; only the first field of the line names
// the file. A damaged file of each kind is not handled and shows nothing.
TEST_F(KqKestruneCommand, ScenesWorldsAndLevelsOpenInTheirViews)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_createsphere(scene, "Ball", 8, 0, 12, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f, 100.0f);
    kq_scn3d_save(scene, "ball.scn");
    kq_scn3d_free(scene);
    kq_world3d_save(kq_base_getworld3d(level), "room.wld", nullptr);
    kq_base_save(level, "room.bse");
    for (const char* damaged : {"bad.scn", "bad.wld", "bad.bse"}) home.write(damaged, "not a document of its kind");
    kq_plugin_callbackinsert("kq_base_managecb", command_quithook);
    struct Case {
        const char* line;
        int result;
    };
    for (const Case& c : {Case{"ball.scn", 1}, Case{"room.wld", 1}, Case{"room.bse extra words", 1}, Case{"bad.scn", 0},
                          Case{"bad.wld", 0}, Case{"bad.bse", 0}}) {
        kq_test_script("0-999 desk pointer 320 240\n10 desk keys 27\n");
        command_frames = {};
        EXPECT_EQ(kq_kestrune_command(c.line), c.result) << c.line;
        if (c.result == 1)
            EXPECT_GT(command_frames.count, 0) << c.line;
        else
            EXPECT_EQ(command_frames.count, 0) << c.line;
    }
}

// A video made by the engine's writer plays to its end: every one of its frames is presented.
TEST_F(KqKestruneCommand, AVideoPlaysToItsEnd)
{
    const KqMovie movie;
    use([] {}, [] { kq_filememory_uninstall("clip.vid"); });
    kq_writemovie("clip.vid", movie);
    EXPECT_EQ(kq_kestrune_command("clip.vid"), 1);
    EXPECT_GE(command_frames.count, movie.frames);
}

// A sound opens in the sound editor; headless with nothing more to answer its window gives up and
// the editor asks to quit.
TEST_F(KqKestruneCommand, ASoundOpensInTheSoundEditor)
{
    kq_tsound* sound = kq_sound_create("beep", 8000, 0, 400);
    kq_sound_savewav(sound, "beep.wav");
    kq_sound_free(sound);
    home.write("bad.snd", "not a sound");
    EXPECT_EQ(kq_kestrune_command("bad.snd"), 0);
    EXPECT_TRUE(quill_dialogs.asked.empty());
    EXPECT_EQ(kq_kestrune_command("beep.wav"), 1);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"Do you want to quit sound editor?"});
}

} // namespace
