#pragma once
#include <set>
#include <string>

#include "tests/fs/support/memory_file_system.h"
// File systems in memory for the tests of what the windows do when
// directories, and the default drive root itself, cannot be read.

// A file system in memory whose listed directories cannot be read (paths
// below the root, "" for the root itself).
class PartlyUnreadable : public MemoryFileSystem {
public:
    PartlyUnreadable(const char* root, std::set<std::string> unreadable);
    SortedVector* ReadDirectory(const FileNameString& path) override;

private:
    std::set<std::string> unreadable_;
};

// A drive B: in memory, registered and watched, and so the default drive
// root while it is listed. Remove takes it away again (the owner's end
// does it too); call it before the file-window environment stops.
class MemoryDefaultRoot {
public:
    MemoryDefaultRoot() = default;
    MemoryDefaultRoot(const MemoryDefaultRoot&) = delete;
    MemoryDefaultRoot& operator=(const MemoryDefaultRoot&) = delete;
    ~MemoryDefaultRoot() { Remove(); }

    // The drive, whose listed directories cannot be read; null (and a
    // test failure) when drive B: is taken or one is made already.
    PartlyUnreadable* Make(std::set<std::string> unreadable);
    void Remove();

private:
    PartlyUnreadable* drive_ = nullptr;
};
