// The paint program as a user meets it, headless: the desk picks a palette cell, sets the brush
// colour, changes the depth and the zoom, undoes, saves through the file selector at a crunch level
// and quits; the saved file, the returned picture and two presented frames are checked.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/toolkit/kq_winbox_window.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "engine/core/kq_sys.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/engine/sound/kq_videostream_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr const char* quill_pressed[] = {"Color7",      "Brush color", "Bit per pixel [8;16;24;32]",
                                         "Zoom",        "Undo",        "Save",
                                         "Quit",        "Draw box",    "Draw circle",
                                         "Draw curve",  "Fill",        "Draw point",
                                         "Filter smooth", "Color reduce", "Color40",
                                         "Color100",    "Color160",    "Color220",
                                         "Color250",    "Color default", "Draw line",
                                         "Draw square", "Draw elipse"};

// Where the controls' middles lie on the screen and the window's content origin, read while the
// window is up; frames kept when presented.
std::map<std::string, std::pair<int, int>> quill_places;
std::pair<int, int> quill_content;
std::map<uint32_t, KqPicture> quill_frames;

int quill_recordplaces(kq_tgelcontainer*, kq_tplugin*)
{
    quill_content = {kq_winbox_windowgetuserposx(ptr_tquill.window), kq_winbox_windowgetuserposy(ptr_tquill.window)};
    for (const char* name : quill_pressed)
        quill_places[name] = {kq_winbox_windowgetrealposxressource(ptr_tquill.window, name) +
                                  kq_winbox_windowgetsizexressource(ptr_tquill.window, name) / 2,
                              kq_winbox_windowgetrealposyressource(ptr_tquill.window, name) +
                                  kq_winbox_windowgetsizeyressource(ptr_tquill.window, name) / 2};
    return 0;
}

int quill_colourhook(kq_tgelcontainer*, kq_tplugin*)
{
    const int32_t colour[] = {255, 200, 40, 96};
    for (unsigned i = 0; i < 4; ++i) *static_cast<int32_t*>(kq_plugin_callbackgetvoidparameter(i)) = colour[i];
    return 0;
}

// The colour at (10, 10) of every frame presented, as 8-bit R, G, B.
std::vector<std::array<uint8_t, 3>> quill_corner;

void quill_keepframe()
{
    std::vector<uint8_t> corner;
    uint32_t cornerwidth = 0, cornerheight = 0;
    if (VIHostReadFrame(corner, &cornerwidth, &cornerheight)) {
        const uint8_t* p = corner.data() + 3 * (10 * cornerwidth + 10);
        quill_corner.push_back({p[0], p[1], p[2]});
    }
    const uint32_t frame = KPADHostGetFrame();
    auto kept = quill_frames.find(frame);
    if (kept == quill_frames.end()) return;
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (VIHostReadFrame(rgb, &width, &height)) kept->second = KqPicture{width, height, rgb};
}

class KqQuillRun : public KqQuillTest {
protected:
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;

    void SetUp() override
    {
        KqQuillTest::SetUp();
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
        use([] { VIHostSetPresentHook(quill_keepframe); }, [] { VIHostSetPresentHook(nullptr); });
        quill_places.clear();
        quill_frames.clear();
        quill_corner.clear();
    }

    // A first run learns where the controls lie and quits at once.
    void learnplaces()
    {
        kq_plugin_callbackinsert("kq_winbox_requestcb", quill_recordplaces);
        script(pressclose(static_cast<int>(KPADHostGetFrame() + 4), 315, 208));
        kq_bitmap_free(kq_quill_main(nullptr));
        ASSERT_EQ(quill_places.size(), std::size(quill_pressed));
        kq_plugin_callbackinsert("kq_winbox_requestcb", quill_requesthook);
    }

    // A 64 x 64 8-bit picture of palette stripes 3, 7 and 11.
    static kq_tbitmap* stripes()
    {
        kq_tbitmap* picture = kq_bitmap_create("stripes", 64, 64, 8);
        uint8_t* pixel = kq_bitmap_getpicture(picture);
        for (int i = 0; i < 64 * 64; ++i) pixel[i] = static_cast<uint8_t>(3 + 4 * ((i % 64) / 22));
        return picture;
    }

    // Desk lines pressing the named control in that frame, the pointer there the frame before.
    static std::string press(uint32_t frame, const char* name)
    {
        const auto [x, y] = quill_places.at(name);
        return KqWinboxTest::press(static_cast<int>(frame), x, y);
    }

    // Typing a number into the input that a press opened: the old digit erased, Enter to end.
    static std::string type(uint32_t frame, const char* digits)
    {
        const std::string f = std::to_string(frame);
        return f + " desk keys 8\n" + std::to_string(frame + 1) + " desk type \"" + digits + "\"\n" +
               std::to_string(frame + 2) + " desk keys 13\n";
    }

    static std::vector<uint32_t> as32(kq_tbitmap* picture)
    {
        kq_tbitmap* copy = kq_bitmap_copy(picture);
        kq_bitmap_crunch(copy, 0);
        kq_bitmap_convert(copy, 32);
        std::vector<uint32_t> values = pixels(copy);
        kq_bitmap_free(copy);
        return values;
    }

    // The picture as the golden frames hold it: 24-bit colour, alpha dropped.
    static KqPicture asrgb(kq_tbitmap* picture)
    {
        kq_tbitmap* rgb = kq_bitmap_copy(picture);
        kq_bitmap_crunch(rgb, 0);
        kq_bitmap_convert(rgb, 24);
        KqPicture drawn{static_cast<uint32_t>(rgb->sizex), static_cast<uint32_t>(rgb->sizey), {}};
        for (int y = 0; y < rgb->sizey; ++y)
            for (int x = 0; x < rgb->sizex; ++x) {
                int32_t a, r, g, b;
                kq_bitmap_getpixel(rgb, x, y, &a, &r, &g, &b);
                drawn.rgb.insert(drawn.rgb.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
            }
        kq_bitmap_free(rgb);
        return drawn;
    }
};

TEST_F(KqQuillRun, ADeskSessionEditsSavesAndReturnsThePicture)
{
    learnplaces();
    kq_plugin_callbackinsert("kq_winbox_selectcolorcb", quill_colourhook);
    const uint32_t f = 10;

    quill_dialogs.paths = {"a.qlx"};
    quill_dialogs.lists = {2};
    std::string desk = press(f, "Color7") + press(f + 10, "Brush color") +
                       press(f + 20, "Bit per pixel [8;16;24;32]") + type(f + 25, "24") + press(f + 40, "Zoom") +
                       type(f + 45, "2") + press(f + 60, "Undo") + press(f + 70, "Save") + press(f + 80, "Quit");
    quill_frames[f + 8] = {};  // the window with cell 7 picked
    quill_frames[f + 58] = {}; // the canvas zoomed under the window
    script(desk);

    kq_tbitmap* expected = stripes();
    kq_bitmap_setpalette(expected, 7, 255, 200, 40, 96);
    kq_tbitmap* returned = kq_quill_main(stripes());
    ptr_tquill.picture = returned; // freed by the fixture

    EXPECT_EQ(kq_bitmap_getbitpixel(returned), 8) << "the depth change was undone";
    EXPECT_EQ(as32(returned), as32(expected));
    EXPECT_EQ(ptr_tquill.zoom, 2);
    EXPECT_EQ(ptr_tquill.currentpalette, 7);
    EXPECT_STREQ(ptr_tquill.filename, "a.qlx");
    kq_tbitmap* saved = kq_bitmap_load("a.qlx");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(kq_bitmap_getcrunch(saved), 2);
    EXPECT_EQ(as32(saved), as32(expected));
    kq_bitmap_free(saved);
    kq_bitmap_free(expected);
    EXPECT_EQ(quill_dialogs.asked.back(), "Do you want to quit Quillora?");
    EXPECT_TRUE(kq_matchesgolden(quill_frames[f + 8], "assettools/quill_window"));
    EXPECT_TRUE(kq_matchesgolden(quill_frames[f + 58], "assettools/quill_zoomed"));
}

// What the program says of its picture at each quit question, all cancelled but the last.
std::vector<bool> quill_unsavedseen;
int quill_unsavedprobe(kq_tgelcontainer*, kq_tplugin*)
{
    quill_unsavedseen.push_back(kq_quill_isunsaved());
    return quill_unsavedseen.size() < 4 ? -1 : 0;
}

// The picture holds unsaved work without a file, none once saved, some again once changed, and none
// once undone back to what was saved; nothing is said once the program has ended.
TEST_F(KqQuillRun, ThePictureIsUnsavedUntilSavedAndAgainOnceChanged)
{
    learnplaces();
    kq_plugin_callbackinsert("kq_winbox_requestcb", quill_unsavedprobe);
    quill_unsavedseen.clear();
    quill_dialogs.paths = {"a.qlx"};
    quill_dialogs.lists = {2};
    const uint32_t f = 10;
    script(press(f, "Quit") + press(f + 10, "Save") + press(f + 20, "Quit") +
           press(f + 30, "Bit per pixel [8;16;24;32]") + type(f + 35, "24") + press(f + 50, "Quit") +
           press(f + 60, "Undo") + press(f + 70, "Quit"));
    ptr_tquill.picture = kq_quill_main(stripes()); // freed by the fixture
    EXPECT_EQ(quill_unsavedseen, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(kq_quill_isunsaved());
}

// The window's buttons and palette cells pressed, its menu entries chosen, and the tools' clicks
// on the canvas, frame after frame.
class QuillSession : public QuillDesk {
public:
    QuillSession& button(const char* name)
    {
        const auto [x, y] = quill_places.at(name);
        hold(x, y, "none").hold(x, y, "left").hold(x, y, "none", 4);
        return *this;
    }
    QuillSession& menu(int title, int entry)
    {
        QuillDesk::menu(quill_content.first, quill_content.second, title, entry);
        return *this;
    }
    QuillSession& tool(const std::vector<std::pair<int, int>>& clicks)
    {
        for (const auto& [x, y] : clicks) click(x, y).hold(x, y, "none");
        end();
        hold(0, 0, "none", 3);
        return *this;
    }
};

TEST_F(KqQuillRun, AnInputScriptDrawsFillsStrokesFiltersReducesAndSaves)
{
    learnplaces();
    quill_dialogs.values = {6, 16}; // the brush radius, the number of colours
    quill_dialogs.paths = {"b.qlx"};
    quill_dialogs.lists = {2};
    QuillSession session;
    // The default palette's colours are opaque, for the draw mode "flatalpha" the program starts in.
    session.button("Color default").button("Color40").button("Draw box").tool({{20, 20}, {150, 110}});
    session.button("Color100").button("Draw circle").tool({{85, 65}, {125, 65}});
    session.button("Color160").button("Draw curve").tool({{30, 100}, {170, 100}, {100, 30}});
    session.button("Color220").button("Fill").tool({{85, 65}});
    session.button("Color250").menu(2, 3).button("Draw point");
    session.hold(40, 40, "none").hold(40, 40, "left");
    for (int x = 44; x <= 160; x += 8) session.hold(x, 40 + (x - 40) / 2, "left");
    session.hold(160, 100, "none").end().hold(0, 0, "none", 3);
    session.button("Filter smooth").click(60, 30).hold(60, 30, "none").click(140, 90).hold(140, 90, "none", 2);
    const uint32_t canvas = session.frame();
    session.end().hold(0, 0, "none", 3);
    session.button("Color reduce").button("Save").button("Quit");
    quill_frames[canvas] = {};
    script(session.lines());

    kq_tbitmap* picture = kq_bitmap_create("drawn", 200, 150, 24);
    kq_bitmap_drawbox(picture, 0, 0, 200, 150, 255, 255, 255, 255, 0, 255, 255, 255, 255);
    kq_tbitmap* returned = kq_quill_main(picture);
    ptr_tquill.picture = returned; // freed by the fixture

    EXPECT_EQ(kq_bitmap_getbitpixel(returned), 8);
    EXPECT_LE(kq_bitmap_getnbcolor(returned), 16);
    EXPECT_EQ(quill_dialogs.modifies, (std::vector<std::string>{"Brush radius 1", "Number of colors 256"}));
    kq_tbitmap* saved = kq_bitmap_load("b.qlx");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(as32(saved), as32(returned));
    const KqPicture drawn = asrgb(saved);
    kq_bitmap_free(saved);
    EXPECT_TRUE(kq_matchesgolden(drawn, "assettools/quill_drawn", 0));
    EXPECT_TRUE(kq_matchesgolden(quill_frames[canvas], "assettools/quill_drawncanvas"));
}

// A first session on a black picture, the brush as the program starts it: every drawing tool
// leaves its shape in the picture, each tool left by Escape, and the picture saved is the one
// returned.
TEST_F(KqQuillRun, EveryShapeDrawnWithTheStartingBrushStaysInThePicture)
{
    learnplaces();
    quill_dialogs.paths = {"shapes.qlx"};
    QuillSession session;
    const auto tool = [&session](const char* name, const std::vector<std::pair<int, int>>& clicks) {
        session.button(name);
        for (const auto& [x, y] : clicks) session.click(x, y).hold(x, y, "none");
        session.desk("keys 27", 3);
    };
    tool("Draw point", {{20, 20}});
    session.button("Draw point").hold(20, 30, "none").hold(20, 30, "left");
    for (int x = 30; x <= 60; x += 10) session.hold(x, 30, "left");
    session.hold(60, 30, "none").desk("keys 27", 3);
    tool("Draw line", {{20, 40}, {60, 60}});
    tool("Draw square", {{70, 20}, {110, 50}});
    tool("Draw box", {{120, 20}, {150, 50}});
    tool("Draw curve", {{20, 80}, {80, 80}, {50, 120}});
    tool("Draw circle", {{120, 100}, {140, 100}});
    tool("Draw elipse", {{170, 120}, {190, 130}});
    tool("Fill", {{90, 35}});
    session.button("Save").button("Quit");
    script(session.lines());

    kq_tbitmap* picture = kq_bitmap_create("shapes", 200, 150, 24);
    kq_bitmap_drawbox(picture, 0, 0, 200, 150, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    kq_tbitmap* returned = kq_quill_main(picture);
    ptr_tquill.picture = returned; // freed by the fixture
    kq_tbitmap* saved = kq_bitmap_load("shapes.qlx");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(as32(saved), as32(returned));
    kq_bitmap_free(saved);
    EXPECT_TRUE(kq_matchesgolden(asrgb(returned), "assettools/quill_shapes", 0));
}

bool quill_shown(uint16_t colour)
{
    const std::array<uint8_t, 3> rgb = {static_cast<uint8_t>((colour >> 11) << 3),
                                        static_cast<uint8_t>(((colour >> 5) & 63) << 2),
                                        static_cast<uint8_t>((colour & 31) << 3)};
    return std::find(quill_corner.begin(), quill_corner.end(), rgb) != quill_corner.end();
}

TEST_F(KqQuillRun, TheMediaViewerShowsAPictureFileAndPlaysAVideo)
{
    use(kq_sound_install, kq_sound_uninstall);
    use(kq_sound_init, [] { kq_sound_reset(); });
    use([] { kq_sys_forcetimer(1000); }, [] { kq_sys_forcetimer(0); });
    kq_writemovie("movie.vid", KqMovie{});
    kq_tbitmap* picture = kq_bitmap_create("plain", 4, 4, 16);
    kq_bitmap_drawbox(picture, 0, 0, 4, 4, 255, 200, 100, 48, 0, 255, 255, 255, 255);
    kq_bitmap_save(picture, "p.qlx");
    const uint16_t plain = static_cast<uint16_t>(kq_bitmap_getrawpixel(picture, 0, 0));
    kq_bitmap_free(picture);
    start(nullptr);

    quill_dialogs.paths = {"movie.vid", "p.qlx"};
    const auto at = [](int frame, int x, int y) { return KqWinboxTest::press(frame, centredx(204, x), centredy(71, y)); };
    // Content pixels of "Select", "Zoomed" (beside "View as video"), the two view kinds' boxes, "View" and "Cancel"; the picture shown
    // waits for a click anywhere.
    const int left = 10, kinds = 256, asvideo = 36, aspicture = 16, buttons = 124, cancel = 354;
    script(at(10, left, 80) + at(15, 16, asvideo) + at(20, kinds, asvideo) + at(30, left, buttons) + at(100, left, 80) +
           at(110, kinds, aspicture) + at(120, left, buttons) + at(130, 300, 300) + at(140, cancel, buttons));
    kq_quill_viewpict();
    EXPECT_EQ(quill_dialogs.paths.size(), 0u);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(quill_shown(kq_moviecolour(frame, 0, 0))) << "movie frame " << frame << ", zoomed";
    EXPECT_TRUE(quill_shown(plain)) << "the picture file";
    EXPECT_LT(KPADHostGetFrame(), 140u + KQ_WINBOX_PATIENCE);
}

} // namespace
