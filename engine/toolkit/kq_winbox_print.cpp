// The toolkit's text printers: plain and syntax-coloured text, the extended effects and the
// password stars. Glyph sheets are coverage masks tinted with the colour.
#include "engine/core/kq_str.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/toolkit/kq_winbox.h"

namespace {

constexpr int WINBOX_COMMENTCOLOR = 0x0400; // dark green
constexpr int WINBOX_STRINGCOLOR = 0x0410;  // dark teal
constexpr int WINBOX_SIGNCOLOR = 0x001F;    // blue: quotes, operators, blanks
constexpr int WINBOX_DIGITCOLOR = 0xF800;   // red

// Syntax states share the colour argument with real colours: a value in this range asks for syntax
// colouring, starting in that state.
bool winbox_issyntax(int color) { return color <= KQ_WINBOX_SYNTAXNORMAL && color >= KQ_WINBOX_SYNTAXLITERAL; }

bool winbox_isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// One step of the script source colouring: the colour of text[i] in the state, and the state
// after it.
int winbox_syntaxstep(const char* text, int i, int& state)
{
    const char c = text[i];
    // Both comment openers lead to one state, entered before the test below so that the opening
    // slash itself gets the comment colour. The slash that ends a comment still has that colour;
    // the state is normal from the next character on.
    if (state == KQ_WINBOX_SYNTAXNORMAL && c == '/' && (text[i + 1] == '*' || text[i + 1] == '/'))
        state = KQ_WINBOX_SYNTAXCOMMENT;
    if (state == KQ_WINBOX_SYNTAXCOMMENT) {
        if (i > 0 && c == '/' && text[i - 1] == '*') state = KQ_WINBOX_SYNTAXNORMAL;
        return WINBOX_COMMENTCOLOR;
    }
    // Only the kind of quote that opened the text closes it; the other kind is content. Both
    // quotes get the sign colour, the opening one through the last return.
    if (state == KQ_WINBOX_SYNTAXSTRING || state == KQ_WINBOX_SYNTAXLITERAL) {
        const char quote = state == KQ_WINBOX_SYNTAXSTRING ? '"' : '\'';
        if (c != quote) return WINBOX_STRINGCOLOR;
        state = KQ_WINBOX_SYNTAXNORMAL;
        return WINBOX_SIGNCOLOR;
    }
    if (c == '"') state = KQ_WINBOX_SYNTAXSTRING;
    if (c == '\'') state = KQ_WINBOX_SYNTAXLITERAL;
    if (winbox_isletter(c)) return kq_winbox_getcolor0();
    if (c >= '0' && c <= '9') return WINBOX_DIGITCOLOR;
    return WINBOX_SIGNCOLOR;
}

void winbox_drawglyph(const kq_twinboxfont& font, int character, int x, int y, int color)
{
    // Finds the glyph's cell in the sheet by division: with 16 columns, k = 33 is column 1 of row
    // 2. The sheet must be at least one cell wide, or columns would be 0 and the divisions
    // undefined.
    const int k = character - KQ_WINBOX_FIRSTCHAR;
    const int columns = kq_bitmap_getsizex(font.picture) / font.sizex;
    kq_screen_drawbitmapblock(x, y, k % columns * font.sizex, k / columns * font.sizey, font.sizex, font.sizey,
                              font.picture, KQ_DRAW_GOURALPHA, 255, kq_winbox_red(color), kq_winbox_green(color),
                              kq_winbox_blue(color));
}

// One pass of the extended printer.
struct twinboxpass {
    int dx, dy;
    int which; // 0 the main colour, 2 colour 2, 3 colour 3
};

// Passes run in order, so the main text, the last one used in each effect, lies on top of its
// offset copies; nbpass keeps the zero-filled rest from printing again.
struct twinboxeffect {
    int bit;
    twinboxpass passes[3];
    int nbpass;
    int underline; // the underline's row below the cell
};

// In the order they are tested: the lowest effect bit wins, the underline alone comes last.
constexpr twinboxeffect winbox_effects[] = {
    {KQ_WINBOX_BOLD, {{-1, -1, 0}, {1, 1, 0}, {0, 0, 0}}, 3, 2},
    {KQ_WINBOX_OUTLINE, {{-1, -1, 3}, {1, 1, 3}, {0, 0, 0}}, 3, 2},
    {KQ_WINBOX_SHADOW, {{1, 1, 2}, {0, 0, 0}}, 2, 2},
    {KQ_WINBOX_EMBOSS, {{-1, -1, 2}, {1, 1, 3}, {0, 0, 0}}, 3, 2},
    {KQ_WINBOX_UNDERLINE, {{0, 0, 0}}, 1, 1},
};

} // namespace

// Replays the colouring over the characters before position and drops the colours. The returned
// state can be given to kq_winbox_printfont as its colour to print the text from there on.
int kq_winbox_getsyntaxcolorfont(const char* text, int position)
{
    int state = KQ_WINBOX_SYNTAXNORMAL;
    for (int i = 0; text && i < position && text[i]; ++i) winbox_syntaxstep(text, i, state);
    return state;
}

void kq_winbox_printfont(const char* text, int x, int y, int n, int color)
{
    if (!kq_winbox_isfont(n) || !text) return;
    const kq_twinboxfont& font = ptr_twinboxfont.font[n];
    int state = color;
    for (int i = 0; text[i]; ++i) {
        // The unsigned cast keeps characters above 127 from turning negative where char is signed.
        // The colouring below reads the text itself, not this mapped character.
        const int character = kq_winbox_fontchar(static_cast<unsigned char>(text[i]));
        const int tint = winbox_issyntax(color) ? winbox_syntaxstep(text, i, state) : color;
        winbox_drawglyph(font, character, x, y, tint);
        x += font.width[character];
    }
}

void kq_winbox_printfontextended(const char* text, int x, int y, int n, int color, int color2, int color3,
                                 int flags)
{
    if (flags == 0) {
        kq_winbox_printfont(text, x, y, n, color);
        return;
    }
    // Indexed by a pass's which, so slot 1 is just a filler. -1 asks for the toolkit's own colour
    // 0 or 3.
    const int colors[4] = {color, 0, color2 == -1 ? kq_winbox_getcolor0() : color2,
                           color3 == -1 ? kq_winbox_getcolor3() : color3};
    for (const twinboxeffect& effect : winbox_effects) {
        if (!(flags & effect.bit)) continue;
        for (int p = 0; p < effect.nbpass; ++p) {
            const twinboxpass& pass = effect.passes[p];
            kq_winbox_printfont(text, x + pass.dx, y + pass.dy, n, colors[pass.which]);
        }
        // The underline goes with whichever effect was matched first, so bold and underline
        // combine. Its length counts cells: 5 characters of width 8 give 40 pixels.
        if ((flags & KQ_WINBOX_UNDERLINE) && kq_winbox_isfont(n))
            kq_screen_drawbox(x, y + kq_winbox_getfontsizey(n) + effect.underline,
                              kq_str_getsize(text) * kq_winbox_getfontsizex(n), 1, 255, kq_winbox_red(color),
                              kq_winbox_green(color), kq_winbox_blue(color), KQ_DRAW_FLAT, 255, 255, 255, 255);
        return;
    }
}

void kq_winbox_printpasswordfont(const char* text, int x, int y, int n, int color)
{
    if (!kq_winbox_isfont(n) || !text) return;
    const kq_twinboxfont& font = ptr_twinboxfont.font[n];
    // A syntax state is no real colour, and stars give the colouring nothing to work on, so it
    // becomes 0 instead.
    const int tint = winbox_issyntax(color) ? 0 : color;
    constexpr unsigned char star = '*';
    for (int i = 0; text[i]; ++i) {
        winbox_drawglyph(font, star, x, y, tint);
        x += font.width[star];
    }
}
