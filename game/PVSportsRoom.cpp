/*
 * Defines the fixed data of the four sports rooms and the manager that owns them. The constructor
 * makes one room per slot, then gives each its config path and the shadow material name they
 * share. Lights and ambient sound come from the presets, bound to the room classes as template
 * arguments. The contemporary room is current until SetCurrentSportsRoom picks another.
 */
#include "game/PVSportsRoom.h"

#include "game/PVSportsRoomManager.h"
#include "game/PVSportsRoomOf.h"

namespace {

constexpr const char* SHADOW_MATERIAL = "Shadow";
constexpr float SHADOW_LIGHT_X = 465.8f;

} // namespace

// In each preset a position and a colour with the same index belong to one light: here light 1 is
// at {-25, -322, -374} with colour {90, 106, 64, 255}.
const PVSportsRoomPreset g_oContemporaryPreset = {{SHADOW_LIGHT_X, -2000, 737},
                                                  {{-216, -873, 1534}, {-25, -322, -374}},
                                                  {{255, 245, 228, 255}, {90, 106, 64, 255}},
                                                  "AmbiantUrban"};
const PVSportsRoomPreset g_oBeachPreset = {{SHADOW_LIGHT_X, -1200, 1200},
                                           {{-1080, -2136, 3187}, {-857, -408, -185}},
                                           {{255, 250, 233, 255}, {91, 59, 43, 255}},
                                           "AmbiantPro"};
const PVSportsRoomPreset g_oGolfPreset = {{SHADOW_LIGHT_X, -2500, 400},
                                          {{-2444, -2745, 617}, {-731, 271, 1172}},
                                          {{255, 249, 233, 255}, {190, 163, 83, 255}},
                                          "AmbiantNature"};
const PVSportsRoomPreset g_oShipPreset = {{SHADOW_LIGHT_X, -2000, -400},
                                          {{-4795, -7059, -4209}, {3295, -400, 7815}},
                                          {{253, 251, 240, 255}, {120, 78, 53, 255}},
                                          "AmbiantContemp"};

PVSportsRoomManager::PVSportsRoomManager()
{
    // Indexed by room number, so the paths must keep the order of the eSportsRooms values. The
    // rooms store only the pointers, which stay valid because they point to string literals.
    static constexpr const char* configs[SPORTS_ROOM_COUNT] = {
        "config/Workout/Contemporary.cfg", "config/Workout/Beach.cfg", "config/Workout/Golf.cfg",
        "config/Workout/Ship.cfg"};
    m_pSportsRooms[SPORTS_ROOM_CONTEMPORARY] = new PVSportsRoomContemporary();
    m_pSportsRooms[SPORTS_ROOM_BEACH] = new PVSportsRoomBeach();
    m_pSportsRooms[SPORTS_ROOM_GOLF] = new PVSportsRoomGolf();
    m_pSportsRooms[SPORTS_ROOM_SHIP] = new PVSportsRoomShip();
    m_eCurrentSportsRoom = SPORTS_ROOM_CONTEMPORARY;
    for (int room = 0; room < SPORTS_ROOM_COUNT; ++room) {
        m_pSportsRooms[room]->SetConfigFilePath(configs[room]);
        m_pSportsRooms[room]->SetMaterialShadowName(SHADOW_MATERIAL);
    }
}

PVSportsRoomManager::~PVSportsRoomManager()
{
    for (PVSportsRoom* room : m_pSportsRooms) delete room;
}

void PVSportsRoomManager::SetCurrentSportsRoom(eSportsRooms room)
{
    // GetCurrentSportsRoom indexes without a check, so a bad value is stopped here and the earlier
    // choice stays.
    if (room < 0 || room >= SPORTS_ROOM_COUNT)
        throw PVException("Invalid sports room is used in 'SetCurrentSportsRoom()", __FILE__, __LINE__);
    m_eCurrentSportsRoom = room;
}
