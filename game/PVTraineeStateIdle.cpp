/*
 * Starts the idle animation on the owning machine, which must be a PVTrainee because the downcast
 * is unchecked.
 */
#include "game/PVTraineeStateIdle.h"

#include "game/PVTrainee.h"

void PVTraineeStateIdle::InitState()
{
    static_cast<PVTrainee*>(m_pStateMachine)->PlayAnim("stand_wait", nullptr);
}
