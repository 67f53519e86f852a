// A sports room a workout can take place in: the room's mini-game file, its shadow-receiving
// material, and what its preset answers: the shadow light, two lights and the looping ambient sound.
#pragma once

#include "engine/core/kq_vector.h"
#include "framework/wg_alloc.h"
#include "game/PVException.h"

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
