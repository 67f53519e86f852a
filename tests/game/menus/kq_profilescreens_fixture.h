// The profile management screens' tests: the menu screens' fixture with the current player in
// slot 1, a flash folder for the profile file, the texts these screens show and a meal file whose
// days differ in their dish counts and food families.
#pragma once

#include <string>

#include "framework/wg_subtitle.h"
#include "game/PVMealManager.h"
#include "game/PVMusicManager.h"
#include "platform/nand.h"
#include "tests/game/kq_meals_fixture.h"
#include "tests/game/menus/kq_menus_fixture.h"
#include "tests/support/kq_tempdir.h"

// Dishes of each meal of meal-manager day d (0-based): breakfast 1 + d % 4, lunch 2, dinner
// 1 + (d + 1) % 3.
inline int kq_mealdishes(int day, eMealDay meal)
{
    if (meal == MEAL_DAY_BREAKFAST) return 1 + day % 4;
    return meal == MEAL_DAY_LUNCH ? 2 : 1 + (day + 1) % 3;
}

class KqProfileScreensTest : public KqMenuStateTest {
protected:
    KqTempDir flash;
    std::string table;

    void beforeapp() override
    {
        NANDHostSetRoot(flash.path().c_str());
        NANDHostSetFree(2048, 64);
    }

    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        use([] {}, [] {
            PVMealManager::deletesingleton();
            PVMusicManager::deletesingleton(); // the profile file's reader checks music ids with it
            for (int slot = 0; slot < WGSubTitle::LANGUAGE_SLOTS; ++slot) WGSubTitle::SetLanguageDatas(slot, "", nullptr, 0);
        });
        writemeals();
        table = kq_localetable({{"HISTORICAL3", u"Mins"}, {"PV_JANUARY", u"Jan."}, {"PV_DECEMBER", u"Dec."},
                                {"MUSCGRP7", u"Stomach"}, {"TYPEEXERCISE3", u"Strength"},
                                {"TYPEEXERCISE4", u"Cardio."}, {"GENERIC0", u" "}});
        WGSubTitle::SetLanguageDatas(0, "en", table.data(), static_cast<int>(table.size()));
        WGSubTitle::getsingleton()->SetLanguage("en");
        PVProfileManager::getsingleton()->Init();
        PVProfileManager::getsingleton()->SetCurrentProfile(1);
        loadmenusprites(missingsprites());
    }

    // The sprites left out of the menus' sprites.
    virtual std::vector<std::string> missingsprites() const { return {}; }

    // Forty days; manager day 10 (the first of the Keep fit plan) has three breakfast families,
    // six lunch families and one dinner family.
    void writemeals()
    {
        write("config/Meal/Meal.cfg", kq_mealfiletext(kq_mealdishes));
        write("config/Meal/Nutrition.cfg", kq_fieldtext({{"BreakfastNutrition11", "9,11,14,-1"},
                                                         {"LunchNutrition11", "1,2,3,4,5,6"},
                                                         {"DinnerNutrition11", "17,-1"},
                                                         {"BreakfastNutrition12", "0,22,-1"}}));
    }

    static PVProfile* player() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
    static std::string id(WGLabel* label) { return label->m_sID; }
    static std::string sprite(WGImage* image) { return image->m_pSprite != nullptr ? image->m_pSprite->GetName() : ""; }
    static std::u16string text(WGLabel* label)
    {
        std::u16string out;
        for (const uint16_t* unit = label->GetText(); unit != nullptr && *unit != 0; ++unit)
            out += static_cast<char16_t>(*unit);
        return out;
    }
};
