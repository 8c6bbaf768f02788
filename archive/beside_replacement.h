#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// Replacing a file with a new one written beside it: the new file gets a
// free temporary name in the target's directory, and only once it is
// complete does it take the target's name. The archive write-back and the
// self-extracting and joining runs share these steps.

class FileSystem;

// The part of a path after its last '\' (the whole path without one).
int32_t LeafStartOf(const RcString& path);

// 1 when the file system has an entry at path; call under its lock.
int EntryExistsIn(FileSystem* fileSystem, const FileNameString& path);

// A temporary name ("\NAME") that no entry of directory has yet, empty when
// none was found; call under the file system's lock.
[[nodiscard]] FileNameString FreeLeafIn(FileSystem* fileSystem, const FileNameString& directory);

// Without a replacing rename (file systems inside containers, Windows 95):
// the old file name steps aside under a free name, newLeaf takes its name,
// then the old one is deleted; a failed step puts the old one back. Runs
// under fileSystem's lock. 1 when replaced; *keepNew 1 when neither file
// could be put back under the name, so the new one must stay.
int ReplaceByRenames(FileSystem* fileSystem, const FileNameString& directory, const FileNameString& name,
                     const FileNameString& newLeaf, int* keepNew);

// Puts the closed new file newLeaf of directory in the place of name: on a
// drive through the system's replacing rename of the new file's and the
// old file's system paths (oldTarget: the old file's path on the drive
// that stores it, empty when unknown), else by renames. Runs under
// fileSystem's lock, errors not reported. 1 when replaced; else
// *systemError holds the system's cause (0 when none) and *keepNew is set
// as by ReplaceByRenames.
int PutNewFileInPlace(FileSystem* fileSystem, const FileNameString& directory, const FileNameString& name,
                      const FileNameString& newLeaf, const RcString& oldTarget, DWORD* systemError,
                      int* keepNew);
