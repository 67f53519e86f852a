#include "game/PVStateMachine.h"

#include "game/PVState.h"

PVStateMachine::~PVStateMachine()
{
    delete m_pCurrentState;
    // A state handed over while current is held in both places: it is deleted once.
    if (m_pPreviousState != m_pCurrentState) delete m_pPreviousState;
}

void PVStateMachine::ChangeState(PVState* state)
{
    if (m_pCurrentState != nullptr) {
        // Never the state still current, which a double hand-over left as previous too.
        if (m_pPreviousState != state && m_pPreviousState != m_pCurrentState) delete m_pPreviousState;
        m_pCurrentState->EndState();
        m_pPreviousState = m_pCurrentState;
    }
    m_pCurrentState = state;
    state->m_pStateMachine = this;
    state->InitState();
}

void PVStateMachine::Update()
{
    if (m_pCurrentState != nullptr) m_pCurrentState->UpdateState();
}
