// The copy engine on two in-memory volumes: M: a drive, N: a disk image
// (its replacements go by renames, as on a floppy image). The conflict
// rules and their questions, moves within and across volumes, stops in
// the middle of a file, failures and what each leaves behind.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/date_time.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "operations/copy/copy_engine.h"
#include "operations/copy/copy_options.h"
#include "operations/copy/copy_texts.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/operations/copy_support.h"
#include "tests/support/question_script.h"

namespace {

DateTime At(uint64_t seconds) {
    DateTime time;
    time.SetValue(kUnixEpochValue + seconds * kDateTimeUnitsPerSecond);
    return time;
}

class CopyEngineTest : public TaskSystemTest {
protected:
    MemoryFileSystem* m = nullptr;
    MemoryFileSystem* n = nullptr;
    ConsoleReporter reporter;

    void SetUp() override {
        TaskSystemTest::SetUp();
        // No boxes: the scripted question handler answers by text id.
        g_AskOperationQuestion = AskOperationQuestionThroughUserSeam;
        ResetListingHooks();
        ResetFileSetWindowHooks();
        m = MemoryFileSystem::Create("M:", 1, true);
        n = MemoryFileSystem::Create("N:", 1, true);
        n->SetKindForTest(kFsKindDiskImage);
        m->AddDirectory("\\src");
        n->AddDirectory("\\dst");
    }
    void TearDown() override {
        EXPECT_EQ(0, m->OpenHandleCount());
        EXPECT_EQ(0, n->OpenHandleCount());
        EXPECT_EQ(0, m->GetOperationRegistry()->fileSets.count) << "every set left the registry";
        EXPECT_EQ(0, n->GetOperationRegistry()->fileSets.count);
        m->Lock();
        m->Release(1);
        n->Lock();
        n->Release(1);
        ResetFileSetWindowHooks();
        ResetListingHooks();
        TaskSystemTest::TearDown();
    }

    // A file of the source with its last-write time.
    void Source(const char* name, const std::string& bytes, uint64_t seconds = 1000) {
        const std::string path = std::string("\\src\\") + name;
        m->AddFile(path.c_str(), bytes);
        m->SetTimes(path.c_str(), DateTime{}, At(seconds), DateTime{});
    }
    void Target(const char* name, const std::string& bytes, uint64_t seconds = 1000) {
        const std::string path = std::string("\\dst\\") + name;
        n->AddFile(path.c_str(), bytes);
        n->SetTimes(path.c_str(), DateTime{}, At(seconds), DateTime{});
    }
    std::string TargetBytes(const char* name) const { return n->FileBytes((std::string("\\dst\\") + name).c_str()); }

    CopyRunResult Copy(uint32_t options, const char* pattern = "*.*") {
        CopyRun run(&reporter, options);
        CopyRunResult result = RunCopyEngine(&run, "M:\\src", "N:\\dst", true, 0, pattern);
        lastOptions = run.options;
        return result;
    }
    uint32_t lastOptions = 0;
};

// Do not overwrite newer files: a newer target and one of the same time
// and size stay without a question; the same time with another size, and
// an older target, are overwritten.
TEST_F(CopyEngineTest, KeepNewerSkipsNewerAndEqualTargetsOnly) {
    struct Case {
        const char* name;
        uint64_t targetTime;
        const char* targetBytes;
        const char* expected;
    };
    const Case cases[] = {
        {"newer.txt", 2000, "old", "old"},
        {"same.txt", 1000, "new", "new"},        // same time and size: skipped (bytes equal anyway)
        {"samesz.txt", 1000, "xyz", "xyz"},      // same time and size, other bytes: still skipped
        {"othersz.txt", 1000, "longer", "new"},  // same time, other size: overwritten
        {"older.txt", 500, "old", "new"},
    };
    for (const Case& c : cases) {
        Source(c.name, "new", 1000);
        Target(c.name, c.targetBytes, c.targetTime);
    }
    EXPECT_EQ(kCopySetDone, Copy(kCopyOptionKeepNewer).result);
    for (const Case& c : cases) EXPECT_EQ(c.expected, TargetBytes(c.name)) << c.name;
}

// Each answer of the overwrite question, on two existing targets.
TEST_F(CopyEngineTest, EachOverwriteAnswerActsOnTheRestOfTheRun) {
    struct Case {
        const char* what;
        int answer;
        bool askedTwice;
        const char* first;
        const char* second;
        int result;
    };
    const Case cases[] = {
        {"yes", 1, true, "new1", "new2", kCopySetDone},
        {"no", 2, true, "old1", "old2", kCopySetDone},
        {"overwrite all", 3, false, "new1", "new2", kCopySetDone},
        {"skip all existing", 4, false, "old1", "old2", kCopySetDone},
        {"cancel", 5, false, "old1", "old2", kCopySetStopped},
    };
    for (const Case& c : cases) {
        Source("a.txt", "new1");
        Source("b.txt", "new2");
        Target("a.txt", "old1");
        Target("b.txt", "old2");
        Questions().Expect(QuestionKind::Confirm, kTextOverwrite, c.answer);
        if (c.askedTwice) Questions().Expect(QuestionKind::Confirm, kTextOverwrite, c.answer);
        EXPECT_EQ(c.result, Copy(kCopyOptionReplace).result) << c.what;
        EXPECT_EQ(c.first, TargetBytes("a.txt")) << c.what;
        EXPECT_EQ(c.second, TargetBytes("b.txt")) << c.what;
        EXPECT_TRUE(Questions().Unconsumed().empty()) << c.what;
        Questions().Reset();
        EXPECT_EQ(2u, n->Names("\\dst").size()) << c.what << ": no temporary file stays";
    }
}

// The question for every file: after an overwrite answer it is not asked
// again for that file; its "all" answer ends it for the run.
TEST_F(CopyEngineTest, AskEachFileComesAfterTheOverwriteQuestionOnly) {
    Source("a.txt", "new1");
    Source("b.txt", "new2");
    Source("c.txt", "new3");
    Target("a.txt", "old1");
    Questions().Expect(QuestionKind::Confirm, kTextOverwrite, 1);
    Questions().Expect(QuestionKind::Confirm, kTextCopyFileQuestion, 2);  // b: no
    Questions().Expect(QuestionKind::Confirm, kTextCopyFileQuestion, 3);  // c: all
    EXPECT_EQ(kCopySetDone, Copy(kCopyOptionReplace | kCopyOptionAskEach).result);
    EXPECT_EQ("new1", TargetBytes("a.txt"));
    EXPECT_EQ("", TargetBytes("b.txt"));
    EXPECT_FALSE(n->Exists("\\dst\\b.txt"));
    EXPECT_EQ("new3", TargetBytes("c.txt"));
    EXPECT_EQ(0u, lastOptions & kCopyOptionAskEach) << "cleared for the rest of the run";

    Source("d.txt", "new4");
    Questions().Expect(QuestionKind::Confirm, kTextCopyFileQuestion, 4);  // cancel
    EXPECT_EQ(kCopySetStopped, Copy(kCopyOptionAskEach).result);
}

// A move within one volume renames: nothing is opened or read.
TEST_F(CopyEngineTest, AMoveWithinOneVolumeRenamesWithoutReading) {
    Source("a.txt", "alpha");
    m->AddFile("\\dst\\a.txt", "old");
    m->ResetCounters();
    CopyRun run(&reporter, kCopyOptionMove);
    EXPECT_EQ(kCopySetDone, RunCopyEngine(&run, "M:\\src", "M:\\dst", true).result);
    EXPECT_EQ(0, m->CallCount(MemOp::OpenFile));
    EXPECT_EQ(0, m->CallCount(MemOp::ReadFile));
    EXPECT_EQ(1, m->CallCount(MemOp::MoveEntry));
    EXPECT_EQ("alpha", m->FileBytes("\\dst\\a.txt"));
    EXPECT_FALSE(m->Exists("\\src\\a.txt"));
    EXPECT_TRUE(m->Exists("\\src")) << "the set's first directory stays";
}

// Across volumes a move copies, then deletes the source, and removes the
// directories it emptied from the bottom up.
TEST_F(CopyEngineTest, AMoveAcrossVolumesCopiesDeletesAndRemovesEmptiedDirectories) {
    Source("d\\e\\deep.txt", "deep");
    Source("d\\top.txt", "top");
    CopyRun run(&reporter, kCopyOptionMove);
    EXPECT_EQ(kCopySetDone, RunCopyEngine(&run, "M:\\src\\d", "N:\\dst", false).result);
    EXPECT_EQ("deep", n->FileBytes("\\dst\\d\\e\\deep.txt"));
    EXPECT_EQ("top", n->FileBytes("\\dst\\d\\top.txt"));
    EXPECT_FALSE(m->Exists("\\src\\d"));
    EXPECT_TRUE(m->Exists("\\src"));
}

// Only directories the move emptied go: one that keeps a skipped file
// stays, with its parents.
TEST_F(CopyEngineTest, AMoveKeepsADirectoryThatStillHoldsAFile) {
    Source("d\\e\\moved.txt", "m");
    Source("d\\k\\kept.txt", "k");
    Questions().Expect(QuestionKind::Confirm, kTextMoveFileQuestion, 1);  // d\\e\\moved.txt: yes
    Questions().Expect(QuestionKind::Confirm, kTextMoveFileQuestion, 2);  // d\\k\\kept.txt: no
    CopyRun run(&reporter, kCopyOptionMove | kCopyOptionAskEach);
    EXPECT_EQ(kCopySetDone, RunCopyEngine(&run, "M:\\src\\d", "N:\\dst", false).result);
    EXPECT_EQ("m", n->FileBytes("\\dst\\d\\e\\moved.txt"));
    EXPECT_FALSE(m->Exists("\\src\\d\\e"));
    EXPECT_TRUE(m->Exists("\\src\\d\\k\\kept.txt"));
}

// A resumed run does not make again the target directories that lie
// before where it stopped, but does make the one it stopped in, those
// above it and those after it.
TEST_F(CopyEngineTest, AResumedRunMakesOnlyTheDirectoriesFromItsResumePointOn) {
    m->AddDirectory("\\src\\a");
    m->AddDirectory("\\src\\b\\deep");
    m->AddDirectory("\\src\\c");
    CopyRun run(&reporter, 0);
    EXPECT_EQ(kCopySetDone,
              RunCopyEngine(&run, "M:\\src", "N:\\dst", true, 0, "*.*", "\\src\\b\\deep").result);
    EXPECT_FALSE(n->Exists("\\dst\\a"));
    EXPECT_TRUE(n->IsDirectory("\\dst\\b"));
    EXPECT_TRUE(n->IsDirectory("\\dst\\b\\deep"));
    EXPECT_TRUE(n->IsDirectory("\\dst\\c"));
}

// A source that cannot be deleted keeps its copy; the file counts as
// failed and the run asks whether to go on.
TEST_F(CopyEngineTest, AnUndeletableSourceLeavesTheCopyAndFailsTheFile) {
    Source("a.txt", "alpha");
    Source("b.txt", "beta");
    m->FailNext(MemOp::DeleteFile, 1);
    reporter.continueAfterError = 0;
    CopyRun run(&reporter, kCopyOptionMove);
    EXPECT_EQ(kCopySetStopped, RunCopyEngine(&run, "M:\\src", "N:\\dst", true).result);
    EXPECT_EQ(1, reporter.errorsAsked);
    EXPECT_EQ("alpha", TargetBytes("a.txt"));
    EXPECT_TRUE(m->Exists("\\src\\a.txt"));
    EXPECT_TRUE(m->Exists("\\src\\b.txt")) << "the run stopped";
}

// A stop in the middle of a file: by default the incomplete copy goes and
// the source of a move stays; with the question its answer keeps it, with
// its own write time.
TEST_F(CopyEngineTest, AStopInTheMiddleDeletesOrKeepsTheIncompleteCopy) {
    const std::string big(3 * kCopyBufferSize + 5, 'x');
    Source("big.bin", big, 1000);
    reporter.stopAfterBytes = kCopyBufferSize;
    {
        CopyRun run(&reporter, kCopyOptionMove);
        EXPECT_EQ(kCopySetStopped, RunCopyEngine(&run, "M:\\src", "N:\\dst", true).result);
        EXPECT_FALSE(n->Exists("\\dst\\big.bin"));
        EXPECT_TRUE(m->Exists("\\src\\big.bin"));
        EXPECT_TRUE(n->Names("\\dst").empty()) << "nothing at the target";
    }
    {
        reporter.lastDone = 0;
        CopyRun run(&reporter, kCopyOptionMove);
        run.askBeforeDeleting = 1;
        Questions().Expect(QuestionKind::Confirm, kTextStopped, 1);
        EXPECT_EQ(kCopySetStopped, RunCopyEngine(&run, "M:\\src", "N:\\dst", true).result);
        EXPECT_TRUE(std::string(kCopyBufferSize, 'x') == n->FileBytes("\\dst\\big.bin"))
            << n->FileBytes("\\dst\\big.bin").size() << " bytes kept";
        EXPECT_TRUE(m->Exists("\\src\\big.bin")) << "a kept incomplete copy does not delete the source";
        FileNameString path = MemPath(n, "\\dst\\big.bin");
        DirEntry* entry = n->GetEntry(path);
        path.Release();
        ASSERT_NE(nullptr, entry);
        EXPECT_NE(0, DateTime::Compare(At(1000), entry->lastWriteTime)) << "its own write time";
        delete entry;
    }
}

// Overwriting never truncates the old file first: a stop or a failure in
// the middle leaves the old target as it was, and no temporary file.
TEST_F(CopyEngineTest, AFailedOrStoppedOverwriteLeavesTheOldTarget) {
    const std::string big(3 * kCopyBufferSize, 'n');
    Source("f.bin", big);
    Target("f.bin", "old contents");
    reporter.stopAfterBytes = kCopyBufferSize;
    EXPECT_EQ(kCopySetStopped, Copy(0).result);
    EXPECT_EQ("old contents", TargetBytes("f.bin"));
    EXPECT_EQ(1u, n->Names("\\dst").size());

    reporter.stopAfterBytes = -1;
    n->FailNext(MemOp::WriteFile, 1, kErrDiskFull);
    Questions().Expect(QuestionKind::Confirm, kTextFailed, 2);  // skip
    EXPECT_EQ(kCopySetDone, Copy(0).result);
    EXPECT_EQ("old contents", TargetBytes("f.bin"));
    EXPECT_EQ(1u, n->Names("\\dst").size());
    ASSERT_EQ(1u, Questions().Recorded().size());
    EXPECT_NE(std::string::npos, Questions().Recorded()[0].text.find("disk is full"));

    EXPECT_EQ(kCopySetDone, Copy(0).result);
    EXPECT_TRUE(big == TargetBytes("f.bin"));
    EXPECT_EQ(1u, n->Names("\\dst").size());
}

// Sources that do not open: with SkipAll they are passed over silently;
// without it the question offers skip-all, which holds for the run.
TEST_F(CopyEngineTest, SkipAllPassesOverSourcesThatDoNotOpen) {
    Source("a.txt", "alpha");
    Source("b.txt", "beta");
    Source("c.txt", "gamma");
    m->FailNext(MemOp::OpenFile, 2);
    EXPECT_EQ(kCopySetDone, Copy(kCopyOptionSkipUnopened).result);
    EXPECT_FALSE(n->Exists("\\dst\\a.txt"));
    EXPECT_FALSE(n->Exists("\\dst\\b.txt"));
    EXPECT_EQ("gamma", TargetBytes("c.txt"));
    EXPECT_TRUE(Questions().Recorded().empty());

    n->Remove("\\dst\\c.txt");
    m->FailNext(MemOp::OpenFile, 2);
    Questions().Expect(QuestionKind::Confirm, kTextFailed, 3);  // skip all
    EXPECT_EQ(kCopySetDone, Copy(0).result);
    EXPECT_EQ(1u, Questions().Recorded().size()) << "b is skipped without a question";
    EXPECT_EQ("gamma", TargetBytes("c.txt"));
    EXPECT_NE(0u, lastOptions & kCopyOptionSkipUnopened);
}

// A disk image without room: the file fails with the disk-full text before
// anything is written, and the answer "other target" hands back where the
// run stopped.
TEST_F(CopyEngineTest, AFullImageFailsTheFileAndAsksForAnotherTarget) {
    Source("sub\\big.bin", std::string(5000, 'b'));
    n->SetSpace(1000, 1474560);
    Questions().Expect(QuestionKind::Confirm, kTextNotEnoughSpace, 1);  // copy anyway
    Questions().Expect(QuestionKind::Confirm, kTextFailed, 3);          // another target
    CopyRunResult result = Copy(0);
    EXPECT_EQ(kCopySetOtherTarget, result.result);
    EXPECT_EQ("\\SRC\\SUB", [&] {
        std::string upper = result.resumePoint;
        for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        return upper;
    }());
    ASSERT_EQ(2u, Questions().Recorded().size());
    EXPECT_NE(std::string::npos, Questions().Recorded()[1].text.find("disk is full"));
    EXPECT_FALSE(n->Exists("\\dst\\sub\\big.bin"));
    EXPECT_EQ(0, n->CallCount(MemOp::WriteFile));
}

// The free space is measured against what the set adds: the sizes of the
// files it replaces count as room. A move within one volume needs none.
TEST_F(CopyEngineTest, ReplacedFilesCountAsFreeSpace) {
    Source("a.bin", std::string(3000, 'a'));
    Source("b.bin", std::string(1000, 'b'));
    Target("a.bin", std::string(2500, 'o'));
    n->SetSpace(3100, 1474560);
    EXPECT_EQ(kCopySetDone, Copy(0).result) << "4000 bytes less 2500 replaced fit in 3100";
    EXPECT_EQ(3000u, TargetBytes("a.bin").size());
    EXPECT_EQ(1000u, TargetBytes("b.bin").size());

    n->AddDirectory("\\empty");
    n->SetSpace(3999, 1474560);
    Questions().Expect(QuestionKind::Confirm, kTextNotEnoughSpace, 3);  // cancel
    CopyRun run(&reporter, 0);
    EXPECT_EQ(kCopySetStopped, RunCopyEngine(&run, "M:\\src", "N:\\empty", true).result);
    EXPECT_TRUE(n->Names("\\empty").empty());
}

// The stored name ends as the pattern maps the source name, also over an
// existing file in another case.
TEST_F(CopyEngineTest, TheTargetNameTakesTheCaseThePatternGives) {
    Source("ReadMe.txt", "new");
    Source("data.txt", "d");
    Target("README.TXT", "old");
    EXPECT_EQ(kCopySetDone, Copy(0).result);
    EXPECT_EQ(std::vector<std::string>({"data.txt", "ReadMe.txt"}), n->Names("\\dst"));
    EXPECT_EQ("new", TargetBytes("ReadMe.txt"));

    EXPECT_EQ(kCopySetDone, Copy(0, "*.BAK").result);
    EXPECT_EQ("d", TargetBytes("data.BAK")) << ::testing::PrintToString(n->Names("\\dst"));
    EXPECT_EQ("data.BAK", n->StoredName("\\dst\\data.bak"));
}

}  // namespace
