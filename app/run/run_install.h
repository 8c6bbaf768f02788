#pragma once
// Connects the run-program dialog to the command runner (kind 14).
void InstallRunProgramDialog();
