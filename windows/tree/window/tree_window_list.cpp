/*
 * Keeps one non-owning list of the tree windows and runs the jobs that touch many of them. The
 * list is made on demand by the first AddTreeWindow, and the lookups cope with its absence. The
 * collecting and notifying functions start from a copy of the ids, so a window that goes away in
 * the middle of a pass is skipped when its lock fails and is never reached through a stale
 * pointer.
 */
#include "windows/tree/window/tree_window_list.h"

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/placement/placement_records.h"
#include "windows/tree/window/tree_window.h"

namespace {

SortedVector* g_TreeWindows = nullptr;

// Compares instead of subtracting, because the difference of two distant ids could come out with
// the wrong sign.
int CompareTreeWindowsBySerial(const void* a, const void* b, uint32_t) {
    const WindowSerialId x = static_cast<const TreeWindow*>(a)->GetId();
    const WindowSerialId y = static_cast<const TreeWindow*>(b)->GetId();
    return x < y ? -1 : x > y ? 1 : 0;
}

// The key is a pointer to a bare id, so a search needs no window object. Its order must stay the
// same as that of CompareTreeWindowsBySerial, which sorts the list being searched.
int CompareTreeWindowSerialKey(const void* element, const void* key) {
    const WindowSerialId x = static_cast<const TreeWindow*>(element)->GetId();
    const WindowSerialId y = *static_cast<const WindowSerialId*>(key);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The result is not locked. The region covers just the search, so the pointer holds only until the
// calling task yields.
TreeWindow* FindTreeWindowBySerial(WindowSerialId id) {
    if (!g_TreeWindows) return nullptr;
    EnterNoSwitch();
    auto* window = static_cast<TreeWindow*>(g_TreeWindows->Search(CompareTreeWindowSerialKey, &id));
    LeaveNoSwitch();
    return window;
}

bool IsOwnTreeType(const TreeWindow& window) { return window.HostWindowType() == kTreeOnlyType; }

// The ids of the listed windows (all, or those of type 3 only), copied
// inside a no-switch region: windows may go once the caller yields.
SortedVector* CopyTreeWindowIds(bool ownTypeOnly) {
    auto* ids = new SortedVector;
    ids->Init(kVectorNotOwning);
    EnterNoSwitch();
    for (int32_t i = 0; g_TreeWindows && i < g_TreeWindows->Count(); ++i) {
        auto* window = static_cast<TreeWindow*>(g_TreeWindows->GetAt(i));
        // The id itself is stored in the pointer slot, and IdAt turns it back. The slots own
        // nothing, which is why the vector is set up as not owning.
        if (!ownTypeOnly || IsOwnTreeType(*window)) ids->Append(reinterpret_cast<void*>(intptr_t(window->GetId())));
    }
    LeaveNoSwitch();
    return ids;
}

void FreeIds(SortedVector* ids) {
    ids->FreeArray();
    delete ids;
}

WindowSerialId IdAt(const SortedVector& ids, int32_t index) {
    return static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(ids.GetAt(index)));
}

bool OnShownDesktop(const WindowBase& window) {
    return window.GetDesktop() == g_CurrentDesktop || (window.GetStyle() & kStyleAllDesktops);
}

}  // namespace

void CreateTreeWindowList() {
    if (g_TreeWindows) return;
    g_TreeWindows = new SortedVector;
    g_TreeWindows->Init(kVectorNotOwning, CompareTreeWindowsBySerial, 0);
}

// The windows themselves stay untouched, and clearing the pointer lets a later AddTreeWindow start
// a new list.
void DestroyTreeWindowList() {
    if (!g_TreeWindows) return;
    g_TreeWindows->FreeArray();
    delete g_TreeWindows;
    g_TreeWindows = nullptr;
}

void AddTreeWindow(TreeWindow* window) {
    if (!g_TreeWindows) CreateTreeWindowList();
    // Inserting the same window twice keeps one entry.
    g_TreeWindows->Insert(window);
}

void RemoveTreeWindow(TreeWindow* window) {
    if (!g_TreeWindows) return;
    EnterNoSwitch();
    g_TreeWindows->Remove(window);
    LeaveNoSwitch();
}

int32_t TreeWindowCount() { return g_TreeWindows ? g_TreeWindows->Count() : 0; }

TreeWindow* TreeWindowAt(int32_t index) {
    return g_TreeWindows ? static_cast<TreeWindow*>(g_TreeWindows->GetAt(index)) : nullptr;
}

// The first search turns away ids that belong to no tree window before any lock is taken. The
// second catches a window that left the list before the lock was obtained, and gives that lock
// back.
TreeWindow* LockTreeWindowBySerial(WindowSerialId id) {
    if (!FindTreeWindowBySerial(id)) return nullptr;
    if (!LockWindowBySerial(id)) return nullptr;
    TreeWindow* window = FindTreeWindowBySerial(id);
    if (!window) UnlockWindowBySerial(id);
    return window;
}

void CollectTreeWindowIds(SortedVector* ids) {
    SortedVector* own = CopyTreeWindowIds(true);
    for (int32_t i = 0; i < own->Count(); ++i) {
        // Sorted among the ids already there.
        const WindowSerialId id = IdAt(*own, i);
        // Expects ids in ascending order. With 2, 5, 9 present and 4 to add, at goes from 3 down
        // to 1. An equal id is placed behind the one already there, so duplicates remain.
        int32_t at = ids->Count();
        while (at > 0 && IdAt(*ids, at - 1) > id) --at;
        // The empty element makes room first; the loop then shifts from the end, so 5 and 9 move
        // up before 4 overwrites index 1.
        ids->Append(nullptr);
        for (int32_t j = ids->Count() - 1; j > at; --j) ids->items[j] = ids->items[j - 1];
        ids->items[at] = reinterpret_cast<void*>(intptr_t(id));
    }
    FreeIds(own);
}

void CollectTreeWindowPlacements(SortedVector* placements) {
    SortedVector* own = CopyTreeWindowIds(true);
    for (int32_t i = 0; i < own->Count(); ++i) {
        const WindowSerialId id = IdAt(*own, i);
        TreeWindow* window = LockTreeWindowBySerial(id);
        if (!window) continue;
        // Show state and desktop are read under the window's lock. A window with the all-desktops
        // style counts whichever desktop is shown.
        if (window->GetShowState() == kShowNormal && OnShownDesktop(*window))
            placements->Insert(MakePlacementRecord(window->Tree().description, *window));
        UnlockWindowBySerial(id);
    }
    FreeIds(own);
}

void NotifyTreeWindowsPathGone(const RcString& path) {
    // Takes the type 4 windows too, unlike the collecting functions above, since those can also
    // hold the path.
    SortedVector* all = CopyTreeWindowIds(false);
    for (int32_t i = 0; i < all->Count(); ++i) {
        const WindowSerialId id = IdAt(*all, i);
        TreeWindow* window = LockTreeWindowBySerial(id);
        if (window) {
            window->OnPathGone(path);
            // A window that closed itself holds no lock any more.
            if (FindTreeWindowBySerial(id) == window) UnlockWindowBySerial(id);
        }
        // Clears the error in each round, even when the lock failed, so that one window's trouble
        // reaches neither the next window nor the caller.
        SetTaskError(0);
    }
    FreeIds(all);
}
