/*
 * Frees drag items and carries a drop to its target. DeliverDropTask drives the work:
 * FindDropTarget locks the window under the point and finds its drop area, KindsTakeItem checks
 * the area's kinds, and the window gets OnDrop with a point local to that area. An item aimed at a
 * taskbar icon skips the window steps. The window's lock is given back by serial id before the
 * item is freed.
 */
#include "ui/input/drop_delivery.h"

#include <windows.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/task_error.h"
#include "fs/path_normalizer.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_at_point.h"

void FreeDragItem(DragItem* item) {
    if (!item) return;
    switch (item->kind) {
    case kDragFile:
    case kDragDirectory:
        if (item->data) DeleteString(static_cast<RcString*>(item->data));
        break;
    case kDragTextLines:
        if (item->data) g_UiUpcalls.freeDroppedLines(item->data);
        break;
    case kDragCommands:
    case kDragOneCommand:
    case kDragForeignCommands:
        if (item->data) g_UiUpcalls.freeDroppedCommands(static_cast<CountedList*>(item->data));
        // The drag of the program's own commands held the input loop.
        if (item->kind == kDragCommands) ReleaseInputLoop();
        break;
    case kDragFileList:
        if (item->data) DeleteStringList(static_cast<CountedList*>(item->data));
        break;
    default:
        break;
    }
    delete item;
}

namespace {

// FindDropTarget takes no lock on source, so none is given back for it.
void UnlockUnlessSource(WindowBase* window, const WindowBase* source) {
    if (window != source) UnlockWindowBySerial(window->GetId());
}

// Normalises every dropped path in place; those that fail leave the list.
// Answers how many are left.
int32_t NormalizeDroppedPaths(CountedList* paths, WindowBase* owner) {
    if (!paths) return 0;
    // Runs backwards so that a removal moves only paths already seen: if the middle one of three
    // fails at index 1, the third slides to 1 and the loop goes on at 0.
    for (int32_t i = paths->Count() - 1; i >= 0; --i) {
        auto* path = static_cast<RcString*>(paths->GetAt(i));
        AutoString normal(NormalizePath(*path, 0, owner));
        // Clears a task error left by this path, so that it does not carry over to the next one.
        SetTaskError(0);
        if (normal->IsEmpty()) {
            DeleteString(static_cast<RcString*>(paths->RemoveAt(i)));
            continue;
        }
        path->Assign(normal);
    }
    return paths->Count();
}

// Normalising paths may switch tasks: the area's kinds are read before.
bool KindsTakeItem(uint32_t kinds, DragItem* item, WindowBase* window) {
    DropItemFacts facts = {false, 0};
    if (item->kind == kDragCommands || item->kind == kDragForeignCommands)
        facts.singleCommandWithoutTarget =
            item->data && g_UiUpcalls.isSingleCommandWithoutTarget(static_cast<const CountedList*>(item->data));
    // The item's own list is changed, so OnDrop later sees only the paths that normalised.
    if (item->kind == kDragFileList && (kinds & kDropNormalizedFileList))
        facts.normalizedPathsLeft = NormalizeDroppedPaths(static_cast<CountedList*>(item->data), window);
    return DropKindAccepted(item->kind, kinds, facts);
}

}  // namespace

int FindDropTarget(DragItem* item, WindowBase* source, WindowBase** window, HitArea** area) {
    *window = nullptr;
    *area = nullptr;
    if (item->target != kNoDropIcon) return 1;
    WindowBase* found = WindowObjectAtPoint(item->x, item->y);
    if (!found) return 0;
    // The id is read before locking, and the window is used only if the lock by that id succeeds.
    const WindowSerialId id = found->GetId();
    if (found != source && !(found = LockWindowBySerial(id))) return 0;
    if (found->GetModalChild()) {
        UnlockUnlessSource(found, source);
        ActivateWindowBySerial(id, true);
        return 0;
    }
    found->BringForward(false);
    POINT client = {item->x, item->y};
    ScreenToClient(found->GetHandle(), &client);
    // The point is rewritten even when no area is found below, so a second call with the same item
    // would read client coordinates as screen ones.
    item->x = client.x;
    item->y = client.y;
    HitArea* hit = found->DropAreas().FindAt(client.x, client.y);
    if (!hit) {
        UnlockUnlessSource(found, source);
        return 0;
    }
    *window = found;
    *area = hit;
    return 1;
}

void DeliverDropTask(void* argument) {
    auto* item = static_cast<DragItem*>(argument);
    WindowBase* window = nullptr;
    HitArea* area = nullptr;
    WindowSerialId locked = kNoWindow;
    // With a null source, any window found has been locked, so the unlock below needs no
    // exception.
    if (FindDropTarget(item, nullptr, &window, &area)) {
        if (window) {
            locked = window->GetId();
            int32_t x = item->x, y = item->y;
            area->ToLocal(&x, &y);
            item->x = x, item->y = y;
            item->target = area->GetId();
            if (KindsTakeItem(area->GetDropKinds(), item, window)) window->OnDrop(item);
        } else {
            g_UiUpcalls.dropOnTaskbarIcon(item);
        }
    }
    SetTaskError(0);
    // By id: the window may have closed itself on the drop.
    if (locked != kNoWindow) UnlockWindowBySerial(locked);
    // Freed on every path, whether or not anything took the drop; an OnDrop that kept the pointer
    // would hold freed memory.
    FreeDragItem(item);
}
