/*
 * Finds the file or tree window standing at one screen side and activates it, or lets the user
 * choose a directory to open when there is none. ActivateWindowAtScreenSide gathers the placements
 * of both kinds of window, copies them into a plain array and lets FindSideWindow pick one against
 * the work area. Its effects on the system go through g_ScreenSideSeams, whose defaults are the
 * functions at the top.
 */
#include "windows/placement/screen_side.h"

#include <windows.h>

#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/placement/placement_records.h"
#include "windows/placement/placement_search.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

// The system character the activated window is given.
constexpr char kSideWindowKey = 'A';
// WM_SYSCHAR's flags: one repeat, Alt held.
constexpr LPARAM kSysCharFlags = 0x20000001;

RcString ChooseFromDriveMenu() { return ChooseDriveFromMenu(GetDriveMask()); }

void OpenShowDirectory(const RcString& path) {
    RunNewCommand(kCommandShowDirectory, path, g_DefaultWindowType, SharedEmptyText());
}

void ActivateWithKey(WindowSerialId id) {
    ActivateWindowBySerial(id, false);
    WindowBase* window = FindWindowBySerial(id);
    // The id is looked up after the activation, as the window may be gone or have no handle by
    // then.
    if (!window || !window->GetHandle()) return;
    SetForegroundWindow(window->GetHandle());
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(kSideWindowKey), MAPVK_VK_TO_VSC);
    // The scan code goes into bits 16 and up of the flags: scan code 0x1E gives 0x201E0001.
    PostMessageA(window->GetHandle(), WM_SYSCHAR, static_cast<WPARAM>(kSideWindowKey),
                 static_cast<LPARAM>(scan) << 16 | kSysCharFlags);
}

const ScreenSideSeams kSystemSeams = {ChooseFromDriveMenu, OpenShowDirectory, ActivateWithKey};

void ScreenSideTask(void* side) {
    // The side travels inside the pointer value itself, so the task has no memory to free.
    ActivateWindowAtScreenSide(static_cast<int32_t>(reinterpret_cast<intptr_t>(side)));
}

}  // namespace

ScreenSideSeams g_ScreenSideSeams = kSystemSeams;

void ResetScreenSideSeams() { g_ScreenSideSeams = kSystemSeams; }

void ActivateWindowAtScreenSide(int32_t side) {
    SortedVector list;
    InitPlacementList(&list, kCompareByPlace);
    CollectFileWindowPlacements(&list);
    CollectTreeWindowPlacements(&list);
    std::vector<PlacementRecord> records;
    // Records are copied by value because the list is cleared before the search, and the chosen
    // serial is read later still.
    for (int32_t i = 0; i < list.Count(); ++i) records.push_back(*static_cast<const PlacementRecord*>(list.GetAt(i)));
    ClearPlacementList(&list);
    const PlacementArea area = {g_WorkArea.left, g_WorkArea.top, g_WorkArea.width, g_WorkArea.height};
    const int32_t found = FindSideWindow(records.data(), static_cast<int32_t>(records.size()), side, area);
    if (found >= 0) {
        g_ScreenSideSeams.activateWindow(records[static_cast<size_t>(found)].serial);
        return;
    }
    AutoString directory(g_ScreenSideSeams.chooseDirectory());
    // An empty text means nothing was chosen, and no window opens.
    if (!directory->IsEmpty()) g_ScreenSideSeams.openDirectory(directory);
}

void StartActivateWindowAtScreenSide(int32_t side) {
    CreateTask(ScreenSideTask, reinterpret_cast<void*>(static_cast<intptr_t>(side)), kTaskOrdinary);
}
