/*
 * Carries out the actions that mark entries or change what a window displays. Marking goes through
 * the window's selection filter and ends in MarkMatching. A display change first copies the
 * description, then alters its filter and hands the copy to TakeDisplayFilterChange, which brings
 * the window into line. After each dialog or message the window's AfterNestedDialog is called, and
 * when it answers true the action ends without touching the window again.
 */
#include "windows/menubar/menu_actions.h"

#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "ui/boxes/message_box.h"
#include "ui/input/input_loop.h"
#include "windows/filewindow/file_window.h"
#include "windows/menubar/column_layout_edit.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_codes.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

constexpr int kTextOk = 1;
// A file set that marks tests directories as well as files.
constexpr int32_t kSelectionDirectoryMode = 3;

// A filter that frees itself when the scope ends.
class ScopedFilter {
public:
    ScopedFilter() { filter_.Init(); }
    ~ScopedFilter() { filter_.Destroy(); }
    // A copy would run Destroy at its end without an Init of its own, so copying is barred.
    ScopedFilter(const ScopedFilter&) = delete;
    ScopedFilter& operator=(const ScopedFilter&) = delete;
    FileFilter& Get() { return filter_; }

private:
    FileFilter filter_;
};

void ShowUnreadable(FileWindow& window, int textId) {
    BoxPlace place = DefaultBoxPlace();
    place.owner = &window;
    ShowMessage1(GetText(textId), GetText(kTextOk), place);
    // The answer can be dropped because the callers return at once without using the window
    // further.
    window.AfterNestedDialog(0);
}

// The menus, columns and rows follow a changed display filter; the
// settings set no longer goes by its name when the filter differs.
void TakeDisplayFilterChange(FileWindow& window, const WindowDescription& before) {
    // This comes before the menus are rebuilt, since their text is made from the set name and the
    // filter's names in the description.
    window.EditDescription().NoteFilterChange(before);
    window.RebuildMenus();
    window.ComputeColumns();
    window.Reload(SharedEmptyText());
}

int32_t NamedLayoutCount(int32_t type) {
    LockConfig();
    SortedVector* names = ListSetSections(LayoutSetPrefix(type), SharedEmptyText());
    // The lock covers only the listing. The vector belongs to this function, which empties it of
    // its strings before deleting it.
    UnlockConfig();
    const int32_t count = names->Count();
    ClearStringVector(names);
    delete names;
    return count;
}

void EditColumnLayout(FileWindow& window) {
    const WindowDescription before(window.GetDescription());
    ScopedFilter work;
    // The dialog edits a working copy, so the window's own filter stays as it is until an edited
    // layout is taken.
    work.Get().Assign(before.filter);
    const bool taken = EditColumnLayoutOf(&work.Get(), &window);
    // AfterNestedDialog stands first so that it runs even when the dialog was cancelled.
    if (window.AfterNestedDialog(0) || !taken) return;
    window.EditDescription().filter.Assign(work.Get());
    TakeDisplayFilterChange(window, before);
}

void LoadNamedDisplayHalf(FileWindow& window, const RcString& prefix, int32_t index, bool layout) {
    // The load writes straight into the description's filter, so the state to compare with must be
    // copied beforehand. The layout flag picks which half of the filter is loaded, and with it the
    // message for an unreadable set.
    const WindowDescription before(window.GetDescription());
    const int loaded = LoadNamedFilterHalf(prefix, index, window.EditDescription().filter, layout);
    if (loaded == kNamedSetGone) return;
    if (loaded == kNamedSetUnreadable) {
        ShowUnreadable(window, layout ? kTextLayoutUnreadable : kTextSelectionUnreadable);
        return;
    }
    TakeDisplayFilterChange(window, before);
}

}  // namespace

void SelectWithFileSet(FileWindow& window, DragItem* item) {
    ScopedFilter selection;
    // With a dropped item the filter stays as Init left it, and the dialog gets the item to start
    // from.
    if (!item) selection.Get().Assign(window.GetSelectionFilter());
    selection.Get().directoryMode = kSelectionDirectoryMode;
    const int32_t result =
        RunFileSetDialog(&selection.Get(), &window, item ? kFileSetOpenWithDrop : kFileSetOpenNormal, item);
    if (window.AfterNestedDialog(0) || result == kFileSetCancelled) return;
    window.GetSelectionFilter().Assign(selection.Get());
    // The dialog's result does double duty: other than cancelled, it is the mark value to set.
    window.MarkMatching(uint8_t(result));
    // A menu command has released the loop before coming here, so the count is tested before
    // releasing.
    if (g_InputLoopLock.count != 0) ReleaseInputLoop();
}

void EditDisplayFilterWithFileSet(FileWindow& window) {
    // The dialog is given the description's own filter, not a working copy, so the earlier state
    // must be saved before it opens.
    const WindowDescription before(window.GetDescription());
    const int32_t result = RunFileSetDialog(&window.EditDescription().filter, &window, kFileSetOpenNormal, nullptr);
    if (window.AfterNestedDialog(0) || result == kFileSetCancelled) return;
    TakeDisplayFilterChange(window, before);
}

void MarkByNamedSelection(FileWindow& window, int32_t index) {
    // The selection stays in the window's selection filter, so the next file-set dialog opened
    // without an item starts from it.
    const int loaded = LoadNamedFilterHalf(GetText(kTextSelectionSetPrefix), index, window.GetSelectionFilter(), false);
    if (loaded == kNamedSetGone) return;
    if (loaded == kNamedSetUnreadable) {
        ShowUnreadable(window, kTextSelectionUnreadable);
        return;
    }
    window.MarkMatching(1);
}

void ApplyLayoutChoice(FileWindow& window, int32_t choice) {
    // The layouts are counted under the same type prefix that LoadNamedDisplayHalf later uses, so
    // count and index refer to one list.
    const LayoutMenuChoice what = ClassifyLayoutMenuChoice(choice, NamedLayoutCount(window.GetType()));
    switch (what.kind) {
    case LayoutMenuChoiceKind::kColumnDialog: EditColumnLayout(window); return;
    case LayoutMenuChoiceKind::kNamedLayout:
        LoadNamedDisplayHalf(window, LayoutSetPrefix(window.GetType()), what.index, true);
        return;
    case LayoutMenuChoiceKind::kFileSetDialog: EditDisplayFilterWithFileSet(window); return;
    case LayoutMenuChoiceKind::kNamedSelection:
        LoadNamedDisplayHalf(window, GetText(kTextSelectionSetPrefix), what.index, false);
        return;
    }
}
