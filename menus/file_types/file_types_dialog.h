#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The file-type associations dialog: the file types registered with the
// system, one row per extension, and the defining, changing and removing
// of an extension's open command.

class WindowBase;

// Opens the dialog for an extension: non-modal without an owner (an open
// dialog then only shows the extension), modal over the owner otherwise
// (an open non-modal dialog is closed first).
void OpenFileTypesDialog(const RcString& extension, WindowBase* owner, const RcString& title, int32_t iconId);

// The entry command kind 12 runs; installed at start.
void InstallFileTypesDialog();
