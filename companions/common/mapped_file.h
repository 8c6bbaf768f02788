#pragma once
#include <windows.h>

#include <cstdint>
// A whole file mapped for reading. view is null when the file cannot be
// found, opened or mapped, an empty file included; size is the low 32 bits
// of the size the directory lists.

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    void Open(const char* path);
    void Close();
    const uint8_t* View() const { return view_; }
    uint32_t Size() const { return size_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const uint8_t* view_ = nullptr;
    uint32_t size_ = 0;
};
