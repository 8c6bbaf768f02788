#pragma once
#include <windows.h>

#include "sfx/runtime/sfx_reader.h"
// The reader over the program's own file: 512 bytes buffered, the system's
// file pointer always at the buffer's end, so a seek inside the buffered
// range (its end included) costs no system call. Calls only what Windows 95
// has (GetFileSize, SetFilePointer).

constexpr int32_t kSfxReadBufferSize = 512;

class SfxFileReader final : public SfxReader {
public:
    // Opens path for reading; false when it cannot.
    bool Open(const char* path);
    void Close();
    bool Read(uint8_t* dest, int32_t count) override;
    bool Seek(int64_t position) override;
    int64_t Position() const override { return readPos_; }
    int64_t Size() const override { return size_; }

private:
    bool MoveFilePointer(int64_t position);
    bool ReadFromFile(uint8_t* dest, int32_t count);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int64_t size_ = 0;
    uint8_t buffer_[kSfxReadBufferSize];
    int64_t bufStart_ = 0;
    int64_t bufEnd_ = 0;
    int64_t readPos_ = 0;
};
