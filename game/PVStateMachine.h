// Runs one state at a time. A change ends the current state and keeps it, ended, as the previous
// one, so that "back" can return to it without building it again; the state before that is
// deleted. The machine owns both states it holds.
#pragma once

class PVState;

class PVStateMachine {
public:
    PVStateMachine() = default;
    virtual ~PVStateMachine();
    PVStateMachine(const PVStateMachine&) = delete;
    PVStateMachine& operator=(const PVStateMachine&) = delete;

    // Takes ownership of a state made with new; the stored previous state may be handed back.
    void ChangeState(PVState* state);
    // The current state's frame; nothing without one.
    void Update();

    PVState* m_pCurrentState = nullptr;
    PVState* m_pPreviousState = nullptr;
};
