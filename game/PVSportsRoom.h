// The four sports rooms a workout can take place in: fixed presets of the room's mini-game file,
// its shadow-receiving material, the shadow light, two lights and the looping ambient sound, and the
// room chosen for the coming workout.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_vector.h"
#include "framework/wg_alloc.h"
#include "game/PVException.h"
#include "game/PVGameTypes.h"

class PVSportsRoom : public WGHeapObject {
public:
    // Red, green, blue and alpha, 0 to 255.
    struct Color {
        int m_iRed;
        int m_iGreen;
        int m_iBlue;
        int m_iAlpha;
    };

    // The texts are kept, not copied.
    void SetConfigFilePath(const char* path) { m_sConfigFilePath = path; }
    const char* GetConfigFilePath() const { return m_sConfigFilePath; }
    void SetMaterialShadowName(const char* name) { m_sMaterialShadowName = name; }
    const char* GetMaterialShadowName() const { return m_sMaterialShadowName; }

    // "ShadowLight".
    virtual kq_vector3d GetShadowLightPos() = 0;
    // Light 0 is "SunLight", light 1 "SunLightMirror"; another index throws.
    virtual kq_vector3d GetLightPos(int light) = 0;
    virtual Color GetLightColor(int light) = 0;
    virtual const char* GetAmbiantSoundName() = 0;

    virtual ~PVSportsRoom() = default;

protected:
    // Light `light` of a preset's two, checked for the operation named in `message`.
    template <class T>
    static T PickLight(const T (&lights)[2], int light, const char* message);

private:
    const char* m_sConfigFilePath;
    const char* m_sMaterialShadowName;
};

template <class T>
T PVSportsRoom::PickLight(const T (&lights)[2], int light, const char* message)
{
    if (light != 0 && light != 1) throw PVException(message, __FILE__, __LINE__);
    return lights[light];
}

// One preset's constants.
struct PVSportsRoomPreset {
    kq_vector3d shadowLight;
    kq_vector3d lights[2];
    PVSportsRoom::Color colors[2];
    const char* ambientSound;
};

// A room whose four answers come from its preset.
template <const PVSportsRoomPreset& Preset>
class PVSportsRoomOf : public PVSportsRoom {
public:
    kq_vector3d GetShadowLightPos() override { return Preset.shadowLight; }
    kq_vector3d GetLightPos(int light) override
    {
        return PickLight(Preset.lights, light, "Invalid index used in 'GetLightPos()'");
    }
    Color GetLightColor(int light) override
    {
        return PickLight(Preset.colors, light, "Invalid index used in 'GetLightColor()'");
    }
    const char* GetAmbiantSoundName() override { return Preset.ambientSound; }
};

extern const PVSportsRoomPreset g_oContemporaryPreset;
extern const PVSportsRoomPreset g_oBeachPreset;
extern const PVSportsRoomPreset g_oGolfPreset;
extern const PVSportsRoomPreset g_oShipPreset;

class PVSportsRoomContemporary : public PVSportsRoomOf<g_oContemporaryPreset> {};
class PVSportsRoomBeach : public PVSportsRoomOf<g_oBeachPreset> {};
class PVSportsRoomGolf : public PVSportsRoomOf<g_oGolfPreset> {};
class PVSportsRoomShip : public PVSportsRoomOf<g_oShipPreset> {};

class PVSportsRoomManager : public kq_singleton<PVSportsRoomManager> {
public:
    PVSportsRoomManager();
    ~PVSportsRoomManager() override;
    PVSportsRoomManager(const PVSportsRoomManager&) = delete;
    PVSportsRoomManager& operator=(const PVSportsRoomManager&) = delete;

    void SetCurrentSportsRoom(eSportsRooms room);
    PVSportsRoom* GetCurrentSportsRoom() { return m_pSportsRooms[m_eCurrentSportsRoom]; }

private:
    PVSportsRoom* m_pSportsRooms[SPORTS_ROOM_COUNT];
    eSportsRooms m_eCurrentSportsRoom;
};
