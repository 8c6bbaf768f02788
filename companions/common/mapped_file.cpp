/*
 * Maps a whole file for reading in steps that stop at the first failure, leaving what was acquired
 * in the members for Close to free in reverse order.
 */
#include "companions/common/mapped_file.h"

void MappedFile::Open(const char* path) {
    // Lets go of an earlier file first, so one object can be opened repeatedly.
    Close();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FindClose(search);
    // The size is set before the open, so a nonzero size does not prove that there is a view.
    size_ = found.nFileSizeLow;
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    // A mapping of an empty file fails: such a file has no view.
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_ == nullptr) return;
    view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
}

void MappedFile::Close() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    // Back to the empty values, so that closing twice does nothing.
    view_ = nullptr;
    mapping_ = nullptr;
    file_ = INVALID_HANDLE_VALUE;
    size_ = 0;
}
