/*
 * Supplies the steps around an operation's walk: opening the operand, naming the task's activity,
 * showing a notice, wording the totals and closing the windows at the end. Windows are found again
 * by serial id where they may have gone in the meantime, because an old pointer must not be used
 * then. OperationActivity and PleaseWaitNotice undo their work in their destructors, so their
 * scope sets how long they last.
 */
#include "operations/frame/operation_run.h"

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/file_set.h"
#include "fs/path_normalizer.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kTextOk = 1;
constexpr int32_t kTextFileOpenFailed = 162;
constexpr int32_t kTextPleaseWait = 202;
constexpr int32_t kTextOneFile = 171;
constexpr int32_t kTextFiles = 172;
constexpr int32_t kTextOneDirectory = 174;
constexpr int32_t kTextDirectories = 175;
constexpr int32_t kTextTotalsIn = 294;
constexpr int32_t kTextTotalsInAll = 295;

}  // namespace

FileSystem* OpenOperandFileSystem(WindowBase* dialog, int32_t fieldId, uint32_t normalizeFlags,
                                  int32_t invalidTextId, int32_t invalidHelpContext, RcString* normal) {
    // Taken before the normalising, during whose questions the dialog may go; the check below then
    // compares addresses without touching a dialog that no longer exists.
    const WindowSerialId id = dialog->GetId();
    AutoString typed(dialog->GetEditTextById(fieldId));
    *normal = NormalizePath(typed, normalizeFlags, dialog);
    SetTaskError(kErrNone);
    if (FindWindowBySerial(id) != dialog) return nullptr;
    if (!IsValidCompositePath(*normal)) {
        const BoxPlace place = {dialog, nullptr, nullptr, true, invalidHelpContext};
        ShowMessage1(GetText(invalidTextId), GetText(kTextOk), place);
        return nullptr;
    }
    FileSystem* fileSystem = OpenFileSystem(AutoString(GetContainerPart(*normal)), 0);
    if (!fileSystem) {
        // The box below tells of the failure, so the error code is cleared and not left for the
        // task.
        SetTaskError(kErrNone);
        const BoxPlace place = {dialog, nullptr, nullptr, true, kNoHelpContext};
        ShowMessage1(GetText(kTextFileOpenFailed), GetText(kTextOk), place);
    }
    return fileSystem;
}

OperationActivity::OperationActivity(WindowSerialId dialog, int32_t nameTextId) {
    GetTaskActivity(&kind_, &owner_, &name_);
    SetTaskActivity(kTaskOperation, dialog, NewStringCopy(GetText(nameTextId)));
}

// Puts back what the constructor found, so nested activities must end in reverse order.
OperationActivity::~OperationActivity() { SetTaskActivity(TaskKind(kind_), owner_, name_); }

PleaseWaitNotice::PleaseWaitNotice(WindowBase* owner)
    : window_(new InfoWindow(GetText(kTextPleaseWait), owner, false)), id_(window_->GetId()) {}

void PleaseWaitNotice::Close() {
    // The notice may already be gone, so the id must still lead to the same window. Clearing
    // window_ makes a second Close, such as the destructor's, do nothing.
    if (window_ && FindWindowBySerial(id_) == window_) window_->Delete(1);
    window_ = nullptr;
}

// Only a count of exactly 1 takes the singular, so 0 files takes the plural text; without
// directories the line ends after the files.
RcString DescribeSetTotals(int32_t files, int32_t directories) {
    RcString line = DecimalText(files);
    AppendStr(line, GetText(files == 1 ? kTextOneFile : kTextFiles));
    if (directories > 0) {
        AppendStr(line, GetText(kTextTotalsIn));
        AppendDecimal(line, directories);
        AppendStr(line, GetText(directories == 1 ? kTextOneDirectory : kTextDirectories));
        AppendStr(line, GetText(kTextTotalsInAll));
    }
    return line;
}

bool SetExceedsSelection(const FileSet& set) {
    return set.allFiles > set.topLevelFiles || set.allDirectories > set.topLevelDirectories;
}

// The window is looked up anew on each turn, since it may go during the yield; a null ends the
// wait, and the locking lookup is checked once more before deleting.
void DestroyProgressWindow(WindowSerialId id) {
    WindowBase* window;
    while ((window = FindWindowBySerial(id)) != nullptr && window->GetModalChild()) YieldWaiting();
    if ((window = LockWindowBySerial(id)) != nullptr) window->Delete(1);
}

void EndOperationDialog(WindowSerialId id, int result) {
    WindowBase* dialog = FindWindowBySerial(id);
    if (!dialog) return;
    if (result == 1) {
        dialog->Delete(1);
        SetTaskError(kErrCancelled);
        return;
    }
    // Back in front, so the user's keys reach it again.
    dialog->Restore();
    dialog->BringForward(false);
    dialog->NotifyActivated();
}
