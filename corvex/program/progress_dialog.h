#pragma once
// The progress dialog of a conversion: its phase text, the "Prog" bar and
// the list of warnings. The conversion runs on the one GUI thread, so each
// progress report also handles the messages that wait, and the dialog keeps
// painting and answers its Cancel button.

#include <windows.h>

#include <cstdint>

struct ProgressSetup {
    uint32_t options;       // the dialog exists only with kOptionProgress
    const char* inputPath;  // shown after the dialog's own title
    void (*cancelled)();    // called when the user confirms Cancel; it ends the program
};

void BeginProgress(const ProgressSetup& setup);

// Creates the dialog on first use; the phase text (an English string id)
// and, when percent is not 0, the bar's position; then the waiting messages.
void ShowProgress(int percent, int phaseTextId);

// Adds a line to the warnings list when the dialog exists.
void AddProgressWarning(const char* text);

// The dialog, or null (the owner of the program's message boxes).
HWND ProgressWindow();

// After a conversion from the wizard: the dialog's Cancel button becomes
// the default "&Ok" button (id 1), View is enabled unless viewable is
// null, and the dialog stays until the user closes it. View opens the
// file viewable names with the shell, in the current directory.
void KeepProgressOpen(const char* viewable);

// Destroys the dialog.
void EndProgress();
