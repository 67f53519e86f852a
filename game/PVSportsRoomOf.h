// The four sports rooms, each answering from its fixed preset: the shadow light, two lights and
// the looping ambient sound.
#pragma once

#include "engine/core/kq_vector.h"
#include "game/PVSportsRoom.h"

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
