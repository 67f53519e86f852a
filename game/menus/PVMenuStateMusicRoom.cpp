/*
 * Runs a menu screen where a sports room and a music track are picked; the profile is written only
 * when Validate is pressed. InitState creates the widgets, brings the profile's stored track and
 * room into range and starts the track. After that the static callbacks turn their state pointer
 * back into the screen and act through ChangeTrack, OnRoom and ShowPlayPause. The music manager
 * holds the current track, m_iPlay tells whether it is sounding, and m_eSportsRoom is the room
 * Validate will store. One room number indexes ROOMS, the button and picture arrays and
 * eSportsRooms, so their orders must agree.
 */
#include "game/menus/PVMenuStateMusicRoom.h"

#include <cstdio>

#include "engine/level/kq_base.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "game/PVApplication.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateChooseWorkoutManager.h"

namespace {

constexpr const char* ROOM_FILE = "PVMenuStateMusicRoom.h";
constexpr const char* ROOM_AMBIENCE = "Ambiant";
constexpr const char* ROOM_PLAYPAUSE = "PlayPauseButton";
constexpr const char* ROOM_LABEL_WORDS = "info bar label !";
constexpr const char* ROOM_MUSIC_WORDS = "music play button";
constexpr const char* ROOM_BUTTON_WORDS = "profile button";
constexpr const Color ROOM_BLACK = {0, 0, 0, 255};
constexpr float ROOM_WIDTH = 45.0f;
constexpr float ROOM_HEIGHT = 30.0f;
// A hovered room grows by 3 units about its centre.
constexpr float ROOM_HOVER_GROWTH = 3.0f;

const tmenuplace ROOM_RETURN = {"ReturnButton", 15.4f, 217.3f, 0, 56, 23};
const tmenuplace ROOM_VALIDATE = {"ValidateButton", 185, 217.3f, 0, 56, 23};

// A room: its frame button and its picture share the place.
struct troom {
    const char* button;
    const char* picture;
    float x, y;
};
// The index is the room number, 0 to 3, laid out as two rows of two. Columns are 57.6 apart and
// rows 39, so frames of 45 by 30 leave gaps of 12.6 and 9. A hovered room spreads 1.5 on each side
// and still stays clear of its neighbours.
const troom ROOMS[SPORTS_ROOM_COUNT] = {{"Room1Button", "RoomA", 133.8f, 116.9f},
                                        {"Room2Button", "RoomB", 191.4f, 116.9f},
                                        {"Room3Button", "RoomC", 133.8f, 155.9f},
                                        {"Room4Button", "RoomD", 191.4f, 155.9f}};

// A picture button's four sprites: unfocused, focused, activated, disabled.
struct troomsprites {
    // Indexed by WidgetState, so the order of the four strings must follow the order of that enum.
    const char* states[E_STATE_COUNT];
};
// The same sprite in all four states: RefreshRoomButtons disables the chosen button, and it must
// keep its selected frame then.
const troomsprites ROOM_SELECTED = {{"RoomBorderSelected", "RoomBorderSelected", "RoomBorderSelected",
                                     "RoomBorderSelected"}};
const troomsprites ROOM_NORMAL = {{"RoomBorder", "RoomBorderOnMouseOver", "RoomBorder", "RoomBorder"}};
// Differs from ROOM_NORMAL only in the activated sprite, and lasts only until InitState calls
// SetEnabledRoomButtons.
const troomsprites ROOM_CREATED = {{"RoomBorder", "RoomBorderOnMouseOver", "RoomBorderOnMouseOver", "RoomBorder"}};
// Shown while the track is paused; ROOM_PAUSE is its counterpart while the track sounds.
const troomsprites ROOM_PLAY = {{"MusicPlay", "MusicPlayMouseOver", "MusicPlay", "MusicPlay"}};
const troomsprites ROOM_PLAY_CREATED = {{"MusicPlay", "MusicPlayMouseOver", "MusicPlayMouseOver", "MusicPlay"}};
const troomsprites ROOM_PAUSE = {{"MusicPause", "MusicPauseMouseOver", "MusicPause", "MusicPause"}};
const troomsprites ROOM_NEXT = {{"MusicNext", "MusicNextOnMouseOver", "MusicNextOnMouseOver", "MusicNext"}};
const troomsprites ROOM_PREVIOUS = {
    {"MusicPrevious", "MusicPreviousOnMouseOver", "MusicPreviousOnMouseOver", "MusicPrevious"}};

// The cast is right only if the pointer registered with the widget was a PVMenuStateMusicRoom*.
// The class has two bases, so registering a pointer to one of them could give a different address
// and break every callback.
PVMenuStateMusicRoom* room_state(void* state) { return static_cast<PVMenuStateMusicRoom*>(state); }
PVProfile* room_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
PVMusicManager* room_musics() { return PVMusicManager::getsingleton(); }

void room_setsprites(WGButton* button, const troomsprites& sprites)
{
    // Replaces all four sprites together, so no state keeps a picture from the previous set.
    for (int state = 0; state < E_STATE_COUNT; ++state)
        button->SetSprite(sprites.states[state], static_cast<WidgetState>(state));
}

WGButton* room_addpicturebutton(PVMenuStateMusicRoom* state, const tmenuplace& place, const troomsprites& sprites,
                                WGWidgetCallBack callback, const char* words)
{
    // No text id is given, as these buttons show only sprites. The look comes from the small menu
    // button, and the font, colour, sounds and sprites are then overridden.
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, nullptr);
    desc.vFontSize = kq_vector2d(3.0f, 5.0f);
    desc.oTextColor = ROOM_BLACK;
    // The descriptor's field is not const, hence the cast. The literal behind it must not be
    // written to.
    desc.sEnteredSoundName = const_cast<char*>("KeyBoardMouseEnter");
    desc.sClickedSoundName = const_cast<char*>("KeyBoardCliked");
    desc.sUnfocusedSpriteName.copy(sprites.states[E_UNFOCUSED]);
    desc.sFocusedSpriteName.copy(sprites.states[E_FOCUSED]);
    desc.sActivatedSpriteName.copy(sprites.states[E_ACTIVATED]);
    desc.sDisabledSpriteName.copy(sprites.states[E_DISABLED]);
    return menu_addbutton(state, &desc, callback, state, words, ROOM_FILE, __LINE__, true);
}

// A heading (with a text id) or a track text (multiline, starting as one blank).
WGLabel* room_addlabel(PVMenuStateMusicRoom* state, const tmenuplace& place, const char* textId, AlignType align,
                       const char* words)
{
    // The presence of a text id decides the font size, the multiline flag and the starting text
    // together.
    const bool heading = textId != nullptr;
    WGLabelDesc desc = menu_labeldesc(place, heading ? kq_vector2d(11.0f, 13.0f) : kq_vector2d(6.0f, 9.0f), textId,
                                      s_MenuFontColorBlue);
    desc.iShadow = 0;
    desc.eAlignment = align;
    desc.iMultiline = heading ? 0 : 1;
    // Static, so the text is still there after this function returns. The track name and the track
    // count share this one buffer until SetMusicTrackLabel gives them their own texts, so it must
    // stay unchanged.
    static uint16_t blank[] = {' ', 0};
    if (!heading) desc.sLabel = blank;
    return menu_addwidget<WGLabel>(state, &desc, words, ROOM_FILE, __LINE__);
}

// A stored room outside the four starts on the first.
eSportsRooms room_valid(eSportsRooms room)
{
    // Keeps the later array lookups in bounds, since RoomButton and RoomPicture index without a
    // check. A stored 4 or -1 becomes room 0.
    return room >= SPORTS_ROOM_CONTEMPORARY && room < SPORTS_ROOM_COUNT ? room : SPORTS_ROOM_CONTEMPORARY;
}

} // namespace

void PVMenuStateMusicRoom::CreateButtons()
{
    WGButtonDesc back = menu_planbuttondesc(ROOM_RETURN, "GENERIC1", true);
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, ROOM_BUTTON_WORDS, ROOM_FILE, __LINE__);
    WGButtonDesc validate = menu_planbuttondesc(ROOM_VALIDATE, "GENERIC2", false);
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, ROOM_BUTTON_WORDS, ROOM_FILE, __LINE__);
    // Entry n handles the press on ROOMS[n], so a change of order here must be made in ROOMS and
    // in RoomButton as well.
    const WGWidgetCallBack roomCallbacks[SPORTS_ROOM_COUNT] = {OnRoom1ButtonCallBack, OnRoom2ButtonCallBack,
                                                                OnRoom3ButtonCallBack, OnRoom4ButtonCallBack};
    // Addresses of the members, so that the loop fills the named fields themselves and not copies
    // of them.
    WGButton** roomButtons[SPORTS_ROOM_COUNT] = {&m_pRoom1Button, &m_pRoom2Button, &m_pRoom3Button, &m_pRoom4Button};
    // Room 0 is drawn as selected to match the default of m_eSportsRoom; InitState then redraws
    // the four buttons for the room stored in the profile.
    for (int room = 0; room < SPORTS_ROOM_COUNT; ++room)
        *roomButtons[room] = room_addpicturebutton(
            this, {ROOMS[room].button, ROOMS[room].x, ROOMS[room].y, 2, ROOM_WIDTH, ROOM_HEIGHT},
            room == 0 ? ROOM_SELECTED : ROOM_CREATED, roomCallbacks[room], ROOM_BUTTON_WORDS);
    m_pPlayPauseButton = room_addpicturebutton(this, {ROOM_PLAYPAUSE, 31, 123.5f, 2, 28.8f, 35.8f}, ROOM_PLAY_CREATED,
                                               OnMusicPlayPauseButtonCallBack, ROOM_MUSIC_WORDS);
    // The creation sprites are replaced at once with the pause set, because InitState starts the
    // track as the screen opens.
    room_setsprites(m_pPlayPauseButton, ROOM_PAUSE);
    m_pNextButton = room_addpicturebutton(this, {"NextButton", 79.32f, 138.88f, 2, 16.15f, 19.75f}, ROOM_NEXT,
                                          OnMusicNextButtonCallBack, ROOM_MUSIC_WORDS);
    m_pPreviousButton = room_addpicturebutton(this, {"PreviousButton", 61.7f, 138.88f, 2, 16.1f, 19.8f}, ROOM_PREVIOUS,
                                              OnMusicPreviousButtonCallBack, ROOM_MUSIC_WORDS);
}

void PVMenuStateMusicRoom::CreateLogos()
{
    // Same order as RoomPicture. Each picture takes its position and size from the ROOMS entry its
    // button uses, which lets OnRoom move the two as one.
    WGImage** pictures[SPORTS_ROOM_COUNT] = {&m_pRoomA, &m_pRoomB, &m_pRoomC, &m_pRoomD};
    for (int room = 0; room < SPORTS_ROOM_COUNT; ++room) {
        WGImageDesc picture = menu_imagedesc(
            {ROOMS[room].picture, ROOMS[room].x, ROOMS[room].y, 3, ROOM_WIDTH, ROOM_HEIGHT}, ROOMS[room].picture);
        *pictures[room] = CreateAndAddImage(&picture, ROOM_FILE);
    }
    m_pTitleLabel = menu_plantitle(this, "WORKOUTMANAGER5", ROOM_LABEL_WORDS, ROOM_FILE, __LINE__);
    // Both frames are named "BackGround", so they are told apart by their member pointers and not
    // by a lookup by name.
    m_pWorkout1BackGround =
        menu_planframe(this, {"BackGround", 12.4f, 92.6f, 3, 104, 110.6f}, ROOM_LABEL_WORDS, ROOM_FILE, __LINE__);
    m_pWorkout2BackGround =
        menu_planframe(this, {"BackGround", 127.4f, 92.6f, 3, 117.1f, 109.3f}, ROOM_LABEL_WORDS, ROOM_FILE, __LINE__);
    WGImageDesc hud = menu_imagedesc({"MusicHUDImage", 23.4f, 115.4f, 4, 81, 74.8f}, "MusicHUD");
    m_pHUDMusicButton = menu_addwidget<WGImage>(this, &hud, "Music Hud", ROOM_FILE, __LINE__);
    m_pMusicLabel =
        room_addlabel(this, {"MusicLabel", 22.8f, 97.2f, 0, 30, 15}, "MUSROOM2", ALIGN_LEFT, "music label !");
    m_pRoomLabel = room_addlabel(this, {"RoomLabel", 134.4f, 97.2f, 0, 30, 15}, "MUSROOM3", ALIGN_LEFT, "music label !");
    // These two labels get no text id and so start blank; with an empty music list they stay that
    // way, as SetMusicTrackLabel is not called.
    m_pMusicTrackLabel =
        room_addlabel(this, {"MusicTrack", 36.4f, 172, 0, 30, 15}, nullptr, ALIGN_RIGHT, "music track label !");
    m_pMusicCountLabel =
        room_addlabel(this, {"MusicCount", 75.5f, 172, 0, 30, 15}, nullptr, ALIGN_LEFT, "music label !");
}

void PVMenuStateMusicRoom::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuStateMusicRoom");
    desc.bDefaultBackground = 1;
    WGSoundManager* bank = WGSoundManager::getsingleton();
    // The menu ambience is silenced so that it does not sound under the track. The return button
    // starts it again.
    if (bank->IsPlaying(ROOM_AMBIENCE) != 0) bank->StopSound(ROOM_AMBIENCE);
    // The button and label pointers are filled by CreateButtons and CreateLogos, so everything
    // below that uses them has to come after the screen is created.
    Create(&desc);
    menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton)->Start();
    menu_showinfo(this, "MUSROOM1");

    // A stored music past the list starts on the first; with no music at all nothing plays.
    PVMusicManager* musics = room_musics();
    const uint32_t music = room_profile()->GetMusicID();
    if (musics->GetNbMusics() > 0) {
        // Ids count from 0: with 12 tracks a stored 11 is the last one, and a stored 12 falls back
        // to 0. The track is made current before the label is set, because the label reads its
        // number from the manager.
        musics->SetCurrentMusic(music < musics->GetNbMusics() ? music : 0);
        SetMusicTrackLabel(musics->GetCurrentMusic()->GetMusicName());
        musics->PlayCurrentMusic();
        m_iPlay = 1;
    }
    const eSportsRooms room = room_valid(room_profile()->GetSportsRoom());
    m_eSportsRoom = room;
    // The room manager follows the selection at once, here and on each press, whereas the profile
    // keeps its old room until Validate.
    PVSportsRoomManager::getsingleton()->SetCurrentSportsRoom(room);
    // All four are enabled first and the chosen one is disabled after. In the reverse order the
    // chosen button would lose its selected frame and be enabled again.
    SetEnabledRoomButtons();
    RefreshRoomButtons(room);
}

void PVMenuStateMusicRoom::SetMusicTrackLabel(const char* in_sMusicName)
{
    // Converted into a member array because the label goes on using that memory; a local buffer
    // would be gone after the return.
    kq_str_convertunicode(m_sMusicName, in_sMusicName);
    m_pMusicTrackLabel->SetText(m_sMusicName, 1, 0, -1.0f);
    char count[32];
    // Only the name comes from the caller. The number is read from the music manager, so the new
    // track must already be current. Id 2 of 12 gives "03/12". Two 32-bit numbers take at most 10
    // digits each, so 32 characters are enough.
    std::snprintf(count, sizeof count, "%02u/%02u", room_musics()->GetCurrentMusicID() + 1,
                  room_musics()->GetNbMusics());
    kq_str_convertunicode(m_sMusicCount, count);
    m_pMusicCountLabel->SetText(m_sMusicCount, 1, 0, -1.0f);
}

WGButton* PVMenuStateMusicRoom::RoomButton(int room) const
{
    // Built on each call from the members, so it is valid only after CreateButtons. The caller
    // must pass 0 to 3, as the index is not checked.
    WGButton* const buttons[SPORTS_ROOM_COUNT] = {m_pRoom1Button, m_pRoom2Button, m_pRoom3Button, m_pRoom4Button};
    return buttons[room];
}

WGImage* PVMenuStateMusicRoom::RoomPicture(int room) const
{
    WGImage* const pictures[SPORTS_ROOM_COUNT] = {m_pRoomA, m_pRoomB, m_pRoomC, m_pRoomD};
    return pictures[room];
}

void PVMenuStateMusicRoom::SetEnabledRoomButtons()
{
    // Clears the earlier choice without needing to know which room it was. A call to
    // RefreshRoomButtons should follow, or no room appears selected.
    for (int room = 0; room < SPORTS_ROOM_COUNT; ++room) {
        RoomButton(room)->SetEnabled(1);
        room_setsprites(RoomButton(room), ROOM_NORMAL);
    }
}

void PVMenuStateMusicRoom::RefreshRoomButtons(eSportsRooms room)
{
    m_eSportsRoom = room;
    // The value is already stored at this point; the test only keeps RoomButton from being indexed
    // outside its four entries.
    if (room < SPORTS_ROOM_CONTEMPORARY || room >= SPORTS_ROOM_COUNT) return;
    RoomButton(room)->SetEnabled(0);
    room_setsprites(RoomButton(room), ROOM_SELECTED);
}

void PVMenuStateMusicRoom::ShowPlayPause(bool playing)
{
    // Must stay equal to ROOM_PLAYPAUSE, the name the button was created with, or the lookup will
    // not find it.
    char name[] = "PlayPauseButton";
    auto* button = static_cast<WGButton*>(GetWidgetByName(name));
    // The button shows what a press will do: the pause picture while the track sounds, the play
    // picture while it is paused.
    room_setsprites(button, playing ? ROOM_PAUSE : ROOM_PLAY);
}

void PVMenuStateMusicRoom::ChangeTrack(int step)
{
    PVMusicManager* musics = room_musics();
    const uint32_t count = musics->GetNbMusics();
    // With an empty list there is nothing to play, and the remainder below would divide by zero.
    if (count == 0) return;
    const uint32_t current = musics->GetCurrentMusicID();
    // Stopped before the current track changes, because the call acts on whichever track is
    // current; afterwards it would aim at the new one and leave the old one sounding.
    musics->StopCurrentMusic();
    m_iPlay = 0;
    // Adding count keeps the step back from the first track right in unsigned arithmetic. With 12
    // tracks, 0 + 12 - 1 gives 11, and a step forward from 11 gives 24 % 12 = 0. Without count, 0
    // - 1 would wrap to 4294967295, whose remainder is 3.
    musics->SetCurrentMusic((current + count + static_cast<uint32_t>(step)) % count);
    musics->PlayCurrentMusic();
    // A new track starts sounding even if the previous one was paused, so the flag and the button
    // both go back to playing.
    m_iPlay = 1;
    SetMusicTrackLabel(musics->GetCurrentMusic()->GetMusicName());
    ShowPlayPause(true);
}

void PVMenuStateMusicRoom::OnRoom(int room, WGEventType event, WGInput::eButtons button, WGWidget* widget)
{
    WGButton* frame = RoomButton(room);
    WGImage* picture = RoomPicture(room);
    const bool hovered = event == E_EVENT_MOUSE_MOVED;
    // A press selects the room and then carries on to the resizing with no growth, which puts the
    // frame and picture back to their plain size. Pointer moves and exits only resize; any other
    // event leaves at once.
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) {
        PVSportsRoomManager::getsingleton()->SetCurrentSportsRoom(static_cast<eSportsRooms>(room));
        SetEnabledRoomButtons();
        RefreshRoomButtons(static_cast<eSportsRooms>(room));
    } else if (!hovered && event != E_EVENT_MOUSE_EXITED) {
        return;
    }
    // Room 1 when hovered goes from (133.8, 116.9) to (132.3, 115.4) and from 45 by 30 to 48 by
    // 33, so its centre stays at x 156.3. The figures come from the ROOMS table and not from the
    // widget's present size, so repeated pointer moves do not make it grow further.
    const float grow = hovered ? ROOM_HOVER_GROWTH : 0.0f;
    for (WGWidget* part : {static_cast<WGWidget*>(frame), static_cast<WGWidget*>(picture)}) {
        part->MoveTo(ROOMS[room].x - grow / 2, ROOMS[room].y - grow / 2);
        part->Resize(kq_vector2d(ROOM_WIDTH + grow, ROOM_HEIGHT + grow));
    }
}

int PVMenuStateMusicRoom::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                 void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateMusicRoom* self = room_state(state);
    // Nothing is written to the profile on this way out, so the track and room tried here are not
    // stored.
    room_musics()->StopCurrentMusic();
    self->m_iPlay = 0;
    WGSoundManager* bank = WGSoundManager::getsingleton();
    // Started only when it is not already playing, which avoids a second start of the same sound.
    if (bank->IsPlaying(ROOM_AMBIENCE) == 0) bank->PlaySound(ROOM_AMBIENCE, 1, 0, 1.0f, nullptr, 0.0f);
    menu_changestate(self, new PVMenuStateChooseWorkoutManager());
    return 1;
}

int PVMenuStateMusicRoom::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateMusicRoom* self = room_state(state);
    PVProfile* profile = room_profile();
    // Track and room go into the profile before the three session sequences are set up, so the
    // session is built with the new choices already stored.
    profile->SetMusicID(room_musics()->GetCurrentMusicID());
    room_musics()->StopCurrentMusic();
    self->m_iPlay = 0;
    profile->SetSportsRoom(self->m_eSportsRoom);
    PVSessionManager* session = PVSessionManager::getsingleton();
    session->SetWarmUpSequence();
    session->SetWorkoutSequences();
    session->SetStretchSequence();
    // The next mini-game is chosen before the quit flag is touched, so the choice is in place when
    // the menus end. Without a running application or a current mini-game, the step concerned is
    // skipped.
    if (PVApplication* application = PVApplication::Running()) application->m_eMiniGame = MINIGAME_WORKOUT;
    if (g_pMiniGame != nullptr) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    return 1;
}

int PVMenuStateMusicRoom::OnMusicPreviousButtonCallBack(WGWidget* widget, WGEventType event,
                                                        WGInput::eButtons button, void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) room_state(state)->ChangeTrack(-1);
    return 1;
}

int PVMenuStateMusicRoom::OnMusicNextButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) room_state(state)->ChangeTrack(1);
    return 1;
}

int PVMenuStateMusicRoom::OnMusicPlayPauseButtonCallBack(WGWidget* widget, WGEventType event,
                                                         WGInput::eButtons button, void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateMusicRoom* self = room_state(state);
    const PVMusic* music = room_musics()->GetCurrentMusic();
    if (music == nullptr) return 1;
    const bool resume = self->m_iPlay == 0;
    // The track is paused and resumed by its file path rather than stopped and started, so the
    // manager's current track stays the same. With m_iPlay at 1 the sound is paused and the flag
    // becomes 0; the next press reverses both.
    WGSoundManager::getsingleton()->SetSoundPaused(music->GetMusicFilePath(), resume ? 0 : 1);
    self->m_iPlay = resume ? 1 : 0;
    self->ShowPlayPause(resume);
    return 1;
}

int PVMenuStateMusicRoom::OnRoom1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    // Every event is forwarded, not just presses, because OnRoom also needs pointer moves and
    // exits to resize the room. The four room callbacks differ only in the room they pass on.
    room_state(state)->OnRoom(SPORTS_ROOM_CONTEMPORARY, event, button, widget);
    return 1;
}

int PVMenuStateMusicRoom::OnRoom2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    room_state(state)->OnRoom(SPORTS_ROOM_BEACH, event, button, widget);
    return 1;
}

int PVMenuStateMusicRoom::OnRoom3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    room_state(state)->OnRoom(SPORTS_ROOM_GOLF, event, button, widget);
    return 1;
}

int PVMenuStateMusicRoom::OnRoom4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    room_state(state)->OnRoom(SPORTS_ROOM_SHIP, event, button, widget);
    return 1;
}
