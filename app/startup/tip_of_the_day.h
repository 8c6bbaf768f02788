#pragma once
#include <cstdint>
// The tip of the day, shown in a help popup once start-up is complete. The
// user's registry key remembers which of the sixteen tips comes next; an
// installation without the product's machine-wide key gets the one popup
// that says so instead.

constexpr int32_t kTipCount = 16;
// The help topics: the tips in order, and the note about the missing
// installation.
constexpr uint32_t kFirstTipTopic = 9301;
constexpr uint32_t kNotInstalledTopic = 9300;
// Settings word 0: no tip at start.
constexpr int32_t kNoTipAtStartBit = 1 << 13;
constexpr const char* kNextTipValue = "AutoTipNr";

void ShowTipOfTheDay();
