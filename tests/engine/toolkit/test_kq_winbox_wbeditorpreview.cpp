// The window editor's preview: the design as a real window on a cleared screen, handle squares on
// its controls, shared scratch bindings reset at every call.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

// Builds a design in memory, has the editor's display call turn it into a real window, then reads
// the window, its controls and the screen back. The tests share one design, one scratch block and
// one window pointer per fixture. A test adds controls first and displays next, since the window
// is built from the design as it stands at that call. The window's controls point into the scratch
// block, so the scratch must outlive the window. TearDown kills the window before it frees the
// design's controls.
class WbeditorPreview : public KqWinboxTest {
protected:
    kq_twbeditordesign design{};
    kq_twbeditorscratch scratch{};
    kq_twbwindow* window = nullptr;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        kq_winbox_wbeditorreset(&design);
        kq_str_copy(design.windowname, "Preview");
    }
    void TearDown() override
    {
        kq_winbox_windowkill(window);
        kq_winbox_wbeditorfreeressources(&design);
        KqWinboxTest::TearDown();
    }

    // Appends one control and fills it in. Normalising comes last, so that it works on the type,
    // the name and the caller's field texts together.
    void add(uint32_t type, int x, int y, const char* name,
             std::initializer_list<std::pair<int, const char*>> fields = {})
    {
        const int i = kq_winbox_wbeditoraddressource(&design, nullptr);
        kq_twbeditorressource& c = design.ressource[i];
        c.type = type;
        c.x = x;
        c.y = y;
        kq_str_copy(c.field[KQ_WBEDITOR_NAME], name);
        for (const auto& [field, text] : fields) kq_str_copy(c.field[field], text);
        kq_winbox_wbeditornormalise(&c);
    }

    // The window pointer goes in by address, so a second call in the same test receives the window
    // of the first and can set the new one.
    void display()
    {
        kq_twbeditorscratch& s = scratch;
        kq_winbox_windoweditordisplay(design.nbressource, design.ressource, &window, design.windowname, design.sizex,
                                      design.sizey, design.menuname, design.flags, s.text, &s.value, &s.alpha,
                                      &s.red, &s.green, &s.blue, &s.minimum, &s.maximum, &s.scrollvalue, &s.inertia);
    }
};

TEST_F(WbeditorPreview, AnEmptyDesignIsTheWindowAlone)
{
    // The reference below is drawn on a cleared screen, so any of this colour left around the
    // preview would make the two pictures differ.
    fill(kq_winbox_getcolor4());
    display();
    ASSERT_NE(window, nullptr);
    const std::vector<uint16_t> preview = area(0, 0, 640, 480);
    kq_winbox_windowkill(window);
    // TearDown kills whatever this member holds, so it must not keep the killed window.
    window = nullptr;
    kq_screen_clear();
    // The size 256 by 128 is written out here, so the match also pins the size a reset design has.
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap("Preview", 256, 128, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    window = kq_winbox_windowcreate("Preview", picture, nullptr, 0, -1, -1);
    kq_winbox_windowdisplay(window);
    EXPECT_EQ(area(0, 0, 640, 480), preview);
}

// A refused control has its handle at the screen's corner; equal names share the first one's
// handle, where the hit test finds the last of them.
TEST_F(WbeditorPreview, HandlesSitOnTheFirstControlOfTheirName)
{
    add(7, 30, 30, "gone", {{KQ_WBEDITOR_SIZEX, "0"}});
    add(0, 10, 20, "Ok");
    // The name differs from the one before only in case and still counts as equal: this control's
    // own place would be 80, 100 pixels into the content, yet its handle is expected at 20, 40.
    add(9, 40, 50, "OK");
    display();
    ASSERT_EQ(window->nbressource, 2) << "the line of length 0 is refused";
    // One design unit is two pixels, so the control at 10, 20 lies 20, 40 pixels into the content.
    const int x = kq_winbox_windowgetuserposx(window) + 20, y = kq_winbox_windowgetuserposy(window) + 40;
    struct Case {
        int control, x, y;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, x, y}, Case{2, x, y}}) {
        int hx = -1, hy = -1;
        kq_winbox_wbeditorhandle(window, &design.ressource[c.control], &hx, &hy);
        EXPECT_EQ(hx, c.x) << c.control;
        EXPECT_EQ(hy, c.y) << c.control;
    }
    // Both handles are checked as bevelled squares of 8 pixels: one colour on the top and left
    // edges, another at offset 7 on the right and bottom, a third within.
    for (const int corner : {0, 1}) {
        const int hx = corner ? x : 0, hy = corner ? y : 0;
        EXPECT_EQ(pixel(hx + 3, hy + 3), kq_winbox_getcolor2());
        EXPECT_EQ(pixel(hx + 4, hy), kq_winbox_getcolor3());
        EXPECT_EQ(pixel(hx, hy + 4), kq_winbox_getcolor3());
        EXPECT_EQ(pixel(hx + 7, hy + 4), kq_winbox_getcolor1());
        EXPECT_EQ(pixel(hx + 4, hy + 7), kq_winbox_getcolor1());
    }
    // Offset 7 is the last one inside the square and 8 the first outside, which gives -1.
    EXPECT_EQ(kq_winbox_wbeditorhit(window, &design, x + 7, y + 7), 2);
    EXPECT_EQ(kq_winbox_wbeditorhit(window, &design, x + 8, y), -1);
    EXPECT_EQ(kq_winbox_wbeditorhit(window, &design, 0, 0), 0);
}

TEST_F(WbeditorPreview, AMenuNameGivesAnEmptyMenuBar)
{
    display();
    EXPECT_EQ(window->menu, nullptr);
    // Taken as a number before the second display, which may replace the window it was read from.
    const int plain = window->headerheight + window->contentheight;
    kq_str_copy(design.menuname, "menu");
    display();
    ASSERT_NE(window->menu, nullptr);
    EXPECT_EQ(window->menu->nbtitle, 0);
    EXPECT_GT(window->headerheight + window->contentheight, plain) << "the bar takes room";
}

// Every control of the preview is bound to the scratch values, which each call resets; a type
// above 16 adds nothing.
TEST_F(WbeditorPreview, ScratchValuesAreSharedAndReset)
{
    add(1, 0, 0, "a");
    add(5, 0, 20, "b");
    add(6, 0, 40, "c");
    add(16, 0, 60, "d");
    add(13, 0, 80, "e");
    add(99, 0, 100, "f");
    // Fills the block with a value that is neither 0 nor 256, so a field the call failed to reset
    // shows up in the checks below.
    std::memset(&scratch, 0x55, sizeof(scratch));
    display();
    ASSERT_EQ(window->nbressource, 5);
    EXPECT_EQ(window->ressource[0].value, &scratch.value);
    EXPECT_EQ(window->ressource[1].value, &scratch.value);
    EXPECT_EQ(window->ressource[2].buffer, scratch.text);
    EXPECT_EQ(window->ressource[3].buffer, scratch.text);
    EXPECT_EQ(window->ressource[4].value, &scratch.scrollvalue);
    EXPECT_EQ(scratch.text[0], 0);
    EXPECT_EQ(scratch.maximum, 256);
    for (const int32_t v : {scratch.value, scratch.alpha, scratch.red, scratch.green, scratch.blue, scratch.minimum,
                            scratch.scrollvalue, scratch.inertia})
        EXPECT_EQ(v, 0);
}

} // namespace
