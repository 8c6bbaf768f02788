#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/file_name_string.h"
// The result of a find: one record per searched directory that holds
// results, with the names found there. The find builds the list, the
// search-result window owns it from then on.

struct FoundDirectory {
    // The directory inside the search's file system as a listing's path
    // reads (beginning with "\", empty for the root); first, so that the
    // record compares as its path.
    FileNameString path;
    // FileNameString pointers, CompareFileNames, owned.
    SortedVector names;

    // An empty record of the path (its case rule kept).
    explicit FoundDirectory(const FileNameString& directoryPath);
    ~FoundDirectory();
    FoundDirectory(const FoundDirectory&) = delete;
    FoundDirectory& operator=(const FoundDirectory&) = delete;

    // Adds a name (copied) unless it is there; true when added.
    bool AddName(const FileNameString& name);
    bool HoldsName(const FileNameString& name) const;
};

// FoundDirectory records by their paths (the file-name rule); the key
// form takes a FileNameString path.
int CompareFoundDirectories(const void* a, const void* b, uint32_t mode);
int CompareFoundDirectoryKey(const void* element, const FileNameString* key);

// FoundDirectory pointers by path (CompareFoundDirectories), owned; the
// search's start directory sorts first.
[[nodiscard]] SortedVector* NewFoundDirectoryList();
// Empties the list: every record with its names is freed (the vector
// stays, without an array).
void ClearFoundDirectoryVector(SortedVector* list);
// Frees the list and its records; also a SavedListRelease and a
// description's entries release (argument: the list or null).
void FreeFoundDirectoryList(void* list);
// The record of the path, or null.
FoundDirectory* FindFoundDirectory(const SortedVector& list, const FileNameString& path);
// The record of the path, made when missing.
FoundDirectory* AddFoundDirectory(SortedVector* list, const FileNameString& path);
// Adds a record for every ancestor of every record up to the start
// directory (the first record), so that a walk from the start directory
// reaches every result.
void CompleteFoundList(SortedVector* list);
// Every record whose path is oldPath or lies below it takes newPath in
// its place (and newPath's case rule); the list is sorted again. True when
// some path changed.
bool RenameFoundPaths(SortedVector* list, const FileNameString& oldPath, const FileNameString& newPath);
// A copy with copied paths, case rules and names.
[[nodiscard]] SortedVector* CopyFoundDirectoryList(const SortedVector& list);
