// Framed windows: the content picture, creation, the frame drawn from the skin, the screen kept
// under the frame, moving and killing, and drawing clipped to the content.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char kq_windowsource[] = "kq_winbox_window.cpp";
constexpr int WINBOX_MENUBAND = 18;    // rows a menu adds to the content picture
constexpr int WINBOX_MENUBANDEND = 16; // last row of the band's bevel
constexpr int WINBOX_CONTENTCRUNCH = 2;
constexpr int WINBOX_TITLEFONT = 3;

// An empty slot gives null, which the background and the border drawing test for.
kq_tbitmap* winbox_skin(int slot) { return ptr_twinbox.skin[slot]; }

// The left border's width counts for both sides, so the right border picture is expected to be as
// wide as the left one.
int winbox_framewidth(const kq_twbwindow& w) { return w.contentwidth + 2 * w.borderwidth; }
// The bottom height is read from the skin at each call, while the size of the saved area is fixed
// in the window at creation.
int winbox_frameheight(const kq_twbwindow& w)
{
    return w.headerheight + w.contentheight + kq_bitmap_getsizey(winbox_skin(KQ_WINBOX_WINBORDERBOTTOM));
}

// A window opens whole on the screen where it fits: an edge that would stand past the screen's
// right or bottom moves it left or up, never past the screen's left or top edge. A position the
// caller chose off the left or top edge stays as given.
int winbox_placeonaxis(int at, int size, int screen)
{
    // On a screen 640 wide, a frame of 300 asked for at 500 moves to 340. A frame of 800 at 50
    // goes to 0, so that its left edge shows, and the same frame at -20 stays at -20.
    return at + size > screen ? std::max(screen - size, std::min(at, 0)) : at;
}

// Needs the header, border and content sizes of the window, so those are set before it is called.
void winbox_placeonscreen(kq_twbwindow& w, int x, int y)
{
    w.x = winbox_placeonaxis(x, winbox_framewidth(w), kq_screen_getsizex());
    w.y = winbox_placeonaxis(y, winbox_frameheight(w), kq_screen_getsizey());
}

// The content's top left corner on the screen; every drawing call below adds it to coordinates
// that count from the content.
int winbox_contentx(const kq_twbwindow& w) { return w.x + w.borderwidth; }
int winbox_contenty(const kq_twbwindow& w) { return w.y + w.headerheight; }

// Expects a 16-bit picture in plain rows of sizex pixels and a point inside it. The pixel is
// stored low byte first, whatever the machine's own order.
void winbox_setpixel(kq_tbitmap* picture, int x, int y, int color)
{
    kq_le_set16(picture->picture + 2 * (static_cast<size_t>(y) * picture->sizex + x), static_cast<uint16_t>(color));
}

// One bevelled band of rows top..bottom: light top row and left column, dark bottom row and right
// column; the top-right and bottom-left corners keep what is there.
void winbox_bevel(kq_tbitmap* picture, int top, int bottom, int dark, int light)
{
    // For a picture 10 wide and rows 0 to 4, the light row covers columns 0 to 8 and the dark one
    // columns 1 to 9, so the corners at 9,0 and 0,4 are not written.
    const int width = picture->sizex;
    for (int x = 0; x <= width - 2; ++x) winbox_setpixel(picture, x, top, light);
    for (int y = top + 1; y <= bottom - 1; ++y) {
        winbox_setpixel(picture, 0, y, light);
        winbox_setpixel(picture, width - 1, y, dark);
    }
    for (int x = 1; x <= width - 1; ++x) winbox_setpixel(picture, x, bottom, dark);
}

// The skin's window background cut or stretched to the size, or a blank picture in the fill colour.
kq_tbitmap* winbox_contentbackground(const char* name, int width, int height, int fill)
{
    // The skin's picture is shared by all windows, so the steps that change format and size work
    // on a copy.
    kq_tbitmap* background = winbox_skin(KQ_WINBOX_WINBACKGROUND);
    if (background) {
        kq_tbitmap* picture = kq_bitmap_copy(background);
        if (!picture) return nullptr;
        kq_bitmap_convert(picture, 16);
        kq_bitmap_crunch(picture, 0);
        // One side too small is enough to stretch both: a 256 by 256 background for a 300 by 100
        // content is scaled to 300 by 100, while for 200 by 100 it is cut.
        if (picture->sizex < width || picture->sizey < height) kq_bitmap_changesize(picture, width, height);
        else kq_bitmap_setsize(picture, width, height);
        return picture;
    }
    // Only this blank picture takes the given name. It is filled pixel by pixel, so the fill
    // colour must already be a 16-bit screen value.
    kq_tbitmap* picture = kq_bitmap_create(name, width, height, 16);
    if (!picture) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) winbox_setpixel(picture, x, y, fill);
    return picture;
}

// Copies the visible part of the frame between the screen and the window's buffer, the buffer
// filled from its first pixel in rows of the frame's width: the same rule both ways, so that a
// restore puts back what the save took, also on a screen that has changed size since.
void winbox_copyarea(const kq_twbwindow& w, bool save)
{
    uint16_t* screen = kq_screen_getbuffer();
    // The kept pixels are 16 bits each, so on a screen of another depth nothing is saved and
    // nothing put back.
    if (!screen || !w.background || kq_screen_getbitpixel() != 16) return;
    // The sums of position and size are done in 64 bits, where a far-off window position cannot
    // overflow.
    const int64_t sw = kq_screen_getsizex(), sh = kq_screen_getsizey();
    const int64_t fw = w.backgroundsizex, fh = w.backgroundsizey;
    const int64_t x = w.x, y = w.y;
    // A frame wholly off the screen has nothing to copy, and the widths below would come out zero
    // or negative for it.
    if (x >= sw || y >= sh || x + fw <= 0 || y + fh <= 0) return;
    // What stands out on each side is taken off: a frame of 100 on a screen of 640 keeps 90
    // columns at x -10 and 40 columns at x 600.
    const int64_t width = fw - (x < 0 ? -x : 0) - (x + fw >= sw ? x + fw - sw : 0);
    const int64_t height = fh - (y < 0 ? -y : 0) - (y + fh >= sh ? y + fh - sh : 0);
    const size_t bytes = static_cast<size_t>(width) * sizeof(uint16_t);
    for (int64_t row = 0; row < height; ++row) {
        uint16_t* onscreen = screen + (std::max<int64_t>(y, 0) + row) * sw + std::max<int64_t>(x, 0);
        // The visible part starts at the buffer's first pixel: at x -10, screen column 0 lies in
        // kept column 0, not 10. A restore is thus only right at the position of its save, which
        // is why a move restores first.
        uint16_t* kept = w.background + row * fw;
        if (save) std::memcpy(kept, onscreen, bytes);
        else std::memcpy(onscreen, kept, bytes);
    }
}

// A block of a frame picture, kept inside the frame: what the window saved is all it may cover.
void winbox_frameblock(const kq_twbwindow& w, int x, int y, int sx, int sy, int sizex, int sizey, kq_tbitmap* picture)
{
    // Clips against the saved area rather than the content. Pixels drawn outside it would stay on
    // the screen after the window is killed, since no restore covers them.
    const int left = std::max(x, w.x), top = std::max(y, w.y);
    const int right = std::min(x + sizex, w.x + w.backgroundsizex);
    const int bottom = std::min(y + sizey, w.y + w.backgroundsizey);
    if (right <= left || bottom <= top) return;
    // The source start moves by as much as the left or top edge was cut: a block beginning 5
    // columns left of the frame is read from 5 columns further in.
    kq_screen_drawbitmapblock(left, top, sx + left - x, sy + top - y, right - left, bottom - top, picture,
                              KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
}

// A header or bottom picture across the frame: its middle column repeated, its left half at the
// left edge and its right part ending at the right edge.
void winbox_drawslices(const kq_twbwindow& w, kq_tbitmap* picture, int y)
{
    if (!picture) return;
    const int fw = winbox_framewidth(w);
    const int bw = picture->sizex;
    const int bh = picture->sizey;
    // With a picture 20 wide and a frame of 100, the middle column fills 10 to 90, the left half
    // covers 0 to 9, and the last 11 source columns cover 89 to 99. The ends are drawn after the
    // middle and lie over it.
    const int half = bw / 2;
    for (int i = half; i <= fw - half; ++i) winbox_frameblock(w, w.x + i, y, half, 0, 1, bh, picture);
    winbox_frameblock(w, w.x, y, 0, 0, half, bh, picture);
    winbox_frameblock(w, w.x + fw - 1 - half, y, half - 1, 0, half + 1, bh, picture);
}

// The side borders show their picture's first row at every content row.
void winbox_drawborder(const kq_twbwindow& w, kq_tbitmap* picture, int x)
{
    if (!picture) return;
    // One row at a time, so a border picture of any height serves a content of any height.
    for (int r = 0; r < w.contentheight; ++r)
        winbox_frameblock(w, x, winbox_contenty(w) + r, 0, 0, picture->sizex, 1, picture);
}

// The header goes first because the title is printed on it. The sides start below the header, and
// the bottom piece starts right under the content.
void winbox_drawframe(const kq_twbwindow& w)
{
    kq_tbitmap* button = winbox_skin(KQ_WINBOX_WINBUTTON);
    const int bw = kq_bitmap_getsizex(button);
    const int bh = kq_bitmap_getsizey(button);
    winbox_drawslices(w, button, w.y);
    // A title that does not fit is left out whole, not shortened. With a content of 200, a header
    // picture of 32 and cells of 8, the limit is 163: a title of 20 characters needs 160 and
    // shows, one of 21 needs 168 and does not.
    if (kq_str_getsize(w.title) * kq_winbox_getfontsizex(1) < w.contentwidth - bw - 5)
        kq_winbox_printfontextended(
            w.title, w.x + bw / 2 + 4, w.y + bh / 2 + 3 - kq_winbox_getfontsizey(WINBOX_TITLEFONT) / 2,
            WINBOX_TITLEFONT, kq_winbox_getcolor0(), kq_winbox_getcolor1(), kq_winbox_getcolor4(), KQ_WINBOX_EMBOSS);
    winbox_drawborder(w, winbox_skin(KQ_WINBOX_WINBORDERLEFT), w.x);
    winbox_drawborder(w, winbox_skin(KQ_WINBOX_WINBORDERRIGHT), w.x + w.borderwidth + w.contentwidth);
    winbox_drawslices(w, winbox_skin(KQ_WINBOX_WINBORDERBOTTOM), winbox_contenty(w) + w.contentheight);
}

// The window must have a menu; the display tests for that before it calls.
void winbox_drawmenutitles(kq_twbwindow& w)
{
    int first = 0, last = 0;
    kq_winbox_windowgetmenutitles(&w, &first, &last);
    // A page that starts past the last title steps back by one and is asked for again. With 6
    // titles and 3 to a page, page 2 starts at 6 and becomes page 1, showing from title 3. The
    // page is shared by all windows through ptr_twinbox, and 0 is its lowest value.
    if (first >= w.menu->nbtitle) {
        ptr_twinbox.menupage = std::max(ptr_twinbox.menupage - 1, 0);
        kq_winbox_windowgetmenutitles(&w, &first, &last);
    }
    const int cw = kq_winbox_getfontsizex(KQ_WINBOX_MENUFONT);
    for (int i = first; i < last; ++i) {
        const char* title = w.menu->title[i].title;
        // The middle of the title's slot less half the title's width, so each title is centred;
        // slots count from the first title of the page, not of the menu.
        const int x = winbox_contentx(w) + KQ_WINBOX_MENUSLOTCELLS * cw / 2 +
                      (i - first) * (KQ_WINBOX_MENUSLOTCELLS * cw + KQ_WINBOX_MENUSLOTGAP) + 10 -
                      kq_str_getsize(title) * cw / 2;
        kq_winbox_printfontextended(title, x, winbox_contenty(w) + 4, KQ_WINBOX_MENUFONT, kq_winbox_getcolor4(),
                                    kq_winbox_getcolor0(), kq_winbox_getcolor4(), KQ_WINBOX_SHADOW);
    }
}

// Box corners in order: a negative size reaches left or up.
void winbox_order(int& start, int& size)
{
    // A start of 50 with a size of -20 becomes a start of 30 with a size of 20, the same stretch
    // of pixels for the clipping that follows.
    if (size < 0) {
        start += size;
        size = -size;
    }
}

} // namespace

// Makes the content picture of a window, to be handed to kq_winbox_windowcreate. Returns null for
// a size out of range or when no picture of that size can be had.
kq_tbitmap* kq_winbox_windowcreatebitmap(const char* name, int sizex, int sizey, kq_twinboxmenu* menu, int dark,
                                         int fill, int light)
{
    // The sizes are doubled and two pixels are added: 160 by 100 gives 322 by 202, or 322 by 220
    // with a menu. The 64-bit sums let the test below catch sizes that would overflow an int.
    const int64_t width = 2 * int64_t{sizex} + 2;
    const int64_t height = 2 * int64_t{sizey} + 2 + (menu ? WINBOX_MENUBAND : 0);
    // A size of -1 gives a width of 0 and is refused; the upper limit counts two bytes per pixel.
    // Nothing has been allocated yet.
    if (width < 2 || height < 2 || width * height * 2 > KQ_BITMAP_MAXDATASIZE) return nullptr;
    kq_tbitmap* picture = winbox_contentbackground(name, static_cast<int>(width), static_cast<int>(height), fill);
    // The bevels below write by the picture's dimensions, so a picture that did not reach the
    // asked size is given up here.
    if (!picture || picture->sizex != width || picture->sizey != height) {
        kq_bitmap_free(picture);
        return nullptr;
    }
    if (!menu) {
        winbox_bevel(picture, 0, picture->sizey - 1, dark, light);
    } else {
        winbox_bevel(picture, 0, WINBOX_MENUBANDEND, dark, light);
        // With a menu there are two bevels, rows 0 to 16 for the bar and row 17 to the last for
        // the content under it.
        winbox_bevel(picture, WINBOX_MENUBANDEND + 1, picture->sizey - 1, dark, light);
        // The band picture's first column across the width, as drawing it whole at every column leaves it.
        kq_tbitmap* band = winbox_skin(KQ_WINBOX_MAINMENU);
        for (int x = 0; x < picture->sizex; ++x)
            kq_bitmap_drawbitmapblock(picture, x, 0, 0, 0, 1, kq_bitmap_getsizey(band), band, KQ_DRAW_FLAT, 255, 255,
                                      255, 255);
    }
    // Comes after the last pixel is written, because the bevel and fill address plain 16-bit rows.
    kq_bitmap_crunch(picture, WINBOX_CONTENTCRUNCH);
    return picture;
}

// Owns picture and menu from the call on: they are freed here when no window is made, otherwise by
// the kill. A caller can therefore pass the result of the picture call straight on, null included.
// The new window is not drawn yet.
kq_twbwindow* kq_winbox_windowcreate(const char* title, kq_tbitmap* picture, kq_twinboxmenu* menu, int flags, int x,
                                     int y)
{
    if (!kq_winbox_ison() || !picture) {
        kq_bitmap_free(picture);
        kq_winbox_freemenu(menu);
        return nullptr;
    }
    auto* w = static_cast<kq_twbwindow*>(kq_mem_clearallocdebug(sizeof(kq_twbwindow), kq_windowsource, __LINE__));
    kq_bitmap_crunch(picture, 0);
    // The skin's sizes are copied into the window, which keeps the content at the same offset for
    // as long as the window lives.
    w->headerheight = kq_bitmap_getsizey(winbox_skin(KQ_WINBOX_WINBUTTON));
    w->borderwidth = kq_bitmap_getsizex(winbox_skin(KQ_WINBOX_WINBORDERLEFT));
    w->contentwidth = picture->sizex;
    w->contentheight = picture->sizey;
    // Only both values at -1 mean centred. A content of 322 by 202 under a header of 20 goes to
    // 159,129 on a 640 by 480 screen; the side and bottom borders are not counted. The placing
    // below still applies to the result.
    if (x == -1 && y == -1) {
        x = (kq_screen_getsizex() - w->contentwidth) >> 1;
        y = (kq_screen_getsizey() - w->contentheight - w->headerheight) >> 1;
    }
    // The title is cut to leave room for its terminator.
    kq_str_middle(w->title, title, 0, KQ_WINBOX_NAMESIZE - 1);
    w->flags = static_cast<uint32_t>(flags);
    w->menu = menu;
    w->picture = picture;
    // Kept apart from the content size because save and restore must agree on the row length of
    // the buffer.
    w->backgroundsizex = winbox_framewidth(*w);
    w->backgroundsizey = winbox_frameheight(*w);
    // Has to precede the save: the buffer must hold the screen under the final position.
    winbox_placeonscreen(*w, x, y);
    const size_t bytes =
        static_cast<size_t>(w->backgroundsizex) * static_cast<size_t>(w->backgroundsizey) * sizeof(uint16_t);
    w->background =
        static_cast<uint16_t*>(kq_mem_clearallocdebug(static_cast<uint32_t>(bytes), kq_windowsource, __LINE__));
    // Takes the screen before anything of the window is on it; each display starts by putting this
    // back.
    winbox_copyarea(*w, true);
    return w;
}

// Gives the titles of the current page as a range from first up to but not including last. First
// may lie past the last title when the page is too high, which the title drawing corrects.
void kq_winbox_windowgetmenutitles(kq_twbwindow* window, int* first, int* last)
{
    *first = *last = 0;
    // No window or no menu leaves the empty range 0 to 0.
    if (!window || !window->menu) return;
    // A content of 322 with slots of 80 has room for 306 / 80 = 3 titles; starting at title 3 of
    // 5, last is 5 and not 6.
    const int slot = KQ_WINBOX_MENUSLOTCELLS * kq_winbox_getfontsizex(KQ_WINBOX_MENUFONT);
    *first = ptr_twinbox.menupage * ptr_twinbox.menutitlesperpage;
    // Without font 2 the bar has no room for a title.
    *last = slot > 0 ? std::min(*first + (window->contentwidth - 16) / slot, window->menu->nbtitle) : *first;
}

// Repaints the whole window from the back to the front, so the order of these calls decides what
// covers what.
void kq_winbox_windowdisplay(kq_twbwindow* window)
{
    if (!kq_winbox_ison() || !window) return;
    // The frame is drawn with alpha, so it has to start from the saved screen each time; drawn
    // over itself, its see-through parts would build up.
    winbox_copyarea(*window, false);
    // Without its header the window loses the whole frame, side and bottom borders too, yet the
    // content stays at the same offset.
    if (!(window->flags & KQ_WINBOX_NOHEADER)) winbox_drawframe(*window);
    kq_winbox_windowpaintswatches(window);
    kq_screen_drawbitmap(winbox_contentx(*window), winbox_contenty(*window), window->picture, KQ_DRAW_FLAT, 255, 255,
                         255, 255);
    // The titles lie on the band that is part of the picture, so they follow the picture.
    if (window->menu) winbox_drawmenutitles(*window);
    kq_winbox_windowdrawressources(window);
}

// Makes what is on the screen now the new background. The window itself must not be showing at
// that moment, or it would be saved as its own background and come back at every restore.
void kq_winbox_windowrefresh(kq_twbwindow* window)
{
    if (kq_winbox_ison() && window) winbox_copyarea(*window, true);
}

// Moves the saved area only; the window shows at its new place at the next display. The position
// is taken as given, without the fitting done at creation.
void kq_winbox_windowsetpos(kq_twbwindow* window, int x, int y)
{
    if (!window) return;
    // Restores with the old position still in the window; after the change the old pixels would
    // land at the new place.
    winbox_copyarea(*window, false);
    window->x = x;
    window->y = y;
    winbox_copyarea(*window, true);
}

// Puts the screen back and frees all that the window owns. The caller's pointer is dead afterwards
// and has to be dropped.
void kq_winbox_windowkill(kq_twbwindow* window)
{
    if (!kq_winbox_ison() || !window) return;
    // Reads the background buffer, so it comes before the frees.
    winbox_copyarea(*window, false);
    kq_array_freedebug(&window->nbressource, reinterpret_cast<void**>(&window->ressource), kq_windowsource, __LINE__);
    kq_bitmap_free(window->picture);
    kq_winbox_freemenu(window->menu);
    kq_mem_deallocdebug(window->background, kq_windowsource, __LINE__);
    // The window goes last, since the lines above still take their pointers from it.
    kq_mem_deallocdebug(window, kq_windowsource, __LINE__);
}

// These getters give 0 for a null window, which cannot be told from a real 0.
int kq_winbox_windowgetposx(kq_twbwindow* window) { return window ? window->x : 0; }
int kq_winbox_windowgetposy(kq_twbwindow* window) { return window ? window->y : 0; }
// The head sizes are the content's offset inside the frame: the side border's width across and the
// header's height down.
int kq_winbox_windowgetheadsizex(kq_twbwindow* window) { return window ? window->borderwidth : 0; }
int kq_winbox_windowgetheadsizey(kq_twbwindow* window) { return window ? window->headerheight : 0; }
// The user position is where the content starts on the screen, that is the window position plus
// the two head sizes.
int kq_winbox_windowgetuserposx(kq_twbwindow* window) { return window ? winbox_contentx(*window) : 0; }
int kq_winbox_windowgetuserposy(kq_twbwindow* window) { return window ? winbox_contenty(*window) : 0; }

// A box wholly outside the content draws nothing (its clipped size would reach back out of it).
void kq_winbox_windowdrawbox(kq_twbwindow* window, int x, int y, int sizex, int sizey, int a, int r, int g, int b,
                             int mode, int fa, int fr, int fg, int fb)
{
    if (!kq_winbox_ison() || !window) return;
    // Sizes are made positive first, because the clipping below takes x and y as the top left
    // corner.
    winbox_order(x, sizex);
    winbox_order(y, sizey);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The box ends before the content's last column and row, where the bevel lies: in a content
    // 322 wide, a box at 300 with a size of 50 ends at 321 and is 21 wide.
    const int right = x + sizex >= window->contentwidth ? window->contentwidth - 1 : x + sizex;
    const int bottom = y + sizey >= window->contentheight ? window->contentheight - 1 : y + sizey;
    if (right <= left || bottom <= top) return;
    kq_screen_drawbox(winbox_contentx(*window) + left, winbox_contenty(*window) + top, right - left, bottom - top, a, r,
                      g, b, mode, fa, fr, fg, fb);
}

void kq_winbox_windowdrawbitmapblock(kq_twbwindow* window, int x, int y, int sx, int sy, int sizex, int sizey,
                                     kq_tbitmap* picture, int mode)
{
    if (!kq_winbox_ison() || !window || !picture) return;
    winbox_order(x, sizex);
    winbox_order(y, sizey);
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Here the last column may be covered, unlike in the box call: a block of 50 at 300 in a
    // content of 322 keeps 22 columns.
    sizex = std::min(sizex, window->contentwidth - x);
    sizey = std::min(sizey, window->contentheight - y);
    if (sizex <= 0 || sizey <= 0) return;
    kq_screen_drawbitmapblock(winbox_contentx(*window) + x, winbox_contenty(*window) + y, sx, sy, sizex, sizey, picture,
                              mode, 255, 255, 255, 255);
}

// A whole picture is the block from 0,0 in its own size, so the tests and the clipping are those
// of the block call.
void kq_winbox_windowdrawbitmap(kq_twbwindow* window, int x, int y, kq_tbitmap* picture, int mode)
{
    kq_winbox_windowdrawbitmapblock(window, x, y, 0, 0, kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture),
                                    picture, mode);
}

void kq_winbox_windowdrawpixel(kq_twbwindow* window, int x, int y, int a, int r, int g, int b, int mode, int fa,
                               int fr, int fg, int fb)
{
    // A point outside the content is dropped, so it cannot touch the frame or the screen around
    // the window.
    if (!kq_winbox_ison() || !window || x < 0 || y < 0 || x >= window->contentwidth || y >= window->contentheight)
        return;
    kq_screen_drawpixel(winbox_contentx(*window) + x, winbox_contenty(*window) + y, a, r, g, b, mode, fa, fr, fg, fb);
}

// The ends are only moved by the content's origin and not cut to the content, so a caller who
// wants the line inside has to give ends inside.
void kq_winbox_windowdrawline(kq_twbwindow* window, float x1, float y1, float x2, float y2, int a, int r, int g,
                              int b, int mode, int fa, int fr, int fg, int fb)
{
    if (!kq_winbox_ison() || !window) return;
    const auto cx = static_cast<float>(winbox_contentx(*window));
    const auto cy = static_cast<float>(winbox_contenty(*window));
    kq_screen_drawline(cx + x1, cy + y1, cx + x2, cy + y2, a, r, g, b, mode, fa, fr, fg, fb);
}

// Reads the screen, not the window's picture, so the colour is that of whatever was drawn there
// last.
void kq_winbox_windowgetpixel(kq_twbwindow* window, int x, int y, int32_t* r, int32_t* g, int32_t* b)
{
    *r = *g = *b = 0;
    // The three results are already 0 here, so a point outside the content reads as black.
    if (!kq_winbox_ison() || !window || x < 0 || y < 0 || x >= window->contentwidth || y >= window->contentheight)
        return;
    kq_screen_getpixel(winbox_contentx(*window) + x, winbox_contenty(*window) + y, r, g, b);
}

// The text starts at a place counted from the content's corner and is not cut to the content's
// width here.
void kq_winbox_windowprint(kq_twbwindow* window, const char* text, int x, int y, int n, int color)
{
    if (kq_winbox_ison() && window)
        kq_winbox_printfont(text, winbox_contentx(*window) + x, winbox_contenty(*window) + y, n, color);
}

void kq_winbox_windowprintpassword(kq_twbwindow* window, const char* text, int x, int y, int n, int color)
{
    if (kq_winbox_ison() && window)
        kq_winbox_printpasswordfont(text, winbox_contentx(*window) + x, winbox_contenty(*window) + y, n, color);
}

// Gives what the input line returns, or false without starting it when the toolkit is off or the
// window is null. The two calls below drop this result, so a caller who needs it uses this one.
bool kq_winbox_windowinputline(kq_twbwindow* window, char* text, int visible, int x, int y, int background, int n,
                               int color, bool password)
{
    return kq_winbox_ison() && window &&
           kq_winbox_inputline(text, visible, winbox_contentx(*window) + x, winbox_contenty(*window) + y, background,
                               n, color, password);
}

void kq_winbox_windowinput(kq_twbwindow* window, char* text, int visible, int x, int y, int background, int n,
                           int color)
{
    kq_winbox_windowinputline(window, text, visible, x, y, background, n, color, false);
}

// Differs from the plain input only in the last argument, which asks for the password form.
void kq_winbox_windowinputpassword(kq_twbwindow* window, char* text, int visible, int x, int y, int background,
                                   int n, int color)
{
    kq_winbox_windowinputline(window, text, visible, x, y, background, n, color, true);
}
