/*
 * Decides whether an operation on a path uses the marks of a file window, and of which one. A
 * wanted window that still shows the path is taken without asking; otherwise the window list
 * dialog decides, and its answers are translated into this function's own codes.
 */
#include "windows/windowlist/window_choice.h"

#include "foundation/tasks/tasks.h"
#include "ui/boxes/error_box.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/windowlist/window_list_dialog.h"

namespace {

constexpr int kTextWindowMovedOn = 566;
constexpr int kTextOk = 1;
constexpr int32_t kHideWindow = 1;

bool ShowsPath(WindowSerialId id, const RcString& path) {
    const FileWindow* window = FindFileWindowBySerial(id);
    return window && !window->IsViewClosed() && FileWindowShowsPath(*window, path);
}

// Stops at the first window with marks. The region keeps the list unchanged between the count and
// the access by index.
bool AnyMarksOnPath(const RcString& path) {
    bool marks = false;
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount() && !marks; ++i) {
        const FileWindow* window = FileWindowAt(i);
        const EntryCounters& counters = window->GetCounters();
        marks = !window->IsViewClosed() && FileWindowShowsPath(*window, path) &&
                counters.markedDirectories + counters.markedFiles > 0;
    }
    LeaveNoSwitch();
    return marks;
}

// The dialog's codes differ from those returned here: kPathRowChosen, which is -1, becomes 0,
// while cancelling becomes -1. *serial is written only together with the answer 1.
int AskTheUser(WindowBase* owner, int32_t preselected, const RcString& path, int32_t* serial) {
    int32_t choice = preselected;
    if (WindowListDialog::Run(path, &choice, owner) == kWindowListCancelled || choice == kNoWindowChosen) return -1;
    if (choice == kPathRowChosen) return 0;
    *serial = choice;
    return 1;
}

}  // namespace

int ChooseFileWindowForPath(WindowBase* owner, int32_t wantedId, const RcString& path, int32_t* serial) {
    if (wantedId >= 0) {
        if (ShowsPath(wantedId, path)) {
            *serial = wantedId;
            return 1;
        }
        // Hidden before the message appears; the dialog's Run restores the owner when it ends.
        if (owner) owner->Minimize(kHideWindow);
        ShowErrorBox1(kTextWindowMovedOn, kTextOk);
        return AskTheUser(owner, wantedId, path, serial);
    }
    if (!AnyMarksOnPath(path)) return 0;
    return AskTheUser(owner, kNoWindow, path, serial);
}
