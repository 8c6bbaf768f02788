// The contents comparer over sources in memory and synthetic sources of
// several gigabytes: equal files, a prefix, differences in and across
// blocks, short reads, read errors with Retry and Cancel, and a stop.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "operations/compare/contents_comparer.h"

namespace {

// A file in memory. step limits each read (0 = as much as asked); the end is
// said with the last bytes or by a read of nothing; failAt makes the read
// that would pass that position fail.
class MemorySource final : public CompareByteSource {
public:
    // With failAt left at its default no position can pass it, so the source does not fail.
    MemorySource(std::string data, uint32_t step, bool endWithLastBytes, uint64_t failAt = UINT64_MAX)
        : data_(std::move(data)), step_(step), endWithLastBytes_(endWithLastBytes), failAt_(failAt) {}
    // Gives the least of capacity, step and what is left. With 10 bytes, a step of 7 and a large
    // buffer the reads give 7 and then 3; the 3 come with kEnd or with kData and a further read of
    // nothing, as the source was set up. A caller must therefore use the bytes that arrive with
    // kEnd.
    ByteReadStatus Read(uint8_t* buffer, uint32_t capacity, uint32_t* count) override {
        uint64_t left = data_.size() - position_;
        uint32_t n = capacity;
        if (step_ != 0 && n > step_) n = step_;
        if (n > left) n = static_cast<uint32_t>(left);
        // A read ending exactly at failAt still succeeds, only one going beyond it fails. A failed
        // read leaves buffer, count and position as they were, so the same read would fail again.
        if (position_ + n > failAt_) return ByteReadStatus::kError;
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        *count = n;
        if (n == 0 || (endWithLastBytes_ && position_ == data_.size())) return ByteReadStatus::kEnd;
        return ByteReadStatus::kData;
    }

private:
    std::string data_;
    uint32_t step_;
    bool endWithLastBytes_;
    uint64_t failAt_;
    uint64_t position_ = 0;
};

// A file of size bytes of one value, with another value at differentAt.
class SyntheticSource final : public CompareByteSource {
public:
    // A differentAt of UINT64_MAX lies outside any size used here and gives a file without a
    // difference.
    SyntheticSource(uint64_t size, uint64_t differentAt) : size_(size), differentAt_(differentAt) {}
    // Makes the bytes as they are asked for, so a file of gigabytes needs no more memory than the
    // buffer. The end is said only by a read of nothing.
    ByteReadStatus Read(uint8_t* buffer, uint32_t capacity, uint32_t* count) override {
        const uint64_t left = size_ - position_;
        // Compared in 64 bits before it is narrowed: exactly 4 GiB left would narrow to 0 and look
        // like the end of the file.
        const uint32_t n = left < capacity ? static_cast<uint32_t>(left) : capacity;
        std::memset(buffer, 'v', n);
        // Turns the position in the file into one in this buffer: a difference at 3 GiB + 5 in a
        // read that starts at 3 GiB goes to buffer[5]. Reads that do not cover it stay plain.
        if (differentAt_ >= position_ && differentAt_ < position_ + n) buffer[differentAt_ - position_] = 'w';
        position_ += n;
        *count = n;
        return n == 0 ? ByteReadStatus::kEnd : ByteReadStatus::kData;
    }

private:
    uint64_t size_;
    uint64_t differentAt_;
    uint64_t position_ = 0;
};

class CountingObserver : public ContentsPassObserver {
public:
    // A negative number sets no limit. With 1 the first question is answered yes and the second
    // no.
    explicit CountingObserver(int blocksAllowed = -1) : blocksAllowed_(blocksAllowed) {}
    bool KeepGoing() override { return blocksAllowed_ < 0 || asked_++ < blocksAllowed_; }
    // Adds up over both sources, so two equal files of 100 bytes give 200.
    void OnBytesRead(uint64_t count) override { bytes += count; }
    uint64_t bytes = 0;

private:
    int blocksAllowed_;
    int asked_ = 0;
};

// Each letter depends on its index alone, so a longer pattern begins with the shorter one and can
// serve as "the same file plus one byte". The division moves the 26-letter cycle on by one every
// 251 bytes: index 251 gives 'q' where the plain cycle would give 'p'.
std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

// Works on its own copy. Flipping one bit turns 'a' into 'A', so the byte is sure to differ; at
// must lie inside the text.
std::string Changed(std::string text, size_t at) {
    text[at] = static_cast<char>(text[at] ^ 0x20);
    return text;
}

// The offset is checked only where kDiffer is expected; the equal cases leave it 0.
struct PassCase {
    const char* name;
    std::string first;
    std::string second;
    ContentsPass expected;
    uint64_t offset;
};

class ContentsPassTable : public ::testing::TestWithParam<PassCase> {};

// Each case runs with whole and with short reads, the end said with the last
// bytes and by an empty read, and with the two files exchanged.
TEST_P(ContentsPassTable, FindsTheFirstDifference) {
    const PassCase& c = GetParam();
    std::vector<uint8_t> buffer1(kCompareBlockSize), buffer2(kCompareBlockSize);
    // Three steps, two ways to end and two orders make twelve runs of each case. With a step of 7
    // or 1000 one read does not fill a block, so a difference must be found at the same offset
    // however the bytes arrive.
    for (uint32_t step : {0u, 1000u, 7u}) {
        for (bool endWithLastBytes : {false, true}) {
            for (bool exchanged : {false, true}) {
                SCOPED_TRACE(testing::Message() << "step " << step << " end " << endWithLastBytes << " exchanged "
                                                << exchanged);
                MemorySource a(exchanged ? c.second : c.first, step, endWithLastBytes);
                // The second source says its end the other way from the first. Of two equal files
                // one then reports kEnd with its last bytes while the other still reports kData,
                // which must not count as a difference in length.
                MemorySource b(exchanged ? c.first : c.second, step, !endWithLastBytes);
                CountingObserver observer;
                const ContentsPassResult result =
                    CompareSourceContents(a, b, buffer1.data(), buffer2.data(), kCompareBlockSize, observer);
                EXPECT_EQ(result.pass, c.expected);
                if (c.expected == ContentsPass::kDiffer) EXPECT_EQ(result.offset, c.offset);
                // The observer must be told of each byte the result counts, also when the pass
                // ends early at a difference.
                EXPECT_EQ(observer.bytes, result.bytesRead);
                // Equal is known only after both files are read to the end, hence twice the size;
                // how much is read before a difference is left open.
                if (c.expected == ContentsPass::kEqual) EXPECT_EQ(result.bytesRead, c.first.size() * 2);
            }
        }
    }
}

// Not a whole number of blocks, so the end falls inside a partly filled block.
const std::string kBlockAndHalf = Pattern(kCompareBlockSize + kCompareBlockSize / 2);
const std::string kThreeBlocks = Pattern(3 * kCompareBlockSize);

// When one file is the start of the other, the difference lies at the shorter one's length: "abc"
// against "abcd" gives 3. A differing byte before that end comes first, so the last case gives 2
// and not 6. The names become parts of the test names and so must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Contents, ContentsPassTable,
    ::testing::Values(
        PassCase{"BothEmpty", "", "", ContentsPass::kEqual, 0},
        PassCase{"EqualShort", "abc", "abc", ContentsPass::kEqual, 0},
        PassCase{"EqualOneBlock", Pattern(kCompareBlockSize), Pattern(kCompareBlockSize), ContentsPass::kEqual, 0},
        PassCase{"EqualThreeBlocks", kThreeBlocks, kThreeBlocks, ContentsPass::kEqual, 0},
        PassCase{"EmptyAgainstOneByte", "", "x", ContentsPass::kDiffer, 0},
        PassCase{"PrefixPlusOneByte", "abc", "abcd", ContentsPass::kDiffer, 3},
        PassCase{"BlockPlusOneByte", Pattern(kCompareBlockSize), Pattern(kCompareBlockSize + 1), ContentsPass::kDiffer,
                 kCompareBlockSize},
        PassCase{"BlockAndHalfPlusOneByte", kBlockAndHalf, Pattern(kBlockAndHalf.size() + 1), ContentsPass::kDiffer,
                 kBlockAndHalf.size()},
        PassCase{"FirstByte", kThreeBlocks, Changed(kThreeBlocks, 0), ContentsPass::kDiffer, 0},
        PassCase{"LastByteOfFirstBlock", kThreeBlocks, Changed(kThreeBlocks, kCompareBlockSize - 1),
                 ContentsPass::kDiffer, kCompareBlockSize - 1},
        PassCase{"FirstByteOfSecondBlock", kThreeBlocks, Changed(kThreeBlocks, kCompareBlockSize),
                 ContentsPass::kDiffer, kCompareBlockSize},
        PassCase{"LastByte", kThreeBlocks, Changed(kThreeBlocks, kThreeBlocks.size() - 1), ContentsPass::kDiffer,
                 kThreeBlocks.size() - 1},
        PassCase{"DifferenceBeforeTheShorterEnds", "abcdef", "abXdefgh", ContentsPass::kDiffer, 2}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// A difference past 3 GiB keeps its offset: as one 32-bit int it would wrap
// below zero and read as a result code; past 4 GiB it would wrap to a small
// offset.
TEST(ContentsPass, DifferencesPastThreeAndFourGibibytesKeepTheirOffsets) {
    // Shifted as 64-bit values, since both would overflow an int. Cut to 32 signed bits the first
    // would read as -1073741819 and the second as 5.
    for (uint64_t at : {(uint64_t(3) << 30) + 5, (uint64_t(4) << 30) + 5}) {
        // Leaves equal bytes after the difference, so that it is not found merely by reaching the
        // end.
        const uint64_t size = at + 4096;
        SyntheticSource a(size, UINT64_MAX);
        SyntheticSource b(size, at);
        // Blocks of 1 MiB keep the number of reads down: 3 GiB take 3072 from each source.
        constexpr uint32_t kLargeBlock = 1 << 20;
        std::vector<uint8_t> buffer1(kLargeBlock), buffer2(kLargeBlock);
        CountingObserver observer;
        const ContentsPassResult result =
            CompareSourceContents(a, b, buffer1.data(), buffer2.data(), kLargeBlock, observer);
        EXPECT_EQ(result.pass, ContentsPass::kDiffer);
        EXPECT_EQ(result.offset, at);
    }
}

TEST(ContentsPass, StopsWhenTheUserCancels) {
    MemorySource a(kThreeBlocks, 0, true);
    MemorySource b(kThreeBlocks, 0, true);
    std::vector<uint8_t> buffer1(kCompareBlockSize), buffer2(kCompareBlockSize);
    // Allows one block and then refuses. The first block of both files is read and counted, the
    // second is not begun, which gives two blocks of bytes in all.
    CountingObserver observer(1);
    const ContentsPassResult result =
        CompareSourceContents(a, b, buffer1.data(), buffer2.data(), kCompareBlockSize, observer);
    EXPECT_EQ(result.pass, ContentsPass::kStopped);
    EXPECT_EQ(observer.bytes, 2u * kCompareBlockSize);
}

// The pair's comparison with its host: which sources open, which fail, and
// what the user answers to the read-error question.
class ScriptedHost : public ContentsCompareHost {
public:
    std::string first = kThreeBlocks;
    std::string second = kThreeBlocks;
    uint64_t failFirstAt = UINT64_MAX;  // for the first pass only
    bool openSecondFails = false;       // for the first pass only
    bool closeFirstFails = false;       // for the first pass only
    std::vector<bool> answers;          // Retry (true) or Cancel, in turn
    // The counter as it stood at each question, before a retry can set it back.
    std::vector<uint64_t> countersAtQuestion;
    // Starts above zero so that setting it back to this value can be told from clearing it.
    uint64_t counter = 1000;  // bytes of earlier pairs
    // Counts the openings of side 0, so a pass has to open that side first; the failures below
    // look at this number to strike only once.
    int passes = 0;
    // Openings less closings; RunPair expects 0 at the end.
    int open = 0;

    bool KeepGoing() override { return true; }
    uint64_t GetByteCounter() override { return counter; }
    void SetByteCounter(uint64_t value) override { counter = value; }
    // Each opening makes a new source at position 0, so a retry reads from the start. The host
    // keeps the source; the pointer is good until the same side is opened again.
    CompareByteSource* OpenSource(int side) override {
        if (side == 0) {
            ++passes;
            sources_[0] = std::make_unique<MemorySource>(first, 0, true, passes == 1 ? failFirstAt : UINT64_MAX);
        } else {
            // Returns before the count goes up: a side that did not open must not be closed, while
            // side 0 is open by now and still has to be.
            if (openSecondFails && passes == 1) return nullptr;
            sources_[1] = std::make_unique<MemorySource>(second, 0, true);
        }
        ++open;
        return sources_[side].get();
    }
    // The closing is counted even when it reports failure, so a source whose close failed is not
    // to be closed again.
    bool CloseSource(int side, CompareByteSource* source) override {
        EXPECT_EQ(source, sources_[side].get());
        --open;
        return !(side == 0 && closeFirstFails && passes == 1);
    }
    bool AskRetryAfterReadError() override {
        countersAtQuestion.push_back(counter);
        EXPECT_FALSE(answers.empty());
        // EXPECT_FALSE only reports and goes on, and front() needs an element. The answer is then
        // Cancel, which lets the comparison end.
        if (answers.empty()) return false;
        const bool retry = answers.front();
        answers.erase(answers.begin());
        return retry;
    }

private:
    std::unique_ptr<MemorySource> sources_[2];
};

// Runs one pair with two buffers of a block each, and checks on every path, cancelled ones too,
// that openings and closings balance.
CompareResult RunPair(ScriptedHost& host) {
    std::vector<uint8_t> buffer1(kCompareBlockSize), buffer2(kCompareBlockSize);
    const CompareResult result = CompareContents(host, buffer1.data(), buffer2.data(), kCompareBlockSize);
    EXPECT_EQ(host.open, 0) << "every opened file is closed";
    return result;
}

TEST(CompareContents, EqualFilesAddBothSizesToTheCounter) {
    ScriptedHost host;
    const CompareResult result = RunPair(host);
    EXPECT_EQ(result.kind, CompareKind::kNoDifference);
    EXPECT_EQ(host.counter, 1000 + 2 * kThreeBlocks.size());
}

TEST(CompareContents, RetryAfterAReadErrorStartsAgainWithTheCounterSetBack) {
    ScriptedHost host;
    host.second = Changed(kThreeBlocks, 2 * kCompareBlockSize + 3);
    // The first read ends exactly here and succeeds, the second goes beyond and fails. The counter
    // then stands at 1000 plus two blocks.
    host.failFirstAt = kCompareBlockSize;  // after one block of each
    host.answers = {true};
    const CompareResult result = RunPair(host);
    EXPECT_EQ(host.passes, 2);
    ASSERT_EQ(host.countersAtQuestion.size(), 1u);
    EXPECT_EQ(host.countersAtQuestion[0], 1000 + 2 * kCompareBlockSize);
    EXPECT_EQ(result.kind, CompareKind::kContentsDiffer);
    EXPECT_EQ(result.offset, 2 * kCompareBlockSize + 3);
    // The retry starts again from 1000 and reads three blocks of each file, as the difference lies
    // in the third. Without setting the counter back it would end at 1000 plus eight blocks.
    EXPECT_EQ(host.counter, 1000 + 6 * kCompareBlockSize);
}

// UINT64_MAX as failFirstAt means that no read fails, which leaves the open or the close as the
// one failure.
struct FailureCase {
    const char* name;
    uint64_t failFirstAt;
    bool openSecondFails;
    bool closeFirstFails;
};

class CompareContentsFailures : public ::testing::TestWithParam<FailureCase> {};

// A failed read, open or close asks; Cancel gives kReadCancelled, Retry
// compares again from the start.
TEST_P(CompareContentsFailures, AskAndCancelOrRetry) {
    const FailureCase& c = GetParam();
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        ScriptedHost host;
        host.failFirstAt = c.failFirstAt;
        host.openSecondFails = c.openSecondFails;
        host.closeFirstFails = c.closeFirstFails;
        // One answer for one question: a second question would find the list empty and fail the
        // test.
        host.answers = {retry};
        const CompareResult result = RunPair(host);
        EXPECT_EQ(host.countersAtQuestion.size(), 1u);
        EXPECT_EQ(result.kind, retry ? CompareKind::kNoDifference : CompareKind::kReadCancelled);
        // After a cancel the counter keeps the bytes read up to the question; after a retry it
        // holds both sizes once, with nothing left over from the failed pass.
        EXPECT_EQ(host.counter, retry ? 1000 + 2 * kThreeBlocks.size() : host.countersAtQuestion[0]);
    }
}

// "FirstRead" fails before any byte is given. "LaterRead" gets one block through, as the second
// read would pass one block and a byte. "FirstClose" fails only after the reading, and still the
// whole pair has to be asked about and compared again.
INSTANTIATE_TEST_SUITE_P(Failures, CompareContentsFailures,
                         ::testing::Values(FailureCase{"FirstRead", 0, false, false},
                                           FailureCase{"LaterRead", kCompareBlockSize + 1, false, false},
                                           FailureCase{"SecondOpen", UINT64_MAX, true, false},
                                           FailureCase{"FirstClose", UINT64_MAX, false, true}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
