// The text rules of the file-selection dialog's lists: the levels of the
// shown directory, which row is what, the typed name that follows the
// directory list, the row that shows a file made current by name, and the
// released roots.
#include <gtest/gtest.h>

#include <string>

#include "windows/selection/selection_row_rules.h"

namespace {

// Literal directories, edit texts and row numbers are put through the list rules, which need no
// window. Rules that point into a text return a start and a length, which Span turns into a string
// to compare; rules that build a text write it into the caller's buffer and return its length, or
// -1 when it does not fit. The remaining rules turn numbers or flags into a row, a kind or a
// change. Most cases sit in tables, and SCOPED_TRACE names the failing one.
std::string Span(const char* text, TextSpan span) { return std::string(text + span.start, size_t(span.length)); }

struct LevelCase {
    const char* directory;
    int32_t levels;
    // Only the first `levels` entries are read; the others are null.
    const char* names[4];  // levels 1 up
};

const LevelCase kLevelCases[] = {
    {"C:", 0, {}},
    {"C:\\WINDOWS", 1, {"WINDOWS"}},
    {"C:\\WINDOWS\\SYSTEM", 2, {"WINDOWS", "SYSTEM"}},
    {"T:\\A.ZIP:", 1, {"A.ZIP:"}},
    {"T:\\A.ZIP:\\DIR", 2, {"A.ZIP:", "DIR"}},
    {"T:\\D\\A.ZIP:\\B.TAR:\\X", 4, {"D", "A.ZIP:", "B.TAR:", "X"}},
};

// The prefix is rebuilt level by level and compared with the cut directory. For "T:\A.ZIP:\DIR"
// the prefix lengths are 2, 9 and 13, so a container's colon belongs to its level's name and the
// separating backslash does not.
TEST(SelectionRowRules, LevelsAreTheComponentsAfterTheDrive) {
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(c.directory);
        EXPECT_EQ(c.levels, CountPathLevels(c.directory));
        std::string prefix = std::string(c.directory, 2);
        EXPECT_EQ(2, LevelPrefixLength(c.directory, 0));
        for (int32_t level = 1; level <= c.levels; ++level) {
            EXPECT_EQ(c.names[level - 1], Span(c.directory, LevelNameSpan(c.directory, level)));
            prefix += "\\" + std::string(c.names[level - 1]);
            EXPECT_EQ(prefix, std::string(c.directory, size_t(LevelPrefixLength(c.directory, level))));
        }
        EXPECT_EQ(0, LevelNameSpan(c.directory, c.levels + 1).length) << "no level beyond the last";
        EXPECT_EQ(0, LevelNameSpan(c.directory, 0).length) << "the drive is not a level";
    }
}

struct RowCase {
    int32_t row;
    DirectoryRowKind kind;
    // Levels count from 1 and entries from 0, so the same index means different things for the two
    // kinds; -1 goes with a row that does not exist.
    int32_t index;
    int32_t level;
};

// Row 0 is the drive, rows 1 and 2 the levels, rows 3 to 5 the entries. An entry's index is the
// row less the drive and the levels: row 5 gives 5 - 1 - 2 = 2.
TEST(SelectionRowRules, RowsAreDriveLevelsThenEntriesOneLevelDeeper) {
    // C:\WINDOWS\SYSTEM with three subdirectories: the levels at 19 and
    // 38 pixels, the entries at 57.
    const int32_t levelCount = 2, entryCount = 3;
    const RowCase cases[] = {
        {0, DirectoryRowKind::kDrive, 0, 0},  {1, DirectoryRowKind::kLevel, 1, 1},
        {2, DirectoryRowKind::kLevel, 2, 2},  {3, DirectoryRowKind::kEntry, 0, 3},
        {5, DirectoryRowKind::kEntry, 2, 3},  {6, DirectoryRowKind::kNone, -1, 3},
        {-1, DirectoryRowKind::kNone, -1, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.row);
        const DirectoryRowPlace place = PlaceDirectoryRow(c.row, levelCount, entryCount);
        EXPECT_EQ(c.kind, place.kind);
        EXPECT_EQ(c.index, place.index);
        // This rule is not given the entry count, so row 6, one past the last entry, still has the
        // entries' level 3. Row -1 gives 0.
        EXPECT_EQ(c.level, DirectoryRowLevel(c.row, levelCount));
    }
    EXPECT_EQ(DirectoryRowKind::kEntry, PlaceDirectoryRow(1, 0, 1).kind) << "a drive root's entries follow the drive";
}

struct TailCase {
    const char* what;
    const char* edit;
    // The directory selected before the change; `row` is the one selected after it.
    const char* selected;
    const char* row;
    const char* expected;
};

const TailCase kTailCases[] = {
    {"a typed name follows the new selection", "T:\\A\\NEW", "T:\\A", "T:\\B", "T:\\B\\NEW"},
    {"into a subdirectory", "T:\\A\\NEW", "T:\\A", "T:\\A\\SUB", "T:\\A\\SUB\\NEW"},
    {"up to the drive", "T:\\A\\NEW", "T:\\A", "T:", "T:\\NEW"},
    {"a selection that ends in the name takes it in", "T:\\A\\NEW", "T:\\A", "T:\\A\\NEW", "T:\\A\\NEW"},
    {"the name's case does not matter", "T:\\A\\new", "T:\\A", "T:\\A\\NEW", "T:\\A\\NEW"},
    {"no tail: the edit shows the selection", "T:\\A", "T:\\A", "T:\\B", "T:\\B"},
    {"two typed components are no tail", "T:\\A\\X\\Y", "T:\\A", "T:\\B", "T:\\B"},
    {"a text of another directory is no tail", "T:\\C\\NEW", "T:\\A", "T:\\B", "T:\\B"},
    {"a lone backslash is no tail", "T:\\A\\", "T:\\A", "T:\\B", "T:\\B"},
    {"nothing selected yet", "T:\\A\\NEW", "", "T:\\B", "T:\\B"},
    {"inside an archive", "T:\\A.ZIP:\\NEW", "T:\\A.ZIP:", "T:\\A.ZIP:\\DIR", "T:\\A.ZIP:\\DIR\\NEW"},
};

// A tail is exactly one component behind the old selection. "T:\A\NEW" less "T:\A" leaves "\NEW",
// which goes behind "T:\B". If the new selection already ends in that name it is not added twice.
TEST(SelectionRowRules, DirectoryModeKeepsANameTypedAfterTheSelection) {
    for (const TailCase& c : kTailCases) {
        SCOPED_TRACE(c.what);
        char out[64];
        const int32_t length = FollowTypedTail(c.edit, c.selected, c.row, out, sizeof out);
        EXPECT_EQ(c.expected, std::string(out));
        EXPECT_EQ(int32_t(std::string(c.expected).size()), length);
    }
    // The result "T:\B\NEW" needs 8 characters and a terminator, so 4 bytes cannot take it.
    char tiny[4];
    EXPECT_EQ(-1, FollowTypedTail("T:\\A\\NEW", "T:\\A", "T:\\B", tiny, sizeof tiny)) << "no room: nothing written";
}

struct NameCase {
    const char* what;
    const char* edit;
    const char* row;
    const char* expected;
};

const NameCase kNameCases[] = {
    {"the name moves to the row's directory", "T:\\A\\X.TXT", "T:\\B", "T:\\B\\X.TXT"},
    {"a bare name", "X.TXT", "T:\\B", "T:\\B\\X.TXT"},
    {"to the drive", "T:\\A\\X.TXT", "T:", "T:\\X.TXT"},
    {"into an archive", "T:\\A\\X.TXT", "T:\\A.ZIP:", "T:\\A.ZIP:\\X.TXT"},
    {"no name after the last backslash", "T:\\A\\", "T:\\B", "T:\\B\\"},
    {"a container root has no name", "T:\\A.ZIP:", "T:\\B", "T:\\B\\"},
    {"an empty edit", "", "T:\\B", "T:\\B\\"},
};

// The name is what follows the last backslash, and it is joined to the row with a backslash even
// when it is empty, which gives "T:\B\". A last component ending in a colon is a container and not
// a file name, so it is dropped.
TEST(SelectionRowRules, AFixedKindKeepsTheTypedFileName) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.what);
        char out[64];
        const int32_t length = KeepTypedFileName(c.edit, c.row, out, sizeof out);
        EXPECT_EQ(c.expected, std::string(out));
        EXPECT_EQ(int32_t(std::string(c.expected).size()), length);
    }
    // "T:\B\LONGNAME.TXT" has 17 characters, more than the buffer holds.
    char tiny[8];
    EXPECT_EQ(-1, KeepTypedFileName("T:\\A\\LONGNAME.TXT", "T:\\B", tiny, sizeof tiny));
}

// The top row is index - visible + 3, held between 0 and the index. Index 40 on a page of 10 gives
// 33. Index 3 on a page of 1 would give 5, which would scroll the file out of view, so it stays at
// 3.
TEST(SelectionRowRules, AFileMadeCurrentByNameStandsThreeRowsAboveThePageBottom) {
    struct {
        int32_t index, visible, top;
    } const cases[] = {
        // The last two cases: pages too small for three rows below the file.
        {0, 10, 0}, {7, 10, 0}, {8, 10, 1}, {9, 10, 2}, {40, 10, 33}, {0, 1, 0}, {3, 1, 3}, {3, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.top, TopRowForNamedFile(c.index, c.visible));
    }
}

// The first flag says that the entry has a row now, the second that it should have one. With both
// set the answer is a move, not kNone.
TEST(SelectionRowRules, AChangedEntryIsAddedRemovedOrMoved) {
    EXPECT_EQ(RowChange::kAdd, DecideRowChange(false, true));
    EXPECT_EQ(RowChange::kNone, DecideRowChange(false, false));
    EXPECT_EQ(RowChange::kRemove, DecideRowChange(true, false));
    EXPECT_EQ(RowChange::kMove, DecideRowChange(true, true));
}

// The match ignores case and must end where a component ends, so "T:\A.ZIPX:" is not below
// "T:\A.ZIP:". A drive above the released archive is not below it, and an empty released path
// covers nothing.
TEST(SelectionRowRules, ARootLiesBelowAReleasedPathThatBeginsIt) {
    struct {
        const char* root;
        const char* released;
        bool below;
    } const cases[] = {
        {"T:\\A.ZIP:", "T:\\A.ZIP:", true},       {"T:\\a.zip:", "T:\\A.ZIP:", true},
        {"T:\\A.ZIP:\\B.TAR:", "T:\\A.ZIP:", true}, {"T:\\A.ZIPX:", "T:\\A.ZIP:", false},
        {"T:", "T:\\A.ZIP:", false},              {"U:\\A.ZIP:", "T:\\A.ZIP:", false},
        {"T:\\A.ZIP:", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(c.below, RootLiesAtOrBelow(c.root, c.released));
    }
}

}  // namespace
