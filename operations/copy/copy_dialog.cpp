/*
 * Shows the copy and move dialog, keeps its settings in a config section and turns its state into
 * a CopyJob for the copy driver. OpenCopyDialog goes through CopyDialog::New, which builds the
 * window, loads the options and then fills the fields from the Command. OnEvent passes button
 * events to the attribute code, the type menu or Start, which checks pattern, sources and target
 * before it calls RunCopy. In properties mode the start button saves the options instead of
 * running. Browsing and questions can end with the dialog closed, so code after them compares the
 * window's serial id before it goes on.
 */
#include "operations/copy/copy_dialog.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs/command_property_editor.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_detection.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/file_set.h"
#include "fs/path_normalizer.h"
#include "operations/copy/attribute_changes.h"
#include "operations/copy/copy_dialog_rules.h"
#include "operations/copy/copy_fields.h"
#include "operations/copy/copy_options.h"
#include "operations/frame/operation_options.h"
#include "operations/frame/operation_questions.h"
#include "ui/boxes/box_layout.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"
#include "windows/items/item_commands.h"
#include "windows/other/other_window_path.h"

namespace {

constexpr uint32_t kDialogStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kDialogHelpContext = static_cast<int32_t>(0xdf004138u);
constexpr int32_t kPatternHelpContext = static_cast<int32_t>(0xdf004139u);
constexpr uint32_t kBadPatternHelp = 0xe2294831u;
constexpr uint32_t kBadTargetHelp = 0xe4eb7190u;
constexpr int32_t kContainersHelp = static_cast<int32_t>(0xff44460bu);
constexpr SuppressBit kContainersQuestionBit = {0, 0x20000000u};

// Text table ids. They also serve as entries of the button lists given to AskQuestionWithButtons,
// which end in 0, and OnArchiveTypeMenu takes 0 for "no text"; a real text must therefore not get
// id 0.
constexpr int32_t kTextOk = 1;
constexpr int32_t kTextCancel = 2;
constexpr int32_t kTextYes = 3;
constexpr int32_t kTextNo = 4;
constexpr int32_t kTextDot = 95;
constexpr int32_t kTextListSeparator = 157;
constexpr int32_t kTextMoveButton = 178;
constexpr int32_t kTextCopyButton = 179;
constexpr int32_t kTextArchiveType = 180;
constexpr int32_t kTextTargetType = 181;
constexpr int32_t kTextSourceLabel = 182;
constexpr int32_t kTextTargetLabel = 183;
constexpr int32_t kTextAllFiles = 184;
constexpr int32_t kTextAttributeLabels = 185;
constexpr int32_t kTextPatternLabel = 186;
constexpr int32_t kTextAttributesLabel = 187;
constexpr int32_t kTextGroupHeadings[4] = {188, 189, 190, 191};
constexpr int32_t kTextNoTarget = 192;
constexpr int32_t kTextDirectorySuffix = 193;
constexpr int32_t kTextContainersQuestion = 194;
constexpr int32_t kTextContainersYes = 195;
constexpr int32_t kTextContainersNo = 196;
constexpr int32_t kTextDefaultTarget = 197;
constexpr int32_t kTextPatternKey = 198;
constexpr int32_t kTextSourceKey = 199;
constexpr int32_t kTextTargetKey = 200;
constexpr int32_t kTextAttributeKey = 201;
constexpr int32_t kTextBadPattern = 222;
constexpr int32_t kTextReadOnlyCdRom = 223;
constexpr int32_t kTextBadTarget = 224;
constexpr int32_t kTextActivity = 225;
constexpr int32_t kTextAttributeMenu = 226;
constexpr int32_t kTextPropertiesTypeMenu = 227;
constexpr int32_t kTextTypeMenu = 228;
// In the order of the type menu's entries: the entry's index picks the text here, so menu wording
// and list have to change together. The first entry is the text that kTextDirectorySuffix also
// names.
constexpr int32_t kTextTypeList[] = {193, 229, 230, 231, 232, 233, 234, 235};
constexpr int32_t kTypeListCount = sizeof(kTextTypeList) / sizeof(kTextTypeList[0]);

constexpr uint32_t kAttributeButtonFlags = 9;  // takes the focus; a right click is posted
constexpr int32_t kPlainClick = 1;
constexpr uint32_t kTargetNormalizeFlags = 10;
// Length of a bare drive root such as "d:".
constexpr int32_t kDriveRootLength = 2;

constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int32_t kMargin = 4;
constexpr int32_t kFieldWidthChars = 36;
constexpr int32_t kGroupGap = 4;

// The ten boxes: the first eight must read, the last two count as clear
// when they do not.
const OperationOptionBox kBoxes[kCopyOptionBoxCount] = {
    {8, "NoSubDirs", kCopyOptionNoSubdirs, 0, 0},
    {9, "NurInhalt", kCopyOptionContents, 0, 0},
    {10, "Muster", kCopyOptionPattern, 0, 0},
    {11, "MitPfad", kCopyOptionSourcePart, 0, 0},
    {12, "Sammeln", kCopyOptionAllToOne, 0, 0},
    {13, "Replace", kCopyOptionReplace, 0, 1},
    {14, "Fragen", kCopyOptionAskEach, 0, 0},
    {15, "Nummer", kCopyOptionNumberImages, 0, 1},
    {16, "ReplOld", kCopyOptionKeepNewer, kOptionKeyOptional, 0},
    {17, "SkipAll", kCopyOptionSkipUnopened, kOptionKeyOptional, 0},
};
// Indexed by box id minus kCopyFirstOptionBox, so the order must be that of kBoxes: box 14 takes
// entry 6, "For every file".
const char* const kBoxLabels[kCopyOptionBoxCount] = {
    "\bIgnore subdirectories",        "\bUse the contents instead of the directory",
    "Apply the \bfile pattern...",    "Reconstruct a \bpart of the source path",
    "All files \bto one directory",   "\bBefore overwriting",
    "For ever\by file",               "Numb\ber the disk images",
    "\bDo not overwrite newer files", "Omit files that cannot be opened",
};
// Boxes of each group: first id and count.
constexpr int32_t kGroupFirst[4] = {8, 11, 13, 15};
// The counts add up to kCopyOptionBoxCount (3 + 2 + 2 + 3 = 10). ButtonTop reserves room for that
// many rows, so a box added to a group must be added to the total, kBoxes and kBoxLabels too.
constexpr int32_t kGroupCount[4] = {3, 2, 2, 3};

// Fields stored with the options, each with the text id of its config key.
const OperationOptionText kTexts[] = {
    {kCopyPatternField, kTextPatternKey},
    {kCopySourceField, kTextSourceKey},
    {kCopyTargetField, kTextTargetKey},
};
// The literal 3 is the length of kTexts and must follow it. Loading, saving and the option word of
// a job all use this one table, so a box added here takes part in all three.
const OperationOptionTable kOptionTable = {kBoxes, kCopyOptionBoxCount, kTexts, 3, kCopyFilterBox};

// The layout functions are free functions because the constructor needs the dialog's size for its
// base class, before any member exists. They compute from the current font and texts on each call.
int32_t RowHeight() { return g_FontMetrics.controlHeight; }
int32_t RowStep() { return RowHeight() + 4; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
// The widest of the four field labels and the four group headings decides the column, with a
// margin on both sides, since both kinds of text are drawn in it.
int32_t LabelColumn() {
    int32_t width = 0;
    for (int32_t id : {kTextSourceLabel, kTextTargetLabel, kTextPatternLabel, kTextAttributesLabel})
        width = std::max(width, TextWidth(GetText(id)));
    for (int32_t id : kTextGroupHeadings) width = std::max(width, TextWidth(GetText(id)));
    return width + 2 * kMargin;
}
int32_t DialogWidth() { return LabelColumn() + kFieldWidthChars * g_FontMetrics.widestLowerChar + kMargin; }
// Four rows lie above the boxes: source, target, pattern and the attribute buttons.
int32_t BoxesTop() { return kMargin + 4 * RowStep() + kGroupGap; }
// Has to agree with the constructor's loop over the groups, which advances one row per box and one
// gap per group: ten rows and four gaps.
int32_t ButtonTop() { return BoxesTop() + kCopyOptionBoxCount * CheckBoxRowHeight() + 4 * kGroupGap; }
int32_t DialogHeight() { return ButtonTop() + ButtonHeight() + kMargin; }

// One line of a '\n' separated text; empty when there is none.
RcString TextOf(const char* characters) {
    // The caller owns the returned string; callers here put it into an AutoString.
    RcString text;
    text.InitCStr(characters);
    return text;
}

// A dropped file's or directory's path (a new reference).
RcString DroppedPath(const DragItem& item) {
    // Any other kind of item, or one without data, gives an empty string rather than a failure.
    RcString path;
    if ((item.kind == kDragFile || item.kind == kDragDirectory) && item.data)
        path.InitCopy(*static_cast<const RcString*>(item.data));
    else
        path.InitCStr("");
    return path;
}

// Frees the strings and then the vector itself; null is accepted, which ~CopyJob needs when Start
// gave up before the paths were parsed.
void FreeStringVector(SortedVector* vector) {
    if (!vector) return;
    ClearStringVector(vector);
    delete vector;
}

bool IsOneFileKind(int32_t kind) { return kind == kPathIsFile; }

// The source as a start for browsing: a file's directory.
RcString BrowseStart(const RcString& source, int32_t kind) {
    // Both ways out give the caller a string to release: the directory part for a single file,
    // otherwise a copy of the source as it stands.
    RcString start;
    if (IsOneFileKind(kind)) return GetDirPart(source);
    start.InitCopy(source);
    return start;
}

}  // namespace

// Null is a constant initializer, so it is in place before any constructor of a static object
// runs; g_TargetDialogDefault below relies on that.
OpenTargetDirectoryDialogFunction g_OpenTargetDirectoryDialog = nullptr;

namespace {
// Answers 0, which differs from kTargetDirectoryChosen and so counts as cancelled.
int32_t TargetDirectoryCancelled(CopyJob*, WindowBase*) { return 0; }
}  // namespace

void ResetOpenTargetDirectoryDialog() { g_OpenTargetDirectoryDialog = TargetDirectoryCancelled; }

namespace {
// Puts in the default at program start, but only while the pointer is null: a dialog that
// installed itself from an earlier static constructor is kept, whatever the order of the object
// files.
struct TargetDialogDefault {
    TargetDialogDefault() {
        if (!g_OpenTargetDirectoryDialog) g_OpenTargetDirectoryDialog = TargetDirectoryCancelled;
    }
} g_TargetDialogDefault;
}  // namespace

// Leaves a job that can be destroyed at once: null pointers, empty strings and an initialized
// filter. Start depends on this, since it can return at several points before the job is filled.
CopyJob::CopyJob()
    : sourceFileSystems(nullptr),
      sourcePaths(nullptr),
      targetFileSystem(nullptr),
      dialog(-1),
      options(kCopyJobAlways),
      attributeChanges(0),
      hasFilter(false) {
    targetPath.InitCStr("");
    namePattern.InitCStr("");
    filter.Init();
}

// The job owns everything it points to. It is a local of Start, so this runs on every return from
// there, also after a run.
CopyJob::~CopyJob() {
    ReleaseTarget();
    ReleaseFileSystemVector(sourceFileSystems);
    FreeStringVector(sourcePaths);
    targetPath.Release();
    namePattern.Release();
    filter.Destroy();
}

// Clearing the pointer makes a second call harmless, so the target may be given up early and the
// destructor still calls this.
void CopyJob::ReleaseTarget() {
    if (!targetFileSystem) return;
    targetFileSystem->Lock();
    targetFileSystem->Release(1);
    targetFileSystem = nullptr;
}

CopyDialog::CopyDialog(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId, bool move,
                       bool propertiesMode)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), &title, kDialogStyle, iconId,
                 kDialogHelpContext, -1),
      pathKind_(kPathIsDirectory),
      globalKind_(kPathIsDirectory),
      patternKind_(kPathIsFile),
      attributeWord_(0),
      move_(move),
      propertiesMode_(propertiesMode) {
    // In properties mode the property editor waits while its modal child lives.
    if (owner) SetModalOwner(owner);
    section_.InitCopy(section);
    filter_.Init();
    const int32_t width = DialogWidth();
    const int32_t fieldX = LabelColumn();
    const int32_t fieldWidth = width - fieldX - kMargin;
    // Centres a text line in a row: a row of 20 with lines of 14 starts its text 3 lower.
    const int32_t textOffset = (RowHeight() - g_FontMetrics.lineHeight) / 2;
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    const int32_t labels[4] = {kTextSourceLabel, kTextTargetLabel, kTextPatternLabel, kTextAttributesLabel};
    for (int32_t row = 0; row < 4; ++row)
        DrawText(kMargin, kMargin + row * RowStep() + textOffset, GetText(labels[row]), -1, kPaneWindow);

    const EditBrowseTexts sourceBrowse = {BrowseTitle{&GetText(kTextSourceLabel)},
                                          BrowseFilter{&GetText(kTextSourceLabel)}};
    const EditBrowseTexts targetBrowse = {BrowseTitle{&GetText(kTextTargetLabel)},
                                          BrowseFilter{&GetText(kTextTargetLabel)}};
    const EditBrowseTexts patternBrowse = {BrowseTitle{&GetText(kTextPatternLabel)},
                                           BrowseFilter{&GetText(kTextPatternLabel)}};
    // The controls get this window as parent and no pointer to them is kept; later code reaches
    // them by control id.
    new EditField(fieldX, kMargin, fieldWidth, RowHeight(), this, kCopySourceField, SharedEmptyText(),
                  kDialogHelpContext, kEnterToWindow, &pathKind_, &sourceBrowse, true);
    new EditField(fieldX, kMargin + RowStep(), fieldWidth, RowHeight(), this, kCopyTargetField, SharedEmptyText(),
                  kDialogHelpContext, kEnterToWindow, &globalKind_, &targetBrowse, true);
    new EditField(fieldX, kMargin + 2 * RowStep(), fieldWidth, RowHeight(), this, kCopyPatternField,
                  GetText(kTextAllFiles), kPatternHelpContext, kEnterToWindow, &patternKind_, &patternBrowse, true);
    // Each drop area carries the id of its field, which is what OnDrop finds in item->target. Only
    // the source accepts a list of files, as target and pattern hold a single value.
    AddControlDropArea(kCopySourceField, kDropFile | kDropDirectory | kDropFileList, kCopySourceField);
    AddControlDropArea(kCopyTargetField, kDropFile | kDropDirectory, kCopyTargetField);
    AddControlDropArea(kCopyPatternField, kDropFile | kDropDirectory, kCopyPatternField);
    // Three gaps of 2 lie between the four buttons: a field width of 206 leaves 200, so 50 for
    // each button.
    const int32_t attributeWidth = (fieldWidth - 3 * 2) / kAttributeButtonCount;
    // The row's ids count up from kCopyFirstAttributeButton, and OnAttributeButton subtracts that
    // id again to get the button's index.
    CreateButtonRow(fieldX, kMargin + 3 * RowStep(), attributeWidth, RowHeight(), kCopyFirstAttributeButton,
                    kButtonRowAcross, kAttributeButtonFlags, GetText(kTextAttributeLabels), kDialogHelpContext);

    int32_t y = BoxesTop();
    for (int32_t group = 0; group < 4; ++group) {
        DrawText(kMargin, y, GetText(kTextGroupHeadings[group]), -1, kPaneWindow);
        for (int32_t i = 0; i < kGroupCount[group]; ++i) {
            // Ids run on within a group: the third group starts at 13, so its second box is 14.
            const int32_t id = kGroupFirst[group] + i;
            AutoString label;
            label.Get().InitCStr(kBoxLabels[id - kCopyFirstOptionBox]);
            const CheckBoxSetup setup = {fieldX, y, this, id, false, &label.Get(), kDialogHelpContext};
            new CheckBox(setup);
            y += CheckBoxRowHeight();
        }
        y += kGroupGap;
    }

    const int32_t buttonWidth = CurrentBoxMetrics().standardButtonWidth;
    const int32_t buttonTop = ButtonTop();
    int32_t x = kMargin;
    if (propertiesMode_) {
        new PushButton(x, buttonTop, buttonWidth, ButtonHeight(), this, kCopyButton, GetText(kTextOk),
                       kButtonTakesFocus, kNoHelpContext);
        x += buttonWidth + kMargin;
    } else {
        // The order of creation depends on move_, the position does not: copy stands left and move
        // right in both cases. Only the default button is affected by which one comes first.
        const int32_t order[2] = {move_ ? kMoveButton : kCopyButton, move_ ? kCopyButton : kMoveButton};
        for (int32_t id : order) {
            const int32_t labelId = id == kCopyButton ? kTextCopyButton : kTextMoveButton;
            const int32_t place = id == kCopyButton ? 0 : 1;
            new PushButton(x + place * (buttonWidth + kMargin), buttonTop, buttonWidth, ButtonHeight(), this, id,
                           GetText(labelId), kButtonTakesFocus, kNoHelpContext);
        }
        x += 2 * (buttonWidth + kMargin);
    }
    // At least as wide as the other buttons, and wider when the text with 16 to spare needs it.
    const int32_t typeWidth =
        std::max(buttonWidth, TextWidth(GetText(propertiesMode_ ? kTextTargetType : kTextArchiveType)) + 16);
    new PushButton(x, buttonTop, typeWidth, ButtonHeight(), this, kArchiveTypeButton,
                   GetText(propertiesMode_ ? kTextTargetType : kTextArchiveType), kButtonTakesFocus,
                   kNoHelpContext);
    new PushButton(width - kMargin - buttonWidth, buttonTop, buttonWidth, ButtonHeight(), this, kCopyCancelButton,
                   GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    // Buttons made later with higher ids would take the default over: the
    // start button made first is what Enter operates.
    SetDefaultButton(propertiesMode_ || !move_ ? kCopyButton : kMoveButton);
    ActivateDefaultButton();
}

CopyDialog::~CopyDialog() {
    ReleaseModalOwner();
    section_.Release();
    filter_.Destroy();
}

// Returns null when the user closed the dialog while the fields were being filled; the pointer
// must not be used then. Options are loaded before FillFields, because that reads the target and
// pattern the load has put in the fields. Properties mode skips FillFields and shows just the
// stored settings.
CopyDialog* CopyDialog::New(const RcString& source, const RcString& target, int32_t pathKind,
                            const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId,
                            bool move, bool propertiesMode) {
    auto* dialog = new CopyDialog(section, owner, title, iconId, move, propertiesMode);
    dialog->FinishConstruction();
    const WindowSerialId id = dialog->GetId();
    dialog->pathKind_ = pathKind;
    dialog->LoadOptions();
    // A failed load does not stop the dialog from opening; its error is dropped here.
    SetTaskError(kErrNone);
    if (!propertiesMode) dialog->FillFields(source, target);
    // Compares by serial id, since the object may already be gone and may not be touched before
    // this test.
    if (FindWindowBySerial(id) != dialog) return nullptr;
    dialog->FocusControlById(kCopySourceField);
    return dialog;
}

// Returns 1 when everything was read and 0 on a failure. An empty section means defaults:
// attribute word 0, which keeps every attribute, and the default target text if the target field
// is still empty.
int CopyDialog::LoadOptions() {
    const bool defaults = section_.IsEmpty();
    // The stored pattern always replaces the field's, which the driver
    // only fills while empty; a failed load keeps what was there.
    SetEditTextById(kCopyPatternField, SharedEmptyText());
    if (!LoadOperationOptions(this, kOptionTable, section_, 0, &filter_)) {
        SetEditTextById(kCopyPatternField, GetText(kTextAllFiles));
        return 0;
    }
    int32_t word = 0;
    if (!defaults) {
        // The word is a bit pattern stored as a signed number, so the whole int32_t range is
        // allowed.
        word = ReadConfigInt(section_, GetText(kTextAttributeKey), INT32_MIN, INT32_MAX);
        if (TakeTaskError(1) != kErrNone) return 0;
    } else if (AutoString(GetEditTextById(kCopyTargetField))->IsEmpty()) {
        SetEditTextById(kCopyTargetField, GetText(kTextDefaultTarget));
    }
    if (AutoString(GetEditTextById(kCopyPatternField))->IsEmpty())
        SetEditTextById(kCopyPatternField, GetText(kTextAllFiles));
    // Only the high half holds codes. A stored 0x20010003 becomes 0x20010000: code 2 at bit 28
    // sets read-only, code 1 at bit 16 clears hidden.
    attributeWord_ = static_cast<uint32_t>(word) & 0xFFFF0000u;
    UpdateAttributeButtons();
    return 1;
}

// Writes the same table and the same attribute key that LoadOptions reads, so the two must change
// together.
void CopyDialog::SaveOptions() {
    SaveOperationOptions(this, kOptionTable, section_, &filter_);
    WriteConfigInt(section_, GetText(kTextAttributeKey), static_cast<int32_t>(attributeWord_));
}

void CopyDialog::UpdateAttributeButtons() {
    for (int32_t button = 0; button < kAttributeButtonCount; ++button) {
        // Starts from the text table and not from the label on screen, so exactly one mark is cut
        // off however often the labels are refreshed.
        AutoString label(GetText(kTextAttributeLabels).GetLine(button));
        // The wording ends in the mark of an unknown code; it is replaced.
        if (!label->IsEmpty()) label.Reset(label->Mid(0, label->GetLength() - 1));
        // One character and its terminating zero, as AppendCStr takes a C string.
        const char mark[2] = {AttributeButtonMark(attributeWord_, button), 0};
        AppendCStr(label.Get(), mark);
        SetControlLabelById(kCopyFirstAttributeButton + button, label, 1);
    }
}

// ComputeCopyFields weighs the Command's source and target against what the fields already hold.
// What is still lacking is then asked for by browsing: the source first, then an empty target.
void CopyDialog::FillFields(const RcString& source, const RcString& target) {
    AutoString sourceField(GetEditTextById(kCopySourceField));
    AutoString targetField(GetEditTextById(kCopyTargetField));
    AutoString patternField(GetEditTextById(kCopyPatternField));
    // Holds bare character pointers, so the three field strings above must stay alive until
    // ComputeCopyFields has returned.
    CopyFieldInput in = {source.CStr(),      target.CStr(),      sourceField.CStr(),
                         targetField.CStr(), patternField.CStr(), pathKind_,
                         GetText(kTextNoTarget).CStr(), GetText(kTextDirectorySuffix).CStr(),
                         GetText(kTextAllFiles).CStr()};
    auto* out = new CopyFieldOutput;
    if (ComputeCopyFields(in, out)) {
        AutoString text;
        text.Reset(TextOf(out->sourceField));
        SetEditTextById(kCopySourceField, text);
        text.Reset(TextOf(out->targetField));
        SetEditTextById(kCopyTargetField, text);
        text.Reset(TextOf(out->patternField));
        SetEditTextById(kCopyPatternField, text);
        pathKind_ = out->pathKind;
    }
    // Copied because the output is freed before the browse calls, which may run for a long time.
    const bool browseSource = out->browseSource;
    delete out;
    const WindowSerialId id = GetId();
    if (browseSource) {
        // The order of the tests matters: the target field may be read only after the window is
        // known to exist. The target is browsed for only if a source was chosen and no target is
        // set.
        if (BrowseEditById(kCopySourceField) && FindWindowBySerial(id) == this &&
            AutoString(GetEditTextById(kCopyTargetField))->IsEmpty()) {
            AutoString chosen(GetEditTextById(kCopySourceField));
            BrowseEditFromById(kCopyTargetField, AutoString(BrowseStart(chosen, pathKind_)));
        }
        SetTaskError(kErrNone);
        return;
    }
    // A kind that is not negative is a window's serial id, so the source is that window's
    // selection and BuildOperandList can list it.
    if (pathKind_ >= 0) AskContainersThemselves();
    if (FindWindowBySerial(id) != this) return;
    if (AutoString(GetEditTextById(kCopyTargetField))->IsEmpty()) {
        AutoString chosen(GetEditTextById(kCopySourceField));
        AutoString start(GetOtherWindowPath(AutoString(BrowseStart(chosen, pathKind_)), -1));
        // Nothing after this browse uses the dialog, so no further check of the window is needed.
        BrowseEditFromById(kCopyTargetField, start);
        SetTaskError(kErrNone);
    }
}

// For a selection made up of containers only, asks whether the containers themselves are meant. If
// not, each name gets a ":" and thus stands for the container's root: a.zip and b.zip become
// a.zip: and b.zip:, joined by the list separator.
void CopyDialog::AskContainersThemselves() {
    AutoString sourceField(GetEditTextById(kCopySourceField));
    SortedVector* names = ParsePathList(sourceField, nullptr, 0);
    SetTaskError(kErrNone);
    if (!names) return;
    int32_t count = names->count;
    // A single name never raises the question, and the first name that is no container ends the
    // loop.
    bool allContainers = count >= 2;
    for (int32_t i = 0; allContainers && i < count; ++i)
        allContainers = IsContainerName(*static_cast<RcString*>(names->GetAt(i)), false);
    FreeStringVector(names);
    if (!allContainers) return;
    CountedList* operands = BuildOperandList(sourceField, pathKind_, true, kOperandsSelectionOnly);
    SetTaskError(kErrNone);
    if (!operands) return;
    // The question comes only if the selection has as many entries as the field has names;
    // otherwise the text and the selection do not match and the source stays as it is.
    if (operands->Count() == count &&
        !ConfirmUnlessSuppressed(GetText(kTextContainersQuestion), GetText(kTextContainersYes),
                                 GetText(kTextContainersNo), kContainersQuestionBit, this, kContainersHelp)) {
        AutoString roots;
        for (int32_t i = 0; i < operands->Count(); ++i) {
            if (i) AppendStr(roots.Get(), GetText(kTextListSeparator));
            AppendStr(roots.Get(), *static_cast<RcString*>(operands->GetAt(i)));
            AppendCStr(roots.Get(), ":");
        }
        SetEditTextById(kCopySourceField, roots);
        // The text no longer equals the window's selection, so the kind changes from a window id
        // to a plain list.
        pathKind_ = kPathIsFileList;
    }
    SetTaskError(kErrNone);
    DeleteStringList(operands);
}

// A plain click moves the button to its next code, any other event offers the codes in a menu. The
// word changes first and the labels are redrawn from it.
void CopyDialog::OnAttributeButton(const ControlEvent& event) {
    const int32_t button = event.id - kCopyFirstAttributeButton;
    if (event.code == kPlainClick) {
        attributeWord_ = AdvanceAttributeButton(attributeWord_, button);
    } else {
        const int32_t chosen = TrackTextPopupMenu(GetText(kTextAttributeMenu), true);
        // The menu index is used as the code itself: 0 keeps, 1 clears, 2 sets. A negative answer
        // leaves the word alone, so the menu's entries must stay in this order.
        if (chosen >= 0 && chosen <= static_cast<int32_t>(kAttributeSet))
            attributeWord_ = WithAttributeButtonCode(attributeWord_, button, static_cast<uint32_t>(chosen));
    }
    UpdateAttributeButtons();
}

// In properties mode the chosen text becomes the whole target; otherwise the typed target is
// normalized and combined with the type.
void CopyDialog::OnArchiveTypeMenu() {
    const int32_t chosen = TrackTextPopupMenu(GetText(propertiesMode_ ? kTextPropertiesTypeMenu : kTextTypeMenu), true);
    if (chosen < 0) return;
    int32_t textId = 0;
    if (propertiesMode_) {
        // The properties menu has the default target as an extra first entry, which shifts the
        // list by one: choice 3 gives entry 2, text 230, while the normal menu gives text 231 for
        // the same choice. A choice beyond the list gives 0 and changes nothing.
        textId = chosen == 0 ? kTextDefaultTarget : (chosen - 1 < kTypeListCount ? kTextTypeList[chosen - 1] : 0);
    } else {
        textId = chosen < kTypeListCount ? kTextTypeList[chosen] : 0;
    }
    if (!textId) return;
    if (propertiesMode_) {
        SetEditTextById(kCopyTargetField, GetText(textId));
        return;
    }
    AutoString typed(GetEditTextById(kCopyTargetField));
    AutoString normal(NormalizePath(typed, 0, this));
    SetTaskError(kErrNone);
    // Room for path, type text and the terminating zero: 10 and 4 characters need 15.
    const int32_t size = normal->GetLength() + GetText(textId).GetLength() + 1;
    char* out = new char[size];
    if (ArchiveTypeTarget(normal.CStr(), IsValidCompositePath(normal), GetText(textId).CStr(),
                          GetText(kTextDot).CStr()[0], out, size)) {
        AutoString result(TextOf(out));
        SetEditTextById(kCopyTargetField, result);
    }
    delete[] out;
}

// True only if every source is the root of a CD-ROM drive and the user agrees to clear the
// read-only attribute. One other source, or an empty list, answers false without a question.
bool CopyDialog::AskReadOnlyFromCdRom(const SortedVector* fileSystems) {
    if (!fileSystems || fileSystems->count == 0) return false;
    for (int32_t i = 0; i < fileSystems->count; ++i) {
        const FileSystem* fs = static_cast<const FileSystem*>(fileSystems->GetAt(i));
        const RcString& root = fs->RootPath();
        if (root.GetLength() != kDriveRootLength || root.CStr()[1] != ':') return false;
        // Clearing bit 0x20 makes a letter upper case: 'd' becomes 'D', drive index 3. The range
        // test comes afterwards because other characters are changed by it as well.
        const char letter = static_cast<char>(root.CStr()[0] & ~0x20);
        if (letter < 'A' || letter > 'Z' || GetDriveKind(letter - 'A') != kDriveCdRom) return false;
    }
    const int32_t buttons[] = {kTextYes, kTextNo, 0};
    return AskQuestionWithButtons(kTextReadOnlyCdRom, GetText(kTextReadOnlyCdRom), buttons, 0, nullptr, this) == 1;
}

// Goes from the cheap checks to the costly ones: the pattern is tested before any source is
// opened. Each early return leaves the dialog open with its fields, and the local job frees what
// it had gathered.
void CopyDialog::Start(bool move) {
    const WindowSerialId id = GetId();
    CopyJob job;
    job.options = kCopyJobAlways | OptionWordFromBoxes(this, kOptionTable) | (move ? kCopyOptionMove : 0);
    job.attributeChanges = attributeWord_;
    AutoString pattern(GetEditTextById(kCopyPatternField));
    TrimBlanks(pattern.Get());
    // A plain RcString without automatic release, so both the failing and the good path below must
    // release it.
    RcString literal;
    literal.InitCStr("");
    if (!CheckTargetPattern(pattern, &literal)) {
        literal.Release();
        QuestionText text;
        text.Id(kTextBadPattern).Str(pattern);
        const int32_t buttons[] = {kTextOk, 0};
        AskQuestionWithButtons(kTextBadPattern, text.Get(), buttons, kBadPatternHelp, nullptr, this);
        return;
    }
    // The engine maps names through the pattern as typed.
    literal.Release();
    job.namePattern.Assign(pattern);
    AutoString sourceText(GetEditTextById(kCopySourceField));
    job.sourcePaths = ParsePathList(sourceText, this, 0);
    // The null test stands first, then the window test; both are repeated after opening the file
    // systems, since those calls are given this window too.
    if (!job.sourcePaths || FindWindowBySerial(id) != this) return;
    job.sourceFileSystems = OpenFileSystemsOfPaths(job.sourcePaths, this);
    if (!job.sourceFileSystems || FindWindowBySerial(id) != this) return;
    // Not asked when button 0 already clears its attribute.
    if (AttributeButtonCode(attributeWord_, 0) != kAttributeClear && AskReadOnlyFromCdRom(job.sourceFileSystems)) {
        attributeWord_ = WithAttributeButtonCode(attributeWord_, 0, kAttributeClear);
        // The job took its copy of the word at the start, so it has to be refreshed along with the
        // member.
        job.attributeChanges = attributeWord_;
        UpdateAttributeButtons();
    }
    AutoString typed(GetEditTextById(kCopyTargetField));
    AutoString target(NormalizePath(typed, kTargetNormalizeFlags, this));
    // The error of normalizing is dropped; whether the target is usable is decided by
    // IsValidCompositePath below.
    SetTaskError(kErrNone);
    if (FindWindowBySerial(id) != this) return;
    if (!IsValidCompositePath(target)) {
        const int32_t buttons[] = {kTextOk, 0};
        AskQuestionWithButtons(kTextBadTarget, GetText(kTextBadTarget), buttons, kBadTargetHelp, nullptr, this);
        return;
    }
    // The constructor's empty string is released before the new one takes its place; ~CopyJob
    // releases the new one.
    job.targetPath.Release();
    job.targetPath = GetInnerPart(target);
    job.dialog = id;
    if (job.options & kCopyOptionPattern) {
        job.filter.Assign(filter_);
        job.hasFilter = true;
    }
    // The task's activity is saved, replaced for the length of the run and put back afterwards.
    // From RunCopy on only locals are used, so the dialog may close during the run.
    uint32_t kind = 0;
    int32_t owner = 0;
    RcString* name = nullptr;
    GetTaskActivity(&kind, &owner, &name);
    SetTaskActivity(kTaskOperation, id, NewStringCopy(GetText(kTextActivity)));
    RunCopy(&job, AutoString(GetContainerPart(target)));
    SetTaskActivity(TaskKind(kind), owner, name);
}

// Cancel and close are tested first, whatever the event's code. After Delete(1) no member may be
// used.
int CopyDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kCopyCancelButton || event.id == kEventCloseRequest) {
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.code == kEditEventCode) return 0;
    if (event.id >= kCopyFirstAttributeButton && event.id < kCopyFirstAttributeButton + kAttributeButtonCount) {
        OnAttributeButton(event);
        return 0;
    }
    if (event.id == kArchiveTypeButton) {
        OnArchiveTypeMenu();
        return 0;
    }
    // Must stand before the general start test, or the button would begin a copy in properties
    // mode. SaveOptions reads the controls and so has to come before Delete.
    if (event.id == kCopyButton && propertiesMode_) {
        SaveOptions();
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.id == kCopyButton || event.id == kMoveButton) Start(event.id == kMoveButton);
    return 0;
}

// For a drop on the target, a directory is taken as it is and a container gets a ":" to mean its
// root. Another file is split: dropping a.txt makes a.txt the pattern and its directory the
// target.
void CopyDialog::OnDrop(DragItem* item) {
    if (item->target == kCopyPatternField) {
        AutoString path(DroppedPath(*item));
        SetEditTextById(kCopyPatternField, AutoString(GetNamePart(AutoString(GetInnerPart(path)))));
        return;
    }
    if (item->target == kCopySourceField) {
        DropIntoEditById(kCopySourceField, *item);
        return;
    }
    AutoString path(DroppedPath(*item));
    if (item->mode == kPathIsDirectory) {
        SetEditTextById(kCopyTargetField, path);
    } else if (IsContainerName(path, true)) {
        AutoString root(ConcatStr(path, AutoString(TextOf(":"))));
        SetEditTextById(kCopyTargetField, root);
    } else {
        SetEditTextById(kCopyPatternField, AutoString(GetNamePart(path)));
        SetEditTextById(kCopyTargetField, AutoString(GetDirPart(path)));
    }
}

// Properties mode needs both the mode and an owner window. The dialog New returns is not kept; it
// ends itself through Delete in OnEvent.
void OpenCopyDialog(const CommandOperands& operands, const RcString& target, bool move) {
    AutoString title;
    title.Get().InitCopy(operands.title);
    // Accelerator marks become ampersands first, so that the next call removes them together with
    // those already in the title.
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    const bool propertiesMode = operands.mode == kPropertiesMode && operands.owner != nullptr;
    CopyDialog::New(operands.path, target, propertiesMode ? kPathIsDirectory : operands.mode, operands.section,
                    operands.owner, title, operands.iconId, move, propertiesMode);
}

void InstallCopyDialog() { g_CommandTargets.copyDialog = OpenCopyDialog; }
