#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The entries through which the copy driver opens its two small dialogs:
// the target-directory dialog (when the engine cannot go on into the
// target) and the source-path-part dialog (which levels of the source path
// to rebuild below the target). Replaceable, so the driver runs without
// windows in tests; the defaults answer "cancelled".

class FileSystem;
class WindowBase;

// Results of the target-directory dialog.
constexpr int kTargetDirectoryCancelled = 1;
constexpr int kTargetDirectoryChosen = 2;

// owner: the copy dialog. targetFs: the job's target file system (one
// reference, or null when the job holds none); the dialog proposes its root
// followed by targetPath, or targetPath alone without one (with
// numberImages, in the next numbered disk image) and lets the job's target go: a target still held is locked,
// released and cleared. On kTargetDirectoryChosen *targetFs holds the new
// target (one reference) and *chosenTarget (released first) its inner path.
typedef int (*TargetDirectoryDialogEntry)(WindowBase* owner, FileSystem** targetFs, const RcString& targetPath,
                                          bool numberImages, RcString* chosenTarget);
extern TargetDirectoryDialogEntry g_OpenTargetDirectoryDialog;

// The part of the common source path part to rebuild below the target: a
// new string that ends in '\', an empty one without a dialog when part is
// empty, or null when the user cancelled.
typedef RcString* (*SourcePathPartEntry)(const RcString& part, WindowBase* owner);
extern SourcePathPartEntry g_ChooseSourcePathPart;

// Puts the defaults back.
void ResetTargetDirectoryEntries();
