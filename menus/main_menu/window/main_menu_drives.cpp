#include "app/icons/icon_store.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_table.h"
#include "fs/drives/drive_texts.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "windows/filewindow/file_window_list.h"

// The drive buttons: the drive list by the settings' drive set for buttons,
// and the background task that follows the drive table.

namespace {

// Settings word of the drives that get buttons of their own.
constexpr int kButtonDriveSetWord = 6;

char LetterOf(const RcString& displayName) { return displayName.GetLength() > 1 ? displayName.CStr()[1] : 0; }

}  // namespace

void MainMenuWindow::FreeDriveList() {
    for (int32_t i = driveNames_.Count() - 1; i >= 0; --i) DeleteString(static_cast<RcString*>(driveNames_.GetAt(i)));
    driveNames_.FreeNodes();
    driveNames_.Init();
    delete[] driveIcons_;
    driveIcons_ = nullptr;
}

void MainMenuWindow::RefreshDrives(bool firstBuild) {
    if (!firstBuild) {
        UpdateTaskbarDriveIcons();
        BuildMenus();
    }
    SortedVector* names = GetDriveDisplayNames();
    if (!names) return;
    SortedVector excluded;
    excluded.Init(0);
    FilterDriveList(names, &excluded, kButtonDriveSetWord);
    const bool extra = excluded.Count() > 0;
    ClearStringVector(&excluded);

    const int32_t count = names->Count();
    auto* icons = new int32_t[count > 0 ? count : 1];
    for (int32_t i = 0; i < count; ++i) {
        const char letter = LetterOf(*static_cast<RcString*>(names->GetAt(i)));
        const int32_t id = DriveIconId(letter);
        icons[i] = id > 0 ? id : kDefaultDriveIconId;
    }
    const bool sameButtons = !firstBuild && count == driveNames_.Count() && extra == extraDriveButton_;
    // Which buttons changed, by name or icon, while their number stays.
    bool* changed = sameButtons ? new bool[count > 0 ? count : 1] : nullptr;
    for (int32_t i = 0; changed && i < count; ++i) {
        const RcString* old = DriveNameAt(i);
        changed[i] = !old || !old->Equals(*static_cast<RcString*>(names->GetAt(i))) || icons[i] != driveIcons_[i];
    }
    FreeDriveList();
    for (int32_t i = 0; i < count; ++i) driveNames_.InsertAt(names->GetAt(i), i);
    names->flags |= kVectorNotOwning;
    ClearStringVector(names);
    delete names;
    driveIcons_ = icons;
    extraDriveButton_ = extra;
    if (firstBuild) return;
    if (!sameButtons) {
        Relayout();
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (changed[i]) DrawDriveButton(i, false);
    delete[] changed;
}

void MainMenuDriveWatchTask(void* argument) {
    auto* window = static_cast<MainMenuWindow*>(argument);
    uint32_t seen = DriveGeneration();
    while (!window->driveTaskStop_) {
        if (DriveGeneration() != seen && !window->Lock().IsHeldByOther()) {
            seen = DriveGeneration();
            window->Lock().Lock();
            window->RefreshDrives(false);
            window->Lock().Unlock();
            RefreshChangedFileWindows();
            continue;
        }
        YieldWaiting();
    }
    window->driveTaskRunning_ = false;
}

void MainMenuWindow::StartDriveWatch() {
    driveTaskStop_ = false;
    driveTaskRunning_ = true;
    // A background task: the end of the program does not wait for it, the
    // window's destructor stops it.
    CreateTask(MainMenuDriveWatchTask, this, kTaskBackground);
}

void MainMenuWindow::StopDriveWatch() {
    driveTaskStop_ = true;
    while (driveTaskRunning_) YieldWaiting();
}
