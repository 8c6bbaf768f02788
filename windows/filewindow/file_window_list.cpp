/*
 * Keeps the open file windows in a vector sorted by serial id and hands out the numbers that tell
 * windows on one path apart. Adding, removing or moving a window takes a snapshot of all windows
 * as an InstanceTable, lets the numbering functions work on it, then writes the new numbers back
 * and queues title tasks for the other windows. Lookups and changes run in no-switch regions, so
 * the vector can't shift under them. Loops that lock windows first copy the ids, then find each
 * window again, because it may have closed meanwhile.
 */
#include "windows/filewindow/file_window_list.h"

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/titles/instance_numbers.h"

int32_t g_FileWindowChanges = 0;
WindowSerialId g_NewestFileWindow = kNoWindow;
int32_t g_SettingsGeneration = 0;

namespace {

// Null before creation and after destruction. The readers take null as an empty list, while
// Windows() creates the list on demand.
SortedVector* g_FileWindows = nullptr;

int CompareWindowsBySerial(const void* a, const void* b, uint32_t) {
    const WindowSerialId x = static_cast<const FileWindow*>(a)->GetId();
    const WindowSerialId y = static_cast<const FileWindow*>(b)->GetId();
    return x < y ? -1 : x > y ? 1 : 0;
}

// Must order exactly as CompareWindowsBySerial does, or the search misses windows that are in the
// list. The key is a pointer to the id, not the id itself.
int CompareWindowSerialKey(const void* element, const void* key) {
    const WindowSerialId x = static_cast<const FileWindow*>(element)->GetId();
    const WindowSerialId y = *static_cast<const WindowSerialId*>(key);
    return x < y ? -1 : x > y ? 1 : 0;
}

SortedVector& Windows() {
    if (!g_FileWindows) CreateFileWindowList();
    return *g_FileWindows;
}

// A window's place: its container part and inner path.
struct PathKey {
    // Both pointers are borrowed from a window's description or from a caller's arguments, so a
    // key is good only while those strings live.
    const RcString* rootPart;
    const RcString* innerPath;
};

// The numbering functions call this to group windows. Both parts have to match, so the same inner
// path in two containers counts as two places.
bool SamePath(const void* a, const void* b) {
    const PathKey* x = static_cast<const PathKey*>(a);
    const PathKey* y = static_cast<const PathKey*>(b);
    return CompareNamesNoCase(x->rootPart->CStr(), y->rootPart->CStr(), false) == 0 &&
           CompareNamesNoCase(x->innerPath->CStr(), y->innerPath->CStr(), false) == 0;
}

// The records of every listed window, with their path keys.
struct InstanceTable {
    InstanceRecord* records;
    PathKey* keys;
    int32_t count;

    // Allocates room for extra records beyond the listed windows but leaves those unfilled and out
    // of count. The records point into keys, so neither array may be moved or copied.
    explicit InstanceTable(int32_t extra) {
        const SortedVector& windows = Windows();
        count = windows.Count();
        records = new InstanceRecord[count + extra];
        keys = new PathKey[count + extra];
        for (int32_t i = 0; i < count; ++i) {
            const FileWindow* window = static_cast<const FileWindow*>(windows.GetAt(i));
            keys[i] = {&window->GetDescription().rootPart, &window->GetDescription().innerPath};
            records[i] = {window->GetId(), &keys[i], window->GetInstanceNumber()};
        }
    }
    ~InstanceTable() {
        delete[] records;
        delete[] keys;
    }
    InstanceTable(const InstanceTable&) = delete;
    InstanceTable& operator=(const InstanceTable&) = delete;

    int32_t IndexOf(const FileWindow* window) const {
        for (int32_t i = 0; i < count; ++i)
            if (records[i].windowId == window->GetId()) return i;
        return -1;
    }
};

// The other windows whose numbers changed get their titles from tasks.
void ApplyRenumbered(const Renumbered* renumbered, int32_t changed) {
    for (int32_t i = 0; i < changed; ++i) {
        FileWindow* window = FindFileWindowBySerial(renumbered[i].windowId);
        if (!window) continue;
        window->SetInstanceNumber(renumbered[i].instance);
        CreateTask(RetitleFileWindowTask, reinterpret_cast<void*>(intptr_t(renumbered[i].windowId)),
                   kTaskOrdinary);
    }
    ++g_FileWindowChanges;
}

}  // namespace

void CreateFileWindowList() {
    if (g_FileWindows) return;
    g_FileWindows = new SortedVector;
    // The vector doesn't own its elements: freeing the list leaves the windows alive.
    g_FileWindows->Init(kVectorNotOwning, CompareWindowsBySerial, 0);
}

void DestroyFileWindowList() {
    if (!g_FileWindows) return;
    g_FileWindows->FreeArray();
    delete g_FileWindows;
    g_FileWindows = nullptr;
}

// The pointer comes back without a lock. It is good for a presence test or inside a no-switch
// region; longer work goes through LockFileWindowBySerial.
FileWindow* FindFileWindowBySerial(WindowSerialId id) {
    if (!g_FileWindows) return nullptr;
    EnterNoSwitch();
    FileWindow* window = static_cast<FileWindow*>(g_FileWindows->Search(CompareWindowSerialKey, &id));
    LeaveNoSwitch();
    return window;
}

FileWindow* LockFileWindowBySerial(WindowSerialId id) {
    // The first lookup turns away ids that belong to other kinds of windows before any lock is
    // taken.
    if (!FindFileWindowBySerial(id)) return nullptr;
    if (!LockWindowBySerial(id)) return nullptr;
    // The window may have left the list before the lock was obtained, so it is looked up again and
    // the lock given back if it is gone.
    FileWindow* window = FindFileWindowBySerial(id);
    if (!window) UnlockWindowBySerial(id);
    return window;
}

int32_t FileWindowCount() { return g_FileWindows ? g_FileWindows->Count() : 0; }

FileWindow* FileWindowAt(int32_t index) {
    return g_FileWindows ? static_cast<FileWindow*>(g_FileWindows->GetAt(index)) : nullptr;
}

SortedVector* CollectFileWindowSerials() {
    auto* serials = new SortedVector;
    serials->Init(kVectorNotOwning);
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount(); ++i)
        serials->Append(reinterpret_cast<void*>(intptr_t(FileWindowAt(i)->GetId())));
    LeaveNoSwitch();
    return serials;
}

void FreeSerialVector(SortedVector* serials) {
    if (!serials) return;
    serials->FreeArray();
    delete serials;
}

void AddFileWindow(FileWindow* window) {
    SortedVector& windows = Windows();
    // Inserted before the snapshot is taken, so that the table holds the new window and IndexOf
    // finds it. A lone window has number 0; when a second arrives the two share 1 and 2, so the
    // first one changes too and needs a new title.
    windows.Insert(window);
    InstanceTable table(0);
    const int32_t index = table.IndexOf(window);
    Renumbered renumbered[kMaxRenumberedByMove];
    const int32_t changed = ArriveOnPath(table.records, table.count, index, SamePath, renumbered);
    window->SetInstanceNumber(table.records[index].instance);
    ApplyRenumbered(renumbered, changed);
    g_NewestFileWindow = window->GetId();
}

void RemoveFileWindow(FileWindow* window) {
    EnterNoSwitch();
    // The snapshot is taken while the window is still listed, because LeavePath needs its record
    // to know which path loses a window. A window not in the list changes nothing.
    InstanceTable table(0);
    const int32_t index = table.IndexOf(window);
    if (index >= 0) {
        Renumbered renumbered[kMaxRenumberedByMove];
        const int32_t changed = LeavePath(table.records, table.count, index, SamePath, renumbered);
        Windows().Remove(window);
        ApplyRenumbered(renumbered, changed);
    }
    LeaveNoSwitch();
}

// The table reads the old path from the window's description, so call this before the description
// takes the new path. The description itself is not changed here, nor is the moved window's title.
void MoveFileWindow(FileWindow* window, const RcString& rootPart, const RcString& innerPath) {
    EnterNoSwitch();
    InstanceTable table(0);
    const int32_t index = table.IndexOf(window);
    if (index >= 0) {
        PathKey moved = {&rootPart, &innerPath};
        Renumbered renumbered[kMaxRenumberedByMove];
        const int32_t changed =
            MoveToPath(table.records, table.count, index, &moved, SamePath, renumbered);
        window->SetInstanceNumber(table.records[index].instance);
        ApplyRenumbered(renumbered, changed);
    }
    LeaveNoSwitch();
}

void CollectFileWindowIds(SortedVector* windows, SortedVector* panes) {
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        const FileWindow* window = FileWindowAt(i);
        // A nonzero pane inset marks an embedded pane; every other file window goes to windows.
        SortedVector* target = window->GetPaneInset() != 0 ? panes : windows;
        if (target) target->Append(reinterpret_cast<void*>(intptr_t(window->GetId())));
    }
    LeaveNoSwitch();
}

namespace {
int CompareSerialIds(const void* a, const void* b, uint32_t) {
    const intptr_t left = intptr_t(a), right = intptr_t(b);
    return left < right ? -1 : left > right ? 1 : 0;
}
}  // namespace

void ActivateNextInCycle(WindowSerialId own, bool backward) {
    SortedVector ids;
    ids.Init(0);
    CollectFileWindowIds(&ids, nullptr);
    g_FileWindowWork.collectCycleWindowIds(&ids);
    // The work table appends its ids behind the file windows, so the joint list has to be sorted
    // again to give one cycle order.
    HeapSortPointers(ids.items, ids.Count(), 0, CompareSerialIds);
    int32_t at = -1;
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (WindowSerialId(intptr_t(ids.GetAt(i))) == own) at = i;
    }
    WindowSerialId next = own;
    if (at >= 0 && ids.Count() > 1) {
        // Going back adds count - 1 instead of subtracting 1, which keeps the index from turning
        // negative. With ids 3, 7, 9 and own 3, backward gives (0 + 2) % 3 = 2, which is id 9.
        const int32_t step = backward ? ids.Count() - 1 : 1;
        next = WindowSerialId(intptr_t(ids.GetAt((at + step) % ids.Count())));
    }
    ids.FreeArray();
    if (next != own) ActivateWindowBySerial(next, false);
}

bool FileWindowShowsPath(const FileWindow& window, const RcString& path) {
    AutoString shown(window.GetFullPath());
    return CompareNamesNoCase(shown.CStr(), path.CStr(), false) == 0;
}

// Counts first and fills afterwards, both within one no-switch region, so the arrays still fit
// when the second pass runs. The caller frees them with FreeWindowsOnPath.
WindowsOnPath ListFileWindowsOnPath(const RcString& path, WindowSerialId id) {
    WindowsOnPath list = {0, 0, nullptr, nullptr};
    EnterNoSwitch();
    // Numbers run from 1 without gaps among the windows of one path; a
    // lone window has 0.
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        if (FileWindowShowsPath(*FileWindowAt(i), path)) ++list.count;
    }
    if (list.count > 0) {
        list.types = new int32_t[list.count]();
        list.ids = new WindowSerialId[list.count];
        // A slot that no window claims keeps kNoWindow and type 0.
        for (int32_t i = 0; i < list.count; ++i) list.ids[i] = kNoWindow;
    }
    for (int32_t i = 0; i < FileWindowCount() && list.count > 0; ++i) {
        const FileWindow* window = FileWindowAt(i);
        if (!FileWindowShowsPath(*window, path)) continue;
        // Number 3 goes to index 2; the lone window's number 0 goes to index 0 like number 1. An
        // index beyond the arrays is skipped.
        const int32_t index = window->GetInstanceNumber() > 0 ? window->GetInstanceNumber() - 1 : 0;
        if (index >= list.count) continue;
        list.types[index] = window->GetPaneInset() != 0 ? int32_t(kTreeDirectoryWindow) : window->GetType();
        list.ids[index] = window->GetId();
        if (window->GetId() == id) list.position = index + 1;
    }
    LeaveNoSwitch();
    return list;
}

void FreeWindowsOnPath(WindowsOnPath* list) {
    // The fields are null afterwards, so freeing the same list twice does nothing.
    delete[] list->types;
    delete[] list->ids;
    *list = WindowsOnPath{0, 0, nullptr, nullptr};
}

// The argument is the id itself packed into a pointer, not an address. If the window closed before
// the task ran, nothing is done.
void RetitleFileWindowTask(void* serial) {
    const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serial));
    FileWindow* window = LockFileWindowBySerial(id);
    if (!window) return;
    window->UpdateTitle();
    UnlockWindowBySerial(id);
}

void RefreshChangedFileWindows() {
    SortedVector* serials = CollectFileWindowSerials();
    for (int32_t i = 0; i < serials->Count(); ++i) {
        const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serials->GetAt(i)));
        FileWindow* window = LockFileWindowBySerial(id);
        if (!window) continue;
        // Windows whose view is closed are passed over, and those that already noted the current
        // generation keep their menus.
        if (!window->IsViewClosed() && window->GetHolder().settingsGeneration != g_SettingsGeneration)
            window->RebuildMenus();
        UnlockWindowBySerial(id);
    }
    FreeSerialVector(serials);
}

void RefreshChangedFileWindowsTask(void*) { RefreshChangedFileWindows(); }

void NotifyFileWindowsPathGone(const RcString& path) {
    // Works on copied ids because OnPathGone may close windows and so change the list during the
    // loop.
    SortedVector* serials = CollectFileWindowSerials();
    for (int32_t i = 0; i < serials->Count(); ++i) {
        const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serials->GetAt(i)));
        FileWindow* window = LockFileWindowBySerial(id);
        if (window) {
            window->OnPathGone(path);
            // A window that closed itself holds no lock any more.
            if (FindFileWindowBySerial(id) == window) UnlockWindowBySerial(id);
        }
        SetTaskError(0);
    }
    FreeSerialVector(serials);
}
