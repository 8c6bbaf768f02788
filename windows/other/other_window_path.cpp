#include "windows/other/other_window_path.h"

#include "foundation/containers/sorted_vector.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/other/other_window_choice.h"
#include "windows/placement/placement_records.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

void AddMainMenuWindow(SortedVector* records) {
    MainMenuWindow* mainMenu = g_MainMenuWindow;
    if (!mainMenu) return;
    const WindowSerialId serial = mainMenu->GetId();
    WindowBase* locked = LockWindowBySerial(serial);
    if (!locked) return;
    PlacementRecord* record = MakePlacementRecord(*locked);
    record->serial = serial;
    records->Append(record);
    UnlockWindowBySerial(serial);
}

// The file windows of the current desktop and the main menu window, by
// their places in the screen order.
void CollectByScreenOrder(SortedVector* serials) {
    SortedVector records;
    InitPlacementList(&records, kCompareByScreenOrder);
    CollectFileWindowPlacements(&records);
    CollectTreeWindowPlacements(&records);
    AddMainMenuWindow(&records);
    records.Sort();
    for (int32_t i = 0; i < records.Count(); ++i) {
        auto* record = static_cast<PlacementRecord*>(records.GetAt(i));
        serials->Append(reinterpret_cast<void*>(static_cast<intptr_t>(record->serial)));
        delete record;
    }
    records.FreeArray();
}

const OtherWindowServices kDefaultServices = {CollectByScreenOrder};

// Windows that go while the search waits for their locks make it start
// again; a list that keeps naming windows that cannot be locked must not
// hold the caller for ever.
constexpr int kMostSearches = 16;

RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

// The main menu window keeps no selected drive: the first drive its strip
// shows stands for it.
RcString MainMenuDriveRoot(const MainMenuWindow& mainMenu) {
    const RcString* name = mainMenu.DriveNameAt(mainMenu.firstDrive_);
    const int32_t colon = name ? name->Find(0, ':') : -1;
    if (colon < 1) return CopyOf(SharedEmptyText());
    return name->Mid(colon - 1, 2);
}

RcString PathShownBy(WindowBase& window) {
    if (&window == g_MainMenuWindow) return MainMenuDriveRoot(*g_MainMenuWindow);
    AutoString title(window.GetTitleText());
    return ExtractPathFromTitle(title);
}

WindowSerialId ChooseOtherWindow(int32_t startingSerial) {
    SortedVector serials;
    serials.Init(kVectorNotOwning);
    g_OtherWindowServices.collect(&serials);
    const int32_t count = serials.Count();
    auto* ids = new int32_t[count > 0 ? count : 1];
    for (int32_t i = 0; i < count; ++i) ids[i] = static_cast<int32_t>(reinterpret_cast<intptr_t>(serials.GetAt(i)));
    const int32_t chosen = ChooseOtherWindowIndex(ids, count, startingSerial);
    const WindowSerialId serial = chosen == kNoOtherWindow ? kNoWindow : ids[chosen];
    delete[] ids;
    serials.FreeArray();
    return serial;
}

}  // namespace

OtherWindowServices g_OtherWindowServices = kDefaultServices;

void ResetOtherWindowServices() { g_OtherWindowServices = kDefaultServices; }

RcString GetOtherWindowPath(const RcString& defaultPath, int32_t startingSerial) {
    for (int search = 0; search < kMostSearches; ++search) {
        const WindowSerialId serial = ChooseOtherWindow(startingSerial);
        if (serial == kNoWindow) break;
        // Locking may wait; a window that went meanwhile starts the search
        // again among those left.
        WindowBase* window = LockWindowBySerial(serial);
        if (!window) continue;
        RcString path = PathShownBy(*window);
        UnlockWindowBySerial(serial);
        return path;
    }
    return CopyOf(defaultPath);
}
