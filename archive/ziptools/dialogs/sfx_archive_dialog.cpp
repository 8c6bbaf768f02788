/*
 * Collects an archive and a program name and writes a self-extracting program from them. StartRun
 * does the whole job in one call: it checks both fields, opens the target's directory, minimises
 * the dialog, shows a wait window and calls WriteSfxArchive. Windows may disappear while the
 * writer runs, so the dialog and the wait window are looked up again by serial id afterwards.
 * Success closes the dialog, any other result brings it back.
 */
#include "archive/ziptools/dialogs/sfx_archive_dialog.h"

#include <algorithm>

#include "archive/ziptools/dialogs/zip_tool_dialog_host.h"
#include "archive/ziptools/sfx/sfx_archive_writer.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "ui/boxes/info_window.h"
#include "ui/controls/push_button.h"
#include "ui/input/input_loop.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextProgramExtension = 165;
constexpr int kTextCreate = 370;
constexpr int kTextProgramFilter = 1271;
constexpr int kTextArchiveLabel = 1360;
constexpr int kTextProgramLabel = 1361;
constexpr int kTextArchiveFilter = 1362;
constexpr int kTextInvalidSource = 1363;
constexpr int kTextInvalidTarget = 1364;
constexpr int kTextPleaseWait = 1365;
constexpr int kTextNotAProgramName = 1367;

constexpr uint32_t kSfxStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kSfxHelpContext = static_cast<int32_t>(0xB44D592Du);
constexpr uint32_t kSourceFlags = kNormalizeThroughContainers | kNormalizeAskShortAlias;
constexpr uint32_t kTargetFlags = kNormalizeAskContainers | kNormalizeLastNotAsked | kNormalizeAskShortAlias;
// The length of a drive alone, such as "C:", which names no archive.
constexpr int32_t kBareDriveLength = 2;

// The zeros stand for the two option boxes, which this dialog does not add.
constexpr ZipToolControls kSfxControls = {kSfxStartButton, 0, 0};

int32_t ButtonTop() { return ZipToolSecondRowTop() + ZipToolRowHeight() + 3 * kZipToolMargin; }
int32_t DialogHeight() { return ButtonTop() + ZipToolButtonHeight() + kZipToolMargin; }

// The length is tested first, since an empty text has no last character to look at.
bool EndsWithColon(const RcString& text) {
    return text.GetLength() > 0 && text.CStr()[text.GetLength() - 1] == ':';
}

}  // namespace

SfxArchiveDialog::SfxArchiveDialog(const RcString& sourcePath, const RcString& title, int32_t iconId)
    : ZipToolDialogBase(ZipToolDialogWidth(kTextArchiveLabel, kTextProgramLabel), DialogHeight(), title, kSfxStyle,
                        iconId, kSfxHelpContext, nullptr, nullptr) {
    const int32_t labels = LabelColumn(kTextArchiveLabel, kTextProgramLabel);
    const EditBrowseTexts sourceBrowse = {BrowseTitle{&GetText(kTextProgramLabel)},
                                          BrowseFilter{&GetText(kTextArchiveFilter)}};
    const EditBrowseTexts targetBrowse = {BrowseTitle{&GetText(kTextArchiveLabel)},
                                          BrowseFilter{&GetText(kTextProgramFilter)}};
    AddPathRow(kZipToolSourceField, kZipToolFirstRowTop, labels, kTextArchiveLabel, sourceBrowse, GetHelpContext());
    AddPathRow(kZipToolTargetField, ZipToolSecondRowTop(), labels, kTextProgramLabel, targetBrowse, GetHelpContext());
    SetEditTextById(kZipToolSourceField, sourcePath);
    // Suggests a program path derived from the source; the user can overwrite it before starting.
    SetEditTextById(kZipToolTargetField, AutoString(SfxTargetFromSource(sourcePath)));
    AddButtons(kSfxControls, ButtonTop(), kTextCreate);
}

void SfxArchiveDialog::StartRun() {
    // An empty source asks for the kind of an empty archive instead.
    AutoString source(GetEditTextById(kZipToolSourceField));
    TrimBlanks(source.Get());
    if (!source->IsEmpty()) {
        source.Reset(NormalizePath(source, kSourceFlags, this));
        // Clears whatever error normalising left behind; the checks below alone decide whether the
        // path is accepted.
        SetTaskError(kErrNone);
        if (!IsValidCompositePath(source) || source->GetLength() == kBareDriveLength) {
            Tell(GetText(kTextInvalidSource), GetHelpContext());
            return;
        }
        // "C:\a.zip:" becomes "C:\a.zip". This must follow the bare drive check, or "C:" would be
        // cut down to "C".
        if (EndsWithColon(source)) source.Reset(source->Mid(0, source->GetLength() - 1));
    }
    AutoString target;
    if (!TakePath(kZipToolTargetField, kTargetFlags, kTextInvalidTarget, GetHelpContext(), &target.Get())) return;
    AutoString extension(GetExtension(target));
    // Equals is given the upper-case form, so an extension typed in lower case is accepted too.
    extension->ToUpper();
    if (!extension->Equals(GetText(kTextProgramExtension))) {
        Tell(GetText(kTextNotAProgramName), GetHelpContext());
        return;
    }
    // Opened before the dialog is minimised, so a directory that cannot be opened leaves the
    // dialog as it was.
    FileSystem* directory = OpenFileSystem(AutoString(GetContainerPart(target)), 0);
    if (!directory) {
        SetTaskError(kErrNone);
        return;
    }
    // Taken while the dialog surely exists; after the run, this may no longer point to a living
    // window.
    const WindowSerialId id = GetId();
    Minimize(0);
    InfoWindow* wait = InfoWindow::NewInRect(GetText(kTextPleaseWait), g_WorkArea.left, g_WorkArea.top,
                                             g_WorkArea.width, g_WorkArea.height);
    const WindowSerialId waitId = wait->GetId();
    int result = kSfxCancelled;
    {
        // The block ends the host, which refers to this dialog, before the directory is released
        // and the windows are dealt with.
        ZipToolDialogHost host(this);
        result = WriteSfxArchive(host, source, target, directory);
    }
    // From here to the serial check only local variables are used, and the directory is released
    // whatever the result was.
    directory->Lock();
    directory->Release(1);
    // The wait window is deleted only if its serial id still finds it.
    if (WindowBase* shown = LockWindowBySerial(waitId)) shown->Delete(1);
    // Compares pointers without touching the dialog. Nothing below may run if it is gone, since
    // Close and Restore both need it.
    if (FindWindowBySerial(id) != this) return;
    if (result == kSfxWritten) {
        Close();
        return;
    }
    // Cancelled or failed: the dialog returns with its fields as they were, ready for another try.
    Restore();
}

void OpenSfxArchiveDialog(const CommandOperands& operands) {
    AutoString title(ZipToolDialogTitle(operands.title));
    auto* dialog = new SfxArchiveDialog(operands.path, title, operands.iconId);
    // A separate step that must follow the constructor. The dialog is not deleted here and
    // outlives this function.
    dialog->FinishConstruction();
}
