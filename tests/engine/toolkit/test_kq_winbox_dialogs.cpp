// The standard dialogs, the render-mode choosers and the material dialog, used through the desk as a
// user would; the progress window and the system dialog as golden frames.
#include "engine/toolkit/kq_winbox_dialog.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/editor/kq_baseed_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/toolkit/kq_material3d_edit.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_zadasm.h"

namespace {

class WinboxDialogs : public KqWinboxTest {
protected:
    KqTempDir frames;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        use([] {}, kq_winbox_freeselect);
        use([] {}, kq_plugin_callbackfree);
    }

    // The script machine, for the dialogs' script names.
    void usescripts()
    {
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // A press on content pixel (x, y) of a centred window of sizex x sizey units.
    static std::string at(int frame, int sizex, int sizey, int x, int y)
    {
        return press(frame, centredx(sizex, x), centredy(sizey, y));
    }
    // Keys come one a frame from the frame they are typed in.
    static std::string type(int frame, const std::string& text)
    {
        return std::to_string(frame) + " desk type \"" + text + "\"\n";
    }
    static std::string keys(int frame, int key) { return std::to_string(frame) + " desk keys " + std::to_string(key) + "\n"; }

    // The only frame presented while the folder was set.
    KqPicture presented(const std::function<void()>& draw)
    {
        EXPECT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
        draw();
        VIHostSetFrameFolder(nullptr);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(frames.path())) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        return names.empty() ? KqPicture{} : kq_readpng(names.front());
    }

    // Which of a centred request's eight text rows hold ink (their upper cells: the last row's foot
    // lies on the box's edge).
    static std::vector<bool> inkedrows(const KqPicture& shown)
    {
        const int x = centredx(286, 4) + 3, y = centredy(72, 4) + 3, ch = kq_winbox_getfontsizey(1);
        auto inked = [&](int row) {
            for (int py = y + row * ch; py < y + row * ch + ch - 4; ++py)
                for (int px = x; px < x + 60 * 8; ++px)
                    if (*std::min_element(shown.at(px, py), shown.at(px, py) + 3) < 160) return true;
            return false;
        };
        std::vector<bool> rows;
        for (int row = 0; row < 8 && shown.width > 0; ++row) rows.push_back(inked(row));
        return rows;
    }
};

// The columns of a bar row that a fraction changes against an empty bar: the bar covers 2f pixels
// from content x 26, whatever is asked above 256.
TEST_F(WinboxDialogs, TheProgressBarCoversTwiceTheFraction)
{
    kq_twinboxprogress* window = kq_winbox_installprogress(10, 10);
    ASSERT_NE(window, nullptr);
    const int x0 = kq_winbox_windowgetuserposx(window), y = kq_winbox_windowgetuserposy(window) + 33;
    kq_winbox_progress(window, "Working", 0, 0);
    const std::vector<uint16_t> empty = area(x0, y, 560, 1);
    struct Case {
        int fraction, first, count;
    };
    for (const Case& c : {Case{128, 26, 256}, Case{300, 26, 512}, Case{1, 26, 1}}) {
        kq_winbox_progress(window, "Working", 0, c.fraction);
        const std::vector<uint16_t> row = area(x0, y, 560, 1);
        std::vector<int> changed;
        for (int x = 0; x < 560; ++x)
            if (row[x] != empty[x]) changed.push_back(x);
        ASSERT_FALSE(changed.empty()) << c.fraction;
        EXPECT_EQ(changed.front(), c.first) << c.fraction;
        EXPECT_EQ(static_cast<int>(changed.size()), c.count) << c.fraction;
        EXPECT_EQ(changed.back(), c.first + c.count - 1) << c.fraction;
    }
    kq_winbox_uninstallprogress(window);
}

std::vector<std::string> observed;
int consolemode_hook(kq_tgelcontainer*, kq_tplugin*) { return 1; }

// In console mode each update is also a console line; the observer sees every update, also one of
// a null window.
TEST_F(WinboxDialogs, ConsoleModePrintsTheShareAndTheObserverSeesAll)
{
    kq_plugin_callbackinsert("kq_driver_isconsolemodecb", consolemode_hook);
    kq_winbox_setprogressobserver([](const char* text, int value) { observed.push_back(text + std::to_string(value)); });
    use([] {}, [] { kq_winbox_setprogressobserver(nullptr); });
    kq_winbox_progress(nullptr, "Saving", 0, 128);
    kq_winbox_progress(nullptr, "Saving", 0, 300);
    EXPECT_EQ(kq_consolelastrows(2), (std::vector<std::string>{"50 per cent - Saving", "117 per cent - Saving"}));
    EXPECT_EQ(observed, (std::vector<std::string>{"Saving128", "Saving300"}));
    EXPECT_EQ(kq_winbox_request("Sure?", -1, -1), 0);
    EXPECT_EQ(kq_consolerow(KQ_CONSOLE_ROWS - 1), "Ok.");
}

TEST_F(WinboxDialogs, TheProgressWindowAtHalfMatchesItsFrame)
{
    for (int i = 0; i < 10; ++i) kq_winbox_printcolorconsol(("step " + std::to_string(i)).c_str(), i % 2 ? 0xF800 : 0);
    fill(0x4208);
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    const KqPicture frame = presented([&] { kq_winbox_progress(window, "Building the world", 2, 128); });
    kq_winbox_uninstallprogress(window);
    EXPECT_EQ(ptr_twinbox.consoleview, 492);
    EXPECT_TRUE(kq_matchesgolden(frame, "toolkit/progress"));
}

TEST_F(WinboxDialogs, TheSystemDialogMatchesItsFrame)
{
    fill(0x4208);
    script(at(3, 256, 231, 20, 444));
    // The first frame it presents is the one looked at; "Ok" ends it.
    const KqPicture frame = presented(kq_winbox_system);
    EXPECT_TRUE(kq_matchesgolden(frame, "toolkit/system"));
    EXPECT_EQ(kq_winbox_gaugefree(0, 0), 250);
    EXPECT_EQ(kq_winbox_gaugefree(100, 400), 188);
}

// The int editor: Cancel restores the value; a close keeps what was typed.
TEST_F(WinboxDialogs, TheIntEditorCancelsAndKeepsAClosedValue)
{
    struct Case {
        const char* what;
        std::string end;
        int32_t value;
    };
    const std::string typed = at(3, 136, 26, 20, 8) + type(5, "42") + keys(6, 13);
    const Case cases[] = {
        {"Cancel", at(14, 136, 26, 220, 34), 7},
        {"close", pressclose(14, 136, 26), 742},
        {"Ok", at(14, 136, 26, 14, 34), 742},
    };
    for (const Case& c : cases) {
        script(typed + c.end);
        int32_t value = 7;
        kq_winbox_modify("Count", &value, 0, 1000, -1, -1);
        EXPECT_EQ(value, c.value) << c.what;
    }
}

// The string editor's Cancel brings the opening text back and stays open until "Ok".
TEST_F(WinboxDialogs, TheStringEditorCancelStaysOpen)
{
    const auto input = [](int frame) { return at(frame, 264, 26, 40, 8); };
    const auto button = [](int frame, int x) { return at(frame, 264, 26, x, 34); };
    script(input(3) + type(5, "XY") + keys(6, 13) + button(12, 476) + input(15) + type(17, "Z") + keys(18, 13) +
           button(24, 12));
    char buffer[KQ_WINBOX_TEXTSIZE] = "name";
    kq_winbox_stringmodify("Rename", buffer, -1, -1);
    EXPECT_STREQ(buffer, "nameZ");
}

// A click on a button while typing ends the line and is that button's click: the dialog ends on
// it, some frames later rather than a patience later, and the float editor does not take text
// typed without Enter.
TEST_F(WinboxDialogs, OneClickOnOkWhileTypingEndsTheDialog)
{
    int32_t number = 7;
    char text[KQ_WINBOX_TEXTSIZE] = "name";
    float real = 0.5f;
    struct Case {
        const char* what;
        std::string desk;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"int", at(3, 136, 26, 20, 8) + type(5, "42") + at(10, 136, 26, 14, 34),
         [&] { kq_winbox_modify("Count", &number, 0, 1000, -1, -1); }},
        {"string", at(3, 264, 26, 40, 8) + type(5, "XY") + at(10, 264, 26, 12, 34),
         [&] { kq_winbox_stringmodify("Rename", text, -1, -1); }},
        {"float", at(3, 136, 26, 20, 6) + type(5, "9") + at(10, 136, 26, 14, 34),
         [&] { kq_winbox_floatmodify("Scale", &real, 0.0f, 1.0f, -1, -1); }},
    };
    for (const Case& c : cases) {
        script(c.desk);
        c.run();
        EXPECT_LE(KPADHostGetFrame(), 12u) << c.what;
    }
    EXPECT_EQ(number, 742);
    EXPECT_STREQ(text, "nameXY");
    EXPECT_EQ(real, 0.5f);
}

// Every dialog that asks for a text opens with its field taking what is typed, no click on it
// first: the name, typed and ended by Enter (which in the Selector also takes it), is the answer
// once the dialog's "Ok" is pressed.
TEST_F(WinboxDialogs, ADialogAskingForATextTakesWhatIsTypedAsItOpens)
{
    int32_t number = 7;
    float real = 0.5f;
    char text[KQ_WINBOX_TEXTSIZE] = {};
    // A text editor over the buffer, from that text.
    const auto asktext = [&text](void (*modify)(const char*, char*, int, int), const char* start) {
        return [&text, modify, start] {
            kq_str_copy(text, start);
            modify("Name", text, -1, -1);
            return std::string(text);
        };
    };
    struct Case {
        const char* what;
        std::string ok; // the press on "Ok", when the dialog has one
        std::function<std::string()> ask;
        const char* answer;
    };
    const Case cases[] = {
        {"Selector", "",
         [&] {
             kq_winbox_addselect(0, "listed", 0);
             kq_str_copy(text, "");
             kq_winbox_select("Pick", nullptr, text, -1, -1, 1);
             return std::string(text);
         },
         "42"},
        {"name question", at(20, 264, 26, 12, 34), asktext(kq_winbox_stringmodify, "name"), "name42"},
        {"password question", at(20, 264, 26, 12, 34), asktext(kq_winbox_passwordmodify, "word"), "word42"},
        {"int question", at(20, 136, 26, 14, 34),
         [&] {
             kq_winbox_modify("Count", &number, 0, 1000, -1, -1);
             return std::to_string(number);
         },
         "742"},
        {"float question", at(20, 136, 26, 14, 34),
         [&] {
             kq_winbox_floatmodify("Scale", &real, 0.0f, 1.0f, -1, -1);
             return std::to_string(real);
         },
         "0.500004"}, // "0.50000" shown, "42" typed after it
    };
    for (const Case& c : cases) {
        script(type(3, "42") + keys(6, 13) + c.ok);
        EXPECT_EQ(c.ask(), c.answer) << c.what;
        EXPECT_LE(KPADHostGetFrame(), 30u) << c.what << ": answered by the presses, not by the patience";
    }
}

// The box labelled 13 sits at units (34, 32); "Invert" flips every bit.
TEST_F(WinboxDialogs, TheIdEditorSetsBitsAndInverts)
{
    struct Case {
        const char* what;
        std::string clicks;
        int32_t before, after;
    };
    const Case cases[] = {
        {"box 13", at(3, 130, 101, 70, 66), 0, 1 << 13},
        {"Invert", at(3, 130, 101, 150, 184), 0xF, static_cast<int32_t>(0xFFFFFFF0u)},
        {"All", at(3, 130, 101, 98, 184), 5, -1},
    };
    for (const Case& c : cases) {
        script(c.clicks + at(6, 130, 101, 8, 184));
        int32_t id = c.before;
        kq_winbox_idmodify("Collision", &id, -1, -1);
        EXPECT_EQ(id, c.after) << c.what;
    }
}

// A float typed past the maximum is limited on Enter, and "Ok" keeps it.
TEST_F(WinboxDialogs, TheFloatEditorLimitsWhatIsEntered)
{
    std::string desk = at(3, 136, 26, 20, 6);
    for (int i = 0; i < 7; ++i) desk += keys(5, 8);
    desk += type(5, "2.5") + keys(5, 13) + at(20, 136, 26, 14, 34);
    script(desk);
    float value = 0.5f;
    kq_winbox_floatmodify("Scale", &value, 0.0f, 1.0f, -1, -1);
    EXPECT_EQ(value, 1.0f);
}

int request_hook(kq_tgelcontainer*, kq_tplugin*) { return 5; }

TEST_F(WinboxDialogs, TheRequestAnswersItsButtonsOrItsHook)
{
    script(at(3, 286, 72, 14, 126));
    EXPECT_EQ(kq_winbox_request("Save the level?", -1, -1), 0);
    EXPECT_EQ(kq_consolelastrows(3), (std::vector<std::string>{"", "Save the level?", "Ok."}));
    script(at(3, 286, 72, 530, 126));
    EXPECT_EQ(kq_winbox_request("Quit?", -1, -1), -1);
    EXPECT_EQ(kq_consolerow(KQ_CONSOLE_ROWS - 1), "Cancel.");

    kq_plugin_callbackinsert("kq_winbox_requestcb", request_hook);
    const std::string before = kq_consoletext();
    EXPECT_EQ(kq_winbox_request("Hooked?", -1, -1), 5);
    EXPECT_EQ(kq_consoletext(), before);
}

// Above its question the request shows what answered the user's last input (a failed save before
// its retry question), from the top of its box, and no older console lines.
TEST_F(WinboxDialogs, TheRequestShowsOnlyWhatFollowedTheLastInput)
{
    for (int i = 0; i < 8; ++i) kq_winbox_printconsol(("Older line " + std::to_string(i)).c_str());
    kq_winbox_waitframe("Test", 1);
    kq_winbox_printcolorconsol("Base is not saved.", 0x8000);
    script(at(3, 286, 72, 14, 126));
    const KqPicture shown = presented([] { EXPECT_EQ(kq_winbox_request("Retry?", -1, -1), 0); });
    // The failure, the request's blank line, the question, then nothing.
    EXPECT_EQ(inkedrows(shown), (std::vector<bool>{true, false, true, false, false, false, false, false}));
}

// A question asked right after another was answered shows itself alone, from the top of its box:
// neither the other's answer line nor the blank line above the question.
TEST_F(WinboxDialogs, ARequestAfterAnotherShowsOnlyItsQuestion)
{
    for (int button : {14, 530}) { // "Ok", "Cancel"
        kq_winbox_waitframe("Test", 1);
        script(at(3, 286, 72, button, 126));
        kq_winbox_request("Save first?", -1, -1);
        script(at(3, 286, 72, 14, 126));
        const KqPicture shown = presented([] { kq_winbox_request("Quit?", -1, -1); });
        EXPECT_EQ(inkedrows(shown), (std::vector<bool>{true, false, false, false, false, false, false, false}))
            << "after " << (button == 14 ? "Ok." : "Cancel.");
    }
}

// The modes are shown sorted by text and answered by their index.
TEST_F(WinboxDialogs, TheScreenChooserAnswersTheModeIndex)
{
    kq_screen_insertmode(320, 240, 16, 0, nullptr, nullptr, "wii");
    std::vector<std::pair<std::string, int>> modes;
    for (int i = 0; i < kq_screen_getnbmode(); ++i) {
        const std::string text = std::to_string(kq_screen_getmodesizex(i)) + " * " +
                                 std::to_string(kq_screen_getmodesizey(i)) + " * " +
                                 std::to_string(kq_screen_getmodebitpixel(i)) + " " + kq_screen_getmodedrivername(i);
        modes.emplace_back(text, i);
    }
    ASSERT_GE(modes.size(), 2u);
    std::stable_sort(modes.begin(), modes.end(),
                     [](const auto& a, const auto& b) { return kq_str_cmpcase(a.first.c_str(), b.first.c_str()) < 0; });
    script(press(3, centredx(319, 40), centredy(205, 25 + 12)));
    EXPECT_EQ(kq_winbox_screenselect(-1, -1), modes[1].second);
}

// The short name "f" is mode 2; a close picks nothing, which answers 0.
TEST_F(WinboxDialogs, TheShaderChoosersAnswerTheModePicked)
{
    script(press(3, centredx(319, 40), centredy(205, 25 + 12 * 2)));
    EXPECT_EQ(kq_baseed_selectshortnamedrender(), 2);
    script(pressclose(3, 319, 205));
    EXPECT_EQ(kq_baseed_selectnamedrender(), 0);
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

// The script form writes the chosen channels back: the alpha set on its scroller's track is reached
// a few frames later.
TEST_F(WinboxDialogs, TheColourChooserScriptFormHandsBackTheAlpha)
{
    usescripts();
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim a,int
dim r,int
dim g,int
dim b,int
label start
  callcfunction kq_winbox_selectcolor,a,r,g,b
  ret
)",
                                      kq_winbox_ginstall);
    // The content is the picker at twice its size: it needs a taller screen.
    kq_screen_insertmode(1024, 768, 16, 0, nullptr, nullptr, "wii");
    kq_screen_setmode(1024, 768, 16, -1, "wii");
    kq_tbitmap* picker = ptr_twinbox.skin[KQ_WINBOX_COLORPICKER];
    const int sx = kq_bitmap_getsizex(picker), sy = kq_bitmap_getsizey(picker);
    // A press on the alpha scroller's track 12 pixels into its span of 50 sets the target to
    // 12 x 256 / 50.
    script(at(3, sx, sy, 430 + 70, 280) + pressclose(40, sx, sy));
    kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0);
    EXPECT_EQ(kq_zadasm_variable("main::a")->value.i, 61);
}

int colour_hook(kq_tgelcontainer*, kq_tplugin*)
{
    *static_cast<int32_t*>(kq_plugin_callbackgetvoidparameter(1)) = 77;
    return 0;
}

// A press on a colour control runs the chooser on the control's four channels.
TEST_F(WinboxDialogs, AColourControlOpensTheChooserOnItsChannels)
{
    kq_plugin_callbackinsert("kq_winbox_selectcolorcb", colour_hook);
    kq_twbwindow* w = kq_winbox_windowcreate("Tint", kq_bitmap_create("content", 100, 60, 16), nullptr, 0, 10, 10);
    ASSERT_NE(w, nullptr);
    int32_t a = 255, r = 0, g = 0, b = 0;
    kq_winbox_windowcreatecolorressource(w, "colour", "Colour", 10, 10, &a, &r, &g, &b, 0);
    kq_mouse_setleftbutton(1);
    kq_winbox_windowpressressources(w, 22, 22, 0);
    EXPECT_EQ(r, 77);
    kq_winbox_windowkill(w);
}

// A colour control shows the colour bound at the display that shows it, not at the next one.
TEST_F(WinboxDialogs, AColourSwatchShowsTheColourBoundAtItsDisplay)
{
    kq_twbwindow* w = kq_winbox_windowcreate("Tint", kq_bitmap_create("content", 100, 60, 16), nullptr, 0, 10, 10);
    ASSERT_NE(w, nullptr);
    int32_t a = 255, r = 255, g = 255, b = 255;
    kq_winbox_windowcreatecolorressource(w, "colour", "Colour", 10, 10, &a, &r, &g, &b, 0);
    const int sx = kq_winbox_windowgetrealposxressource(w, "colour") + 8;
    const int sy = kq_winbox_windowgetrealposyressource(w, "colour") + 8;
    kq_winbox_windowdisplay(w);
    const uint16_t white = pixel(sx, sy);
    g = b = 0;
    kq_winbox_windowdisplay(w);
    const uint16_t red = pixel(sx, sy);
    kq_winbox_windowdisplay(w);
    EXPECT_NE(red, white);
    EXPECT_EQ(red, pixel(sx, sy));
    kq_winbox_windowkill(w);
}

// The material dialog: closing keeps the settings (a dynamic material comes back without
// mip-mapping and compression), the animation group opens on the material's type, a ring keeps
// its type, and a speed past the limit is stored as the limit.
TEST_F(WinboxDialogs, TheMaterialDialogWritesItsSettingsBack)
{
    struct Case {
        const char* what;
        int32_t type;
        uint32_t flags;
        std::string clicks;
        int32_t wanttype, wantspeed;
        uint32_t wantflags;
    };
    const std::string close = at(6, 200, 88, 360, 156);
    const Case cases[] = {
        {"no change, dynamic", KQ_MATERIAL3D_ANIMATIONBLOCK, KQ_MATERIAL3D_FLAG_DYNAMIC, close, 1, 100, 7},
        {"wave unticked", KQ_MATERIAL3D_ANIMATIONWAVE, 0, at(3, 200, 88, 198, 28) + at(6, 200, 88, 360, 156), 0, 100, 0},
        {"ring kept", KQ_MATERIAL3D_ANIMATIONTEXTURE, KQ_MATERIAL3D_FLAG_NOFILTERING, close, 4, 100, 8},
        {"speed limited", 0, 0,
         at(3, 200, 88, 20, 50) + type(5, "99999") + keys(6, 13) + at(16, 200, 88, 360, 156), 0, 65535, 0},
    };
    for (const Case& c : cases) {
        kq_tmaterial3d* material = kq_material3d_new();
        material->animationtype = c.type;
        material->flags = c.flags;
        material->animationspeed = 100;
        script(c.clicks);
        kq_material3d_edit(material);
        EXPECT_EQ(material->animationtype, c.wanttype) << c.what;
        EXPECT_EQ(material->animationspeed, c.wantspeed) << c.what;
        EXPECT_EQ(material->flags, c.wantflags) << c.what;
        kq_material3d_free(material);
    }
}

// The material module's script name runs the dialog while the toolkit is installed; once the
// toolkit takes it back, the name does nothing.
TEST_F(WinboxDialogs, TheMaterialScriptNameRunsTheDialogWhileTheToolkitLendsIt)
{
    usescripts();
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim m,void
label start
  callcfunction kq_material3d_edit,m
  ret
)");
    kq_tmaterial3d* material = kq_material3d_new();
    use([] {}, [material] { kq_material3d_free(material); });
    kq_zadasm_variable("main::m")->value.p = reinterpret_cast<kq_ptrint>(material);
    const std::string untickwave = at(3, 200, 88, 198, 28) + at(6, 200, 88, 360, 156);
    for (bool lent : {true, false}) {
        if (!lent) use([] { kq_material3d_lendedit(false); }, [] { kq_material3d_lendedit(true); });
        kq_material3d_ginstall(gel);
        material->animationtype = KQ_MATERIAL3D_ANIMATIONWAVE;
        script(untickwave);
        kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0);
        EXPECT_EQ(material->animationtype, lent ? 0 : KQ_MATERIAL3D_ANIMATIONWAVE) << "lent " << lent;
    }
}

} // namespace
