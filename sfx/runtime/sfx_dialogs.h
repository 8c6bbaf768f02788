#pragma once
#include <windows.h>

#include <cstdint>
// The stubs' two dialogs: the target directory (102) and the progress with
// its cancel question (103), the progress bar and the message pump that
// keeps both alive while members are written.

constexpr int32_t kSfxProgressRange = 1000;

// Runs dialog 102 until a target is chosen: targetDir then ends with '\'
// and its length is returned; 0 when cancelled (stop is then set).
int32_t SfxTargetDialogLoop();

// The question behind Browse: writes the chosen folder's path (NUL
// included, at most kSfxPathBytes) to path and returns true, or returns
// false when the user cancelled. The shell's folder dialog in the stubs; a
// test puts its own answers here.
using SfxFolderQuestion = bool (*)(HWND owner, char* path);
extern SfxFolderQuestion g_SfxAskForFolder;

// Browse in the target dialog: the chosen folder, with the program's name
// proposed below it, becomes the target and the edit's text. Cancel changes
// nothing; a folder that leaves no room for '\' and the NUL shows
// "Incorrect path." and changes nothing either.
void SfxBrowseForTarget(HWND dialog);

// Proposes the target: targetDir followed by the program's base name,
// unless targetDir already ends in that name or it would not fit.
void SfxTargetFromExeName();

// Creates dialog 103 over dialog 102, destroys 102, and makes 103 the owner.
void SfxOpenProgressDialog();
// Shows the member's path in dialog 103.
void SfxShowMemberPath(const char* path);

void SfxShowProgress();
// Handles waiting messages; false when the run is stopped.
bool SfxPumpMessages();

// Position of the bar for done of total bytes (0 to kSfxProgressRange).
int32_t SfxProgressPosition(int64_t done, int64_t total);
