// Menus: building them by name, the screen's top bar and its click, and the drop-down lists, modal
// ones included. Layout follows font 2's cell: a title sits centred in a slot seven cells wide.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char kq_menusource[] = "kq_winbox_menu.cpp";
constexpr char WINBOX_MENUNAME[] = "menu";
constexpr int WINBOX_BARHEIGHT = 18;
constexpr int WINBOX_BARMARGIN = 16;       // drawing
constexpr int WINBOX_BARCLICKMARGIN = 18;  // a click
// Starts the first slot two pixels past the system corner's last column, 15, so a click on the
// corner cannot also fall in a slot.
constexpr int WINBOX_SLOTLEFT = 17;
constexpr int WINBOX_SYSTEMCORNER = 15;    // the system glyph's square, 0..15
constexpr int WINBOX_DROPMARGIN = 10;

int winbox_cw() { return kq_winbox_getfontsizex(KQ_WINBOX_MENUFONT); }
int winbox_ch() { return kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT); }
int winbox_slotwidth() { return KQ_WINBOX_MENUSLOTCELLS * winbox_cw(); }

bool winbox_anyfresh()
{
    return kq_mouse_getleftbutton() == 1 || kq_mouse_getmiddlebutton() == 1 || kq_mouse_getrightbutton() == 1;
}

void winbox_colorpixel(int x, int y, int n)
{
    const kq_twinboxcolor& c = ptr_twinbox.color[n];
    kq_screen_drawpixel(x, y, c.a, c.r, c.g, c.b, KQ_DRAW_FLATALPHA, 128, 255, 255, 255);
}

void winbox_colorbox(int x, int y, int sizex, int sizey, int n, int alpha, int mode)
{
    const kq_twinboxcolor& c = ptr_twinbox.color[n];
    kq_screen_drawbox(x, y, sizex, sizey, alpha, c.r, c.g, c.b, mode, 255, 255, 255, 255);
}

// The system corner: a sunken square of two-pixel edges.
void winbox_drawsystemglyph()
{
    for (int x = 2; x <= 11; ++x) {
        winbox_colorpixel(x, 4, 1);
        winbox_colorpixel(x, 5, 1);
    }
    for (int y = 5; y <= 12; ++y) {
        winbox_colorpixel(2, y, 1);
        winbox_colorpixel(3, y, 1);
        winbox_colorpixel(11, y, 3);
        winbox_colorpixel(12, y, 3);
    }
    for (int x = 3; x <= 12; ++x) {
        winbox_colorpixel(x, 12, 3);
        winbox_colorpixel(x, 13, 3);
    }
}

// A band picture's first column: drawn at every column of a bar, it shows what drawing the whole
// picture there would leave, without reaching past the bar's end.
void winbox_column(int x, int y, kq_tbitmap* picture, int mode)
{
    kq_screen_drawbitmapblock(x, y, 0, 0, 1, kq_bitmap_getsizey(picture), picture, mode, 255, 255, 255, 255);
}

// The page the bar shows when it has titles past the current one.
void winbox_pageback(const kq_twinboxmenu& menu, int perpage)
{
    int32_t& page = ptr_twinbox.menupage;
    // Goes back one page per call, so a page far past the end needs several draws. With 12 titles
    // and 5 per page, page 3 gives 12 <= 15 and becomes 2. The max keeps an empty menu on page 0.
    if (menu.nbtitle <= page * perpage) page = std::max(page - 1, 0);
}

// The slot under the pointer on a bar of `perpage` slots, or -1.
int winbox_slotat(int perpage, int x, int y)
{
    if (y < 0 || y > WINBOX_BARHEIGHT) return -1;
    for (int s = 0; s < perpage; ++s)
        if (x >= kq_winbox_menuslotx(s) && x <= kq_winbox_menuslotx(s) + winbox_slotwidth()) return s;
    return -1;
}

// The drop-down row under the pointer, or -1.
int winbox_rowat(const kq_twinboxmenutitle& title, int x, int y)
{
    // x and y are the list's corner; the pointer is read from the mouse here. Highlighting and
    // choosing both go through this function, so they agree on the row.
    const int px = kq_mouse_getposx();
    const int py = kq_mouse_getposy();
    const int cw = winbox_cw();
    const int ch = winbox_ch();
    if (px < x + WINBOX_DROPMARGIN || px > x + KQ_WINBOX_MENUTITLELENGTH * cw + WINBOX_DROPMARGIN || ch <= 0) return -1;
    const int offset = py - (y + WINBOX_DROPMARGIN);
    // The sign is tested before dividing, because -5 / 16 is 0 in C++ and would count as the first
    // row. With y = 18, ch = 16 and the pointer at 50, offset is 22 and the row is 1.
    if (offset < 0 || offset / ch >= title.nbentry) return -1;
    return offset / ch;
}

void winbox_drawentry(const char* name, int x, int row, int cw, int ch)
{
    const int color = kq_winbox_getcolor4();
    if (kq_str_cmp(name, KQ_WINBOX_MENUSEPARATOR) == 0) {
        const int length = KQ_WINBOX_MENUTITLELENGTH * cw + 2;
        winbox_colorbox(x + WINBOX_DROPMARGIN - 1, row + ch / 2, length, 1, 1, 255, KQ_DRAW_FLAT);
        winbox_colorbox(x + WINBOX_DROPMARGIN - 1, row + ch / 2 + 1, length, 1, 3, 255, KQ_DRAW_FLAT);
        return;
    }
    const int length = kq_str_getsize(name);
    // The length test comes first, since name[length - 1] on an empty name would read before the
    // string.
    if (length == 0 || name[length - 1] != '>') {
        kq_winbox_printfont(name, x + WINBOX_DROPMARGIN, row, KQ_WINBOX_MENUFONT, color);
        return;
    }
    char shown[KQ_WINBOX_NAMESIZE];
    kq_str_middle(shown, name, 0, std::min(length - 1, KQ_WINBOX_NAMESIZE - 1));
    kq_winbox_printfont(shown, x + WINBOX_DROPMARGIN, row, KQ_WINBOX_MENUFONT, color);
    // The sign is placed by cells, not by the widths printfont advanced: for "Open>" with cw = 8
    // it stands 32 pixels after the name's start.
    kq_winbox_printfont(">", x + WINBOX_DROPMARGIN + (length - 1) * cw, row, KQ_WINBOX_MENUFONT, color);
}

// The whole screen, kept while a drop-down owns it.
struct twinboxsavedscreen {
    uint8_t* pixels;
    uint32_t size;
};

twinboxsavedscreen winbox_savescreen()
{
    const auto size = static_cast<uint32_t>(std::max(kq_screen_getsize(), 0));
    return {static_cast<uint8_t*>(kq_mem_copyallocdebug(kq_screen_getbuffer(), size, kq_menusource, __LINE__)), size};
}

void winbox_restorescreen(const twinboxsavedscreen& saved)
{
    // The smaller of both sizes is copied, in case the screen no longer has the size it was saved
    // with: 1000 bytes saved and 800 now copy 800.
    if (saved.pixels && kq_screen_getbuffer())
        std::memcpy(kq_screen_getbuffer(), saved.pixels, std::min<uint32_t>(saved.size, kq_screen_getsize()));
}

void winbox_freescreen(twinboxsavedscreen& saved)
{
    kq_mem_deallocdebug(saved.pixels, kq_menusource, __LINE__);
    saved.pixels = nullptr;
}

kq_twinboxmenutitle* winbox_findtitle(kq_twinboxmenu* menu, const char* title)
{
    for (int i = 0; i < menu->nbtitle; ++i)
        if (kq_str_cmpcase(menu->title[i].title, title) == 0) return &menu->title[i];
    return nullptr;
}

bool winbox_hasentry(const kq_twinboxmenutitle& title, const char* entry)
{
    for (int e = 0; e < title.nbentry; ++e)
        if (kq_str_cmpcase(title.entry[e], entry) == 0) return true;
    return false;
}

} // namespace

// Answers at least 1, even for a font without width, so products of page and perpage still
// advance. With cw = 8 a slot is 56 pixels, and a width of 784 gives 14.
int kq_winbox_menutitlesperpage(int width)
{
    const int slot = winbox_slotwidth();
    return slot > 0 ? std::max(width / slot, 1) : 1;
}

int kq_winbox_menuslotx(int slot) { return slot * (winbox_slotwidth() + KQ_WINBOX_MENUSLOTGAP) + WINBOX_SLOTLEFT; }

// The cleared memory is already an empty menu, with no titles and a null array. The caller owns it
// and releases it with kq_winbox_freemenu.
kq_twinboxmenu* kq_winbox_createmenu()
{
    return static_cast<kq_twinboxmenu*>(kq_mem_clearallocdebug(sizeof(kq_twinboxmenu), kq_menusource, __LINE__));
}

void kq_winbox_freemenu(kq_twinboxmenu* menu)
{
    if (!menu) return;
    // Frees from the inside out: the entry strings, their array, the title array, then the menu,
    // because each level is reached through the one around it.
    for (int i = 0; i < menu->nbtitle; ++i) {
        kq_twinboxmenutitle& title = menu->title[i];
        for (int e = 0; e < title.nbentry; ++e) kq_mem_deallocdebug(title.entry[e], kq_menusource, __LINE__);
        kq_array_freedebug(&title.nbentry, reinterpret_cast<void**>(&title.entry), kq_menusource, __LINE__);
    }
    kq_array_freedebug(&menu->nbtitle, reinterpret_cast<void**>(&menu->title), kq_menusource, __LINE__);
    kq_mem_deallocdebug(menu, kq_menusource, __LINE__);
}

// Finds or creates the title, then appends a private copy of the entry. The order of insertion
// matters, since kq_winbox_getmenu and the drop-down number titles and entries by their position.
void kq_winbox_addmenu(kq_twinboxmenu* menu, const char* title, const char* entry)
{
    if (!menu || !title || !entry) return;
    kq_twinboxmenutitle* found = winbox_findtitle(menu, title);
    // A repeated entry under the same title is ignored, except the separator, which may occur many
    // times.
    if (found && kq_str_cmp(entry, KQ_WINBOX_MENUSEPARATOR) != 0 && winbox_hasentry(*found, entry)) return;
    if (!found) {
        found = static_cast<kq_twinboxmenutitle*>(kq_array_insertcelldebug(
            &menu->nbtitle, reinterpret_cast<void**>(&menu->title), sizeof(kq_twinboxmenutitle), menu->nbtitle,
            kq_menusource, __LINE__));
        *found = {};
        kq_str_middle(found->title, title, 0, KQ_WINBOX_MENUTITLELENGTH);
    }
    auto* cell = static_cast<char**>(kq_array_insertcelldebug(&found->nbentry, reinterpret_cast<void**>(&found->entry),
                                                               sizeof(char*), found->nbentry, kq_menusource, __LINE__));
    *cell = static_cast<char*>(
        kq_mem_copyallocdebug(entry, static_cast<uint32_t>(std::strlen(entry) + 1), kq_menusource, __LINE__));
}

// Packs a position into a code: the title index shifted by 8, plus the entry's index counted from
// 1. The first entry of title 2 is 513; an empty entry name asks for the title alone and gives
// 512. Nothing found gives -1. The low byte has room for 255 entries.
int kq_winbox_getmenu(kq_twinboxmenu* menu, const char* title, const char* entry)
{
    if (!menu || !title || !entry) return -1;
    for (int i = 0; i < menu->nbtitle; ++i) {
        const kq_twinboxmenutitle& t = menu->title[i];
        if (kq_str_cmpcase(t.title, title) != 0) continue;
        for (int e = 0; e < t.nbentry; ++e) {
            if (entry[0] == 0) return i << 8;
            if (kq_str_cmpcase(t.entry[e], entry) == 0) return (i << 8) + e + 1;
        }
    }
    return -1;
}

void kq_winbox_drawmenu(kq_twinboxmenu* menu)
{
    if (!kq_winbox_ison() || !menu) return;
    kq_tbitmap* band = ptr_twinbox.skin[KQ_WINBOX_MAINMENU];
    for (int x = 0; x < kq_screen_getsizex(); ++x) winbox_column(x, 0, band, KQ_DRAW_FLAT);
    winbox_drawsystemglyph();
    const int perpage = kq_winbox_menutitlesperpage(kq_screen_getsizex() - WINBOX_BARMARGIN);
    ptr_twinbox.menutitlesperpage = perpage;
    // Must come before first is computed, as it may change menupage.
    winbox_pageback(*menu, perpage);
    const int first = ptr_twinbox.menupage * perpage;
    const int cw = winbox_cw();
    for (int s = 0; s < perpage && first + s < menu->nbtitle; ++s) {
        const char* title = menu->title[first + s].title;
        // Centres the title by cells: with cw = 8 the slot is 56 wide, so "File" starts 28 - 16 =
        // 12 pixels into it. The shadow effect prints in colour 0 one pixel right and down, then
        // in colour 4 over it.
        kq_winbox_printfontextended(
            title, winbox_slotwidth() / 2 + kq_winbox_menuslotx(s) - kq_str_getsize(title) * cw / 2, 4,
            KQ_WINBOX_MENUFONT, kq_winbox_getcolor4(), kq_winbox_getcolor0(), kq_winbox_getcolor4(), KQ_WINBOX_SHADOW);
    }
}

// Handles one fresh left press and answers an entry code like kq_winbox_getmenu's, or -1. It does
// not wait for the press; kq_winbox_menuuntil does that before calling it.
int kq_winbox_menudynamic(kq_twinboxmenu* menu)
{
    if (!kq_winbox_ison() || !menu) return -1;
    const int perpage = kq_winbox_menutitlesperpage(kq_screen_getsizex() - WINBOX_BARCLICKMARGIN);
    ptr_twinbox.menutitlesperpage = perpage;
    int32_t& page = ptr_twinbox.menupage;
    if (menu->nbtitle <= page * perpage) page = 0;
    if (kq_mouse_getleftbutton() != 1) return -1;
    int result = -1;
    if (kq_mouse_getposy() <= winbox_ch() + 2) {
        // While the pointer stays on the bar, lists keep opening without another press: pressing
        // on another title closes the current list with 0, and the next turn opens the list under
        // the pointer.
        while (result == -1 && kq_mouse_getposy() >= 0 && kq_mouse_getposy() <= WINBOX_BARHEIGHT) {
            if (kq_mouse_getposx() >= 0 && kq_mouse_getposx() <= WINBOX_SYSTEMCORNER) {
                kq_winbox_system();
                return -1;
            }
            const int slot = winbox_slotat(perpage, kq_mouse_getposx(), kq_mouse_getposy());
            const int i = page * perpage + slot;
            if (slot >= 0 && i < menu->nbtitle) {
                const int k = kq_winbox_rollsubmenu(&menu->title[i], kq_winbox_menuslotx(slot), WINBOX_BARHEIGHT);
                // k counts rows from 1 and 0 means no choice, so the third row of title 1 gives
                // 256 + 3 = 259.
                if (k) result = (i << 8) + k;
            }
            kq_winbox_drawmenu(menu);
            int key = 0;
            if (result == -1 && !kq_winbox_waitframe(WINBOX_MENUNAME, kq_winbox_waitinput(&key))) break;
        }
    }
    // A left press that gets here turns the page, wherever it fell and even after a choice, and
    // wraps at the end: 12 titles at 5 per page go 0, 1, 2, 0. A press on the system corner has
    // returned before.
    if (++page * perpage >= menu->nbtitle) page = 0;
    return result;
}

int kq_winbox_menu(kq_twinboxmenu* menu) { return kq_winbox_menuuntil(menu, nullptr); }

// Waits for a fresh press of one of the three buttons, then passes it to kq_winbox_menudynamic,
// which acts on the left one only; another button therefore ends the menu with -1. A failed frame
// or a nonzero interrupt also gives -1.
int kq_winbox_menuuntil(kq_twinboxmenu* menu, int (*interrupt)())
{
    if (!kq_winbox_ison()) return -1;
    kq_winbox_drawmenu(menu);
    int key = 0;
    do {
        if (!kq_winbox_waitframe(WINBOX_MENUNAME, kq_winbox_waitinput(&key))) return -1;
        if (interrupt && interrupt()) return -1;
    } while (!winbox_anyfresh());
    return kq_winbox_menudynamic(menu);
}

void kq_winbox_drawsubmenu(kq_twinboxmenutitle* title, int x, int y)
{
    if (!kq_winbox_ison() || !title) return;
    const int cw = winbox_cw();
    const int ch = winbox_ch();
    const int sizex = KQ_WINBOX_MENUTITLELENGTH * cw + 2 * WINBOX_DROPMARGIN;
    const int sizey = title->nbentry * ch + 2 * WINBOX_DROPMARGIN;
    kq_screen_drawbox(x + 6, y + 7, sizex, sizey, 64, 0, 0, 0, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
    // Solid, not see-through: the text under a drop-down (the project tree's) would show among
    // its entries.
    winbox_colorbox(x, y + 1, sizex, sizey, 1, 255, KQ_DRAW_FLAT);
    winbox_colorbox(x + 1, y + 2, sizex - 2, sizey - 2, 0, 255, KQ_DRAW_FLAT);
    const int hovered = winbox_rowat(*title, x, y);
    if (hovered >= 0) {
        kq_tbitmap* highlight = ptr_twinbox.skin[KQ_WINBOX_SUBMENUSELECT];
        for (int px = x + 2; px <= x + KQ_WINBOX_MENUTITLELENGTH * cw + 17; ++px)
            winbox_column(px, y + WINBOX_DROPMARGIN + hovered * ch, highlight, KQ_DRAW_FLATALPHA);
    }
    for (int r = 0; r < title->nbentry; ++r)
        winbox_drawentry(title->entry[r], x, y + WINBOX_DROPMARGIN + r * ch, cw, ch);
}

// Runs one drop-down until a press or a failed frame and answers the row counted from 1, or 0 for
// a press outside, another button or a failed frame. The screen is put back before it returns.
int kq_winbox_rollsubmenu(kq_twinboxmenutitle* title, int x, int y)
{
    if (!kq_winbox_ison() || !title) return 0;
    twinboxsavedscreen saved = winbox_savescreen();
    bool pressed = false;
    while (!pressed) {
        // Each frame starts from the saved screen; otherwise the translucent shadow would be laid
        // over itself and darken frame by frame.
        winbox_restorescreen(saved);
        kq_winbox_drawsubmenu(title, x, y);
        int key = 0;
        const int active = kq_winbox_waitinput(&key);
        pressed = winbox_anyfresh();
        if (!pressed && !kq_winbox_waitframe(WINBOX_MENUNAME, active)) break;
    }
    // Separator rows are counted as well, which keeps these numbers in step with
    // kq_winbox_getmenu's.
    const int result = pressed && kq_mouse_getleftbutton() == 1 ? winbox_rowat(*title, x, y) + 1 : 0;
    winbox_restorescreen(saved);
    winbox_freescreen(saved);
    return result;
}

int kq_winbox_rollmenu(kq_twinboxmenu* menu, int code, int x, int y)
{
    // Accepts the -1 of a failed kq_winbox_getmenu and answers 0. Only the title part of code is
    // used; the entry byte is ignored.
    if (!menu || code < 0 || (code >> 8) >= menu->nbtitle) return 0;
    return kq_winbox_rollsubmenu(&menu->title[code >> 8], x, y);
}

// A parent title outside the parent's titles is refused like rollmenu refuses it.
int kq_winbox_rollchildmenu(kq_twinboxmenu* menu, int code, kq_twinboxmenu* child, int childcode)
{
    if (!kq_winbox_ison() || !menu || code < 0 || (code >> 8) >= menu->nbtitle) return 0;
    const int t = code >> 8;
    // This copy is without the parent's list. The child's own save, inside kq_winbox_rollsubmenu,
    // includes it, so the child's restore brings the parent back and the last restore here removes
    // it.
    twinboxsavedscreen saved = winbox_savescreen();
    kq_winbox_drawsubmenu(&menu->title[t], kq_winbox_menuslotx(t), WINBOX_BARHEIGHT);
    const int result = kq_winbox_rollmenu(child, childcode, kq_winbox_menuslotx(t + 2), kq_mouse_getposy() - 12);
    winbox_restorescreen(saved);
    winbox_freescreen(saved);
    return result;
}
