// The last screen before a workout: the sports room picked by its picture, and the workout music
// browsed with previous, play/pause and next while the chosen track plays. Validate stores both in
// the profile, builds the whole session and leaves the menus for the workout.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"
#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateMusicRoom : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGButton* m_pRoom1Button = nullptr;
    WGButton* m_pRoom2Button = nullptr;
    WGButton* m_pRoom3Button = nullptr;
    WGButton* m_pRoom4Button = nullptr;
    WGButton* m_pPlayPauseButton = nullptr;
    WGButton* m_pNextButton = nullptr;
    WGButton* m_pPreviousButton = nullptr;
    WGImage* m_pHUDMusicButton = nullptr;
    WGImage* m_pRoomA = nullptr;
    WGImage* m_pRoomB = nullptr;
    WGImage* m_pRoomC = nullptr;
    WGImage* m_pRoomD = nullptr;
    PVFourCorneredMenuBox* m_pWorkout1BackGround = nullptr;
    PVFourCorneredMenuBox* m_pWorkout2BackGround = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pMusicLabel = nullptr;
    WGLabel* m_pMusicTrackLabel = nullptr;
    WGLabel* m_pMusicCountLabel = nullptr;
    WGLabel* m_pRoomLabel = nullptr;
    // 1 while the current track plays.
    uint8_t m_iPlay = 0;
    // The labels show these texts in place.
    uint16_t m_sMusicName[KQ_STR_BUFFERSIZE] = {};
    uint16_t m_sMusicCount[KQ_STR_BUFFERSIZE] = {};
    eSportsRooms m_eSportsRoom = SPORTS_ROOM_CONTEMPORARY;

    PVMenuStateMusicRoom() = default;
    ~PVMenuStateMusicRoom() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    // The track's name and its place in the list, as "03/12".
    void SetMusicTrackLabel(const char* in_sMusicName);
    // Every room button enabled with the normal frame.
    void SetEnabledRoomButtons();
    // Stores the room; a room 0 to 3 shows its button selected and disabled.
    void RefreshRoomButtons(eSportsRooms room);

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnMusicPreviousButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                             void* state);
    static int OnMusicNextButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnMusicPlayPauseButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state);
    static int OnRoom1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRoom2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRoom3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRoom4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    WGButton* RoomButton(int room) const;
    WGImage* RoomPicture(int room) const;
    // Stops the track and plays the one `step` places on, wrapping round the list.
    void ChangeTrack(int step);
    void ShowPlayPause(bool playing);
    void OnRoom(int room, WGEventType event, WGInput::eButtons button, WGWidget* widget);
};
