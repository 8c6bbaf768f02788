#pragma once
#include <cstdint>
// The two companion programs that ship beside Velwin (the manual builder and
// the problem-report wizard) start as Execute Commands: the run-program
// dialog finds the program beside Velwin and starts it without asking.

// Runs, within the calling task, an Execute Command whose options are the
// start flags of text 1737 and the program named by text nameTextId.
void StartCompanionProgram(int32_t nameTextId);
