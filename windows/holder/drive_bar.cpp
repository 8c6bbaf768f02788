#include "windows/holder/drive_bar.h"

#include "foundation/tasks/task_error.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "windows/holder/directory_holder.h"
#include "windows/holder/drive_keys.h"

namespace {

// Left press, right click and right drag; the left press is taken as a
// drag so that it acts at once.
constexpr uint32_t kLeftPress = kActionDrag;
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr uint32_t kDriveBarActions = kLeftPress | kRightClick | kRightDrag;
// The tab buttons take left and right clicks; a right click is no help.
constexpr uint32_t kTabButtonFlags = kActionClick | kRightClick;

}  // namespace

DriveBar::DriveBar(int32_t x, int32_t y, int32_t pageRight, int32_t pageBottom, WindowBase* owner,
                   const RcString& names, int32_t selected, DirectoryHolder* holder)
    : TabStrip(x, y, pageRight, pageBottom, owner, kDriveBarControlId, names, selected, kNoHelpContext,
               kTabButtonFlags),
      holder_(holder) {
    SetRightClickMeansHelp(false);
    holder_->driveBar = this;
}

DriveBar::~DriveBar() {
    if (holder_ && holder_->driveBar == this) holder_->driveBar = nullptr;
}

void DriveBar::HitTest(ControlHit* hit) {
    hit->part = TabAt(hit->x - hit->controlLeft);
    hit->actions = kDriveBarActions;
}

void DriveBar::TrackMouse(ControlHit* hit) {
    if (!holder_) {
        ReleaseInputLoop();
        return;
    }
    int32_t tab = hit->part;
    if (hit->actions == kRightClick) tab += kDriveTabRightClick;
    if (hit->actions == kRightDrag) tab += kDriveTabDrag;
    ReleaseInputLoop();
    // The holder's menus let other tasks run, which may lay the window out
    // and delete this bar: nothing of it is touched afterwards.
    DirectoryHolder* holder = holder_;
    holder->OnDriveTab(tab);
    SetTaskError(0);
}

void DriveBar::OnKey(int32_t key) {
    if (!holder_ || DriveOfDriveKey(key) < 0) {
        TabStrip::OnKey(key);
        return;
    }
    ReleaseInputLoop();
    DirectoryHolder* holder = holder_;
    holder->HandleDriveKey(key);
    SetTaskError(0);
}

bool DriveBar::WantsKey(int32_t key) {
    return key == kKeyAltLeft || key == kKeyAltRight || (holder_ && holder_->IsPresentDriveKey(key));
}

void DriveBar::Select(int32_t index) {
    if (!holder_ || index < 0 || index >= GetTabCount()) return;
    DirectoryHolder* holder = holder_;
    holder->OnDriveTab(index);
}

void DriveBar::OnDrop(DragItem* item) {
    if (!holder_) return;
    DirectoryHolder* holder = holder_;
    holder->DropOnDriveTab(TabAt(item->x), item);
}
