#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
#include "windows/filewindow/file_window_list.h"
// The modal dialog that lets the user choose among the file windows that
// show one path: the first row stands for the path itself, then one row per
// window by instance number. While it is open it follows the file windows:
// whenever they open, close or are renumbered the rows are filled again and
// the current row stays on its window.

class WindowListDialog;

// The rows: the path, then the windows by their kind and number.
class WindowListBox : public ListBox {
public:
    WindowListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowListDialog* owner, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    void OnCurrentChanged() override;

private:
    WindowListDialog* dialog_;
};

// What Run answers.
constexpr int32_t kWindowListOpen = -1;
constexpr int32_t kWindowListChosen = 0;
constexpr int32_t kWindowListCancelled = 1;
// The caller's word after a choice of the path row, and after Cancel.
constexpr int32_t kPathRowChosen = -1;
constexpr int32_t kNoWindowChosen = 0;

class WindowListDialog : public WindowBase {
public:
    // Runs the dialog over the owner (may be null; when given, the caller
    // holds its lock, the owner is hidden meanwhile and its lock is the
    // caller's again afterwards) and returns when it has ended:
    // kWindowListChosen or kWindowListCancelled. *choice holds on entry the
    // serial id of the window whose row starts current, on exit the chosen
    // window's serial id, kPathRowChosen or kNoWindowChosen.
    static int32_t Run(const RcString& path, int32_t* choice, WindowBase* owner);

    ~WindowListDialog() override;
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;

    // For the rows.
    const RcString& GetPath() const { return path_; }
    int32_t WindowCount() const { return windows_.count; }
    int32_t TypeOfRow(int32_t row) const;
    // The serial id of a row's window; kPathRowChosen for the path row.
    WindowSerialId IdOfRow(int32_t row) const;
    // The current row moved: the next fill keeps it on its window.
    void FollowCurrentRow();
    WindowListBox* GetList() const { return list_; }

    // Lists the windows on the path anew (under the dialog's lock).
    void Fill();
    bool IsOutOfDate() const { return generation_ != g_FileWindowChanges; }

private:
    WindowListDialog(const RcString& path, int32_t* choice, WindowBase* owner, int32_t* result);
    void Choose();
    void Finish(int32_t choice, int32_t result);

    WindowListBox* list_;
    int32_t savedTop_, savedCurrent_, savedOffset_;
    int32_t generation_;
    int32_t* result_;
    int32_t* choice_;
    RcString path_;
    WindowSerialId wantedId_;
    WindowsOnPath windows_;
};

// The text and icon of a window's row: its kind, and with more than one
// window its number. New string.
[[nodiscard]] RcString WindowListRowText(int32_t windowType, int32_t number, bool numbered);
int32_t WindowListRowIcon(int32_t windowType);

// Where the dialog learns the windows on its path. Tests replace it.
struct WindowListSource {
    WindowsOnPath (*listWindows)(const RcString& path, WindowSerialId wanted);
};
extern WindowListSource g_WindowListSource;
void ResetWindowListSource();

// Control ids and texts of the dialog.
constexpr int32_t kWindowListCancelId = 0;
constexpr int32_t kWindowListId = 1;
constexpr int32_t kWindowListOkId = 2;
constexpr int kTextPathRow = 259;
constexpr int kTextWindowListTitle = 589;
constexpr int kTextWindowListActivity = 590;
constexpr int32_t kWindowListHelpContext = static_cast<int32_t>(0xA5AC682Bu);
