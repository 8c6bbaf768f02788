/*
 * Fills the table of function pointers that file windows call with plain defaults, and keeps one
 * builder per window type. A static object runs the reset at program start, so the entries can be
 * called without a null check afterwards. The default createWindow looks up the type's builder,
 * which SetFileWindowBuilder puts in. Builders must be registered after a reset, since each reset
 * drops them.
 */
#include "windows/filewindow/file_window_work.h"

#include "ui/input/drag_item.h"
#include "windows/filewindow/directory_window.h"
#include "windows/filewindow/file_window.h"

FileWindowWork g_FileWindowWork;

namespace {

void NoMenus(FileWindow&) {}
void NoMenuCommand(FileWindow&, int32_t) {}
void DriveBarDropOnly(FileWindow& window, DragItem* item) {
    if (item->target == kDriveBarControlId) window.GetHolder().OnDriveBarDrop(item);
}
int NoKey(FileWindow&, int32_t) { return 0; }
void NoMouse(FileWindow&, const ControlEvent&) {}
void NoPlace(WindowDescription&) {}
void NothingForAll() {}
void NoOtherCycleWindows(SortedVector*) {}
WindowBase* BuildDirectoryWindow(const WindowDescription& description) { return new DirectoryWindow(description); }

// Window types 1 to 6 by index.
constexpr int32_t kBuilderSlots = 7;
FileWindowBuilder g_Builders[kBuilderSlots] = {};

WindowBase* BuildRegisteredType(const WindowDescription& description) {
    // The type indexes the array directly, so one outside 0 to 6 gives null, just as an empty slot
    // does.
    if (description.type < 0 || description.type >= kBuilderSlots) return nullptr;
    const FileWindowBuilder builder = g_Builders[description.type];
    return builder ? builder(description) : nullptr;
}

}  // namespace

void ResetFileWindowWork() {
    g_FileWindowWork.rebuildMenus = NoMenus;
    g_FileWindowWork.menuCommand = NoMenuCommand;
    g_FileWindowWork.drop = DriveBarDropOnly;
    g_FileWindowWork.listKey = NoKey;
    g_FileWindowWork.listMouse = NoMouse;
    g_FileWindowWork.statusLine = NoMouse;
    g_FileWindowWork.placeNewWindow = NoPlace;
    g_FileWindowWork.relayoutAllWindows = NothingForAll;
    g_FileWindowWork.rememberPositions = NothingForAll;
    g_FileWindowWork.createWindow = BuildRegisteredType;
    for (FileWindowBuilder& builder : g_Builders) builder = nullptr;
    g_Builders[kDirectoryWindow] = BuildDirectoryWindow;
    g_FileWindowWork.collectCycleWindowIds = NoOtherCycleWindows;
}

void SetFileWindowBuilder(int32_t windowType, FileWindowBuilder builder) {
    // Type 0 is refused although it has a slot, so that slot stays null. Types outside 1 to 6 are
    // ignored without an error.
    if (windowType > 0 && windowType < kBuilderSlots) g_Builders[windowType] = builder;
}

namespace {
struct DefaultsAtStart {
    DefaultsAtStart() { ResetFileWindowWork(); }
} g_DefaultsAtStart;
}  // namespace
