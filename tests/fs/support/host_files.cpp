/*
 * Prepares, checks and removes real files on the host through Win32 calls, with GoogleTest
 * assertions reporting a failed set-up step against the path concerned. Nothing is shared between
 * calls: each function opens what it needs and closes it before returning. Clean-up ignores
 * errors, while the two functions that create files make a failure visible to the test.
 */
#include "tests/fs/support/host_files.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

// Works from the leaves up, because RemoveDirectoryA takes only an empty folder. A folder that
// does not exist gives no search handle, and the remaining calls then fail without effect.
void RemoveHostTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = folder + "\\" + name;
            // DeleteFileA and RemoveDirectoryA refuse read-only entries, so the attributes are
            // reset first. The directory test below uses the attributes found by the search, which
            // this call does not alter.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveHostTree(child);
            } else {
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    // An empty text skips the write; written stays 0 and still matches the size expected below.
    if (!bytes.empty()) WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(bytes.size(), size_t(written)) << path;
}

void MakeSparseHostFile(const std::string& path, int64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // SetEndOfFile cuts or extends at the current file pointer, so the pointer has to be moved
    // first.
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) << path;
    EXPECT_TRUE(SetEndOfFile(file)) << path;
    CloseHandle(file);
}

std::string ReadHostFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool HostFileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> SortedHostNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}
