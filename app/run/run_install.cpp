/*
 * Enters OpenRunProgramDialog in the shared table of command targets.
 */
#include "app/run/run_install.h"

#include "app/run/run_program_dialog.h"

void InstallRunProgramDialog() { g_CommandTargets.runProgramDialog = OpenRunProgramDialog; }
