#pragma once
#include <cstdint>

#include "ui/window/window_types.h"
// Every open file-selection dialog, in a list by serial id, and what the
// rest of the program asks of all of them: let go of a path an operation
// takes away, lay out again after the drive table changed, and read the
// directory again once the operation is over.

class FileSelectionDialog;
class RcString;

// A module of the program: made at start, freed at exit.
void CreateFileSelectionDialogList();
void DestroyFileSelectionDialogList();
// Called by the dialogs themselves (inside no-switch regions).
void AddFileSelectionDialog(FileSelectionDialog* dialog);
void RemoveFileSelectionDialog(FileSelectionDialog* dialog);
int32_t CountFileSelectionDialogs();
// The dialog at an index of the list (by serial id), or null.
FileSelectionDialog* FileSelectionDialogAt(int32_t index);
// The open dialog of that serial id, or null; Lock... waits for its lock
// (released with UnlockWindowBySerial) and gives null when it went.
FileSelectionDialog* FindFileSelectionDialog(WindowSerialId id);
FileSelectionDialog* LockFileSelectionDialog(WindowSerialId id);

// Every open dialog whose file system's root path begins with root shows
// the directory part of root instead.
void ReleaseDialogsOnPath(const RcString& root);
// Every open dialog whose drive bar was built for an older drive
// generation is laid out again, unless it waits to read its directory.
void RefreshDialogsAfterDriveScan();
// The restore of a saved type-10 section: the dialog with that serial id
// shows its directory again. Runs as a task of its own.
void StartReloadDialogTask(int32_t serialId);

// The time the notice of a released dialog waits for the reload: this many
// looks, this far apart; then it closes itself and the dialog shows the
// default drive root.
constexpr int32_t kReleaseNoticeLooks = 61;
constexpr uint32_t kReleaseNoticeLookMs = 100;
