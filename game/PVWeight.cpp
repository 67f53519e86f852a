/*
 * Creates a dumbbell through the same entity factory as the trainees.
 */
#include "game/PVWeight.h"

#include "game/PVEntityFactory.h"

PVWeight* PVWeight::Create(const char* configFile, const char* unused, int index)
{
    return PVEntityFactory<PVWeight>("PVWeight", configFile, unused, index);
}
