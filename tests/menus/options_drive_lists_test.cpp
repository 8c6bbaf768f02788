// The options dialog's drive lists and colours: drive-set rows and the
// bits they edit (the second-list row only for words 4-6, the all-drives
// rule looking at drive rows only), the recent-directory copy (moves,
// other drives, the full list, container paths), and the colour chooser on
// its own thread under "ColorParent" writing the colour, the custom colours
// and the brush.
#include "tests/menus/options_test_support.h"

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "menus/settings/drive_lists/colour_chooser.h"
#include "menus/settings/drive_lists/drive_lists.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "menus/settings/drive_lists/drive_set_rows.h"
#include "menus/settings/drive_lists/options_drive_values.h"
#include "menus/settings/drive_lists/recent_directory_edit.h"
#include "tests/support/question_script.h"
#include "ui/boxes/font_chooser.h"
#include "ui/fields/edit_keys.h"
#include "ui/fields/native_controls.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"
#include "ui/controls/key_control.h"
#include "ui/startup/colour_brushes.h"
#include "ui/startup/ui_settings.h"

namespace {

// Returns a string that the caller owns: every use either releases it by hand or hands it to an
// AutoString. The length is passed explicitly, so it is the size of the std::string that decides
// how much is copied, not a terminator.
RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

std::string Str(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }

// Fixture for tests that work on an OptionsDriveState alone, without opening a dialog. The helpers
// translate between the state's strings and rows and plain std::string values, so that an
// expectation can be written as a literal and a failure prints readable text.
class DriveStateTest : public WindowTest {
protected:
    // A drive list of these names (each beginning with its letter).
    static void ListDrives(OptionsDriveState* state, const std::vector<std::string>& names) {
        std::vector<RcString> texts;
        std::vector<int32_t> icons;
        for (const std::string& name : names) {
            texts.push_back(Text(name));
            // The size is read after the name has been pushed, so the icons count from 9001: the
            // first drive gets 9001, the second 9002. Each listed drive has an icon of its own.
            icons.push_back(int32_t(9000 + texts.size()));
        }
        SetDriveList(state, texts.data(), icons.data(), int32_t(texts.size()));
        // The texts are released as soon as the list is set, while the tests go on reading the
        // state. SetDriveList therefore has to keep its own hold on the names and must not lean on
        // this local array.
        for (RcString& text : texts) text.Release();
    }
    // Turns the visible marks of one word into a string with a character per row, top to bottom:
    // with A, C and D listed, a mark on C alone gives ".x.." for words 4 to 6 and ".x." for word
    // 7. Pending marks count as shown, so the result can differ from the word's bits during a
    // drag.
    static std::string Shown(const OptionsDriveState& state, int32_t word) {
        std::string shown;
        for (int32_t row = 0; row < DriveSetRowCount(state, word); ++row)
            shown += IsDriveSetRowShownMarked(state, word, row) ? 'x' : '.';
        return shown;
    }
    static std::vector<std::string> Recent(const OptionsDriveState& state, int32_t letter) {
        std::vector<std::string> entries;
        for (int32_t slot = 0; slot < CountRecentEntries(state, letter); ++slot)
            entries.push_back(Str(state.recent[letter][slot]));
        return entries;
    }
    static void SetRecent(OptionsDriveState* state, int32_t letter, const std::vector<std::string>& entries) {
        // Writes every slot and not only the given entries; the slots past the end receive an
        // empty string. Nothing from an earlier list can then survive behind a shorter one and be
        // counted by CountRecentEntries.
        for (int32_t slot = 0; slot < kRecentEntrySlots; ++slot) {
            AutoString entry(Text(slot < int32_t(entries.size()) ? entries[size_t(slot)] : ""));
            state->recent[letter][slot].Assign(entry);
        }
    }
};

// These numbers serve both as the bit of a drive within a word and as the index of its letter in
// the recent lists. B is left out on purpose in the lists below, so row 1 is bit 2 and a mix-up of
// row and letter shows.
constexpr int32_t kA = 0, kC = 2, kD = 3;

TEST_F(DriveStateTest, RowsShowTheWordsBitsAndOnlyWordsFourToSixHaveTheSecondListRow) {
    OptionsDriveState state;
    ListDrives(&state, {"A:", "C: [SYSTEM]", "D: -> \\\\server\\share"});
    int32_t words[kNumericSettingsCount] = {};
    // Bits 0 to 26 are set here, while word 7 below gets bits 0 to 25 only. Word 4 shows its
    // fourth row marked, so the second-list bit has to be among the 27, and word 7 must still end
    // after its three drives.
    words[4] = 0x07FFFFFF;
    // Rows run A, C, D, second list. With the bits for C and the second list set, rows 1 and 3 are
    // marked, hence ".x.x" in the table below.
    words[5] = (1 << kC) | (1 << kSecondListBit);
    words[6] = 1 << kD;
    words[7] = 0x03FFFFFF;
    FillDriveSetRows(&state, words);
    const struct {
        int32_t word;
        const char* shown;
    } cases[] = {{4, "xxxx"}, {5, ".x.x"}, {6, "..x."}, {7, "xxx"}};
    for (const auto& c : cases) EXPECT_EQ(c.shown, Shown(state, c.word)) << c.word;
    EXPECT_EQ(4, DriveSetRowCount(state, 6));
    EXPECT_EQ(3, DriveSetRowCount(state, 7));
    EXPECT_EQ(kSecondListBit, DriveSetRowBit(state, 4, 3));
    // Row 3 is one past the last row of word 7, and the answer for a row that does not exist is
    // -1. The same row of word 4 is the second-list row, so the valid range depends on the word.
    EXPECT_EQ(-1, DriveSetRowBit(state, 7, 3));
    EXPECT_EQ(kD, DriveSetRowBit(state, 7, 2));
}

TEST_F(DriveStateTest, MarkingARowChangesExactlyItsBit) {
    OptionsDriveState state;
    ListDrives(&state, {"A:", "C:", "D:"});
    const struct {
        // Row 3 is used for words 4 and 6 only, where it means the second-list row; word 7 stops
        // at row 2. In all cases the row's bit is cleared first and set again afterwards.
        int32_t word, row;
        bool marked;
        uint32_t bit;
    } cases[] = {{4, 0, false, 1u << kA}, {5, 1, false, 1u << kC}, {6, 3, false, 1u << kSecondListBit},
                 {7, 2, false, 1u << kD},  {4, 3, false, 1u << kSecondListBit}};
    for (const auto& c : cases) {
        // The words outside 4 to 7 hold different small values and the drive words are full, so a
        // write to the wrong word or a lost neighbouring bit changes something the loop below
        // compares.
        int32_t words[kNumericSettingsCount] = {0, 1, 2, 3, 0x07FFFFFF, 0x07FFFFFF, 0x07FFFFFF, 0x03FFFFFF, 8, 9};
        FillDriveSetRows(&state, words);
        int32_t before[kNumericSettingsCount];
        std::copy(words, words + kNumericSettingsCount, before);
        SetDriveSetRows(&state, words, c.word, c.row, c.row, c.marked);
        for (int32_t w = 0; w < kNumericSettingsCount; ++w) {
            // Only the addressed word may lose a bit. For word 5, row 1, that is bit 2: 0x07FFFFFF
            // becomes 0x07FFFFFB, and all other words must equal their earlier value.
            const uint32_t expected = w == c.word ? uint32_t(before[w]) & ~c.bit : uint32_t(before[w]);
            EXPECT_EQ(expected, uint32_t(words[w])) << "word " << w << " after row " << c.row << " of " << c.word;
        }
        // Every listed bit was set at the start, so marking the row again must bring back exactly
        // the starting value; a difference would mean that clearing had touched more than the one
        // bit.
        SetDriveSetRows(&state, words, c.word, c.row, c.row, true);
        EXPECT_EQ(before[c.word], words[c.word]) << "marked again";
    }
}

TEST_F(DriveStateTest, ADraggedRangeShowsPendingMarksThatUndoThemselves) {
    OptionsDriveState state;
    ListDrives(&state, {"A:", "C:", "D:"});
    int32_t words[kNumericSettingsCount] = {};
    words[4] = 1 << kC;
    FillDriveSetRows(&state, words);
    // The word marks only C, so the rows start as ".x..". The range 0 to 2 is given the pending
    // state "marked", which changes A and D visibly and leaves C as it looked, giving "xxx.".
    TogglePendingDriveRows(&state, 4, 0, 2, true);
    EXPECT_EQ("xxx.", Shown(state, 4));
    EXPECT_EQ(1 << kC, words[4]) << "pending marks leave the word alone";
    TogglePendingDriveRows(&state, 4, 2, 2, true);
    EXPECT_EQ("xx..", Shown(state, 4)) << "the same state again undoes the row";
    // A pending state can also be "unmarked": row 1 is marked in the word, yet shows no mark now.
    // The word still holds its bit until SetDriveSetRows commits the range.
    TogglePendingDriveRows(&state, 4, 1, 1, false);
    EXPECT_EQ("x...", Shown(state, 4));
    // Committing rows 0 and 1 as marked replaces what was pending on them: row 1 was pending as
    // unmarked and shows its mark again. The word becomes bit 0 plus bit 2, which is 5.
    SetDriveSetRows(&state, words, 4, 0, 1, true);
    EXPECT_EQ("xx..", Shown(state, 4));
    EXPECT_EQ((1 << kA) | (1 << kC), words[4]);
}

TEST_F(DriveStateTest, TheAllDrivesRuleLooksAtDriveRowsOnlyAndKeepsTheHighBits) {
    OptionsDriveState state;
    ListDrives(&state, {"A:", "C:", "D:"});
    // The three listed drives make 1 + 4 + 8 = 13. The rule widens this to kAllDriveBits when all
    // three are marked and clears all drive bits when none is; a mixed set stays as it is. Bits
    // above the drives pass through in each case.
    const uint32_t drives = (1u << kA) | (1u << kC) | (1u << kD);
    const uint32_t second = 1u << kSecondListBit;
    const struct {
        int32_t word;
        uint32_t value;
        bool agree, marked;
        uint32_t result;
    } cases[] = {
        {4, drives, true, true, kAllDriveBits},
        {4, drives | second | 0x80000000u, true, true, kAllDriveBits | second | 0x80000000u},
        {5, second, true, false, second},  // the second-list row keeps its own state
        {6, 0, true, false, 0},
        {6, drives | (1u << 25), true, true, kAllDriveBits},
        {7, 1u << kC, false, false, 1u << kC},
        {7, drives, true, true, kAllDriveBits},
    };
    for (const auto& c : cases) {
        int32_t words[kNumericSettingsCount] = {};
        words[c.word] = int32_t(c.value);
        FillDriveSetRows(&state, words);
        // Starts with the opposite of the expected answer, so the comparison below passes only if
        // DriveRowsAgree really wrote its result. When the rows disagree, the value is not looked
        // at.
        bool marked = !c.marked;
        EXPECT_EQ(c.agree, DriveRowsAgree(state, c.word, &marked)) << c.word << " " << c.value;
        if (c.agree) {
            EXPECT_EQ(c.marked, marked);
        }
        EXPECT_EQ(c.result, uint32_t(ApplyAllDrivesRule(state, c.word, int32_t(c.value)))) << c.word << " " << c.value;
    }
    // With no drive listed there are no rows that could agree. If an empty list counted as "all
    // marked" or "none marked", the rule would overwrite the stored set; instead the word must
    // come back unchanged.
    OptionsDriveState none;
    bool marked = false;
    EXPECT_FALSE(DriveRowsAgree(none, 4, &marked)) << "no drive listed";
    EXPECT_EQ(0x12345, ApplyAllDrivesRule(none, 4, 0x12345));
}

TEST_F(DriveStateTest, RecentDirectoriesMoveAppendToTheirDriveAndRefuseAnEleventh) {
    using Entries = std::vector<std::string>;
    // Ten entries, the drive alone and nine directories, which is the most a drive's list takes.
    // The two cases that use it differ only in whether the inserted path is already listed.
    const Entries full = {"C:", "C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5", "C:\\6", "C:\\7", "C:\\8", "C:\\9"};
    const struct {
        const char* name;
        Entries c;
        Entries d;
        std::string path;
        int32_t row;
        RecentInsertResult result;
        int32_t at;
        Entries cAfter;
        Entries dAfter;
        int32_t shownDrive;  // index in the drive list A, C, D
    } cases[] = {
        {"new at a row", {"C:", "C:\\A"}, {}, "C:\\B", 1, RecentInsertResult::kInserted, 1,
         {"C:", "C:\\B", "C:\\A"}, {}, 1},
        {"row clamped", {"C:"}, {}, "C:\\B", 7, RecentInsertResult::kInserted, 1, {"C:", "C:\\B"}, {}, 1},
        {"listed moves", {"C:", "C:\\A", "C:\\B"}, {}, "c:\\b", 0, RecentInsertResult::kInserted, 0,
         {"c:\\b", "C:", "C:\\A"}, {}, 1},
        {"listed moves down", {"C:", "C:\\A", "C:\\B"}, {}, "C:", 9, RecentInsertResult::kInserted, 2,
         {"C:\\A", "C:\\B", "C:"}, {}, 1},
        {"other drive appended", {"C:"}, {"D:", "D:\\X"}, "D:\\Y", 0, RecentInsertResult::kInserted, 2, {"C:"},
         {"D:", "D:\\X", "D:\\Y"}, 2},
        {"full refused", full, {}, "C:\\new", 0, RecentInsertResult::kFull, 0, full, {}, 1},
        {"full but listed moves", full, {}, "C:\\9", 0, RecentInsertResult::kInserted, 0,
         {"C:\\9", "C:", "C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5", "C:\\6", "C:\\7", "C:\\8"}, {}, 1},
        {"no drive", {"C:"}, {}, "\\\\server\\share", 0, RecentInsertResult::kNoDrive, 0, {"C:"}, {}, 1},
    };
    // A listed path is taken out before it is placed again, so row 9 in "listed moves down" is
    // clamped to 2, the end of the two entries left, and a full list can still reorder. The match
    // ignores case and the new spelling is kept: "c:\\b" replaces "C:\\B". A path on another drive
    // ignores the row, goes to the end of that drive's list and makes that drive the shown one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsDriveState state;
        ListDrives(&state, {"A:", "C:", "D:"});
        // This is an index into the listed drives A, C, D and not a letter, so 1 means C. An
        // insertion on D has to change it to 2, although D's letter index is 3.
        state.recentDrive = 1;
        SetRecent(&state, kC, c.c);
        SetRecent(&state, kD, c.d);
        AutoString path(Text(c.path));
        // The row is passed in as the wish and comes back as the place where the entry landed. It
        // is compared only after a successful insertion.
        int32_t row = c.row;
        EXPECT_EQ(c.result, InsertRecentEntry(&state, kC, path, &row));
        if (c.result == RecentInsertResult::kInserted) {
            EXPECT_EQ(c.at, row);
        }
        EXPECT_EQ(c.cAfter, Recent(state, kC));
        EXPECT_EQ(c.dAfter, Recent(state, kD));
        EXPECT_EQ(c.shownDrive, state.recentDrive);
    }
}

TEST_F(DriveStateTest, DeletingMovesTheLaterEntriesUp) {
    OptionsDriveState state;
    SetRecent(&state, kC, {"C:", "C:\\1", "C:\\2"});
    DeleteRecentEntry(&state, kC, 1);
    EXPECT_EQ((std::vector<std::string>{"C:", "C:\\2"}), Recent(state, kC));
    // The entry count alone would not show whether the last slot was left holding a second copy of
    // the entry that moved up, so the freed slot is checked directly.
    EXPECT_TRUE(state.recent[kC][2].IsEmpty());
}

TEST_F(DriveStateTest, AContainerPathStandsForTheDirectoryHoldingTheOutermostContainer) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"C:\\Work\\Sub", "C:\\Work\\Sub"},
        {"C:", "C:"},
        {"C:\\Work\\a.zip:", "C:\\Work"},        // a dropped file: its path and ':'
        {"C:\\Work\\a.zip:\\in\\b.zip:\\x", "C:\\Work"},
        {"C:\\a.zip:\\x", "C:"},
    };
    // The colon after a drive letter does not mark a container, but a later one does. In
    // "C:\\Work\\a.zip:\\in\\b.zip:\\x" the first such colon follows a.zip, so the result is the
    // directory holding it, "C:\\Work". For a container in the root only "C:" is left, without a
    // backslash, which is the form the recent lists use for a drive alone.
    for (const auto& c : cases) {
        AutoString path(Text(c.path));
        AutoString directory(RecentDirectoryOf(path));
        EXPECT_EQ(c.directory, Str(directory)) << c.path;
    }
}

// --- the values taken at opening and given back

void SetFont(FontSetting* font, const char* face, int32_t height, int32_t weight) {
    // A face may not hold any text yet. It is given an empty one first, so that Assign has an
    // existing string to replace whichever state the setting was in.
    if (!font->face.text) font->face.InitCStr("");
    AutoString text(Text(face));
    font->face.Assign(text);
    font->height = height;
    font->weight = weight;
}

// The program's drives A: (removable), C: and D: with icons, the system
// directories, fresh recent directories, two fonts and the default colours
// with their brushes.
void SetUpProgramValues() {
    // The drive table is shared by the whole program, so it is emptied before the three test
    // drives are added; otherwise drives left in it could shift the row numbers that the tests
    // rely on.
    ResetDriveTable();
    const struct {
        int drive;
        int32_t kind;
        int32_t icon;
    } drives[] = {{kA, kDriveKindRemovable, 9101}, {kC, kDriveKindFixed, 9102}, {kD, kDriveKindCdRom, 9103}};
    for (const auto& d : drives) {
        SetDriveTableKind(d.drive, d.kind);
        SetDriveIconId(d.drive, d.icon);
        AddPresentDrive(d.drive);
    }
    // The Windows directory is needed when the dialog's values are taken: its drive decides which
    // recent list is shown first. That makes this call a precondition of TakeOptionsDriveValues in
    // these tests.
    LoadSystemDirectories();
    RecentDirectories::Reset();
    SetFont(&g_UiSettings.windowFont, "Window Face", -11, 400);
    SetFont(&g_UiSettings.fixedFont, "Fixed Face", -12, 700);
    for (int32_t i = 0; i < kConfiguredColourCount; ++i) g_UiSettings.colours[i] = DefaultColour(i);
    // The brushes are rebuilt after the colours are written because a brush keeps the colour it
    // was created with. Writing the setting alone would leave ColourOf returning the old value.
    for (int32_t i = 0; i < kChoosableColours; ++i) RecreateColorBrush(i);
}

// Settings, brushes, the drive table and the chooser functions are global, so whatever a test
// changes in them would reach the next one. Colours are again written before the brushes are
// recreated from them.
void ResetProgramValues() {
    SetChooseColorFunctionForTesting(nullptr);
    SetChooseFontFunctionForTesting(nullptr);
    RecentDirectories::Reset();
    for (int32_t i = 0; i < kConfiguredColourCount; ++i) g_UiSettings.colours[i] = DefaultColour(i);
    for (int32_t i = 0; i < kChoosableColours; ++i) RecreateColorBrush(i);
    ResetDriveTable();
}

class DriveValuesTest : public DriveStateTest {
protected:
    void SetUp() override {
        DriveStateTest::SetUp();
        SetUpProgramValues();
    }
    void TearDown() override {
        ResetProgramValues();
        DriveStateTest::TearDown();
    }
};

TEST_F(DriveValuesTest, OpeningTakesDrivesRowsRecentDirectoriesFontsAndColours) {
    RcString paths[] = {Text("C:"), Text("C:\\Work")};
    RecentDirectories::Set(kC, paths, 2);
    // The paths are released right after being handed over, while the recent list is read further
    // down, so Set must keep its own hold on them.
    for (RcString& path : paths) path.Release();
    int32_t words[kNumericSettingsCount] = {};
    words[4] = 1 << kD;
    OptionsDriveState state;
    TakeOptionsDriveValues(&state, words);
    ASSERT_EQ(3, state.driveCount);
    // Only the first two characters are compared, because a drive's name may go on after the
    // letter and colon with text that depends on the machine.
    EXPECT_EQ("A:", Str(state.driveNames[0]).substr(0, 2));
    EXPECT_EQ("C:", Str(state.driveNames[1]).substr(0, 2));
    EXPECT_EQ("D:", Str(state.driveNames[2]).substr(0, 2));
    EXPECT_EQ((std::vector<int32_t>{9101, 9102, 9103}),
              std::vector<int32_t>(state.driveIcons, state.driveIcons + 3));
    EXPECT_EQ("..x.", Shown(state, 4));
    const int32_t windowsLetter = RecentLetterOfPath(GetWindowsDirectoryPath());
    ASSERT_EQ(kC, windowsLetter) << "Wine's Windows directory is on C:";
    // C is the second listed drive, so the index is 1 even though its letter index is 2. The
    // assertion before it makes sure the Windows directory is on C; without that, this number
    // would mean nothing.
    EXPECT_EQ(1, state.recentDrive) << "the drive of the Windows directory";
    EXPECT_EQ((std::vector<std::string>{"C:", "C:\\Work"}), Recent(state, kC));
    // Nothing was stored for D, yet its list is not empty: after a reset it starts with the drive
    // alone.
    EXPECT_EQ((std::vector<std::string>{"D:"}), Recent(state, kD));
    EXPECT_EQ("Window Face", Str(state.windowFontAtOpening.face));
    EXPECT_EQ(-12, state.fixedFontAtOpening.height);
    EXPECT_FALSE(FontsDifferFromOpening(state));
    EXPECT_FALSE(ColoursDifferFromOpening(state));
}

TEST_F(DriveValuesTest, CancelGivesBackFontsAndColoursAndTheBrush) {
    int32_t words[kNumericSettingsCount] = {};
    OptionsDriveState state;
    TakeOptionsDriveValues(&state, words);
    const COLORREF brushBefore = ColourOf(1);
    ASSERT_EQ(RGB(192, 220, 192), brushBefore);
    const struct {
        bool font, custom, brushColour;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    // One opening state serves all four rounds, so restoring must leave the saved fonts and
    // colours intact for the next restore. Each kind of change is tried alone first, which shows
    // that each is noticed without help from the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << c.custom << c.brushColour);
        if (c.font) SetFont(&g_UiSettings.fixedFont, "Other", -20, 400);
        // Index 7 is one of the custom colours, which have no brush, so only the setting is
        // changed. Colour 1 below does have one and must be followed by RecreateColorBrush.
        if (c.custom) g_UiSettings.colours[7] = RgbColour{1, 2, 3};
        if (c.brushColour) {
            g_UiSettings.colours[1] = RgbColour{4, 5, 6};
            RecreateColorBrush(1);
            EXPECT_EQ(RGB(4, 5, 6), ColourOf(1));
        }
        EXPECT_EQ(c.font, FontsDifferFromOpening(state));
        EXPECT_EQ(c.custom || c.brushColour, ColoursDifferFromOpening(state));
        RestoreFontsAndColoursOfOpening(state);
        EXPECT_FALSE(FontsDifferFromOpening(state));
        EXPECT_FALSE(ColoursDifferFromOpening(state));
        EXPECT_EQ("Fixed Face", Str(g_UiSettings.fixedFont.face));
        EXPECT_EQ(brushBefore, ColourOf(1)) << "the brush of the opening";
    }
}

TEST_F(DriveValuesTest, OkWritesBackOnlyChangedDrivesAndTellsWhetherAnyChanged) {
    int32_t words[kNumericSettingsCount] = {};
    OptionsDriveState state;
    TakeOptionsDriveValues(&state, words);
    // Nothing has been edited since the values were taken, so the copy equals the program's lists
    // and the call must report that no drive changed.
    EXPECT_FALSE(StoreRecentDirectoryCopy(state));
    AutoString path(Text("D:\\Data"));
    int32_t row = 0;
    // The shown drive is C, but the path lies on D, so the entry is appended to D's list: "D:" and
    // "D:\\Data" make the count of 2 expected below. C keeps its single entry.
    ASSERT_EQ(RecentInsertResult::kInserted, InsertRecentEntry(&state, kC, path, &row));
    EXPECT_TRUE(StoreRecentDirectoryCopy(state));
    EXPECT_EQ(2, RecentDirectories::Count(kD));
    EXPECT_EQ("D:\\Data", Str(AutoString(RecentDirectories::Get(kD, 1))));
    EXPECT_EQ(1, RecentDirectories::Count(kC));
    // The first call has brought the program's lists level with the copy, so the second finds no
    // difference. The answer thus describes this call and not whether the dialog was ever edited.
    EXPECT_FALSE(StoreRecentDirectoryCopy(state)) << "nothing differs any more";
}

// --- the colour chooser

struct SeenColourDialog {
    // Values are copied out of the dialog's structure while the call is running, including the
    // owner's class and title, because the owner window and the caller's arrays need not exist any
    // more when the test compares them.
    DWORD structSize, flags;
    COLORREF initial;
    std::vector<COLORREF> custom;
    std::string ownerClass, ownerTitle;
    bool ownerOnOtherThread;
    int calls;
};
// The chooser function is a plain function without a context argument, so its answer and what it
// saw travel through globals. The test sets g_TestThread and g_Answer before starting the task and
// reads g_Seen after the task has finished.
SeenColourDialog g_Seen;
DWORD g_TestThread;
BOOL g_Answer;
constexpr COLORREF kChosen = RGB(0, 128, 255);
constexpr COLORREF kNewCustom = RGB(1, 2, 3);

BOOL AnswerColourDialog(CHOOSECOLORA* choice) {
    char name[64] = "", title[64] = "";
    GetClassNameA(choice->hwndOwner, name, sizeof(name));
    GetWindowTextA(choice->hwndOwner, title, sizeof(title));
    // The new record is built completely before it is assigned, so g_Seen.calls on the right is
    // still the old count and a second call would give 2. The thread comparison tells whether the
    // owner window was created by a thread other than the test's.
    g_Seen = {choice->lStructSize, choice->Flags, choice->rgbResult,
              std::vector<COLORREF>(choice->lpCustColors, choice->lpCustColors + kCustomColourCount), name, title,
              GetWindowThreadProcessId(choice->hwndOwner, nullptr) != g_TestThread, g_Seen.calls + 1};
    // The chosen colour and the last custom colour are written even when the answer is FALSE. A
    // cancelled dialog therefore leaves changed values in the structure, and the caller must look
    // at the return value before it uses them.
    choice->rgbResult = kChosen;
    choice->lpCustColors[15] = kNewCustom;
    return g_Answer;
}

struct ColourRun {
    // Lives on the stack of the waiting test and is written by the task, so the test has to wait
    // for done before the record goes out of scope. The result starts at -1, a value that neither
    // OK (1) nor Cancel (0) gives.
    WindowBase* owner;
    int32_t index;
    bool done;
    int result;
};

// Runs the chooser as a task while holding the owner window's lock, and releases the lock before
// reporting. Setting done comes last: the test polls it and then reads the result and uses the
// owner at once.
void ColourTask(void* argument) {
    ColourRun& run = *static_cast<ColourRun*>(argument);
    LockWindowBySerial(run.owner->GetId());
    run.result = ChooseConfiguredColour(run.owner, run.index);
    UnlockWindowBySerial(run.owner->GetId());
    run.done = true;
}

COLORREF SettingOf(int32_t index) {
    const RgbColour& colour = g_UiSettings.colours[index];
    return RGB(colour.red, colour.green, colour.blue);
}

class ColourChooserTest : public WindowTest {
protected:
    // The colours are made different from each other and from the defaults, so a value read from
    // or written to the wrong index is noticed. Colour 2, for example, is (20, 22, 198). The
    // brushes must follow, as they are compared too.
    void SetUp() override {
        WindowTest::SetUp();
        for (int32_t i = 0; i < kConfiguredColourCount; ++i)
            g_UiSettings.colours[i] = RgbColour{uint8_t(10 * i), uint8_t(20 + i), uint8_t(200 - i)};
        for (int32_t i = 0; i < kChoosableColours; ++i) RecreateColorBrush(i);
    }
    void TearDown() override {
        SetChooseColorFunctionForTesting(nullptr);
        for (int32_t i = 0; i < kConfiguredColourCount; ++i) g_UiSettings.colours[i] = DefaultColour(i);
        for (int32_t i = 0; i < kChoosableColours; ++i) RecreateColorBrush(i);
        WindowTest::TearDown();
    }
};

TEST_F(ColourChooserTest, TheDialogOpensExpandedOnItsOwnThreadAndOkWritesColourCustomColoursAndBrush) {
    g_TestThread = GetCurrentThreadId();
    SetChooseColorFunctionForTesting(AnswerColourDialog);
    auto* owner = new ProbeWindow(100, 100, 400, 300, 0);
    Settle();
    const struct {
        int32_t index;
        BOOL answer;
    } cases[] = {{2, FALSE}, {2, TRUE}, {0, TRUE}, {3, TRUE}};
    // Colour 2 is cancelled first and then accepted, so the second round shows that a cancelled
    // dialog leaves nothing behind that blocks the next. Accepted colours stay for the following
    // rounds, which is why the expected values are read afresh each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.index << " answer " << c.answer);
        g_Answer = c.answer;
        // Clearing the record also sets the call count to zero, so the count of 1 expected below
        // belongs to this round alone.
        g_Seen = {};
        std::vector<COLORREF> before;
        for (int32_t i = 0; i < kConfiguredColourCount; ++i) before.push_back(SettingOf(i));
        const COLORREF brushBefore = ColourOf(c.index);
        ColourRun run = {owner, c.index, false, -1};
        CreateTask(ColourTask, &run, kTaskOrdinary);
        // Settle lets the task and the dialog's thread make progress. The number of rounds is
        // limited so that a chooser that never returns ends in a failed assertion and not in an
        // endless wait.
        for (int round = 0; round < 200 && !run.done; ++round) Settle();
        ASSERT_TRUE(run.done);
        EXPECT_EQ(1, g_Seen.calls);
        EXPECT_EQ(sizeof(CHOOSECOLORA), g_Seen.structSize);
        EXPECT_EQ(DWORD(CC_FULLOPEN | CC_RGBINIT), g_Seen.flags);
        EXPECT_EQ(before[size_t(c.index)], g_Seen.initial);
        // The custom colours handed to the dialog are the tail of the same settings array,
        // starting at kFirstCustomColour. A shifted start would show here, since each entry has
        // its own value.
        EXPECT_EQ(std::vector<COLORREF>(before.begin() + kFirstCustomColour, before.end()), g_Seen.custom);
        EXPECT_EQ("VEL_POPUP", g_Seen.ownerClass);
        EXPECT_EQ(kColorParentTitle, g_Seen.ownerTitle);
        EXPECT_TRUE(g_Seen.ownerOnOtherThread);
        EXPECT_EQ(nullptr, owner->GetModalChild()) << "the blocker is gone afterwards";
        EXPECT_EQ(c.answer ? 1 : 0, run.result);
        // After OK exactly two settings may differ: the chosen index and the last custom colour,
        // which the answering function changed. After Cancel all must equal the values read before
        // the call.
        for (int32_t i = 0; i < kConfiguredColourCount; ++i) {
            COLORREF expected = before[size_t(i)];
            if (c.answer && i == c.index) expected = kChosen;
            if (c.answer && i == kConfiguredColourCount - 1) expected = kNewCustom;
            EXPECT_EQ(expected, SettingOf(i)) << "colour " << i;
        }
        EXPECT_EQ(c.answer ? kChosen : brushBefore, ColourOf(c.index)) << "the brush";
    }
}

TEST_F(ColourChooserTest, OnlyTheFourColoursAreChosen) {
    SetChooseColorFunctionForTesting(AnswerColourDialog);
    // Index 4 is the first one past the four choosable colours and -1 lies before them. Both must
    // be turned down with 0 before any dialog is opened, which the call count confirms; this is
    // also why no owner is given.
    g_Seen = {};
    EXPECT_EQ(0, ChooseConfiguredColour(nullptr, 4));
    EXPECT_EQ(0, ChooseConfiguredColour(nullptr, -1));
    EXPECT_EQ(0, g_Seen.calls);
}

// --- pages 4 to 6 inside the dialog

BOOL ChooseFontAnswer(CHOOSEFONTA* choice) {
    // The values differ from both fonts of SetUpProgramValues, so a choice always counts as a
    // change. The name fits the fixed-size face field of LOGFONT, which holds 32 characters with
    // its terminator.
    strcpy(choice->lpLogFont->lfFaceName, "Courier New");
    choice->lpLogFont->lfHeight = -13;
    choice->lpLogFont->lfWeight = FW_BOLD;
    return TRUE;
}

class DrivePagesTest : public OptionsDialogTest {
protected:
    // The program values are set after the base fixture and before any test opens a dialog,
    // because the dialog copies drives, fonts, colours and recent lists when it opens. TearDown
    // lets the base fixture finish before these values are reset.
    void SetUp() override {
        OptionsDialogTest::SetUp();
        SetUpProgramValues();
    }
    void TearDown() override {
        OptionsDialogTest::TearDown();
        ResetRecentListServices();
        ResetProgramValues();
    }
    // The screen's pixel once it has that colour, or what it shows after a
    // generous wait.
    static COLORREF ScreenPixelBecomes(POINT at, COLORREF wanted) {
        // Painting happens some time after the setting changes, so the pixel is polled: up to 500
        // rounds with at least 10 ms each, about five seconds or more. The last colour seen is
        // returned even when it is not the wanted one, so that the failure message can show it.
        COLORREF seen = CLR_INVALID;
        for (int round = 0; round < 500; ++round) {
            HDC screen = GetDC(nullptr);
            seen = GetPixel(screen, at.x, at.y);
            ReleaseDC(nullptr, screen);
            if (seen == wanted) break;
            Settle();
            Sleep(10);
        }
        return seen;
    }
    // An event handed to one of the dialog's controls, as the input loop
    // hands it over.
    static void SendToControl(OptionsDialog* dialog, const ControlEvent& event) {
        // The id is kept because an event may close the dialog. Afterwards the window is looked up
        // by that id and unlocked only if it is still the same one; the pointer itself is merely
        // compared and not followed.
        const WindowSerialId serial = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(serial));
        Control* control = dialog->FindControlById(event.id);
        ASSERT_NE(nullptr, control) << event.id;
        control->OnEvent(event);
        if (FindWindowBySerial(serial) == dialog) UnlockWindowBySerial(serial);
        // Clears an error that the event may have left with the task, so that the next step of the
        // test does not start with it.
        SetTaskError(0);
        Settle();
    }
    static void Drop(OptionsDialog* dialog, const std::string& path, int32_t kind, int32_t y) {
        const WindowSerialId serial = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(serial));
        // The item is built as the drag code would deliver it: y decides the row, kRecentListId
        // names the control under it, and the path type has to agree with the kind. The item stays
        // owned by this helper, which frees it after OnDrop.
        DragItem* item = new DragItem{NewStringFromCStr(path.c_str()), 5, y, kind, kRecentListId,
                                      kind == kDragFile ? kPathIsFile : kPathIsDirectory};
        dialog->OnDrop(item);
        FreeDragItem(item);
        if (FindWindowBySerial(serial) == dialog) UnlockWindowBySerial(serial);
        SetTaskError(0);
        Settle();
    }
    static std::vector<std::string> ListedRecent(OptionsDialog* dialog, int32_t letter) {
        return Recent(dialog->drives, letter);
    }
    static std::vector<std::string> Recent(const OptionsDriveState& state, int32_t letter) {
        std::vector<std::string> entries;
        for (int32_t slot = 0; slot < CountRecentEntries(state, letter); ++slot)
            entries.push_back(Str(state.recent[letter][slot]));
        return entries;
    }
};

TEST_F(DrivePagesTest, EveryBoxOfPagesFourToSixChangesExactlyItsBit) {
    const struct {
        int32_t page, id, word;
        uint32_t bit;
    } boxes[] = {
        {4, 105, 0, 1u << 28}, {4, 106, 8, 1u << 3},  {4, 107, 8, 1u << 6},  {5, 122, 0, 1u << 4},
        {5, 123, 8, 1u << 13}, {5, 124, 0, 1u << 5},  {5, 125, 8, 1u << 12}, {5, 126, 0, 1u << 6},
        {5, 127, 8, 1u << 14}, {5, 128, 8, 1u << 2},  {6, 147, 0, 1u << 19}, {6, 148, 0, 1u << 10},
    };
    // Each box gets a dialog of its own, opened on its page and cancelled at the end, so a toggled
    // bit cannot influence the box tested next.
    for (const auto& box : boxes) {
        SCOPED_TRACE(testing::Message() << "box " << box.id);
        OptionsDialog* dialog = OpenAt(box.page);
        ASSERT_NE(nullptr, dialog);
        // Box 123 shows the opposite of its bit: with bit 13 of word 8 clear it is checked.
        // Comparing with != below flips the expectation for this box and leaves it alone for the
        // others.
        const bool inverted = box.id == 123;
        EXPECT_EQ(((uint32_t(dialog->words[box.word]) & box.bit) != 0) != inverted, Checked(dialog, box.id))
            << "the box shows its bit";
        EXPECT_EQ(OptionsPageHelpContext(box.page), dialog->FindControlById(box.id)->GetHelpContext());
        int32_t before[kNumericSettingsCount];
        std::copy(dialog->words, dialog->words + kNumericSettingsCount, before);
        Toggle(dialog, box.id);
        for (int32_t w = 0; w < kNumericSettingsCount; ++w) {
            // Exclusive or describes one toggle whatever the bit was before, so it holds for the
            // inverted box as well. Every other word is compared in full to catch a write to the
            // wrong one.
            const uint32_t expected = w == box.word ? uint32_t(before[w]) ^ box.bit : uint32_t(before[w]);
            EXPECT_EQ(expected, uint32_t(dialog->words[w])) << "word " << w;
        }
        Toggle(dialog, box.id);
        EXPECT_EQ(before[box.word], dialog->words[box.word]) << "toggled back";
        Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    }
}

TEST_F(DrivePagesTest, DriveRowsMarkedByClickAndDragSetTheirBitsAndTheSecondListRowOnlyForWordsFourToSix) {
    // The words must be cleared before the dialog opens, because the dialog edits its own copy,
    // taken at that moment.
    g_NumericSettings[4] = 0;
    g_NumericSettings[7] = 0;
    OptionsDialog* dialog = OpenAt(kOptionsPageDriveSets);
    ASSERT_NE(nullptr, dialog);
    // As the checks below show, control 101 edits word 4 and control 104 edits word 7. This is why
    // the first has four rows and the second only three.
    auto* taskbar = static_cast<DriveSetList*>(dialog->FindControlById(101));
    auto* register_ = static_cast<DriveSetList*>(dialog->FindControlById(104));
    ASSERT_NE(nullptr, taskbar);
    ASSERT_NE(nullptr, register_);
    EXPECT_EQ(4, taskbar->GetCount()) << "three drives and the second-list row";
    EXPECT_EQ(OptionsPageHelpContext(kOptionsPageDriveSets), taskbar->GetHelpContext());
    EXPECT_EQ(3, register_->GetCount());
    ListItem item = {};
    taskbar->GetItem(3, &item);
    EXPECT_EQ(kSecondListIconId, item.icon);
    EXPECT_EQ(Str(GetText(1140)), Str(item.text));
    // GetItem hands out the text with a reference that belongs to the caller, so it has to be
    // released here.
    item.text.Release();
    // A click marks the second drive (C:), a drag over rows 0-2 marks A: to D:.
    SendToControl(dialog, ControlEvent{5, 1, 101, kActionClick});
    EXPECT_EQ(int32_t(1u << kC), dialog->words[4]);
    // A drag arrives as a start, moves and a final event. Rows 0 to 2 are only pending until the
    // event with kActionFinal, which commits them together: 1 + 4 + 8 = 13 in word 7.
    SendToControl(dialog, ControlEvent{5, 0, 104, kActionDrag});
    SendToControl(dialog, ControlEvent{5, 2, 104, kActionDrag | kActionMoving});
    EXPECT_EQ(0, dialog->words[7]) << "pending until the release";
    SendToControl(dialog, ControlEvent{5, 2, 104, kActionDrag | kActionFinal});
    EXPECT_EQ(int32_t((1u << kA) | (1u << kC) | (1u << kD)), dialog->words[7]);
    bool marked = false;
    EXPECT_TRUE(dialog->AllDriveRowsAgree(7, &marked));
    EXPECT_TRUE(marked);
    // Word 4 holds C alone among three listed drives, so its rows disagree, whereas the drag has
    // just made those of word 7 agree.
    EXPECT_FALSE(dialog->AllDriveRowsAgree(4, &marked));
    SendToControl(dialog, ControlEvent{5, 3, 101, kActionClick});
    EXPECT_EQ(int32_t((1u << kC) | (1u << kSecondListBit)), dialog->words[4]);
    // Another page and back: the rows keep their marks.
    ShowPage(dialog, kOptionsPageAppearance);
    ShowPage(dialog, kOptionsPageDriveSets);
    // The control is looked up again after the page changes and not reached through the earlier
    // pointer, which may belong to controls that went away with the page.
    taskbar = static_cast<DriveSetList*>(dialog->FindControlById(101));
    ASSERT_NE(nullptr, taskbar);
    EXPECT_TRUE(taskbar->IsMarked(1));
    EXPECT_TRUE(taskbar->IsMarked(3));
    EXPECT_FALSE(taskbar->IsMarked(0));
}

TEST_F(DrivePagesTest, OkStoresAllDrivesWhenEveryListedDriveIsMarkedAndNoneWhenNone) {
    // The three words cover the outcomes of the all-drives rule when OK is pressed: word 7 goes
    // from none to all, word 4 from one to none, and word 5 stays mixed.
    g_NumericSettings[4] = int32_t((1u << kC) | (1u << kSecondListBit));
    g_NumericSettings[5] = int32_t(1u << kA);
    g_NumericSettings[7] = 0;
    OptionsDialog* dialog = OpenAt(kOptionsPageDriveSets);
    ASSERT_NE(nullptr, dialog);
    // Word 7: every listed drive marked by a drag; a drive that appears
    // later belongs to the set too.
    SendToControl(dialog, ControlEvent{5, 0, 104, kActionDrag});
    SendToControl(dialog, ControlEvent{5, 2, 104, kActionDrag | kActionMoving});
    SendToControl(dialog, ControlEvent{5, 2, 104, kActionDrag | kActionFinal});
    // Word 4: its one drive unmarked, the second-list row stays marked.
    SendToControl(dialog, ControlEvent{5, 1, 101, kActionClick});
    // Word 5: one of three drives, left as it is.
    SendToControl(dialog, ControlEvent{5, 2, 102, kActionClick});
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    // Only A, C and D were marked, yet the whole set of drive bits is stored. Word 4 loses its
    // drive bits and keeps the second-list bit, and word 5 keeps exactly A and D, 1 + 8 = 9,
    // because a mixed set is not widened.
    EXPECT_EQ(int32_t(kAllDriveBits), g_NumericSettings[7]);
    EXPECT_EQ(int32_t(1u << kSecondListBit), g_NumericSettings[4]);
    EXPECT_EQ(int32_t((1u << kA) | (1u << kD)), g_NumericSettings[5]);
}

TEST_F(DrivePagesTest, TheTemporaryDriveListSetsTheFieldAndAnUnlistedDriveBecomesTheFirst) {
    // Temporary drive Z: (not listed): the first drive is shown and taken.
    g_NumericSettings[0] = int32_t((uint32_t(g_NumericSettings[0]) & ~(0x1Fu << 14)) | (25u << 14));
    OptionsDialog* dialog = OpenAt(kOptionsPageDirectories);
    ASSERT_NE(nullptr, dialog);
    auto* combo = static_cast<NativeComboBox*>(dialog->FindControlById(kTemporaryDriveListId));
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(0, combo->GetCurSel());
    // The temporary drive is a five-bit number in bits 14 to 18 of word 0. It held 25 for Z; as Z
    // is not listed, opening the page has already replaced it with 0 for A, before anything is
    // selected.
    EXPECT_EQ(uint32_t(kA), (uint32_t(dialog->words[0]) >> 14) & 0x1F);
    combo->SetCurSel(2);
    Send(dialog, ControlEvent{0, 0, kTemporaryDriveListId, kActionClick});
    // The third entry of the list is D, so the field must hold the letter's number 3 and not the
    // selection index 2.
    EXPECT_EQ(uint32_t(kD), (uint32_t(dialog->words[0]) >> 14) & 0x1F);
    const uint32_t others = uint32_t(dialog->words[0]) & ~(0x1Fu << 14);
    EXPECT_EQ(uint32_t(g_NumericSettings[0]) & ~(0x1Fu << 14), others) << "no other bit";
}

TEST_F(DrivePagesTest, DropsOnTheRecentListInsertMoveSwitchDrivesAndRefuseAnEleventh) {
    RcString paths[] = {Text("C:"), Text("C:\\One"), Text("C:\\Two")};
    RecentDirectories::Set(kC, paths, 3);
    for (RcString& path : paths) path.Release();
    OptionsDialog* dialog = OpenAt(kOptionsPageDirectories);
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(1, dialog->drives.recentDrive) << "the Windows directory's drive C:";
    auto* list = static_cast<RecentDirectoryList*>(dialog->FindControlById(kRecentListId));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, list->GetCount());
    const int32_t pitch = list->GetPitch();
    // One pixel past the height of a row falls into row 1, so the directory goes between the first
    // two entries. The later drops at y = 0 aim at row 0.
    Drop(dialog, "C:\\New", kDragDirectory, pitch + 1);
    EXPECT_EQ((std::vector<std::string>{"C:", "C:\\New", "C:\\One", "C:\\Two"}), ListedRecent(dialog, kC));
    EXPECT_EQ(4, list->GetCount());
    Drop(dialog, "C:\\Two", kDragDirectory, 0);
    EXPECT_EQ((std::vector<std::string>{"C:\\Two", "C:", "C:\\New", "C:\\One"}), ListedRecent(dialog, kC))
        << "a listed directory moves";
    Drop(dialog, "C:\\Data\\file.txt", kDragFile, 0);
    EXPECT_EQ("C:\\Data", ListedRecent(dialog, kC)[0]) << "a dropped file gives its directory";
    // The drop was aimed at row 0 of C's list, but the path belongs to D: it goes to the end of
    // D's list, and the page, its drive box included, switches to D.
    Drop(dialog, "D:\\Elsewhere", kDragDirectory, 0);
    EXPECT_EQ((std::vector<std::string>{"D:", "D:\\Elsewhere"}), ListedRecent(dialog, kD));
    EXPECT_EQ(2, dialog->drives.recentDrive) << "the list shows D: now";
    auto* combo = static_cast<NativeComboBox*>(dialog->FindControlById(kRecentDriveListId));
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(2, combo->GetCurSel());
    EXPECT_EQ(2, list->GetCount());
    // D already holds two entries, so eight more fill it to ten. The next drop is the first one
    // that has to be refused.
    for (int i = 0; i < 8; ++i) Drop(dialog, "D:\\Dir" + std::to_string(i), kDragDirectory, 0);
    EXPECT_EQ(10u, ListedRecent(dialog, kD).size());
    // The expected message and its answer are registered before the drop, because the question is
    // asked while the drop is being handled.
    Questions().Expect(QuestionKind::Message, 1234, IDOK);
    Drop(dialog, "D:\\Eleventh", kDragDirectory, 0);
    ASSERT_EQ(1u, Questions().Recorded().size());
    EXPECT_NE(std::string::npos, Questions().Recorded()[0].text.find("10")) << Questions().Recorded()[0].text;
    EXPECT_EQ(10u, ListedRecent(dialog, kD).size());
    // OK copies the lists back and asks for them to be saved at exit.
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    EXPECT_EQ("C:\\Data", Str(AutoString(RecentDirectories::Get(kC, 0))));
    EXPECT_EQ(10, RecentDirectories::Count(kD));
    EXPECT_NE(0, g_NumericSettings[8] & 0x80);
}

TEST_F(DrivePagesTest, DeleteKeyAndTheDriveListOfTheRecentPage) {
    RcString paths[] = {Text("D:"), Text("D:\\One"), Text("D:\\Two")};
    RecentDirectories::Set(kD, paths, 3);
    for (RcString& path : paths) path.Release();
    OptionsDialog* dialog = OpenAt(kOptionsPageDirectories);
    ASSERT_NE(nullptr, dialog);
    auto* combo = static_cast<NativeComboBox*>(dialog->FindControlById(kRecentDriveListId));
    ASSERT_NE(nullptr, combo);
    combo->SetCurSel(2);
    Send(dialog, ControlEvent{0, 0, kRecentDriveListId, kActionClick});
    auto* list = static_cast<RecentDirectoryList*>(dialog->FindControlById(kRecentListId));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, list->GetCount());
    EXPECT_EQ(0, list->GetCurrent());
    // The drive alone shows the drive's icon, a directory the folder.
    const struct {
        int32_t item;
        const char* text;
        int32_t icon;
    } rows[] = {{0, "D:", 9103}, {1, "D:\\One", kRecentFolderIconId}};
    for (const auto& row : rows) {
        ListItem item = {};
        list->GetItem(row.item, &item);
        EXPECT_EQ(row.text, Str(item.text));
        EXPECT_EQ(row.icon, item.icon) << row.text;
        item.text.Release();
    }
    list->SetCurrent(1, false);
    // Keys reach the dialog as events whose code is the key plus kKeyEventCode, with the row in
    // the second field. Row 1 was made current first, so "D:\\One" is the entry that goes.
    Send(dialog, ControlEvent{0, 1, kRecentListId, kKeyDelete + kKeyEventCode});
    EXPECT_EQ((std::vector<std::string>{"D:", "D:\\Two"}), ListedRecent(dialog, kD));
    EXPECT_EQ(2, list->GetCount());
    Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    // The deletion changed only the dialog's copy, which then had two entries. The program's own
    // list still counts three, since Cancel does not store the copy.
    EXPECT_EQ(3, RecentDirectories::Count(kD)) << "Cancel writes nothing back";
}

struct RecentServiceRecord {
    std::vector<std::string> popups;
    // The line the popup pretends was chosen: 0 is Delete, 1 is Insert, and -1 means the menu was
    // left without a choice.
    int32_t choice = -1;
    std::vector<std::string> asked;
    std::string answer;
    std::vector<std::string> dragged;
};
RecentServiceRecord g_RecentServices;

int32_t RecordPopup(const RcString& lines, bool) {
    g_RecentServices.popups.push_back(Str(lines));
    return g_RecentServices.choice;
}
// Records the path the dialog offered as a preset and then replaces it with the prepared answer.
// An empty answer stands for a cancelled path dialog.
void RecordAskPath(RcString* path, WindowBase*) {
    g_RecentServices.asked.push_back(Str(*path));
    AutoString answer(Text(g_RecentServices.answer));
    path->Assign(answer);
}
void RecordDrag(const RcString& directory) { g_RecentServices.dragged.push_back(Str(directory)); }

TEST_F(DrivePagesTest, ClicksAndKeysOfTheRecentListPopUpItsMenuDeleteInsertAndDrag) {
    g_RecentServices = RecentServiceRecord{};
    g_RecentListServices = RecentListServices{RecordDrag, RecordPopup, RecordAskPath};
    RcString paths[] = {Text("C:"), Text("C:\\One"), Text("C:\\Two")};
    RecentDirectories::Set(kC, paths, 3);
    for (RcString& path : paths) path.Release();
    OptionsDialog* dialog = OpenAt(kOptionsPageDirectories);
    ASSERT_NE(nullptr, dialog);
    auto* list = static_cast<RecentDirectoryList*>(dialog->FindControlById(kRecentListId));
    ASSERT_NE(nullptr, list);
    const std::string menu = Str(GetText(1243));
    // This text is put in front of the menu's lines to grey the first of them, Delete. The popup
    // for a click below the entries is therefore expected to be the two strings joined.
    const std::string greyed = Str(GetText(527));
    // Clicks as the mouse delivers them: to the list control, which hands
    // them to the dialog (the list base alone would only move the current
    // row, and would drop a click below the entries).
    const auto clickList = [&](int32_t row) {
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        list->OnEvent(ControlEvent{5, row, kRecentListId, kActionClick});
        UnlockWindowBySerial(dialog->GetId());
        Settle();
    };
    // A click on row 1, Delete chosen.
    g_RecentServices.choice = 0;
    clickList(1);
    EXPECT_EQ((std::vector<std::string>{menu}), g_RecentServices.popups);
    EXPECT_EQ((std::vector<std::string>{"C:", "C:\\Two"}), ListedRecent(dialog, kC));
    EXPECT_EQ(2, list->GetCount());
    // A click below the entries: Delete greyed; Insert asks for a path
    // preset with the drive and appends it.
    g_RecentServices.choice = 1;
    g_RecentServices.answer = "C:\\Typed";
    // Only two entries are left, so row 6 lies below them. Insert is still offered there, and the
    // wished row is clamped, which puts the typed path at the end.
    clickList(6);
    ASSERT_EQ(2u, g_RecentServices.popups.size());
    EXPECT_EQ(greyed + menu, g_RecentServices.popups[1]);
    EXPECT_EQ((std::vector<std::string>{"C:"}), g_RecentServices.asked);
    EXPECT_EQ((std::vector<std::string>{"C:", "C:\\Two", "C:\\Typed"}), ListedRecent(dialog, kC));
    // Delete greyed below the entries chooses nothing.
    g_RecentServices.choice = 0;
    // The prepared choice is Delete, but row 7 has no entry, so the line is greyed and the choice
    // must have no effect on the three entries.
    Send(dialog, ControlEvent{5, 7, kRecentListId, kActionClick});
    EXPECT_EQ(3u, ListedRecent(dialog, kC).size());
    // Ins at the current row, the path dialog cancelled: nothing inserted.
    list->SetCurrent(1, false);
    g_RecentServices.answer = "";
    Send(dialog, ControlEvent{0, 1, kRecentListId, kRecentListInsertCode + kKeyEventCode});
    // The count of asked paths rises to 2 while the list keeps three entries, which shows that the
    // Ins key did open the path dialog and that the empty answer was what stopped the insertion.
    EXPECT_EQ(2u, g_RecentServices.asked.size());
    EXPECT_EQ(3u, ListedRecent(dialog, kC).size());
    // Space pops up the menu for the current row; Insert puts the path there.
    g_RecentServices.choice = 1;
    g_RecentServices.answer = "C:\\At1";
    Send(dialog, ControlEvent{0, 1, kRecentListId, kKeySpace + kKeyEventCode});
    EXPECT_EQ(menu, g_RecentServices.popups.back());
    EXPECT_EQ((std::vector<std::string>{"C:", "C:\\At1", "C:\\Two", "C:\\Typed"}), ListedRecent(dialog, kC));
    // A right click through the dialog reaches the list's handler as a
    // right click, not as a check box's request for help.
    g_RecentServices.choice = -1;
    const size_t popupsBefore = g_RecentServices.popups.size();
    // A right click uses the same action bits as a left one, moved up by kRightActionShift. The
    // choice is -1, so only the popup and the new current row can change.
    Send(dialog, ControlEvent{5, 2, kRecentListId, int32_t(kActionClick << kRightActionShift)});
    ASSERT_EQ(popupsBefore + 1, g_RecentServices.popups.size());
    EXPECT_EQ(menu, g_RecentServices.popups.back());
    EXPECT_EQ(2, list->GetCurrent()) << "the clicked row became current";
    // Dragging a row drags its directory.
    Send(dialog, ControlEvent{5, 2, kRecentListId, kActionDrag});
    EXPECT_EQ((std::vector<std::string>{"C:\\Two"}), g_RecentServices.dragged);
    Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    ResetRecentListServices();
}

TEST_F(DrivePagesTest, AColourChosenShowsAtOnceAndCancelGivesItBack) {
    g_TestThread = GetCurrentThreadId();
    g_Answer = TRUE;
    SetChooseColorFunctionForTesting(AnswerColourDialog);
    OptionsDialog* dialog = OpenAt(kOptionsPageAppearance);
    ASSERT_NE(nullptr, dialog);
    const COLORREF before = ColourOf(2);
    // The sunken square beside the button, sampled on the screen.
    Control* button = dialog->FindControlById(kFirstColourButtonId + 2);
    ASSERT_NE(nullptr, button);
    const int32_t side = button->GetBottom() - button->GetTop() + 1;
    // The square starts 1 + 8 pixels right of the button and is as high as the button, so half the
    // height more reaches its middle. With a button from 100 to 119 the side is 20, and the sample
    // lies 19 pixels right of the button's edge and 10 below its top.
    POINT square = {button->GetRight() + 1 + 8 + side / 2, button->GetTop() + side / 2};
    ClientToScreen(dialog->GetHandle(), &square);
    // The old colour must be on the screen before the click; otherwise the later match could not
    // be put down to the choice.
    EXPECT_EQ(before, ScreenPixelBecomes(square, before));
    Click(dialog, kFirstColourButtonId + 2);
    EXPECT_EQ(kChosen, SettingOf(2));
    EXPECT_EQ(kChosen, ColourOf(2)) << "the brush changed at once";
    EXPECT_EQ(kChosen, ScreenPixelBecomes(square, kChosen)) << "the square shows it";
    // Index 19 is the last custom colour: they start at 4, and the answering function changed
    // entry 15. Custom colours go back on Cancel too, as the last check shows.
    EXPECT_EQ(kNewCustom, SettingOf(19));
    Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    EXPECT_EQ(before, ColourOf(2));
    EXPECT_EQ(before, SettingOf(2));
    EXPECT_NE(kNewCustom, SettingOf(19));
}

TEST_F(DrivePagesTest, AChosenFontClearsStandardFontsAndOkAsksForTheRestart) {
    SetChooseFontFunctionForTesting(ChooseFontAnswer);
    // The bit is set before the dialog opens so that the standard fonts box starts checked.
    // Choosing a font must then clear both the bit in the dialog's copy and the box on the page.
    g_NumericSettings[0] |= int32_t(kDefaultFontsBit);
    OptionsDialog* dialog = OpenAt(kOptionsPageAppearance);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(Checked(dialog, kStandardFontsBoxId));
    Click(dialog, kFixedFontButtonId);
    EXPECT_EQ("Courier New", Str(g_UiSettings.fixedFont.face));
    EXPECT_EQ(0u, uint32_t(dialog->words[0]) & kDefaultFontsBit);
    EXPECT_FALSE(Checked(dialog, kStandardFontsBoxId));
    EXPECT_TRUE(dialog->FontsChanged());
    // Standard fonts again: the fonts of the opening come back.
    Toggle(dialog, kStandardFontsBoxId);
    EXPECT_EQ("Fixed Face", Str(g_UiSettings.fixedFont.face));
    EXPECT_FALSE(dialog->FontsChanged());
    Click(dialog, kWindowFontButtonId);
    EXPECT_EQ("Courier New", Str(g_UiSettings.windowFont.face));
    // The restart question is answered with no, so the test goes on after OK. Exactly one question
    // is expected, and declining it must not undo the chosen font.
    g_OptionsRecord.answerYes = false;
    Click(dialog, kOptionsOkId);
    EXPECT_EQ(nullptr, OptionsDialog::Current());
    EXPECT_EQ((std::vector<int>{1242}), g_OptionsRecord.questions);
    EXPECT_EQ("Courier New", Str(g_UiSettings.windowFont.face)) << "OK keeps the chosen font";
}

}  // namespace
