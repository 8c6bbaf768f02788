#include "companions/common/remove_dat_file.h"

namespace {

int TextLength(const char* text) {
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// dir + '\' (unless it ends in one) + name into out; false when too long.
bool JoinPath(char* out, const char* directory, const char* name) {
    const int length = TextLength(directory);
    const bool slash = length > 0 && directory[length - 1] == '\\';
    const int nameLength = TextLength(name);
    if (length + (slash ? 0 : 1) + nameLength >= MAX_PATH) return false;
    char* at = out;
    for (int i = 0; i < length; ++i) *at++ = directory[i];
    if (!slash) *at++ = '\\';
    for (int i = 0; i <= nameLength; ++i) *at++ = name[i];
    return true;
}

}  // namespace

RemoveDatFile::RemoveDatFile(const char* directory) {
    target_[0] = temporary_[0] = aside_[0] = 0;
    fits_ = JoinPath(target_, directory, "REMOVE.DAT") && JoinPath(temporary_, directory, "REMOVE.$$$") &&
            JoinPath(aside_, directory, "REMOVE.OLD");
}

RemoveDatFile::~RemoveDatFile() { AbandonReplacement(); }

bool RemoveDatFile::BeginReplacement() {
    if (!fits_) return false;
    // A REMOVE.$$$ left by an interrupted run is removed; the records then
    // go into a file made here and now, never into one that was there.
    SetFileAttributesA(temporary_, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temporary_);
    file_ = CreateFileA(temporary_, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ != INVALID_HANDLE_VALUE;
}

bool RemoveDatFile::Write(const uint8_t* bytes, int32_t count) {
    DWORD written = 0;
    return file_ != INVALID_HANDLE_VALUE && WriteFile(file_, bytes, static_cast<DWORD>(count), &written, nullptr) &&
           written == static_cast<DWORD>(count);
}

bool RemoveDatFile::CommitReplacement() {
    if (file_ == INVALID_HANDLE_VALUE) return false;
    const bool closed = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    if (!closed) {
        DeleteFileA(temporary_);
        return false;
    }
    SetFileAttributesA(target_, FILE_ATTRIBUTE_NORMAL);
    if (MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING)) return true;
    // No replacing rename here: the old file goes aside first and comes back
    // when the new one cannot take its place.
    if (GetFileAttributesA(target_) == INVALID_FILE_ATTRIBUTES) {
        if (MoveFileA(temporary_, target_)) return true;
        DeleteFileA(temporary_);
        return false;
    }
    SetFileAttributesA(aside_, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(aside_);
    if (!MoveFileA(target_, aside_)) {
        DeleteFileA(temporary_);
        return false;
    }
    if (!MoveFileA(temporary_, target_)) {
        MoveFileA(aside_, target_);
        DeleteFileA(temporary_);
        return false;
    }
    DeleteFileA(aside_);
    return true;
}

void RemoveDatFile::AbandonReplacement() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    DeleteFileA(temporary_);
}
