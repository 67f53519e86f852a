// The paint program's state, canvas and loop: the canvas against the whole-copy rule at every
// zoom and channel view, the pointer in picture coordinates, the undo slot, the palette cells, the
// draw-mode selector, depth changes and a run of the window driven through the desk.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/pad.h"
#include "tests/engine/assettools/kq_quill_fixture.h"

namespace {

// Holds a slow, direct way to work out what the canvas should show. The canvas test compares the
// program's drawing with it, so neither helper may call the program's own display code.
class KqQuill : public KqQuillTest {
protected:
    // The whole-copy rule: a 32-bit copy of the picture through the channel view...
    static kq_tbitmap* channelcopy(kq_tbitmap* picture, int options)
    {
        // Working on a copy leaves the edited picture untouched. Converting to 32 bits gives each
        // pixel an alpha to show, whatever the picture's depth. The caller frees the result.
        kq_tbitmap* copy = kq_bitmap_copy(picture);
        kq_bitmap_convert(copy, 32);
        // Strips the option bits that have nothing to do with channels, so that the comparison
        // with alpha alone below is exact.
        const int channels = options & KQ_QUILL_CHANNELS;
        for (int y = 0; y < kq_bitmap_getsizey(copy); ++y)
            for (int x = 0; x < kq_bitmap_getsizex(copy); ++x) {
                int32_t a, r, g, b;
                kq_bitmap_getpixel(copy, x, y, &a, &r, &g, &b);
                // Alpha alone is shown as grey: an alpha of 200 gives 200, 200, 200. In the other
                // views a colour that is not selected becomes 0, so with no channel at all the
                // picture is black.
                if (channels == KQ_QUILL_ALPHA) r = g = b = a;
                if (channels != KQ_QUILL_ALPHA && !(channels & KQ_QUILL_RED)) r = 0;
                if (channels != KQ_QUILL_ALPHA && !(channels & KQ_QUILL_GREEN)) g = 0;
                if (channels != KQ_QUILL_ALPHA && !(channels & KQ_QUILL_BLUE)) b = 0;
                kq_bitmap_drawpixel(copy, x, y, a, r, g, b, 0, 255, 255, 255, 255);
            }
        return copy;
    }

    // ... scaled by 2^zoom and drawn at minus the clamped view. Only the screen's part of the
    // scaled copy is made.
    static std::vector<uint16_t> wholecopyrule(kq_tbitmap* copy, int zoom, int viewx, int viewy)
    {
        const int zoomedx = kq_bitmap_getsizex(copy) << zoom, zoomedy = kq_bitmap_getsizey(copy) << zoom;
        // The lower limit is applied last on purpose. A 100 wide picture at zoom 0 gives min(333,
        // -540) = -540, which then becomes 0; the other way round it would stay negative.
        viewx = std::max(std::min(viewx, zoomedx - 640), 0);
        viewy = std::max(std::min(viewy, zoomedy - 480), 0);
        // Made with 32 bits like the copy, so whole pixels of 4 bytes can be moved without
        // conversion.
        kq_tbitmap* screen = kq_bitmap_create("screen", 640, 480, 32);
        const uint8_t* from = kq_bitmap_getpicture(copy);
        uint8_t* to = kq_bitmap_getpicture(screen);
        // The limits stop at the picture's edge when it is smaller than the screen. Shifting right
        // by zoom repeats pixels: at zoom 2 with the view at 0, screen columns 0 to 3 all read
        // picture column 0.
        for (int y = 0; y < std::min(480, zoomedy - viewy); ++y)
            for (int x = 0; x < std::min(640, zoomedx - viewx); ++x)
                std::memcpy(to + 4 * (y * 640 + x),
                            from + 4 * (((y + viewy) >> zoom) * kq_bitmap_getsizex(copy) + ((x + viewx) >> zoom)), 4);
        // The expected image goes through the real screen as well, so both sides of the comparison
        // get the same conversion to 16 bits. What was on the screen before is lost.
        kq_screen_clear();
        kq_screen_drawbitmap(0, 0, screen, 0, 255, 255, 255, 255);
        kq_bitmap_free(screen);
        return screenpixels();
    }
};

// Goes through two picture sizes, four channel views and all zoom steps, and compares the complete
// screen each time.
TEST_F(KqQuill, TheCanvasEqualsTheWholeCopyRuleAtEveryZoomAndChannelView)
{
    struct Size {
        int x, y;
    };
    // The first size is smaller than the screen. The second is slightly larger, so at zoom 0 the
    // view (333, 91) is already cut back to (20, 10).
    for (Size size : {Size{100, 60}, Size{660, 490}}) {
        start(pattern(size.x, size.y));
        // All channels, alpha alone, two colours without green, and none: together they reach each
        // branch of the channel rule.
        for (int options : {KQ_QUILL_CHANNELS, KQ_QUILL_ALPHA, KQ_QUILL_RED | KQ_QUILL_BLUE, 0}) {
            // The channel view does not depend on the zoom, so one copy serves the whole inner
            // loop.
            kq_tbitmap* copy = channelcopy(ptr_tquill.picture, options);
            for (int zoom = 0; zoom <= KQ_QUILL_MAXZOOM; ++zoom) {
                SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y << " zoom " << zoom << " options "
                                                  << options);
                ptr_tquill.zoom = zoom;
                ptr_tquill.options = options;
                // Set again on each pass, because displaying writes the limited view back into the
                // state and the next zoom would start from that.
                ptr_tquill.viewx = 333;
                ptr_tquill.viewy = 91;
                kq_quill_display();
                // Must be read before wholecopyrule() runs, as that draws over the same screen.
                const std::vector<uint16_t> drawn = screenpixels();
                EXPECT_EQ(ptr_tquill.viewx, std::max(std::min(333, (size.x << zoom) - 640), 0));
                EXPECT_EQ(ptr_tquill.viewy, std::max(std::min(91, (size.y << zoom) - 480), 0));
                EXPECT_EQ(drawn, wholecopyrule(copy, zoom, 333, 91));
            }
            kq_bitmap_free(copy);
        }
        kq_bitmap_free(ptr_tquill.picture);
        // Cleared so that the state does not keep pointing at a freed picture while the next one
        // is made.
        ptr_tquill.picture = nullptr;
    }
}

// A single pixel is enough to tell the two views apart, since its alpha of 200 differs from all of
// its colours.
TEST_F(KqQuill, AlphaAloneShowsGreyAndAllFourChannelsShowThePicture)
{
    kq_tbitmap* picture = kq_bitmap_create("dot", 1, 1, 32);
    kq_bitmap_drawpixel(picture, 0, 0, 200, 16, 64, 248, 0, 255, 255, 255, 255);
    start(picture);
    ptr_tquill.options = KQ_QUILL_ALPHA;
    kq_quill_display();
    // Expected values pass through the 16-bit conversion, because that is the form in which the
    // screen is read back.
    EXPECT_EQ(pixel(0, 0), kq_bitmap_pixelconvert24to16(200, 200, 200));
    ptr_tquill.options = KQ_QUILL_CHANNELS;
    kq_quill_display();
    // The colours must come out in full strength: the alpha of 200 belongs to the picture and does
    // not blend it with the background.
    EXPECT_EQ(pixel(0, 0), kq_bitmap_pixelconvert24to16(16, 64, 248));
}

// The position is the pointer plus the view, shifted right by the zoom, which means that the view
// counts zoomed pixels.
TEST_F(KqQuill, ThePointerIsReadInPictureCoordinates)
{
    start(pattern(100, 100));
    struct Case {
        int zoom, view, pointer, expected;
    };
    // In the third case (51 + 10) >> 1 gives 30, and in the fourth (7 + 100) >> 3 gives 13. Both
    // have a remainder, so they also check that the result is rounded down.
    for (Case c : {Case{2, 0, 50, 12}, Case{0, 0, 50, 50}, Case{1, 10, 51, 30}, Case{3, 100, 7, 13}}) {
        ptr_tquill.zoom = c.zoom;
        // Both directions get the same numbers, so one expected value serves both functions.
        ptr_tquill.viewx = ptr_tquill.viewy = c.view;
        kq_mouse_setposx(c.pointer);
        kq_mouse_setposy(c.pointer);
        EXPECT_EQ(kq_quill_getmousex(), c.expected) << c.zoom << " " << c.view << " " << c.pointer;
        EXPECT_EQ(kq_quill_getmousey(), c.expected) << c.zoom << " " << c.view << " " << c.pointer;
    }
}

// The undo slot holds one picture with its file name, and undoing exchanges it with the current
// pair. A second undo therefore acts as a redo.
TEST_F(KqQuill, UndoSwapsPictureAndFileNameAndDoesNothingWithoutASnapshot)
{
    kq_tbitmap* first = pattern(4, 4);
    start(first);
    kq_str_copy(ptr_tquill.filename, "first.qlx");
    // Nothing has been recorded yet, so this call must keep the picture and its name instead of
    // swapping in an empty slot.
    kq_quill_undo();
    EXPECT_EQ(ptr_tquill.picture, first);
    EXPECT_STREQ(ptr_tquill.filename, "first.qlx");

    // The pixels are copied out as values, since the picture itself is about to be drawn on.
    const std::vector<uint32_t> before = pixels(first);
    // The snapshot has to be taken before the change it is meant to undo.
    kq_quill_recordundo();
    kq_bitmap_drawpixel(first, 0, 0, 1, 2, 3, 4, 0, 255, 255, 255, 255);
    kq_str_copy(ptr_tquill.filename, "second.qlx");
    const std::vector<uint32_t> after = pixels(first);
    kq_quill_undo();
    EXPECT_EQ(pixels(ptr_tquill.picture), before);
    EXPECT_STREQ(ptr_tquill.filename, "first.qlx");
    kq_quill_undo();
    // The same pointer comes back, not just equal pixels, which shows that the two pictures were
    // exchanged and not copied.
    EXPECT_EQ(ptr_tquill.picture, first);
    EXPECT_EQ(pixels(ptr_tquill.picture), after);
    EXPECT_STREQ(ptr_tquill.filename, "second.qlx");
}

// Picking moves the current cell to last and the last one to old, then makes the cell's colour the
// brush colour.
TEST_F(KqQuill, PaletteCellsShiftTheLastTwoPicksAndTakeTheirColour)
{
    start(kq_bitmap_create("palette", 8, 8, 8));
    kq_bitmap_setpalette(ptr_tquill.picture, 7, 11, 22, 33, 44);
    // A brush is set only so that the end of the test can see that picking a colour removes it.
    ptr_tquill.brush = pattern(2, 2);
    // After 3, 5 and 7 the current cell is 7, the last 5 and the old one 3.
    for (int n : {3, 5, 7}) kq_quill_pickpalette(n);
    EXPECT_EQ(std::make_tuple(ptr_tquill.currentpalette, ptr_tquill.lastpalette, ptr_tquill.oldpalette),
              std::make_tuple(7, 5, 3));
    int32_t a, r, g, b;
    kq_quill_getbrushcolor(&a, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(a, r, g, b), std::make_tuple(11, 22, 33, 44));
    EXPECT_EQ(ptr_tquill.brush, nullptr);
}

// A cell is picked as the bar shows it, opaque: a new picture's colour cube has alpha 0, which
// would draw nothing. Only an 8-bit palette with transparency gives its alpha as it is.
TEST_F(KqQuill, APickedPaletteCellIsOpaqueUnlessAnEightBitPaletteCarriesTransparency)
{
    // The two alphas belong to cells 9 and 10, but only cell 9 is picked. The second and third
    // cases differ in cell 10 alone, yet the picked alpha changes from 255 to 0: in an 8-bit
    // picture the other cells decide whether the palette counts as transparent.
    struct Case {
        int bits, alpha9, alpha10, picked;
    } cases[] = {
        {24, 0, 0, 255}, // the cube of a new picture
        {8, 0, 0, 255},  // an 8-bit palette read without alphas
        {8, 0, 255, 0},  // transparency in an 8-bit palette
        {32, 90, 0, 90}, // an alpha given to the stored colour
    };
    for (const Case& c : cases) {
        kq_bitmap_free(ptr_tquill.picture);
        start(kq_bitmap_create("palette", 4, 4, c.bits));
        kq_bitmap_setpalette(ptr_tquill.picture, 9, c.alpha9, 200, 40, 96);
        kq_bitmap_setpalette(ptr_tquill.picture, 10, c.alpha10, 1, 2, 3);
        kq_quill_pickpalette(9);
        int32_t a, r, g, b;
        kq_quill_getbrushcolor(&a, &r, &g, &b);
        EXPECT_EQ(std::make_tuple(a, r, g, b), std::make_tuple(c.picked, 200, 40, 96)) << c.bits << " " << c.alpha10;
    }
}

// Answers the list dialog with a position and checks both the mode number and the render name that
// follow from it.
TEST_F(KqQuill, TheDrawModeSelectorSetsTheModeOfTheNameChosen)
{
    start(pattern(4, 4));
    struct Case {
        int chosen, mode;
        const char* render;
    };
    // Position and mode are not the same number: up to 3 they agree here, but 6 stands for mode 8
    // and 7 for mode 9. An answer of -1 ends on flat, mode 0.
    for (Case c : {Case{3, 3, "gouradd"}, Case{6, 8, "flatalpha"}, Case{7, 9, "gouralpha"}, Case{0, 0, "flat"},
                   Case{-1, 0, "flat"}}) {
        quill_dialogs.lists = {c.chosen};
        // Emptied on each pass, so the check after the loop sees the entries of the last dialog
        // only.
        quill_dialogs.asked.clear();
        kq_quill_selectmode();
        kq_quill_displaywindow();
        EXPECT_EQ(ptr_tquill.drawmode, c.mode) << c.chosen;
        EXPECT_STREQ(ptr_tquill.render, c.render) << c.chosen;
    }
    // The order of these entries is what gives a position its meaning: number 6 is
    // "drawflatalpha", which the cases above expect as mode 8.
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{"drawflat", "drawgour", "drawflatadd", "drawgouradd",
                                                             "drawflatsub", "drawgoursub", "drawflatalpha",
                                                             "drawgouralpha"}));
}

// Each pass begins with a new 24-bit picture, so a typed depth is tried against the same start.
TEST_F(KqQuill, ADepthTypedRecordsUndoAndConvertsOrShowsTheDepthAgain)
{
    struct Case {
        int typed, depth;
    };
    // 12 is not a depth the picture can take: it stays at 24 and the typed field shows 24 again.
    // The other values are taken over as typed.
    for (Case c : {Case{12, 24}, Case{16, 16}, Case{8, 8}, Case{32, 32}}) {
        kq_bitmap_free(ptr_tquill.undo);
        kq_bitmap_free(ptr_tquill.picture);
        start(pattern(6, 5, 24));
        const std::vector<uint32_t> before = pixels(ptr_tquill.picture);
        ptr_tquill.bitpixel = c.typed;
        kq_quill_changedepth();
        EXPECT_EQ(kq_bitmap_getbitpixel(ptr_tquill.picture), c.depth) << c.typed;
        EXPECT_EQ(ptr_tquill.bitpixel, c.typed == 12 ? 24 : c.typed);
        // The undo picture is expected for 12 as well, so the snapshot is made even when the depth
        // ends up unchanged.
        ASSERT_NE(ptr_tquill.undo, nullptr) << c.typed;
        EXPECT_EQ(pixels(ptr_tquill.undo), before) << c.typed;
    }
}

// Builds the expected picture by hand from the same steps and compares it with what the program
// makes once the setting is on.
TEST_F(KqQuill, WithDitheringOnADepthChangeIsDitheredAgainstTheOriginal)
{
    kq_field_insertkey(kq_sys_getfield(), "kestrune_dithering", "1", "");
    start(pattern(9, 7, 24));
    // Both comparison pictures are made before the depth change, while the 24-bit original is
    // still there to copy and to dither against.
    kq_tbitmap* expected = kq_bitmap_copy(ptr_tquill.picture);
    kq_bitmap_convert(expected, 16);
    kq_bitmap_dither(expected, ptr_tquill.picture);
    kq_tbitmap* plain = kq_bitmap_copy(ptr_tquill.picture);
    kq_bitmap_convert(plain, 16);
    ptr_tquill.bitpixel = 16;
    kq_quill_changedepth();
    EXPECT_EQ(pixels(ptr_tquill.picture), pixels(expected));
    // Guards the test itself: if this pattern looked the same with and without dithering, the
    // check above would prove nothing.
    EXPECT_NE(pixels(ptr_tquill.picture), pixels(plain)) << "the fixture shows no dithering";
    kq_bitmap_free(expected);
    kq_bitmap_free(plain);
}

// A drag moves the window step by step, putting back what it kept from behind itself: that is the
// canvas as last drawn, not the screen the window was first shown over.
TEST_F(KqQuill, AWindowDraggedOverTheCanvasUncoversTheCanvasAsLastDrawn)
{
    // The picture is as large as the screen and plain red, so any spot without a window over it
    // must be red.
    start(kq_bitmap_create("red", 640, 480, 24));
    kq_bitmap_drawbox(ptr_tquill.picture, 0, 0, 640, 480, 255, 255, 0, 0, 0, 255, 255, 255, 255);
    // The window is created over a cleared screen. Had it kept that as its background, the drag
    // would uncover the cleared colour instead of red.
    kq_screen_clear();
    kq_tbitmap* content = kq_winbox_windowcreatebitmap("Quillora", 60, 40, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    ptr_tquill.window = kq_winbox_windowcreate("Quillora", content, nullptr, 0, 400, 300);
    // Draws the canvas with the window on it; from here on the red canvas is what lies behind the
    // window.
    kq_quill_displaywindow();
    kq_winbox_windowsetpos(ptr_tquill.window, 500, 400);
    kq_winbox_windowdisplay(ptr_tquill.window);
    // The point (405, 305) lies inside the window's old place at (400, 300) and outside its new
    // one at (500, 400). The index is y * 640 + x.
    EXPECT_EQ(screenpixels()[305 * 640 + 405], kq_bitmap_pixelconvert24to16(255, 0, 0));
    kq_winbox_windowkill(ptr_tquill.window);
    ptr_tquill.window = nullptr;
}

// The window run through the desk: the close box answered Cancel keeps editing, then Ok returns the
// picture made for a null argument.
TEST_F(KqQuill, ClosingAsksToQuitAndCancelKeepsEditing)
{
    // The answers are used in turn: -1 is Cancel for the first question and 0 is Ok for the
    // second.
    quill_dialogs.requests = {-1, 0};
    // The close box is pressed at the same spot twice, the second time five frames later, because
    // Cancel has to leave the window open there.
    script(pressclose(5, 315, 208) + pressclose(10, 315, 208));
    kq_tbitmap* picture = kq_quill_main(nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(picture), "Quill");
    EXPECT_EQ(std::make_tuple(kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture), kq_bitmap_getbitpixel(picture)),
              std::make_tuple(640, 480, 24));
    EXPECT_EQ(quill_dialogs.asked,
              (std::vector<std::string>{"Do you want to quit Quillora?", "Do you want to quit Quillora?"}));
    // The run must get as far as the second press; ending earlier would mean that Cancel had
    // closed the window.
    EXPECT_GE(KPADHostGetFrame(), 10u);
    // Closing clears the window and the undo slot from the shared state, while the picture is
    // handed back as the result.
    EXPECT_EQ(ptr_tquill.window, nullptr);
    EXPECT_EQ(ptr_tquill.undo, nullptr);
}

// The rows of the menu bar and buttons, "title/entry/button", in dispatch order.
std::vector<std::string> quill_rows(const char* table)
{
    // A row stays one piece of text and is not split at the slashes, since the comparison below
    // joins the program's fields in the same way.
    std::vector<std::string> rows;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) rows.push_back(line);
    return rows;
}

// The third part is empty for entries without a button, as in "File/Save as/", and for the
// separators. The order of the lines is part of what is checked.
constexpr char quill_allrows[] = R"(File/New picture/New
File/Set size/Set size
File/Change size/Change size
File/--------------/
File/Load/Load
File/Save/Save
File/Save as/
File/--------------/
File/Load brush/Load brush
File/Save brush/Save brush
File/--------------/
File/Option/Option
File/View file/View
File/Shift view/Shift view
File/Shift picture/Shift picture
File/Undo/Undo
File/--------------/
File/Quit quill/Quit
Draw/Point/Draw point
Draw/Line/Draw line
Draw/Square/Draw square
Draw/Box/Draw box
Draw/Curve/Draw curve
Draw/Circle/Draw circle
Draw/Elipse/Draw elipse
Draw/Fill/Fill
Draw/Fill h line/Fillh
Draw/Fill v line/Fillv
Brush/Get point/Get point
Brush/Get color/
Brush/Create/
Brush/Create smooth/
Brush/Move/Move
Brush/Copy/Copy
Brush/Mirror h/Mirrorh
Brush/Mirror v/Mirrorv
Brush/Rotate/Rotate
Brush/Set size/Brush set size
Brush/Change size/Brush change size
Brush/Set small text/
Brush/Set text/Draw text
Colors/Import/Color import
Colors/Default/Color default
Colors/Copy/Color copy
Colors/Gradient/Color gradient
Colors/Scan/Color scan
Colors/Monochrome/Color monochrome
Colors/Adjust/Color adjust
Colors/Copy block/Color copy block
Colors/Reduce/Color reduce
Colors/Organize/Color organize
Filter/Smooth/Filter smooth
Filter/Monochrome/Filter monochrome
Filter/Add color/Filter add color
Filter/Replace color/Filter replace color
Filter/Rgb to alpha/
Filter/Alpha to rgb/
Filter/Height to norm/
Filter/Norm to height/
Video/Make video/Make video
Video/Video info/Video info
Plugin/Load/
Plugin/Close/
Plugin/Launch/
)";

// Rows whose operations land later: the plug-in loader.
constexpr char quill_rowstocome[] = R"(Plugin/Load/
)";

// Needs no fixture, as it only reads the static action table and does not start the paint program.
TEST(KqQuillTable, TheMenuAndButtonRowsAreInTheirOrderWithThoseStillToCome)
{
    const std::vector<std::string> tocome = quill_rows(quill_rowstocome);
    std::vector<std::string> expected;
    // Rows still to come are taken out by their full text, so "Plugin/Load/" does not remove
    // "File/Load/Load". When such a row is added to the program, it must be dropped from the
    // second table.
    for (const std::string& row : quill_rows(quill_allrows))
        if (std::find(tocome.begin(), tocome.end(), row) == tocome.end()) expected.push_back(row);
    std::vector<std::string> rows;
    for (int i = 0; i < kq_quill_nbaction; ++i) {
        const kq_tquillaction& row = kq_quill_actions[i];
        // A missing button is a null pointer, which must not be added to a string; it is written
        // as empty text to match the table.
        rows.push_back(std::string(row.title) + "/" + row.entry + "/" + (row.button ? row.button : ""));
        // Works in both directions: a separator has no action, and a row without an action must be
        // a separator.
        EXPECT_EQ(row.action == nullptr, std::string(row.entry) == KQ_WINBOX_MENUSEPARATOR) << rows.back();
    }
    EXPECT_EQ(rows, expected);
}

} // namespace
