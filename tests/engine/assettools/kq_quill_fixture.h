// Fixture of the paint program's tests: the toolkit on a 640 x 480 screen with the engine's skin,
// a system field, the plug-in registry for the dialogs' hooks, and the state record started as
// kq_quill_main starts it (no window) over a picture of the test; the record's pictures are freed
// when the test ends.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

// What the dialog hooks answer, in turn, and what they were shown.
struct QuillDialogs {
    std::deque<int> requests;           // answers of kq_winbox_request (then Ok)
    std::deque<std::string> paths;      // names the file selector picks (then none)
    std::deque<int> lists;              // choices of the list selectors (then Cancel)
    std::vector<std::string> asked;     // request texts, file selector filters, list entries
    std::deque<int> values;             // values the value editors answer (then the value offered)
    std::vector<std::string> modifies;  // titles and offered values of the value editors
};
inline QuillDialogs quill_dialogs;

inline int quill_requesthook(kq_tgelcontainer*, kq_tplugin*)
{
    quill_dialogs.asked.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    if (quill_dialogs.requests.empty()) return 0;
    const int answer = quill_dialogs.requests.front();
    quill_dialogs.requests.pop_front();
    return answer;
}

inline int quill_modifyhook(kq_tgelcontainer*, kq_tplugin*)
{
    quill_dialogs.modifies.emplace_back(std::string(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))) +
                                        " " + std::to_string(kq_plugin_callbackgetintparameter(1)));
    if (!quill_dialogs.values.empty()) {
        kq_plugin_callbacksetintparameter(1, quill_dialogs.values.front());
        quill_dialogs.values.pop_front();
    }
    return 0;
}

inline int quill_filehook(kq_tgelcontainer*, kq_tplugin*)
{
    quill_dialogs.asked.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)));
    char* path = static_cast<char*>(kq_plugin_callbackgetvoidparameter(2));
    path[0] = '\0';
    if (!quill_dialogs.paths.empty()) {
        kq_str_copy(path, quill_dialogs.paths.front().c_str());
        quill_dialogs.paths.pop_front();
    }
    return 0;
}

inline int quill_choose()
{
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) quill_dialogs.asked.emplace_back(kq_winbox_getselectentry(i)->text);
    kq_winbox_freeselect();
    if (quill_dialogs.lists.empty()) return -1;
    const int chosen = quill_dialogs.lists.front();
    quill_dialogs.lists.pop_front();
    return chosen;
}

inline int quill_listhook(kq_tgelcontainer*, kq_tplugin*) { return quill_choose(); }

// Desk lines for a modal tool, from a few frames on: each step holds the pointer at (x, y) with the
// buttons ("left", "right", "left right" or "none") for some frames. A click is a frame with the
// left button down, then one with it up; the tools end on a right click.
class QuillDesk {
public:
    QuillDesk& hold(int x, int y, const char* buttons, int frames = 1)
    {
        text += std::to_string(next) + "-" + std::to_string(next + frames - 1) + " desk pointer " + std::to_string(x) +
                " " + std::to_string(y) + " buttons " + buttons + "\n";
        next += frames;
        return *this;
    }
    QuillDesk& click(int x, int y) { return hold(x, y, "left").hold(x, y, "none"); }
    QuillDesk& end() { return hold(0, 0, "right").hold(0, 0, "none"); }
    // Other desk items (keys, typed text) in the next step's frame, the step lasting some frames.
    QuillDesk& desk(const std::string& items, int frames = 1)
    {
        text += std::to_string(next) + " desk " + items + "\n";
        next += frames;
        return *this;
    }
    // Title and entry by their rank on the menu bar of a window whose content starts at (x, y):
    // the bar's titles sit in cells of seven font cells, each rolling its entries (separators
    // counted) down below the bar.
    QuillDesk& menu(int x, int y, int title, int entry)
    {
        const int titlex = x + title * (7 * 8 + 3) + 15;
        const int bar = y + 5;
        const int row = y + 12 + 4 + 10 + entry * 12 + 5;
        hold(titlex, bar, "none").hold(titlex, bar, "left").hold(titlex + 20, row, "none");
        hold(titlex + 20, row, "left").hold(titlex + 20, row, "none", 4);
        return *this;
    }
    // Title and entry by their rank on the screen's menu bar.
    QuillDesk& bar(int title, int entry)
    {
        const int x = kq_winbox_menuslotx(title) + 15;
        const int row = 18 + 10 + entry * kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT) + 5;
        hold(x, 5, "none").hold(x, 5, "left").hold(x + 15, row, "none");
        return hold(x + 15, row, "left").hold(x + 15, row, "none", 3);
    }
    const std::string& lines() const { return text; }
    // The frame the next step starts in.
    uint32_t frame() const { return next; }

private:
    uint32_t next = KPADHostGetFrame() + 3;
    std::string text;
};

// Where the toolkit puts the content of a window centred on the screen.
struct QuillPlaces : KqWinboxTest {
    using KqWinboxTest::centredx;
    using KqWinboxTest::centredy;
    using KqWinboxTest::closex;
    using KqWinboxTest::closey;
};

// Steps on a window centred on the screen, at content units.
class QuillWindowDesk : public QuillDesk {
public:
    // A window of sizex x sizey units: its content picture has two pixels more each way and the
    // menu's band below the title bar.
    QuillWindowDesk& on(int sizex, int sizey, bool menu = false)
    {
        width = sizex + 1, height = sizey + 1 + (menu ? 9 : 0);
        return *this;
    }
    int x(int units) const { return QuillPlaces::centredx(width, 2 * units); }
    int y(int units) const { return QuillPlaces::centredy(height, 2 * units); }
    // A press at a screen pixel, the pointer there the frame before.
    QuillWindowDesk& pressat(int px, int py)
    {
        hold(px, py, "none").hold(px, py, "left").hold(px, py, "none", 3);
        return *this;
    }
    // A control whose top left corner lies at those units pressed a few pixels inside it.
    QuillWindowDesk& press(int ux, int uy) { return pressat(x(ux) + 6, y(uy) + 6); }
    QuillWindowDesk& menu(int title, int entry)
    {
        QuillDesk::menu(x(0), y(0), title, entry);
        return *this;
    }
    QuillWindowDesk& close() { return pressat(QuillPlaces::closex(width), QuillPlaces::closey(height)); }

private:
    int width = 0, height = 0;
};

class KqQuillTest : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        usesystemfield({});
        quill_dialogs = {};
        kq_plugin_callbackinsert("kq_winbox_requestcb", quill_requesthook);
        kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", quill_listhook);
        kq_plugin_callbackinsert("kq_winbox_selectcb", quill_listhook);
        use([] {}, kq_plugin_callbackfree);
        use([] {}, kq_winbox_freeselect);
        use([] {},
            [] {
                kq_bitmap_free(ptr_tquill.picture);
                kq_bitmap_free(ptr_tquill.brush);
                kq_bitmap_free(ptr_tquill.undo);
                ptr_tquill = {};
            });
    }

    // The record as the program starts it, over the picture.
    static void start(kq_tbitmap* picture)
    {
        ptr_tquill = {};
        ptr_tquill.picture = picture;
        ptr_tquill.options = KQ_QUILL_STARTOPTIONS;
        ptr_tquill.drawmode = KQ_QUILL_STARTDRAWMODE;
        ptr_tquill.precision = 255;
    }

    // A picture whose pixel (x, y) has alpha x * 7 + y, red x * 3, green y * 5, blue x + y.
    static kq_tbitmap* pattern(int sizex, int sizey, int bits = 32)
    {
        kq_tbitmap* picture = kq_bitmap_create("pattern", sizex, sizey, bits);
        for (int y = 0; y < sizey; ++y)
            for (int x = 0; x < sizex; ++x)
                kq_bitmap_drawpixel(picture, x, y, (x * 7 + y) & 255, (x * 3) & 255, (y * 5) & 255, (x + y) & 255, 0,
                                    255, 255, 255, 255);
        return picture;
    }

    // The whole screen as stored.
    static std::vector<uint16_t> screenpixels()
    {
        const uint16_t* screen = kq_screen_getbuffer();
        return std::vector<uint16_t>(screen, screen + kq_screen_getsizex() * kq_screen_getsizey());
    }

    static std::vector<uint32_t> pixels(kq_tbitmap* picture)
    {
        std::vector<uint32_t> values;
        for (int y = 0; y < kq_bitmap_getsizey(picture); ++y)
            for (int x = 0; x < kq_bitmap_getsizex(picture); ++x) values.push_back(kq_bitmap_getrawpixel(picture, x, y));
        return values;
    }
};
