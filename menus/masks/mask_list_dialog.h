#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/lists/list_box.h"
#include "ui/lists/multi_select_list.h"
#include "ui/window/window_base.h"
// The dialog that picks masks from the program-wide file-mask list, adds a
// typed mask to it and deletes masks from it. It chooses one mask (a list
// whose current row is the choice) or several (a list with marks). Every
// open copy (one per task) joins a ring, and a change of the list made in
// one of them shows in all of them at once, each keeping its marks on the
// right rows.

class MaskListDialog;
struct CountedList;

enum class MaskChoice : int32_t { kSingle, kMultiple };

// The ring's head (dialog null) and each dialog's place in it.
struct MaskDialogLink {
    MaskDialogLink* prev;
    MaskDialogLink* next;
    MaskListDialog* dialog;
};
extern MaskDialogLink g_OpenMaskDialogs;
int32_t CountOpenMaskDialogs();

// One byte per mask of the list: the mark, and the pending state a dragged
// range shows until it is made final.
class MaskMarks {
public:
    static constexpr uint8_t kMarked = 1;
    static constexpr uint8_t kPendingUnmark = 2;
    static constexpr uint8_t kPendingMark = 4;

    MaskMarks() : bytes_(nullptr), count_(0) {}
    ~MaskMarks() { delete[] bytes_; }
    MaskMarks(const MaskMarks&) = delete;
    MaskMarks& operator=(const MaskMarks&) = delete;

    // count unmarked bytes.
    void Reset(int32_t count);
    // No marks any more (a cancelled dialog chooses nothing).
    void Drop();
    bool Exist() const { return bytes_ != nullptr; }
    int32_t Count() const { return count_; }
    // The array made anew one byte longer or shorter.
    void InsertAt(int32_t index);
    void RemoveAt(int32_t index);

    bool IsShownMarked(int32_t index) const;
    bool IsMarked(int32_t index) const { return Valid(index) && (bytes_[index] & kMarked) != 0; }
    bool AnyMarked() const;
    // A pending state; the same state again on a byte undoes it.
    void TogglePending(int32_t index, bool state);
    // Final state, pending states cleared.
    void Set(int32_t index, bool state);

private:
    bool Valid(int32_t index) const { return index >= 0 && index < count_; }
    uint8_t* bytes_;
    int32_t count_;
};

// The single-choice list: the current row is the choice; making a row
// current puts its mask into the edit field.
class MaskChoiceList : public ListBox {
public:
    MaskChoiceList(int32_t left, int32_t top, int32_t right, int32_t bottom, MaskListDialog* owner, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    void OnCurrentChanged() override;

private:
    MaskListDialog* dialog_;
};

// The multiple-choice list: its marks are the dialog's mark bytes; it keeps
// Enter for itself.
class MaskMarkList : public MultiSelectListBox {
public:
    MaskMarkList(int32_t left, int32_t top, int32_t right, int32_t bottom, MaskListDialog* owner, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    bool IsMarked(int32_t item) override;
    void SetMarks(int32_t first, int32_t last, bool state) override;
    void OnMarksChanged(int32_t first, int32_t last, bool state) override;
    bool WantsKey(int32_t key) override;
    void RedrawMaskRows(int32_t first, int32_t last) { RedrawItems(first, last); }

private:
    MaskListDialog* dialog_;
};

class MaskListDialog : public WindowBase {
public:
    // Opens the dialog over the owner (whose lock the caller holds) and
    // returns when it has closed: a new vector of the chosen masks (owning
    // its strings, in list order; empty when nothing was marked), or null
    // when it was cancelled. Free it with ClearStringVector and delete.
    static SortedVector* Run(WindowBase* owner, MaskChoice mode);
    ~MaskListDialog() override;

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int OnEvent(const ControlEvent& event) override;

    MaskChoice GetMode() const { return mode_; }
    MaskMarks& Marks() { return marks_; }
    ListBox* GetList() const { return list_; }
    // The row of a mask: icon and text.
    void FillItem(int32_t item, ListItem* out) const;
    // The single-choice list's current mask into the edit field.
    void ShowCurrentMask();

    // What every open dialog is told, the changing one too, with the
    // others locked: a mask joined the list at index; the mask at index is
    // about to leave it (its row width taken) and has left it.
    void OnMaskInserted(int32_t index);
    void NoteRemovedWidth(int32_t index);
    void OnMaskRemoved(int32_t index);

    // What the popup's delete entry does once chosen: with the current row
    // marked every marked mask goes, else the mask that was current when
    // the popup opened (found again by its value: the list may have
    // changed meanwhile) is made current and goes.
    void DeleteChosenInPopup(const RcString& currentMask);

private:
    MaskListDialog(WindowBase* owner, MaskChoice mode, SortedVector** result, TaskLock* creatorLock);
    // The typed mask added to the list (and marked in multiple choice); false
    // when it was refused.
    bool AddTypedMask();
    void ChooseTyped();
    void OnListEvent(const ControlEvent& event);
    void DeleteFromPopup();
    void DeleteMaskAt(int32_t index);
    void DeleteMarkedMasks();
    // The dialog closes: cancelled (no result) or with a result.
    void Cancel();
    void CloseWith(SortedVector* result);
    void CloseWithMarks();

    MaskDialogLink ringLink_;
    SortedVector** result_;
    MaskChoice mode_;
    TaskLock* creatorLock_;
    MaskMarks marks_;
    ListBox* list_;
    int32_t listTop_, listCurrent_, listOffset_;
    int32_t removedWidth_;
    RcString editText_;
    bool layingOut_;
};

// The lock rule of a change of the list: every other open dialog's window
// lock and then g_FileMaskLock taken once all of them are free (yielding as
// waiting meanwhile); released together.
void LockOtherMaskDialogs(MaskListDialog* self);
void UnlockOtherMaskDialogs(MaskListDialog* self);

// The edit fields' mask chooser: the chosen masks as a line list.
int ChooseFileMasks(WindowBase* window, const RcString& start, bool multiple, CountedList** masks);

// Control ids and texts.
constexpr int32_t kMaskCancelId = 0;
constexpr int32_t kMaskListId = 1;
constexpr int32_t kMaskFieldId = 2;
constexpr int32_t kMaskAddId = 3;
constexpr int32_t kMaskOkId = 4;
constexpr int kTextMaskDialogTitle = 1521;
constexpr int kTextMaskDialogActivity = 1522;
constexpr int kTextMaskAdd = 1523;
constexpr int kTextMaskPopup = 1331;
constexpr int32_t kIconMaskDialog = 9031;
