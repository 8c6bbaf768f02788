/*
 * Moves a file's bytes through one 4096-byte buffer that serves a single direction per opening.
 * OpenPath fixes the mode and resets the state; ReadLine then takes single bytes and calls
 * FillReadBuffer when they run out, while Write collects bytes and calls Flush when the buffer is
 * full. A failed transfer sets failed_, which blocks further transfers until a later OpenPath
 * succeeds. Written data is complete only once Close has returned 1, because Close sends the last
 * partial buffer.
 */
#include "foundation/config/line_file.h"

#include <windows.h>

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"

namespace {

constexpr int32_t kBufferBytes = 4096;
int64_t g_WriteLimitForTesting = -1;

}  // namespace

LineFile::LineFile()
    : handle_(kNoHandle),
      mode_(kModeRead),
      buffer_(nullptr),
      position_(0),
      valid_(0),
      failed_(false),
      lastLineTooLong_(false),
      writeLimit_(-1) {}

LineFile::~LineFile() {
    // The result of Close is lost here, so a writer that must know whether its data arrived has to
    // call Close itself.
    if (IsOpen()) Close();
}

void LineFile::SetWriteLimitForTesting(int64_t bytes) { g_WriteLimitForTesting = bytes; }

int LineFile::OpenPath(const RcString& fullPath, uint32_t mode, int32_t /*operationKind*/,
                       int32_t /*createContainers*/) {
    if (IsOpen()) Close();
    SetTaskError(kErrNone);
    // Without this check an unknown mode would reach the else branch below, where CREATE_ALWAYS
    // empties an existing file.
    if (mode != kModeRead && mode != kModeWrite) {
        SetTaskError(kErrFileOpenFailed);
        return 0;
    }
    HANDLE handle;
    if (mode == kModeRead) {
        handle = CreateFileA(fullPath.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    } else {
        handle = CreateFileA(fullPath.CStr(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        SetTaskError(kErrFileOpenFailed);
        return 0;
    }
    handle_ = reinterpret_cast<intptr_t>(handle);
    mode_ = mode;
    buffer_ = static_cast<char*>(MemAlloc(kBufferBytes));
    position_ = 0;
    valid_ = 0;
    failed_ = false;
    lastLineTooLong_ = false;
    writeLimit_ = g_WriteLimitForTesting;
    return 1;
}

bool LineFile::FillReadBuffer() {
    position_ = 0;
    valid_ = 0;
    if (failed_) return false;
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer_, kBufferBytes, &got, nullptr)) {
        failed_ = true;
        SetTaskError(kErrReadFailed);
        return false;
    }
    valid_ = int32_t(got);
    return got > 0;
}

// For the bytes "AB", CR, LF, "C", four calls return 2, 0, 1 and -1: the last line needs no
// control byte, and 0 means an empty line, not the end. On -1, out keeps its old value.
int32_t LineFile::ReadLine(RcString* out) {
    lastLineTooLong_ = false;
    if (!IsOpen() || mode_ != kModeRead) {
        SetTaskError(IsOpen() ? kErrWrongStreamMode : kErrStreamNotOpen);
        return -1;
    }
    char line[kMaxLineBytes];
    int32_t length = 0;
    bool any = false;  // a byte was consumed for this line
    for (;;) {
        if (position_ >= valid_ && !FillReadBuffer()) {
            if (failed_) return -1;  // the read error stays pending
            SetTaskError(kErrNone);
            if (!any) return -1;
            break;
        }
        // Unsigned, because bytes from 0x80 up would be negative in a signed char and would end
        // the line at the test below.
        unsigned char c = static_cast<unsigned char>(buffer_[position_++]);
        any = true;
        if (c < 32) break;
        if (length < kMaxLineBytes) {
            line[length++] = char(c);
        } else {
            lastLineTooLong_ = true;  // skip to the end of this line
        }
    }
    RcString result;
    result.InitBuffer(line, length);
    out->Release();
    *out = result;
    return length;
}

bool LineFile::Flush() {
    if (position_ == 0) return !failed_;
    if (failed_) return false;
    int32_t allowed = position_;
    // With a limit of 5000, the first full buffer leaves 904; the second flush sends those 904
    // bytes and then fails as disk full.
    if (writeLimit_ >= 0 && allowed > writeLimit_) allowed = int32_t(writeLimit_);
    DWORD written = 0;
    BOOL ok = allowed == 0 || WriteFile(reinterpret_cast<HANDLE>(handle_), buffer_, DWORD(allowed), &written, nullptr);
    DWORD lastError = ok ? 0 : GetLastError();
    if (writeLimit_ >= 0) {
        writeLimit_ -= int64_t(written);
        if (allowed < position_) {
            ok = FALSE;
            lastError = ERROR_DISK_FULL;
        }
    }
    if (!ok || int32_t(written) != allowed) {
        failed_ = true;
        // A write that succeeds but stores too few bytes leaves lastError 0; the ok term reports
        // it as a full disk.
        SetTaskError(lastError == ERROR_DISK_FULL || lastError == ERROR_HANDLE_DISK_FULL || ok
                         ? kErrDiskFull
                         : kErrWriteFailed);
        return false;
    }
    position_ = 0;
    return true;
}

int32_t LineFile::Write(const void* bytes, int32_t count) {
    if (!IsOpen() || mode_ != kModeWrite) {
        SetTaskError(IsOpen() ? kErrWrongStreamMode : kErrStreamNotOpen);
        return 0;
    }
    const char* source = static_cast<const char*>(bytes);
    int32_t taken = 0;
    // 10000 bytes into an empty buffer cause two flushes and leave 1808 waiting. A full buffer is
    // sent only when more bytes come, so a write error may first show in a later Write or in
    // Close.
    while (taken < count) {
        if (failed_) return taken;
        if (position_ == kBufferBytes && !Flush()) return taken;
        int32_t step = count - taken;
        if (step > kBufferBytes - position_) step = kBufferBytes - position_;
        memcpy(buffer_ + position_, source + taken, size_t(step));
        position_ += step;
        taken += step;
    }
    return taken;
}

int LineFile::Close() {
    if (!IsOpen()) return 0;
    // Taken first and put back last, so an error set by Flush is visible only in the return value.
    int32_t callerError = TakeTaskError(1);
    int result = 1;
    if (mode_ == kModeWrite) {
        if (!Flush()) result = 0;
        if (result && !FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))) result = 0;
    } else if (failed_) {
        result = 0;
    }
    if (!CloseHandle(reinterpret_cast<HANDLE>(handle_))) result = 0;
    handle_ = kNoHandle;
    MemFree(buffer_);
    buffer_ = nullptr;
    position_ = 0;
    valid_ = 0;
    SetTaskError(callerError);
    return result;
}
