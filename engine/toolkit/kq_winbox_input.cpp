// Text input lines: a one-line editor over a caller's buffer, drawn on the 2D screen, in a modal
// form and in a one-step form for the caller's own loop.
#include <algorithm>
#include <cstring>

#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox.h"

namespace {

constexpr int WINBOX_LASTCHAR = KQ_WINBOX_TEXTSIZE - 1; // 511 characters at most
constexpr int WINBOX_MAXVISIBLE = 509;
constexpr int WINBOX_BLINK = 32; // frames of the cursor's blink, shown the first 17
constexpr int WINBOX_BLINKSHOWN = 17;
constexpr char WINBOX_INPUTNAME[] = "input line";

enum : int {
    KEY_INSERT = 1,
    KEY_HOME = 2,
    KEY_END = 3,
    KEY_DELETE = 4,
    KEY_BACKSPACE = 8,
    KEY_ENTER = 13,
    KEY_LEFT = 19,
    KEY_RIGHT = 20,
    KEY_ESCAPE = 27,
};

struct twinboxinput {
    char* text;
    int visible; // characters shown: visible + 2
    int x, y, background, font, color;
    bool password;
    int cursor;
    int first; // first character shown
    bool insert;
};

int winbox_length(const char* text) { return static_cast<int>(strnlen(text, WINBOX_LASTCHAR)); }

// A visible length of 510 or more is 509; below -1 (a script's) it is -1, one cell, so that the
// cut of the shown text never falls before it.
int winbox_visible(int visible) { return std::clamp(visible, -1, WINBOX_MAXVISIBLE); }

twinboxinput winbox_startinput(char* text, int visible, int x, int y, int background, int n, int color,
                               bool password)
{
    twinboxinput input{text, winbox_visible(visible), x, y, background, n, color, password, 0, 0, true};
    text[WINBOX_LASTCHAR] = 0;
    input.cursor = winbox_length(text);
    input.first = std::max(input.cursor - input.visible - 1, 0);
    return input;
}

// One row of the underline cursor, a cell wide even in a proportional font.
void winbox_cursorline(const twinboxinput& input, int x, int y)
{
    const float row = static_cast<float>(y);
    kq_screen_drawline(static_cast<float>(x), row, static_cast<float>(x + kq_winbox_getfontsizex(input.font)), row, 255,
                       kq_winbox_red(input.color), kq_winbox_green(input.color), kq_winbox_blue(input.color),
                       KQ_DRAW_FLAT, 255, 255, 255, 255);
}

void winbox_drawinput(twinboxinput& input, bool cursorshown)
{
    const int cw = kq_winbox_getfontsizex(input.font);
    const int ch = kq_winbox_getfontsizey(input.font);
    if (input.cursor < input.first) input.first = input.cursor;
    if (input.cursor - input.first > input.visible + 1) input.first = input.cursor - input.visible - 1;
    kq_screen_drawbox(input.x, input.y, cw * (input.visible + 2), ch, 255, kq_winbox_red(input.background),
                      kq_winbox_green(input.background), kq_winbox_blue(input.background), KQ_DRAW_FLAT, 255, 255,
                      255, 255);
    char shown[KQ_WINBOX_TEXTSIZE] = {};
    std::strncpy(shown, input.text + input.first, static_cast<size_t>(input.visible + 2));
    if (input.password) kq_winbox_printpasswordfont(shown, input.x, input.y, input.font, input.color);
    else kq_winbox_printfont(shown, input.x, input.y, input.font, input.color);
    const int cursorx = input.x + cw * (input.cursor - input.first);
    if (input.cursor == winbox_length(input.text)) kq_winbox_printfont(" ", cursorx, input.y, input.font, input.color);
    if (!cursorshown) return;
    winbox_cursorline(input, cursorx, input.y + ch - 1);
    if (ch > 6) winbox_cursorline(input, cursorx, input.y + ch - 2);
}

// Types a character at the cursor: a full text loses its last character first.
void winbox_insert(twinboxinput& input, char c)
{
    if (input.cursor >= WINBOX_LASTCHAR) return;
    input.text[WINBOX_LASTCHAR - 1] = 0;
    const int length = winbox_length(input.text);
    std::memmove(input.text + input.cursor + 1, input.text + input.cursor, static_cast<size_t>(length - input.cursor + 1));
    input.text[input.cursor++] = c;
}

void winbox_type(twinboxinput& input, char c)
{
    if (!input.insert && input.cursor < winbox_length(input.text)) input.text[input.cursor++] = c;
    else winbox_insert(input, c);
}

void winbox_erase(twinboxinput& input, int at)
{
    std::memmove(input.text + at, input.text + at + 1, static_cast<size_t>(winbox_length(input.text) - at));
}

// The modal form's keys; false when the key ends the input.
bool winbox_key(twinboxinput& input, int key)
{
    const int length = winbox_length(input.text);
    switch (key) {
    case KEY_INSERT: input.insert = !input.insert; break;
    case KEY_HOME: input.cursor = 0; break;
    case KEY_END: input.cursor = length; break;
    case KEY_DELETE:
        if (input.cursor < length) winbox_erase(input, input.cursor);
        break;
    case KEY_BACKSPACE:
        if (input.cursor > 0) winbox_erase(input, --input.cursor);
        break;
    case KEY_ENTER:
    case KEY_ESCAPE: return false;
    case KEY_LEFT: input.cursor = std::max(input.cursor - 1, 0); break;
    case KEY_RIGHT: input.cursor = std::min(input.cursor + 1, length); break;
    default:
        if (key >= KQ_WINBOX_FIRSTCHAR && key <= KQ_WINBOX_LASTCHAR) winbox_type(input, static_cast<char>(key));
    }
    return true;
}

} // namespace

bool kq_winbox_inputline(char* text, int visible, int x, int y, int background, int n, int color, bool password)
{
    if (!kq_winbox_isfont(n) || !text) return false;
    twinboxinput input = winbox_startinput(text, visible, x, y, background, n, color, password);
    // The press that opened the line, as long as the button has not stepped on from it.
    bool opening = kq_mouse_getleftbutton() == 1;
    int blink = 0;
    for (;;) {
        blink = (blink + 1) % WINBOX_BLINK;
        winbox_drawinput(input, blink < WINBOX_BLINKSHOWN);
        int key = 0;
        const int active = kq_winbox_waitinput(&key);
        if (key) blink = 0;
        if (kq_mouse_getleftbutton() == 1) return !opening;
        opening = false;
        if (!winbox_key(input, key) || !kq_winbox_waitframe(WINBOX_INPUTNAME, active)) return false;
    }
}

void kq_winbox_inputfont(char* text, int visible, int x, int y, int background, int n, int color)
{
    kq_winbox_inputline(text, visible, x, y, background, n, color, false);
}

void kq_winbox_inputpasswordfont(char* text, int visible, int x, int y, int background, int n, int color)
{
    kq_winbox_inputline(text, visible, x, y, background, n, color, true);
}

int kq_winbox_inputfontdynamic(char* text, int visible, int x, int y, int background, int n, int color)
{
    if (!kq_winbox_isfont(n) || !text) return 0;
    twinboxinput input = winbox_startinput(text, visible, x, y, background, n, color, false);
    const int key = kq_keyboard_inkey();
    if (key == KEY_BACKSPACE && input.cursor > 0) text[--input.cursor] = 0;
    if (key >= KQ_WINBOX_FIRSTCHAR && key <= KQ_WINBOX_LASTCHAR) winbox_insert(input, static_cast<char>(key));
    winbox_drawinput(input, true);
    return key == KEY_ENTER ? 1 : 0;
}
