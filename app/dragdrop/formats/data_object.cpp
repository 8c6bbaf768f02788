#include "app/dragdrop/formats/data_object.h"

DataObject* NewDataObject(UINT, UINT, UINT, DragItem*, CountedList*, IDataObject*, bool) { return nullptr; }
IDataObject* DataObjectInterface(DataObject*) { return nullptr; }
void DetachDataObjectItem(DataObject*) {}
