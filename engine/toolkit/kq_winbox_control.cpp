// Window controls: the creators that paint each control's static look into the window's content
// picture, the live parts window display draws, the reactions to a press and the queries by name.
#include <algorithm>
#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_drawmode.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Builds a window's controls and keeps them working. A creator appends a record to the window's
// array, sets its size and pointers, and paints the unchanging look once into the content picture;
// the display then draws the parts that change, such as crosses, field texts and thumbs. A press
// is matched against each record, flags it and edits the bound value, and the owner later asks for
// the flag by name. Controls hold pointers to the caller's variables, which must outlive the
// window. A scroller has two of them, the value and the target it glides to.
constexpr char kq_controlsource[] = "kq_winbox_control.cpp";
constexpr int WINBOX_LABELFONT = 2;
constexpr int WINBOX_TEXTFONT = 1;
constexpr int WINBOX_CHARWIDTH = 8; // input fields and text labels count 8 pixels a character
constexpr int WINBOX_FIELDHEIGHT = 17;
constexpr int WINBOX_INPUTBACKGROUND = 65535;
constexpr int WINBOX_SCROLLERLENGTH = 168;
constexpr int WINBOX_SCROLLERBREADTH = 22;
constexpr int WINBOX_SCROLLERTRACK = 50; // the track's span in pixels for the whole range
constexpr int WINBOX_SCROLLERTHUMB = 52; // the track's start

// The painters here use 0 as black, 1 as dark edge, 2 as mid tone, 3 as light edge and 4 as white.
// The index is not checked.
const kq_twinboxcolor& winbox_color(int n) { return ptr_twinbox.color[n]; }

void winbox_box(kq_tbitmap* picture, int x, int y, int sizex, int sizey, int n)
{
    const kq_twinboxcolor& c = winbox_color(n);
    kq_bitmap_drawbox(picture, x, y, sizex, sizey, c.a, c.r, c.g, c.b, KQ_DRAW_FLAT, 255, 255, 255, 255);
}

void winbox_text(kq_tbitmap* picture, const char* text, int x, int y, int font, int n)
{
    const kq_twinboxcolor& c = winbox_color(n);
    kq_bitmap_drawtext(picture, x, y, text, font, KQ_DRAW_GOURALPHA, c.a, c.r, c.g, c.b);
}

// Black shadow one pixel right and down, white text over it.
void winbox_label(kq_tbitmap* picture, const char* text, int x, int y)
{
    winbox_text(picture, text, x + 1, y + 1, WINBOX_LABELFONT, 0);
    winbox_text(picture, text, x, y, WINBOX_LABELFONT, 4);
}

// The outer lines of a sunken field: dark top and left, light bottom and right, mid corners.
void winbox_etched(kq_tbitmap* picture, int x, int y, int w, int h)
{
    winbox_box(picture, x, y, w, 1, 1);
    winbox_box(picture, x, y + 1, 1, h - 1, 1);
    winbox_box(picture, x, y + h - 1, w, 1, 3);
    winbox_box(picture, x + w - 1, y + 1, 1, h - 1, 3);
    // The two corners where dark meets light come last, over the ends of the lines already drawn
    // there.
    winbox_box(picture, x + w - 1, y, 1, 1, 2);
    winbox_box(picture, x, y + h - 1, 1, 1, 2);
}

// fill is a palette index for the inside, which starts 2 pixels in; the ring between it and the
// etched edge is mid tone.
void winbox_sunken(kq_tbitmap* picture, int x, int y, int w, int h, int fill)
{
    winbox_box(picture, x + 2, y + 2, w - 4, h - 4, fill);
    winbox_etched(picture, x, y, w, h);
    winbox_box(picture, x + 1, y + 1, w - 2, 1, 2);
    winbox_box(picture, x + 1, y + h - 2, w - 2, 1, 2);
    winbox_box(picture, x + 1, y + 2, 1, h - 4, 2);
    winbox_box(picture, x + w - 2, y + 2, 1, h - 4, 2);
}

// Two etched rings with dark and light swapped between them, which reads as a groove. The inside
// is not filled, so the window's background stays visible.
void winbox_doubleetched(kq_tbitmap* picture, int x, int y, int w, int h)
{
    winbox_box(picture, x, y, w, 1, 1);
    winbox_box(picture, x + 1, y + 1, w - 2, 1, 3);
    winbox_box(picture, x, y + h - 1, w, 1, 3);
    winbox_box(picture, x + 1, y + h - 2, w - 2, 1, 1);
    winbox_box(picture, x, y + 1, 1, h - 1, 1);
    winbox_box(picture, x + 1, y + 2, 1, h - 3, 3);
    winbox_box(picture, x + w - 1, y + 1, 1, h - 1, 3);
    winbox_box(picture, x + w - 2, y + 2, 1, h - 3, 1);
    winbox_box(picture, x + w - 1, y, 1, 1, 2);
    winbox_box(picture, x + w - 2, y + 1, 1, 1, 2);
    winbox_box(picture, x, y + h - 1, 1, 1, 2);
    winbox_box(picture, x + 1, y + h - 2, 1, 1, 2);
}

// The etched edge turned round: light at top and left, dark at bottom and right, with nothing
// filled inside.
void winbox_raised(kq_tbitmap* picture, int x, int y, int w, int h)
{
    winbox_box(picture, x, y, w, 1, 3);
    winbox_box(picture, x, y + 1, 1, h - 1, 3);
    winbox_box(picture, x, y + h - 1, w, 1, 1);
    winbox_box(picture, x + w - 1, y + 1, 1, h - 1, 1);
    winbox_box(picture, x + w - 1, y, 1, 1, 2);
    winbox_box(picture, x, y + h - 1, 1, 1, 2);
}

void winbox_skinpicture(kq_tbitmap* picture, int x, int y, int slot)
{
    kq_bitmap_drawbitmap(picture, x, y, ptr_twinbox.skin[slot], KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
}

// A copy, so that the caller's picture stays as it was (packed or not).
void winbox_callerpicture(kq_tbitmap* picture, int x, int y, kq_tbitmap* source, bool smooth)
{
    kq_tbitmap* copy = kq_bitmap_copy(source);
    if (smooth) {
        // The copy is brought to 32 bits before it is smoothed; the caller's picture keeps its own
        // depth.
        kq_bitmap_convert(copy, 32);
        kq_bitmap_smooth(copy);
    }
    kq_bitmap_drawbitmap(picture, x, y, copy, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
    kq_bitmap_free(copy);
}

// The skin's button picture stretched to the control's width by repeating one of its columns.
void winbox_buttonface(kq_tbitmap* picture, const kq_twbressource& r)
{
    kq_tbitmap* button = ptr_twinbox.skin[KQ_WINBOX_BUTTON];
    const int bw = kq_bitmap_getsizex(button);
    const int bh = kq_bitmap_getsizey(button);
    // The skin splits into a left half, a centre column and a right half. With a skin 21 wide and
    // a control 60 wide, half is 10 and middle 40: 10 + 40 + 10 fills the 60.
    const int half = (bw - 1) / 2;
    const int middle = r.sizex - (bw - 1);
    kq_bitmap_drawbitmapblock(picture, r.x, r.y, 0, 0, half, bh, button, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
    for (int i = 0; i < middle; ++i)
        kq_bitmap_drawbitmapblock(picture, r.x + half + i, r.y, 4, 0, 1, bh, button, KQ_DRAW_FLATALPHA, 255, 255, 255,
                                  255);
    // A control narrower than the skin has a negative middle; taking 0 instead makes the right
    // half follow the left one directly. The source starts at half + 1, past the centre column.
    kq_bitmap_drawbitmapblock(picture, r.x + half + std::max(middle, 0), r.y, half + 1, 0, half, bh, button,
                              KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
    if (r.picture) winbox_callerpicture(picture, r.x + 2, r.y + 2, r.picture, false);
    // The text begins just after the left half and is centred on the skin's height, not on the
    // control's sizey.
    winbox_text(picture, r.text, r.x + half + 2, r.y + bh / 2 - kq_winbox_getfontsizey(WINBOX_TEXTFONT) / 2,
                WINBOX_TEXTFONT, 4);
}

// The static look of a control, painted once into the content picture.
void winbox_paintstatic(kq_tbitmap* picture, const kq_twbressource& r)
{
    // Runs once, from the creator, so a text, size or picture changed in the record later does not
    // show. What must follow a value is left to the display.
    const int x = r.x, y = r.y, w = r.sizex, h = r.sizey;
    switch (r.kind) {
    case KQ_WINBOX_RESTEXT: winbox_label(picture, r.text, x, y); break;
    case KQ_WINBOX_RESCHECKBOX:
    case KQ_WINBOX_RESINVCHECKBOX:
        // Both kinds of checkbox look alike here; the cross is live and is drawn at each display.
        winbox_skinpicture(picture, x, y, KQ_WINBOX_CHECKBOX);
        winbox_label(picture, r.text, x + w + 2, y + 4);
        break;
    case KQ_WINBOX_RESBUTTON: winbox_buttonface(picture, r); break;
    case KQ_WINBOX_RESINVISIBLEBUTTON:
        // The creator made w twice the given width plus 6, so w - 6 is the room inside. With a
        // given width of 16 that is 32, and a picture 64 wide is smoothed while one of 32 is not.
        if (r.picture) winbox_callerpicture(picture, x, y, r.picture, kq_bitmap_getsizex(r.picture) > w - 6);
        winbox_text(picture, r.text, x + 3, y + 3, WINBOX_TEXTFONT, 4);
        break;
    case KQ_WINBOX_RESINPUT:
    case KQ_WINBOX_RESPASSWORD:
    case KQ_WINBOX_RESCOLOR:
        winbox_sunken(picture, x, y, w, h, 4);
        winbox_label(picture, r.text, x + w + 2, y + 3);
        break;
    case KQ_WINBOX_RESLINE:
        winbox_box(picture, x, y + 1, w, 1, 1);
        winbox_box(picture, x, y + 2, w, 1, 3);
        break;
    case KQ_WINBOX_RESBOX: winbox_etched(picture, x, y, w, h); break;
    case KQ_WINBOX_RESBLACKBOX: winbox_sunken(picture, x, y, w, h, 0); break;
    case KQ_WINBOX_RESWHITEBOX: winbox_sunken(picture, x, y, w, h, 4); break;
    case KQ_WINBOX_RESGROUPBOX:
        winbox_doubleetched(picture, x, y, w, h);
        winbox_label(picture, r.text, x + 3, y + 3);
        break;
    case KQ_WINBOX_RESHSCROLLER: winbox_skinpicture(picture, x, y, KQ_WINBOX_HSCROLLER); break;
    case KQ_WINBOX_RESVSCROLLER: winbox_skinpicture(picture, x, y, KQ_WINBOX_VSCROLLER); break;
    case KQ_WINBOX_RESSIMPLEBUTTON: winbox_raised(picture, x, y, w, h); break;
    default: break;
    }
}

// Appends a control of that kind at 2 x (x, y) with its name and text; the caller sets the rest
// before it is painted.
kq_twbressource& winbox_add(kq_twbwindow* window, int kind, const char* name, const char* text, int x, int y,
                            int shortcut)
{
    // The insertion gets the address of the array pointer and may move the array, so a reference
    // to a control holds only until the next one is added. Inserting at the current count keeps
    // creation order, which is also the order of drawing and of presses.
    auto* r = static_cast<kq_twbressource*>(
        kq_array_insertcelldebug(&window->nbressource, reinterpret_cast<void**>(&window->ressource),
                                 sizeof(kq_twbressource), window->nbressource, kq_controlsource, __LINE__));
    *r = {};
    r->kind = kind;
    // Cut to leave room for the terminator. A lookup compares with this cut name, so a longer one
    // would not be found under its full spelling.
    kq_str_middle(r->name, name, 0, KQ_WINBOX_NAMESIZE - 1);
    kq_str_middle(r->text, text, 0, KQ_WINBOX_NAMESIZE - 1);
    // Callers give positions in units of two pixels, while the record holds content pixels: 287
    // becomes 574.
    r->x = 2 * x;
    r->y = 2 * y;
    r->shortcut = shortcut;
    return *r;
}

// Takes pixels as they are; a creator that is given half-scale sizes doubles them first.
void winbox_setsize(kq_twbressource& r, int sizex, int sizey)
{
    r.sizex = sizex;
    r.sizey = sizey;
}

// Frames with a 4-pixel minimum.
int winbox_framesize(int size) { return std::max(2 * size + 4, 4); }

void winbox_checkbox(kq_twbwindow* window, int kind, const char* name, const char* text, int x, int y, uint32_t mask,
                     int compare, int32_t* value, int shortcut, int sizex, int sizey)
{
    // value is read at each display without a further check, so a control without one is not
    // created.
    if (!window || !value) return;
    kq_twbressource& r = winbox_add(window, kind, name, text, x, y, shortcut);
    winbox_setsize(r, sizex, sizey);
    r.mask = mask;
    r.compare = compare;
    r.value = value;
    winbox_paintstatic(window->picture, r);
}

// Shared by plain and password text. The field is drawn for width characters but its input line
// shows two fewer, so a width of 2 or less would leave it none. A width of 20 gives 166 pixels and
// an input line of 18.
void winbox_textinput(kq_twbwindow* window, int kind, const char* name, const char* text, int x, int y, int width,
                      char* buffer, int shortcut)
{
    if (!window || width <= 2 || !buffer) return;
    kq_twbressource& r = winbox_add(window, kind, name, text, x, y, shortcut);
    winbox_setsize(r, WINBOX_CHARWIDTH * width + 6, WINBOX_FIELDHEIGHT);
    // For a text field maximum holds the input line's visible length; for a number field the same
    // member is the upper limit.
    r.maximum = width - 2;
    r.buffer = buffer;
    winbox_paintstatic(window->picture, r);
}

// With minimum set, a negative size still gives a frame of 4 pixels; without it the size is taken
// as it comes. A size of 280 by 170 becomes 564 by 344.
void winbox_frame(kq_twbwindow* window, int kind, const char* name, const char* text, int x, int y, int sizex,
                  int sizey, int shortcut, bool minimum)
{
    if (!window) return;
    kq_twbressource& r = winbox_add(window, kind, name, text, x, y, shortcut);
    if (minimum) winbox_setsize(r, winbox_framesize(sizex), winbox_framesize(sizey));
    else winbox_setsize(r, 2 * sizex + 4, 2 * sizey + 4);
    winbox_paintstatic(window->picture, r);
}

// The length and breadth are fixed, as the press bands and the thumb's track are measured in
// pixels on the skin picture. Null pointers are accepted: the scroller is then painted but neither
// shows a thumb nor answers a press.
void winbox_scroller(kq_twbwindow* window, int kind, const char* name, const char* text, int x, int y,
                     int32_t* minimum, int32_t* maximum, int step, int32_t* value, int32_t* inertia, int shortcut)
{
    if (!window) return;
    kq_twbressource& r = winbox_add(window, kind, name, text, x, y, shortcut);
    const bool across = kind == KQ_WINBOX_RESHSCROLLER;
    winbox_setsize(r, across ? WINBOX_SCROLLERLENGTH : WINBOX_SCROLLERBREADTH,
                   across ? WINBOX_SCROLLERBREADTH : WINBOX_SCROLLERLENGTH);
    r.minimumpointer = minimum;
    r.maximumpointer = maximum;
    // For a scroller compare holds the page step, not a value to compare with.
    r.compare = step;
    r.value = value;
    r.inertia = inertia;
    winbox_paintstatic(window->picture, r);
}

bool winbox_checked(const kq_twbressource& r)
{
    const int32_t value = *r.value;
    // With a mask one set bit is enough: mask 6 and value 2 count as checked. Without a mask the
    // value must equal compare, so several boxes can share one variable and show a single choice.
    const bool checked = r.mask ? (static_cast<uint32_t>(value) & r.mask) != 0 : value == r.compare;
    return r.kind == KQ_WINBOX_RESINVCHECKBOX ? !checked : checked;
}

void winbox_drawcross(kq_twbwindow* window, const kq_twbressource& r)
{
    // Five dots of 2 by 2 pixels, as offsets from the control's corner, make the cross.
    constexpr int cross[5][2] = {{6, 6}, {10, 6}, {8, 8}, {6, 10}, {10, 10}};
    for (const auto& at : cross)
        kq_winbox_windowdrawbox(window, r.x + at[0], r.y + at[1], 2, 2, 255, 255, 255, 255, KQ_DRAW_FLAT, 255, 255, 255,
                                255);
}

// The field's text cut to what its width shows.
void winbox_drawfield(kq_twbwindow* window, const kq_twbressource& r)
{
    char shown[KQ_WINBOX_TEXTSIZE];
    // A bound value marks a number field, which has no text buffer of its own; the digits are made
    // anew at each display.
    if (r.value) kq_str_inttodec(shown, *r.value);
    else kq_str_middle(shown, r.buffer, 0, KQ_WINBOX_TEXTSIZE - 1);
    // The reverse of the creator's 8 * width + 6: a field of 166 pixels shows 20 characters. The
    // test on the next line keeps the terminator inside the buffer for very wide fields.
    const int visible = std::max((r.sizex - 6) / WINBOX_CHARWIDTH, 0);
    if (visible < KQ_WINBOX_TEXTSIZE) shown[visible] = 0;
    if (r.kind == KQ_WINBOX_RESPASSWORD)
        kq_winbox_windowprintpassword(window, shown, r.x + 3, r.y + 3, WINBOX_TEXTFONT, kq_winbox_getcolor0());
    else kq_winbox_windowprint(window, shown, r.x + 3, r.y + 3, WINBOX_TEXTFONT, kq_winbox_getcolor0());
}

// Tests the four pointers, not the colour: a black colour still counts as present.
bool winbox_hascolor(const kq_twbressource& r) { return r.alpha && r.red && r.green && r.blue; }

void winbox_paintswatch(kq_twbwindow* window, const kq_twbressource& r)
{
    if (!winbox_hascolor(r)) return;
    // Painted into the content picture, so it stays until it is painted again. The opacity is that
    // of palette entry 4; the control's own alpha does not show in the swatch.
    kq_bitmap_drawbox(window->picture, r.x + 2, r.y + 2, r.sizex - 4, r.sizey - 4, winbox_color(4).a, *r.red, *r.green,
                      *r.blue, KQ_DRAW_FLAT, 255, 255, 255, 255);
}

bool winbox_hasrange(const kq_twbressource& r) { return r.minimumpointer && r.maximumpointer && r.value && r.inertia; }

// The value moves a quarter of the way to its target, and at least one step.
void winbox_follow(const kq_twbressource& r)
{
    // From 0 towards 100 the value goes 26, 45 and so on. The extra step is what lets it arrive:
    // at 99 the quarter rounds down to 99 again, and the increment makes it 100. It does not pass
    // the target from either side.
    int32_t& value = *r.value;
    const int32_t target = *r.inertia;
    value = (target + 3 * value) >> 2;
    if (value < target) ++value;
    else if (value > target) --value;
}

void winbox_drawthumb(kq_twbwindow* window, const kq_twbressource& r)
{
    if (!winbox_hasrange(r)) return;
    // Drawing is what moves the value, one step per display, so a scroller that is not displayed
    // stands still.
    winbox_follow(r);
    const int64_t minimum = *r.minimumpointer, maximum = *r.maximumpointer, value = *r.value;
    // A value outside the range shows no thumb. The test also proves maximum greater than minimum,
    // so the division below cannot be by zero.
    if (value < minimum || value >= maximum) return;
    // For a range of 0 to 474 a value of 0 puts the thumb at 52 and 473 puts it at 101. The 64-bit
    // operands keep the product from overflowing.
    const int along =
        static_cast<int>((value - minimum) * WINBOX_SCROLLERTRACK / (maximum - minimum)) + WINBOX_SCROLLERTHUMB;
    if (r.kind == KQ_WINBOX_RESHSCROLLER)
        kq_winbox_windowdrawbitmap(window, r.x + along, r.y + 2, ptr_twinbox.skin[KQ_WINBOX_HCURSOR], KQ_DRAW_FLAT);
    else kq_winbox_windowdrawbitmap(window, r.x + 2, r.y + along, ptr_twinbox.skin[KQ_WINBOX_VCURSOR], KQ_DRAW_FLAT);
}

// A scroller's geometry along its length (a) and across it (b), in content pixels.
struct twinboxscroll {
    int a, b;           // the press
    int start, across;  // the control's corner along and across
};

// Swaps the axes for a vertical scroller, so that the press code works with along and across for
// both kinds.
twinboxscroll winbox_scrollaxes(const kq_twbressource& r, int x, int y)
{
    if (r.kind == KQ_WINBOX_RESHSCROLLER) return {x, y, r.x, r.y};
    return {y, x, r.y, r.x};
}

void winbox_clamptarget(const kq_twbressource& r)
{
    int32_t& target = *r.inertia;
    if (target < *r.minimumpointer) target = *r.minimumpointer;
    // The maximum itself is not reachable. This test comes second, so with an empty range it wins
    // and the target becomes maximum - 1.
    if (target >= *r.maximumpointer) target = *r.maximumpointer - 1;
}

// The track: the target where the pointer lies, truncating toward zero.
void winbox_settrack(const kq_twbressource& r, int along)
{
    const int64_t minimum = *r.minimumpointer, maximum = *r.maximumpointer;
    // Offset 58 stands for the minimum and 108 for the maximum. With a range of 0 to 474, a press
    // at 83 gives 25 * 474 / 50 = 237; one at 52 gives -56, which the clamp below turns into 0.
    const int64_t target = minimum + (int64_t{along} - 58) * (maximum - minimum) / WINBOX_SCROLLERTRACK;
    *r.inertia = static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX));
    winbox_clamptarget(r);
}

bool winbox_within(int v, int low, int high) { return v >= low && v <= high; }

// Whether the press lies on the track: the blocking loop's vertical track starts one pixel later
// across and ends at 116 where the horizontal one ends at 114.
bool winbox_ontrack(const kq_twbressource& r, const twinboxscroll& s, bool blocking)
{
    const bool vertical = r.kind == KQ_WINBOX_RESVSCROLLER;
    const int firstacross = vertical && !blocking ? 1 : 2;
    // Both ends count. The track takes presses a little beyond the 50 pixels that map to the
    // range; the clamp on the target absorbs these.
    return winbox_within(s.b - s.across, firstacross, 18) && winbox_within(s.a - s.start, 52, vertical ? 116 : 114);
}

// Holds the caller until the button is released or the frame wait returns false. The pointer may
// leave the track while dragging, since its position is not tested again and the target is
// clamped.
void winbox_followtrack(kq_twbwindow* window, const kq_twbressource& r)
{
    const bool across = r.kind == KQ_WINBOX_RESHSCROLLER;
    int key = 0;
    do {
        // The mouse is in screen pixels; taking off the window's content origin and the control's
        // corner gives the offset along the scroller.
        const int along = across ? kq_mouse_getposx() - kq_winbox_windowgetuserposx(window) - r.x
                                 : kq_mouse_getposy() - kq_winbox_windowgetuserposy(window) - r.y;
        winbox_settrack(r, along);
        // Each display also moves the value towards the new target, so the thumb glides after the
        // pointer during the drag.
        kq_winbox_windowdisplay(window);
    } while (kq_winbox_waitframe(window->title, kq_winbox_waitinput(&key)) && kq_mouse_getleftbutton() != 0);
}

// Along its length a scroller has bands: single steps at both ends, page steps inside them and the
// track in the middle. A press in a gap between bands moves nothing. With a target of 473 and a
// step of 8, a press at 30 asks for 465.
void winbox_scroll(kq_twbwindow* window, const kq_twbressource& r, int x, int y, bool blocking)
{
    if (!winbox_hasrange(r)) return;
    const twinboxscroll s = winbox_scrollaxes(r, x, y);
    const bool vertical = r.kind == KQ_WINBOX_RESVSCROLLER;
    const int along = s.a - s.start;
    // A reference, so it also sees what the track code writes to the target before the lines below
    // read it.
    int32_t& target = *r.inertia;
    if (winbox_within(s.b - s.across, 2, 18)) {
        if (winbox_within(along, vertical && blocking ? 1 : 2, 22)) target -= 1;
        else if (winbox_within(along, 26, 46)) target -= r.compare;
        else if (winbox_within(along, 120, 140)) target += r.compare;
        else if (winbox_within(along, 144, 164)) target += 1;
    }
    if (winbox_ontrack(r, s, blocking)) {
        winbox_settrack(r, along);
        if (blocking) winbox_followtrack(window, r);
    }
    winbox_clamptarget(r);
    // The blocking caller gets the final value at once; otherwise the value is left to follow the
    // target as the scroller is displayed.
    if (blocking) *r.value = target;
}

// Uses the same 3-pixel offset and font as the drawn field, so the text does not jump when editing
// starts. text is edited in place.
bool winbox_editline(kq_twbwindow* window, const kq_twbressource& r, char* text, int visible)
{
    return kq_winbox_windowinputline(window, text, visible, r.x + 3, r.y + 3, WINBOX_INPUTBACKGROUND,
                                     WINBOX_TEXTFONT, 0, r.kind == KQ_WINBOX_RESPASSWORD);
}

bool winbox_editnumber(kq_twbwindow* window, const kq_twbressource& r, bool blocking)
{
    // The number is edited as text in a local buffer, and the bound value changes only when the
    // line ends. A field of width 10 is 86 pixels wide and shows 8 characters while editing.
    char number[KQ_WINBOX_TEXTSIZE] = {};
    kq_str_inttodec(number, *r.value);
    const bool handedon = winbox_editline(window, r, number, (r.sizex - 6) / WINBOX_CHARWIDTH - 2);
    *r.value = kq_str_dectoint(number);
    // The lower bound is the smaller of the two limits, because std::clamp needs them in order:
    // with a minimum of 10 and a maximum of 5 the result is 5. Without blocking the number is
    // stored as typed.
    if (blocking) *r.value = std::clamp(*r.value, std::min(r.minimum, r.maximum), r.maximum);
    return handedon;
}

// True when an input line ended on a press of its own, which the window answers next.
bool winbox_react(kq_twbwindow* window, const kq_twbressource& r, int x, int y, bool blocking)
{
    // Changes the bound variable according to the kind. Kinds not listed, such as buttons, do
    // nothing here: their press is only the activated flag, which the owner reads by name.
    switch (r.kind) {
    case KQ_WINBOX_RESCHECKBOX:
    case KQ_WINBOX_RESINVCHECKBOX:
        // Flips the masked bits and leaves the others: mask 4 turns 5 into 1 and back. Without a
        // mask the value switches between compare and 0, or changes to compare from another box's
        // value.
        if (r.mask) *r.value = static_cast<int32_t>(static_cast<uint32_t>(*r.value) ^ r.mask);
        else *r.value = *r.value == r.compare ? 0 : r.compare;
        break;
    case KQ_WINBOX_RESINPUT:
        if (r.value) return winbox_editnumber(window, r, blocking);
        return winbox_editline(window, r, r.buffer, r.maximum);
    case KQ_WINBOX_RESPASSWORD: return winbox_editline(window, r, r.buffer, r.maximum);
    case KQ_WINBOX_RESCOLOR:
        if (winbox_hascolor(r)) kq_winbox_selectcolor(r.alpha, r.red, r.green, r.blue);
        // Repainted after the dialog, because the swatch lives in the content picture and would
        // keep the old colour.
        winbox_paintswatch(window, r);
        break;
    case KQ_WINBOX_RESHSCROLLER:
    case KQ_WINBOX_RESVSCROLLER: winbox_scroll(window, r, x, y, blocking); break;
    default: break;
    }
    return false;
}

// The first match in creation order wins, so a second control of the same name is out of reach.
// The pointer holds until another control is added.
kq_twbressource* winbox_named(kq_twbwindow* window, const char* name)
{
    if (!window || !name) return nullptr;
    for (int i = 0; i < window->nbressource; ++i)
        if (kq_str_cmpcase(window->ressource[i].name, name) == 0) return &window->ressource[i];
    return nullptr;
}

} // namespace

void kq_winbox_windowcreatetextressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                         int shortcut)
{
    if (!window) return;
    kq_twbressource& r = winbox_add(window, KQ_WINBOX_RESTEXT, name, text, x, y, shortcut);
    // The width is counted on the stored text, which may be shorter than the one given; it is the
    // area that takes a press.
    winbox_setsize(r, kq_str_getsize(r.text) * WINBOX_CHARWIDTH, 12);
    winbox_paintstatic(window->picture, r);
}

void kq_winbox_windowcreatecheckboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             uint32_t mask, int compare, int32_t* value, int shortcut)
{
    // The size comes from the skin's picture, and it sets both the area that takes a press and
    // where the label begins.
    kq_tbitmap* box = ptr_twinbox.skin[KQ_WINBOX_CHECKBOX];
    winbox_checkbox(window, KQ_WINBOX_RESCHECKBOX, name, text, x, y, mask, compare, value, shortcut,
                    kq_bitmap_getsizex(box), kq_bitmap_getsizey(box));
}

void kq_winbox_windowcreateinvcheckboxressource(kq_twbwindow* window, const char* name, const char* text, int x,
                                                int y, uint32_t mask, int compare, int32_t* value, int shortcut)
{
    // Here the size is fixed at 14 by 14, not measured, although the same skin picture is painted.
    winbox_checkbox(window, KQ_WINBOX_RESINVCHECKBOX, name, text, x, y, mask, compare, value, shortcut, 14, 14);
}

void kq_winbox_windowcreatebuttonressource(kq_twbwindow* window, const char* name, const char* text,
                                           kq_tbitmap* picture, int x, int y, int sizex, int sizey, int shortcut)
{
    // An empty text passes and gives a bare button; only a missing text together with a missing
    // picture is refused.
    if (!window || (!text && !picture)) return;
    kq_twbressource& r = winbox_add(window, KQ_WINBOX_RESBUTTON, name, text, x, y, shortcut);
    r.picture = picture;
    const int bw = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_BUTTON]);
    // The width is chosen so that the stretched middle of the face comes out as 2 * sizex, the
    // picture's room. For a text button the middle is the text's width plus 4.
    if (picture) winbox_setsize(r, bw + 2 * sizex - 1, 2 * sizey + 8);
    else
        winbox_setsize(r, bw + kq_str_getsize(r.text) * kq_winbox_getfontsizex(WINBOX_TEXTFONT) + 3,
                       kq_winbox_getfontsizey(WINBOX_TEXTFONT) + 8);
    winbox_paintstatic(window->picture, r);
}

void kq_winbox_windowcreateinvisiblebuttonressource(kq_twbwindow* window, const char* name, const char* text,
                                                    kq_tbitmap* picture, int x, int y, int sizex, int sizey,
                                                    int shortcut)
{
    // Stricter than the skinned button: without a face of its own, an empty text and no picture
    // would leave nothing to see.
    if (!window || ((!text || !text[0]) && !picture)) return;
    kq_twbressource& r = winbox_add(window, KQ_WINBOX_RESINVISIBLEBUTTON, name, text, x, y, shortcut);
    r.picture = picture;
    // The 6 leaves 3 pixels on each side, matching the offset at which the text is painted.
    if (picture) winbox_setsize(r, 2 * sizex + 6, 2 * sizey + 6);
    else
        winbox_setsize(r, kq_str_getsize(r.text) * kq_winbox_getfontsizex(WINBOX_TEXTFONT) + 6,
                       kq_winbox_getfontsizey(WINBOX_TEXTFONT) + 6);
    winbox_paintstatic(window->picture, r);
}

// A width below 1 would make the field's shown length and its input line's negative.
void kq_winbox_windowcreateintinputressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int width, int minimum, int maximum, int32_t* value, int shortcut)
{
    if (!window || width < 1 || !value) return;
    kq_twbressource& r = winbox_add(window, KQ_WINBOX_RESINPUT, name, text, x, y, shortcut);
    winbox_setsize(r, WINBOX_CHARWIDTH * width + 6, WINBOX_FIELDHEIGHT);
    // The limits are applied when a blocking edit ends, not here, so a starting value outside them
    // is shown as it is.
    r.minimum = minimum;
    r.maximum = maximum;
    r.value = value;
    winbox_paintstatic(window->picture, r);
}

void kq_winbox_windowcreatecharinputressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int width, char* buffer, int shortcut)
{
    // Shares its kind with the number field; the unset value pointer is what tells the two apart
    // later.
    winbox_textinput(window, KQ_WINBOX_RESINPUT, name, text, x, y, width, buffer, shortcut);
}

void kq_winbox_windowcreatecharpasswordinputressource(kq_twbwindow* window, const char* name, const char* text,
                                                      int x, int y, int width, char* buffer, int shortcut)
{
    winbox_textinput(window, KQ_WINBOX_RESPASSWORD, name, text, x, y, width, buffer, shortcut);
}

void kq_winbox_windowcreatelineressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                         int length, int shortcut)
{
    if (!window || length <= 0) return;
    kq_twbressource& r = winbox_add(window, KQ_WINBOX_RESLINE, name, text, x, y, shortcut);
    // The length is doubled like a position. The height of 4 covers the dark and light lines,
    // which lie 1 and 2 pixels down.
    winbox_setsize(r, 2 * length, 4);
    winbox_paintstatic(window->picture, r);
}

void kq_winbox_windowcreatecolorressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                          int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue, int shortcut)
{
    // The colour pointers may be null: the field is still painted, but it has no swatch and a
    // press opens no dialog. Creation paints no swatch either; that takes
    // kq_winbox_windowpaintswatches or a press.
    if (!window) return;
    kq_twbressource& r = winbox_add(window, KQ_WINBOX_RESCOLOR, name, text, x, y, shortcut);
    winbox_setsize(r, 30, 16);
    r.alpha = alpha;
    r.red = red;
    r.green = green;
    r.blue = blue;
    winbox_paintstatic(window->picture, r);
}

void kq_winbox_windowcreateboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                        int sizex, int sizey, int shortcut)
{
    winbox_frame(window, KQ_WINBOX_RESBOX, name, text, x, y, sizex, sizey, shortcut, true);
}

void kq_winbox_windowcreateblackboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int sizex, int sizey, int shortcut)
{
    winbox_frame(window, KQ_WINBOX_RESBLACKBOX, name, text, x, y, sizex, sizey, shortcut, false);
}

void kq_winbox_windowcreatewhiteboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int sizex, int sizey, int shortcut)
{
    winbox_frame(window, KQ_WINBOX_RESWHITEBOX, name, text, x, y, sizex, sizey, shortcut, false);
}

void kq_winbox_windowcreategroupboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int sizex, int sizey, int shortcut)
{
    winbox_frame(window, KQ_WINBOX_RESGROUPBOX, name, text, x, y, sizex, sizey, shortcut, true);
}

void kq_winbox_windowcreatehscrollerressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int32_t* minimum, int32_t* maximum, int step, int32_t* value,
                                              int32_t* inertia, int shortcut)
{
    winbox_scroller(window, KQ_WINBOX_RESHSCROLLER, name, text, x, y, minimum, maximum, step, value, inertia, shortcut);
}

void kq_winbox_windowcreatevscrollerressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int32_t* minimum, int32_t* maximum, int step, int32_t* value,
                                              int32_t* inertia, int shortcut)
{
    winbox_scroller(window, KQ_WINBOX_RESVSCROLLER, name, text, x, y, minimum, maximum, step, value, inertia, shortcut);
}

void kq_winbox_windowcreatesimplebuttonressource(kq_twbwindow* window, const char* name, const char* text, int x,
                                                 int y, int sizex, int sizey, int shortcut)
{
    winbox_frame(window, KQ_WINBOX_RESSIMPLEBUTTON, name, text, x, y, sizex, sizey, shortcut, true);
}

// The position is in content pixels, already doubled from what the creator was given. An unknown
// name gives 0, the same as a control at the left edge.
int kq_winbox_windowgetposxressource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    return r ? r->x : 0;
}

int kq_winbox_windowgetposyressource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    return r ? r->y : 0;
}

int kq_winbox_windowgetsizexressource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    return r ? r->sizex : 0;
}

int kq_winbox_windowgetsizeyressource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    return r ? r->sizey : 0;
}

// The position on the screen: the content position plus the window's content origin, so it changes
// when the window moves. Drawing straight to the screen needs this one.
int kq_winbox_windowgetrealposxressource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    return r ? r->x + kq_winbox_windowgetuserposx(window) : 0;
}

int kq_winbox_windowgetrealposyressource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    return r ? r->y + kq_winbox_windowgetuserposy(window) : 0;
}

int kq_winbox_windowtestressource(kq_twbwindow* window, const char* name)
{
    kq_twbressource* r = winbox_named(window, name);
    if (!r) return 0;
    // Reading resets the flag, so one press is answered once even when the owner asks in each
    // frame.
    return std::exchange(r->activated, 0);
}

// To be called after the bound colour variables are set or changed by the program, as the display
// does not draw swatches.
void kq_winbox_windowpaintswatches(kq_twbwindow* window)
{
    if (!window) return;
    for (int i = 0; i < window->nbressource; ++i)
        if (window->ressource[i].kind == KQ_WINBOX_RESCOLOR) winbox_paintswatch(window, window->ressource[i]);
}

// Draws what depends on bound variables, over the content picture that already holds the rest. It
// is not a pure drawing call: each scroller's value takes a step towards its target here.
void kq_winbox_windowdrawressources(kq_twbwindow* window)
{
    if (!window) return;
    for (int i = 0; i < window->nbressource; ++i) {
        const kq_twbressource& r = window->ressource[i];
        switch (r.kind) {
        case KQ_WINBOX_RESCHECKBOX:
        case KQ_WINBOX_RESINVCHECKBOX:
            if (winbox_checked(r)) winbox_drawcross(window, r);
            break;
        case KQ_WINBOX_RESINPUT:
        case KQ_WINBOX_RESPASSWORD: winbox_drawfield(window, r); break;
        case KQ_WINBOX_RESHSCROLLER:
        case KQ_WINBOX_RESVSCROLLER: winbox_drawthumb(window, r); break;
        default: break;
        }
    }
}

int kq_winbox_windowpressressources(kq_twbwindow* window, int x, int y, int blocking)
{
    if (!window) return 0;
    bool handedon = false; // the later controls are left to the press that ended an input line
    for (int i = 0; i < window->nbressource; ++i) {
        kq_twbressource& r = window->ressource[i];
        // Both edges count, so the area is one pixel larger than the size each way. Overlapping
        // controls are each pressed: a button inside a group box activates both.
        const bool inside = x >= r.x && y >= r.y && x <= r.x + r.sizex && y <= r.y + r.sizey;
        // Rewritten for each control at each call, so a press the owner has not read by then is
        // lost. The button state must be exactly 1 here, while a drag goes on for any state but 0.
        r.activated = !handedon && kq_mouse_getleftbutton() == 1 && inside ? 1 : 0;
        if (!r.activated) continue;
        // With blocking set, this may stay in an edit or a drag for many frames before it returns.
        handedon = winbox_react(window, r, x, y, blocking != 0);
        if (blocking) kq_winbox_windowdisplay(window);
    }
    return handedon ? 1 : 0;
}

// Starts an edit without a mouse press, always in the blocking way, so a number is clamped to its
// limits at the end. The flag is set as a press would set it, and kq_winbox_windowtestressource
// then reports the field. 1 means the edit ended on a press that is still to be answered.
int kq_winbox_windoweditressource(kq_twbwindow* window, const char* name)
{
    kq_twbressource* r = winbox_named(window, name);
    if (!r || (r->kind != KQ_WINBOX_RESINPUT && r->kind != KQ_WINBOX_RESPASSWORD)) return 0;
    r->activated = 1;
    return winbox_react(window, *r, r->x, r->y, true) ? 1 : 0;
}

// One step of typing into a text field, without holding the caller. Number fields are refused, as
// they have no buffer to type into between calls. The position is on the screen, hence the content
// origin added to the control's own.
int kq_winbox_windowtyperessource(kq_twbwindow* window, const char* name)
{
    const kq_twbressource* r = winbox_named(window, name);
    if (!r || r->kind != KQ_WINBOX_RESINPUT || r->value) return 0;
    return kq_winbox_inputfontdynamic(r->buffer, r->maximum, kq_winbox_windowgetuserposx(window) + r->x + 3,
                                      kq_winbox_windowgetuserposy(window) + r->y + 3, WINBOX_INPUTBACKGROUND,
                                      WINBOX_TEXTFONT, 0);
}

// Sets only the target from a point in content pixels, using the non-blocking track limits; the
// value follows as the scroller is displayed. 0 when the point is off the track, when the control
// is no scroller or when one of its pointers is missing.
int kq_winbox_ressourcetrack(kq_twbressource* control, int x, int y)
{
    if (!control || (control->kind != KQ_WINBOX_RESHSCROLLER && control->kind != KQ_WINBOX_RESVSCROLLER) ||
        !winbox_hasrange(*control))
        return 0;
    const twinboxscroll s = winbox_scrollaxes(*control, x, y);
    if (!winbox_ontrack(*control, s, false)) return 0;
    winbox_settrack(*control, s.a - s.start);
    return 1;
}
