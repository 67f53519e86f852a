// The sprites of the menu screens under test, "name x y w h" each (their file: kq_spritesettext).
#pragma once

#include <string>
#include <vector>

#include "tests/framework/kq_gui_fixture.h"

// Supplies the sprite lists that menu tests turn into a loaded sprite set, as plain strings of a
// name, a position and a size. The first function hands out one shared, read-only list; the second
// appends further entries to a vector the caller owns. The shared list can't be passed to the
// second directly, because it is const: a test copies it first, or starts from a vector of its
// own. Nothing here loads a sprite or checks a name, so a misspelt entry goes through unnoticed at
// this point.
inline const std::vector<std::string>& kq_menusprites()
{
    // Built once, on the first call, and kept until the program ends. The name must contain no
    // space, since KqMenuStateTest::loadmenusprites takes it as the text before the first one.
    // Rectangles may overlap or coincide: MaleAfrican and MaleAfrican4 both use 152 192 8 16, so a
    // position doesn't identify a sprite. They all stay within 256 by 240; "Lait 248 224 8 8" ends
    // exactly at x = 256. Keep the comma between entries, as two adjacent literals would silently
    // join into one string.
    static const std::vector<std::string> sprites = {
        "MenuBackground 0 0 64 64", "ProfileNameBackground1 64 0 32 8", "ProfileNameBackground2 64 8 32 8",
        "PVBackgroundWave1 0 64 128 24", "PVBackgroundWave2 0 88 128 40", "BackgroundBand 128 0 64 16",
        "InfoBarBackground 128 16 64 16", "MyLittleI 192 0 16 16", "BigButtonUnfocused 0 128 32 8",
        "BigButtonFocused 32 128 32 8", "WelcomeButtonBackgroundCenter 64 128 16 16",
        "WelcomeButtonBackgroundSide 80 128 32 16", "QTV_Logo 112 128 32 32", "MenuButtonTLUnfocused 0 160 32 8",
        "MenuButtonTLFocused 32 160 32 8", "MenuButtonBLUnfocused 64 160 32 8", "MenuButtonBLFocused 96 160 32 8",
        "MenuButtonTRUnfocused 0 168 32 8", "MenuButtonTRFocused 32 168 32 8", "MenuButtonBRUnfocused 64 168 32 8",
        "MenuButtonBRFocused 96 168 32 8", "CircleBackground 144 128 32 32", "CircleWorkout 176 128 8 16",
        "CircleProfile 184 128 16 16", "CircleOption 200 128 8 16", "CircleEncyclopedia 208 128 8 16",
        "LongButtonUnfocused 0 176 64 8", "LongButtonFocused 64 176 64 8", "MenuBoxTopLeftCorner 128 176 8 8",
        "MenuBoxTopRightCorner 136 176 8 8", "MenuBoxBotLeftCorner 144 176 8 8", "MenuBoxBotRightCorner 152 176 8 8",
        "MenuBoxTopLine 160 176 8 8", "MenuBoxBotLine 168 176 8 8", "MenuBoxLeftLine 176 176 8 8",
        "MenuBoxRightLine 184 176 8 8", "MenuBoxDot 192 176 8 8",
        "SmallButtonUnfocused 0 192 16 8", "SmallButtonFocused 16 192 16 8", "NewProfileButtonUnfocused 32 192 16 8",
        "NewProfileButtonFocused 48 192 16 8", "UsedProfileButtonUnfocused 64 192 16 8",
        "UsedProfileButtonFocused 80 192 16 8", "DestroyWorkoutUnfocusedDP 96 192 8 8",
        "DestroyWorkoutFocusedDP 104 192 8 8", "ProfileBackground 112 192 16 32", "DeleteProfileBackground 128 192 8 8",
        "ExclamationMark 136 192 8 8", "MaleEuropean 144 192 8 16", "MaleAfrican 152 192 8 16",
        "MaleAsian 160 192 8 16", "FemaleEuropean 168 192 8 16", "FemaleAfrican 176 192 8 16",
        "FemaleAsian 184 192 8 16", "MaleAfrican4 152 192 8 16", "FemaleAsian0 184 192 8 16",
        "FemaleAfrican6 176 192 8 16", "FemaleEuropean2 168 192 8 16", "KeyboardButtonUnfocused 192 192 8 8", "KeyboardButtonFocused 200 192 8 8",
        "SexButtonMaleUnfocused 208 192 8 16", "SexButtonMaleFocused 216 192 8 16",
        "SexButtonFemaleUnfocused 224 192 8 16", "SexButtonFemaleFocused 232 192 8 16", "MenuSliderUnfocused 0 224 16 8",
        "MenuSliderFocused 16 224 16 8", "MenuSliderPlusUnfocused 32 224 8 8", "MenuSliderPlusFocused 40 224 8 8",
        "MenuSliderMinusUnfocused 48 224 8 8", "MenuSliderMinusFocused 56 224 8 8",
        "MenuSliderBackground 64 224 32 8",
        // The profile wizard's avatar, sports, goal and summary screens and its two questions.
        "SkinColorButtonUnfocused 0 192 8 8", "SkinColorButtonFocused 8 192 8 8", "SkinColorBack 16 192 8 8",
        "AvatarModelMale0 40 192 8 8", "AvatarModelMale1 48 192 8 8", "AvatarModelMale2 56 192 8 8",
        "AvatarModelMale3 64 192 8 8", "AvatarModelMale4 72 192 8 8", "AvatarModelMale5 80 192 8 8",
        "AvatarModelMale6 88 192 8 8", "AvatarModelFemale0 40 200 8 8", "AvatarModelFemale1 48 200 8 8",
        "AvatarModelFemale2 56 200 8 8", "AvatarModelFemale3 64 200 8 8", "AvatarModelFemale4 72 200 8 8",
        "AvatarModelFemale5 80 200 8 8", "AvatarModelFemale6 88 200 8 8",
        // The profile management screens.
        "EmptyImage 16 224 8 8", "DataProfileManager 24 224 8 8", "ChangeProfileManager 32 224 8 8",
        "DeleteProfileManager 40 224 8 8", "ResumeProfileManager 64 224 8 8", "HistoryProfileManager 72 224 8 8",
        "MealProfileManager 80 224 8 8", "HistoryArrowDown 88 224 8 8", "HistoryArrowUp 96 224 8 8",
        "HistoryButtonDown 104 224 8 8", "HistoryButtonUp 112 224 8 8", "HistoryBackgroundLong 120 224 8 8",
        "HistoryBackgroundShort 128 224 8 8", "MealTypeUp 136 224 8 8", "MealTypeDown 144 224 8 8",
        "MealTypeChoose 152 224 8 8", "Accompagnements 160 224 8 8", "Beurre 168 224 8 8", "Boissons 176 224 8 8",
        "Cereales 184 224 8 8", "Crepes 192 224 8 8", "Crudites 200 224 8 8", "Desserts 208 224 8 8",
        "Feculents 216 224 8 8", "Fromages 224 224 8 8", "Fruits 232 224 8 8", "Jus 240 224 8 8", "Lait 248 224 8 8",
        "Legumes 0 232 8 8", "Oeufs 8 232 8 8", "Pain 16 232 8 8", "Poissons 24 232 8 8", "Porc 32 232 8 8",
        "Viandes 40 232 8 8", "Viennoiseries 48 232 8 8", "Volaille 56 232 8 8", "Yaourts 64 232 8 8",
        "Pizza 72 232 8 8", "Pancakes 80 232 8 8"};
    // Returned by reference, so a caller that wants fewer sprites filters into its own vector.
    // loadmenusprites does so by whole name: leaving out "MaleAfrican" drops that entry but keeps
    // "MaleAfrican4".
    return sprites;
}

// The block planner's and the room screen's pictures, added to the sprites given.
inline void kq_addplannersprites(std::vector<std::string>& sprites)
{
    // Each name gets the same 16 by 16 rectangle, so "RoomA" becomes "RoomA 0 192 16 16" and these
    // pictures differ by name only. Entries are appended without looking for duplicates:
    // SmallButtonUnfocused, SmallButtonFocused and EmptyImage are also in kq_menusprites, so a
    // copy of that list ends up holding them twice, with different rectangles. Calling this twice
    // on one vector repeats the whole group. Growing the vector can move its strings, so
    // references into it taken before the call may no longer be valid.
    for (const char* name :
         {"ChoiceButtonWorkoutSelected", "ChoiceButtonWorkoutUnselected", "ChoiceButtonWorkoutMouseEnter",
          "SmallButtonUnfocused", "SmallButtonFocused", "ModifyWorkoutUnfocused", "ModifyWorkoutFocused",
          "DestroyWorkoutUnfocused", "DestroyWorkoutFocused", "EmptyImage", "RoomBorder", "RoomBorderOnMouseOver",
          "RoomBorderSelected", "MusicPlay", "MusicPlayMouseOver", "MusicPause", "MusicPauseMouseOver",
          "MusicNext", "MusicNextOnMouseOver", "MusicPrevious", "MusicPreviousOnMouseOver", "RoomA", "RoomB",
          "RoomC", "RoomD", "MusicHUD"})
        sprites.push_back(std::string(name) + " 0 192 16 16");
}
