/*
 * Collects the first part and the target of a join and starts the run. StartRun checks both fields
 * and stores them in firstPart_ and target_ before RunAside; RunTool builds the request from these
 * members and the option boxes and passes it to RunJoinZip. The command entry gives
 * OpenZipToolDialog a factory function, which creates the dialog from the command's operands.
 */
#include "archive/ziptools/dialogs/join_zip_dialog.h"

#include "app/commands/command.h"
#include "archive/ziptools/join/join_zip_run.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"

namespace {

constexpr int kTextZipFilter = 1273;
constexpr int kTextArchiveLabel = 1360;
constexpr int kTextTargetLabel = 1373;
constexpr int kTextJoin = 1398;
constexpr int kTextNumberedBox = 1399;
constexpr int kTextLabelBox = 1400;
constexpr int kTextTargetPrefix = 1401;
constexpr int kTextInvalidFirstPart = 1402;
constexpr int kTextInvalidTarget = 1403;
constexpr int kTextSamePaths = 1404;
constexpr int kTextJoining = 1406;

constexpr uint32_t kJoinStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kJoinHelpContext = static_cast<int32_t>(0xA7DBB0EEu);
constexpr int32_t kFirstPartHelp = static_cast<int32_t>(0xD8D4542Fu);
constexpr int32_t kTargetHelp = static_cast<int32_t>(0x819163D2u);
constexpr int32_t kNumberedHelp = static_cast<int32_t>(0xE0667935u);
constexpr int32_t kLabelHelp = static_cast<int32_t>(0xE5E2C41Bu);
constexpr uint32_t kFirstPartFlags = kNormalizeThroughContainers;
constexpr uint32_t kTargetFlags = kNormalizeAskContainers | kNormalizeLastNotAsked | kNormalizeAskShortAlias;
// Tells the base class which ids this dialog gives its start button and its two option boxes.
constexpr ZipToolControls kJoinControls = {kJoinStartButton, kJoinNumberedBox, kJoinLabelBox};

// Each position builds on the one above, so a new row has to be worked into this chain for the
// height to stay right.
int32_t OptionsGroupTop() { return ZipToolSecondRowTop() + ZipToolRowHeight() + 2 * kZipToolMargin; }
int32_t ButtonTop() { return OptionsGroupTop() + ZipToolOptionBoxesHeight() + 2 * kZipToolMargin; }
int32_t DialogHeight() { return ButtonTop() + ZipToolButtonHeight() + kZipToolMargin; }

}  // namespace

JoinZipDialog::JoinZipDialog(const RcString& archivePath, const RcString& section, WindowBase* owner,
                             const RcString& title, int32_t iconId, TaskLock* creatorLock)
    : ZipToolDialogBase(ZipToolDialogWidth(kTextArchiveLabel, kTextTargetLabel), DialogHeight(), title, kJoinStyle,
                        iconId, kJoinHelpContext, owner, creatorLock) {
    // Both strings need a valid value from the start: TakePath writes into them later, and the
    // destructor releases them even if no run was ever started.
    firstPart_.InitCopy(SharedEmptyText());
    target_.InitCopy(SharedEmptyText());
    SetCommandKind(kCommandJoinZip);
    const int32_t labels = LabelColumn(kTextArchiveLabel, kTextTargetLabel);
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextArchiveLabel)}, BrowseFilter{&GetText(kTextZipFilter)}};
    const EditBrowseTexts targetBrowse = {BrowseTitle{&GetText(kTextTargetLabel)},
                                          BrowseFilter{&GetText(kTextZipFilter)}};
    AddPathRow(kZipToolSourceField, kZipToolFirstRowTop, labels, kTextArchiveLabel, browse, kFirstPartHelp);
    AddPathRow(kZipToolTargetField, ZipToolSecondRowTop(), labels, kTextTargetLabel, targetBrowse, kTargetHelp);
    AddButtons(kJoinControls, ButtonTop(), kTextJoin);
    AddOptionBoxes(OptionsGroupTop(), kTextNumberedBox, kNumberedHelp, kTextLabelBox, kLabelHelp);
    // The saved options and the preset paths come last, when the boxes and path fields they
    // concern have been added.
    LoadOptionsFromSection(section);
    PresetFromArchive(archivePath, kTextTargetPrefix);
}

// Gives back the two strings that the constructor set up with InitCopy.
JoinZipDialog::~JoinZipDialog() {
    firstPart_.Release();
    target_.Release();
}

// Stops at the first check that fails, leaving the dialog open and nothing started. firstPart_ may
// then already hold a new path, which does no harm because the next attempt takes both fields
// again.
void JoinZipDialog::StartRun() {
    if (!TakePath(kZipToolSourceField, kFirstPartFlags, kTextInvalidFirstPart, kFirstPartHelp, &firstPart_)) return;
    if (!TakePath(kZipToolTargetField, kTargetFlags, kTextInvalidTarget, kTargetHelp, &target_)) return;
    // Compared without regard to case, after both paths went through TakePath: C:\Disk.zip and
    // c:\DISK.ZIP count as the same file. Otherwise the join would write to the part it reads
    // from.
    if (CompareNamesNoCase(firstPart_.CStr(), target_.CStr(), false) == 0) {
        Tell(GetText(kTextSamePaths), GetHelpContext());
        return;
    }
    RunAside(kTextJoining);
}

// Relies on StartRun having filled both paths; the option bits are fetched when the run begins.
int JoinZipDialog::RunTool(ZipToolHost& host) {
    const JoinZipRequest request = {firstPart_, target_, OptionBits()};
    return RunJoinZip(host, request);
}

namespace {

// Matches the factory signature that OpenZipToolDialog takes, which supplies the title and the
// lock.
ZipToolDialogBase* MakeJoinZipDialog(const CommandOperands& operands, const RcString& title, TaskLock* creatorLock) {
    return new JoinZipDialog(operands.path, operands.section, operands.owner, title, operands.iconId, creatorLock);
}

}  // namespace

void OpenJoinZipDialog(const CommandOperands& operands) { OpenZipToolDialog(operands, MakeJoinZipDialog); }
