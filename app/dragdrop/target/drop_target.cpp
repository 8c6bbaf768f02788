#include "app/dragdrop/target/drop_target.h"

IDropTarget* NewDropTarget(WindowBase*) { return nullptr; }
