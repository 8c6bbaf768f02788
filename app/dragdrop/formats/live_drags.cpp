#include "app/dragdrop/formats/live_drags.h"

DragItem* FindLiveDrag(const void*, size_t, bool* local) {
    if (local) *local = false;
    return nullptr;
}
