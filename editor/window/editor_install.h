#pragma once
// Connects the text editor to the command runner (Editor commands and
// handed-over lines), to the restore of windows saved at exit and to the
// memory manager's trim of undo records. Called before the program runs.
void InstallTextEditor();
