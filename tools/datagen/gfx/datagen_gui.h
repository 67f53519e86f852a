// The GUI art: every sprite the widgets look up, drawn from the recipes of data/art/gui.txt with
// the painter, packed into square atlases and described by sprite-set files
// ("config/Sprites/<atlas>.cfg"). The atlases reach the game only as level bitmaps, so they are
// staged under "levelbitmaps/" for the levels and never packed loose. data/content/sprites.txt
// says which mini games show each sprite; the validator checks that every one of them loads it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/datagen/gfx/datagen_paint.h"

struct datagen_tcontext;
struct datagen_tvalidation;

// One sprite's recipe: its name, atlas, size in pixels, kind and the kind's settings. `variant`
// is its place in the braces it was written with ("Camera{1,2,3}" gives 0, 1, 2).
struct datagen_trecipe {
    std::string name, atlas, kind;
    int sizex = 0, sizey = 0;
    int variant = 0;
    bool focused = false;  // the lighter state with the accent outline
    std::map<std::string, std::string> settings;
};
struct datagen_tatlasdef {
    std::string name;
    int side = 0;
};
struct datagen_tguiart {
    std::vector<datagen_tatlasdef> atlases;
    std::vector<datagen_trecipe> recipes;
};

// "A{B,C}D" -> ABD, ACD; no braces gives the word itself.
std::vector<std::string> datagen_gui_expand(const std::string& pattern);
// Whether a state suffix names the focused look ("Focused", "Selected", "MouseEnter", "MouseOver";
// not "Unfocused" nor "Unselected").
bool datagen_gui_isfocused(const std::string& name);
// Reads gui.txt; false with "line <n>: <reason>" (unknown atlas or kind, a name given twice
// ignoring case, a size that cannot fit its atlas).
bool datagen_gui_read(const std::string& text, datagen_tguiart& art, std::string& error);

// The fonts the painter writes with, from data/art/glyphs.txt.
struct datagen_tguifonts {
    datagen_tprintfont body, title;
};
bool datagen_gui_loadfonts(const std::filesystem::path& data, datagen_tguifonts& fonts, std::string& error);

// Whether the painter knows a kind.
bool datagen_gui_knownkind(const std::string& kind);
// Draws one sprite; false with the reason when a setting is wrong.
bool datagen_gui_paint(const datagen_trecipe& recipe, const datagen_tguifonts& fonts, tkqcanvas& canvas, std::string& error);

// The border a sprite's images keep at its drawn shape, the rest stretched (its left, top, right
// and bottom widths in pixels, the sprite set's "SpriteBorder"): a plate's or a bar's margin and
// rounded corners, where nothing is drawn across its middle; all 0 for the others, shown whole.
struct datagen_tborder {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};
datagen_tborder datagen_gui_border(const datagen_trecipe& recipe);

// A region of an atlas, in atlas pixels.
struct datagen_tregion {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};
constexpr int DATAGEN_ATLAS_PADDING = 2;
// Shelf packing, tallest first, each region with DATAGEN_ATLAS_PADDING pixels about it; false
// when they do not fit in the side.
bool datagen_gui_pack(const std::vector<std::pair<std::string, std::pair<int, int>>>& sizes, int side, std::vector<datagen_tregion>& regions);
// Copies a sprite into its region and repeats its edge pixels over the padding, so that filtering
// at the region's border does not pull in a neighbour.
void datagen_gui_place(tkqcanvas& atlas, const tkqcanvas& sprite, const datagen_tregion& region);

// A sprite set as the game reads it.
struct datagen_tspriteset {
    std::string name;      // the set's file stem
    std::string texture;   // "TextureName"
    float texturesize = 0; // "TextureSize"
    std::vector<datagen_tregion> regions;
    std::map<std::string, datagen_tborder> borders = {}; // by region, where the set gives one
};
std::string datagen_gui_setmember(const std::string& set);
std::string datagen_gui_atlasmember(const std::string& atlas);
// The sets each mini-game directory loads, in load order.
extern const std::vector<std::pair<std::string, std::vector<std::string>>> DATAGEN_GUI_SETS;
// Mini-game names of sprites.txt and their directories.
extern const std::vector<std::pair<std::string, std::string>> DATAGEN_GUI_GAMES;
constexpr int DATAGEN_GUI_SPRITECOUNT = 265;

// sprites.txt: lines "<game>[,<game>...] <sprite>..."; sprite -> the directories that show it.
bool datagen_gui_readshowings(const std::string& text, std::map<std::string, std::vector<std::string>>& showings, std::string& error);

// Every shown sprite resolves (ignoring case) in a set its directory loads, no name sits in two
// sets of one directory, and every sprite-set names only what is shown; the errors name the
// directory and the sprite.
void datagen_gui_checksets(const std::map<std::string, std::vector<std::string>>& showings,
                           const std::map<std::string, std::vector<datagen_tspriteset>>& loaded, std::vector<std::string>& errors);
// Every region inside its square power-of-two atlas, none overlapping, its border inside it,
// "TextureSize" its width.
void datagen_gui_checkatlas(const datagen_tspriteset& set, int sizex, int sizey, std::vector<std::string>& errors);

bool datagen_gui_run(datagen_tcontext& context);
// The validator's check: the staged sets read with the engine's field import, the atlases loaded
// with kq_bitmap_load.
void datagen_gui_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
// A sprite set read back from field text; false when a key is missing or a region malformed.
bool datagen_gui_readset(const std::string& bytes, const std::string& name, datagen_tspriteset& set);

// The contact sheet of an atlas: its pixels over a checkerboard, every region outlined and named.
tkqcanvas datagen_gui_contact(const tkqcanvas& atlas, const datagen_tspriteset& set, const datagen_tguifonts& fonts);
// A staged atlas and its set read back; false when either is missing or malformed.
bool datagen_gui_loadatlas(const std::filesystem::path& stage, const std::string& atlas, tkqcanvas& canvas, datagen_tspriteset& set);
// A native picture file's pixels, read with kq_bitmap_load; false when it does not load.
bool datagen_gui_decode(const std::string& bytes, tkqcanvas& canvas);
