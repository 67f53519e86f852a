// The sprites of the options screens and the credits, beyond the menus' common ones.
#pragma once

#include <string>
#include <vector>

#include "tests/game/menus/kq_menusprites.h"

// Builds one list of text entries for a test to load, the menus' common sprites followed by those
// added here, each a name and four numbers.
inline std::vector<std::string> kq_optionsprites()
{
    // This vector is the function's own, so the appends never change another caller's list; a name
    // already in it would simply appear twice.
    std::vector<std::string> sprites = kq_menusprites();
    // The numbers read as x, y, width and height, and these rectangles do not overlap:
    // FlagButtonContourUp covers y 200 to 204, Down 204 to 208, Middle 208 to 216.
    for (const char* sprite :
         {"SmallButtonUnfocused 0 192 32 8", "SmallButtonFocused 32 192 32 8", "FlagButtonFR 0 200 16 16",
          "FlagButtonD 16 200 16 16", "FlagButtonE 32 200 16 16", "FlagButtonGB 48 200 16 16", "FlagButtonI 64 200 16 16",
          "FlagButtonNL 80 200 16 16", "FlagButtonP 96 200 16 16", "FlagButtonContourUp 112 200 16 4",
          "FlagButtonContourDown 112 204 16 4", "FlagButtonContourMiddle 112 208 16 8", "WiimoteSide 128 200 8 32",
          "WiimoteFront 136 200 8 32", "CircleLineStraight 144 200 8 8", "CircleLineInclined 152 200 8 8",
          "AButton 160 200 8 8", "BButton 168 200 8 8", "WhiteFilter 176 200 8 8", "Camera1 184 200 8 8",
          "Camera2 192 200 8 8", "Camera3 200 200 8 8", "Camera4 208 200 8 8", "Camera5 216 200 8 8",
          "Camera6 224 200 8 8", "Camera7 232 200 8 8", "Camera8 240 200 8 8", "Camera9 248 200 8 8",
          "PVLogo_Options 0 232 24 24"})
        sprites.push_back(sprite);
    return sprites;
}
