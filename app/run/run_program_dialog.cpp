#include "app/run/run_program_dialog.h"

void OpenRunProgramDialog(const CommandOperands&) {}
