#include "operations/compare/contents_comparer.h"

#include <cstring>

namespace {

struct Block {
    uint32_t count;
    bool ended;
    bool failed;
};

// Fills the buffer as far as the source gives, so that a source returning
// short reads keeps the two files' blocks aligned. A read of nothing that
// does not say so still ends the file, so a stuck source cannot loop.
Block FillBlock(CompareByteSource& source, uint8_t* buffer, uint32_t capacity) {
    Block block{0, false, false};
    while (block.count < capacity) {
        uint32_t got = 0;
        const ByteReadStatus status = source.Read(buffer + block.count, capacity - block.count, &got);
        if (status == ByteReadStatus::kError) {
            block.failed = true;
            return block;
        }
        if (got > capacity - block.count) got = capacity - block.count;
        block.count += got;
        if (status == ByteReadStatus::kEnd || got == 0) {
            block.ended = true;
            return block;
        }
    }
    return block;
}

uint32_t EqualPrefix(const uint8_t* a, const uint8_t* b, uint32_t count) {
    if (count == 0 || std::memcmp(a, b, count) == 0) return count;
    uint32_t i = 0;
    while (i < count && a[i] == b[i]) ++i;
    return i;
}

class CounterObserver : public ContentsPassObserver {
public:
    CounterObserver(ContentsCompareHost& host, uint64_t start) : host_(host), counter_(start) {}
    bool KeepGoing() override { return host_.KeepGoing(); }
    void OnBytesRead(uint64_t count) override {
        counter_ += count;
        host_.SetByteCounter(counter_);
    }

private:
    ContentsCompareHost& host_;
    uint64_t counter_;
};

// Opens both files, runs one pass and closes them; an open or close failure
// counts as a read error.
ContentsPassResult RunOnePass(ContentsCompareHost& host, uint8_t* buffer1, uint8_t* buffer2, uint32_t blockSize,
                              uint64_t counterBefore) {
    ContentsPassResult result{ContentsPass::kReadError, 0, 0};
    CompareByteSource* first = host.OpenSource(0);
    CompareByteSource* second = first ? host.OpenSource(1) : nullptr;
    if (first && second) {
        CounterObserver observer(host, counterBefore);
        result = CompareSourceContents(*first, *second, buffer1, buffer2, blockSize, observer);
    }
    bool closed = true;
    if (second && !host.CloseSource(1, second)) closed = false;
    if (first && !host.CloseSource(0, first)) closed = false;
    if (!closed && result.pass != ContentsPass::kStopped) result.pass = ContentsPass::kReadError;
    return result;
}

}  // namespace

ContentsPassResult CompareSourceContents(CompareByteSource& first, CompareByteSource& second, uint8_t* buffer1,
                                         uint8_t* buffer2, uint32_t blockSize, ContentsPassObserver& observer) {
    ContentsPassResult result{ContentsPass::kStopped, 0, 0};
    for (;;) {
        if (!observer.KeepGoing()) {
            result.pass = ContentsPass::kStopped;
            return result;
        }
        const Block a = FillBlock(first, buffer1, blockSize);
        const Block b = a.failed ? Block{0, false, false} : FillBlock(second, buffer2, blockSize);
        if (a.failed || b.failed) {
            result.pass = ContentsPass::kReadError;
            return result;
        }
        result.bytesRead += uint64_t(a.count) + b.count;
        observer.OnBytesRead(uint64_t(a.count) + b.count);
        const uint32_t common = a.count < b.count ? a.count : b.count;
        const uint32_t equal = EqualPrefix(buffer1, buffer2, common);
        result.offset += equal;
        if (equal < common) {
            result.pass = ContentsPass::kDiffer;
            return result;
        }
        if (a.ended || b.ended) {
            result.pass = a.count == b.count ? ContentsPass::kEqual : ContentsPass::kDiffer;
            if (result.pass == ContentsPass::kEqual && a.ended != b.ended) {
                // One source said its end with its last block, the other has
                // yet to: equal only when it has nothing more.
                CompareByteSource& rest = a.ended ? second : first;
                const Block more = FillBlock(rest, a.ended ? buffer2 : buffer1, blockSize);
                if (more.failed) {
                    result.pass = ContentsPass::kReadError;
                    return result;
                }
                result.bytesRead += more.count;
                observer.OnBytesRead(more.count);
                if (more.count != 0) result.pass = ContentsPass::kDiffer;
            }
            // Otherwise one file is the beginning of the other: they differ
            // at the shorter length, the offset reached.
            return result;
        }
        // Neither ended, so both blocks were filled to blockSize.
    }
}

CompareResult CompareContents(ContentsCompareHost& host, uint8_t* buffer1, uint8_t* buffer2, uint32_t blockSize) {
    const uint64_t counterBefore = host.GetByteCounter();
    for (;;) {
        if (!host.KeepGoing()) return CompareResult::Of(CompareKind::kNoDifference);
        const ContentsPassResult pass = RunOnePass(host, buffer1, buffer2, blockSize, counterBefore);
        switch (pass.pass) {
        case ContentsPass::kEqual:
        case ContentsPass::kStopped: return CompareResult::Of(CompareKind::kNoDifference);
        case ContentsPass::kDiffer: return CompareResult::DifferAt(pass.offset);
        case ContentsPass::kReadError: break;
        }
        if (!host.AskRetryAfterReadError()) return CompareResult::Of(CompareKind::kReadCancelled);
        host.SetByteCounter(counterBefore);
    }
}
