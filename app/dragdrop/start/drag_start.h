#pragma once
#include <cstdint>
// Starting an OLE drag of a DragItem.

struct CountedList;
struct DragItem;

// A drag the program runs itself. When it lands on one of the program's
// windows or taskbar icons the item goes to the drop delivery task; else
// its data and the item are freed. pathList (taken, may be null): the
// paths other programs get; noShellObject: no shell data object for drive
// paths; effectOut (may be null): set to 1 when the drop moved the data.
void StartDrag(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut, bool rightButtonDrag);
// The drag itself: local, run here (the caller keeps the item; true when
// it landed on the program), or run in the taskbar's process through the
// shell-hook library (the data object then owns the item; true).
bool DoDragOperation(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut, bool local,
                     bool rightButtonDrag);
