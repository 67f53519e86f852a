/*
 * Creates the woman trainee through the entity factory and gives her the sound names.
 */
#include "game/PVTraineeWoman.h"

#include "game/PVEntityFactory.h"

PVTraineeWoman* PVTraineeWoman::Create(const char* configFile, const char* unused, int index)
{
    return PVEntityFactory<PVTraineeWoman>("PVTraineeWoman", configFile, unused, index);
}

PVTraineeWoman::PVTraineeWoman(const char* configFile, const char* unused, int index)
    : PVTrainee(configFile, unused, index)
{
    // The base class leaves these pointers null, so each kind of trainee sets its own six.
    m_sInspireSoundName = "WomanInspire";
    m_sExpireSoundName = "WomanExpire";
    m_sInspireCardioSoundName = "WomanInspireCardio";
    m_sExpireCardioSoundName = "WomanExpireCardio";
    m_sInspireStretchSoundName = "WomanInspireStretch";
    m_sExpireStretchSoundName = "WomanExpireStretch";
}
