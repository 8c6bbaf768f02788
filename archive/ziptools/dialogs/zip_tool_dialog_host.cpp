/*
 * Carries out a ZIP tool run's requests to the user through windows tied to the dialog that
 * started it. That dialog may vanish during the run, so it is kept as a pointer plus serial id,
 * and methods that touch it first check that the id still finds the same window. The progress
 * window is known by its id alone, kNoWindow while there is none.
 */
#include "archive/ziptools/dialogs/zip_tool_dialog_host.h"

#include "archive/ziptools/dialogs/insert_disk_dialog.h"
#include "archive/ziptools/dialogs/span_progress_dialog.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

// Where the user left the last disk prompt; the next one opens there.
int32_t g_PromptX = kCentredPosition;
int32_t g_PromptY = kCentredPosition;

}  // namespace

ZipToolDialogHost::ZipToolDialogHost(WindowBase* dialog)
    : dialog_(dialog), dialogId_(dialog->GetId()), progress_(kNoWindow) {}

ZipToolDialogHost::~ZipToolDialogHost() { CloseProgress(); }

int ZipToolDialogHost::Ask(const UserQuestion& question) {
    QuestionButtonSet set;
    // Without a button set for the question, or without the dialog to place a box over, the
    // general AskUser takes over.
    if (!GetQuestionButtons(question, &set) || FindWindowBySerial(dialogId_) != dialog_) return AskUser(question);
    const RcString* labels[kMaxQuestionButtons];
    for (int i = 0; i < set.count; ++i) labels[i] = &GetText(set.textIds[i]);
    AutoString text(RcString{});
    text->InitCStr(question.text);
    const BoxPlace place = {dialog_, nullptr, nullptr, true, dialog_->GetHelpContext()};
    return AnswerOfButton(set, ShowMessageButtons(text, labels, set.count, place));
}

void ZipToolDialogHost::HideOwner() {
    if (FindWindowBySerial(dialogId_) == dialog_) dialog_->Minimize(0);
}

void ZipToolDialogHost::ShowOwner() {
    if (FindWindowBySerial(dialogId_) == dialog_) dialog_->Restore();
}

void ZipToolDialogHost::OpenProgress(ZipToolMode mode, const RcString& source, const RcString& target) {
    CloseProgress();
    if (FindWindowBySerial(dialogId_) != dialog_) return;
    auto* progress = new SpanProgressDialog(mode, source, target, dialog_, dialog_->GetTitle(), dialog_->GetIconId());
    // The id is stored before construction is finished, so CloseProgress can already find the
    // window.
    progress_ = progress->GetId();
    progress->FinishConstruction();
}

void ZipToolDialogHost::CloseProgress() {
    if (progress_ == kNoWindow) return;
    const WindowSerialId id = progress_;
    // Cleared before the deletion, so a repeated call, such as the destructor's, returns at once.
    progress_ = kNoWindow;
    if (WindowBase* progress = LockWindowBySerial(id)) progress->Delete(1);
}

int ZipToolDialogHost::CheckProgress(int64_t done, int64_t total) {
    // With no progress window there is nowhere to cancel, so the run goes on.
    if (progress_ == kNoWindow) return 1;
    return CheckSpanDisk(progress_, done, total);
}

bool ZipToolDialogHost::PromptForDisk(ZipToolMode mode, RcString& path, int32_t firstTextId, int32_t secondTextId) {
    CloseProgress();
    // False ends the run as if the user had declined.
    if (FindWindowBySerial(dialogId_) != dialog_) return false;
    return InsertDiskDialog::AskForDisk(mode, path, firstTextId, secondTextId, dialog_, &g_PromptX, &g_PromptY);
}
