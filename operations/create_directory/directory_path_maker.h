#pragma once
#include "foundation/text/file_name_string.h"
// Makes a directory with every missing level above it, in any file system
// (drive, SUBST drive, disk image, archive), through a file set that
// reserves the path against the other running operations and keeps every
// listing that shows a level current.

class FileSystem;
class DirEntry;

enum class MakeDirectoryResult {
    kMade,
    kEntryThere,  // the path names an entry already; nothing is made
    kNotMade,     // refused by a running operation or failed: the set or the
                  // file system has shown why, its task error is left
};

// path is inside fileSystem with its case rule applied. For kEntryThere
// *existing receives the entry (the caller deletes it). The reference on
// fileSystem stays the caller's.
MakeDirectoryResult MakeDirectoryPath(FileSystem* fileSystem, const FileNameString& path, DirEntry** existing);
