// The list of open file-selection dialogs and what the rest of the program
// asks of all of them. Each dialog is found again by its serial id and
// locked before it is touched, since every step here may switch tasks.
#include "windows/selection/file_dialog_list.h"

#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "ui/window/window_list.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"
#include "windows/selection/selection_row_rules.h"

namespace {

SortedVector* g_Dialogs = nullptr;
// The entry that saves and closes the other windows a release asks to go.
int (*g_SaveAndCloseOtherWindow)(int32_t serial, const RcString& key) = nullptr;

WindowSerialId SerialOf(const void* dialog) { return static_cast<const FileSelectionDialog*>(dialog)->GetId(); }

int CompareDialogsBySerial(const void* a, const void* b, uint32_t) {
    const WindowSerialId x = SerialOf(a), y = SerialOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int CompareDialogSerialKey(const void* element, const void* key) {
    const WindowSerialId x = SerialOf(element), y = *static_cast<const WindowSerialId*>(key);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The serial ids of the open dialogs, taken at once: the work on each may
// switch tasks, and dialogs may come and go meanwhile.
SortedVector* CollectDialogSerials() {
    auto* serials = new SortedVector;
    serials->Init(kVectorNotOwning);
    EnterNoSwitch();
    for (int32_t i = 0; i < CountFileSelectionDialogs(); ++i) {
        serials->Append(reinterpret_cast<void*>(intptr_t(FileSelectionDialogAt(i)->GetId())));
    }
    LeaveNoSwitch();
    return serials;
}

void FreeSerials(SortedVector* serials) {
    serials->FreeArray();
    delete serials;
}

WindowSerialId SerialAt(const SortedVector* serials, int32_t index) {
    return static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serials->GetAt(index)));
}

// Unlocks the dialog unless it closed meanwhile.
void UnlockIfOpen(FileSelectionDialog* dialog, WindowSerialId id) {
    if (FindFileSelectionDialog(id) == dialog) UnlockWindowBySerial(id);
}

// A release asks the windows that show a listing it takes to save their
// state and close: a dialog lets go of its directory instead and ignores
// the close while its notice is open.
int SaveAndCloseDialogOrWindow(int32_t serial, const RcString& key) {
    if (!FindFileSelectionDialog(serial))
        return g_SaveAndCloseOtherWindow ? g_SaveAndCloseOtherWindow(serial, key) : -1;
    FileSelectionDialog* dialog = LockFileSelectionDialog(serial);
    if (!dialog) return -1;
    const int saved = dialog->SaveState(key);
    dialog->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
    UnlockIfOpen(dialog, serial);
    // A close ends the window's handling (3000); the release goes on.
    SetTaskError(0);
    return saved ? 1 : 0;
}

void ReloadDialogTask(void* serial) {
    const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serial));
    FileSelectionDialog* dialog = LockFileSelectionDialog(id);
    if (!dialog) return;
    dialog->ReloadAfterRelease();
    UnlockIfOpen(dialog, id);
}

}  // namespace

void CreateFileSelectionDialogList() {
    if (g_Dialogs) return;
    g_Dialogs = new SortedVector;
    g_Dialogs->Init(kVectorNotOwning, CompareDialogsBySerial, 0);
    g_SaveAndCloseOtherWindow = g_ListingHooks.saveAndCloseWindow;
    g_ListingHooks.saveAndCloseWindow = SaveAndCloseDialogOrWindow;
}

void DestroyFileSelectionDialogList() {
    if (!g_Dialogs) return;
    if (g_ListingHooks.saveAndCloseWindow == SaveAndCloseDialogOrWindow)
        g_ListingHooks.saveAndCloseWindow = g_SaveAndCloseOtherWindow;
    g_SaveAndCloseOtherWindow = nullptr;
    g_Dialogs->FreeArray();
    delete g_Dialogs;
    g_Dialogs = nullptr;
}

void AddFileSelectionDialog(FileSelectionDialog* dialog) {
    if (!g_Dialogs) CreateFileSelectionDialogList();
    dialog->NoteDriveGeneration(DriveGeneration());
    g_Dialogs->Insert(dialog);
}

void RemoveFileSelectionDialog(FileSelectionDialog* dialog) {
    if (g_Dialogs) g_Dialogs->Remove(dialog);
}

int32_t CountFileSelectionDialogs() { return g_Dialogs ? g_Dialogs->Count() : 0; }

FileSelectionDialog* FileSelectionDialogAt(int32_t index) {
    return g_Dialogs ? static_cast<FileSelectionDialog*>(g_Dialogs->GetAt(index)) : nullptr;
}

FileSelectionDialog* FindFileSelectionDialog(WindowSerialId id) {
    if (!g_Dialogs) return nullptr;
    EnterNoSwitch();
    auto* dialog = static_cast<FileSelectionDialog*>(g_Dialogs->Search(CompareDialogSerialKey, &id));
    LeaveNoSwitch();
    return dialog;
}

FileSelectionDialog* LockFileSelectionDialog(WindowSerialId id) {
    if (!FindFileSelectionDialog(id) || !LockWindowBySerial(id)) return nullptr;
    FileSelectionDialog* dialog = FindFileSelectionDialog(id);
    if (!dialog) UnlockWindowBySerial(id);
    return dialog;
}

void ReleaseDialogsOnPath(const RcString& root) {
    AutoString parent(GetDirPart(root));
    if (parent->IsEmpty()) parent.Get().Assign(AutoString(GetDefaultDriveRoot()));
    SortedVector* serials = CollectDialogSerials();
    for (int32_t i = 0; i < serials->Count(); ++i) {
        const WindowSerialId id = SerialAt(serials, i);
        FileSelectionDialog* dialog = LockFileSelectionDialog(id);
        if (!dialog) continue;
        const DirectoryHolder& holder = dialog->Holder();
        if (holder.listing && holder.fileSystem && RootLiesAtOrBelow(holder.fileSystem->RootPath().CStr(), root.CStr())) {
            dialog->ChangeDirectory(parent);
            if (FindFileSelectionDialog(id) == dialog) ApplyDirectoryRow(*dialog);
        }
        SetTaskError(0);
        UnlockIfOpen(dialog, id);
    }
    FreeSerials(serials);
}

void RefreshDialogsAfterDriveScan() {
    const uint32_t generation = DriveGeneration();
    SortedVector* serials = CollectDialogSerials();
    for (int32_t i = 0; i < serials->Count(); ++i) {
        const WindowSerialId id = SerialAt(serials, i);
        FileSelectionDialog* dialog = LockFileSelectionDialog(id);
        if (!dialog) continue;
        if (dialog->BarDriveGeneration() != generation && !dialog->IsReloadPending()) {
            dialog->NoteDriveGeneration(generation);
            dialog->Relayout();
        }
        SetTaskError(0);
        UnlockIfOpen(dialog, id);
    }
    FreeSerials(serials);
}

void StartReloadDialogTask(int32_t serialId) {
    CreateTask(ReloadDialogTask, reinterpret_cast<void*>(intptr_t(serialId)), kTaskOrdinary);
}
