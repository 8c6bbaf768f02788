#pragma once
#include "foundation/text/file_name_string.h"
// Whether two paths of two file systems reach one stored file. Two drive
// letters on one folder (or a share of a local folder, or a junction) are
// separate file systems with separate listings, so names alone cannot
// tell; on drives the volume serial and file index of the opened files
// decide (measured under Wine: two letters on one host folder give equal
// ones). Inside containers the file system and the storage path decide.

class FileSystem;

// 1 when both paths name the same existing file. Call without holding
// either file system's lock; the task error is left alone.
int IsSameStoredFile(FileSystem* a, const FileNameString& pathA, FileSystem* b, const FileNameString& pathB);
