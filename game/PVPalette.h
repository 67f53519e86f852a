// The colours every game screen shares.
#pragma once

#include "framework/wg_widget.h"

constexpr Color s_MenuFontColorBlue = {12, 76, 105, 255};
constexpr Color s_MenuFontColorGreen = {48, 194, 161, 255};
constexpr Color s_MenuMealBreakfast = {128, 209, 46, 255};
constexpr Color s_MenuMealLunch = {248, 177, 43, 255};
constexpr Color s_MenuMealDinner = {88, 108, 186, 255};
constexpr Color s_MenuSkinColorWhite = {234, 191, 145, 255};
constexpr Color s_MenuSkinColorYellow = {255, 238, 185, 255};
constexpr Color s_MenuSkinColorBlack = {79, 49, 32, 255};
