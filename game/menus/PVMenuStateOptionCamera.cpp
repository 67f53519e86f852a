/*
 * Runs an options screen that switches the automatic workout camera on or off and picks a camera
 * position from a grid of pictures. Each picture is covered by a filter button, and the filter of
 * the chosen position is hidden so that its picture stands out. InitState creates the widgets and
 * InitMove then shows the profile's settings. Presses go through the static callbacks to
 * ToggleAutoCamera or Choose, which write to the profile at once, so leaving the screen needs no
 * saving step.
 */
#include "game/menus/PVMenuStateOptionCamera.h"

#include <cstdio>

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateOptionChoice.h"

namespace {

constexpr const char* CAMERA_FILE = "PVMenuStateOptionCamera.h";
const float CAMERA_COLUMNS[3] = {49.2f, 113.0f, 176.8f};
const float CAMERA_ROWS[3] = {84.8f, 117.6f, 150.4f};
constexpr float CAMERA_CELL_WIDTH = 28.8f;
constexpr float CAMERA_CELL_HEIGHT = 27.8f;
constexpr const char* CAMERA_AUTOMATIC = "CAMERA3";
constexpr const char* CAMERA_MANUAL = "CAMERA2";

// The registered pointer must be a PVMenuStateOptionCamera*, since the cast from void* cannot
// adjust a pointer to a base class.
PVMenuStateOptionCamera* camera_state(void* state) { return static_cast<PVMenuStateOptionCamera*>(state); }
PVProfile* camera_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }

tmenuplace camera_cell(int position, const char* name, float layer)
{
    // Positions run along the rows: 5 gives column 2 and row 1, that is (176.8, 117.6). Only 0 to
    // 8 fit the two tables, and there is no check here.
    return {name, CAMERA_COLUMNS[position % 3], CAMERA_ROWS[position / 3], layer, CAMERA_CELL_WIDTH, CAMERA_CELL_HEIGHT};
}

// The screen's protocol: a pointer move focuses the widget and leaves the cursor as it is.
bool camera_pressed(WGWidget* widget, WGEventType event, WGInput::eButtons button)
{
    // The focus is set as a side effect, so callbacks have to call this for every event and not
    // only when they expect a press.
    if (event == E_EVENT_MOUSE_MOVED) widget->m_eState = E_FOCUSED;
    return event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A;
}

} // namespace

void PVMenuStateOptionCamera::CreateButtons()
{
    m_pReturnButton = menu_addreturnbutton(this, OnReturnButtonCallBack, this, CAMERA_FILE, __LINE__);
    WGButtonDesc viewChange = menu_buttondesc(MENU_LOOK_LONG, {"PointOfViewButton", 13, 191.6f, 0, 230.2f, 17},
                                              CAMERA_AUTOMATIC);
    viewChange.vFontSize = kq_vector2d(10.0f, 12.0f);
    m_pPointOfViewButton =
        menu_addbutton(this, &viewChange, OnPointOfViewButtonCallBack, this, "demo button", CAMERA_FILE, __LINE__);
    for (int position = 0; position < PV_CAMERA_POSITIONS; ++position) {
        char name[24];
        // Twelve letters, at most eleven characters for an int and the terminator fill the 24
        // bytes exactly, so the name is never cut.
        std::snprintf(name, sizeof name, "CameraFilter%d", position);
        WGButtonDesc filter = menu_picturedesc(camera_cell(position, name, 1), "WhiteFilter");
        m_pCameraButtons[position] = menu_addbutton(this, &filter, OnCameraButtonCallBack, this, "info bar label !",
                                                    CAMERA_FILE, __LINE__, true);
    }
    // A provisional choice: ShowChosen sets all the filters again from the profile once the screen
    // is created.
    m_pCameraButtons[CAM_POS_CENTER]->SetVisible(0);
}

void PVMenuStateOptionCamera::CreateLogos()
{
    m_pTitleLabel = menu_addtitle(this, "SetNameTitleLabel", "OPTIONS9", CAMERA_FILE, __LINE__);
    const tmenuinfobar bar = menu_addinfobar(this, "SetNameTitleLabel", "CAMERA1", CAMERA_FILE, __LINE__);
    m_pInfoBarLabel = bar.label;
    m_pInfoBarBackground = bar.background;
    m_pMyLittleI = bar.icon;
    for (int position = 0; position < PV_CAMERA_POSITIONS; ++position) {
        char sprite[24];
        // Sprite names count from 1 and positions from 0, so position 4 shows "Camera5". The
        // picture shares its cell with the filter of the same position.
        std::snprintf(sprite, sizeof sprite, "Camera%d", position + 1);
        WGImageDesc picture = menu_imagedesc(camera_cell(position, "Camera1", 2), sprite);
        m_pPointOfViewImages[position] = menu_addwidget<WGImage>(this, &picture, "demo button", CAMERA_FILE, __LINE__);
    }
}

void PVMenuStateOptionCamera::InitState()
{
    menu_createscreen(this, "MenuOptionCameraScreen");
    // Has to follow the creation of the screen, because InitMove uses the button pointers.
    InitMove();
}

void PVMenuStateOptionCamera::InitMove()
{
    menu_slidereturn(this, m_pReturnButton)->Start();
    // Any nonzero status is reduced to 1, because ToggleAutoCamera compares the flag with exactly
    // 1; a stored 2 would otherwise be taken as off.
    ShowAutoCamera(camera_profile()->GetAutoCameraStatus() != 0 ? 1 : 0);
    ShowChosen(camera_profile()->GetCameraPosition());
}

void PVMenuStateOptionCamera::ShowAutoCamera(uint8_t enabled)
{
    m_bAutoCameraEnabled = enabled;
    m_pPointOfViewButton->SetTextFromID(enabled != 0 ? CAMERA_AUTOMATIC : CAMERA_MANUAL);
}

void PVMenuStateOptionCamera::ShowChosen(int position)
{
    // Showing every other filter also clears the previous choice. A position outside the range
    // hides none of them.
    for (int k = 0; k < PV_CAMERA_POSITIONS; ++k) m_pCameraButtons[k]->SetVisible(k == position ? 0 : 1);
}

void PVMenuStateOptionCamera::ToggleAutoCamera()
{
    // The screen's own flag decides the direction, so it must change together with the profile;
    // both branches update the two.
    if (m_bAutoCameraEnabled == 1) {
        ShowAutoCamera(0);
        camera_profile()->DisableWorkoutAutoCamera();
    } else {
        camera_profile()->EnableWorkoutAutoCamera();
        ShowAutoCamera(1);
    }
}

void PVMenuStateOptionCamera::Choose(WGWidget* filter)
{
    for (int position = 0; position < PV_CAMERA_POSITIONS; ++position) {
        // The pressed filter is recognised by its address, and its index is the camera position. A
        // widget that is not in the array changes nothing.
        if (m_pCameraButtons[position] != filter) continue;
        camera_profile()->SetCameraPosition(static_cast<eCameraPosition>(position));
        ShowChosen(position);
    }
}

int PVMenuStateOptionCamera::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    if (camera_pressed(widget, event, button)) menu_changestate(camera_state(state), new PVMenuStateOptionChoice());
    return 1;
}

int PVMenuStateOptionCamera::OnPointOfViewButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                         void* state)
{
    if (camera_pressed(widget, event, button)) camera_state(state)->ToggleAutoCamera();
    return 1;
}

int PVMenuStateOptionCamera::OnCameraButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    // One callback serves all the filters, so the widget itself is passed on to tell which
    // position was pressed.
    if (camera_pressed(widget, event, button)) camera_state(state)->Choose(widget);
    return 1;
}
