// The encyclopedia's disc: its configuration over the workout's room and sound bank, the coach and
// dumbbell entity files, and the sprites its screen draws.
#pragma once

#include <string>
#include <vector>

#include "tests/game/kq_workout_fixture.h"

// The sprites of the encyclopedia's screen: the menu screens' background and bars, the framed
// boxes' pieces and the buttons.
inline const std::vector<std::string> KQ_ENCYCLOPEDIA_SPRITES = {
    "MenuBackground", "ProfileNameBackground1", "ProfileNameBackground2", "PVBackgroundWave1", "PVBackgroundWave2",
    "BackgroundBand", "InfoBarBackground", "MyLittleI", "MenuBoxTopRightCorner", "MenuBoxBotRightCorner",
    "MenuBoxTopLeftCorner", "MenuBoxBotLeftCorner", "MenuBoxTopLine", "MenuBoxBotLine", "MenuBoxLeftLine",
    "MenuBoxRightLine", "MenuBoxDot", "SmallButtonUnfocused", "SmallButtonFocused", "ChoiceButtonArrowLeftUnfocused",
    "ChoiceButtonArrowLeftFocused", "ChoiceButtonArrowRightUnfocused", "ChoiceButtonArrowRightFocused",
    "ChoiceButtonWorkoutSelected", "EmptyImage", "BackgroundLabelEncyclopedia"};

// The encyclopedia's files over a disc holding the workout's (kq_writeworkoutdisc): its level is
// the room, its lists and sounds those of `directory`.
inline void kq_writeencyclopediadisc(const KqTempDir& disc, const std::string& directory)
{
    disc.write("config/Encyclopedia/Encyclopedia.cfg",
               kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", directory}, {"Fov", "45"}}));
    kq_writeentityfile(disc, "config/Encyclopedia/Coach.cfg", "EncyclopediaCoach", "models/character.scn");
    kq_writeentityfile(disc, "config/Encyclopedia/HaltereLeft.cfg", "EncyclopediaLeft", "models/dumbbell_left.scn");
    kq_writeentityfile(disc, "config/Encyclopedia/HaltereRight.cfg", "EncyclopediaRight", "models/dumbbell_right.scn");
}
