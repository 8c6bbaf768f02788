#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "fs/listing/in_use_marking.h"
// Temporary files of the archive classes: "\VEL_AAAA.TMP" names at the root
// of the temporary drive, reserved through a FileSet while they are written
// and then either finished (the listing shows the real file) or deleted.

struct FileSet;
class FileSystem;

// Number of distinct names: the four letters count in base 26.
constexpr int32_t kTempNameCount = 26 * 26 * 26 * 26;
// The error box shown when there is no temporary drive.
constexpr int kTextNoTempDrive = 733;
// Operation kind of the file sets of temporary files and local copies.
constexpr int32_t kTempFileSetKind = kOpTemporaryFile;
// Set mode of a temporary file: changes entries, uses the directory.
constexpr int32_t kTempFileSetMode = kSetModeWriteOne;

// The counter behind the names (0 .. kTempNameCount - 1). The layer starts
// it at a value from the system's random source, so that processes running
// at once begin far apart; values outside the range are wrapped in.
void SetTempNameCounter(int32_t value);
int32_t GetTempNameCounter();

// The name of the counter's value: "\VEL_" + four capital letters (the
// counter's base-26 digits, most significant first, A = 0) + ".TMP".
[[nodiscard]] FileNameString TempFileNameFor(int32_t counter, int32_t caseMode);
// The next name (the counter advances by one and wraps from 456,975 to 0).
[[nodiscard]] FileNameString MakeTempFileName(int32_t caseMode);

// Reserves a new empty temporary file on the temporary drive: 1 with the
// file set, the drive's file system (no reference of the caller's: the set
// holds one) and the path below its root; 0 after an error message (text
// 733 when there is no temporary drive), the outputs then null and empty.
// *path must be initialised; it is assigned.
int CreateTempFileSet(FileSet** set, FileSystem** fileSystem, FileNameString* path);

// After the temporary file was written: its entry is read again and takes
// the place of the placeholder in the listing (event 2); the set is freed
// and the task error cleared.
void FinishTempFile(FileSet* set, FileSystem* fileSystem, const FileNameString& path);

// Gives a temporary file up: it is deleted (no recycling, no error boxes),
// the set is freed and the task error cleared.
void DeleteTempFile(FileSet* set, FileSystem* fileSystem, const FileNameString& path);

// Removes what earlier runs left behind when they were killed or crashed:
// every "\VEL_AAAA.TMP" file at the root of the temporary drive that no
// process holds open, is not read-only and was last written more than a
// minute ago (a name just made by a running instance is free for the
// moment between its creation and its opening). Returns the number of
// files removed. Called at start, once the temporary drive is chosen.
int32_t RemoveStaleTempFiles();
