/*
 * Draws the stand-alone pictures and the save banner textures on canvases, writes them as stage
 * members and later checks the results. datagen_pictures_run is the producer: it loads the fonts
 * and the list of loading backgrounds, calls one drawing function per picture, and hands each
 * canvas to savepicture, or through datagen_pictures_rgb5a3 to saveraw. datagen_pictures_expected
 * builds the names and sizes again on its own, for the validation and the contact sheet, so a
 * picture added to the run must be added there too. Failures collect in context.errors, which
 * decides the run's result. The contact sheet reads staged files, so the run has to come first.
 */
#include "tools/datagen/gfx/datagen_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_content.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

// The run and the expected list both walk this list, so a code added here gives two more pictures,
// strap A and strap B, in both.
const std::vector<std::string> DATAGEN_STRAPCODES = {"jp", "ge", "fr", "sp", "it", "du", "cn", "tw", "kr", "en"};

namespace {

namespace fs = std::filesystem;
using namespace datagen_palette;

constexpr float PI = 3.14159265358979f;
// Shared by the run and the expected list. The loading icons are numbered from 1 (cd1 to cd4), the
// disc-error phases from 0 (dvdwaiting0 to dvdwaiting7).
constexpr int DATAGEN_LOADINGICONS = 4, DATAGEN_DVDPHASES = 8, DATAGEN_ICONSIDE = 64;
constexpr char DATAGEN_GAMENAME[] = "My Velmora";
// Alpha comes first in these initialisers: 110 of 255 makes the shadow about 43% opaque at its
// densest.
constexpr tkqcolor SHADOWCOLOUR{110, 8, 24, 40};

// The tints of the loading backgrounds, one per mini game in minigames.txt order.
const tkqcolor LOADINGTINTS[] = {{255, 120, 196, 214}, {255, 130, 170, 220}, {255, 214, 176, 130},
                                 {255, 110, 190, 230}, {255, 120, 190, 110}, {255, 90, 140, 200}};

// Turns a strap code into the code of the table its texts come from. The file name keeps the strap
// code, so a strap that falls back to English is still written under its own name.
std::string tablelanguage(const std::string& code)
{
    for (const char* language : DATAGEN_LANGUAGECODES)
        if (code == language) return code;
    return "en";
}

// The lines of a text split at the forced breaks.
std::vector<std::string> linesof(const std::string& text)
{
    // Starting with one empty line keeps lines.back() valid from the first character. An empty
    // text therefore gives one empty line, and a break at the end gives an empty last line.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\\') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// The game's word mark with its swoosh, centred on (cx, cy).
void wordmark(tkqcanvas& c, const datagen_tguifonts& fonts, float cx, float cy, float height)
{
    const float width = datagen_paint_measure(fonts.title, DATAGEN_GAMENAME, height);
    std::vector<datagen_tpt> swoosh;
    // The swoosh is one closed outline: its lower edge from left to right here, then its upper
    // edge from right to left, 33 points each. With y growing downward, the band is 0.10 of the
    // height thick at its ends (0.62 - 0.52) and 0.20 in the middle (0.46 - 0.26). It spans 1.1
    // times the text width. Running both edges the same way would make the polygon cross itself.
    for (int k = 0; k <= 32; ++k) swoosh.push_back({cx - width * 0.55f + width * 1.1f * k / 32, cy + height * (0.62f - 0.16f * std::sin(PI * k / 32))});
    for (int k = 32; k >= 0; --k) swoosh.push_back({cx - width * 0.55f + width * 1.1f * k / 32, cy + height * (0.52f - 0.26f * std::sin(PI * k / 32))});
    datagen_paint_fill(c, datagen_shape_polygon(swoosh), GREEN);
    // Printed after the swoosh so that the letters lie on top of it.
    datagen_paint_textcentred(c, fonts.title, DATAGEN_GAMENAME, cx, cy, height, static_cast<float>(c.sizex) * 0.9f, WHITE);
}

void ground(tkqcanvas& c, tkqcolor top, tkqcolor bottom)
{
    datagen_paint_fill(c, datagen_shape_roundrect(0, 0, static_cast<float>(c.sizex), static_cast<float>(c.sizey), 0),
                       datagen_tink(top, bottom, 0, static_cast<float>(c.sizey)));
}

// Writes a canvas as a native picture whose inner name is the member's file name without folder or
// extension: "bitmaps/cd1.qlx" is named "cd1". A failure is both returned and added to
// context.errors.
bool savepicture(const tkqcanvas& canvas, const std::string& member, datagen_tcontext& context)
{
    const std::string stem = fs::path(member).stem().string();
    if (!datagen_savemember(context.stage() / member, datagen_paint_picturebytes(canvas, stem.c_str()))) {
        context.errors.push_back("cannot write " + member);
        return false;
    }
    // Registered only once the write has succeeded, so a failed member is not announced as a
    // product.
    context.registerfile(member);
    return true;
}

// The same contract as savepicture for bytes that are already in their final form, with no picture
// header or name around them.
bool saveraw(const std::string& bytes, const std::string& member, datagen_tcontext& context)
{
    if (!datagen_savemember(context.stage() / member, bytes)) {
        context.errors.push_back("cannot write " + member);
        return false;
    }
    context.registerfile(member);
    return true;
}

// The "LoadingBitmap" members of the mini-game configurations, in file order.
bool loadingmembers(const fs::path& data, std::vector<std::string>& members, std::string& error)
{
    std::string text;
    std::vector<datagen_tcontentblock> blocks;
    // Only the parser is given the error string, so after a failed read it is still empty and the
    // message becomes "cannot read".
    if (!kq_hostfile_read(data / "content" / "minigames.txt", text) || !datagen_content_parseblocks(text, blocks, error)) {
        error = "content/minigames.txt: " + (error.empty() ? std::string("cannot read") : error);
        return false;
    }
    members.clear();
    // Only lines of exactly two words count. The order matters, because a member's index later
    // picks its background tint, and a name listed twice is kept twice.
    for (const datagen_tcontentblock& block : blocks)
        for (const datagen_tcontentline& line : block.lines)
            if (line.words.size() == 2 && line.words[0] == "LoadingBitmap") members.push_back(line.words[1]);
    return true;
}

// The strap's title and lines from the language's interface texts, as its table holds them.
bool straptexts(const fs::path& data, const std::string& language, datagen_tstraptext texts[2])
{
    std::map<std::string, std::string> ui;
    std::string error;
    if (!datagen_locale_interfacetexts(data, language, ui, error)) return false;
    const char* ids[2][2] = {{"STRAPA1", "STRAPA2"}, {"STRAPB1", "STRAPB2"}};
    for (int s = 0; s < 2; ++s) {
        // Tested with count before the lookup, because operator[] would insert an empty text for a
        // missing id. A text that is present but empty passes.
        if (!ui.count(ids[s][0]) || !ui.count(ids[s][1])) return false;
        texts[s] = {ui[ids[s][0]], ui[ids[s][1]]};
    }
    return true;
}

} // namespace

// Gives for example "bitmaps/strapA_640x480_en.qlx". The run and the expected list both take the
// name from here, which keeps them in step.
std::string datagen_strap_member(char which, const std::string& code)
{
    return std::string("bitmaps/strap") + which + "_640x480_" + code + ".qlx";
}

// Paints from back to front, since each call composites over what is there: ground, title band,
// the badge or the remote, then the text lines. Any letter other than 'A' draws the remote.
tkqcanvas datagen_pictures_strap(char which, const datagen_tstraptext& text, const datagen_tguifonts& fonts)
{
    tkqcanvas c(DATAGEN_STRAPX, DATAGEN_STRAPY);
    ground(c, {255, 246, 252, 253}, {255, 176, 222, 232});
    datagen_paint_fill(c, datagen_shape_roundrect(0, 0, DATAGEN_STRAPX, 96, 0), datagen_tink({255, 22, 96, 128}, BLUE, 0, 96));
    datagen_paint_textcentred(c, fonts.title, text.title, DATAGEN_STRAPX / 2.0f, 48, 40, DATAGEN_STRAPX - 40, WHITE);
    if (which == 'A') {
        // The shadow goes first so that the badge covers its inner part and only the soft rim
        // below stays visible.
        datagen_paint_shadow(c, datagen_shape_ellipse(320, 200, 150, 70), 0, 6, 10, SHADOWCOLOUR);
        // The gradient rows 130 to 270 are the ellipse's own extent, 200 - 70 to 200 + 70; they
        // must move with the shape.
        datagen_paint_fill(c, datagen_shape_ellipse(320, 200, 150, 70), datagen_tink({255, 40, 120, 150}, BLUE, 130, 270));
        wordmark(c, fonts, 320, 196, 46);
    } else {
        // The remote hanging from the wrist strap.
        datagen_paint_stroke(c, datagen_shape_ellipse(320, 150, 34, 44), 6, {255, 90, 96, 110});
        datagen_paint_shadow(c, datagen_shape_roundrect(296, 190, 48, 150, 20), 3, 5, 6, SHADOWCOLOUR);
        datagen_paint_fill(c, datagen_shape_roundrect(296, 190, 48, 150, 20), datagen_tink(WHITE, {255, 215, 222, 230}, 190, 340));
        datagen_paint_stroke(c, datagen_shape_roundrect(296, 190, 48, 150, 20), 2, {255, 150, 160, 175});
        datagen_paint_fill(c, datagen_shape_ellipse(320, 240, 12, 12), {255, 110, 118, 130});
        datagen_paint_fill(c, datagen_shape_roundrect(304, 210, 32, 10, 2), {255, 90, 96, 110});
    }
    const std::vector<std::string> lines = linesof(text.body);
    // The centre of the first line, placed below the drawing: the badge ends at row 270, the
    // remote at 340. At 30 rows a line, strap A has room for five lines (centres 330 to 450) and
    // strap B for three (380 to 440).
    float y = which == 'A' ? 330 : 380;
    for (const std::string& line : lines) {
        // The width limit applies to each line separately, so a long line is printed smaller than
        // its neighbours while the line step stays the same.
        datagen_paint_textcentred(c, fonts.body, line, DATAGEN_STRAPX / 2.0f, y, 24, DATAGEN_STRAPX - 48, BLUE);
        y += 30;
    }
    return c;
}

tkqcanvas datagen_pictures_loading(int game, const datagen_tguifonts& fonts)
{
    tkqcanvas c(DATAGEN_STRAPX, DATAGEN_STRAPY);
    // The index wraps around the table, so a seventh mini game (index 6) takes the first tint
    // again.
    const tkqcolor tint = LOADINGTINTS[static_cast<size_t>(game) % std::size(LOADINGTINTS)];
    ground(c, datagen_paint_lighter(tint, 0.8f), tint);
    // Four soft glows, made from unshifted white shadows at low alpha. The radii are 90, 130, 170
    // and 210, the centres step 150 pixels to the right, and the rows alternate between 120 and
    // 330.
    for (int k = 0; k < 4; ++k) {
        const float r = 90.0f + 40 * k;
        datagen_paint_shadow(c, datagen_shape_ellipse(100.0f + 150 * k, 120.0f + 70 * (k % 2) * 3, r, r), 0, 0, r * 0.6f, {50, 255, 255, 255});
    }
    // Above the turning disc the game puts near the screen's middle.
    wordmark(c, fonts, 320, 140, 60);
    return c;
}

// Draws one frame of a turning disc. A frame turns by 2 * PI / n, which is 90 degrees for the four
// loading icons and 45 for the eight error phases; phase n would equal phase 0, so the sequence
// loops without a jump. n must not be zero.
tkqcanvas datagen_pictures_disc(int k, int n, int side)
{
    tkqcanvas c(side, side);
    // Lengths are fractions of the side, so the disc scales. At 64 pixels the radius is 28.16,
    // which leaves nearly 4 pixels around it for the shadow.
    const float s = static_cast<float>(side), cx = s / 2, r = s * 0.44f;
    datagen_paint_shadow(c, datagen_shape_ellipse(cx, cx, r, r), s * 0.02f, s * 0.03f, s * 0.03f, SHADOWCOLOUR);
    datagen_paint_fill(c, datagen_shape_ellipse(cx, cx, r, r), datagen_tink({255, 236, 240, 246}, {255, 170, 180, 196}, cx - r, cx + r));
    // The label sector and the glint turn with the phase.
    const float turn = 2 * PI * static_cast<float>(k) / static_cast<float>(n);
    // Two sectors half a turn apart: the green label first, then the translucent white glint.
    for (int part = 0; part < 2; ++part) {
        // Each sector spans 0.45 * PI, or 81 degrees.
        const float a0 = turn + part * PI, a1 = a0 + PI * 0.45f;
        // The outline starts at the inner corner, follows the outer arc in 13 points and returns
        // to the other inner corner. The inner side is a straight chord that comes within about
        // 0.23 r of the centre; the hub of 0.26 r, painted later, hides its middle.
        std::vector<datagen_tpt> sector{{cx + std::cos(a0) * r * 0.3f, cx + std::sin(a0) * r * 0.3f}};
        for (int step = 0; step <= 12; ++step) {
            const float a = a0 + (a1 - a0) * static_cast<float>(step) / 12;
            sector.push_back({cx + std::cos(a) * r * 0.94f, cx + std::sin(a) * r * 0.94f});
        }
        sector.push_back({cx + std::cos(a1) * r * 0.3f, cx + std::sin(a1) * r * 0.3f});
        datagen_paint_fill(c, datagen_shape_polygon(sector), part == 0 ? tkqcolor{255, 48, 194, 161} : tkqcolor{160, 255, 255, 255});
    }
    datagen_paint_stroke(c, datagen_shape_ellipse(cx, cx, r, r), s * 0.025f, BLUE);
    datagen_paint_fill(c, datagen_shape_ellipse(cx, cx, r * 0.26f, r * 0.26f), {255, 210, 216, 226});
    // The centre hole lets the screen through.
    const datagen_tshape hole = datagen_shape_ellipse(cx, cx, r * 0.1f, r * 0.1f);
    // Compositing "over" cannot make a pixel more transparent, so the hole is cut by scaling the
    // alpha directly, and only after the last paint call. The factor is 0 from half a pixel inside
    // the edge, 0.5 on it and 1 from half a pixel outside, which gives a smooth rim.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            tkqcolor& p = c.pixel[static_cast<size_t>(y) * side + x];
            p.a = static_cast<uint8_t>(p.a * std::clamp(hole.distance(x + 0.5f, y + 0.5f) + 0.5f, 0.0f, 1.0f));
        }
    return c;
}

tkqcanvas datagen_pictures_light(int side)
{
    tkqcanvas c(side, side);
    const float s = static_cast<float>(side);
    // The glow's reach stays inside the picture: 0.12 + 0.3 = 0.42 of the side from the centre,
    // against 0.5 to the border, so it is not cut off there.
    datagen_paint_shadow(c, datagen_shape_ellipse(s / 2, s / 2, s * 0.12f, s * 0.12f), 0, 0, s * 0.3f, {255, 255, 255, 230});
    datagen_paint_fill(c, datagen_shape_ellipse(s / 2, s / 2, s * 0.1f, s * 0.1f), WHITE);
    return c;
}

tkqcanvas datagen_pictures_banner(const datagen_tguifonts& fonts)
{
    tkqcanvas c(DATAGEN_BANNERX, DATAGEN_BANNERY);
    ground(c, {255, 230, 246, 250}, {255, 120, 196, 214});
    wordmark(c, fonts, 96, 30, 26);
    return c;
}

tkqcanvas datagen_pictures_saveicon(int k)
{
    tkqcanvas c(DATAGEN_SAVEICON, DATAGEN_SAVEICON);
    ground(c, {255, 40, 120, 150}, BLUE);
    // A dumbbell lifted and lowered over the eight frames.
    const float lift = 8 * std::sin(2 * PI * static_cast<float>(k) / DATAGEN_SAVEICONS);
    // Rows grow downward, so lifting subtracts. The bar is at row 26 in frame 0, 18 in frame 2, 26
    // again in frame 4 and 34 in frame 6, and frame 7 leads back to frame 0.
    const float y = 26 - lift;
    datagen_paint_fill(c, datagen_shape_segment(12, y, 36, y, 3), WHITE);
    // The weights sit on the bar's ends, columns 12 and 36. With 8 rows above and below the bar
    // they stay within rows 10 to 42 of the 48.
    for (float side : {-1.0f, 1.0f}) datagen_paint_fill(c, datagen_shape_roundrect(24 + side * 12 - 3, y - 8, 6, 16, 2), GREEN);
    return c;
}

std::string datagen_pictures_rgb5a3(const tkqcanvas& canvas)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(canvas.sizex) * canvas.sizey * 2);
    // The two outer loops step over tiles, the two inner ones over the pixels of a tile. The inner
    // loops have no bounds test, so a size that is not a multiple of 4 would read wrong pixels or
    // run past the canvas.
    for (int ty = 0; ty < canvas.sizey; ty += 4)
        for (int tx = 0; tx < canvas.sizex; tx += 4)
            for (int y = ty; y < ty + 4; ++y)
                for (int x = tx; x < tx + 4; ++x) {
                    const tkqcolor p = canvas.pixel[static_cast<size_t>(y) * canvas.sizex + x];
                    // From 0xE0 on, the three alpha bits would be 7 anyway, so the opaque form
                    // loses nothing in alpha and keeps five bits a channel. Opaque (40, 120, 150)
                    // becomes 5, 15, 18 and the word 0x95F2; white at alpha 128 becomes 0x4FFF.
                    const uint16_t word = p.a >= 0xE0 ? static_cast<uint16_t>(0x8000 | (p.r >> 3) << 10 | (p.g >> 3) << 5 | p.b >> 3)
                                                      : static_cast<uint16_t>((p.a >> 5) << 12 | (p.r >> 4) << 8 | (p.g >> 4) << 4 | p.b >> 4);
                    // The high byte is written first by hand, so the result does not depend on the
                    // host's byte order.
                    bytes += static_cast<char>(word >> 8);
                    bytes += static_cast<char>(word & 255);
                }
    return bytes;
}

std::vector<datagen_tpicturesize> datagen_pictures_expected(const fs::path& data)
{
    std::vector<datagen_tpicturesize> sizes;
    for (char which : {'A', 'B'})
        for (const std::string& code : DATAGEN_STRAPCODES) sizes.push_back({datagen_strap_member(which, code), DATAGEN_STRAPX, DATAGEN_STRAPY});
    std::vector<std::string> loading;
    std::string error;
    // When minigames.txt cannot be read, the message is dropped and the list simply has no loading
    // backgrounds; the run reports that failure itself.
    if (loadingmembers(data, loading, error))
        for (const std::string& member : loading) sizes.push_back({member, DATAGEN_STRAPX, DATAGEN_STRAPY});
    for (int k = 1; k <= DATAGEN_LOADINGICONS; ++k) sizes.push_back({"bitmaps/cd" + std::to_string(k) + ".qlx", DATAGEN_ICONSIDE, DATAGEN_ICONSIDE});
    sizes.push_back({"bitmaps/Loading_Light.qlx", DATAGEN_ICONSIDE, DATAGEN_ICONSIDE});
    for (int k = 0; k < DATAGEN_DVDPHASES; ++k) sizes.push_back({"wii/dvdwaiting" + std::to_string(k) + ".qlx", DATAGEN_ICONSIDE, DATAGEN_ICONSIDE});
    return sizes;
}

bool datagen_pictures_run(datagen_tcontext& context)
{
    datagen_tguifonts fonts;
    std::string error;
    std::vector<std::string> loading;
    // The second call runs only if the first succeeds, so the error holds the message of the one
    // that failed.
    if (!datagen_gui_loadfonts(context.data, fonts, error) || !loadingmembers(context.data, loading, error)) {
        context.errors.push_back(error);
        return false;
    }
    for (const std::string& code : DATAGEN_STRAPCODES) {
        datagen_tstraptext texts[2];
        if (!straptexts(context.data, tablelanguage(code), texts)) {
            context.errors.push_back("the " + tablelanguage(code) + " table lacks the strap texts STRAPA1..STRAPB2");
            // Goes on with the next code so that one run reports each table with missing texts;
            // the recorded error still makes the run fail.
            continue;
        }
        savepicture(datagen_pictures_strap('A', texts[0], fonts), datagen_strap_member('A', code), context);
        savepicture(datagen_pictures_strap('B', texts[1], fonts), datagen_strap_member('B', code), context);
    }
    // The position in minigames.txt is the game index, so reordering that file changes the tints.
    for (size_t k = 0; k < loading.size(); ++k) savepicture(datagen_pictures_loading(static_cast<int>(k), fonts), loading[k], context);
    for (int k = 0; k < DATAGEN_LOADINGICONS; ++k)
        savepicture(datagen_pictures_disc(k, DATAGEN_LOADINGICONS, DATAGEN_ICONSIDE), "bitmaps/cd" + std::to_string(k + 1) + ".qlx", context);
    savepicture(datagen_pictures_light(DATAGEN_ICONSIDE), "bitmaps/Loading_Light.qlx", context);
    for (int k = 0; k < DATAGEN_DVDPHASES; ++k)
        savepicture(datagen_pictures_disc(k, DATAGEN_DVDPHASES, DATAGEN_ICONSIDE), "wii/dvdwaiting" + std::to_string(k) + ".qlx", context);
    saveraw(datagen_pictures_rgb5a3(datagen_pictures_banner(fonts)), "wii/savebanner.raw", context);
    for (int k = 0; k < DATAGEN_SAVEICONS; ++k) saveraw(datagen_pictures_rgb5a3(datagen_pictures_saveicon(k)), "wii/saveicon" + std::to_string(k) + ".raw", context);
    // The results of the save calls are not looked at above, because each failure has already left
    // an entry here. Entries present before the run count as well.
    return context.errors.empty();
}

void datagen_pictures_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors)
{
    for (const datagen_tpicturesize& expected : datagen_pictures_expected(validation.data)) {
        // This loads through the engine's own reader, by the member name, so the packed result is
        // tested and not the staged file.
        kq_tbitmap* picture = kq_bitmap_load(expected.member.c_str());
        if (picture == nullptr) {
            errors.push_back(expected.member + ": does not load from the pack");
            continue;
        }
        if (kq_bitmap_getsizex(picture) != expected.sizex || kq_bitmap_getsizey(picture) != expected.sizey)
            errors.push_back(expected.member + ": not " + std::to_string(expected.sizex) + " x " + std::to_string(expected.sizey));
        kq_bitmap_free(picture);
    }
    // Two bytes a pixel and no header: 192 * 64 * 2 = 24576 bytes for the banner, and 48 * 48 * 2
    // = 4608 for an icon.
    std::vector<std::pair<std::string, size_t>> raws{{"wii/savebanner.raw", DATAGEN_BANNERX * DATAGEN_BANNERY * 2}};
    for (int k = 0; k < DATAGEN_SAVEICONS; ++k) raws.push_back({"wii/saveicon" + std::to_string(k) + ".raw", DATAGEN_SAVEICON * DATAGEN_SAVEICON * 2});
    for (const auto& [member, size] : raws) {
        std::string bytes;
        if (!datagen_validate_readfile(member.c_str(), bytes) || bytes.size() != size)
            errors.push_back(member + ": missing, or not " + std::to_string(size) + " bytes");
    }
}

bool datagen_pictures_contact(const fs::path& data, const fs::path& stage, const datagen_tguifonts& fonts, tkqcanvas& sheet)
{
    constexpr int cellx = 168, celly = 146, columns = 8;
    const std::vector<datagen_tpicturesize> members = datagen_pictures_expected(data);
    // Rounds up to whole rows. The 10 covers the banner and the eight icons with one cell to
    // spare; 39 members give (39 + 10 + 7) / 8 = 7 rows. More pictures placed below need a larger
    // number here.
    const size_t rows = (members.size() + 10 + columns - 1) / columns;
    sheet = tkqcanvas(columns * cellx, static_cast<int>(rows) * celly, kqresource_rgb(128, 128, 136));
    size_t cell = 0;
    auto place = [&](const tkqcanvas& picture, const std::string& name, float scale) {
        // Cells fill row by row, with a margin of 4 pixels at the left and top.
        const int x0 = static_cast<int>(cell % columns) * cellx + 4, y0 = static_cast<int>(cell / columns) * celly + 4;
        const int w = static_cast<int>(picture.sizex * scale), h = static_cast<int>(picture.sizey * scale);
        // Takes the nearest source pixel: at scale 0.25 every fourth column and row. Compositing
        // lets the grey sheet show through transparent parts.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                datagen_paint_over(sheet, x0 + x, y0 + y, picture.pixel[static_cast<size_t>(y / scale) * picture.sizex + static_cast<size_t>(x / scale)], 1);
        // The caption starts 124 rows below the picture's top, just clear of a 640 x 480 picture
        // scaled to 120 rows.
        datagen_paint_text(sheet, fonts.body, name, static_cast<float>(x0), static_cast<float>(y0 + celly - 22), 12, kqresource_rgb(255, 230, 120));
        ++cell;
    };
    for (const datagen_tpicturesize& p : members) {
        std::string bytes;
        tkqcanvas picture(0, 0);
        // A failure returns at once and leaves the sheet partly drawn, so the caller should use it
        // only on true.
        if (!kq_hostfile_read(stage / p.member, bytes) || !datagen_gui_decode(bytes, picture)) return false;
        // A quarter turns 640 pixels into 160, which fits the 168-pixel cell; the 64-pixel icons
        // stay at full size.
        place(picture, fs::path(p.member).filename().string(), picture.sizex > cellx ? 0.25f : 1.0f);
    }
    // The banner files decoded back from their tiles.
    auto decoderaw = [](const std::string& bytes, int sizex, int sizey) {
        tkqcanvas c(sizex, sizey);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int word = static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]);
            // Undoes the tile order. In the banner, with 48 tiles a row, pixel 20 is entry 4 of
            // tile 1, which lands at x = 4, y = 1.
            const int pixel = static_cast<int>(i / 2), tile = pixel / 16, within = pixel % 16, tilesx = sizex / 4;
            const int x = tile % tilesx * 4 + within % 4, y = tile / tilesx * 4 + within / 4;
            // The factors stretch each field to the full range: 31 * 255 / 31, 15 * 17 and 7 * 255
            // / 7 are all 255. The dropped low bits do not return: a channel of 150 was stored as
            // 18 and comes back as 148.
            if (word & 0x8000) c.set(x, y, kqresource_rgb((word >> 10 & 31) * 255 / 31, (word >> 5 & 31) * 255 / 31, (word & 31) * 255 / 31));
            else c.set(x, y, {static_cast<uint8_t>((word >> 12 & 7) * 255 / 7), static_cast<uint8_t>((word >> 8 & 15) * 17), static_cast<uint8_t>((word >> 4 & 15) * 17), static_cast<uint8_t>((word & 15) * 17)});
        }
        return c;
    };
    std::string bytes;
    if (!kq_hostfile_read(stage / "wii/savebanner.raw", bytes)) return false;
    // At 0.8 the 192-pixel banner becomes 153 pixels wide and fits its cell.
    place(decoderaw(bytes, DATAGEN_BANNERX, DATAGEN_BANNERY), "savebanner.raw", 0.8f);
    for (int k = 0; k < DATAGEN_SAVEICONS; ++k) {
        if (!kq_hostfile_read(stage / ("wii/saveicon" + std::to_string(k) + ".raw"), bytes)) return false;
        place(decoderaw(bytes, DATAGEN_SAVEICON, DATAGEN_SAVEICON), "saveicon" + std::to_string(k), 1);
    }
    return true;
}
