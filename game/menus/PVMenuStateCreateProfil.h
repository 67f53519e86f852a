// The profile slots: the three player profiles as rows (a new profile or the player's name), the
// pointed row's avatar picture and goal, a delete button on each used row with its confirmation.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

// Screen state whose widgets are plain pointers, null until CreateButtons and CreateLogos fill
// them; the accessors and all the handlers rely on that having happened. The static callbacks get
// the screen back through their state argument and forward to the private methods. A deletion
// takes two steps joined by m_iProfileToDelete: a delete button stores the row and shows the
// confirmation, then Yes carries it out or No closes it.
class PVMenuStateCreateProfil : public PVState, public PVMenuScreen {
public:
    // Sizes the row tables and loops in the source file. Raising it also takes new button members,
    // callbacks and animators, as those are written out by hand.
    static constexpr int ROWS = 3;

    WGButton* m_pProfileButton1 = nullptr;
    WGButton* m_pProfileButton2 = nullptr;
    WGButton* m_pProfileButton3 = nullptr;
    WGButton* m_pDeleteProfileButton1 = nullptr;
    WGButton* m_pDeleteProfileButton2 = nullptr;
    WGButton* m_pDeleteProfileButton3 = nullptr;
    WGButton* m_pBackButton = nullptr;
    WGButton* m_pDeleteYesButton = nullptr;
    WGButton* m_pDeleteNoButton = nullptr;
    WGImage* m_pProfileBackground = nullptr;
    // Hidden until a used row is pointed at, then given that record's portrait.
    WGImage* m_pCharacterImage = nullptr;
    WGImage* m_pDeleteBackground = nullptr;
    WGImage* m_pExclamationMark = nullptr;
    WGImage* m_pDeleteConfirmationTextBackground = nullptr;
    WGImage* m_pProfileBlink = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pGoalTitleLabel = nullptr;
    WGLabel* m_pGoalLabel = nullptr;
    WGLabel* m_pDeleteConfirmationTextLabel = nullptr;
    // The row whose delete button opened the confirmation.
    uint8_t m_iProfileToDelete = 0;

    PVMenuStateCreateProfil() = default;
    ~PVMenuStateCreateProfil() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    // The argument is the row to leave out, not the one to reset; a value outside 0 to 2 leaves
    // the text of all the profile buttons alone.
    virtual void ResetLabels(int row);
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    // Call it once the row buttons and the back button exist; it ends by starting the entry slide.
    void InitMove();

    // Both accessors expect a row from 0 to 2 and do not check it.
    WGButton* ProfileButton(int row) const;
    WGButton* DeleteButton(int row) const;

    static int OnProfileButton1CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnProfileButton2CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnProfileButton3CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnProfileDeleteButton1CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state);
    static int OnProfileDeleteButton2CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state);
    static int OnProfileDeleteButton3CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state);
    static int OnDeleteYesButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnDeleteNoButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnBackButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // The events of a row's profile button (remove false) or delete button (remove true).
    static int RowEvent(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, int row,
                        bool remove);
    void ChooseRow(int row);
    void HoverRow(int row, WGWidget* pointed);
    // Takes which button was left, since the portrait is hidden only on leaving a profile button.
    void LeaveRow(int row, bool remove);
    void SlideRow(int row, float profileX, float deleteX);
    void OpenConfirmation(int row);
    // Changes visibility only; whether Yes and No are enabled is not touched.
    void ShowConfirmation(int visible);
    // Acts on m_iProfileToDelete, so OpenConfirmation has to come first; the field's starting
    // value of 0 is a real row.
    void DeleteRow();
    void GiveEmptyLook(int row);
};
