#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// A small text-line reader and writer on plain drives, with the calls of the
// buffered file stream that the configuration file uses (OpenPath, ReadLine,
// Write, Close), so that the stream can take its place later.
//
// Lines are the bytes up to the first byte below 32, which is consumed but
// not stored (CR LF gives a line and then an empty one). A line longer than
// kMaxLineBytes is never split into two lines: the first kMaxLineBytes bytes
// are returned, the rest of the line up to its control byte is skipped, and
// LastLineTooLong() says so, so the reader can refuse it.

class LineFile {
public:
    static constexpr int32_t kMaxLineBytes = 1000;
    // Stream modes: read an existing file, or create (truncate) one to write.
    static constexpr uint32_t kModeRead = 0;
    static constexpr uint32_t kModeWrite = 1;

    LineFile();
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // 1 when open; else 0 with task error kErrFileOpenFailed (an open file is
    // closed first). Only plain drive paths can be opened; operationKind and
    // createContainers are the stream's and are not used here.
    int OpenPath(const RcString& fullPath, uint32_t mode, int32_t operationKind = 0,
                 int32_t createContainers = -1);
    bool IsOpen() const { return handle_ != kNoHandle; }

    // The length of the line stored in out, or -1 at the end of the file (no
    // byte left). The end of the file clears the task error code; a failed
    // read sets kErrReadFailed and ends the reading.
    int32_t ReadLine(RcString* out);
    // Whether the line of the last ReadLine was cut at kMaxLineBytes.
    bool LastLineTooLong() const { return lastLineTooLong_; }

    // The number of bytes accepted; fewer than count after a failed write
    // (task error kErrDiskFull or kErrWriteFailed), and nothing more is
    // accepted afterwards.
    int32_t Write(const void* bytes, int32_t count);

    // Writes what is buffered and closes: 1 when every write and the close
    // succeeded, else 0 (also 0 when not open). The caller's task error code
    // is left as it was.
    int Close();

    // Tests: writes fail as on a full disk once this many bytes have reached
    // the file (-1: no limit). Applies to files opened afterwards.
    static void SetWriteLimitForTesting(int64_t bytes);

private:
    bool Flush();
    bool FillReadBuffer();

    static constexpr intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE
    intptr_t handle_;
    uint32_t mode_;
    char* buffer_;         // read or write buffer of kBufferBytes
    int32_t position_;     // next byte to read, or bytes waiting to be written
    int32_t valid_;        // bytes read into the buffer
    bool failed_;          // a read or write failed; no further transfer
    bool lastLineTooLong_;
    int64_t writeLimit_;   // bytes that may still reach the file (-1: no limit)
};
