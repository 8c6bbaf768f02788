/*
 * Carries the behaviour shared by the ZIP tool dialogs: two path rows, a start and a cancel
 * button, two option boxes, and the loading and saving of these. A dialog has two lives, told
 * apart by owner_: without an owner its start button runs the tool, with one it is an option page
 * whose OK has the owner save the options. Derived classes add their controls and supply StartRun,
 * RunTool and their own options. A run goes from OnEvent through Start and StartRun to TakePath
 * for each row, then RunAside, which minimizes the dialog and closes it only on success.
 */
#include "archive/ziptools/dialogs/zip_tool_dialog_base.h"

#include <algorithm>

#include "app/commands/command_runner.h"
#include "archive/ziptools/dialogs/zip_tool_dialog_host.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextOptionsKey = 60;
constexpr int kTextOptionsGroup = 191;
constexpr int kTextSourceKey = 199;
constexpr int kTextTargetKey = 200;
// Both bits together, 1 + 2, so each value from 0 to 3 is a valid stored setting.
constexpr int32_t kOptionsMax = 3;
constexpr uint32_t kDefaultOptions = 3;  // numbered disk images and labels
constexpr uint32_t kNumberedBit = 1;
constexpr uint32_t kLabelBit = 2;
constexpr int32_t kFieldWidthChars = 30;
// The activity of a task waiting for an option page.
constexpr int kTextPropertiesActivity = 1702;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
// The icon beside a path row: a file.
constexpr int32_t kFileBrowseKind = -9040;
// A bare drive, "X:".
constexpr int32_t kBareDriveLength = 2;

// The length test comes first because an empty text has no last character to look at.
bool EndsWithColon(const RcString& text) {
    return text.GetLength() > 0 && text.CStr()[text.GetLength() - 1] == ':';
}

}  // namespace

// Accelerator marks become ampersands first, so that one removal takes out both kinds. The text
// returned is the caller's to release; OpenZipToolDialog does it through AutoString.
RcString ZipToolDialogTitle(const RcString& commandName) {
    RcString title;
    title.InitCopy(commandName);
    title.AccelMarkToAmpersand();
    title.RemoveAmpersands();
    return title;
}

int32_t ZipToolDialogWidth(int sourceLabelTextId, int targetLabelTextId) {
    const int32_t buttons = 2 * ZipToolButtonWidth() + 3 * kZipToolMargin;
    return std::max(kFieldWidthChars * g_FontMetrics.widestLowerChar +
                        ZipToolDialogBase::LabelColumn(sourceLabelTextId, targetLabelTextId),
                    buttons);
}

int32_t ZipToolSecondRowTop() { return ZipToolRowHeight() + 6; }

int32_t ZipToolRowHeight() { return g_FontMetrics.controlHeight; }
int32_t ZipToolButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t ZipToolButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }

// The control ids stay -1 until AddButtons stores the real ones. Only a dialog with an owner
// becomes modal.
ZipToolDialogBase::ZipToolDialogBase(int32_t width, int32_t height, const RcString& title, uint32_t style,
                                     int32_t iconId, int32_t helpContext, WindowBase* owner, TaskLock* creatorLock,
                                     int32_t x, int32_t y)
    : WindowBase(x, y, width, height, &title, style, iconId, helpContext, -1),
      owner_(owner),
      creatorLock_(creatorLock),
      controls_{-1, -1, -1} {
    pathKinds_[0] = pathKinds_[1] = kFileBrowseKind;
    if (owner) SetModalOwner(owner);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
}

// Releasing the wait lets the creator of an option page go on, so it comes last, after the owner
// is no longer held modal. The member is cleared first so that the lock is not left reachable from
// here.
ZipToolDialogBase::~ZipToolDialogBase() {
    ReleaseModalOwner();
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

int32_t ZipToolDialogBase::LabelColumn(int sourceLabelTextId, int targetLabelTextId) {
    return std::max(TextWidth(GetText(sourceLabelTextId)), TextWidth(GetText(targetLabelTextId))) +
           2 * kZipToolMargin;
}

void ZipToolDialogBase::AddPathRow(int32_t id, int32_t top, int32_t labelColumn, int labelTextId,
                                   const EditBrowseTexts& browse, int32_t helpContext) {
    // Centres the label on its field: a row 21 high with a line of 13 moves the text down by 4.
    const int32_t textOffset = (ZipToolRowHeight() - g_FontMetrics.lineHeight) / 2;
    DrawText(kZipToolMargin, top + textOffset, GetText(labelTextId), -1, kPaneWindow);
    const int32_t width = GetClientWidth() - labelColumn - kZipToolMargin;
    // The field gets the address of its entry in pathKinds_, so the target's id has to follow
    // directly after the source's. The drop area below carries the field's own id, which OnDrop
    // gets back as the item's target.
    new EditField(labelColumn, top, width, ZipToolRowHeight(), this, id, SharedEmptyText(), helpContext,
                  kEnterToWindow, &pathKinds_[id - kZipToolSourceField], &browse, false);
    AddControlDropArea(id, kDropFile, id);
}

// The kind is tested before the data is read, since the cast to a text holds only for file drags.
void ZipToolDialogBase::OnDrop(DragItem* item) {
    if (item->kind != kDragFile) return;
    if (item->target != kZipToolSourceField && item->target != kZipToolTargetField) return;
    AutoString path(StripZipColon(*static_cast<const RcString*>(item->data)));
    SetEditTextById(item->target, path);
}

// With both rows empty or both filled, the archive and its suggested target replace both, so an
// old pair is not mixed with a new archive. With just one row filled, that row is kept and only
// the empty one is set. An option page keeps its stored paths.
void ZipToolDialogBase::PresetFromArchive(const RcString& archivePath, int targetPrefixTextId) {
    if (owner_ || archivePath.IsEmpty()) return;
    AutoString archive(StripZipColon(archivePath));
    AutoString source(GetEditTextById(kZipToolSourceField));
    AutoString target(GetEditTextById(kZipToolTargetField));
    AutoString suggested(ConcatStr(GetText(targetPrefixTextId), AutoString(GetNamePart(archive))));
    if (source->IsEmpty() == target->IsEmpty()) {
        SetEditTextById(kZipToolSourceField, archive);
        SetEditTextById(kZipToolTargetField, suggested);
    } else if (source->IsEmpty()) {
        SetEditTextById(kZipToolSourceField, archive);
    } else {
        SetEditTextById(kZipToolTargetField, suggested);
    }
}

// Writes to path only on success, so a refused text leaves the earlier value there.
bool ZipToolDialogBase::TakePath(int32_t id, uint32_t flags, int messageTextId, int32_t helpContext,
                                 RcString* path) {
    AutoString typed(GetEditTextById(id));
    TrimBlanks(typed.Get());
    if (typed->IsEmpty()) {
        Tell(GetText(messageTextId), helpContext);
        return false;
    }
    AutoString normal(NormalizePath(typed, flags, this));
    // Drops any code left by normalizing; the test of the resulting path decides instead.
    SetTaskError(kErrNone);
    // The bare drive must be refused before the colon is cut, or "C:" would pass on as "C". A
    // longer path just loses its last colon: "C:\a.zip:" becomes "C:\a.zip".
    if (!IsValidCompositePath(normal) || normal->GetLength() == kBareDriveLength) {
        Tell(GetText(messageTextId), helpContext);
        return false;
    }
    if (EndsWithColon(normal)) normal.Reset(normal->Mid(0, normal->GetLength() - 1));
    path->Assign(normal);
    return true;
}

void ZipToolDialogBase::Tell(const RcString& text, int32_t helpContext) {
    const BoxPlace place = {this, nullptr, nullptr, true, helpContext};
    ShowMessage1(text, GetText(kTextOk), place);
}

// The callers here return without using the window again. The code is set after the deletion so
// that it is the one left standing.
void ZipToolDialogBase::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

// The id is taken before the run because the window may be closed during it; afterwards the
// pointer is only compared until the lookup has confirmed it.
void ZipToolDialogBase::RunAside(int activityTextId) {
    const WindowSerialId id = GetId();
    uint32_t kind = 0;
    int32_t activityOwner = kNoWindow;
    RcString* activity = nullptr;
    GetTaskActivity(&kind, &activityOwner, &activity);
    Minimize(0);
    SetTaskActivity(kTaskOperation, id, NewStringCopy(GetText(activityTextId)));
    int result = 0;
    {
        // The inner block ends the host before the dialog is looked up, closed or restored.
        ZipToolDialogHost host(this);
        result = RunTool(host);
    }
    // The task's former activity is put back before the check for a vanished window, so that the
    // early return does not leave the tool's activity on the task.
    SetTaskActivity(TaskKind(kind), activityOwner, activity);
    if (FindWindowBySerial(id) != this) return;
    if (result == 1) {
        Close();
        return;
    }
    Restore();
}

// A missing key counts as success and leaves value alone, so the caller's default stands; other
// errors give false. That is why callers fill in value beforehand.
bool ZipToolDialogBase::ReadOption(const RcString& section, int keyTextId, int32_t max, int32_t* value) {
    // A code left from before would pass for this read's.
    SetTaskError(kErrNone);
    const int32_t read = ReadConfigInt(section, GetText(keyTextId), 0, max);
    const int32_t error = TakeTaskError(1);
    if (error == kErrConfigMissing) return true;
    if (error != kErrNone) return false;
    *value = read;
    return true;
}

// For an option page the call lasts until the dialog is gone: the wait's lock goes to the dialog,
// whose destructor releases it. Without an owner the dialog is finished, offered a file browse if
// it has no source yet, and left open when this returns.
void OpenZipToolDialog(const CommandOperands& operands, ZipToolDialogMaker makeDialog) {
    AutoString title(ZipToolDialogTitle(operands.title));
    if (operands.owner) {
        DialogWait wait;
        ZipToolDialogBase* dialog = makeDialog(operands, title, wait.GetLock());
        dialog->Restore();
        wait.Wait(dialog, NewStringCopy(GetText(kTextPropertiesActivity)), operands.owner);
        return;
    }
    ZipToolDialogBase* dialog = makeDialog(operands, title, nullptr);
    const WindowSerialId id = dialog->GetId();
    dialog->FinishConstruction();
    // Locked by id and merely compared, so a dialog that closed in the meantime is not touched.
    if (LockWindowBySerial(id) != dialog) return;
    AutoString source(dialog->GetEditTextById(kZipToolSourceField));
    if (source->IsEmpty()) dialog->BrowseEditById(kZipToolSourceField);
    SetTaskError(kErrNone);
    // Unlocked by id and not through the pointer, because the dialog may have gone while the
    // browse was open.
    UnlockWindowBySerial(id);
}

// Has to run after the path rows, one of which takes the focus, and before AddOptionBoxes,
// OptionBits and LoadOptions, which use the ids stored here.
void ZipToolDialogBase::AddButtons(const ZipToolControls& controls, int32_t top, int startTextId) {
    controls_ = controls;
    const bool page = owner_ != nullptr;
    new PushButton(kZipToolMargin, top, ZipToolButtonWidth(), ZipToolButtonHeight(), this, controls.startButton,
                   GetText(page ? kTextOk : startTextId), page ? kBoxButtonFlagsCreatorCloses : kButtonTakesFocus,
                   kNoHelpContext);
    new PushButton(GetClientWidth() - kZipToolMargin - ZipToolButtonWidth(), top, ZipToolButtonWidth(),
                   ZipToolButtonHeight(), this, kZipToolCancelButton, GetText(kTextCancel), kButtonTakesFocus,
                   kNoHelpContext);
    SetDefaultButton(controls.startButton);
    FocusControlById(kZipToolSourceField);
}

// Must agree with AddOptionBoxes: one heading line and two box rows. Derived dialogs place their
// buttons by it.
int32_t ZipToolOptionBoxesHeight() { return g_FontMetrics.lineHeight + 2 * CheckBoxRowHeight(); }

void ZipToolDialogBase::AddOptionBoxes(int32_t top, int numberedTextId, int32_t numberedHelp, int labelTextId,
                                       int32_t labelHelp) {
    DrawText(kZipToolMargin, top, GetText(kTextOptionsGroup), -1, kPaneWindow);
    const int32_t boxTop = top + g_FontMetrics.lineHeight;
    new CheckBox(CheckBoxSetup{kZipToolMargin, boxTop, this, controls_.numberedBox, false, &GetText(numberedTextId),
                               numberedHelp});
    new CheckBox(CheckBoxSetup{kZipToolMargin, boxTop + CheckBoxRowHeight(), this, controls_.labelBox, false,
                               &GetText(labelTextId), labelHelp});
}

// The same bits are stored by SaveOptions and handed to the run: both boxes checked give 3, labels
// alone 2.
uint32_t ZipToolDialogBase::OptionBits() const {
    return (GetCheckById(controls_.numberedBox) ? kNumberedBit : 0) | (GetCheckById(controls_.labelBox) ? kLabelBit : 0);
}

// Returns 0 when a stored value cannot be read, leaving the two option boxes and the paths as they
// were. An empty section gives the defaults, with both boxes checked. It calls the virtual
// ReadOwnOptions, so a call from the base constructor would not reach the derived class's version.
int ZipToolDialogBase::LoadOptions(const RcString& section, int configLocked) {
    int32_t options = kDefaultOptions;
    AutoString source;
    AutoString target;
    bool readable = ReadOwnOptions(section);
    if (!section.IsEmpty()) {
        readable = readable && ReadOption(section, kTextOptionsKey, kOptionsMax, &options);
        source.Reset(ReadConfigString(section, GetText(kTextSourceKey)));
        target.Reset(ReadConfigString(section, GetText(kTextTargetKey)));
        SetTaskError(kErrNone);
    }
    // Unlocked before the result is looked at, so that an unreadable section does not leave the
    // config locked.
    if (configLocked) UnlockConfig();
    if (!readable) return 0;
    SetCheckById(controls_.numberedBox, options & kNumberedBit ? 1 : 0);
    SetCheckById(controls_.labelBox, options & kLabelBit ? 1 : 0);
    // Stored paths fill only empty rows and do not overwrite what is already there.
    if (AutoString(GetEditTextById(kZipToolSourceField))->IsEmpty()) SetEditTextById(kZipToolSourceField, source);
    if (AutoString(GetEditTextById(kZipToolTargetField))->IsEmpty()) SetEditTextById(kZipToolTargetField, target);
    return 1;
}

// The paths are stored just as the fields show them, without the checks of TakePath, so an option
// page may keep an empty row.
void ZipToolDialogBase::SaveOptions(const RcString& section) {
    WriteConfigString(section, GetText(kTextSourceKey), AutoString(GetEditTextById(kZipToolSourceField)));
    WriteConfigString(section, GetText(kTextTargetKey), AutoString(GetEditTextById(kZipToolTargetField)));
    SaveOwnOptions(section);
    WriteConfigInt(section, GetText(kTextOptionsKey), int32_t(OptionBits()));
}

// Cancel is tested first, then edit events, of which only Enter does anything; the start button's
// id is compared last.
int ZipToolDialogBase::OnEvent(const ControlEvent& event) {
    if (event.id == kZipToolCancelButton || event.id == kEventCloseRequest) {
        Close();
        return 0;
    }
    if (event.code == kEditEventCode) {
        if (event.value != kEditEnterPressed) return 0;
        // Enter in a row is the start button. The field posts it before it
        // lets the input loop go: let go here, since the start may ask.
        ReleaseInputLoop();
        Start();
        // Set after Start, because closing or running leaves a code of its own that would hide
        // this one.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == controls_.startButton) Start();
    return 0;
}

// The owner saves while this page's controls still exist, so the call must come before Close.
void ZipToolDialogBase::Start() {
    if (owner_) {
        owner_->SaveModalChildOptions();
        Close();
        return;
    }
    StartRun();
}
