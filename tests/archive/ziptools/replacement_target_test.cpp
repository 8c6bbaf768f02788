// The replacing target: the new content is written beside the target and
// takes its name only on Commit; the old file stays on every failure and
// nothing is left behind under a temporary name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ziptools/replacement_target.h"
#include "fs/native/file_stream.h"
#include "tests/archive/support/archive_fixture.h"

uint32_t FakeClock::now = 0;

namespace {

constexpr const char* kTarget = "\\DIR\\X.EXE";
constexpr const char* kTargetPath = "C:\\OUTER.ZIP:\\DIR\\X.EXE";

class ReplacementTargetTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        outer_->AddDirectory("\\DIR");
    }
    static RcString Path(const char* text) {
        RcString path;
        path.InitCStr(text);
        return path;
    }
    // Opens a target, writes bytes and returns Commit's result (-1 when the
    // open failed).
    int WriteAndCommit(const std::string& bytes) {
        ReplacementTarget target;
        AutoString path(Path(kTargetPath));
        if (!target.Open(path, kOpDataFile)) return -1;
        FileStream* stream = target.Stream();
        if (stream == nullptr) return -1;
        stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return target.Commit();
    }
    std::vector<std::string> DirNames() { return outer_->Names("\\DIR"); }
};

TEST_F(ReplacementTargetTest, TheNewFileTakesTheNameOnlyOnCommit) {
    outer_->AddFile(kTarget, "old bytes");
    ReplacementTarget target;
    AutoString path(Path(kTargetPath));
    ASSERT_EQ(1, target.Open(path, kOpDataFile));
    ASSERT_NE(nullptr, target.Stream());
    target.Stream()->Write("new", 3);
    target.Stream()->Flush();
    EXPECT_EQ("old bytes", outer_->FileBytes(kTarget));
    EXPECT_EQ(2u, DirNames().size());
    EXPECT_EQ(1, target.Commit());
    EXPECT_EQ("new", outer_->FileBytes(kTarget));
    EXPECT_EQ(std::vector<std::string>{"X.EXE"}, DirNames());
    EXPECT_TRUE(messages().empty());
}

TEST_F(ReplacementTargetTest, AMissingTargetIsMade) {
    EXPECT_EQ(1, WriteAndCommit("fresh"));
    EXPECT_EQ("fresh", outer_->FileBytes(kTarget));
    EXPECT_EQ(std::vector<std::string>{"X.EXE"}, DirNames());
}

TEST_F(ReplacementTargetTest, DiscardOrAnEndWithoutCommitLeavesTheOldFileAlone) {
    outer_->AddFile(kTarget, "old bytes");
    for (int discard = 0; discard <= 1; ++discard) {
        SCOPED_TRACE(discard);
        ReplacementTarget target;
        AutoString path(Path(kTargetPath));
        ASSERT_EQ(1, target.Open(path, kOpDataFile));
        target.Stream()->Write("new", 3);
        if (discard) target.Discard();
    }
    EXPECT_EQ("old bytes", outer_->FileBytes(kTarget));
    EXPECT_EQ(std::vector<std::string>{"X.EXE"}, DirNames());
}

// Whichever step of putting the new file in place fails, the old file
// stays whole under its name, the new one goes and the user is told.
TEST_F(ReplacementTargetTest, AFailedReplaceStepKeepsTheOldFile) {
    for (int failingStep = 1; failingStep <= 2; ++failingStep) {
        SCOPED_TRACE(failingStep);
        outer_->AddFile(kTarget, "old bytes");
        messages().clear();
        outer_->FailReplaceStep(failingStep);
        EXPECT_EQ(0, WriteAndCommit("new"));
        outer_->FailReplaceStep(0);
        EXPECT_EQ("old bytes", outer_->FileBytes(kTarget));
        EXPECT_EQ(std::vector<std::string>{"X.EXE"}, DirNames());
        EXPECT_TRUE(SawMessage("X.EXE"));
    }
}

// The target may be the file the new content is read from.
TEST_F(ReplacementTargetTest, TheTargetCanBeTheSource) {
    outer_->AddFile(kTarget, "source bytes");
    FileStream source;
    AutoString path(Path(kTargetPath));
    ASSERT_EQ(1, source.OpenPath(path, FileStream::kModeRead));
    ReplacementTarget target;
    ASSERT_EQ(1, target.Open(path, kOpDataFile));
    char buffer[64];
    const int32_t count = source.Read(buffer, sizeof buffer);
    ASSERT_EQ(12, count);
    target.Stream()->Write("stub+", 5);
    target.Stream()->Write(buffer, count);
    source.Close();
    EXPECT_EQ(1, target.Commit());
    EXPECT_EQ("stub+source bytes", outer_->FileBytes(kTarget));
    EXPECT_EQ(std::vector<std::string>{"X.EXE"}, DirNames());
}

}  // namespace
