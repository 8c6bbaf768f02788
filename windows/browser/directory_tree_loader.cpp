#include "windows/browser/directory_tree_loader.h"

#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "ui/boxes/error_box.h"
#include "ui/window/window_list.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/browser_walk.h"
#include "windows/browser/directory_browser_dialog.h"

namespace {

// The message about a start directory that cannot be read, and its button.
constexpr int kTextUnreadableStart = 648;
constexpr int kTextMovingToDefaultRoot = 649;
constexpr int kTextSentenceEnd = 95;
constexpr int kTextOk = 1;

// What one run of the loader reads, copied from the dialog so that the
// dialog may change its own while the walk goes on.
class LoaderParameters {
public:
    LoaderParameters() {
        request_.startPath.InitCopy(SharedEmptyText());
        InitNameLists(&mask_);
        request_.mask = &mask_;
    }
    ~LoaderParameters() {
        request_.startPath.Release();
        ReleaseNameLists(&mask_);
    }
    LoaderParameters(const LoaderParameters&) = delete;
    LoaderParameters& operator=(const LoaderParameters&) = delete;

    // Takes the dialog's start path, list flags, mask and option, and
    // publishes the restart flag, which is cleared.
    void TakeFrom(DirectoryBrowserDialog* dialog, bool* restart) {
        request_.startPath.Assign(*dialog->startPath_);
        request_.listDirectories = dialog->listDirectories_;
        request_.listFiles = dialog->listFiles_;
        request_.listContainers = dialog->listContainers_;
        request_.directoriesOnly = dialog->directoriesOnly_;
        CopyNameLists(&mask_, &dialog->nameLists_);
        *restart = false;
        dialog->loaderRestart_ = restart;
    }
    const BrowserWalkRequest& Request() const { return request_; }

private:
    BrowserWalkRequest request_ = {};
    NameLists mask_;
};

// The same path whatever the case and a final '\' ("C:\" is "C:").
bool SamePath(const RcString& a, const RcString& b) {
    AutoString x(RcString{});
    x->InitCopy(a);
    AutoString y(RcString{});
    y->InitCopy(b);
    TrimPathText(x.Get());
    TrimPathText(y.Get());
    return CompareNamesNoCase(x.CStr(), y.CStr(), false) == 0;
}

// The dialog locked by the loader, or null when it has gone: the lock is
// waited for by serial id, since its holder may close the dialog.
DirectoryBrowserDialog* LockDialog(WindowSerialId id) {
    return static_cast<DirectoryBrowserDialog*>(LockWindowBySerial(id));
}

// The rows of a finished walk become the dialog's, searched by key and
// shown through the filter.
void HandOverRows(DirectoryBrowserDialog* dialog, SortedVector* rows) {
    ClearBrowserItems(&dialog->allItems_);
    dialog->allItems_ = *rows;
    rows->items = nullptr;
    rows->count = rows->capacity = 0;
    RankAndSortBrowserItems(&dialog->allItems_);
    dialog->loaded_ = true;
    dialog->ApplyFilter();
}

// The browse moves to the default root: the rows, the start path and its
// edit start afresh there.
void MoveToDefaultRoot(DirectoryBrowserDialog* dialog, const RcString& root) {
    dialog->shownItems_.FreeArray();
    ClearBrowserItems(&dialog->allItems_);
    dialog->first_ = -1;
    dialog->shownCount_ = 0;
    dialog->startPath_->Assign(root);
    dialog->startText_.Assign(root);
    if (dialog->FindControlById(kBrowserStartEditId)) dialog->SetEditTextById(kBrowserStartEditId, root);
    dialog->FocusControlById(kBrowserFilterEditId);
    if (dialog->list_) dialog->list_->ShowRowsFromTop(0);
}

// Text 648, the start path, text 649, the default root, text 95; OK.
void ReportUnreadableStart(const RcString& start, const RcString& root) {
    AutoString text(RcString{});
    text->InitCopy(GetText(kTextUnreadableStart));
    AppendStr(text.Get(), start);
    AppendStr(text.Get(), GetText(kTextMovingToDefaultRoot));
    AppendStr(text.Get(), root);
    AppendStr(text.Get(), GetText(kTextSentenceEnd));
    const int buttons[] = {kTextOk};
    ShowComposedErrorBox(kTextUnreadableStart, text->CStr(), buttons, 1);
}

}  // namespace

void DirectoryTreeLoader(void* argument) {
    auto* dialog = static_cast<DirectoryBrowserDialog*>(argument);
    const WindowSerialId id = dialog->GetId();
    // Read between listings; the dialog sets it for a restart or its end.
    bool restart = false;
    LoaderParameters parameters;
    parameters.TakeFrom(dialog, &restart);
    dialog->handOverLock_.UnlockForOwner();

    for (;;) {
        SortedVector rows;
        rows.Init(0, CompareBrowserItems, kBrowserItemsByKey);
        const BrowserWalkEnd end = WalkBrowserTree(parameters.Request(), &rows, &restart, nullptr);
        dialog = LockDialog(id);
        if (!dialog) {
            ClearBrowserItems(&rows);
            return;
        }
        if (!restart && end == BrowserWalkEnd::kStartUnreadable) {
            AutoString root(GetDefaultDriveRoot());
            if (SamePath(parameters.Request().startPath, root)) {
                // Nowhere left to go: the dialog closes without a result.
                dialog->loaderRestart_ = nullptr;
                dialog->result_->Assign(SharedEmptyText());
                dialog->Delete(1);
                return;
            }
            dialog->Lock().Unlock();
            ReportUnreadableStart(parameters.Request().startPath, root);
            dialog = LockDialog(id);
            if (!dialog) {
                ClearBrowserItems(&rows);
                return;
            }
            if (!restart) MoveToDefaultRoot(dialog, root);
        }
        if (restart || end != BrowserWalkEnd::kFinished) {
            // Once more, with what the dialog holds now.
            ClearBrowserItems(&rows);
            parameters.TakeFrom(dialog, &restart);
            dialog->Lock().Unlock();
            continue;
        }
        dialog->loaderRestart_ = nullptr;
        HandOverRows(dialog, &rows);
        dialog->Lock().Unlock();
        return;
    }
}
