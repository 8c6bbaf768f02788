#pragma once
#include <cstdint>

#include "foundation/paths/file_filter.h"
// The file-set dialog: which files a window, an operation or the find
// dialog works on (name patterns to include and exclude, three date
// ranges, attribute conditions, a size range), with named sets.

class WindowBase;
struct DragItem;

// Results of the dialog.
constexpr int32_t kFileSetCancelled = -1;
constexpr int32_t kFileSetAcceptedSecond = 0;
constexpr int32_t kFileSetAccepted = 1;

// Open modes.
constexpr int32_t kFileSetOpenNormal = 0;
constexpr int32_t kFileSetOpenWithDrop = 1;

// Opens the dialog modally over the owner (whose lock the caller holds) and
// returns when it closed; the filter takes the edited selection unless the
// result is kFileSetCancelled.
int32_t RunFileSetDialog(FileFilter* filter, WindowBase* owner, int32_t openMode, DragItem* drop);

void InstallFileSetDialog();
