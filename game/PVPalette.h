// The colours every game screen shares.
#pragma once

#include "framework/wg_widget.h"

constexpr Color s_MenuFontColorBlue = {12, 76, 105, 255};
// The green of texts pointed at and of the values beside their captions, on the same light plates
// as the blue: darkened from (48, 194, 161), which stands out from white by 2.2 to 1 only, to stand
// out by 4.5 to 1 at least.
constexpr Color s_MenuFontColorGreen = {24, 112, 94, 255};
constexpr Color s_MenuMealBreakfast = {128, 209, 46, 255};
constexpr Color s_MenuMealLunch = {248, 177, 43, 255};
constexpr Color s_MenuMealDinner = {88, 108, 186, 255};
constexpr Color s_MenuSkinColorWhite = {234, 191, 145, 255};
constexpr Color s_MenuSkinColorYellow = {255, 238, 185, 255};
constexpr Color s_MenuSkinColorBlack = {79, 49, 32, 255};
// The long messages on the light band (the workout intro's recommendation, the save screen's
// notices): a steel blue darkened from (120, 160, 180), which stands out from the band by 2.4 to 1
// only.
constexpr Color s_MessageFontColor = {56, 82, 96, 255};
