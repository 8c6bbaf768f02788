/*
 * Reads a file through one window of memory: buffer_ holds the bytes from bufStart_ up to bufEnd_,
 * and readPos_ moves inside it. Read drains the window, then refills it or reads straight into the
 * caller's memory, while Seek may only need to move readPos_. Open has to succeed first, because
 * it sets the size_ that bounds reads and seeks.
 */
#include "sfx/runtime/sfx_file_reader.h"

#include <cstring>

bool SfxFileReader::Open(const char* path) {
    handle_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(handle_, &high);
    // INVALID_FILE_SIZE is also the valid low half of some sizes, such as 4 GB minus 1 byte, so
    // only the last error tells a failure.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        Close();
        return false;
    }
    size_ = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
    bufStart_ = bufEnd_ = readPos_ = 0;
    return true;
}

void SfxFileReader::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool SfxFileReader::MoveFilePointer(int64_t position) {
    LONG high = static_cast<LONG>(position >> 32);
    const DWORD low = SetFilePointer(handle_, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool SfxFileReader::ReadFromFile(uint8_t* dest, int32_t count) {
    DWORD done = 0;
    return ReadFile(handle_, dest, static_cast<DWORD>(count), &done, nullptr) && done == static_cast<DWORD>(count);
}

bool SfxFileReader::Seek(int64_t position) {
    if (position < 0 || position > size_) return false;
    if (position >= bufStart_ && position <= bufEnd_) {
        readPos_ = position;
        return true;
    }
    if (!MoveFilePointer(position)) return false;
    // The window becomes empty at the new position, so the next Read fetches from there.
    bufStart_ = bufEnd_ = readPos_ = position;
    return true;
}

bool SfxFileReader::Read(uint8_t* dest, int32_t count) {
    // Checked before anything is copied, so a request past the end leaves dest untouched.
    if (count < 0 || count > size_ - readPos_) return false;
    while (count > 0) {
        if (readPos_ < bufEnd_) {
            const int64_t buffered = bufEnd_ - readPos_;
            const int32_t n = buffered < count ? static_cast<int32_t>(buffered) : count;
            std::memcpy(dest, buffer_ + (readPos_ - bufStart_), static_cast<size_t>(n));
            dest += n;
            count -= n;
            readPos_ += n;
            continue;
        }
        // readPos_ == bufEnd_ here: the file pointer stands at it.
        if (count > kSfxReadBufferSize) {
            if (!ReadFromFile(dest, count)) return false;
            // The rightmost bufEnd_ is still the old value: from 512 with a count of 2000, all
            // three become 2512.
            bufStart_ = bufEnd_ = readPos_ = bufEnd_ + count;
            return true;
        }
        const int64_t left = size_ - bufEnd_;
        // The last fill is shorter: with size_ 1300 and bufEnd_ 1024 it takes 276 bytes.
        const int32_t fill = left < kSfxReadBufferSize ? static_cast<int32_t>(left) : kSfxReadBufferSize;
        if (fill <= 0 || !ReadFromFile(buffer_, fill)) return false;
        bufStart_ = readPos_ = bufEnd_;
        bufEnd_ += fill;
    }
    return true;
}
