/*
 * Builds the GUI's sprite atlases and checks them once staged. A text of atlas and sprite lines
 * becomes recipes, each recipe is painted onto its own canvas, and the canvases are packed on
 * shelves into their atlas, which is saved with a sprite set telling where each region lies. A
 * second text says which mini game shows which sprite and is compared with the recipes before
 * anything is painted. Validation goes the other way: it reads the staged sets and atlases back
 * and checks regions, borders and coverage for each folder. Sprite names are compared without
 * regard to case in these cross-checks.
 */
#include "tools/datagen/gfx/datagen_gui.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_content.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

// The sets each folder loads. A set may serve several folders, as GUI_Common does, but within one
// folder no sprite name may occur in two sets.
const std::vector<std::pair<std::string, std::vector<std::string>>> DATAGEN_GUI_SETS = {
    {"config/Menu", {"GUI_Common", "GUI_Background", "GUI_Menu", "GUI_Meal", "GUI_Portrait"}},
    {"config/Encyclopedia", {"GUI_Common", "GUI_Background"}},
    {"config/Workout", {"GUI_Common", "GUI_Workout", "GUI_Meal"}},
};
// The short game names accepted at the start of a line in sprites.txt, with the folder each stands
// for.
const std::vector<std::pair<std::string, std::string>> DATAGEN_GUI_GAMES = {
    {"menu", "config/Menu"}, {"encyclopedia", "config/Encyclopedia"}, {"rooms", "config/Workout"}};

namespace {

namespace fs = std::filesystem;

// The memory file atlases are read back through; never a pack member.
constexpr char DATAGEN_ATLAS_MEMORYNAME[] = "datagen_atlas.qlx";

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns false so that callers can report and leave in one statement.
bool fail(int line, const std::string& reason, std::string& error)
{
    error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

// One sprite line may give several recipes. Its atlas has to be declared on an earlier line,
// because its side is needed here to refuse a sprite that could never fit.
bool readrecipe(const datagen_tcontentline& line, datagen_tguiart& art, std::set<std::string>& names, std::string& error)
{
    const std::vector<std::string>& w = line.words;
    int sizex = 0, sizey = 0;
    if (w.size() < 6 || !datagen_content_toint(w[3], sizex) || !datagen_content_toint(w[4], sizey) || sizex <= 0 || sizey <= 0)
        return fail(line.number, "expected sprite <name> <atlas> <width> <height> <kind> [key=value]...", error);
    auto atlas = std::find_if(art.atlases.begin(), art.atlases.end(), [&](const datagen_tatlasdef& a) { return a.name == w[2]; });
    if (atlas == art.atlases.end()) return fail(line.number, "no atlas " + w[2], error);
    // The padding surrounds the sprite on all four sides, so it counts twice in each direction.
    if (sizex + 2 * DATAGEN_ATLAS_PADDING > atlas->side || sizey + 2 * DATAGEN_ATLAS_PADDING > atlas->side)
        return fail(line.number, "larger than its atlas", error);
    if (!datagen_gui_knownkind(w[5])) return fail(line.number, "no kind " + w[5], error);
    datagen_trecipe recipe;
    recipe.atlas = w[2], recipe.kind = w[5], recipe.sizex = sizex, recipe.sizey = sizey;
    for (size_t i = 6; i < w.size(); ++i) {
        // Split at the first equals sign: "a=b=c" gives key a with value "b=c", and "a=" an empty
        // value. A missing key is refused, and a key given again replaces the earlier value.
        const size_t equals = w[i].find('=');
        if (equals == std::string::npos || equals == 0) return fail(line.number, "expected key=value, not " + w[i], error);
        recipe.settings[w[i].substr(0, equals)] = w[i].substr(equals + 1);
    }
    // All names of a pattern share the atlas, size, kind and settings. They differ in variant,
    // their position in the expansion, so reordering the names inside the braces changes what each
    // one is painted from.
    const std::vector<std::string> expanded = datagen_gui_expand(w[1]);
    for (size_t k = 0; k < expanded.size(); ++k) {
        // The set of names spans all atlases, so a sprite name is unique in the whole text;
        // buildatlas relies on this when it looks a sprite up by name.
        if (!names.insert(lower(expanded[k])).second) return fail(line.number, expanded[k] + " given twice", error);
        recipe.name = expanded[k];
        recipe.variant = static_cast<int>(k);
        // Set anew for each name, since the same recipe object is reused: one pattern can give
        // both focused and unfocused sprites. A state=focused setting marks them all.
        recipe.focused = datagen_gui_isfocused(expanded[k]) || (recipe.settings.count("state") && recipe.settings.at("state") == "focused");
        art.recipes.push_back(recipe);
    }
    return true;
}

// Every regions' interior pixel from the sprite, the padding from the nearest edge pixel.
tkqcolor edgepixel(const tkqcanvas& sprite, int x, int y)
{
    // Coordinates outside the sprite slide to its nearest edge or corner: x -2 reads column 0. The
    // sprite must have at least one pixel.
    x = std::clamp(x, 0, sprite.sizex - 1), y = std::clamp(y, 0, sprite.sizey - 1);
    return sprite.pixel[static_cast<size_t>(y) * sprite.sizex + x];
}

// Holds a pointer into the art's recipes, which must therefore outlive it and must not be added to
// meanwhile.
struct tpainted {
    const datagen_trecipe* recipe;
    tkqcanvas canvas;
};

// Packs, places and saves one atlas and writes its sprite set; the set's regions.
bool buildatlas(const datagen_tatlasdef& def, const std::vector<tpainted>& sprites, datagen_tcontext& context)
{
    // Sizes come from the painted canvases and not from the recipes, so the regions match the
    // pixels that are really there.
    std::vector<std::pair<std::string, std::pair<int, int>>> sizes;
    for (const tpainted& s : sprites)
        if (s.recipe->atlas == def.name) sizes.push_back({s.recipe->name, {s.canvas.sizex, s.canvas.sizey}});
    std::vector<datagen_tregion> regions;
    // A full atlas is the only case that returns false, and then nothing is written for it. Failed
    // writes further down are only added to the context's errors.
    if (!datagen_gui_pack(sizes, def.side, regions)) {
        context.errors.push_back(def.name + ": the sprites do not fit in " + std::to_string(def.side) + " pixels");
        return false;
    }
    tkqcanvas atlas(def.side, def.side);
    datagen_fieldfile file;
    // The reader trusts this count and expects a SpriteName and a Sprite key for every index below
    // it.
    file.add("SpriteCount", static_cast<int>(regions.size()));
    file.add("TextureSize", def.side);
    file.add("TextureName", def.name);
    file.add("Compressed", 0);
    for (size_t i = 0; i < regions.size(); ++i) {
        const datagen_tregion& r = regions[i];
        // Always finds one: the regions' names were taken from these same sprites.
        auto painted = std::find_if(sprites.begin(), sprites.end(), [&](const tpainted& s) { return s.recipe->name == r.name; });
        datagen_gui_place(atlas, painted->canvas, r);
        file.add("SpriteName" + std::to_string(i), r.name);
        file.add("Sprite" + std::to_string(i), std::vector<int>{r.x, r.y, r.w, r.h});
        // The border key is optional: a sprite without a border gets none, and datagen_gui_readset
        // then leaves it out of the set's borders.
        if (const datagen_tborder b = datagen_gui_border(*painted->recipe); b.any())
            file.add("SpriteBorder" + std::to_string(i), std::vector<int>{b.left, b.top, b.right, b.bottom});
    }
    // The set and its picture carry the same name in different folders, which lets
    // datagen_gui_loadatlas find the set from the atlas name.
    const std::string picture = datagen_gui_atlasmember(def.name), set = datagen_gui_setmember(def.name);
    std::string error;
    if (!datagen_savemember(context.stage() / picture, datagen_paint_picturebytes(atlas, def.name.c_str())))
        context.errors.push_back("cannot write " + picture);
    if (!file.save(context.stage() / set, error)) context.errors.push_back(set + ": " + error);
    context.registry.push_back("levelbitmap " + picture);
    context.registerfile(set);
    return true;
}

// The failure is already in the context's errors when this returns false, so callers just leave.
bool readsource(const fs::path& path, std::string& text, datagen_tcontext& context)
{
    if (kq_hostfile_read(path, text)) return true;
    context.errors.push_back("cannot read " + path.string());
    return false;
}

// Each sprite has a recipe and each recipe is shown somewhere; the count holds.
void crosscheck(const datagen_tguiart& art, const std::map<std::string, std::vector<std::string>>& showings, std::vector<std::string>& errors)
{
    // Both directions are needed: a recipe nobody shows wastes atlas room, and a shown sprite
    // without a recipe would have no picture. All mismatches are gathered instead of stopping at
    // the first.
    std::set<std::string> drawn, shown;
    for (const auto& [name, folders] : showings) shown.insert(lower(name));
    for (const datagen_trecipe& r : art.recipes) {
        drawn.insert(lower(r.name));
        if (!shown.count(lower(r.name))) errors.push_back("sprites.txt: " + r.name + " is shown by no mini game");
    }
    for (const auto& [name, folders] : showings)
        if (!drawn.count(lower(name))) errors.push_back("gui.txt: no recipe for " + name);
    if (art.recipes.size() != static_cast<size_t>(DATAGEN_GUI_SPRITECOUNT))
        errors.push_back("gui.txt: " + std::to_string(art.recipes.size()) + " sprites, not " + std::to_string(DATAGEN_GUI_SPRITECOUNT));
}

} // namespace

// Expands comma lists in braces, the leftmost varying slowest: "a{b,c}{d,e}" gives abd, abe, acd,
// ace. The order is part of the contract, as readrecipe numbers the variants by it.
std::vector<std::string> datagen_gui_expand(const std::string& pattern)
{
    // The closing brace is looked for only after the opening one, and the first one found ends the
    // list, so lists cannot be nested. Without a full pair the pattern is returned as it stands.
    const size_t open = pattern.find('{'), close = pattern.find('}', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return {pattern};
    std::vector<std::string> names;
    const std::string head = pattern.substr(0, open), inner = pattern.substr(open + 1, close - open - 1);
    // The rest of the pattern is expanded first. An empty rest gives one empty tail, so the loop
    // below still yields a name for each item.
    const std::vector<std::string> tails = datagen_gui_expand(pattern.substr(close + 1));
    size_t start = 0;
    while (true) {
        const size_t comma = inner.find(',', start);
        // For the last item comma is npos, and the huge length that results is cut by substr to
        // the end of the list.
        for (const std::string& tail : tails) names.push_back(head + inner.substr(start, comma - start) + tail);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

// The negative words are tested first because they contain the positive ones: "unfocused" would
// otherwise match "focused".
bool datagen_gui_isfocused(const std::string& name)
{
    const std::string l = lower(name);
    for (const char* state : {"unfocused", "unselected"})
        if (l.find(state) != std::string::npos) return false;
    for (const char* state : {"focused", "selected", "mouseenter", "mouseover"})
        if (l.find(state) != std::string::npos) return true;
    return false;
}

// Replaces the art and reads the lines in order. On failure the art keeps the lines read before
// the bad one.
bool datagen_gui_read(const std::string& text, datagen_tguiart& art, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    art = {};
    std::set<std::string> names;
    for (const datagen_tcontentline& line : lines) {
        const std::vector<std::string>& w = line.words;
        int side = 0;
        if (w[0] == "atlas") {
            // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 &
            // 299 is 296 and is refused.
            if (w.size() != 3 || !datagen_content_toint(w[2], side) || side < 16 || (side & (side - 1)) != 0)
                return fail(line.number, "expected atlas <name> <side, a power of two>", error);
            art.atlases.push_back({w[1], side});
        } else if (w[0] == "sprite") {
            if (!readrecipe(line, art, names, error)) return false;
        } else {
            return fail(line.number, "expected atlas or sprite", error);
        }
    }
    return true;
}

// Builds both fonts from the glyph source itself and not from staged sheets, so painting the GUI
// does not depend on the fonts stage's output.
bool datagen_gui_loadfonts(const fs::path& data, datagen_tguifonts& fonts, std::string& error)
{
    std::string text;
    datagen_tglyphset set;
    if (!kq_hostfile_read(data / "art" / "glyphs.txt", text) || !datagen_glyphs_read(text, set, error)) {
        error = "art/glyphs.txt: " + (error.empty() ? std::string("cannot read") : error);
        return false;
    }
    fonts.body = datagen_paint_font(set, DATAGEN_BODYFONT);
    fonts.title = datagen_paint_font(set, DATAGEN_TITLEFONT);
    return true;
}

// Shelf packing: sprites go left to right in rows, tallest first. The regions come back in that
// order and not in the input's, and are left untouched when the sprites do not fit.
bool datagen_gui_pack(const std::vector<std::pair<std::string, std::pair<int, int>>>& sizes, int side, std::vector<datagen_tregion>& regions)
{
    std::vector<datagen_tregion> order;
    for (const auto& [name, size] : sizes) order.push_back({name, 0, 0, size.first, size.second});
    // Sorting by height keeps sprites of like height on one shelf. The sort is stable, so equal
    // heights keep their input order and the same input always gives the same atlas.
    std::stable_sort(order.begin(), order.end(), [](const datagen_tregion& a, const datagen_tregion& b) { return a.h > b.h; });
    const int pad = DATAGEN_ATLAS_PADDING;
    int x = 0, y = 0, shelf = 0;
    for (datagen_tregion& r : order) {
        // Opens a new shelf below the tallest sprite of the current one. With a padding of 2, say,
        // two sprites 30 wide take 34 pixels each; on a side of 64 the second no longer fits
        // beside the first and moves down.
        if (x + r.w + 2 * pad > side) x = 0, y += shelf, shelf = 0;
        // The width is tested again because a new shelf does not help a sprite wider than the
        // atlas.
        if (y + r.h + 2 * pad > side || r.w + 2 * pad > side) return false;
        // The region points at the sprite itself; its padding lies outside the recorded rectangle.
        r.x = x + pad, r.y = y + pad;
        x += r.w + 2 * pad;
        shelf = std::max(shelf, r.h + 2 * pad);
    }
    regions = std::move(order);
    return true;
}

// Writes the sprite and a ring of padding around it that repeats its edge pixels, so filtering at
// the region's border meets the sprite's own colours and not a neighbour's. The region must come
// from datagen_gui_pack, which left room for the ring.
void datagen_gui_place(tkqcanvas& atlas, const tkqcanvas& sprite, const datagen_tregion& region)
{
    const int pad = DATAGEN_ATLAS_PADDING;
    for (int y = -pad; y < region.h + pad; ++y)
        for (int x = -pad; x < region.w + pad; ++x) atlas.set(region.x + x, region.y + y, edgepixel(sprite, x, y));
}

std::string datagen_gui_setmember(const std::string& set)
{
    return "config/Sprites/" + set + ".cfg";
}

std::string datagen_gui_atlasmember(const std::string& atlas)
{
    return "levelbitmaps/" + atlas + ".qlx";
}

// Each line gives its games and then its sprites, so a sprite's games must all stand on one line.
// The map is cleared first and on failure holds the lines read so far.
bool datagen_gui_readshowings(const std::string& text, std::map<std::string, std::vector<std::string>>& showings, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    showings.clear();
    std::set<std::string> listed;
    for (const datagen_tcontentline& line : lines) {
        std::vector<std::string> folders;
        // Wrapping the first word in braces lets the pattern expander split it at the commas:
        // "menu,rooms" gives the folders config/Menu and config/Workout.
        for (const std::string& game : datagen_gui_expand("{" + line.words[0] + "}")) {
            auto found = std::find_if(DATAGEN_GUI_GAMES.begin(), DATAGEN_GUI_GAMES.end(), [&](const auto& g) { return g.first == game; });
            if (found == DATAGEN_GUI_GAMES.end()) return fail(line.number, "no mini game " + game, error);
            folders.push_back(found->second);
        }
        if (line.words.size() < 2) return fail(line.number, "expected <game>[,<game>...] <sprite>...", error);
        for (size_t i = 1; i < line.words.size(); ++i)
            for (const std::string& name : datagen_gui_expand(line.words[i])) {
                // Repeats are found without regard to case, while the map keeps the name as
                // written.
                if (!listed.insert(lower(name)).second) return fail(line.number, name + " listed twice", error);
                showings[name] = folders;
            }
    }
    return true;
}

// Checks for each folder that a sprite name leads to exactly one region: none found twice among
// its sets, and none missing that the showings want there.
void datagen_gui_checksets(const std::map<std::string, std::vector<std::string>>& showings,
                           const std::map<std::string, std::vector<datagen_tspriteset>>& loaded, std::vector<std::string>& errors)
{
    for (const auto& [folder, sets] : loaded) {
        std::map<std::string, std::string> where;  // sprite -> the set it was found in first
        for (const datagen_tspriteset& set : sets)
            for (const datagen_tregion& r : set.regions)
                if (auto [at, fresh] = where.emplace(lower(r.name), set.name); !fresh)
                    errors.push_back(folder + ": " + r.name + " is in both " + at->second + " and " + set.name);
        // Only the folders a sprite is shown in must have it; other sprites in a shared set do no
        // harm.
        for (const auto& [sprite, folders] : showings)
            if (std::find(folders.begin(), folders.end(), folder) != folders.end() && !where.count(lower(sprite)))
                errors.push_back(folder + ": sprite " + sprite + " is in none of its sets");
    }
    // A folder with no readable set is absent from the loaded map, so the loop above never reaches
    // it and its sprites are reported here.
    for (const auto& [sprite, folders] : showings)
        for (const std::string& folder : folders)
            if (!loaded.count(folder)) errors.push_back(folder + ": no sprite sets, so no " + sprite);
}

// The set's own numbers are checked against the size of the picture as loaded. Each finding is
// added separately, so one broken set may report several.
void datagen_gui_checkatlas(const datagen_tspriteset& set, int sizex, int sizey, std::vector<std::string>& errors)
{
    if (sizex != sizey || sizex <= 0 || (sizex & (sizex - 1)) != 0)
        errors.push_back(set.texture + ": " + std::to_string(sizex) + " x " + std::to_string(sizey) + " is not a square power of two");
    if (set.texturesize != static_cast<float>(sizex)) errors.push_back(set.name + ": TextureSize is not the atlas width " + std::to_string(sizex));
    for (size_t i = 0; i < set.regions.size(); ++i) {
        const datagen_tregion& a = set.regions[i];
        // Touching the far edge is allowed: in a 256 atlas x 200 with width 56 passes, width 57
        // does not.
        if (a.x < 0 || a.y < 0 || a.w <= 0 || a.h <= 0 || a.x + a.w > sizex || a.y + a.h > sizey)
            errors.push_back(set.name + ": " + a.name + " lies outside its atlas");
        // A sprite without an entry gets an all-zero border, which fits any region.
        const auto border = set.borders.find(a.name);
        const datagen_tborder b = border != set.borders.end() ? border->second : datagen_tborder{};
        // Opposite borders may meet but not cross: on a region 10 wide, 5 and 5 pass, 6 and 5 do
        // not.
        if (b.left < 0 || b.top < 0 || b.right < 0 || b.bottom < 0 || b.left + b.right > a.w || b.top + b.bottom > a.h)
            errors.push_back(set.name + ": " + a.name + "'s border does not fit it");
        // Each pair is looked at once, with j below i. Regions that only share an edge do not
        // overlap: one ending at x 10 and one starting at 10 pass.
        for (size_t j = 0; j < i; ++j) {
            const datagen_tregion& b = set.regions[j];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                errors.push_back(set.name + ": " + a.name + " overlaps " + b.name);
        }
    }
}

// The counterpart of what buildatlas writes. False means the bytes are no field, or a required key
// is missing; the set may then be partly filled and should not be used.
bool datagen_gui_readset(const std::string& bytes, const std::string& name, datagen_tspriteset& set)
{
    kq_tfield* field = datagen_field_frombytes(bytes);
    if (field == nullptr) return false;
    set = {};
    set.name = name;
    bool ok = true;
    // The four head keys must all be present before any is read, since the getters' defaults would
    // hide a missing one.
    for (const char* key : {"SpriteCount", "TextureSize", "TextureName", "Compressed"}) ok = ok && kq_field_getkeyindex(field, key) >= 0;
    if (ok) {
        set.texture = kq_field_getnamedkeyvalue(field, "TextureName");
        set.texturesize = kq_field_getnamedkeyfloat(field, "TextureSize", 0);
        const int count = kq_field_getnamedkeyint(field, "SpriteCount", 0);
        for (int i = 0; ok && i < count; ++i) {
            const std::string n = std::to_string(i);
            const int index = kq_field_getkeyindex(field, ("Sprite" + n).c_str());
            // A missing rectangle or name for an index below the count makes the whole set
            // malformed.
            ok = index >= 0 && kq_field_getkeyindex(field, ("SpriteName" + n).c_str()) >= 0;
            if (!ok) break;
            datagen_tregion r;
            r.name = kq_field_getnamedkeyvalue(field, ("SpriteName" + n).c_str());
            // The four values are x, y, width and height, in the order they were written.
            r.x = static_cast<int>(kq_field_getindexedkeyfloat(field, index, 0)), r.y = static_cast<int>(kq_field_getindexedkeyfloat(field, index, 1));
            r.w = static_cast<int>(kq_field_getindexedkeyfloat(field, index, 2)), r.h = static_cast<int>(kq_field_getindexedkeyfloat(field, index, 3));
            // The border, where the set gives one.
            if (const int border = kq_field_getkeyindex(field, ("SpriteBorder" + n).c_str()); border >= 0)
                set.borders[r.name] = {static_cast<int>(kq_field_getindexedkeyfloat(field, border, 0)), static_cast<int>(kq_field_getindexedkeyfloat(field, border, 1)),
                            static_cast<int>(kq_field_getindexedkeyfloat(field, border, 2)), static_cast<int>(kq_field_getindexedkeyfloat(field, border, 3))};
            set.regions.push_back(r);
        }
    }
    // Reached by the failing paths too, as the loop only breaks, so the field is freed once in
    // each case.
    kq_field_free(field);
    return ok;
}

// Runs in steps that each need the one before: read both texts, compare them, load the fonts,
// paint, then pack and save. Up to the painting any error ends the stage before files are written;
// later ones are gathered and decide the result at the end.
bool datagen_gui_run(datagen_tcontext& context)
{
    std::string text, shown, error;
    datagen_tguiart art;
    std::map<std::string, std::vector<std::string>> showings;
    if (!readsource(context.data / "art" / "gui.txt", text, context) || !readsource(context.data / "content" / "sprites.txt", shown, context))
        return false;
    if (!datagen_gui_read(text, art, error)) context.errors.push_back("art/gui.txt: " + error);
    else if (!datagen_gui_readshowings(shown, showings, error)) context.errors.push_back("content/sprites.txt: " + error);
    if (!context.errors.empty()) return false;
    // Done before painting, so a mismatch between the two texts costs no rendering time.
    crosscheck(art, showings, context.errors);
    datagen_tguifonts fonts;
    if (!datagen_gui_loadfonts(context.data, fonts, error)) context.errors.push_back(error);
    if (!context.errors.empty()) return false;
    std::vector<tpainted> painted;
    for (const datagen_trecipe& recipe : art.recipes) {
        // The canvas starts empty and is painted in place. The pointers stay valid because the
        // recipes no longer change from here on.
        painted.push_back({&recipe, tkqcanvas(0, 0)});
        if (!datagen_gui_paint(recipe, fonts, painted.back().canvas, error)) context.errors.push_back(error);
    }
    for (const datagen_tatlasdef& def : art.atlases) buildatlas(def, painted, context);
    // Lists the sets for each folder, which is how datagen_gui_validate later learns which folder
    // loads which set.
    for (const auto& [folder, sets] : DATAGEN_GUI_SETS)
        for (const std::string& set : sets) context.registry.push_back("list " + folder + " SpriteSets " + set);
    return context.errors.empty();
}

// Works on the staged result and not on the recipes. Problems with one set are reported and
// skipped with continue, so the remaining sets are still checked.
void datagen_gui_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors)
{
    std::string shown, error;
    std::map<std::string, std::vector<std::string>> showings;
    if (!kq_hostfile_read(validation.data / "content" / "sprites.txt", shown) || !datagen_gui_readshowings(shown, showings, error)) {
        errors.push_back("content/sprites.txt: " + (error.empty() ? std::string("cannot read") : error));
        return;
    }
    if (showings.size() != static_cast<size_t>(DATAGEN_GUI_SPRITECOUNT))
        errors.push_back(std::to_string(showings.size()) + " distinct sprites, not " + std::to_string(DATAGEN_GUI_SPRITECOUNT));
    std::map<std::string, std::vector<datagen_tspriteset>> loaded;
    std::set<std::string> checked;
    for (const std::vector<std::string>& entry : validation.registry.lists) {
        // An entry holds the folder, the list's name and the item; lists other than the sprite
        // sets, such as the fonts, are passed over.
        if (entry[1] != "SpriteSets") continue;
        const std::string member = datagen_gui_setmember(entry[2]);
        std::string bytes, atlas;
        datagen_tspriteset set;
        if (!datagen_validate_readfile(member.c_str(), bytes) || !datagen_gui_readset(bytes, entry[2], set)) {
            errors.push_back(entry[0] + ": sprite set " + member + " missing or malformed");
            continue;
        }
        // Stored before the atlas is looked at, so a set with a bad picture still counts as
        // providing its sprites and does not also report each of them as missing.
        loaded[entry[0]].push_back(set);
        // A set shared by several folders is listed once for each, but its atlas needs checking
        // only once.
        if (!checked.insert(set.name).second) continue;
        if (!kq_hostfile_read(validation.stage / datagen_gui_atlasmember(set.texture), atlas)) {
            errors.push_back(set.name + ": no atlas " + set.texture);
            continue;
        }
        // The picture loader works by file name, so the bytes are lent to it as a memory file and
        // withdrawn right after loading, which leaves the name free for the next atlas.
        kq_filememory_directinstall(DATAGEN_ATLAS_MEMORYNAME, atlas.data(), static_cast<int>(atlas.size()));
        kq_tbitmap* picture = kq_bitmap_load(DATAGEN_ATLAS_MEMORYNAME);
        kq_filememory_uninstall(DATAGEN_ATLAS_MEMORYNAME);
        if (picture == nullptr) {
            errors.push_back(set.texture + ": does not load");
            continue;
        }
        datagen_gui_checkatlas(set, kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture), errors);
        kq_bitmap_free(picture);
    }
    datagen_gui_checksets(showings, loaded, errors);
}

// Draws the atlas over a checkerboard, so transparent parts show, then outlines and names each
// region on top.
tkqcanvas datagen_gui_contact(const tkqcanvas& atlas, const datagen_tspriteset& set, const datagen_tguifonts& fonts)
{
    tkqcanvas sheet(atlas.sizex, atlas.sizey);
    for (int y = 0; y < sheet.sizey; ++y)
        for (int x = 0; x < sheet.sizex; ++x) {
            // Squares of 8 pixels: (8, 0) gives 1 + 0, odd and dark, while (8, 8) gives 2 and is
            // light.
            const bool dark = ((x >> 3) + (y >> 3)) & 1;
            sheet.set(x, y, dark ? kqresource_rgb(150, 150, 160) : kqresource_rgb(190, 190, 200));
            datagen_paint_over(sheet, x, y, atlas.pixel[static_cast<size_t>(y) * atlas.sizex + x], 1);
        }
    for (const datagen_tregion& r : set.regions) {
        datagen_paint_stroke(sheet, datagen_shape_roundrect(r.x - 0.5f, r.y - 0.5f, r.w + 1.0f, r.h + 1.0f, 0), 1, kqresource_rgb(230, 30, 30));
        const float height = 9, width = datagen_paint_measure(fonts.body, r.name, height);
        // The backing behind a name stops at the region's width, so it does not hide the
        // neighbour; the text itself is not shortened.
        datagen_paint_fill(sheet, datagen_shape_roundrect(r.x, r.y, std::min(width + 2, static_cast<float>(r.w)), height, 0), {170, 0, 0, 0});
        datagen_paint_text(sheet, fonts.body, r.name, r.x + 1, r.y, height, kqresource_rgb(255, 230, 120));
    }
    return sheet;
}

// The set is read first because it names the texture whose picture is loaded next. The canvas is
// only changed when both could be read.
bool datagen_gui_loadatlas(const fs::path& stage, const std::string& atlas, tkqcanvas& canvas, datagen_tspriteset& set)
{
    std::string setbytes, picturebytes;
    if (!kq_hostfile_read(stage / datagen_gui_setmember(atlas), setbytes) || !datagen_gui_readset(setbytes, atlas, set)) return false;
    return kq_hostfile_read(stage / datagen_gui_atlasmember(set.texture), picturebytes) && datagen_gui_decode(picturebytes, canvas);
}

// Turns native picture bytes back into a canvas. When the picture does not load, it returns before
// the canvas is touched.
bool datagen_gui_decode(const std::string& bytes, tkqcanvas& canvas)
{
    kq_filememory_directinstall(DATAGEN_ATLAS_MEMORYNAME, bytes.data(), static_cast<int>(bytes.size()));
    kq_tbitmap* picture = kq_bitmap_load(DATAGEN_ATLAS_MEMORYNAME);
    kq_filememory_uninstall(DATAGEN_ATLAS_MEMORYNAME);
    if (picture == nullptr) return false;
    canvas = tkqcanvas(kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture));
    for (int y = 0; y < canvas.sizey; ++y)
        for (int x = 0; x < canvas.sizex; ++x) {
            // Channels come back as separate integers in the order alpha, red, green, blue, the
            // order the canvas colour is built in below.
            int32_t a, r, g, b;
            kq_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
            canvas.set(x, y, {static_cast<uint8_t>(a), static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
        }
    kq_bitmap_free(picture);
    return true;
}
