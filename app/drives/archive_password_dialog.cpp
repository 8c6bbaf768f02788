/*
 * Lets the user change the password and encryption flag that an open archive object keeps. Open
 * resolves the path to an archive, reads its present settings and builds the dialog, which then
 * owns the archive reference until its destructor. OnEvent sends OK and Enter through Accept,
 * which checks the input and writes it back. The archive is locked around each access, and each
 * Release(1) is called with the lock held.
 */
#include "app/drives/archive_password_dialog.h"

#include "app/drives/small_dialog_layout.h"
#include "archive/archive_file_system.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "ui/boxes/error_box.h"
#include "ui/controls/check_box.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_types.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextTitle = 1456;
constexpr int kTextEncrypt = 1457;
constexpr int32_t kFieldId = 1;
constexpr int32_t kEncryptId = 2;
constexpr int32_t kOkId = 3;
constexpr int32_t kCancelId = 0;
constexpr uint32_t kDialogStyle = kStyleNoMinimizeBox;
constexpr char kMaskCharacter = '*';
// A bit mask: one matching bit in the file system's kind is enough.
constexpr int32_t kPasswordKinds = kFsKindZip | kFsKindArj | kFsKindRar | kFsKindGzip;

// The cast is unchecked and relies on OpenPasswordArchive having let through just the kinds in
// kPasswordKinds.
ArchiveFileSystem* AsArchive(FileSystem* fileSystem) { return static_cast<ArchiveFileSystem*>(fileSystem); }

// The archive behind the path with a reference of its own, or null.
FileSystem* OpenPasswordArchive(const RcString& path) {
    FileSystem* opened = OpenFileSystem(path, kCreateNever);
    if (!opened) {
        // A path that cannot be opened is passed over silently, so the error left by the attempt
        // is cleared.
        SetTaskError(kErrNone);
        return nullptr;
    }
    opened->Lock();
    FileSystem* target = opened->GetTargetFileSystem();
    // The target gets its own reference before the opened file system is released, since that
    // release could otherwise take the target with it.
    target->AddRef();
    opened->Release(1);
    if (target->GetKind() & kPasswordKinds) return target;
    // Not an archive with a password: the reference just taken is given back.
    target->Lock();
    target->Release(1);
    return nullptr;
}

}  // namespace

int CheckArchivePassword(RcString* password, bool encrypt) {
    // Trimming changes the caller's string and comes before the test, so a field of blanks counts
    // as empty: with the flag it gives 1458, without it 0.
    TrimBlanks(*password);
    return encrypt && password->IsEmpty() ? kTextEncryptNeedsPassword : 0;
}

ArchivePasswordDialog::ArchivePasswordDialog(FileSystem* archive, const RcString& password, bool encrypt)
    : WindowBase(kCentredPosition, kCentredPosition, LayOutSmallDialog(&GetText(kTextEncrypt)).width,
                 LayOutSmallDialog(&GetText(kTextEncrypt)).height, &GetText(kTextTitle), kDialogStyle, kIconDialog,
                 kNoHelpContext, -1),
      archive_(archive) {
    // The base class needs the size before this body runs, so the layout is worked out there too;
    // the same text gives matching places for the controls.
    const SmallDialogLayout layout = LayOutSmallDialog(&GetText(kTextEncrypt));
    AddDialogField(this, layout, kFieldId, password)->SetMasked(kMaskCharacter);
    new CheckBox(CheckBoxSetup{layout.margin, layout.checkY, this, kEncryptId, encrypt, &GetText(kTextEncrypt),
                               kNoHelpContext});
    AddDialogButtons(this, layout, kOkId, kCancelId);
}

void ArchivePasswordDialog::Open(const RcString& path) {
    FileSystem* archive = OpenPasswordArchive(path);
    if (!archive) return;
    AutoString password(SharedEmptyText().Mid(0, 0));
    int32_t encrypt = 0;
    // The lock covers just the reading of the settings and is not held while the dialog is open.
    archive->Lock();
    AsArchive(archive)->GetPassword(&password.Get(), &encrypt);
    archive->Unlock();
    // The archive reference passes to the dialog, so it is not released here. The dialog lives on
    // after this function until OnEvent deletes it.
    auto* dialog = new ArchivePasswordDialog(archive, password, encrypt != 0);
    dialog->FinishConstruction();
}

bool ArchivePasswordDialog::Accept() {
    AutoString password(GetEditTextById(kFieldId));
    const bool encrypt = GetCheckById(kEncryptId) != 0;
    const int refusal = CheckArchivePassword(&password.Get(), encrypt);
    // A refusal leaves the archive untouched, puts the focus back in the field, and the false
    // result keeps the dialog open.
    if (refusal != 0) {
        ShowErrorBox1(refusal, kTextOk);
        FocusControlById(kFieldId);
        return false;
    }
    // What is stored is the password as trimmed by the check above.
    archive_->Lock();
    AsArchive(archive_)->SetPassword(password, encrypt ? 1 : 0);
    archive_->Unlock();
    return true;
}

int ArchivePasswordDialog::OnEvent(const ControlEvent& event) {
    // Enter in the password field counts as pressing OK.
    const bool enterInField = event.id == kFieldId && event.code == kEditEventCode && event.value == kEditEnterPressed;
    const bool ok = event.id == kOkId || enterInField;
    if (!ok && event.id != kCancelId && event.id != kEventCloseRequest) return 0;
    // Cancel and the close request skip Accept, so they close the dialog without changing the
    // archive.
    if (ok && !Accept()) return 0;
    // The object may be gone after this call, so nothing below may touch a member.
    Delete(1);
    SetTaskError(kErrCancelled);
    return 0;
}

ArchivePasswordDialog::~ArchivePasswordDialog() {
    // Gives back the reference taken over at construction, whichever way the dialog was closed.
    archive_->Lock();
    archive_->Release(1);
}

void OpenArchivePasswordTask(void* argument) {
    RcString* path = static_cast<RcString*>(argument);
    ArchivePasswordDialog::Open(*path);
    DeleteString(path);
}
