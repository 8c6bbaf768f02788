// The options dialog's window: the one open dialog, its working copies, the
// tab strip with the page shown, and the events of pages 0-3.
#include "menus/settings/options/options_dialog.h"

#include "app/commands/command_runner.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "menus/settings/drive_lists/drive_lists.h"
#include "menus/settings/options/options_layout.h"
#include "menus/settings/options/options_neighbours.h"
#include "menus/settings/options/options_rules.h"
#include "menus/settings/settings_words.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_strip.h"
#include "ui/fields/edit_field.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/input_loop.h"
#include "ui/window/window_list.h"

namespace {

// Lets the user edit copies of the program's settings and hands them over only on OK. The
// constructor fills the copies, Layout builds the tab strip and the controls of one page from
// them, and OnEvent routes each click back into them. Typed texts are collected later, by
// BeforeLayout, which must run while the old page's fields still exist and only then moves on to
// the newly selected page. OK and Cancel go through ApplyAndClose and CancelAndClose to Close. A
// global pointer, set by the constructor and cleared by the destructor, keeps the dialog single.
constexpr int kTextTabNames = 1141;
// On every desktop, with the Help item and no minimise box.
constexpr uint32_t kOptionsStyle = kStyleAllDesktops | kStyleHelpItem | kStyleNoMinimizeBox;
// Help topics: the dialog's, then one per page (contexts are the topics
// negated). A page's controls carry its page's context.
constexpr int32_t kOptionsHelpTopic = 0x0A50;
constexpr int32_t kFirstPageHelpTopic = 0x0A51;
constexpr int32_t kAllDesktops = -1;
constexpr int32_t kNumberTextWidth = 11;
constexpr int32_t kRememberedPositionsMode = 3;
// A check box's right click asks for its help.
constexpr int32_t kHelpRequestCode = kActionClick << kRightActionShift;

OptionsDialog* g_OpenOptionsDialog = nullptr;

// The controls of pages 4-6, whose events the drive lists and colours take.
bool IsDrivesPageControl(int32_t id) { return id >= kFirstDrivesPageId && id < kOptionsTabStripId; }

// Page -1 becomes 0 and page 9 becomes 6, the last one.
int32_t ClampPage(int32_t page) {
    if (page < 0) return 0;
    return page >= kOptionsPageCount ? kOptionsPageCount - 1 : page;
}

// Eleven characters hold the longest int32_t, -2147483648. The blanks are trimmed so that the edit
// field starts with the number itself. The dialog keeps the returned strings as members and
// releases them in its destructor.
RcString NumberText(int32_t value) {
    RcString text;
    text.InitNumber(value, kNumberTextWidth);
    TrimBlanks(text);
    return text;
}

// A field's text. Fields are named by control id, which is no text id.
RcString FieldText(const WindowBase& window, int32_t field) { return window.GetEditTextById(field); }

// The title is the Command's name without its accelerator mark; page -1
// (no mode) shows the first page.
void OpenForCommand(const CommandOperands& operands) {
    AutoString title(RcString{});
    title->InitCopy(operands.title);
    // The order matters: the mark first becomes an ampersand, which the next call then removes.
    // Swapped, the converted mark would stay in the title.
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    OptionsDialog::Open(title, operands.iconId, operands.mode);
}

}  // namespace

OptionsDialog* OptionsDialog::Current() { return g_OpenOptionsDialog; }

// Page topics follow one another, so page 3 has topic 0x0A54 and context -0x0A54. A page out of
// range gets the context of the nearest page.
int32_t OptionsPageHelpContext(int32_t page) { return -(kFirstPageHelpTopic + ClampPage(page)); }

// The test for an open dialog and the creation of a new one share one no-switch region; otherwise
// two tasks could both find none and each create one. Activation happens outside the region, where
// another task may already have closed the dialog, so it is given the serial id and not a pointer.
void OptionsDialog::Open(const RcString& title, int32_t iconId, int32_t page) {
    EnterNoSwitch();
    WindowSerialId id = g_OpenOptionsDialog ? g_OpenOptionsDialog->GetId() : kNoWindow;
    if (id == kNoWindow) id = (new OptionsDialog(title, iconId, ClampPage(page)))->GetId();
    LeaveNoSwitch();
    ActivateWindowBySerial(id, false);
}

OptionsDialog::OptionsDialog(const RcString& title, int32_t iconId, int32_t firstPage)
    : WindowBase(kCentredPosition, kCentredPosition, OptionsDialogWidth(), OptionsDialogHeight(), &title,
                 kOptionsStyle, iconId, -kOptionsHelpTopic, kAllDesktops),
      mainMenuOptions(0),
      mainMenuOptionsAtOpening(0),
      startEntry(false),
      page(firstPage),
      configPathKind_(kPathIsFile) {
    // Still inside the constructor's no-switch region: a second request
    // already finds this dialog.
    g_OpenOptionsDialog = this;
    for (int i = 0; i < kNumericSettingsCount; ++i) words[i] = g_NumericSettings[i];
    // Numbers are edited as texts beside the words, so a half-typed or invalid entry survives a
    // change of page. They are parsed back into words 1, 2, 3 and 9 only by CheckNumbersAndPath.
    deleteKilobytesText = NumberText(words[1]);
    deleteFilesText = NumberText(words[2]);
    deleteDirectoriesText = NumberText(words[3]);
    marginText = NumberText(words[9]);
    configPath.InitCopy(g_ConfigPath);
    // Both start equal; ApplyAndClose compares them to decide whether the main menu window has to
    // be updated.
    mainMenuOptions = mainMenuOptionsAtOpening = g_OptionsNeighbours.mainMenuOptions();
    startEntry = g_OptionsNeighbours.hasStartEntry();
    OpenDriveState();
    // The base constructor already received this same size, but while it ran this class's
    // overrides could not be reached yet. The flag therefore asks for the resize although the size
    // is unchanged. Default button and focus come afterwards because they name controls that
    // Layout creates.
    Resize(OptionsDialogWidth(), OptionsDialogHeight(), kResizeKeepCentre | kResizeEvenUnchanged);
    SetDefaultButton(kOptionsOkId);
    FocusControlById(kOptionsTabStripId);
    FinishConstruction();
}

OptionsDialog::~OptionsDialog() {
    EnterNoSwitch();
    if (g_OpenOptionsDialog == this) g_OpenOptionsDialog = nullptr;
    LeaveNoSwitch();
    deleteKilobytesText.Release();
    deleteFilesText.Release();
    deleteDirectoriesText.Release();
    marginText.Release();
    configPath.Release();
}

// Besides running before a layout, this is the first step of ApplyAndClose, which needs the
// visible page's latest texts. Without a tab strip there are no controls to read yet, and page
// keeps the value given to the constructor.
void OptionsDialog::BeforeLayout() {
    if (!GetTabStrip()) return;
    // Here page still means the page whose controls exist. The main menu page needs no case, since
    // its boxes change the working copy at each click.
    switch (page) {
    case kOptionsPageGeneral:
        deleteKilobytesText.Assign(AutoString(FieldText(*this, kDeleteKilobytesFieldId)));
        deleteFilesText.Assign(AutoString(FieldText(*this, kDeleteFilesFieldId)));
        deleteDirectoriesText.Assign(AutoString(FieldText(*this, kDeleteDirectoriesFieldId)));
        break;
    case kOptionsPageProgram:
        startEntry = GetCheckById(kStartEntryBoxId) != 0;
        configPath.Assign(AutoString(FieldText(*this, kConfigPathFieldId)));
        break;
    case kOptionsPageWindows:
        marginText.Assign(AutoString(FieldText(*this, kMarginFieldId)));
        break;
    case kOptionsPageDriveSets:
    case kOptionsPageDirectories:
        KeepDriveListPositions();
        break;
    default:
        break;
    }
    // Must stay last. Going from page 0 to page 3, the fields of page 0 are read first, then page
    // becomes 3 for Layout to build.
    page = GetTabStrip()->GetSelected();
}

void OptionsDialog::Layout(int32_t width, int32_t height) {
    // Right and bottom edges are inclusive, hence the -1. With a height of 400 and buttons 24
    // high, buttonTop is 370 and pageBottom 363, which leaves rows 364 to 369 free as the margin
    // of 6.
    const int32_t buttonTop = height - kOptionsMargin - OptionsButtonHeight();
    const int32_t pageRight = width - kOptionsMargin - 1;
    const int32_t pageBottom = buttonTop - kOptionsMargin - 1;
    new TabStrip(kOptionsMargin, kOptionsMargin, pageRight, pageBottom, this, kOptionsTabStripId,
                 GetText(kTextTabNames), page, OptionsPageHelpContext(page), 0);
    const int32_t left = kOptionsMargin + kOptionsPageInset;
    const int32_t top = TabPageTop(kOptionsMargin) + kOptionsPageInset;
    const int32_t right = pageRight - kOptionsPageInset;
    const int32_t bottom = pageBottom - kOptionsPageInset;
    switch (page) {
    case kOptionsPageGeneral: LayoutGeneralPage(left, top, right, bottom); break;
    case kOptionsPageMainMenu: LayoutMainMenuPage(left, top, right, bottom); break;
    case kOptionsPageProgram: LayoutProgramPage(left, top, right, bottom); break;
    case kOptionsPageWindows: LayoutWindowsPage(left, top, right, bottom); break;
    case kOptionsPageDriveSets: LayoutDriveSetsPage(left, top, right, bottom); break;
    case kOptionsPageDirectories: LayoutDirectoriesPage(left, top, right, bottom); break;
    default: LayoutAppearancePage(left, top, right, bottom); break;
    }
    const int32_t buttonWidth = OptionsButtonWidth();
    new PushButton(kOptionsMargin, buttonTop, buttonWidth, OptionsButtonHeight(), this, kOptionsOkId,
                   GetText(kTextOptionsOk), kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kOptionsMargin - buttonWidth, buttonTop, buttonWidth, OptionsButtonHeight(), this,
                   kOptionsCancelId, GetText(kTextOptionsCancel), kButtonTakesFocus, GetHelpContext());
}

// A number out of range is ignored here, not clamped. Only the strip's selection changes; page is
// left alone because BeforeLayout still has to read the old page's fields under the old number.
void OptionsDialog::ShowPage(int32_t newPage) {
    if (newPage < 0 || newPage >= kOptionsPageCount) return;
    if (TabStrip* strip = GetTabStrip()) strip->Select(newPage);
}

void OptionsDialog::OnDrop(DragItem* item) {
    if (item->target == kConfigPathFieldId) {
        if (FindControlById(kConfigPathFieldId)) DropIntoEditById(kConfigPathFieldId, *item);
        return;
    }
    DropOnRecentDirectories(item);
}

// Only the visible page's controls exist, so each box is looked up before it is set. The values of
// the other pages wait in the working copy until their page is laid out.
void OptionsDialog::ShowChecks() {
    for (int32_t index = 0; index < kOptionsCheckBitCount; ++index) {
        const OptionsCheckBit& bit = kOptionsCheckBits[index];
        if (FindControlById(bit.id)) SetCheckById(bit.id, IsBitChecked(bit) ? 1 : 0);
    }
    for (int32_t index = 0; index < kOptionsRadioGroupCount; ++index) {
        const OptionsRadioGroup& group = kOptionsRadioGroups[index];
        const int32_t value = RadioField(words[0], group);
        // A box's index in the group is the field value it stands for: value 2 checks the third
        // box and clears the other three.
        for (int32_t box = 0; box < 4; ++box)
            if (FindControlById(group.ids[box])) SetCheckById(group.ids[box], box == value ? 1 : 0);
    }
    for (int32_t id = kMainMenuFloatingBox; id <= kMainMenuTwoRowsBox; ++id)
        if (IsMainMenuGroupBox(id) && FindControlById(id))
            SetCheckById(id, MainMenuGroupBoxChecked(mainMenuOptions, id) ? 1 : 0);
}

bool OptionsDialog::IsBitChecked(const OptionsCheckBit& bit) const {
    const uint32_t value = bit.word == kMainMenuTarget ? mainMenuOptions : static_cast<uint32_t>(words[bit.word]);
    // For an inverted bit, a set bit shows an empty box: true != true gives false. OnCheckBoxEvent
    // applies the same rule the other way round.
    return ((value & bit.mask) != 0) != bit.inverted;
}

void OptionsDialog::OnCheckBoxEvent(int32_t id, bool checked) {
    if (const OptionsCheckBit* bit = FindOptionsCheckBit(id)) {
        // Checking an inverted box gives set = false and so clears its bit. No ShowChecks is
        // needed, as no other box depends on this bit.
        const bool set = checked != bit->inverted;
        // C++ allows an int32_t to be accessed as uint32_t, so words and mainMenuOptions can share
        // the unsigned bit operations below.
        uint32_t* value = bit->word == kMainMenuTarget ? &mainMenuOptions : reinterpret_cast<uint32_t*>(&words[bit->word]);
        *value = set ? *value | bit->mask : *value & ~bit->mask;
        return;
    }
    int32_t boxValue = 0;
    if (const OptionsRadioGroup* group = FindOptionsRadioGroup(id, &boxValue)) {
        // One click can change several boxes of the group, so all marks are drawn again from the
        // new value.
        words[0] = RadioAfterToggle(words[0], *group, boxValue, checked);
        ShowChecks();
        return;
    }
    if (IsMainMenuGroupBox(id)) {
        mainMenuOptions = MainMenuOptionsAfterToggle(mainMenuOptions, id, checked);
        ShowChecks();
        return;
    }
    if (id == kStartEntryBoxId) startEntry = checked;
}

// The order of the tests matters, as the later ones rely on the earlier ones having taken their
// ids. After CancelAndClose or ApplyAndClose no member may be used, because both can end in Close,
// which deletes the dialog.
int OptionsDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kEventCloseRequest || event.id == kOptionsCancelId) {
        CancelAndClose();
        return 0;
    }
    if (event.id == kOptionsOkId) {
        ApplyAndClose();
        return 0;
    }
    // A right click is a box's help request, but the recent-directory
    // list's way to its popup.
    if (event.code == kHelpRequestCode && event.id != kRecentListId) return 0;
    // These events end here whatever the handler answers, so boxes with ids 101 to 160 never reach
    // OnCheckBoxEvent.
    if (event.id == kEventKey || event.id == kEventMousePressed || IsDrivesPageControl(event.id)) {
        OnDriveListOrAppearanceEvent(event);
        return 0;
    }
    // Other edit events need no work, since BeforeLayout reads the fields' texts when they are
    // needed.
    if (event.code == kEditEventCode) {
        if (event.value != kEditEnterPressed) return 0;
        // The field posts Enter before it releases the input loop: released
        // here, since OK may ask.
        ReleaseInputLoop();
        ApplyAndClose();
        // Set last on purpose: it follows the kErrCancelled of Close when OK went through, and is
        // equally set when a refused number kept the dialog open.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == kRememberPositionsId) {
        // The positions are remembered at once, while the switch to mode 3 below only enters the
        // working copy and waits for OK.
        g_OptionsNeighbours.rememberCurrentPositions();
        int32_t value = 0;
        const OptionsRadioGroup* placement = FindOptionsRadioGroup(kPlacementFirstBoxId, &value);
        if (placement && RadioField(words[0], *placement) != kRememberedPositionsMode) {
            words[0] = RadioAfterToggle(words[0], *placement, kRememberedPositionsMode, true);
            ShowChecks();
        }
        return 0;
    }
    // What is left are ids 1 to 100. Cancel is id 0 and OK is 162, so neither can be mistaken for
    // a check box.
    if (event.id > 0 && event.id < kOptionsTabStripId) OnCheckBoxEvent(event.id, event.code != 0);
    return 0;
}

// Callers must return without touching the object again; setting the task error is a free function
// and needs no member.
void OptionsDialog::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

void InstallOptionsDialog() {
    ResetOptionsNeighbours();
    InstallSettingsWords();
    // The same function that ApplyAndClose starts as a task, so drive settings applied through
    // this hook also replace a refused temporary drive in word 0.
    g_ConfigUpcalls.applyDriveSettings = ApplyDriveSettingsKeepingTempDrive;
    g_CommandTargets.optionsDialog = OpenForCommand;
}
