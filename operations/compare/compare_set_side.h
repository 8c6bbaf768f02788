#pragma once
#include <cstdint>

#include "operations/compare/compare_criteria.h"
#include "operations/compare/contents_comparer.h"

class FileSystem;
struct FileSet;
struct DirEntry;

// The compare walk's view of one file set: group by group with a cursor on
// the current group's files, directories passed over. Taking a file ends
// the set's hold on it and takes it off the set.
class FileSetSide {
public:
    explicit FileSetSide(FileSet* set);

    bool StandsForOneDirectory() const;
    bool HasGroup() const { return hasGroup_; }
    void NextGroup();
    uint32_t GroupPathLength() const;
    bool HasFile() const;
    DirEntry* CurrentFile() const;
    void TakeFile();
    void DropGroup();
    FileSystem* GetFileSystem() const;
    FileSet* GetSet() const { return set_; }

    // The cursors' file names (FileNameString::Compare: without case unless
    // both are case-sensitive).
    static int CompareNames(const FileSetSide& a, const FileSetSide& b);
    // The current groups' listing paths less each side's base length
    // (ComparePaths: '\' before every other character).
    static int CompareRelativePaths(const FileSetSide& a, uint32_t baseA, const FileSetSide& b, uint32_t baseB);

private:
    void SkipDirectories();

    FileSet* set_;
    bool hasGroup_;
};

// Ends a read set's hold on an entry it no longer lists.
void ReleaseCompareHold(DirEntry* entry);

// The criteria's view of an entry.
CompareEntryFacts FactsOfEntry(const DirEntry& entry);

// A file of a file system opened for reading, read under the file system's
// lock; a short read (11005) is its end.
class FileSystemByteSource final : public CompareByteSource {
public:
    FileSystemByteSource(FileSystem* fileSystem, intptr_t handle) : fileSystem_(fileSystem), handle_(handle) {}
    ByteReadStatus Read(uint8_t* buffer, uint32_t capacity, uint32_t* count) override;
    // false when closing failed.
    bool Close();

private:
    FileSystem* fileSystem_;
    intptr_t handle_;
};
