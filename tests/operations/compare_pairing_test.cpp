// The pairing walk of two trees over sets given as tables: which files pair,
// which files and directories are reported alone, and in what order.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "operations/compare/compare_pairing.h"

namespace {

struct TableGroup {
    std::string path;  // the listing path as seen from the file system
    std::vector<std::string> files;
};

// A set read group by group, with the file systems' case rule: names of a
// case-insensitive side compare without case, exactly only when both sides
// are case-sensitive.
class TableSide {
public:
    TableSide(std::vector<TableGroup> groups, bool caseSensitive, bool oneDirectory = false)
        : groups_(std::move(groups)), caseSensitive_(caseSensitive), oneDirectory_(oneDirectory) {}

    bool StandsForOneDirectory() const { return oneDirectory_; }
    bool HasGroup() const { return group_ < groups_.size(); }
    void NextGroup() {
        ++group_;
        file_ = 0;
    }
    uint32_t GroupPathLength() const { return static_cast<uint32_t>(groups_[group_].path.size()); }
    bool HasFile() const { return HasGroup() && file_ < groups_[group_].files.size(); }
    void TakeFile() { ++file_; }
    void DropGroup() {
        dropped += groups_[group_].files.size() - file_;
        NextGroup();
    }
    std::string FilePath() const { return groups_[group_].path + "\\" + groups_[group_].files[file_]; }
    const std::string& GroupPath() const { return groups_[group_].path; }

    static int CompareNames(const TableSide& a, const TableSide& b) {
        return CompareTexts(a.groups_[a.group_].files[a.file_], b.groups_[b.group_].files[b.file_],
                            a.caseSensitive_ && b.caseSensitive_, false);
    }
    static int CompareRelativePaths(const TableSide& a, uint32_t baseA, const TableSide& b, uint32_t baseB) {
        return CompareTexts(a.GroupPath().substr(baseA), b.GroupPath().substr(baseB),
                            a.caseSensitive_ && b.caseSensitive_, true);
    }

    size_t dropped = 0;

private:
    // Without case, then (both case-sensitive) by the exact bytes; in paths
    // the end comes first, then '\', then every other character.
    static int CompareTexts(const std::string& a, const std::string& b, bool exact, bool path) {
        for (size_t i = 0;; ++i) {
            const int ca = i < a.size() ? std::toupper(static_cast<unsigned char>(a[i])) : -1;
            const int cb = i < b.size() ? std::toupper(static_cast<unsigned char>(b[i])) : -1;
            if (ca != cb) {
                if (ca == -1 || cb == -1) return ca == -1 ? -1 : 1;
                if (path && (ca == '\\' || cb == '\\')) return ca == '\\' ? -1 : 1;
                return ca < cb ? -1 : 1;
            }
            if (ca == -1) break;
        }
        if (exact && a != b) return a < b ? -1 : 1;
        return 0;
    }

    std::vector<TableGroup> groups_;
    bool caseSensitive_;
    bool oneDirectory_;
    size_t group_ = 0;
    size_t file_ = 0;
};

class TraceSink {
public:
    int stopAfter = -1;  // steps; -1 never
    std::vector<std::string> trace;

    bool OnPair(TableSide& first, TableSide& second) { return Note("pair " + first.FilePath() + " " + second.FilePath()); }
    bool OnUnpairedFile(int side, TableSide& s) {
        return Note((side == kFirstSide ? "file only in first " : "file only in second ") + s.FilePath());
    }
    bool OnUnpairedDirectory(int side, TableSide& s) {
        return Note((side == kFirstSide ? "directory only in first " : "directory only in second ") + s.GroupPath());
    }

private:
    bool Note(const std::string& step) {
        trace.push_back(step);
        return stopAfter < 0 || static_cast<int>(trace.size()) < stopAfter;
    }
};

struct PairingCase {
    const char* name;
    std::vector<TableGroup> first;
    bool firstCaseSensitive;
    std::vector<TableGroup> second;
    bool secondCaseSensitive;
    std::vector<std::string> expected;
};

class PairingTable : public ::testing::TestWithParam<PairingCase> {};

TEST_P(PairingTable, ReportsWhatDiffersByTree) {
    const PairingCase& c = GetParam();
    TableSide first(c.first, c.firstCaseSensitive);
    TableSide second(c.second, c.secondCaseSensitive);
    TraceSink sink;
    EXPECT_TRUE(WalkTreePairs(first, second, sink));
    EXPECT_EQ(sink.trace, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, PairingTable,
    ::testing::Values(
        // The starting directories pair whatever their names; below them
        // the paths relative to them count.
        PairingCase{"EqualTrees",
                    {{"\\ONE", {"A.TXT", "B.TXT"}}, {"\\ONE\\SUB", {"C"}}},
                    false,
                    {{"\\X\\TWO", {"A.TXT", "B.TXT"}}, {"\\X\\TWO\\SUB", {"C"}}},
                    false,
                    {"pair \\ONE\\A.TXT \\X\\TWO\\A.TXT", "pair \\ONE\\B.TXT \\X\\TWO\\B.TXT",
                     "pair \\ONE\\SUB\\C \\X\\TWO\\SUB\\C"}},
        PairingCase{"FilesOnOneSideInterleaved",
                    {{"\\A", {"B", "D", "E"}}},
                    false,
                    {{"\\B", {"A", "C", "D", "F", "G"}}},
                    false,
                    {"file only in second \\B\\A", "file only in first \\A\\B", "file only in second \\B\\C",
                     "pair \\A\\D \\B\\D", "file only in first \\A\\E", "file only in second \\B\\F",
                     "file only in second \\B\\G"}},
        // Every directory of a subtree only on one side is reported, nested
        // ones too, and none of its files.
        PairingCase{"SubtreeOnlyInFirst",
                    {{"\\A", {"F"}}, {"\\A\\OLD", {"X", "Y"}}, {"\\A\\OLD\\DEEP", {"Z"}}, {"\\A\\OLD\\EMPTY", {}},
                     {"\\A\\SAME", {"S"}}},
                    false,
                    {{"\\B", {"F"}}, {"\\B\\SAME", {"S"}}},
                    false,
                    {"pair \\A\\F \\B\\F", "directory only in first \\A\\OLD", "directory only in first \\A\\OLD\\DEEP",
                     "directory only in first \\A\\OLD\\EMPTY", "pair \\A\\SAME\\S \\B\\SAME\\S"}},
        PairingCase{"DirectoriesOnBothSidesAlone",
                    {{"\\A", {}}, {"\\A\\M", {"1"}}, {"\\A\\Z", {"2"}}},
                    false,
                    {{"\\B", {}}, {"\\B\\N", {"3"}}, {"\\B\\N\\O", {"4"}}},
                    false,
                    {"directory only in first \\A\\M", "directory only in second \\B\\N",
                     "directory only in second \\B\\N\\O", "directory only in first \\A\\Z"}},
        // '\' sorts before every other character: SUB\X comes before SUB-2.
        PairingCase{"BackslashBeforeOtherCharacters",
                    {{"\\A", {}}, {"\\A\\SUB", {"F"}}, {"\\A\\SUB\\X", {"G"}}, {"\\A\\SUB-2", {"H"}}},
                    false,
                    {{"\\B", {}}, {"\\B\\SUB", {"F"}}, {"\\B\\SUB\\X", {"G"}}, {"\\B\\SUB-2", {"H"}}},
                    false,
                    {"pair \\A\\SUB\\F \\B\\SUB\\F", "pair \\A\\SUB\\X\\G \\B\\SUB\\X\\G",
                     "pair \\A\\SUB-2\\H \\B\\SUB-2\\H"}},
        // Names differing only in case pair unless both sides are
        // case-sensitive; so do directories.
        PairingCase{"CaseInsensitiveAgainstSensitive",
                    {{"\\A", {"READ.ME"}}, {"\\A\\DOCS", {"X"}}},
                    false,
                    {{"/b", {"Read.me"}}, {"/b\\docs", {"x"}}},
                    true,
                    {"pair \\A\\READ.ME /b\\Read.me", "pair \\A\\DOCS\\X /b\\docs\\x"}},
        PairingCase{"BothCaseSensitive",
                    {{"/a", {"Read.me"}}, {"/a\\Docs", {}}},
                    true,
                    {{"/b", {"read.me"}}, {"/b\\docs", {}}},
                    true,
                    {"file only in first /a\\Read.me", "file only in second /b\\read.me",
                     "directory only in first /a\\Docs", "directory only in second /b\\docs"}},
        PairingCase{"SecondTreeEmpty",
                    {{"\\A", {"F"}}, {"\\A\\S", {"G"}}},
                    false,
                    {{"\\B", {}}},
                    false,
                    {"file only in first \\A\\F", "directory only in first \\A\\S"}}),
    [](const testing::TestParamInfo<PairingCase>& info) { return std::string(info.param.name); });

// A set that stands for one directory (the listing above it, holding just
// that directory) compares the directory's contents.
TEST(WalkTreePairs, ASetStandingForOneDirectoryComparesItsContents) {
    TableSide first({{"\\", {}}, {"\\A", {"F"}}, {"\\A\\S", {"G"}}}, false, true);
    TableSide second({{"\\B", {"F"}}, {"\\B\\S", {"G"}}}, false);
    TraceSink sink;
    EXPECT_TRUE(WalkTreePairs(first, second, sink));
    const std::vector<std::string> expected = {"pair \\A\\F \\B\\F", "pair \\A\\S\\G \\B\\S\\G"};
    EXPECT_EQ(sink.trace, expected);
}

TEST(WalkTreePairs, StopsWhenTheSinkSaysSo) {
    for (int stopAfter : {1, 2, 3}) {
        TableSide first({{"\\A", {"F", "G"}}, {"\\A\\ONLY", {"X"}}, {"\\A\\T", {"H"}}}, false);
        TableSide second({{"\\B", {"G"}}, {"\\B\\T", {"H"}}}, false);
        TraceSink sink;
        sink.stopAfter = stopAfter;
        EXPECT_FALSE(WalkTreePairs(first, second, sink));
        EXPECT_EQ(static_cast<int>(sink.trace.size()), stopAfter);
    }
}

// An unpaired directory's files come off its set without being reported.
TEST(WalkTreePairs, AnUnpairedDirectorysFilesComeOffTheSet) {
    TableSide first({{"\\A", {}}, {"\\A\\ONLY", {"X", "Y"}}}, false);
    TableSide second({{"\\B", {}}}, false);
    TraceSink sink;
    EXPECT_TRUE(WalkTreePairs(first, second, sink));
    EXPECT_EQ(first.dropped, 2u);
    EXPECT_FALSE(first.HasGroup());
}

}  // namespace
