/*
 * Drives RelayoutUntilDone with scripted answers instead of real windows. A test points g_Script
 * at its own Script before the call, because the three functions in kSteps get no other context,
 * and then compares the log of tries and pauses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/placement/relayout_loop.h"

namespace {

// The windows' answers, round by round: a window stays busy for its number
// of tries; -1 is gone from the start.
struct Script {
    explicit Script(std::vector<int32_t> busy) : busyTries(busy) {}
    std::vector<int32_t> busyTries;  // by serial
    std::string log;                 // "r<serial>" per try, "p" per pause
    int32_t pauses = 0;
    int32_t endAfterPauses = -1;     // the program ends after this many
};
Script* g_Script = nullptr;

RelayoutOutcome Try(int32_t serial) {
    g_Script->log += "r" + std::to_string(serial) + " ";
    // A reference, so the count goes down across rounds: a window with 2 is busy twice and done at
    // its third try.
    int32_t& left = g_Script->busyTries[static_cast<size_t>(serial)];
    if (left < 0) return kRelayoutGone;
    if (left == 0) return kRelayoutDone;
    --left;
    return kRelayoutBusy;
}
void Pause() {
    g_Script->log += "p ";
    ++g_Script->pauses;
}
bool Ending() { return g_Script->endAfterPauses >= 0 && g_Script->pauses >= g_Script->endAfterPauses; }

const RelayoutSteps kSteps = {Try, Pause, Ending};

// Serial 2 needs three tries, hence two pauses; serial 3 is gone and is not tried again.
TEST(RelayoutUntilDone, TriesFromTheLastAndRetriesOnlyTheBusyOnesAfterAPause) {
    Script script({0, 0, 2, -1});
    g_Script = &script;
    int32_t serials[] = {0, 1, 2, 3};
    EXPECT_EQ(RelayoutUntilDone(serials, 4, kSteps), 0);
    EXPECT_EQ(script.log, "r3 r2 r1 r0 p r2 p r2 ");
}

TEST(RelayoutUntilDone, KeepsTheOrderOfSeveralBusyWindows) {
    Script script({1, 0, 1});
    g_Script = &script;
    int32_t serials[] = {0, 1, 2};
    EXPECT_EQ(RelayoutUntilDone(serials, 3, kSteps), 0);
    EXPECT_EQ(script.log, "r2 r1 r0 p r2 r0 ");
}

// The result counts the windows still busy, and their serials are moved to the front of the array.
TEST(RelayoutUntilDone, AWindowHeldBusyForEverStopsRetryingWhenTheProgramEnds) {
    Script script({0, 1000000});
    script.endAfterPauses = 2;
    g_Script = &script;
    int32_t serials[] = {0, 1};
    EXPECT_EQ(RelayoutUntilDone(serials, 2, kSteps), 1);
    EXPECT_EQ(serials[0], 1);
    EXPECT_EQ(script.log, "r1 r0 p r1 p ");
}

// Ending is true from the start, yet every window still gets its first try.
TEST(RelayoutUntilDone, AnEndingProgramGetsOneRoundAndNoPause) {
    Script script({3, 0});
    script.endAfterPauses = 0;
    g_Script = &script;
    int32_t serials[] = {0, 1};
    EXPECT_EQ(RelayoutUntilDone(serials, 2, kSteps), 1);
    EXPECT_EQ(script.pauses, 0);
}

}  // namespace
