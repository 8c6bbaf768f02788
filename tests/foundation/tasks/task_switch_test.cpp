/*
 * Checks that VELWIN_TASK_SWITCH chooses between fibers and the program's own stack switch, and
 * that the chosen one can enter a stack and come back. The variable has to be set before
 * StartTaskSwitch, and each start is paired with a stop before the next.
 */
#include "foundation/tasks/task_switch.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct EnvironmentCase {
    const char* value;  // null: unset
    bool fibers;
};

TEST(TaskSwitch, FibersServeUnlessTheOwnSwitchIsAskedFor) {
    char saved[16] = "";
    bool wasSet = GetEnvironmentVariableA("VELWIN_TASK_SWITCH", saved, sizeof saved) > 0;
    const EnvironmentCase rows[] = {{nullptr, true}, {"own", false}, {"OWN", false}, {"fiber", true},
                                    {"owner", true}};
    for (const EnvironmentCase& row : rows) {
        SetEnvironmentVariableA("VELWIN_TASK_SWITCH", row.value);
        StartTaskSwitch();
        EXPECT_EQ(row.fibers, TaskSwitchUsesFibers()) << (row.value ? row.value : "(unset)");
        StopTaskSwitch();
    }
    // A null value removes the variable again, so the next test sees the choice this run was
    // started with.
    SetEnvironmentVariableA("VELWIN_TASK_SWITCH", wasSet ? saved : nullptr);
}

struct PingCase {
    TaskStack* main;
    TaskStack* own;
    int turns = 0;
};

void Ping(void* argument) {
    PingCase* c = static_cast<PingCase*>(argument);
    // The loop never returns: each switch back in resumes after SwitchTaskStack and counts again,
    // so three switches give 3 turns.
    for (;;) {
        ++c->turns;
        SwitchTaskStack(c->own, c->main);
    }
}

// The run with VELWIN_TASK_SWITCH=own must really run on the switch of our
// own; the plain run on fibers.
TEST(TaskSwitch, ChosenSwitchRunsAStackAndComesBack) {
    char value[8] = "";
    bool own = GetEnvironmentVariableA("VELWIN_TASK_SWITCH", value, sizeof value) == 3 &&
               lstrcmpiA(value, "own") == 0;
    StartTaskSwitch();
    EXPECT_EQ(!own, TaskSwitchUsesFibers());
    PingCase c;
    c.main = MainTaskStack();
    c.own = NewTaskStack(Ping, &c);
    ASSERT_NE(nullptr, c.own);
    for (int i = 0; i < 3; ++i) SwitchTaskStack(c.main, c.own);
    EXPECT_EQ(3, c.turns);
    DeleteTaskStack(c.own);
    StopTaskSwitch();
}

}  // namespace
