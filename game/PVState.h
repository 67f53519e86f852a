// A state of one of the game's state machines: a screen of a mini game or an idle behaviour of a
// character. The machine that runs it sets its owner when it becomes current and deletes it.
#pragma once

class PVStateMachine;

class PVState {
public:
    PVState() = default;
    virtual ~PVState() = default;
    PVState(const PVState&) = delete;
    PVState& operator=(const PVState&) = delete;

    virtual void InitState() = 0;
    virtual void UpdateState() = 0;
    virtual void EndState() = 0;

    // The machine running the state, set by that machine only.
    PVStateMachine* m_pStateMachine = nullptr;
};
