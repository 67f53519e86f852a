#include "game/PVStateMachine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/PVState.h"

namespace {

// A state that logs "<event> <name>" for each of its operations and its deletion.
class RecordingState : public PVState {
public:
    RecordingState(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
    ~RecordingState() override { record("destroy"); }
    void InitState() override { record("init"); }
    void UpdateState() override { record("update"); }
    void EndState() override { record("end"); }

private:
    void record(const char* event) { m_log->push_back(std::string(event) + " " + m_name); }
    std::string m_name;
    std::vector<std::string>* m_log;
};

using Log = std::vector<std::string>;

TEST(PVStateMachine, FirstChangeInitialisesOnlyAndUpdateReachesTheCurrentState)
{
    Log log;
    PVStateMachine machine;
    machine.Update();
    EXPECT_TRUE(log.empty());
    auto* a = new RecordingState("A", &log);
    machine.ChangeState(a);
    machine.Update();
    EXPECT_EQ(log, (Log{"init A", "update A"}));
    EXPECT_EQ(a->m_pStateMachine, &machine);
    EXPECT_EQ(machine.m_pPreviousState, nullptr);
}

TEST(PVStateMachine, GoingBackToThePreviousStateKeepsBothAlive)
{
    Log log;
    {
        PVStateMachine machine;
        auto* a = new RecordingState("A", &log);
        auto* b = new RecordingState("B", &log);
        machine.ChangeState(a);
        machine.ChangeState(b);
        machine.ChangeState(machine.m_pPreviousState);
        EXPECT_EQ(log, (Log{"init A", "end A", "init B", "end B", "init A"}));
        EXPECT_EQ(machine.m_pCurrentState, a);
        EXPECT_EQ(machine.m_pPreviousState, b);
        log.clear();
    }
    // The machine deletes the current state, then the previous one, ending neither.
    EXPECT_EQ(log, (Log{"destroy A", "destroy B"}));
}

TEST(PVStateMachine, TheStateBeforeThePreviousIsDeletedBeforeTheCurrentEnds)
{
    Log log;
    PVStateMachine machine;
    machine.ChangeState(new RecordingState("A", &log));
    machine.ChangeState(new RecordingState("B", &log));
    log.clear();
    machine.ChangeState(new RecordingState("C", &log));
    EXPECT_EQ(log, (Log{"destroy A", "end B", "init C"}));
}

// A state handed over while current ends up both current and previous: it must still be deleted
// exactly once, at destruction or at the next change (the sanitizer catches a second delete).
TEST(PVStateMachine, AStateHandedOverWhileCurrentIsDeletedOnce)
{
    Log log;
    {
        PVStateMachine machine;
        auto* a = new RecordingState("A", &log);
        machine.ChangeState(a);
        machine.ChangeState(a);
        EXPECT_EQ(machine.m_pPreviousState, a);
        machine.ChangeState(new RecordingState("B", &log));
        EXPECT_EQ(machine.m_pPreviousState, a);
        log.clear();
    }
    EXPECT_EQ(log, (Log{"destroy B", "destroy A"}));
    log.clear();
    {
        PVStateMachine machine;
        auto* a = new RecordingState("A", &log);
        machine.ChangeState(a);
        machine.ChangeState(a);
        log.clear();
    }
    EXPECT_EQ(log, (Log{"destroy A"}));
}

} // namespace
