/*
 * Reads the text that describes the bodies (looks, kits and the dumbbell) and paints the textures
 * for them. The reader splits the text into lines and the first word of a line picks its kind; the
 * key=value words go into a map from which each key is erased as it is taken, so whatever remains
 * is an error. The painters start from a canvas in one colour and lay shapes over it, later ones
 * covering earlier ones, so the order of the calls is part of the picture. Clothes and skin are
 * placed by the datagen_uv rectangles, given as shares of the texture's side.
 */
#include "tools/datagen/body/datagen_bodyart.h"

#include <cmath>
#include <functional>
#include <map>

#include "tools/datagen/gfx/datagen_paint.h"
#include "tools/datagen/text/datagen_content.h"

namespace {

using tkeys = std::map<std::string, std::string>;

// Splits at the first '=', so "top=a=b" gives the key "top" with the value "a=b". A word without
// '=', with nothing before it, or with a key already seen is refused; emplace leaves the earlier
// value alone and reports the repeat. An empty value passes here and is left to the readers below.
bool readkeys(const std::vector<std::string>& words, size_t from, tkeys& keys, std::string& error)
{
    for (size_t w = from; w < words.size(); ++w) {
        const size_t equals = words[w].find('=');
        if (equals == std::string::npos || equals == 0 || !keys.emplace(words[w].substr(0, equals), words[w].substr(equals + 1)).second) {
            error = "\"" + words[w] + "\" is not a new key=value";
            return false;
        }
    }
    return true;
}

// Takes the keys the line may have, in turn; what is left over is an error.
struct tkeyreader {
    // Keys not yet taken; a reader erases its key on success, which is how done can tell what
    // nobody asked for.
    tkeys keys;
    std::string error;

    bool colour(const char* key, tkqcolor& value)
    {
        auto found = keys.find(key);
        if (found == keys.end() || !datagen_paint_colour(found->second, value)) return fail(std::string(key) + " needs a colour");
        keys.erase(found);
        return true;
    }
    // An empty value counts as missing. The value is copied out before the erase, which ends the
    // life of the map entry.
    bool text(const char* key, std::string& value)
    {
        auto found = keys.find(key);
        if (found == keys.end() || found->second.empty()) return fail(std::string(key) + " is missing");
        value = found->second;
        keys.erase(found);
        return true;
    }
    bool share(const char* key, float& value)
    {
        std::string word;
        if (!text(key, word)) return false;
        if (!datagen_content_tofloat(word, value) || value < 0 || value > 1) return fail(std::string(key) + " must lie in 0..1");
        return true;
    }
    bool names(std::vector<std::string>& value)
    {
        std::string word;
        if (!text("names", word)) return false;
        // The <= matters for a trailing comma: after "A," start is 2, equal to the size, so one
        // more round runs and finds the empty name. For "A,B" the last step sets start to 4, past
        // the size of 3, and the loop ends.
        for (size_t start = 0; start <= word.size();) {
            // Without a further comma find gives npos, and the min turns that into the end of the
            // word.
            const size_t comma = std::min(word.find(',', start), word.size());
            if (comma == start) return fail("names has an empty name");
            value.push_back(word.substr(start, comma - start));
            start = comma + 1;
        }
        return true;
    }
    bool kit(datagen_tkit& value) { return colour("top", value.top) && colour("bottom", value.bottom) && colour("accent", value.accent); }
    // To be called last, since it judges by the keys the other readers left. The map is sorted, so
    // the key it names is the first in alphabetical order, not the first on the line.
    bool done()
    {
        if (keys.empty()) return true;
        return fail("unknown key " + keys.begin()->first);
    }
    // Keeps the first reason, so a later and more general message cannot hide it. It returns false
    // so that a reader can fail in one statement.
    bool fail(const std::string& why)
    {
        if (error.empty()) error = why;
        return false;
    }
};

bool readsex(const std::string& word, datagen_tsex& sex)
{
    if (word != "female" && word != "male") return false;
    sex = word == "female" ? DATAGEN_FEMALE : DATAGEN_MALE;
    return true;
}

bool readlook(const std::vector<std::string>& words, datagen_tlook& look, std::string& error)
{
    // The word count is tested first because readsex looks at words[2]. The comma expression sets
    // the error and still yields false.
    if (words.size() < 4 || !readsex(words[2], look.sex)) return (error = "look <stem> <female|male> <hairstyle> key=value..."), false;
    look.stem = words[1];
    look.hair = datagen_mesh_hairstyle(words[3]);
    if (look.hair == nullptr) return (error = "unknown hair style " + words[3]), false;
    tkeyreader r;
    if (!readkeys(words, 4, r.keys, error)) return false;
    // The chain stops at the first key that fails, so the error names one key even if several are
    // wrong.
    bool ok = r.colour("skin", look.skin) && r.colour("hair", look.haircolour) && r.colour("eyes", look.eyes) && r.colour("lips", look.lips) &&
              r.colour("shoes", look.shoes) && r.text("skinpicture", look.skinpicture) && r.text("hairpicture", look.hairpicture) &&
              r.text("shoespicture", look.shoespicture) && r.text("clothes", look.clothes) && r.share("sleeve", look.garment.sleeve) &&
              r.share("legs", look.garment.legs) && r.names(look.names);
    // A look either names a kit or brings its own three colours. With a kit the colours are not
    // taken, so "kit=0 top=..." fails in done with "unknown key top".
    if (ok && r.keys.count("kit")) {
        std::string word;
        ok = r.text("kit", word) && datagen_content_toint(word, look.kit) && look.kit >= 0 && look.kit < DATAGEN_NBKIT;
        // For an empty "kit=" the reason from text stays, as fail keeps the first one; this
        // message shows for a value that is no number or out of range.
        if (!ok) r.fail("kit must be 0.." + std::to_string(DATAGEN_NBKIT - 1));
    } else if (ok) {
        ok = r.kit(look.colours);
    }
    ok = ok && r.done();
    error = r.error;
    return ok;
}

} // namespace

// Stops at the first bad line and gives its number. On failure art may hold the records read up to
// there, so callers should use it only after a true result.
bool datagen_bodyart_read(const std::string& text, datagen_tbodyart& art, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    // Cleared so that looks and kits of an earlier read do not mix with the new ones, which are
    // appended.
    art = {};
    bool dumbbell = false;
    for (const datagen_tcontentline& line : lines) {
        const std::vector<std::string>& w = line.words;
        std::string why;
        if (w[0] == "look") {
            datagen_tlook look;
            if (readlook(w, look, why)) art.looks.push_back(look);
        } else if (w[0] == "kit") {
            datagen_tsex sex;
            int n = -1;
            tkeyreader r;
            datagen_tkit kit;
            // A kit's number must equal the count of kits its sex already has: after kits 0 and 1
            // only 2 is accepted. This rules out gaps and repeats and makes the number the index
            // into art.kits.
            if (w.size() < 3 || !readsex(w[1], sex) || !datagen_content_toint(w[2], n)) why = "kit <female|male> <n> top=.. bottom=.. accent=..";
            else if (n != static_cast<int>(art.kits[sex].size())) why = "kits of a sex come in order from 0";
            else if (readkeys(w, 3, r.keys, why) && r.kit(kit) && r.done()) art.kits[sex].push_back(kit);
            else if (why.empty()) why = r.error;
        } else if (w[0] == "dumbbell") {
            tkeyreader r;
            if (readkeys(w, 1, r.keys, why) && r.colour("bar", art.bar) && r.colour("plate", art.plate) && r.names(art.dumbbellnames) && r.done()) dumbbell = true;
            else if (why.empty()) why = r.error;
        } else {
            why = "unknown record " + w[0];
        }
        // Each kind of record leaves its reason in why, and an empty why means the line was taken.
        // The line number is added here, in one place for all of them.
        if (!why.empty()) {
            error = "line " + std::to_string(line.number) + ": " + why;
            return false;
        }
    }
    // Whether the set is complete shows only after the last line. The test is for equality, so
    // surplus kits are refused as well as missing ones.
    for (const std::vector<datagen_tkit>& kits : art.kits)
        if (kits.size() != DATAGEN_NBKIT) return (error = "each sex needs kits 0.." + std::to_string(DATAGEN_NBKIT - 1)), false;
    if (art.looks.empty() || !dumbbell) return (error = "no look, or no dumbbell"), false;
    return true;
}

datagen_tkit datagen_bodyart_clothes(const datagen_tbodyart& art, const datagen_tlook& look)
{
    // A negative kit means the look wears its own colours. Otherwise the index holds because
    // readlook keeps it below DATAGEN_NBKIT and the reader insists on that many kits for each sex.
    return look.kit < 0 ? look.colours : art.kits[look.sex][static_cast<size_t>(look.kit)];
}

std::string datagen_bodyart_kitmember(datagen_tsex sex, int kit)
{
    // Male with kit 2 gives "bitmaps/Male_Clothes02.qlx". The 0 is fixed text, not padding.
    return std::string("bitmaps/") + (sex == DATAGEN_FEMALE ? "Female" : "Male") + "_Clothes0" + std::to_string(kit) + ".qlx";
}

namespace {

tkqcolor darker(tkqcolor c, float t)
{
    // t is the share of brightness taken away and must lie in 0..1 for the result to fit a byte:
    // 200 at t = 0.06 becomes 188. Alpha is kept.
    auto scale = [t](uint8_t v) { return static_cast<uint8_t>(std::lround(v * (1.0f - t))); };
    return {c.a, scale(c.r), scale(c.g), scale(c.b)};
}

// A texture region's rectangle in pixels.
struct tregion {
    float x, y, w, h;
};
tregion pixels(const datagen_tuvrect& r, int side)
{
    const float s = static_cast<float>(side);
    // One side scales both axes, so the canvas must be square. With a side of 64, u from 0.25 to
    // 0.75 becomes x = 16 and w = 32.
    return {r.u0 * s, r.v0 * s, (r.u1 - r.u0) * s, (r.v1 - r.v0) * s};
}

void fillregion(tkqcanvas& c, const datagen_tuvrect& uv, const datagen_tink& ink)
{
    const tregion r = pixels(uv, c.sizex);
    // The ink is placed in pixels of the whole canvas, not of the region, so callers give a
    // gradient's ends as v times the side.
    datagen_paint_fill(c, datagen_shape_roundrect(r.x, r.y, r.w, r.h, 0), ink);
}

// A band across the region at v0..v1 of it.
void band(tkqcanvas& c, const datagen_tuvrect& uv, float v0, float v1, tkqcolor colour)
{
    // v0 and v1 are shares of the region's height: in a region 40 pixels high, 0.34 to 0.44 is a
    // band 4 pixels high that starts 13.6 below its top.
    const tregion r = pixels(uv, c.sizex);
    datagen_paint_fill(c, datagen_shape_roundrect(r.x, r.y + r.h * v0, r.w, r.h * (v1 - v0), 0), colour);
}

// Stripes down the region at u (0.25 and 0.75 are the body's sides).
void stripe(tkqcanvas& c, const datagen_tuvrect& uv, float u, float width, tkqcolor colour)
{
    // u is a share of the region's width but width is in pixels, so stripes look equally wide on
    // narrow and wide regions. Half the width is taken off to centre the stripe on u.
    const tregion r = pixels(uv, c.sizex);
    datagen_paint_fill(c, datagen_shape_roundrect(r.x + r.w * u - width * 0.5f, r.y, width, r.h, 0), colour);
}

} // namespace

tkqcanvas datagen_bodyart_skin(const datagen_tlook& look)
{
    tkqcanvas c(DATAGEN_SKINSIDE, DATAGEN_SKINSIDE, look.skin);
    fillregion(c, datagen_uv::SKINPLAIN, datagen_tink(look.skin, darker(look.skin, 0.06f), DATAGEN_SKINSIDE * 0.5f, DATAGEN_SKINSIDE));
    // The face, 64 pixels high above the plain skin: v runs from the crown (0) to the chin (1),
    // u round the head with the front in the middle.
    const float cx = DATAGEN_SKINSIDE * 0.5f, y = DATAGEN_SKINSIDE * 0.5f;
    // Here y is the height of the face part, so features are placed as shares of it: the hairline
    // ends 0.24 * 64 = 15.4 pixels down.
    datagen_paint_fill(c, datagen_shape_roundrect(0, 0, DATAGEN_SKINSIDE, y * 0.24f, 0), look.haircolour);
    // Both halves of the face come from one set of numbers, with side mirroring them about cx: at
    // cx = 64 the eyes sit at 55.7 and 72.3.
    for (float side : {-1.0f, 1.0f}) {
        const float ex = cx + side * 8.3f, ey = y * 0.5f;
        datagen_paint_fill(c, datagen_shape_ellipse(cx + side * 10, y * 0.66f, 3.5f, 2.2f), datagen_paint_alpha(look.lips, 0.25f));
        // White, iris and pupil share one centre and shrink from 3.4 to 1.5 to 0.7, so they must
        // be painted in this order or the larger would cover the smaller.
        datagen_paint_fill(c, datagen_shape_ellipse(ex, ey, 3.4f, 1.8f), {255, 246, 246, 242});
        datagen_paint_fill(c, datagen_shape_ellipse(ex, ey, 1.5f, 1.5f), look.eyes);
        datagen_paint_fill(c, datagen_shape_ellipse(ex, ey, 0.7f, 0.7f), {255, 20, 16, 14});
        datagen_paint_fill(c, datagen_shape_segment(ex - 3.4f, ey - 1.5f, ex + 3.4f, ey - 1.5f, 0.4f), darker(look.skin, 0.45f));
        // Multiplying by side keeps the first end towards the nose on both halves. That end lies
        // 4.2 above the eye and the outer one 3.6, so both brows slope down outwards.
        datagen_paint_fill(c, datagen_shape_segment(ex - side * 3.2f, ey - 4.2f, ex + side * 3.6f, ey - 3.6f, 0.8f), darker(look.haircolour, 0.2f));
    }
    datagen_paint_fill(c, datagen_shape_ellipse(cx, y * 0.77f, 4.2f, 1.3f), look.lips);
    datagen_paint_fill(c, datagen_shape_segment(cx - 3.6f, y * 0.77f, cx + 3.6f, y * 0.77f, 0.3f), darker(look.lips, 0.4f));
    return c;
}

tkqcanvas datagen_bodyart_hair(const datagen_tlook& look)
{
    // The base colour stays visible in the odd columns, as strands are one pixel wide and two
    // apart. For x = 0, 2, 4 the term (x * 7) % 3 gives 0, 2, 1, so the strands are darkened by
    // 0.08, 0.20 and 0.14, and the pattern repeats every 6 pixels.
    tkqcanvas c(DATAGEN_SMALLSIDE, DATAGEN_SMALLSIDE, look.haircolour);
    // Strands along v, a few shades apart.
    for (int x = 0; x < DATAGEN_SMALLSIDE; x += 2)
        datagen_paint_fill(c, datagen_shape_roundrect(static_cast<float>(x), 0, 1, DATAGEN_SMALLSIDE, 0),
                           darker(look.haircolour, 0.08f + 0.06f * static_cast<float>((x * 7) % 3)));
    return c;
}

tkqcanvas datagen_bodyart_shoes(const datagen_tlook& look)
{
    // u round the foot from the sole (0 and 1) over the top (0.5); v from the heel to the toe.
    const float s = DATAGEN_SMALLSIDE;
    tkqcanvas c(DATAGEN_SMALLSIDE, DATAGEN_SMALLSIDE, look.shoes);
    // The sole lies where u wraps round, so it takes two strips, one at each edge of the texture,
    // which meet under the foot.
    datagen_paint_fill(c, datagen_shape_roundrect(0, 0, s * 0.16f, s, 0), {255, 70, 72, 78});
    datagen_paint_fill(c, datagen_shape_roundrect(s * 0.84f, 0, s * 0.16f, s, 0), {255, 70, 72, 78});
    for (float u : {0.3f, 0.7f}) datagen_paint_fill(c, datagen_shape_roundrect(s * u - 1, s * 0.2f, 2, s * 0.6f, 0), darker(look.shoes, 0.35f));
    // Four laces, one pixel high, at v = 0.3, 0.4, 0.5 and 0.6. They span u = 0.42 to 0.58,
    // centred on the top of the foot.
    for (int k = 0; k < 4; ++k) datagen_paint_fill(c, datagen_shape_roundrect(s * 0.42f, s * (0.3f + 0.1f * k), s * 0.16f, 1, 0), {255, 250, 250, 250});
    return c;
}

tkqcanvas datagen_bodyart_clothes(const datagen_tkit& kit)
{
    // Texels outside the regions keep the top's colour.
    tkqcanvas c(DATAGEN_CLOTHESSIDE, DATAGEN_CLOTHESSIDE, kit.top);
    using namespace datagen_uv;
    const float side = DATAGEN_CLOTHESSIDE;
    for (const datagen_tuvrect& top : {CHEST, SPINE, SLEEVE, CLOTHESPLAIN})
        fillregion(c, top, datagen_tink(datagen_paint_lighter(kit.top, 0.12f), kit.top, top.v0 * side, top.v1 * side));
    for (const datagen_tuvrect& bottom : {HIPS, THIGH}) fillregion(c, bottom, datagen_tink(kit.bottom, darker(kit.bottom, 0.12f), bottom.v0 * side, bottom.v1 * side));
    // Piping down the sides of the top and the shorts, a band across the chest, the waistband,
    // the sleeves' seam and a round badge over the heart.
    for (const datagen_tuvrect& piped : {CHEST, SPINE, HIPS, THIGH})
        for (float u : {0.25f, 0.75f}) stripe(c, piped, u, side / 40, kit.accent);
    band(c, CHEST, 0.34f, 0.44f, kit.accent);
    // Painted after the piping, so the waistband covers the upper ends of the stripes on the hips.
    band(c, HIPS, 0.0f, 0.14f, darker(kit.bottom, 0.3f));
    band(c, SLEEVE, 0.0f, 0.12f, kit.accent);
    const tregion chest = pixels(CHEST, DATAGEN_CLOTHESSIDE);
    const float badge = side / 36;
    // With the sides at 0.25 and 0.75 the middle of the front is 0.5, so 0.43 puts the badge a
    // little to one side. The smaller disc that follows on the same centre leaves an accent ring
    // around it.
    datagen_paint_fill(c, datagen_shape_ellipse(chest.x + chest.w * 0.43f, chest.y + chest.h * 0.2f, badge, badge), kit.accent);
    datagen_paint_fill(c, datagen_shape_ellipse(chest.x + chest.w * 0.43f, chest.y + chest.h * 0.2f, badge * 0.45f, badge * 0.45f),
                       datagen_paint_lighter(kit.top, 0.6f));
    return c;
}

tkqcanvas datagen_bodyart_metal(tkqcolor colour)
{
    tkqcanvas c(DATAGEN_SMALLSIDE, DATAGEN_SMALLSIDE, colour);
    // u runs round the bar: a highlight along one side reads as polished.
    datagen_paint_fill(c, datagen_shape_roundrect(0, 0, DATAGEN_SMALLSIDE, DATAGEN_SMALLSIDE, 0),
                       datagen_tink(datagen_paint_lighter(colour, 0.5f), darker(colour, 0.3f), 0, DATAGEN_SMALLSIDE));
    // Laid over the gradient, which covers the whole canvas, so it has to come last to be seen.
    datagen_paint_fill(c, datagen_shape_roundrect(DATAGEN_SMALLSIDE * 0.4f, 0, 3, DATAGEN_SMALLSIDE, 0), datagen_paint_lighter(colour, 0.7f));
    return c;
}
