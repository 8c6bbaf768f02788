#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// Every tree window of its own (types 3 and 4) in one list ordered by
// serial id. The list is read and changed inside no-switch regions; work on
// many windows copies their ids first and then locks each by id.

class TreeWindow;
struct SortedVector;

void CreateTreeWindowList();
void DestroyTreeWindowList();
// Inside the caller's no-switch region; adding a listed window again keeps
// one entry.
void AddTreeWindow(TreeWindow* window);
void RemoveTreeWindow(TreeWindow* window);
// Inside a no-switch region (the probe and the tests).
int32_t TreeWindowCount();
TreeWindow* TreeWindowAt(int32_t index);
// The tree window with this id locked, or null (nothing held).
TreeWindow* LockTreeWindowBySerial(WindowSerialId id);

// Appends the serial ids of the type 3 windows (sorted) for window cycling.
void CollectTreeWindowIds(SortedVector* ids);
// Placement records of the type 3 windows on the current desktop that are
// not minimised.
void CollectTreeWindowPlacements(SortedVector* placements);
// Every tree window lets go of the path (a drive or container root, or a
// directory holding one) before an operation takes it away.
void NotifyTreeWindowsPathGone(const RcString& path);
