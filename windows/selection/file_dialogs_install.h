#pragma once
#include <cstdint>
// Puts the file-selection dialog and the directory browser behind the
// program's browse entries: the edit fields' browse buttons, the release of
// a path for an operation, the drive rescan, the restore of a dialog's
// saved section, and the module slot of the open dialogs' list.

class RcString;
class WindowBase;

void InstallFileDialogs();

// The program's two choosers as an edit field's browse button runs them,
// in the calling task (never the main task): path is the start and the
// result, kind the request and the kind chosen. True when something was
// chosen.
bool RunFileSelection(WindowBase* owner, RcString* path, int32_t* kind, const RcString& mask, const RcString& title);
bool RunDirectoryBrowser(WindowBase* owner, RcString* path, int32_t* kind, const RcString& mask,
                         const RcString& title);
