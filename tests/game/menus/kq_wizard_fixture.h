// The profile wizard's tests: the menu screens' fixture with its sprites, an English and a French
// table of the texts the tests read, a flash folder for the profile file, and the four
// profiles as the profile manager starts them.
#pragma once

#include <string>
#include <vector>

#include "framework/wg_subtitle.h"
#include "game/PVMusicManager.h"
#include "platform/nand.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/game/menus/kq_menus_fixture.h"
#include "tests/support/kq_tempdir.h"

inline std::u16string kq_wizardtext(const uint16_t* text)
{
    std::u16string result;
    for (; text != nullptr && *text != 0; ++text) result += static_cast<char16_t>(*text);
    return result;
}

class KqWizardTest : public KqMenuStateTest {
protected:
    KqTempDir flash;
    std::string english = kq_localetable({{"GESPROF1", u"Manage your profile"},
                                          {"GESPROF3", u"New profile"},
                                          {"GENERIC1", u"Back"},
                                          {"SLIDEAGE", u"years"}});
    std::string french = kq_localetable({{"GESPROF1", u"Gérer votre profil"},
                                         {"GESPROF3", u"Nouveau profil"},
                                         {"GENERIC1", u"Retour"},
                                         {"SLIDEAGE", u"ans"}});

    void beforeapp() override
    {
        NANDHostSetRoot(flash.path().c_str());
        NANDHostSetFree(2048, 64);
        WGSubTitle::SetLanguageDatas(0, "en", english.data(), static_cast<int>(english.size()));
        WGSubTitle::SetLanguageDatas(1, "fr", french.data(), static_cast<int>(french.size()));
    }
    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        use([] {}, [] {
            PVMusicManager::deletesingleton();
            for (int slot = 0; slot < WGSubTitle::LANGUAGE_SLOTS; ++slot) WGSubTitle::SetLanguageDatas(slot, "", nullptr, 0);
        });
        PVProfileManager::getsingleton()->Init();
        loadmenusprites();
    }

    static PVProfile* record(int slot) { return profiles()->GetProfile(static_cast<uint8_t>(slot)); }
    // A player in the slot, of the name given.
    static void seed(int slot, const char16_t* name)
    {
        record(slot)->SetIsUsed(1);
        record(slot)->SetName(name);
    }
    // The pointer leaves for a place with no widget of these screens.
    void pointaway()
    {
        pointat(250, 2);
        manager()->UpdateGUIInput();
    }
};
