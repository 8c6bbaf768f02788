#pragma once
#include <cstdint>

#include "operations/compare/compare_result.h"

// Compares the contents of two files block by block over two byte sources,
// with 64-bit offsets. Free of the platform, so that it is tested over
// sources in memory and synthetic sources of many gigabytes.

enum class ByteReadStatus {
    kData,   // count bytes read, more may follow
    kEnd,    // count bytes read (possibly 0), and the file ends behind them
    kError,  // the read failed
};

class CompareByteSource {
public:
    // Reads up to capacity bytes into buffer.
    virtual ByteReadStatus Read(uint8_t* buffer, uint32_t capacity, uint32_t* count) = 0;

protected:
    ~CompareByteSource() = default;
};

// What the comparison of one pair needs from around it: the continue check,
// the byte counter (with the short title's percentage), opening and closing
// the two files and the read-error question.
class ContentsCompareHost {
public:
    // The continue check without waiting: false when the user cancelled.
    virtual bool KeepGoing() = 0;
    virtual uint64_t GetByteCounter() = 0;
    // Sets the counter and shows the new percentage.
    virtual void SetByteCounter(uint64_t value) = 0;
    // side 0 is the first file, 1 the second; null when it cannot be opened.
    virtual CompareByteSource* OpenSource(int side) = 0;
    // false when closing failed (a read error too).
    virtual bool CloseSource(int side, CompareByteSource* source) = 0;
    // The read-error question: true for Retry, false for Cancel.
    virtual bool AskRetryAfterReadError() = 0;

protected:
    ~ContentsCompareHost() = default;
};

constexpr uint32_t kCompareBlockSize = 8192;

// The outcome of one pass over two open sources.
enum class ContentsPass { kEqual, kDiffer, kReadError, kStopped };
struct ContentsPassResult {
    ContentsPass pass;
    uint64_t offset;  // the first differing byte for kDiffer
    uint64_t bytesRead;  // both sources together
};

// One pass: blocks of up to blockSize bytes from each source into the two
// buffers, while keepGoing allows, until a difference, a read error or an
// end; the observer is asked before each block and told the bytes read
// after it.
class ContentsPassObserver {
public:
    virtual bool KeepGoing() = 0;
    virtual void OnBytesRead(uint64_t count) = 0;

protected:
    ~ContentsPassObserver() = default;
};
ContentsPassResult CompareSourceContents(CompareByteSource& first, CompareByteSource& second, uint8_t* buffer1,
                                         uint8_t* buffer2, uint32_t blockSize, ContentsPassObserver& observer);

// The contents comparison of one pair: opens both files, runs a pass, closes
// them; after a read error the user may retry from the start, and the byte
// counter goes back to its value before the pair. kNoDifference also when
// the user cancelled (the walk sees that), kReadCancelled after Cancel on
// the read-error question, else kContentsDiffer at the offset.
CompareResult CompareContents(ContentsCompareHost& host, uint8_t* buffer1, uint8_t* buffer2, uint32_t blockSize);
