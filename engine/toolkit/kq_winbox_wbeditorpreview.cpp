// The window editor's preview: the design rebuilt as a real toolkit window on a cleared screen, its
// controls bound to the editor's scratch values, and a raised handle square on every control.
#include "engine/core/kq_str.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// An invisible button shows as a box frame this many units smaller each way.
constexpr int WBEDITOR_INVISIBLEINSET = 4;

// Borrowed pointers to the caller's scratch values. Controls of a kind share them: every check box
// and integer input is bound to the same value, and every text and password input to the same
// text.
struct twbeditorbindings {
    char* text;
    int32_t *value, *alpha, *red, *green, *blue, *minimum, *maximum, *scrollvalue, *inertia;
};

// Turns one design record into one creator call. Position is stored as numbers, while sizes,
// limits and shortcut are stored as text and converted here.
void wbeditor_create(kq_twbwindow* w, const kq_twbeditorressource& c, const twbeditorbindings& s)
{
    const char* name = c.field[KQ_WBEDITOR_NAME];
    const char* text = c.field[KQ_WBEDITOR_TEXTFIELD];
    auto number = [&c](int field) { return kq_str_dectoint(c.field[field]); };
    const int sx = number(KQ_WBEDITOR_SIZEX);
    const int sy = number(KQ_WBEDITOR_SIZEY);
    const int key = number(KQ_WBEDITOR_SHORTCUT);
    // These numbers are what the resource file stores as the type, so renumbering a case changes
    // what saved designs show.
    switch (c.type) {
    case 0: kq_winbox_windowcreatetextressource(w, name, text, c.x, c.y, key); break;
    case 1: kq_winbox_windowcreatecheckboxressource(w, name, text, c.x, c.y, 0, 0, s.value, key); break;
    case 2: kq_winbox_windowcreateinvcheckboxressource(w, name, text, c.x, c.y, 0, 0, s.value, key); break;
    // The bitmap field holds a piece of text for the generated source, not a picture, so the
    // preview's button gets none.
    case 3: kq_winbox_windowcreatebuttonressource(w, name, text, nullptr, c.x, c.y, sx, sy, key); break;
    case 4:
        // The design's size is that of the button; a field size of 40 by 20 gives a frame of 36 by
        // 16 here.
        kq_winbox_windowcreateboxressource(w, name, text, c.x, c.y, sx - WBEDITOR_INVISIBLEINSET,
                                           sy - WBEDITOR_INVISIBLEINSET, key);
        break;
    case 5:
        // The limits come from the design's own numbers, unlike those of the scrollers below,
        // which are bound to the scratch minimum and maximum.
        kq_winbox_windowcreateintinputressource(w, name, text, c.x, c.y, sx, number(KQ_WBEDITOR_MIN),
                                                number(KQ_WBEDITOR_MAX), s.value, key);
        break;
    case 6: kq_winbox_windowcreatecharinputressource(w, name, text, c.x, c.y, sx, s.text, key); break;
    case 7: kq_winbox_windowcreatelineressource(w, name, text, c.x, c.y, sx, key); break;
    case 8: kq_winbox_windowcreatecolorressource(w, name, text, c.x, c.y, s.alpha, s.red, s.green, s.blue, key); break;
    case 9: kq_winbox_windowcreateboxressource(w, name, text, c.x, c.y, sx, sy, key); break;
    case 10: kq_winbox_windowcreateblackboxressource(w, name, text, c.x, c.y, sx, sy, key); break;
    case 11: kq_winbox_windowcreatewhiteboxressource(w, name, text, c.x, c.y, sx, sy, key); break;
    case 12: kq_winbox_windowcreategroupboxressource(w, name, text, c.x, c.y, sx, sy, key); break;
    case 13:
        // The range is read through pointers, so both scrollers run over the scratch range, 0 to
        // 256 as the preview sets it; only the KQ_WBEDITOR_COMP number is taken from the design.
        kq_winbox_windowcreatehscrollerressource(w, name, text, c.x, c.y, s.minimum, s.maximum,
                                                 number(KQ_WBEDITOR_COMP), s.scrollvalue, s.inertia, key);
        break;
    case 14:
        kq_winbox_windowcreatevscrollerressource(w, name, text, c.x, c.y, s.minimum, s.maximum,
                                                 number(KQ_WBEDITOR_COMP), s.scrollvalue, s.inertia, key);
        break;
    case 15: kq_winbox_windowcreatesimplebuttonressource(w, name, text, c.x, c.y, sx, sy, key); break;
    case 16: kq_winbox_windowcreatecharpasswordinputressource(w, name, text, c.x, c.y, sx, s.text, key); break;
    default: break; // an unknown type from an edited file adds nothing
    }
}

void wbeditor_line(int x1, int y1, int x2, int y2, const kq_twinboxcolor& c)
{
    kq_screen_drawline(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                       static_cast<float>(y2), 255, c.r, c.g, c.b, KQ_DRAW_FLAT, 255, 255, 255, 255);
}

// A raised bevel in the toolkit's greys, drawn flat so that the greys show as they are.
void wbeditor_drawhandle(int x, int y)
{
    const kq_twinboxcolor& fill = ptr_twinbox.color[2];
    const int size = KQ_WBEDITOR_HANDLESIZE;
    kq_screen_drawbox(x, y, size, size, 255, fill.r, fill.g, fill.b, KQ_DRAW_FLAT, 255, 255, 255, 255);
    // The last pixel inside the square: lines drawn to x + size would stand one pixel outside the
    // area that the hit test takes.
    const int e = size - 1;
    wbeditor_line(x, y, x + e, y, ptr_twinbox.color[3]);
    wbeditor_line(x, y, x, y + e, ptr_twinbox.color[3]);
    // This line stops at y + 1 and so leaves the top right corner to the lighter line above. The
    // two dark lines come last and win where they meet the left edge at the bottom.
    wbeditor_line(x + e, y + e, x + e, y + 1, ptr_twinbox.color[1]);
    wbeditor_line(x + e, y + e, x, y + e, ptr_twinbox.color[1]);
}

} // namespace

// Gives the control's place on the screen, looked up in the built window by the control's name.
// The window must therefore hold the controls already, and two controls of the same name get the
// same place.
void kq_winbox_wbeditorhandle(kq_twbwindow* window, const kq_twbeditorressource* control, int* x, int* y)
{
    *x = kq_winbox_windowgetrealposxressource(window, control->field[KQ_WBEDITOR_NAME]);
    *y = kq_winbox_windowgetrealposyressource(window, control->field[KQ_WBEDITOR_NAME]);
}

// Takes screen coordinates and returns the index of the control whose handle lies there, or -1.
int kq_winbox_wbeditorhit(kq_twbwindow* window, const kq_twbeditordesign* design, int x, int y)
{
    // Handles are drawn in rising order, so the search runs backwards to find the one on top:
    // where the handles of controls 1 and 3 overlap, 3 is returned.
    for (int i = design->nbressource - 1; i >= 0; --i) {
        int rx = 0, ry = 0;
        kq_winbox_wbeditorhandle(window, &design->ressource[i], &rx, &ry);
        // The left and top edges belong to the square, while the pixel at rx +
        // KQ_WBEDITOR_HANDLESIZE is already outside.
        if (rx <= x && x < rx + KQ_WBEDITOR_HANDLESIZE && ry <= y && y < ry + KQ_WBEDITOR_HANDLESIZE) return i;
    }
    return -1;
}

// Builds the preview from nothing at each call: scratch values reset, old window killed, screen
// cleared, new window made, controls added, then window and handles drawn. The new window goes
// back through the window pointer, which must hold null or a living window on entry.
void kq_winbox_windoweditordisplay(int count, kq_twbeditorressource* controls, kq_twbwindow** window,
                                   const char* title, int sizex, int sizey, const char* menuname, int flags,
                                   char* text, int32_t* value, int32_t* alpha, int32_t* red, int32_t* green,
                                   int32_t* blue, int32_t* minimum, int32_t* maximum, int32_t* scrollvalue,
                                   int32_t* inertia)
{
    // The scratch values start afresh, so nothing typed or scrolled in the previous preview shows
    // in this one.
    text[0] = 0;
    *value = *alpha = *red = *green = *blue = *minimum = *scrollvalue = *inertia = 0;
    *maximum = 256;
    // Killing puts back the screen area the old window had covered, so it has to come before the
    // clear; afterwards it would paint that old area onto the cleared screen.
    if (*window) kq_winbox_windowkill(*window);
    *window = nullptr;
    kq_screen_clear();
    // A menu name alone is enough for a menu without titles, which makes the picture carry the
    // menu band.
    kq_twinboxmenu* menu = menuname[0] ? kq_winbox_createmenu() : nullptr;
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, sizex, sizey, menu, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    // The window takes over the picture and the menu, and frees both itself when it cannot be
    // made. The two -1 ask for a centred window.
    kq_twbwindow* w = kq_winbox_windowcreate(title, picture, menu, flags, -1, -1);
    *window = w;
    // The values are matched by place, and all but the first are of one type, so an exchanged pair
    // would compile and bind the wrong variables.
    const twbeditorbindings bindings{text, value, alpha, red, green, blue, minimum, maximum, scrollvalue, inertia};
    for (int i = 0; i < count; ++i) wbeditor_create(w, controls[i], bindings);
    kq_winbox_windowdisplay(w);
    // A second loop after the display, so that no control is drawn over the handle of another.
    for (int i = 0; i < count; ++i) {
        int rx = 0, ry = 0;
        kq_winbox_wbeditorhandle(w, &controls[i], &rx, &ry);
        wbeditor_drawhandle(rx, ry);
    }
}
