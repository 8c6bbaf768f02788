// The options dialog: one dialog at a time, its pages, every box of pages
// 0-3 changing exactly its bit of the working copy, the radio groups and
// the main menu window's two groups, OK's refusals and the order in which
// it applies the settings, Cancel, the configuration path and the
// temporary drive taken back when it is refused; beside it the settings
// words' readers and the Mode popup's checks.
#include "tests/menus/options_test_support.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "menus/settings/drive_lists/drive_lists.h"
#include "menus/settings/options/options_rules.h"
#include "app/commands/system_menu_commands.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/numeric_settings.h"
#include "menus/settings/settings_words.h"
#include "tests/support/question_script.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "foundation/config/registry.h"
#include "ui/menus/settings_menu.h"
#include "ui/window/window_messages.h"
#include "windows/filewindow/file_window_list.h"
#include "ui/startup/ui_settings.h"
#include "ui/ui_upcalls.h"
#include "ui/controls/tab_strip.h"
#include "ui/fields/edit_field.h"

namespace {

// Drives the options dialog as a user would, by opening pages, toggling boxes, typing and pressing
// buttons, and compares the settings with what comes out. The dialog edits a working copy of the
// ten settings words and the main menu options; OK checks and applies it, Cancel drops it. Calls
// to other parts of the program are recorded as lines of text, so their order can be compared.
// Only one dialog exists at a time, so a test closes it before opening the next. Later tests load
// the words from a real file or call their readers directly.
TEST_F(OptionsDialogTest, OpensOnceAndASecondRequestOnlyBringsItForward) {
    OptionsDialog* dialog = OpenAt(2);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(2, dialog->page);
    EXPECT_EQ(kStyleAllDesktops | kStyleHelpItem | kStyleNoMinimizeBox, dialog->GetStyle());
    EXPECT_EQ(std::string("Settings"), dialog->GetTitle().CStr());
    EXPECT_EQ(kIconDialog, dialog->GetIconId());
    EXPECT_TRUE(dialog->IsCentred());
    ASSERT_NE(nullptr, dialog->GetTabStrip());
    EXPECT_EQ(kOptionsPageCount, dialog->GetTabStrip()->GetTabCount());
    // The second request gets the same dialog back, and its page 5 is ignored: the open dialog
    // stays on page 2.
    EXPECT_EQ(dialog, OpenAt(5));
    EXPECT_EQ(2, dialog->page);
    int open = 0;
    // The window list is a ring whose head is no window itself, so the count stops on coming back
    // to it.
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) ++open;
    EXPECT_EQ(1, open);
}

TEST_F(OptionsDialogTest, PageIsClampedToTheSeven) {
    struct Case {
        int32_t requested, shown;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{6, 6}, Case{7, 6}, Case{-30, 0}}) {
        OptionsDialog* dialog = OpenAt(c.requested);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.shown, dialog->page) << c.requested;
        // The dialog has to be gone before the next case, which would otherwise get it back with
        // its old page.
        Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
        EXPECT_EQ(nullptr, OptionsDialog::Current());
    }
}

TEST_F(OptionsDialogTest, CommandKindSeventeenOpensThePageOfItsMode) {
    // The mode argument, 3 here, is what picks the page when the dialog is opened by a command.
    RunNewCommand(kCommandSettings, SharedEmptyText(), 3, SharedEmptyText());
    Settle();
    ASSERT_NE(nullptr, OptionsDialog::Current());
    EXPECT_EQ(3, OptionsDialog::Current()->page);
}

}  // namespace

namespace {

// Every check box of pages 0-3 and the bits it shows: word 0-9, or -1 for
// the main menu window's options.
struct BoxBit {
    int32_t page, id, word;
    uint32_t mask;
};
// Read a row as page, box, word, mask: {0, 26, 8, 1u << 10} says that box 26 on page 0 shows bit
// 10 of word 8. With word -1 the mask belongs to the main menu options. A box added to one of
// these pages needs a row here, or its bit goes unchecked.
const BoxBit kBoxBits[] = {
    {0, 21, 0, 1u << 2},   {0, 22, 0, 1u << 3},  {0, 23, 0, 1u << 7},   {0, 24, 0, 1u << 29},
    {0, 25, 0, 1u << 0},   {0, 26, 8, 1u << 10}, {0, 30, 8, 1u << 1},   {0, 31, 8, 1u << 0},
    {0, 32, 8, 1u << 8},   {1, 45, -1, 0x20},    {1, 46, -1, 0x100},    {1, 47, 8, 1u << 4},
    {1, 48, 8, 1u << 5},   {1, 49, -1, 0x4},     {2, 62, 0, 1u << 13},  {2, 63, 0, 1u << 21},
    {2, 68, 0, 1u << 20},  {2, 69, 8, 1u << 11}, {2, 70, 8, 1u << 9},   {2, 72, 0, 1u << 8},
};

struct WorkingCopy {
    int32_t words[kNumericSettingsCount];
    uint32_t mainMenu;
};
// Copied by value, so the state before a click is still there after the dialog has changed its own
// words.
WorkingCopy CopyOf(const OptionsDialog* dialog) {
    WorkingCopy copy;
    for (int i = 0; i < kNumericSettingsCount; ++i) copy.words[i] = dialog->words[i];
    copy.mainMenu = dialog->mainMenuOptions;
    return copy;
}
// Puts the main menu options in line with the words as number -1, so one loop can cover them all.
// Unsigned values keep the comparison of differences with masks free of signs.
uint32_t Value(const WorkingCopy& copy, int32_t word) {
    return word < 0 ? copy.mainMenu : static_cast<uint32_t>(copy.words[word]);
}

TEST_F(OptionsDialogTest, EveryBoxOfTheFirstFourPagesTurnsExactlyItsBit) {
    // Both states of every bit: the defaults, then every bit turned.
    for (const bool inverted : {false, true}) {
        for (const BoxBit& box : kBoxBits) {
            SCOPED_TRACE(box.id);
            ResetNumericSettings();
            g_OptionsRecord.mainMenuOptions = 0x140;
            if (inverted) {
                // Done before the dialog opens, because it takes its working copy from these
                // globals on opening.
                for (const BoxBit& other : kBoxBits) {
                    if (other.word >= 0) g_NumericSettings[other.word] ^= static_cast<int32_t>(other.mask);
                    else g_OptionsRecord.mainMenuOptions ^= other.mask;
                }
            }
            OptionsDialog* dialog = OpenAt(box.page);
            ASSERT_NE(nullptr, dialog);
            const WorkingCopy before = CopyOf(dialog);
            EXPECT_EQ((Value(before, box.word) & box.mask) != 0, Checked(dialog, box.id));
            Toggle(dialog, box.id);
            const WorkingCopy after = CopyOf(dialog);
            // The exclusive or leaves just the bits the click changed. For box 21 that must be 4
            // in word 0 and nothing in the other nine words or the main menu options, so a box
            // that also touches a neighbouring bit is caught.
            for (int32_t word = -1; word < kNumericSettingsCount; ++word) {
                const uint32_t changed = Value(before, word) ^ Value(after, word);
                EXPECT_EQ(word == box.word ? box.mask : 0u, changed) << "word " << word;
            }
            EXPECT_EQ((Value(after, box.word) & box.mask) != 0, Checked(dialog, box.id));
            Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
            ASSERT_EQ(nullptr, OptionsDialog::Current());
        }
    }
}

TEST_F(OptionsDialogTest, StartEntryBoxShowsAndChangesTheRegistryEntryOnlyOnOk) {
    g_OptionsRecord.startEntry = true;
    OptionsDialog* dialog = OpenAt(kOptionsPageProgram);
    EXPECT_TRUE(Checked(dialog, 61));
    Toggle(dialog, 61);
    // The toggle alone must leave the registry entry as it is; only OK deletes it, and as nothing
    // else was changed, that is the only step.
    EXPECT_TRUE(g_OptionsRecord.startEntry);
    Send(dialog, ControlEvent{0, 0, kOptionsOkId, 0});
    EXPECT_FALSE(g_OptionsRecord.startEntry);
    EXPECT_EQ("deleteStartEntry\n", Steps());
}

struct RadioGroupCase {
    int32_t page;
    int32_t ids[4];
    int32_t shift;
};
// Each group of four boxes shows a two-bit field of word 0, and a box's place in the row is its
// value: box 66 stands for 2 in bits 11 and 12. The ids jump from 83 to 85 because 84 is a number
// field on the same page.
const RadioGroupCase kRadioGroups[] = {
    {2, {64, 65, 66, 67}, 11},
    {3, {81, 82, 83, 85}, 22},
    {3, {87, 88, 89, 90}, 24},
    {3, {91, 92, 93, 94}, 26},
};

// Moves the field down to bit 0 and cuts off what lies above it: 0x040888DD with shift 26 gives 1.
int32_t FieldOf(const OptionsDialog* dialog, int32_t shift) { return (dialog->words[0] >> shift) & 3; }

TEST_F(OptionsDialogTest, RadioGroupsSetTheirFieldAndUncheckingMovesOnCyclically) {
    for (const RadioGroupCase& group : kRadioGroups) {
        OptionsDialog* dialog = OpenAt(group.page);
        ASSERT_NE(nullptr, dialog);
        const int32_t others = dialog->words[0] & ~(3 << group.shift);
        // Only the first round may have to check its box. Unchecking value 0 moves the field to 1,
        // so the next round finds its box checked already, and so on until 3 goes back to 0.
        for (int32_t value = 0; value < 4; ++value) {
            SCOPED_TRACE(std::to_string(group.ids[0]) + " value " + std::to_string(value));
            // Checking a box sets its value.
            if (!Checked(dialog, group.ids[value])) Toggle(dialog, group.ids[value]);
            EXPECT_EQ(value, FieldOf(dialog, group.shift));
            // Unchecking the checked box moves to the next value, 3 to 0.
            Toggle(dialog, group.ids[value]);
            const int32_t next = (value + 1) % 4;
            EXPECT_EQ(next, FieldOf(dialog, group.shift));
            for (int32_t box = 0; box < 4; ++box) EXPECT_EQ(box == next, Checked(dialog, group.ids[box])) << box;
            EXPECT_EQ(others, dialog->words[0] & ~(3 << group.shift));
        }
        Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    }
}

TEST_F(OptionsDialogTest, MainMenuWindowGroupsFollowTheirRules) {
    // A row holds the options before, the box toggled and the options after. Bits 0x10, 0x40 and
    // 0x80 place the window, and with none of them it is hidden; showing a hidden one makes it
    // floating, so 0x120 becomes 0x130. Bits 1 and 8 switch a strip off, and bit 2 puts both on
    // two rows. Turning off the drive buttons with two rows therefore clears 2 and sets 1: 0x12
    // becomes 0x11. Other bits, such as 0x100, are kept.
    struct Case {
        uint32_t options;
        int32_t id;
        uint32_t after;
    } cases[] = {
        // Placement: floating, docked top, docked bottom, hidden.
        {0x10, 42, 0x40},   {0x40, 43, 0x80},  {0x80, 41, 0x10},  {0x140, 42, 0x100},
        {0x90, 43, 0x10},   {0x10, 44, 0x00},  {0x120, 44, 0x130}, {0x10, 41, 0x00},
        // Strips: drive buttons, menu entries, two rows.
        {0x10, 50, 0x11},   {0x12, 50, 0x11},  {0x10, 51, 0x18},  {0x12, 51, 0x18},
        {0x11, 50, 0x10},   {0x18, 51, 0x10},  {0x11, 52, 0x12},  {0x18, 52, 0x12},
        {0x12, 52, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.options) + " box " + std::to_string(c.id));
        g_OptionsRecord.mainMenuOptions = c.options;
        OptionsDialog* dialog = OpenAt(kOptionsPageMainMenu);
        ASSERT_NE(nullptr, dialog);
        Toggle(dialog, c.id);
        EXPECT_EQ(c.after, dialog->mainMenuOptions);
        const bool hidden = (c.after & 0xD0) == 0;
        const uint32_t docking = c.after & 0xC0;
        EXPECT_EQ((c.after & 0x10) != 0, Checked(dialog, 41));
        EXPECT_EQ(docking == 0x40, Checked(dialog, 42));
        EXPECT_EQ(docking == 0x80, Checked(dialog, 43));
        EXPECT_EQ(hidden, Checked(dialog, 44));
        // Boxes 50 and 51 work the other way round from the rest: they are checked while their bit
        // is clear, as the bit takes the strip away.
        EXPECT_EQ((c.after & 1) == 0, Checked(dialog, 50));
        EXPECT_EQ((c.after & 8) == 0, Checked(dialog, 51));
        EXPECT_EQ((c.after & 2) != 0, Checked(dialog, 52));
        Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    }
}

TEST_F(OptionsDialogTest, RememberNowKeepsThePositionsAndSwitchesToRememberedPlacement) {
    OptionsDialog* dialog = OpenAt(kOptionsPageWindows);
    Click(dialog, 86);
    // The positions are remembered at once, without waiting for OK. The button sets the placement
    // field to 3, and unlike the radio boxes a second click leaves it there instead of moving on
    // to 0.
    EXPECT_EQ("rememberCurrentPositions\n", Steps());
    EXPECT_EQ(3, FieldOf(dialog, 22));
    EXPECT_TRUE(Checked(dialog, 85));
    EXPECT_FALSE(Checked(dialog, 81));
    Click(dialog, 86);
    EXPECT_EQ(3, FieldOf(dialog, 22));
}

TEST_F(OptionsDialogTest, APageKeepsItsTextsWhileAnotherTabIsShown) {
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    Type(dialog, 27, "512");
    Type(dialog, 29, "7");
    ShowPage(dialog, kOptionsPageWindows);
    EXPECT_EQ(kOptionsPageWindows, dialog->page);
    // The controls of a page exist only while it is shown, so the typed texts must be kept by the
    // dialog and put back when the page returns.
    EXPECT_EQ(nullptr, dialog->FindControlById(27));
    Type(dialog, 84, "12");
    ShowPage(dialog, kOptionsPageProgram);
    Type(dialog, 71, "D:\\OTHER.INI");
    ShowPage(dialog, kOptionsPageGeneral);
    EXPECT_EQ(std::string("512"), AutoString(dialog->GetEditTextById(27)).CStr());
    EXPECT_EQ(std::string("7"), AutoString(dialog->GetEditTextById(29)).CStr());
    ShowPage(dialog, kOptionsPageWindows);
    EXPECT_EQ(std::string("12"), AutoString(dialog->GetEditTextById(84)).CStr());
    ShowPage(dialog, kOptionsPageProgram);
    EXPECT_EQ(std::string("D:\\OTHER.INI"), AutoString(dialog->GetEditTextById(71)).CStr());
}

TEST_F(OptionsDialogTest, OkRefusesAFaultyNumberOnItsPage) {
    // The values lie just outside the limits or are no numbers at all: field 27 refuses 0 and
    // 100001, field 84 takes 0 to 30 and so refuses 31 and -1. An empty field is refused too and
    // is not read as zero.
    struct Case {
        int32_t page, field;
        const char* text;
        int message;
        const char* messageEnd;
    } cases[] = {
        {0, 27, "0", 1237, "100000."},       {0, 27, "100001", 1237, "100000."},
        {0, 28, "many", 1238, "100000."},    {0, 29, "", 1240, "100000."},
        {3, 84, "31", 1239, "from 0 to 30."}, {3, 84, "-1", 1239, "from 0 to 30."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        // Clears the messages and steps of the case before, since exactly one message is expected
        // below.
        g_OptionsRecord = OptionsRecord{};
        OptionsDialog* dialog = OpenAt(c.page);
        ASSERT_NE(nullptr, dialog);
        Type(dialog, c.field, c.text);
        // From another page: OK shows the faulty field's page.
        ShowPage(dialog, kOptionsPageMainMenu);
        Click(dialog, kOptionsOkId);
        ASSERT_EQ(dialog, OptionsDialog::Current());
        EXPECT_EQ(c.page, dialog->page);
        ASSERT_NE(nullptr, dialog->GetFocusControl());
        EXPECT_EQ(c.field, dialog->GetFocusControl()->GetId());
        ASSERT_EQ(std::vector<int>{c.message}, g_OptionsRecord.messages);
        // Only the end of the text is compared: it carries the limits, which shows that they were
        // filled in.
        const std::string& text = g_OptionsRecord.messageTexts[0];
        EXPECT_EQ(c.messageEnd, text.substr(text.size() - std::string(c.messageEnd).size()));
        EXPECT_EQ("message " + std::to_string(c.message) + "\n", Steps());
        for (int i = 0; i < kNumericSettingsCount; ++i) EXPECT_EQ(kNumericSettingsDefaults[i], g_NumericSettings[i]);
        Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    }
}

TEST_F(OptionsDialogTest, OkAppliesTheSettingsInOrder) {
    // 0x140 is 320. Docking at the bottom swaps 0x40 for 0x80 and keeps 0x100, which gives 0x180,
    // the 384 in the last expected step.
    g_OptionsRecord.mainMenuOptions = 0x140;
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    Toggle(dialog, 21);
    Type(dialog, 27, " 1024 ");
    ShowPage(dialog, kOptionsPageProgram);
    Toggle(dialog, 61);
    Toggle(dialog, 66);
    ShowPage(dialog, kOptionsPageWindows);
    // Boxes 83 and 89 are third in their groups, so both fields, at bits 22 and 24, become 2. The
    // first value arrives in the placement step, the second makes directory windows, type 1, the
    // default.
    Toggle(dialog, 83);
    Toggle(dialog, 89);
    ShowPage(dialog, kOptionsPageMainMenu);
    Toggle(dialog, 43);
    // Bits of the later pages: compressed sizes, no drive bar.
    dialog->words[8] |= (1 << 2) | (1 << 6);
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    // Compared as one text, so a step that is missing, doubled or out of its turn fails the test.
    // A change to the order in which OK applies settings has to be made here as well.
    EXPECT_EQ(
        "refreshCompressedDrives\n"
        "relayoutAllFileWindows\n"
        "applyDriveSettings\n"
        "setDesktopCount 3\n"
        "updateTaskbarDriveIcons\n"
        "updateOwnerWindows\n"
        "advanceSettingsGeneration\n"
        "updateTaskbarButtons\n"
        "updateAllModeMenuChecks\n"
        "reregisterHotkeys\n"
        "setPlacementMode 2\n"
        "setStartEntry\n"
        "applyMainMenuOptions 320 384\n",
        Steps());
    // Works out word 0 by hand: clears bit 2 for box 21, the field at bit 11 and the four bits
    // from 22, which hold two fields, then puts a 2 into each of the three fields.
    const int32_t word0 = (kNumericSettingsDefaults[0] & ~((1 << 2) | (3 << 11) | (15 << 22))) | (2 << 11) |
                          (2 << 22) | (2 << 24);
    EXPECT_EQ(word0, g_NumericSettings[0]);
    EXPECT_EQ(1024, g_NumericSettings[1]);
    EXPECT_EQ(0x44, g_NumericSettings[8]);
    // The flag copies and the default window type follow the new word.
    EXPECT_EQ(0, QuickStartOperations);
    EXPECT_EQ(1, g_DefaultWindowType);
    EXPECT_GT(g_ConfigModified, 0);
}

TEST_F(OptionsDialogTest, ADriveSetWithEveryListedDriveMarkedStoresAllDrives) {
    // Drives A: and C: are listed; rows 0 and 1 of each list.
    struct Case {
        // Bit 0 is A: and bit 2 is C:. Marking A: beside C: in 0x4000004 marks both listed drives,
        // so all 26 drive bits are set and the result is 0x7FFFFFF. Unmarking A: in 0x7FFFFFF
        // clears that bit alone and leaves the bits of unlisted drives. Bit 26 is no drive and
        // goes through unchanged: it is there in the rows for words 4 and 5 and absent in those
        // for 6 and 7.
        int32_t word;
        int32_t stored;
        int32_t row;
        bool mark;
        int32_t applied;
    } cases[] = {
        {4, 0x7FFFFFF, 0, false, 0x7FFFFFE},       // one drive left: as marked
        {4, 0x4000004, 0, true, 0x7FFFFFF},        // every drive: all 26 bits
        {5, 0x4000001, 0, false, 0x4000000},       // no drive: none, bit 26 kept
        {6, 0x0000005, 1, false, 0x0000001},
        {7, 0x0000001, 1, true, 0x3FFFFFF},
        {7, 0x0000004, 1, false, 0x0000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.word) + " " + std::to_string(c.stored));
        ResetNumericSettings();
        g_NumericSettings[c.word] = c.stored;
        OptionsDialog* dialog = OpenAt(kOptionsPageDriveSets);
        ASSERT_NE(nullptr, dialog);
        DriveSetList* list = dialog->drives.setLists[c.word - 4];
        ASSERT_NE(nullptr, list);
        // The list is called directly and not through an event, so the test takes the dialog's
        // lock itself and gives it back before the click on OK.
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        list->OnMarksChanged(c.row, c.row, c.mark);
        UnlockWindowBySerial(dialog->GetId());
        Click(dialog, kOptionsOkId);
        ASSERT_EQ(nullptr, OptionsDialog::Current());
        EXPECT_EQ(c.applied, g_NumericSettings[c.word]);
    }
}

TEST_F(OptionsDialogTest, OkWithNothingChangedAppliesNothing) {
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    EXPECT_EQ("", Steps());
    EXPECT_EQ(0, g_ConfigModified);
}

TEST_F(OptionsDialogTest, CancelAndTheCloseRequestApplyNothing) {
    // The close request must act as Cancel does, so both run through the same changes: a box, a
    // number, the start entry and the path.
    for (const int32_t id : {int32_t{kOptionsCancelId}, int32_t{kEventCloseRequest}}) {
        OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
        Toggle(dialog, 25);
        Type(dialog, 28, "9");
        ShowPage(dialog, kOptionsPageProgram);
        Toggle(dialog, 61);
        Type(dialog, 71, "D:\\OTHER.INI");
        Send(dialog, ControlEvent{0, 0, id, 0});
        EXPECT_EQ(nullptr, OptionsDialog::Current());
        EXPECT_EQ("", Steps());
        for (int i = 0; i < kNumericSettingsCount; ++i) EXPECT_EQ(kNumericSettingsDefaults[i], g_NumericSettings[i]);
        EXPECT_EQ(std::string("C:\\VELWIN\\VELWIN.INI"), g_ConfigPath.CStr());
    }
}

TEST_F(OptionsDialogTest, StandardFontsChangedAsksForTheRestart) {
    for (const bool yes : {false, true}) {
        g_OptionsRecord = OptionsRecord{};
        g_OptionsRecord.answerYes = yes;
        ResetNumericSettings();
        OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
        // Bit 19 of word 0 is the standard fonts setting. The question comes whatever the answer
        // will be; only a yes leads to the restart.
        dialog->words[0] ^= 1 << 19;
        Click(dialog, kOptionsOkId);
        EXPECT_EQ(std::vector<int>{1242}, g_OptionsRecord.questions);
        EXPECT_EQ(yes, Steps().find("requestRestart") != std::string::npos);
    }
}

// What the user typed does not matter here: normalized is the path the recorder hands back for it.
// The steps list only what the path itself causes; what the font question adds is worked out in
// the test.
struct PathCase {
    const char* name;
    const char* normalized;
    bool existing;
    bool answerYes;
    const char* steps;  // null: refused with text 1236
};

TEST_F(OptionsDialogTest, ConfigurationPathNewExistingOrRefused) {
    const PathCase cases[] = {
        // A new file: this run writes its settings there at exit.
        {"new", "D:\\NEW\\VELWIN.INI", false, false,
         "setConfigPathValue D:\\NEW\\VELWIN.INI\nsetConfigFilePath D:\\NEW\\VELWIN.INI\n"},
        // An existing file is never written by this run: only the registry
        // names it, and the restart (or the next start) reads it.
        {"existing, restart", "D:\\OLD\\VELWIN.INI", true, true,
         "setConfigPathValue D:\\OLD\\VELWIN.INI\nask 1241\nrequestRestart\n"},
        {"existing, later", "D:\\OLD\\VELWIN.INI", true, false, "setConfigPathValue D:\\OLD\\VELWIN.INI\nask 1241\n"},
        // Unchanged.
        {"same", "C:\\VELWIN\\VELWIN.INI", true, true, ""},
        // Inside an archive or a disk image, a root, or no valid path.
        {"inside a ZIP", "D:\\SETTINGS.ZIP:\\VELWIN.INI", false, true, nullptr},
        {"inside an image in a ZIP", "D:\\A.ZIP:\\DISK.IMG:\\VELWIN.INI", false, true, nullptr},
        {"a drive", "D:", false, true, nullptr},
        {"the root of an archive", "D:\\SETTINGS.ZIP:", false, true, nullptr},
        {"nothing", "", false, true, nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_OptionsRecord = OptionsRecord{};
        g_OptionsRecord.normalizeAsTyped = false;
        g_OptionsRecord.normalized = c.normalized;
        g_OptionsRecord.existingFile = c.existing;
        g_OptionsRecord.answerYes = c.answerYes;
        // The counter is not reset between cases, so the check at the end compares it with its
        // value at the start of the case.
        const int32_t modifiedBefore = g_ConfigModified;
        OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
        ASSERT_NE(nullptr, dialog);
        // A font change needs a restart too: the path's question is the only one.
        dialog->words[0] ^= 1 << 19;
        // The path is set in the dialog's own copy, since its field is on another page than the
        // one shown.
        dialog->configPath.AssignCStr("typed");
        Click(dialog, kOptionsOkId);
        // A refused path stops OK as a whole: the dialog stays open on the path's page, and the
        // font bit changed above does not reach the settings either.
        if (!c.steps) {
            ASSERT_EQ(dialog, OptionsDialog::Current());
            EXPECT_EQ(kOptionsPageProgram, dialog->page);
            EXPECT_EQ(std::vector<int>{1236}, g_OptionsRecord.messages);
            EXPECT_EQ(kNumericSettingsDefaults[0], g_NumericSettings[0]);
            Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
            continue;
        }
        EXPECT_EQ(nullptr, OptionsDialog::Current());
        std::string steps = Steps();
        // Only the path's steps and questions; the restart question of the
        // fonts comes only when the path asked none.
        std::string pathSteps;
        size_t at = 0;
        // Cuts the steps into lines and keeps those about the path, the two questions and the
        // restart. The font change causes steps of its own, which would only get in the way.
        while (at < steps.size()) {
            const size_t end = steps.find('\n', at);
            const std::string line = steps.substr(at, end - at);
            if (line.rfind("setConfig", 0) == 0 || line == "ask 1241" || line == "requestRestart" || line == "ask 1242")
                pathSteps += line + "\n";
            at = end + 1;
        }
        const bool asked = std::string(c.steps).find("ask 1241") != std::string::npos;
        std::string expected = c.steps;
        // With question 1241 asked, the font question is left out, so the user is never asked
        // twice. Otherwise it follows: the unchanged path answered with yes gives "ask 1242" and
        // "requestRestart", while the new file answered with no gives its two path steps and "ask
        // 1242" alone.
        if (!asked) expected += "ask 1242\n" + std::string(c.answerYes ? "requestRestart\n" : "");
        EXPECT_EQ(expected, pathSteps);
        EXPECT_GT(g_ConfigModified, modifiedBefore);
        // Puts the font bit back, so that the next case changes it from the default again.
        ResetNumericSettings();
    }
}

TEST_F(OptionsDialogTest, ARefusedTemporaryDriveGivesWayToTheDriveInUse) {
    struct Case {
        int32_t chosen, inUse, stored;
    } cases[] = {
        {5, 5, 5},   // taken
        {5, 2, 2},   // refused: C: stays in use and in the settings
        {3, -1, 3},  // no temporary drive at all: nothing better to name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ResetNumericSettings();
        // This is the drive reported as in use once the settings are applied. If it differs from
        // the chosen one, the choice was refused and the drive in use is stored, as with 5 and 2;
        // -1 means there is none, and the choice stays.
        g_OptionsRecord.tempDriveInUse = c.inUse;
        OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
        dialog->words[0] = (dialog->words[0] & ~kTempDriveMask) | (c.chosen << 14);
        Click(dialog, kOptionsOkId);
        EXPECT_EQ(c.stored, (g_NumericSettings[0] & kTempDriveMask) >> 14);
        EXPECT_EQ(kNumericSettingsDefaults[0] & ~kTempDriveMask, g_NumericSettings[0] & ~kTempDriveMask);
    }
}

TEST_F(OptionsDialogTest, EnterInANumberFieldIsOk) {
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    Type(dialog, 28, "60");
    // The event comes from the field and not from the OK button. The typed text must still be
    // read, so word 2 ends up as 60.
    Send(dialog, ControlEvent{kEditEnterPressed, 0, 28, kEditEventCode});
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    EXPECT_EQ(60, g_NumericSettings[2]);
}

TEST_F(OptionsDialogTest, EveryPageAndItsControlsCarryThePagesHelpContext) {
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    std::vector<int32_t> contexts;
    for (int32_t page = 0; page < kOptionsPageCount; ++page) {
        ShowPage(dialog, page);
        ASSERT_EQ(page, dialog->page);
        const int32_t context = dialog->GetHelpContext();
        EXPECT_LT(context, -1) << "a help topic: " << page;
        EXPECT_EQ(OptionsPageHelpContext(page), context);
        EXPECT_EQ(context, dialog->FindControlById(kOptionsOkId)->GetHelpContext());
        // Compares with the pages seen so far, so no two pages may share a help topic.
        for (int32_t seen : contexts) EXPECT_NE(seen, context) << page;
        contexts.push_back(context);
    }
    ShowPage(dialog, kOptionsPageGeneral);
    EXPECT_EQ(contexts[0], dialog->FindControlById(21)->GetHelpContext());
}

// Globals, because the browse upcall is a plain function and has no test object to write to. They
// hold copies of their own, which the test releases.
RcString g_BrowseFilter, g_BrowseTitle;
int BrowseToChosenFile(WindowBase*, RcString* path, int32_t* kind, const RcString& filter, const RcString& title) {
    g_BrowseFilter.InitCopy(filter);
    g_BrowseTitle.InitCopy(title);
    path->AssignCStr("E:\\CHOSEN\\VELWIN.INI");
    *kind = kPathIsFile;
    return 1;
}

TEST_F(OptionsDialogTest, ConfigurationPathComesFromTheBrowseButtonOrADrop) {
    g_UiUpcalls.browseForPath = BrowseToChosenFile;
    OptionsDialog* dialog = OpenAt(kOptionsPageProgram);
    ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
    EXPECT_EQ(1, dialog->BrowseEditById(71));
    UnlockWindowBySerial(dialog->GetId());
    EXPECT_EQ(std::string("E:\\CHOSEN\\VELWIN.INI"), AutoString(dialog->GetEditTextById(71)).CStr());
    EXPECT_EQ(std::string(GetText(1180).CStr()), g_BrowseTitle.CStr());
    EXPECT_EQ(std::string(GetText(1181).CStr()), g_BrowseFilter.CStr());
    g_BrowseFilter.Release();
    g_BrowseTitle.Release();

    // A dropped file on the field; a drop elsewhere leaves it.
    RcString dropped;
    dropped.InitCStr("F:\\DROPPED.INI");
    DragItem item = {&dropped, 4, 4, kDragFile, 71, kPathIsFile};
    ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
    // The item names field 71 as its target and a file as its kind. The dropped path replaces the
    // one chosen by browsing.
    dialog->OnDrop(&item);
    UnlockWindowBySerial(dialog->GetId());
    EXPECT_EQ(std::string("F:\\DROPPED.INI"), AutoString(dialog->GetEditTextById(71)).CStr());
    dropped.Release();
    // With no file at the path it is treated as a new one: OK stores it in both places and asks
    // nothing.
    g_OptionsRecord.existingFile = false;
    Click(dialog, kOptionsOkId);
    EXPECT_EQ("setConfigPathValue F:\\DROPPED.INI\nsetConfigFilePath F:\\DROPPED.INI\n", Steps());
}

TEST_F(OptionsDialogTest, ChangedRecentDirectoriesAreSavedAtExit) {
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    dialog->drives.recent[2][0].AssignCStr("C:\\WORK");
    Click(dialog, kOptionsOkId);
    // No box was touched: OK itself sets this bit when the recent directories differ, as without
    // it the change would not be kept past the exit.
    EXPECT_NE(0, g_NumericSettings[8] & kSaveRecentDirectoriesBit);
    EXPECT_GT(g_ConfigModified, 0);
    // Unchanged, the bit stays as it was.
    ResetNumericSettings();
    g_ConfigModified = 0;
    dialog = OpenAt(kOptionsPageGeneral);
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(0, g_NumericSettings[8] & kSaveRecentDirectoriesBit);
    EXPECT_EQ(0, g_ConfigModified);
}

TEST_F(OptionsDialogTest, AChosenFontAsksForTheRestartAndAColourMarksTheConfiguration) {
    OptionsDialog* dialog = OpenAt(kOptionsPageGeneral);
    // Changed while the dialog is open, as a font choice made from it would be. No settings word
    // differs, yet OK has to notice and ask for the restart.
    g_UiSettings.windowFont.height = -15;
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(std::vector<int>{1242}, g_OptionsRecord.questions);
    EXPECT_GT(g_ConfigModified, 0);

    g_OptionsRecord = OptionsRecord{};
    g_ConfigModified = 0;
    dialog = OpenAt(kOptionsPageGeneral);
    // A colour needs no restart and no other step, but must still mark the configuration, or it
    // would not be saved.
    g_UiSettings.colours[1] = RgbColour{1, 2, 3};
    Click(dialog, kOptionsOkId);
    EXPECT_TRUE(g_OptionsRecord.questions.empty());
    EXPECT_EQ("", Steps());
    EXPECT_GT(g_ConfigModified, 0);
}

// The settings words read from a configuration file as the program's start
// does: one word out of range, and all ten keep their defaults, with text
// 61 shown once; a good block is taken and the default window type follows.
class SettingsWordsLoadTest : public OptionsDialogTest {
protected:
    void SetUp() override {
        OptionsDialogTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id in the name keeps two test runs at the same time from writing the same
        // file.
        path_ = std::string(temp) + "velopt" + std::to_string(GetCurrentProcessId()) + ".ini";
        savedPath_ = g_ConfigPath.CStr();
        g_ConfigPath.AssignCStr(path_.c_str());
        g_StartWithoutConfig = 0;
    }
    void TearDown() override {
        // The store goes before its file is deleted and the old path put back; the base class ends
        // last, as it was set up first.
        FreeConfigStore();
        DeleteFileA(path_.c_str());
        g_ConfigPath.AssignCStr(savedPath_.c_str());
        ResetConfigUpcalls();
        OptionsDialogTest::TearDown();
    }
    void Load(const std::string& words) {
        // Builds the smallest configuration these tests need: an empty index section, and a
        // general section with the settings words and a version.
        const std::string content = "[" + std::string(GetText(kTextIndexSection).CStr()) + "]\r\n\r\n[" +
                                    GetText(kTextGeneralSection).CStr() + "]\r\n" +
                                    GetText(kTextNumericSettingsKey).CStr() + "=" + words + "\r\n" +
                                    GetText(kTextVersionKey).CStr() + "=191\r\n";
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // A failed assertion leaves only this helper, not the test that called it. CREATE_ALWAYS
        // empties a file left by an earlier call, so one test can load several blocks in turn.
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(file);
        LoadConfig();
    }
    std::string path_, savedPath_;
};

TEST_F(SettingsWordsLoadTest, OneWordOutOfRangeKeepsAllTenDefaultsAndSaysSoOnce) {
    // Each block has ten words with just one out of range, so a refusal can have no other cause.
    // Drive 26 would be the one after Z:, which is 25. Word 4 may use bit 26, so only 134217728,
    // bit 27, is too much for it; word 7 may not, and 67108864 is that very bit.
    const std::vector<std::string> blocks = {
        std::to_string(26 << 14) + " 300 40 3 5 6 7 8 9 10",  // temporary drive 26
        "1 0 40 3 5 6 7 8 9 10",                               // word 1 = 0
        "1 300 100001 3 5 6 7 8 9 10",                         // word 2 too large
        "1 300 40 0 5 6 7 8 9 10",                             // word 3 = 0
        "1 300 40 3 134217728 6 7 8 9 10",                     // word 4 beyond bit 26
        "1 300 40 3 5 6 7 67108864 9 10",                      // word 7 with bit 26
        "1 300 40 3 5 6 7 8 9 31",                             // word 9 = 31
        "1 300 40 3 5 6 7 8 -9 10",                            // a negative word
    };
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block);
        ResetNumericSettings();
        // The answer has to be lined up before loading, as the message comes while the words are
        // read.
        Questions().Expect(QuestionKind::Message, kTextBadNumericSettings, IDOK);
        Load(block);
        for (int i = 0; i < kNumericSettingsCount; ++i) EXPECT_EQ(kNumericSettingsDefaults[i], g_NumericSettings[i]) << i;
        FreeConfigStore();
    }
    size_t asked = 0;
    for (const RecordedQuestion& question : Questions().Recorded())
        if (question.textId == kTextBadNumericSettings) ++asked;
    EXPECT_EQ(blocks.size(), asked);
}

TEST_F(SettingsWordsLoadTest, AGoodBlockIsTakenAndSetsTheDefaultWindowTypeAndTheDrives) {
    // A 2 at bit 24 stands for directory windows, type 1. Loading brings just one step, the drive
    // settings, where OK in the dialog brings many.
    const int32_t word0 = (0x040888DD & ~(3 << 24)) | (2 << 24);
    Load(std::to_string(word0) + " 300 40 3 5 6 7 8 9 10");
    EXPECT_EQ(word0, g_NumericSettings[0]);
    EXPECT_EQ(10, g_NumericSettings[9]);
    EXPECT_EQ(1, g_DefaultWindowType);
    EXPECT_EQ("applyDriveSettings\n", Steps());
}

TEST_F(SettingsWordsLoadTest, AStoredTemporaryDriveThatIsRefusedGivesWayToTheDriveInUse) {
    g_OptionsRecord.tempDriveInUse = 2;
    // Only the drive field differs from the default word, with 5 in place of 2. Drive 2 is the one
    // in use, so writing it back gives exactly 0x040888DD again.
    const int32_t word0 = (0x040888DD & ~kTempDriveMask) | (5 << 14);
    Load(std::to_string(word0) + " 300 40 3 5 6 7 8 9 10");
    EXPECT_EQ("applyDriveSettings\n", Steps());
    EXPECT_EQ(0x040888DD, g_NumericSettings[0]);
}

TEST_F(OptionsDialogTest, ModePopupChecksFollowWordZeroAndItsCommandsSetTheWindowType) {
    HMENU menu = CreatePopupMenu();
    AppendSettingsMenuItems(menu, 0, 0);
    HMENU mode = ModeMenuOfSlot(0);
    ASSERT_NE(nullptr, mode);
    auto checked = [mode](UINT position) { return (GetMenuState(mode, position, MF_BYPOSITION) & MF_CHECKED) != 0; };
    EXPECT_TRUE(checked(kModeItemAutomaticPlacement));
    EXPECT_FALSE(checked(kModeItemCompatiblePlacement));
    ASSERT_TRUE(DispatchSystemMenuCommand(kSysCommandCompatiblePlacement));
    Settle();
    // Ten is binary 1010: placement 2 in bits 22 and 23 and window type field 2 in bits 24 and 25.
    // One command sets both fields together.
    EXPECT_EQ(10, (g_NumericSettings[0] >> 22) & 15);
    EXPECT_EQ(1, g_DefaultWindowType);
    EXPECT_FALSE(checked(kModeItemAutomaticPlacement));
    EXPECT_TRUE(checked(kModeItemCompatiblePlacement));
    // The options dialog's placement with the tree-and-directory type: neither.
    OptionsDialog* dialog = OpenAt(kOptionsPageWindows);
    Toggle(dialog, 87);
    Click(dialog, kOptionsOkId);
    // Box 87 put the window type field back to 0 while the placement stayed 2. The popup knows
    // only 0 and 10, so neither item is checked.
    EXPECT_EQ(2, (g_NumericSettings[0] >> 22) & 15);
    g_OptionsNeighbours.updateAllModeMenuChecks = UpdateAllModeMenuChecks;
    UpdateAllModeMenuChecks();
    EXPECT_FALSE(checked(kModeItemAutomaticPlacement));
    EXPECT_FALSE(checked(kModeItemCompatiblePlacement));
    EXPECT_EQ(5, g_DefaultWindowType);
    ASSERT_TRUE(DispatchSystemMenuCommand(kSysCommandAutomaticPlacement));
    Settle();
    EXPECT_TRUE(checked(kModeItemAutomaticPlacement));
    DestroyMenu(menu);
}

TEST_F(OptionsDialogTest, TheRealNeighboursNameTheFileInTheRegistryAndRestartSaving) {
    ResetOptionsNeighbours();
    const RcString& key = GetText(37);
    const char* valueName = GetText(29).CStr();
    AutoString before(RcString{});
    before->InitCStr("");
    // The real neighbour writes to the registry of the user who runs the tests. The old value is
    // kept here and put back below, or the new one deleted if there was none.
    const bool hadValue = RegQueryString(HKEY_CURRENT_USER, key, &before.Get(), valueName, nullptr) != 0;
    AutoString chosen(RcString{});
    chosen->InitCStr("D:\\SETTINGS\\OTHER.INI");
    g_OptionsNeighbours.setConfigPathValue(chosen);
    AutoString stored(RcString{});
    stored->InitCStr("");
    ASSERT_TRUE(RegQueryString(HKEY_CURRENT_USER, key, &stored.Get(), valueName, nullptr));
    EXPECT_EQ(std::string("D:\\SETTINGS\\OTHER.INI"), stored.CStr());
    if (hadValue) {
        RegSetString(HKEY_CURRENT_USER, key, before, valueName, kRegKindString);
    } else {
        RegDeleteValuePath(HKEY_CURRENT_USER, key, valueName);
    }

    // The restart: an exit request at the main window that saves and
    // starts again.
    ASSERT_NE(nullptr, g_MainWindow);
    g_OptionsNeighbours.requestRestart();
    MSG message;
    // Taking the message out of the queue shows that it was posted and also keeps the main window
    // from acting on it and leaving the test run.
    ASSERT_TRUE(PeekMessageA(&message, g_MainWindow, ExitRequestMessage, ExitRequestMessage, PM_REMOVE));
    EXPECT_EQ(1u, message.wParam);
    EXPECT_EQ(3, message.lParam);

    // File windows and the main menu window see the settings changed.
    const int32_t generation = g_SettingsGeneration;
    g_OptionsNeighbours.advanceSettingsGeneration();
    EXPECT_EQ(generation + 1, g_SettingsGeneration);
    // No file system running: no temporary drive in use.
    EXPECT_EQ(-1, g_OptionsNeighbours.tempDriveInUse());
    // The recorders go back in after the real neighbours have been tried.
    InstallRecordingOptionsNeighbours();
}

TEST(SettingsWords, DefaultWindowTypeFollowsBits24And25) {
    // The field is not the window type itself: 0 to 3 stand for types 5, 2, 1 and 3. Type 2 is the
    // multi-directory window; where it cannot be opened, field 1 gives type 1 like field 2.
    struct Case {
        uint32_t field;
        int32_t windowType;
        int32_t builtType;  // what opens while the multi-directory window is not built
    } cases[] = {{0, 5, 5}, {1, 2, 1}, {2, 1, 1}, {3, 3, 3}};
    for (const bool everyTypeOpens : {true, false}) {
        ResetSettingsWordsNeighbours();
        if (everyTypeOpens) g_SettingsWordsNeighbours.openableWindowType = [](int32_t type) { return type; };
        for (const Case& c : cases) {
            ResetNumericSettings();
            g_NumericSettings[0] = static_cast<int32_t>((0x040888DDu & ~0x3000000u) | (c.field << 24));
            g_DefaultWindowType = 0;
            // The return value is the field still in its place in the word, so field 2 gives
            // 0x2000000, while the type goes to the global.
            EXPECT_EQ(c.field << 24, UpdateDefaultWindowType()) << c.field;
            // A type the file windows do not build opens as a directory
            // window.
            EXPECT_EQ(everyTypeOpens ? c.windowType : c.builtType, g_DefaultWindowType) << c.field;
        }
    }
    // These tests have no fixture to clean up after them, so they put the shared neighbours and
    // words back themselves.
    ResetSettingsWordsNeighbours();
    ResetNumericSettings();
}

TEST(SettingsWords, LargeDeleteReadersNameWordsOneToThree) {
    g_NumericSettings[1] = 700;
    g_NumericSettings[2] = 12;
    g_NumericSettings[3] = 4;
    EXPECT_EQ(700, LargeDeleteKilobytes());
    EXPECT_EQ(12, LargeDeleteFiles());
    EXPECT_EQ(4, LargeDeleteDirectories());
    ResetNumericSettings();
}

TEST(SettingsWords, ModeChecksAtBits22To25) {
    // Only the four bits from 22 count. All clear means automatic placement, 10 means halves, and
    // any other value checks neither. The rows with other bits set, such as 0xF00FFFFF around the
    // 10, show that the rest of the word has no say.
    struct Case {
        uint32_t word0;
        bool automatic, halves;
    } cases[] = {
        {0x040888DD, true, false},          // the default: placement 0, window type 0
        {0, true, false},
        {10u << 22, false, true},           // halves with directory windows
        {(10u << 22) | 0xF00FFFFF, false, true},
        {2u << 22, false, false},           // halves, but tree with directory
        {1u << 22, false, false},
        {3u << 24, false, false},
        {15u << 22, false, false},
    };
    for (const Case& c : cases) {
        const ModeChecks checks = ModeMenuChecks(static_cast<int32_t>(c.word0));
        EXPECT_EQ(c.automatic, checks.automaticPlacement) << std::hex << c.word0;
        EXPECT_EQ(c.halves, checks.halvesPlacement) << std::hex << c.word0;
    }
}

}  // namespace
