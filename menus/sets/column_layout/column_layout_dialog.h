#pragma once
#include <cstdint>

#include "foundation/paths/file_filter.h"
// The column and sort layout dialog: the sort keys and the columns of a
// file window's layout, with named layouts.

class WindowBase;

constexpr int32_t kColumnLayoutCancelled = -1;
constexpr int32_t kColumnLayoutTaken = 1;

// Opens the dialog modally over the owner (whose lock the caller holds) for
// the filter's layout (directory mode 1 or 2) and returns when it closed;
// the filter takes the edited layout unless the result is
// kColumnLayoutCancelled. closeCode: close with task error 3001 on OK.
int32_t RunColumnLayoutDialog(FileFilter* filter, WindowBase* owner, bool closeCode);

void InstallColumnLayoutDialog();
