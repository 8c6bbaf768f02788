#pragma once
#include "app/commands/command_runner.h"
// The Execute command's dialog: a program line, a working directory, four
// parameter lines that may be filled from the selected items, and the
// start options; it runs the program once or for each item in turn.

// Opens the dialog for a Command of kind 14 (the command runner's entry);
// with an owner it edits the Command's options.
void OpenRunProgramDialog(const CommandOperands& operands);
