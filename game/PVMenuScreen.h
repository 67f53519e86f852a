// The base of every game screen: the framework screen with the game's common look (an optional
// default background of a picture, two endlessly scrolling wave layers and the current player's
// name), a background band that fades in and out, an information bar for help texts, and a table
// of widget animators the derived screen slides its widgets in with. GUI input is held back at
// the start of every screen until its entry animations are over.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_widgetanimator.h"
#include "game/PVException.h"

struct PVMenuScreenDesc : WGScreenDesc {
    // 1 asks for the default background.
    uint8_t bDefaultBackground = 0;
};

// GUI units a text keeps from a picture it ends before.
constexpr float MENU_TEXTGAP = 2.0f;

// The characters' size at which the label's text is at most `width` GUI units wide: `size` where
// it fits, else scaled down, the characters keeping their shape.
kq_vector2d menu_fitsize(WGLabel* label, kq_vector2d size, float width);
// The characters' size at which a button's label fits the straight middle of its picture shown at
// `shown` (between its rounded ends): `size` where it fits, else scaled down.
kq_vector2d menu_buttonfitsize(WGButton* button, kq_vector2d size, kq_vector2d shown);
// The button's label at the size that fits its picture as it stands.
void menu_fitbutton(WGButton* button);

class PVMenuScreen : public WGScreen {
public:
    WGImage* m_pBackgroundWave = nullptr;
    WGImage* m_pBackgroundWave1[2] = {};
    WGImage* m_pBackgroundWave2[2] = {};
    WGImage* m_pBackgroundGenericBand = nullptr;
    WGImage* m_pInfoBarBackground = nullptr;
    WGImage* m_pMyLittleI = nullptr;
    WGLabel* m_pInfoBarLabel = nullptr;
    WGWidgetAnimator** m_pTabAnimator = nullptr;
    WGWidgetAnimator* m_pBackgroundAnimatorWave1[2] = {};
    WGWidgetAnimator* m_pBackgroundAnimatorWave2[2] = {};
    WGWidgetAnimator* m_pBandAnimator = nullptr;
    WGImage* m_pCurrentPlayerBackground1 = nullptr;
    WGImage* m_pCurrentPlayerBackground2 = nullptr;
    WGLabel* m_pCurrentPlayerLabel = nullptr;
    // Which of each wave layer's two animators runs next.
    uint32_t m_bAnim1Wave1End = 0;
    uint32_t m_bAnim2Wave1End = 0;
    uint32_t m_bAnim1Wave2End = 0;
    uint32_t m_bAnim2Wave2End = 0;
    int m_iNbAnim = 1;
    // Milliseconds of game time since Create.
    float m_fTimeSinceCreation = 0.0f;
    uint8_t m_bUseDefaultBackground = 0;
    uint8_t m_bBackgroundBandRendered = 0;
    // Safe-area spacers along the screen's edges, for the derived screens.
    WGImage* m_pSpaceUpForTRC = nullptr;
    WGImage* m_pSpaceRightForTRC = nullptr;
    WGImage* m_pSpaceDownForTRC = nullptr;
    WGImage* m_pSpaceLeftForTRC = nullptr;

    PVMenuScreen() = default;
    ~PVMenuScreen() override;

    using WGScreen::Create;
    // 1; a failure throws PVException and leaves the screen half built.
    virtual int Create(PVMenuScreenDesc* desc);
    virtual void CreateButtons() {}
    virtual void CreateLogos() {}
    void Update() override;
    int Render() override { return WGScreen::Render(); }

    void ShowInfoBar(uint16_t* text);
    void ShowBackgroundBand();
    void HideBackgroundBand();
    void AddWidgetFadeToBandAnimator(WGWidget* widget);
    WGWidgetAnimator* GetBandAnimator() { return m_pBandAnimator; }
    // Grows the animator table by n slots, which the caller fills before the next Update.
    void AddNbAnims(int n);
    WGWidgetAnimator* GetAnimatorByID(int i);

protected:
    // A new widget of kind W made from the description and added to the screen; a widget that
    // cannot be made or added is deleted and the matching message thrown from the file named.
    template <class W>
    W* CreateAndAddWidget(WGWidgetDesc* desc, const char* createFailure, const char* addFailure,
                          const char* file = "PVMenuScreen")
    {
        auto* widget = new W();
        if (widget->Create(desc) == 0) {
            delete widget;
            throw PVException(createFailure, file, -1);
        }
        if (AddWidget(widget) == 0) {
            delete widget;
            throw PVException(addFailure, file, -1);
        }
        return widget;
    }
    WGImage* CreateAndAddImage(WGImageDesc* desc, const char* file = "PVMenuScreen")
    {
        return CreateAndAddWidget<WGImage>(desc, "Exception in 'WGImage::Create()' !",
                                           "Exception 'PVMenuScreen::AddWidget()'", file);
    }

private:
    // No text of the screen runs into the player's name plate: one that would ends before it.
    void FitBesideNamePlate();
    void CreateDefaultBackground();
    void CreateWaveAnimators();
    void CreateBackgroundBand();
    void CreateInfoBar();
    void UpdateWaveLayer(WGWidgetAnimator* animators[2], uint32_t* firstEnded, uint32_t* secondEnded);
    int AnyTableAnimatorRunning();
};
