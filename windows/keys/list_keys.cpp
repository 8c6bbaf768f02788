/*
 * Runs a key pressed in a file window's entry list. HandleListKey first looks the key up for the
 * window's type; RunListKey then carries out the row's action through a window method or a helper,
 * and the key counts as used whatever came of it. Without a row, the key goes to the item command
 * dispatcher with a KeyItem built from the window as it stands, and the dispatcher's answer is
 * passed back.
 */
#include "windows/keys/list_keys.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "fs/listing/dir_entry.h"
#include "ui/ui_upcalls.h"
#include "windows/filewindow/file_window.h"
#include "windows/keys/input_hand_over.h"
#include "windows/keys/keys_services.h"
#include "windows/keys/list_key_table.h"
#include "windows/keys/window_item.h"
#include "windows/listing/listing_actions.h"
#include "windows/menubar/menu_actions.h"

namespace {

// Passed as the all-entries flag of PutListingOnClipboard, so false limits the listing to the
// marked entries.
constexpr bool kMarkedEntriesOnly = false;
constexpr bool kChooseSeveral = true;

// The current entry in the window type the user picks; a file is offered
// as a container.
void OpenWithViewChoice(FileWindow& window) {
    const int32_t current = window.GetCurrentIndex();
    const DirEntry* entry = window.GetEntryAt(current);
    if (!entry) return;
    AutoString path(EntryFullPath(window, current));
    // A file "C:\a.zip" is passed on as "C:\a.zip:", the form in which a path names a container.
    if (!entry->IsDirectory()) AppendCStr(path.Get(), ":");
    OpenDirectoryWithViewChoice(path);
    window.AfterNestedDialog(0);
}

void OpenSecondWindow(FileWindow& window) {
    AutoString shown(window.GetFullPath());
    RunNewCommand(kCommandShowDirectory, shown, window.GetType(), SharedEmptyText());
}

void ShowCurrentContextMenu(FileWindow& window) { ShowRowContextMenu(window, window.GetCurrentIndex()); }

// Masks chosen from the mask list become the selection filter's only
// include patterns, and the entries matching them are marked or unmarked.
void MarkByChosenMasks(FileWindow& window, bool mark) {
    CountedList* masks = nullptr;
    const int chosen = g_UiUpcalls.chooseFileMasks(&window, SharedEmptyText(), kChooseSeveral, &masks);
    // The dialog may have filled the list before this check ends the action, so the list is
    // deleted on this way out too.
    if (window.AfterNestedDialog(0)) {
        DeleteLineListIfAny(masks);
        return;
    }
    // A cancelled dialog or an empty choice leaves the filter and the marks as they were.
    if (chosen && masks && masks->Count() > 0) {
        FileFilter& filter = window.GetSelectionFilter();
        filter.ResetSelection();
        filter.selectionText.Assign(SharedEmptyText());
        for (int32_t i = 0; i < masks->Count(); ++i)
            filter.nameLists.include.Insert(NewStringCopy(*static_cast<const RcString*>(masks->GetAt(i))));
        window.MarkMatching(mark ? 1 : 0);
    }
    DeleteLineListIfAny(masks);
}

void RunListKey(FileWindow& window, const ListKeyRow& row) {
    switch (row.action) {
    case ListKeyAction::kChooseMask: window.ChooseMask(); return;
    case ListKeyAction::kViewChoice: OpenWithViewChoice(window); return;
    case ListKeyAction::kSecondWindow: OpenSecondWindow(window); return;
    case ListKeyAction::kContextMenu: ShowCurrentContextMenu(window); return;
    case ListKeyAction::kCopyListing: PutListingOnClipboard(window, kMarkedEntriesOnly); return;
    case ListKeyAction::kMarkByMasks: MarkByChosenMasks(window, row.argument != 0); return;
    case ListKeyAction::kSelectWithFileSet: SelectWithFileSet(window, nullptr); return;
    case ListKeyAction::kEditDisplayFilter: EditDisplayFilterWithFileSet(window); return;
    case ListKeyAction::kBrowse: window.BrowseDirectory(); return;
    case ListKeyAction::kSort: window.SortByColumn(row.argument); return;
    }
}

// Keys that need entries do nothing in an empty list.
bool NeedsEntries(ListKeyAction action) {
    return action == ListKeyAction::kViewChoice || action == ListKeyAction::kContextMenu;
}

}  // namespace

int HandleListKey(FileWindow& window, int32_t keyCode) {
    if (const ListKeyRow* row = FindListKey(keyCode, window.GetType())) {
        // Answering 1 keeps the key from falling through to the item commands when the list is
        // empty.
        if (NeedsEntries(row->action) && window.GetEntryCount() == 0) return 1;
        if (!row->opensDialog) {
            RunListKey(window, *row);
            return 1;
        }
        // Lives until the return, so the hand-over covers the whole run of the action.
        const InputLoopHandOver handOver;
        RunListKey(window, *row);
        return 1;
    }
    // The ItemRef points at strings inside item, so item has to outlive the dispatch.
    const KeyItem item(window);
    return g_KeysServices.dispatchItemCommand(window.GetId(), keyCode, item.Ref());
}
