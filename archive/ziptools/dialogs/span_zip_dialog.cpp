/*
 * Lets the user pick a ZIP archive, a target path and a disk size, and runs the span with them or
 * stores them as a command's options. The constructor lays out the controls from top to bottom,
 * loads stored options and then suggests paths from the given archive. The base handles the
 * buttons and path rows and calls back: StartRun checks both paths into source_ and target_, and
 * RunAside then reaches RunTool, which packs them into the request. The size boxes are handled
 * here, with choice_ and the boxes changed together in CheckChoice.
 */
#include "archive/ziptools/dialogs/span_zip_dialog.h"

#include "app/commands/command.h"
#include "archive/ziptools/span/span_zip_run.h"
#include "foundation/config/config_values.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "ui/controls/check_box.h"
#include "ui/drawing/ui_fonts.h"

namespace {

constexpr int kTextCreate = 370;
constexpr int kTextArchiveLabel = 1360;
constexpr int kTextInvalidSource = 1363;
constexpr int kTextTargetLabel = 1373;
// The first of a run of consecutive texts, one for each size, indexed by choice; reordering the
// choices means reordering these as well.
constexpr int kTextFirstSize = 1374;
constexpr int kTextNumberedBox = 1380;
constexpr int kTextLabelBox = 1381;
constexpr int kTextSizeGroup = 1382;
constexpr int kTextTargetPrefix = 1383;
constexpr int kTextChoiceKey = 1384;
constexpr int kTextInvalidTarget = 1385;
constexpr int kTextSpanning = 1387;
constexpr int kTextZipFilter = 1273;

constexpr uint32_t kSpanStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kSpanHelpContext = static_cast<int32_t>(0x9240A11Cu);
constexpr int32_t kSourceHelp = static_cast<int32_t>(0xAEB5CB20u);
constexpr int32_t kTargetHelp = static_cast<int32_t>(0xF6D0289Fu);
constexpr int32_t kSizeHelp = static_cast<int32_t>(0x8C70CC43u);
constexpr int32_t kNumberedHelp = static_cast<int32_t>(0xE0667935u);
constexpr int32_t kLabelHelp = static_cast<int32_t>(0xE15DD00Eu);
constexpr uint32_t kSourceFlags = kNormalizeThroughContainers;
constexpr uint32_t kTargetFlags = kNormalizeAskContainers | kNormalizeLastNotAsked | kNormalizeAskShortAlias;
constexpr int32_t kStoredChoiceMax = kSpanChoiceCount - 1;
constexpr int32_t kSizeColumns = 3;
constexpr ZipToolControls kSpanControls = {kSpanStartButton, kSpanNumberedBox, kSpanLabelBox};

int32_t SizeGroupTop() { return ZipToolSecondRowTop() + ZipToolRowHeight() + 2 * kZipToolMargin; }
int32_t SizeBoxTop(int32_t row) { return SizeGroupTop() + g_FontMetrics.lineHeight + row * CheckBoxRowHeight(); }
// Takes the row after the last size row, which holds while the number of choices is a multiple of
// kSizeColumns; with a remainder, the last partial row would lie under this group.
int32_t OptionsGroupTop() { return SizeBoxTop(kSpanChoiceCount / kSizeColumns) + kZipToolMargin; }
int32_t ButtonTop() { return OptionsGroupTop() + ZipToolOptionBoxesHeight() + 2 * kZipToolMargin; }
int32_t DialogHeight() { return ButtonTop() + ZipToolButtonHeight() + kZipToolMargin; }

}  // namespace

// The order of the calls matters: AddButtons stores the control ids that AddOptionBoxes creates
// its boxes with, and the options can be loaded only into boxes that exist. The archive's
// suggestion comes last because it depends on what the path rows already hold.
SpanZipDialog::SpanZipDialog(const RcString& archivePath, const RcString& section, WindowBase* owner,
                             const RcString& title, int32_t iconId, TaskLock* creatorLock)
    : ZipToolDialogBase(ZipToolDialogWidth(kTextArchiveLabel, kTextTargetLabel), DialogHeight(), title, kSpanStyle,
                        iconId, kSpanHelpContext, owner, creatorLock),
      choice_(kSpanChoiceNoLimit) {
    source_.InitCopy(SharedEmptyText());
    target_.InitCopy(SharedEmptyText());
    SetCommandKind(kCommandSpanZip);
    const int32_t labels = LabelColumn(kTextArchiveLabel, kTextTargetLabel);
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextArchiveLabel)}, BrowseFilter{&GetText(kTextZipFilter)}};
    const EditBrowseTexts targetBrowse = {BrowseTitle{&GetText(kTextTargetLabel)},
                                          BrowseFilter{&GetText(kTextZipFilter)}};
    AddPathRow(kZipToolSourceField, kZipToolFirstRowTop, labels, kTextArchiveLabel, browse, kSourceHelp);
    AddPathRow(kZipToolTargetField, ZipToolSecondRowTop(), labels, kTextTargetLabel, targetBrowse, kTargetHelp);
    DrawText(kZipToolMargin, SizeGroupTop(), GetText(kTextSizeGroup), -1, kPaneWindow);
    const int32_t columnWidth = (GetClientWidth() - 2 * kZipToolMargin) / kSizeColumns;
    // Boxes fill the rows from left to right: choice 4 lands in column 1 of row 1. Their ids run
    // up from kSpanFirstSizeBox, 3, and must stay below kSpanNumberedBox, 9.
    for (int32_t choice = 0; choice < kSpanChoiceCount; ++choice) {
        new CheckBox(CheckBoxSetup{kZipToolMargin + (choice % kSizeColumns) * columnWidth,
                                   SizeBoxTop(choice / kSizeColumns), this, kSpanFirstSizeBox + choice, false,
                                   &GetText(kTextFirstSize + choice), kSizeHelp});
    }
    AddButtons(kSpanControls, ButtonTop(), kTextCreate);
    AddOptionBoxes(OptionsGroupTop(), kTextNumberedBox, kNumberedHelp, kTextLabelBox, kLabelHelp);
    LoadOptionsFromSection(section);
    PresetFromArchive(archivePath, kTextTargetPrefix);
}

SpanZipDialog::~SpanZipDialog() {
    source_.Release();
    target_.Release();
}

// Sets each box, including the chosen one, so a click on the box already checked cannot leave the
// group with none.
void SpanZipDialog::CheckChoice(int32_t choice) {
    for (int32_t other = 0; other < kSpanChoiceCount; ++other)
        SetCheckById(kSpanFirstSizeBox + other, other == choice ? 1 : 0);
    choice_ = choice;
}

// An empty section or a missing key leaves the no-limit choice. A value that cannot be read
// returns false before a box is touched, which makes LoadOptions fail. The config holds a stored
// form of the choice, converted on the way in and out.
bool SpanZipDialog::ReadOwnOptions(const RcString& section) {
    int32_t stored = SpanStoredFromChoice(kSpanChoiceNoLimit);
    if (!section.IsEmpty() && !ReadOption(section, kTextChoiceKey,
                                          kStoredChoiceMax, &stored))
        return false;
    CheckChoice(SpanChoiceFromStored(stored));
    return true;
}

void SpanZipDialog::SaveOwnOptions(const RcString& section) {
    WriteConfigInt(section, GetText(kTextChoiceKey), SpanStoredFromChoice(choice_));
}

// Edit events are left to the base whatever their id. For the rest, the distance from the first
// box is the choice: id 5 gives 5 - 3 = 2.
int SpanZipDialog::OnEvent(const ControlEvent& event) {
    if (event.code != kEditEventCode && event.id >= kSpanFirstSizeBox &&
        event.id < kSpanFirstSizeBox + kSpanChoiceCount) {
        CheckChoice(event.id - kSpanFirstSizeBox);
        return 0;
    }
    return ZipToolDialogBase::OnEvent(event);
}

// TakePath has already told the user when it returns false, so the dialog just stays open. Both
// members must be filled before RunAside, since RunTool reads them.
void SpanZipDialog::StartRun() {
    if (!TakePath(kZipToolSourceField, kSourceFlags, kTextInvalidSource, kSourceHelp, &source_)) return;
    if (!TakePath(kZipToolTargetField, kTargetFlags, kTextInvalidTarget, kTargetHelp, &target_)) return;
    RunAside(kTextSpanning);
}

// The option boxes are read here, when the run begins, while the paths are the checked ones from
// StartRun and not the raw text of the fields.
int SpanZipDialog::RunTool(ZipToolHost& host) {
    const SpanZipRequest request = {source_, target_, choice_, OptionBits()};
    return RunSpanZip(host, request);
}

namespace {

// Its signature is the one OpenZipToolDialog expects of a maker; creatorLock is null unless the
// dialog is an option page.
ZipToolDialogBase* MakeSpanZipDialog(const CommandOperands& operands, const RcString& title, TaskLock* creatorLock) {
    return new SpanZipDialog(operands.path, operands.section, operands.owner, title, operands.iconId, creatorLock);
}

}  // namespace

void OpenSpanZipDialog(const CommandOperands& operands) { OpenZipToolDialog(operands, MakeSpanZipDialog); }
