// The compare walk over real file sets of the in-memory drive M:: file with
// file, a file against the files of a tree, tree with tree, the criteria,
// read errors and their questions. The report answers from a script and
// writes down what the window would show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "operations/compare/compare_request.h"
#include "operations/compare/compare_result.h"
#include "operations/compare/compare_walk.h"
#include "operations/compare/contents_comparer.h"
#include "tests/fs/support/file_set_fixture.h"

namespace {

// A contents difference prints its offset, every other kind its bare number, so the expected
// strings read "at 6" for a first difference at byte 6 but "-1" for an equal pair. The kind number
// of a contents difference therefore never shows up in a result line.
std::string KindText(CompareResult result) {
    if (result.kind == CompareKind::kContentsDiffer) return "at " + std::to_string(result.offset);
    return std::to_string(static_cast<int>(result.kind));
}

// Stands in for the compare window: each callback either records what it was given or answers from
// the fields a test set beforehand. The recording fields only grow, so a test that walks more than
// once assigns a fresh ScriptedReport in between, which also clears the cancelled state.
class ScriptedReport final : public CompareReport {
public:
    std::vector<std::string> results;   // "<kind or offset> <first> | <second>"
    std::vector<std::string> offered;   // the show button's offers
    std::vector<std::string> questions;
    std::vector<int> percents;
    // Stays 0 until the walk calls ShowEnd, which is how the cancel test sees that no closing
    // message came.
    int endText = 0;
    std::string endPath;
    bool automatic = true;
    int stopAtResult = -1;  // Cancel while this result (0-based) is shown
    std::vector<bool> retryAnswers;
    bool stopAfterReadError = false;

    // Answers 2 to let the walk go on and 0 once a result has cancelled it; the argument plays no
    // part.
    int CheckContinue(bool) override { return cancelled_ ? 0 : 2; }
    bool IsAutomatic() override { return automatic; }
    void ShowPair(const RcString&, const RcString&) override {}
    void ShowPercent(int32_t percent) override { percents.push_back(percent); }
    void ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry*, const DirEntry*,
                    CompareResult result, Stop) override {
        // Compared before the push, so the count is the index of the result now arriving. With
        // stopAtResult 0 the first result sets the flag and is still recorded; the walk learns of
        // it at its next CheckContinue.
        if (static_cast<int>(results.size()) == stopAtResult) cancelled_ = true;
        // A side without a counterpart has an empty path, which leaves the gap in lines such as
        // "-8  | M:\two\new".
        results.push_back(KindText(result) + " " + firstPath.CStr() + " | " + secondPath.CStr());
    }
    void OfferViewers(const RcString& firstPath, const RcString& secondPath, int64_t offset) override {
        offered.push_back(std::string(firstPath.CStr()) + " " + secondPath.CStr() + " " + std::to_string(offset));
    }
    void WithdrawViewers() override {}
    bool AskRetryAfterReadError(const RcString& firstPath, const RcString&) override {
        questions.push_back(std::string("retry? ") + firstPath.CStr());
        // An exhausted script refuses the retry, so a read that kept failing could not make the
        // walk ask forever.
        if (retryAnswers.empty()) return false;
        const bool answer = retryAnswers.front();
        retryAnswers.erase(retryAnswers.begin());
        return answer;
    }
    bool AskStopAfterReadError(const RcString& firstPath, const RcString&) override {
        questions.push_back(std::string("stop? ") + firstPath.CStr());
        return stopAfterReadError;
    }
    void ShowEnd(int textId, const RcString* path, int) override {
        endText = textId;
        // The path is optional; a null one is kept as an empty string.
        endPath = path ? path->CStr() : "";
    }
    void ShowOutOfMemory() override { questions.push_back("out of memory"); }

private:
    bool cancelled_ = false;
};

// Every test gets its own in-memory drive and one report that all its walks share.
class CompareWalkTest : public FileSetFixture {
protected:
    FileSet* Set(const char* path, uint32_t flags = 0) {
        int ok = 0;
        FileSet* set = Selection(path, kSetModeRead, kOpCompare, flags, &ok);
        // This check does not end the test; the path in its message tells which operand failed to
        // build.
        EXPECT_EQ(1, ok) << path;
        return set;
    }
    // Builds both sets with the same set flags, then runs the walk to its end, so everything the
    // report holds is final on return. The result is 1 after a finished comparison and 0 when the
    // walk was cancelled, stopped or could not start.
    int Walk(int32_t flags, const char* first, const char* second, uint32_t setFlags = 0) {
        return RunCompareWalk(flags, Set(first, setFlags), Set(second, setFlags), report);
    }
    ScriptedReport report;
};

// Further criteria are or-ed onto these by the tests. A directory with a file is not among them,
// since PrepareCompareRequest refuses that combination, as the last test shows.
constexpr int32_t kFileWithFile = kCompareFirstIsFile | kCompareSecondIsFile | kCompareContents;
constexpr int32_t kFileWithTree = kCompareFirstIsFile | kCompareSecondIsDirectory | kCompareContents;
constexpr int32_t kTreeWithTree = kCompareFirstIsDirectory | kCompareSecondIsDirectory | kCompareContents;

TEST_F(CompareWalkTest, FileWithFileShowsTheResultAndClosesOnContinue) {
    const std::string block(9000, 'q');
    fs->AddFile("\\a", block);
    fs->AddFile("\\same", block);
    fs->AddFile("\\longer", block + "!");
    // Replaces exactly one byte and keeps the length at 9000, so only the contents can tell the
    // files apart. In "longer" the first 9000 bytes agree, so the difference is reported at 9000,
    // the end of the shorter file.
    fs->AddFile("\\changed", block.substr(0, 8500) + "X" + block.substr(8501));
    struct Row {
        const char* second;
        std::string result;
        std::string offered;
    };
    // File with file offers the viewers in every case; an equal pair passes -1 in place of an
    // offset.
    const Row rows[] = {
        {"M:\\same", "-1 M:\\a | M:\\same", "M:\\a M:\\same -1"},
        {"M:\\longer", "at 9000 M:\\a | M:\\longer", "M:\\a M:\\longer 9000"},
        {"M:\\changed", "at 8500 M:\\a | M:\\changed", "M:\\a M:\\changed 8500"},
    };
    for (const Row& row : rows) {
        report = ScriptedReport();
        EXPECT_EQ(1, Walk(kFileWithFile, "M:\\a", row.second));
        EXPECT_EQ(report.results, std::vector<std::string>{row.result});
        EXPECT_EQ(report.offered, std::vector<std::string>{row.offered});
        // Has to end the test on failure, because back() on an empty vector is undefined.
        ASSERT_FALSE(report.percents.empty());
        EXPECT_EQ(report.percents.back(), 100);
    }
    EXPECT_EQ(0, fs->OpenHandleCount());
}

TEST_F(CompareWalkTest, CriteriaComeBeforeTheContentsInTheirOrder) {
    fs->AddFile("\\a", "same");
    fs->AddFile("\\b", "same", 0x21);
    DateTime one, two, none;
    // The two times are one unit apart, so even the smallest difference must count. Attributes
    // differ as well while the contents are equal, which leaves the criteria alone to decide the
    // result.
    one.SetValue(116444736000000000ull);
    two.SetValue(116444736000000001ull);
    none.InitNull();
    fs->SetTimes("\\a", none, one, none);
    fs->SetTimes("\\b", none, two, none);
    // Both criteria differ here and -3, the time, is reported; without the time criterion the same
    // files give -5, the attributes. One result per pair means the first criterion that differs
    // wins.
    EXPECT_EQ(1, Walk(kFileWithFile | kCompareAttributes | kCompareLastWriteTimes, "M:\\a", "M:\\b"));
    EXPECT_EQ(report.results, std::vector<std::string>{"-3 M:\\a | M:\\b"});
    report = ScriptedReport();
    EXPECT_EQ(1, Walk(kFileWithFile | kCompareAttributes, "M:\\a", "M:\\b"));
    EXPECT_EQ(report.results, std::vector<std::string>{"-5 M:\\a | M:\\b"});
}

TEST_F(CompareWalkTest, AFileAgainstATreeFindsItsCopies) {
    fs->AddFile("\\f", "content");
    fs->AddFile("\\t\\copy", "content");
    fs->AddFile("\\t\\other", "contenT");
    fs->AddFile("\\t\\sub\\copy2", "content");
    // The one file is compared with each file of the tree, subdirectories included. "contenT"
    // departs from "content" at index 6, and that pair is reported but not offered: against a tree
    // only the equal copies are. The end text is 447 when a copy was found and 449 when none was.
    EXPECT_EQ(1, Walk(kFileWithTree, "M:\\f", "M:\\t", kSetFlagContents));
    const std::vector<std::string> expected = {"-1 M:\\f | M:\\t\\copy", "at 6 M:\\f | M:\\t\\other",
                                               "-1 M:\\f | M:\\t\\sub\\copy2"};
    EXPECT_EQ(report.results, expected);
    const std::vector<std::string> offered = {"M:\\f M:\\t\\copy -1", "M:\\f M:\\t\\sub\\copy2 -1"};
    EXPECT_EQ(report.offered, offered);
    EXPECT_EQ(report.endText, 447);
    EXPECT_EQ(report.endPath, "M:\\f");

    report = ScriptedReport();
    fs->AddFile("\\g", "nothing like it");
    EXPECT_EQ(1, Walk(kFileWithTree, "M:\\g", "M:\\t", kSetFlagContents));
    EXPECT_EQ(report.endText, 449);
    EXPECT_TRUE(report.offered.empty());
}

// The two named directories stand for their contents; every directory of a
// subtree only on one side is reported, its files are not.
TEST_F(CompareWalkTest, TwoTreesReportWhatDiffers) {
    fs->AddFile("\\one\\equal", "e");
    fs->AddFile("\\one\\changed", "abc");
    fs->AddFile("\\one\\old\\x", "x");
    fs->AddFile("\\one\\old\\deep\\y", "y");
    fs->AddFile("\\one\\sub\\s", "s");
    fs->AddFile("\\two\\equal", "e");
    fs->AddFile("\\two\\changed", "abd");
    fs->AddFile("\\two\\new", "n");
    fs->AddFile("\\two\\sub\\s", "s");
    fs->AddDirectory("\\two\\sub\\empty");
    report.automatic = true;
    EXPECT_EQ(1, Walk(kTreeWithTree, "M:\\one", "M:\\two"));
    // Files of a directory come before its subdirectories, and the numbers tell the sides apart:
    // -8 is a file only in the second tree, -11 a directory only in the first, -10 a directory
    // only in the second. The files x and y appear nowhere, as their directories already stand for
    // them.
    const std::vector<std::string> expected = {
        "at 2 M:\\one\\changed | M:\\two\\changed", "-1 M:\\one\\equal | M:\\two\\equal", "-8  | M:\\two\\new",
        "-11 M:\\one\\old | ",  "-11 M:\\one\\old\\deep | ", "-1 M:\\one\\sub\\s | M:\\two\\sub\\s",
        "-10  | M:\\two\\sub\\empty"};
    EXPECT_EQ(report.results, expected);
    // Between two trees it is the differing pair that is offered, the reverse of a file against a
    // tree; equal pairs and entries on one side are not.
    EXPECT_EQ(report.offered, std::vector<std::string>{"M:\\one\\changed M:\\two\\changed 2"});
    EXPECT_EQ(report.endText, 450);

    report = ScriptedReport();
    // Both sides hold an equal s, so the empty directory in the second is the only difference and
    // is enough for 450. Against \three, which holds just s, the end text is 451.
    EXPECT_EQ(1, Walk(kTreeWithTree, "M:\\one\\sub", "M:\\two\\sub", kSetFlagContents));
    EXPECT_EQ(report.endText, 450) << "the empty directory differs";
    report = ScriptedReport();
    fs->AddFile("\\three\\s", "s");
    EXPECT_EQ(1, Walk(kTreeWithTree, "M:\\one\\sub", "M:\\three", kSetFlagContents));
    EXPECT_EQ(report.endText, 451);
}

TEST_F(CompareWalkTest, CancelEndsTheWalkAndBringsTheDialogBack) {
    fs->AddFile("\\one\\a", "1");
    fs->AddFile("\\one\\b", "2");
    fs->AddFile("\\two\\a", "x");
    fs->AddFile("\\two\\b", "y");
    report.stopAtResult = 0;
    EXPECT_EQ(0, Walk(kTreeWithTree, "M:\\one", "M:\\two", kSetFlagContents));
    // The result that was showing at the cancel is kept, and the pair b is never reached.
    EXPECT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.endText, 0);
}

TEST_F(CompareWalkTest, ReadErrorsAskRetryThenStop) {
    fs->AddFile("\\one\\a", "same");
    fs->AddFile("\\one\\b", "same");
    fs->AddFile("\\two\\a", "same");
    fs->AddFile("\\two\\b", "same");
    // Retry after a failed read compares again and finds them equal.
    fs->FailNext(MemOp::ReadFile, 1);
    // The single question shows that the second attempt succeeded, and 451 that the failed read
    // left no trace in the outcome.
    report.retryAnswers = {true};
    EXPECT_EQ(1, Walk(kTreeWithTree, "M:\\one", "M:\\two", kSetFlagContents));
    EXPECT_EQ(report.questions, std::vector<std::string>{"retry? M:\\one\\a"});
    EXPECT_EQ(report.endText, 451);

    // Cancel gives the cancelled read, then the stop question: Yes stops.
    report = ScriptedReport();
    fs->FailNext(MemOp::ReadFile, 1);
    report.retryAnswers = {false};
    report.stopAfterReadError = true;
    EXPECT_EQ(0, Walk(kTreeWithTree, "M:\\one", "M:\\two", kSetFlagContents));
    const std::vector<std::string> asked = {"retry? M:\\one\\a", "stop? M:\\one\\a"};
    EXPECT_EQ(report.questions, asked);
    // A pair given up after a read error produces no result line, only the two questions.
    EXPECT_TRUE(report.results.empty());
    EXPECT_EQ(0, fs->OpenHandleCount());
}

// A heap that refuses the walk's read buffers (a block's size and the
// allocator's header).
void* HeapWithoutReadBuffers(size_t size) {
    // Only sizes from one block up to 64 bytes more are refused. Smaller and larger requests still
    // reach malloc, so the walk's other allocations work and the failure hits the buffers alone.
    return size >= kCompareBlockSize && size <= kCompareBlockSize + 64 ? nullptr : malloc(size);
}

// Without its read buffers the walk compares nothing, says so, and the
// dialog comes back (it is not closed as after a comparison).
TEST_F(CompareWalkTest, WithoutReadBuffersTheDialogComesBack) {
    fs->AddFile("\\a", "same");
    fs->AddFile("\\b", "same");
    // The sets are built before the heap is swapped, so that nothing but the walk itself meets the
    // refusing allocator.
    FileSet* first = Set("M:\\a");
    FileSet* second = Set("M:\\b");
    SetHeapAllocatorForTesting(HeapWithoutReadBuffers);
    const int result = RunCompareWalk(kFileWithFile, first, second, report);
    // Put back before anything else allocates, or teardown and later tests would run on the
    // refusing heap.
    SetHeapAllocatorForTesting(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(report.questions, std::vector<std::string>{"out of memory"});
    EXPECT_TRUE(report.results.empty());
}

// The start's checks of the two operands, in their order, and the kinds of
// entry they name.
TEST_F(CompareWalkTest, TheStartChecksBothOperands) {
    fs->AddFile("\\f", "x");
    fs->AddDirectory("\\d");
    struct Row {
        const char* first;
        const char* second;
        int refusal;
        int32_t kinds;
    };
    const Row rows[] = {
        {"M:\\f", "M:\\f", 0, kCompareFirstIsFile | kCompareSecondIsFile},
        {"M:\\f", "M:\\d", 0, kCompareFirstIsFile | kCompareSecondIsDirectory},
        {"M:\\d", "M:\\", 0, kCompareFirstIsDirectory | kCompareSecondIsDirectory},
        {"M:\\d", "M:\\f", kCompareDirectoryAgainstFileText, 0},
        {"M:\\missing", "M:\\f", kCompareFirstMissingText, 0},
        {"M:\\f", "M:\\missing", kCompareSecondMissingText, 0},
        {"no path", "M:\\f", kCompareFirstInvalidText, 0},
        {"M:\\f", "no path", kCompareSecondInvalidText, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " " + row.second);
        RcString first, second;
        first.InitCStr(row.first);
        second.InitCStr(row.second);
        CompareRequest request;
        EXPECT_EQ(PrepareCompareRequest(first, second, kCompareContents, &request), row.refusal);
        // The request is read and released only after a 0 return, the case in which it was
        // prepared.
        if (row.refusal == 0) {
            EXPECT_EQ(request.flags, kCompareContents | row.kinds);
            EXPECT_EQ(request.fileSystems[0], fs);
            ReleaseCompareRequest(&request);
        }
        first.Release();
        second.Release();
    }
}

}  // namespace
