// The room chosen for the coming workout among the four sports rooms.
#pragma once

#include "engine/core/kq_singleton.h"
#include "game/PVGameTypes.h"
#include "game/PVSportsRoom.h"

class PVSportsRoomManager : public kq_singleton<PVSportsRoomManager> {
public:
    PVSportsRoomManager();
    ~PVSportsRoomManager() override;
    PVSportsRoomManager(const PVSportsRoomManager&) = delete;
    PVSportsRoomManager& operator=(const PVSportsRoomManager&) = delete;

    void SetCurrentSportsRoom(eSportsRooms room);
    // No range check: the constructor and SetCurrentSportsRoom store only indexes within the
    // array.
    PVSportsRoom* GetCurrentSportsRoom() { return m_pSportsRooms[m_eCurrentSportsRoom]; }

private:
    // Owned: the constructor makes the rooms and the destructor deletes them, so copying the
    // manager is ruled out.
    PVSportsRoom* m_pSportsRooms[SPORTS_ROOM_COUNT];
    eSportsRooms m_eCurrentSportsRoom;
};
