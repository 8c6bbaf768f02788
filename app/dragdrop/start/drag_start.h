#pragma once
#include <objidl.h>
#include <oleidl.h>
#include <windows.h>

#include <cstdint>
// Starting an OLE drag of a DragItem.

struct CountedList;
struct DragItem;
class DataObject;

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

// The shell's own data object for paths of one folder (the first path
// names the folder), or null when the shell does not know one of them.
IDataObject* MakeShellDataObject(const CountedList* paths);

// What a drag calls outside itself; tests put recorders here.
struct DragStartEntries {
    DataObject* (*newDataObject)(UINT format1, UINT format2, UINT format3, DragItem* item, CountedList* pathList,
                                 IDataObject* shellObject, bool local);
    IDataObject* (*dataObjectInterface)(DataObject* object);
    void (*detachItem)(DataObject* object);
    IDataObject* (*makeShellDataObject)(const CountedList* paths);
    HRESULT(WINAPI* doDragDrop)(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect);
    // Hands an item that landed on the program to the drop delivery.
    void (*deliverDrop)(DragItem* item);
};
extern DragStartEntries g_DragStartEntries;
void ResetDragStartEntries();
