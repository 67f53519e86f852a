// The stand-alone pictures the game reads with kq_bitmap_load (start-up straps, loading
// backgrounds, the loading icon and its light, the disc-error icon) and the save banner's raw
// textures, drawn with the GUI painter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/gfx/datagen_gui.h"

struct datagen_tcontext;
struct datagen_tvalidation;

// The strap language codes; the ones without a table of ours show English.
extern const std::vector<std::string> DATAGEN_STRAPCODES;
std::string datagen_strap_member(char which, const std::string& code);
constexpr int DATAGEN_STRAPX = 640, DATAGEN_STRAPY = 480;

// The texts a strap shows: title and lines ("\" breaks them).
struct datagen_tstraptext {
    std::string title, body;
};
tkqcanvas datagen_pictures_strap(char which, const datagen_tstraptext& text, const datagen_tguifonts& fonts);
// A mini game's loading background: the logo over a soft gradient in the game's own tint.
tkqcanvas datagen_pictures_loading(int game, const datagen_tguifonts& fonts);
// The disc turned to phase k of n, on `side` pixels.
tkqcanvas datagen_pictures_disc(int k, int n, int side);
tkqcanvas datagen_pictures_light(int side);
tkqcanvas datagen_pictures_banner(const datagen_tguifonts& fonts);
tkqcanvas datagen_pictures_saveicon(int k);

constexpr int DATAGEN_BANNERX = 192, DATAGEN_BANNERY = 64, DATAGEN_SAVEICON = 48, DATAGEN_SAVEICONS = 8;
// The console's RGB5A3 layout: 4 x 4 pixel tiles left to right, top to bottom, each pixel a
// big-endian 16-bit word, 1RRRRRGGGGGBBBBB when opaque, else 0AAARRRRGGGGBBBB. Sizes are
// multiples of 4.
std::string datagen_pictures_rgb5a3(const tkqcanvas& canvas);

bool datagen_pictures_run(datagen_tcontext& context);
// Each picture opens from the pack with kq_bitmap_load at its size; the banner files have theirs.
void datagen_pictures_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
// The members the stage writes as pictures (not the raw banner files), with their sizes.
struct datagen_tpicturesize {
    std::string member;
    int sizex, sizey;
};
std::vector<datagen_tpicturesize> datagen_pictures_expected(const std::filesystem::path& data);

// The contact sheet of every staged stand-alone picture, each scaled into a cell and named; false
// when one is missing.
bool datagen_pictures_contact(const std::filesystem::path& data, const std::filesystem::path& stage, const datagen_tguifonts& fonts, tkqcanvas& sheet);
