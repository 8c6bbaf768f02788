#pragma once
#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// Local copies of files inside archives and disk images for outside
// programs, which can open only real files. FileSystem::GetLocalCopyPath
// (defined here) gives the archive driver's path when it offers one, else a
// copy in the temporary directory. A copy is reused while its source is
// unchanged (same 64-bit size and same last-write time) and still exists;
// every copy stays in the temporary-copy list until the layer deletes it at
// shutdown (fs/file_system_layer.cpp, through the functions below).

// One copy made for an outside program.
struct TempCopyRecord {
    // Full path of the source (container root path and inner path): the
    // list's key. Empty for a record kept only so that shutdown deletes its
    // file: a superseded copy, or a file the opening program may create
    // beside a copy.
    RcString sourcePath;
    // The source as it was copied.
    int64_t sourceSize;
    DateTime sourceLastWrite;
    // Root path of the temporary directory's file system and the copy's
    // path inside it; the copy's path is empty while none is valid.
    RcString tempRoot;
    FileNameString copyPath;
    int32_t caseMode;  // of copyPath; -1 at construction

    // Three empty strings and case mode -1.
    TempCopyRecord();
    ~TempCopyRecord();
    TempCopyRecord(const TempCopyRecord&) = delete;
    TempCopyRecord& operator=(const TempCopyRecord&) = delete;
};

// The temporary-copy list, sorted by source path. Index order is stable
// while nothing is added, so the shutdown can walk it from the last record
// and remove as it goes.
int32_t TemporaryCopyCount();
// The native full path of the copy at index (temporary root and copy path);
// the empty text out of range. New string.
[[nodiscard]] RcString TemporaryCopyPath(int32_t index);
// The record at index, or null; it stays the list's.
const TempCopyRecord* TemporaryCopyAt(int32_t index);
// Removes and frees the record at index; its file is not touched.
void RemoveTemporaryCopy(int32_t index);
// Frees every record and the list; no file is touched.
void FreeTemporaryCopies();

// Text id of the help-file extension whose opening program creates two
// more files beside the copy (extension replaced by "GID" and by "FTS").
constexpr int kTextHelpFileExtension = 799;
