#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// The steps every operation's worker takes around its walk: the task's
// activity naming the run, the please-wait notice while the set is built,
// the totals line of a set, and at the end the progress window's removal
// and the dialog's fate.

class FileSet;
class FileSystem;
class InfoWindow;
class WindowBase;

// The start's operand: the text of the dialog's field normalised (its
// questions over the dialog) and the file system it leads to opened. An
// invalid path shows invalidTextId, one whose file system does not open
// the open failure; both give null with the dialog as it was, and so does a
// dialog that went meanwhile. normal receives the normalised path.
FileSystem* OpenOperandFileSystem(WindowBase* dialog, int32_t fieldId, uint32_t normalizeFlags,
                                  int32_t invalidTextId, int32_t invalidHelpContext, RcString* normal);

// Names the running operation (kind operation, its dialog, a text) for the
// conflict messages while it lives; puts the task's activity back after.
class OperationActivity {
public:
    OperationActivity(WindowSerialId dialog, int32_t nameTextId);
    ~OperationActivity();
    OperationActivity(const OperationActivity&) = delete;
    OperationActivity& operator=(const OperationActivity&) = delete;

private:
    uint32_t kind_ = 0;
    int32_t owner_ = 0;
    RcString* name_ = nullptr;
};

// The please-wait notice over the dialog, without button, while it lives.
class PleaseWaitNotice {
public:
    explicit PleaseWaitNotice(WindowBase* owner);
    ~PleaseWaitNotice() { Close(); }
    PleaseWaitNotice(const PleaseWaitNotice&) = delete;
    PleaseWaitNotice& operator=(const PleaseWaitNotice&) = delete;
    InfoWindow* Window() const { return window_; }
    void Close();

private:
    InfoWindow* window_;
    WindowSerialId id_;
};

// "12 files in 3 directories in all" ("1 file" without directories). New
// string.
[[nodiscard]] RcString DescribeSetTotals(int32_t files, int32_t directories);
// Whether the set holds more than was selected: its progress window then
// names the totals too.
bool SetExceedsSelection(const FileSet& set);
// Line 3 of a progress window: the lead of the totals line.
constexpr int32_t kTextTotalsLead = 299;

// Deletes the progress window once no question of another task is open
// over it.
void DestroyProgressWindow(WindowSerialId window);
// A run that ended (result 1) closes its dialog (the task then ends as
// cancelled, so nothing reports); any other result shows the dialog again
// as the user left it. The caller's task holds the dialog's lock (it runs
// in the dialog's event).
void EndOperationDialog(WindowSerialId dialog, int result);
