// The window editor driven as a user drives it, by desk lines: the menu bar, the pop-up menu, the
// control dialog and its type list, test mode and the quit request. Files come and go through the
// file selector's hook as memory files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"

namespace {

std::vector<int> requestanswers; // the quit request's answers, in turn
int requestcount;
std::string filename; // what the file selector answers

int editor_requesthook(kq_tgelcontainer*, kq_tplugin*)
{
    const int answer = requestcount < static_cast<int>(requestanswers.size()) ? requestanswers[requestcount] : 0;
    ++requestcount;
    return answer;
}

int editor_filehook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(2)), filename.c_str());
    return 0;
}

class WindowEditor : public KqWinboxTest {
protected:
    static constexpr char kFile[] = "editor.rsc";
    kq_twbeditordesign design{};
    kq_twbwindow* preview = nullptr; // where the editor's empty start design shows
    int frame = 10;
    std::string desk;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        requestanswers.clear();
        requestcount = 0;
        filename = kFile;
        kq_plugin_callbackinsert("kq_winbox_requestcb", editor_requesthook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", editor_filehook);
        use([] {}, kq_plugin_callbackfree);
        use([] { kq_filememory_directcreate(kFile); }, [] { kq_filememory_uninstall(kFile); });
        kq_winbox_wbeditorreset(&design);
        kq_twbeditorscratch s{};
        kq_winbox_windoweditordisplay(0, nullptr, &preview, "", 256, 128, "", 0, s.text, &s.value, &s.alpha, &s.red,
                                      &s.green, &s.blue, &s.minimum, &s.maximum, &s.scrollvalue, &s.inertia);
    }
    void TearDown() override
    {
        kq_winbox_windowkill(preview);
        kq_winbox_wbeditorfreeressources(&design);
        KqWinboxTest::TearDown();
    }

    static int rowy(int top, int row)
    {
        const int ch = kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT);
        return top + 10 + row * ch + ch / 2;
    }
    // The next event 20 frames after the last.
    void next(const std::string& line)
    {
        frame += 20;
        desk += line;
    }
    void click(int x, int y) { next(press(frame + 20, x, y)); }
    void rightclick(int x, int y)
    {
        const std::string at = " desk pointer " + std::to_string(x) + " " + std::to_string(y);
        next(std::to_string(frame + 19) + at + "\n" + std::to_string(frame + 20) + at + " buttons right\n");
    }
    // An entry of the bar's title (0 File, 1 Plugin).
    void menu(int title, int entry)
    {
        click(kq_winbox_menuslotx(title) + 10, 5);
        click(kq_winbox_menuslotx(title) + 20, rowy(18, entry));
    }
    void popup(int x, int y, int entry)
    {
        rightclick(x, y);
        click(x + 20, rowy(y, entry));
    }
    // The close button, low in the header: a dialog taller than the screen has its header's top
    // above the screen.
    // Typed into the input line a click opened: the old text rubbed out first.
    void type(const std::string& text)
    {
        desk += std::to_string(frame + 3) + " desk keys 8 8 8 8 8 type \"" + text + "\" keys 13\n";
    }
    void closedialog(int sizex, int sizey)
    {
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        click(centredx(sizex, 2 * sizex + border - 3), centredy(sizey, -2));
    }

    // Saves as the file, exits with Ok, and reads the file back.
    void run()
    {
        menu(0, 3);
        menu(0, 8);
        script(desk);
        kq_winbox_windoweditor();
        kq_winbox_wbeditorload(kFile, &design);
        for (int i = 0; i < design.nbressource; ++i) kq_winbox_wbeditornormalise(&design.ressource[i]);
    }

    // Where the handle of a control at (x, y) units sits in the start design's preview.
    int screenx(int x) const { return kq_winbox_windowgetuserposx(preview) + 2 * x; }
    int screeny(int y) const { return kq_winbox_windowgetuserposy(preview) + 2 * y; }
};

// Create places the control where the border and header are added, and the type list sets its
// type; Exit answered Cancel leaves the design as it was.
TEST_F(WindowEditor, CreateThenTypeFromTheList)
{
    const int x0 = 300, y0 = 201;
    popup(x0, y0, 0);
    click(centredx(300, 6), centredy(242, 6));         // the Type button
    click(centredx(319, 40), centredy(205, 25 + 12));     // "Checkbox", row 1 of the list
    closedialog(300, 242);
    requestanswers = {-1, 0};
    menu(0, 8);
    run();
    EXPECT_EQ(requestcount, 2);
    ASSERT_EQ(design.nbressource, 1);
    const kq_twbeditorressource& c = design.ressource[0];
    EXPECT_EQ(c.x, (x0 - kq_winbox_windowgetposx(preview) + kq_winbox_windowgetheadsizex(preview)) >> 1);
    EXPECT_EQ(c.y, (y0 - kq_winbox_windowgetposy(preview) + kq_winbox_windowgetheadsizey(preview)) >> 1);
    EXPECT_EQ(c.type, 1u);
    EXPECT_STREQ(c.field[KQ_WBEDITOR_LONG], "&value");
}

// The window dialog keeps size x within 16 .. 1024 and lets size y reach 0; Escape ends test mode
// although the preview stays open, so that the next clicks reach the menu bar.
TEST_F(WindowEditor, PropertyLimitsAndEscapeFromTestMode)
{
    menu(0, 4);
    click(centredx(300, 6), centredy(97, 6));
    type("5");
    click(centredx(300, 83 * 2 + 2), centredy(97, 6));
    type("0");
    closedialog(300, 97);
    menu(0, 6);
    next(std::to_string(frame + 20) + " desk pointer " + std::to_string(screenx(60)) + " " +
         std::to_string(screeny(30)) + " buttons left keys 27\n");
    run();
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(kFile, &data, &size);
    const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
    EXPECT_NE(bytes.find("wbeditor_sizex(16)\nwbeditor_sizey(0)\n"), std::string::npos);
    EXPECT_EQ(requestcount, 1);
}

// A control made with the pop-up menu and the type list, dragged by its handle, saved and read back:
// the preview of what was read is the golden frame.
TEST_F(WindowEditor, CreateDragSaveAndReload)
{
    const int x0 = 200, y0 = 180;
    popup(x0, y0, 0);
    click(centredx(300, 6), centredy(242, 6));
    click(centredx(319, 40), centredy(205, 25 + 12));
    closedialog(300, 242);
    const int cx = (x0 - kq_winbox_windowgetposx(preview) + kq_winbox_windowgetheadsizex(preview)) >> 1;
    const int cy = (y0 - kq_winbox_windowgetposy(preview) + kq_winbox_windowgetheadsizey(preview)) >> 1;
    const int hx = screenx(cx) + 2, hy = screeny(cy) + 2;
    frame += 20;
    desk += std::to_string(frame - 1) + " desk pointer " + std::to_string(hx) + " " + std::to_string(hy) + "\n";
    for (int step = 0; step <= 10; ++step)
        desk += std::to_string(frame + step) + " desk pointer " + std::to_string(hx + 4 * step) + " " +
                std::to_string(hy + 2 * step) + " buttons left\n";
    desk += std::to_string(frame + 11) + " desk pointer " + std::to_string(hx + 40) + " " +
            std::to_string(hy + 20) + "\n";
    frame += 11;
    run();
    ASSERT_EQ(design.nbressource, 1);
    EXPECT_EQ(design.ressource[0].x, cx + 20);
    EXPECT_EQ(design.ressource[0].y, cy + 10);
    EXPECT_EQ(design.ressource[0].type, 1u);

    kq_twbeditorscratch s{};
    kq_twbwindow* shown = nullptr;
    kq_winbox_windoweditordisplay(design.nbressource, design.ressource, &shown, design.windowname, design.sizex,
                                  design.sizey, design.menuname, design.flags, s.text, &s.value, &s.alpha, &s.red,
                                  &s.green, &s.blue, &s.minimum, &s.maximum, &s.scrollvalue, &s.inertia);
    EXPECT_TRUE(kq_matchesgolden(kq_screenpicture(640, 480), "toolkit/windoweditor"));
    kq_winbox_windowkill(shown);
}

} // namespace
