/*
 * Makes each of the four sports rooms current through the manager singleton and compares its
 * preset with a table: config file, shadow light, the position and colour of lights 0 and 1, and
 * ambient sound. The room is read back from the manager after each switch, so the switch is tested
 * along with the data. The second test checks that a refused switch throws and leaves the current
 * room as it was.
 */
#include "game/PVSportsRoom.h"

#include <string>

#include "game/PVException.h"
#include "game/PVSportsRoomManager.h"
#include "tests/game/kq_game_fixture.h"

namespace {

using SportsRoomTest = KqGameTest;

TEST_F(SportsRoomTest, PresetsOfTheFourRooms)
{
    const struct {
        eSportsRooms room;
        const char* config;
        // The sun and mirror values are read back as lights 0 and 1, while the shadow light has a
        // getter of its own.
        kq_vector3d shadow, sun, mirror;
        PVSportsRoom::Color sunColor, mirrorColor;
        const char* ambient;
    } cases[] = {
        {SPORTS_ROOM_CONTEMPORARY, "config/Workout/Contemporary.cfg", {465.8f, -2000, 737}, {-216, -873, 1534},
         {-25, -322, -374}, {255, 245, 228, 255}, {90, 106, 64, 255}, "AmbiantUrban"},
        {SPORTS_ROOM_BEACH, "config/Workout/Beach.cfg", {465.8f, -1200, 1200}, {-1080, -2136, 3187},
         {-857, -408, -185}, {255, 250, 233, 255}, {91, 59, 43, 255}, "AmbiantPro"},
        {SPORTS_ROOM_GOLF, "config/Workout/Golf.cfg", {465.8f, -2500, 400}, {-2444, -2745, 617},
         {-731, 271, 1172}, {255, 249, 233, 255}, {190, 163, 83, 255}, "AmbiantNature"},
        {SPORTS_ROOM_SHIP, "config/Workout/Ship.cfg", {465.8f, -2000, -400}, {-4795, -7059, -4209},
         {3295, -400, 7815}, {253, 251, 240, 255}, {120, 78, 53, 255}, "AmbiantContemp"},
    };
    PVSportsRoomManager* rooms = PVSportsRoomManager::getsingleton();
    // Checked before the loop, because the loop's first switch also selects this room and would
    // hide a wrong default.
    EXPECT_STREQ(rooms->GetCurrentSportsRoom()->GetConfigFilePath(), "config/Workout/Contemporary.cfg");
    // Floats are compared exactly, so a room must hand back the very constants of the table, such
    // as 465.8f, with no arithmetic on them.
    auto same = [](const kq_vector3d& a, const kq_vector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    auto sameColor = [](const PVSportsRoom::Color& a, const PVSportsRoom::Color& b) {
        return a.m_iRed == b.m_iRed && a.m_iGreen == b.m_iGreen && a.m_iBlue == b.m_iBlue && a.m_iAlpha == b.m_iAlpha;
    };
    for (const auto& c : cases) {
        rooms->SetCurrentSportsRoom(c.room);
        PVSportsRoom* room = rooms->GetCurrentSportsRoom();
        EXPECT_STREQ(room->GetConfigFilePath(), c.config);
        EXPECT_STREQ(room->GetMaterialShadowName(), "Shadow");
        EXPECT_TRUE(same(room->GetShadowLightPos(), c.shadow)) << c.config;
        EXPECT_TRUE(same(room->GetLightPos(0), c.sun)) << c.config;
        EXPECT_TRUE(same(room->GetLightPos(1), c.mirror)) << c.config;
        EXPECT_TRUE(sameColor(room->GetLightColor(0), c.sunColor)) << c.config;
        EXPECT_TRUE(sameColor(room->GetLightColor(1), c.mirrorColor)) << c.config;
        EXPECT_STREQ(room->GetAmbiantSoundName(), c.ambient);
        // The nearest indexes on either side of the two lights, 0 and 1.
        for (const int light : {-1, 2}) {
            EXPECT_THROW(room->GetLightPos(light), PVException) << c.config << light;
            try {
                room->GetLightColor(light);
                ADD_FAILURE() << c.config << light;
            } catch (const PVException& e) {
                EXPECT_STREQ(e.m_sMessage, "Invalid index used in 'GetLightColor()'");
            }
        }
    }
}

TEST_F(SportsRoomTest, RoomsOutsideTheFourAreRefused)
{
    PVSportsRoomManager* rooms = PVSportsRoomManager::getsingleton();
    rooms->SetCurrentSportsRoom(SPORTS_ROOM_SHIP);
    for (const int room : {-1, int(SPORTS_ROOM_COUNT)}) {
        try {
            rooms->SetCurrentSportsRoom(static_cast<eSportsRooms>(room));
            ADD_FAILURE() << room;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, "Invalid sports room is used in 'SetCurrentSportsRoom()");
        }
    }
    // The ship was chosen because it is not the default: a refused call that fell back to the
    // contemporary room would give "AmbiantUrban" here.
    EXPECT_STREQ(rooms->GetCurrentSportsRoom()->GetAmbiantSoundName(), "AmbiantContemp");
}

} // namespace
