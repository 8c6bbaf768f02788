// The cells of the main menu window as the commands see them: which tree
// entry a cell or a drop area stands for, which drive a button shows, and
// the steps after the tree changed.
#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "menus/main_menu/commands/main_menu_commands_internal.h"
#include "menus/main_menu/tree/main_menu_tree.h"

namespace {

// Where a drive root starts in a drive's display name (after its kind
// character), and its length ("X:").
constexpr int32_t kRootStart = 1;
constexpr int32_t kRootLength = 2;

}  // namespace

int32_t CellEntry(const MainMenuWindow& window, int32_t cell) {
    if (!window.cells_ || cell < 0 || cell >= window.cellCount_) return kEmptyCell;
    return window.cells_[cell];
}

int32_t CellTarget(const MainMenuWindow& window, int32_t cell) {
    const int32_t entry = CellEntry(window, cell);
    if (entry == kRootCell || entry == kUpCell) return window.currentFolder_;
    return entry;
}

int32_t CellOfDropArea(const MainMenuWindow& window, int32_t areaId) {
    if (areaId == kSpaceAfterCellsId) return window.cellCount_;
    const HitArea* area = window.DropAreas().FindById(areaId);
    if (!area || areaId < kFirstCellTipId || window.cellWidth_ <= 0 || area->left < window.cellsLeft_) return -1;
    const int32_t column = (area->left - window.cellsLeft_) / window.cellWidth_;
    return column < window.cellsShown_ ? window.firstCell_ + column : -1;
}

RcString DriveRootOfButton(const MainMenuWindow& window, int32_t button) {
    const RcString* name = window.DriveNameAt(button);
    if (!name || name->GetLength() < kRootStart + kRootLength) {
        RcString none;
        none.InitCopy(SharedEmptyText());
        return none;
    }
    return name->Mid(kRootStart, kRootLength);
}

void MakeFolderCurrent(MainMenuWindow* window, int32_t folder) {
    window->currentFolder_ = folder;
    window->firstCell_ = 0;
    window->Relayout();
}

void AfterTreeChange(MainMenuWindow* window) {
    NoteConfigChange();
    window->Relayout();
}

void RemoveTreeEntry(MainMenuWindow* window, int32_t index) {
    MainMenuTree& tree = *g_MainMenuTree;
    if (index < 0 || index >= tree.Count()) return;
    if (index > 0 && tree.IsInSubtree(index, window->currentFolder_)) window->currentFolder_ = tree.ParentIndex(index);
    TreeChange change(window);
    tree.RemoveEntry(index);
}

TreeChange::TreeChange(MainMenuWindow* window) : window_(window), current_(g_MainMenuTree->At(window->currentFolder_)) {
    g_MainMenuTree->lock.Lock();
}

TreeChange::~TreeChange() {
    g_MainMenuTree->lock.Unlock();
    const int32_t kept = g_MainMenuTree->IndexOf(current_);
    window_->currentFolder_ = kept < 0 ? 0 : kept;
}
