#pragma once
#include <objidl.h>
#include <windows.h>

#include <cstdint>
// The data object of the program's drags: up to three formats of its own,
// chosen by the drag, and the formats of the shell's data object for the
// same files when one was made.

struct CountedList;
struct DragItem;

class DataObject;

// A new object with no reference yet (AddRef it): formats 0 are absent;
// it takes the path list and a reference on the shell object; local: a
// drag the program runs itself (else one run in the taskbar's process,
// whose object owns the item and frees it with its last reference).
DataObject* NewDataObject(UINT format1, UINT format2, UINT format3, DragItem* item, CountedList* pathList,
                          IDataObject* shellObject, bool local);
IDataObject* DataObjectInterface(DataObject* object);
// The originator of a local drag keeps its item: the object forgets it.
void DetachDataObjectItem(DataObject* object);
