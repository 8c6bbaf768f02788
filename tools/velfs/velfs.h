#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// velfs: the file-system layer from the command line. Every command reaches
// storage the way the program does (OpenFileSystem, listings, FileStream,
// FileSet); this header is what the command units share: the command table,
// output, failure reports and the resolution of typed paths.

class FileSystem;
struct DirEntry;

// One command line after the global options: the one-letter flags and the
// operands in order.
struct VelfsArgs {
    const char* command;
    uint32_t flags;  // bit (letter - 'a') for every flag given
    const char* values[26];  // the value of each flag that takes one, or null
    int count;
    char** operands;

    bool Has(char flag) const { return ((flags >> (flag - 'a')) & 1) != 0; }
    const char* Value(char flag) const { return values[flag - 'a']; }
};

typedef int (*VelfsHandler)(const VelfsArgs& args);

// An entry of the command table. Later commands (archives, images,
// operations) are added as further rows.
struct VelfsCommand {
    const char* name;
    const char* flags;  // the one-letter flags it takes; ':' after one: it takes a value
    int minOperands;
    int maxOperands;    // -1: any number
    const char* usage;  // operands as shown in the help
    VelfsHandler run;
};

// The table, ended by a row with a null name.
extern const VelfsCommand kVelfsCommands[];
const VelfsCommand* FindVelfsCommand(const char* name);

// The commands (one unit per group).
int VelfsList(const VelfsArgs& args);
int VelfsCat(const VelfsArgs& args);
int VelfsDrives(const VelfsArgs& args);
int VelfsCopy(const VelfsArgs& args);
int VelfsMove(const VelfsArgs& args);
int VelfsRemove(const VelfsArgs& args);
int VelfsMakeDirectory(const VelfsArgs& args);
int VelfsRemoveDirectory(const VelfsArgs& args);
int VelfsMakeImage(const VelfsArgs& args);
int VelfsLabel(const VelfsArgs& args);
int VelfsFormat(const VelfsArgs& args);
int VelfsExtract(const VelfsArgs& args);
int VelfsAdd(const VelfsArgs& args);
int VelfsTest(const VelfsArgs& args);
int VelfsSfx(const VelfsArgs& args);
int VelfsSpan(const VelfsArgs& args);
int VelfsJoin(const VelfsArgs& args);

// Results of commands: the process exit codes.
constexpr int kVelfsOk = 0;
constexpr int kVelfsFailed = 1;
// The run was interrupted (Ctrl+C, Ctrl+Break, the console closed): the
// code shells give a program that SIGINT ended.
constexpr int kVelfsCancelled = 130;

// Output

// Bytes to standard output as they are (names in the ANSI code page), lines
// ended by "\n" only.
void VelfsWrite(const char* bytes, int64_t count);
void VelfsWriteText(const char* text);
void VelfsFlush();
// A line to standard error.
void VelfsError(const char* text);

// Reports a failure: "velfs: <command>: <path>: <reason>" and, when code is
// not 0, " (error <code>)". reason null: the text of the code. Returns
// kVelfsFailed.
int VelfsFail(const char* command, const char* path, const char* reason, int32_t code);
// How many failure lines VelfsFail has written so far.
int32_t VelfsFailureCount();
// The short text of a task error code ("no such file or directory", ...).
const char* VelfsErrorText(int32_t code);
// The task error of a FileStream that could not be opened, taken out: its
// 12001 ("not open") becomes 11004, since 12001 reads as a missing entry
// and the stream failed on an entry that exists or was being made.
int32_t VelfsStreamOpenError();

// One line of ls: "<d|f> <size> <RHSA> <YYYY-MM-DD HH:MM:SS> <name>".
[[nodiscard]] RcString FormatEntryLine(const DirEntry& entry, const char* name);
// The local time of a file time, "YYYY-MM-DD HH:MM:SS" (the daylight-saving
// rule of the date itself); "0000-00-00 00:00:00" without a date.
void FormatLocalTime(uint64_t fileTime, char out[20]);

// Questions

// How questions are answered: lines of a file (one answer each), then the
// fallback. Printed to standard error as they are answered.
enum VelfsFallback : int32_t {
    kVelfsSafeAnswer = 0,  // Cancel, else No, else OK
    kVelfsAnswerYes = 1,   // Yes or OK (never Retry)
    kVelfsAnswerNo = 2,    // No or Cancel
};
// Reads the answers (a Windows path); 0 when the file cannot be read.
int LoadVelfsAnswers(const char* path);
void SetVelfsFallback(int32_t fallback);
// Installs the question handler.
void InstallVelfsQuestions();
// Asks a yes/no question of the operation; 1 for Yes.
int VelfsConfirm(const char* text);
// Asks for the next disk (OK or Cancel): an answer line "ok PATH" gives the
// disk's path in path (capacity bytes), a plain "ok" leaves it empty (the
// path stays as it was). Reported as a "disk" line.
int AskVelfsDiskPrompt(const char* text, char* path, int capacity);

// Paths

// What a path names.
enum VelfsKind : int32_t {
    kVelfsMissing = 0,
    kVelfsFile = 1,
    kVelfsDirectory = 2,  // also the root of a drive or container
};

// A typed path resolved to its file system: the canonical composite path,
// the file system with one reference and the path below its root.
struct VelfsPath {
    RcString full;
    FileSystem* fileSystem;
    FileNameString inner;

    VelfsPath();
    ~VelfsPath();
    VelfsPath(const VelfsPath&) = delete;
    VelfsPath& operator=(const VelfsPath&) = delete;

    // '/' counts as '\'. 0 after a failure report naming command.
    // normalizeFlags: further flags of NormalizePath (fs/path_normalizer.h).
    int Open(const char* command, const char* typed, uint32_t normalizeFlags = 0);
    // The same for a composite path that is already canonical; createValue
    // as for OpenFileSystem (-1: a missing container is not made).
    int OpenCanonical(const char* command, const RcString& canonical, int32_t createValue = -1);
    void Close();

    // What the path names; *entry (when not null) receives a new entry for
    // a file or a directory other than a root.
    int32_t Stat(DirEntry** entry);
    // The last component (empty for a root).
    [[nodiscard]] RcString Name() const;
};

// What x and cp -r ask of the entries of a target directory: a directory
// the run created holds only what the run put there, so a name new to it
// is missing without a look-up; elsewhere every name is looked up.
class VelfsFreshDirectory {
public:
    explicit VelfsFreshDirectory(bool createdByRun);
    ~VelfsFreshDirectory();
    VelfsFreshDirectory(const VelfsFreshDirectory&) = delete;
    VelfsFreshDirectory& operator=(const VelfsFreshDirectory&) = delete;

    // What the entry name of the directory, resolved as target, is (a
    // VelfsKind); the name counts as used from now on.
    int32_t KindOf(const char* name, VelfsPath& target);

private:
    bool created_;
    SortedVector names_;  // the names used so far, upper-cased
};

// Where x and cp write a file: over an existing file of a drive, a
// temporary file beside it that takes its place once complete (so that an
// interrupt or a failure midway leaves the old file as it was); else the
// target itself.
class VelfsReplacement {
public:
    VelfsReplacement() = default;
    VelfsReplacement(const VelfsReplacement&) = delete;
    VelfsReplacement& operator=(const VelfsReplacement&) = delete;

    // Chooses where the data for target (which must outlive this) go;
    // targetKind is what the caller's look at the target found, so that a
    // new file costs no second lookup.
    void Begin(const char* command, VelfsPath& target, int32_t targetKind);
    // The path to write.
    VelfsPath& Written() { return beside_ ? temp_ : *target_; }
    // After a complete write: the new file takes the old one's place.
    // kVelfsOk, else after a failure line (the old file stays, the new one
    // is deleted).
    int Finish(const char* command);
    // After a failed or interrupted write: the written file is deleted.
    void Drop();

private:
    VelfsPath* target_ = nullptr;
    VelfsPath temp_;
    AutoString storedPath_;  // the target as its drive stores the name
    bool beside_ = false;
};

// The archive classes (ZIP) registered with the factory, their codec
// tables built, the spool store for new members started, and their
// messages counted as failures. Stopped after the layer's shutdown, which
// writes back the changed archives.
void InstallVelfsArchives();
void StopVelfsArchives();
// How many failure messages the archives have shown so far (a member that
// could not be stored, a write-back that failed, an archive too big for
// the memory).
int32_t VelfsArchiveFailures();
// Writes a failure line for each write-back that failed since the last
// call, naming the archive and the cause; their count.
int32_t ReportVelfsWriteBackFailures(const char* command);

// The password given with -p: every archive that a path opens gets it,
// for its encrypted members and to encrypt the members added to it. Null:
// none (archives keep their own, empty one).
void SetVelfsPassword(const char* password);

// The archive file system of a resolved path, or null when its file system
// is no archive.
class ArchiveFileSystem* VelfsArchiveOf(const VelfsPath& path);
// The path of an archive's file, as failure lines name it (its root
// without the trailing colon).
RcString VelfsArchiveFile(class ArchiveFileSystem* archive);
// Why a file could not be written or replaced, in the words of a failure
// line: the system's refusal when it named one (fileError, a FileError:
// access denied, write protected, another program holds the file), else
// the text of the task error.
const char* VelfsRefusalText(int32_t error, int32_t fileError);
// Gives the archive of the path (if it is one) the -p password.
void ApplyVelfsPassword(const VelfsPath& path);

// Opens typed as an archive: a path inside an archive as it is, a file (or
// with create, a missing file whose name is an archive's) as the root of
// the archive it holds. 0 after a failure report.
int OpenVelfsArchive(const char* command, const char* typed, int create, VelfsPath* archive);
// With -p, for a path that names a self-extracting program (an .exe file,
// or a place inside one), whose stub cannot decrypt, or a place in an
// archive whose format has no cipher (its members would be stored in the
// clear): nothing may be written into it. 1 after the failure line; 0 when
// writing may go on.
int VelfsRefusesPassword(const char* command, const VelfsPath& path);
// Why the new container that the last opening asked for was not made, when
// velfs knows better than the layer's "not found" (cancelled, no stub); null
// otherwise. Taken once.
const char* TakeVelfsCreationRefusal();

// Runs step for the resolved path of every operand; the operands that cannot
// be resolved are reported. kVelfsOk when every step succeeded.
typedef int (*VelfsPathStep)(const VelfsArgs& args, VelfsPath& path);
int VelfsForEachPath(const VelfsArgs& args, VelfsPathStep step);

// What inner names in fileSystem (an empty path is the root: a directory);
// *entry as for VelfsPath::Stat.
int32_t VelfsKindOf(FileSystem* fileSystem, const FileNameString& inner, DirEntry** entry);

// parent + "\" + name (for a root "X:" + "\" + name). New string.
[[nodiscard]] RcString JoinPath(const RcString& parent, const char* name);

// Calls visit for every entry of a fresh reading of the directory, in the
// listing order, while the listing is held (visit must not change the file
// system). 0 with a task error when the directory cannot be read.
typedef void (*VelfsEntryVisitor)(const DirEntry& entry, void* context);
int VisitVelfsDirectory(FileSystem* fileSystem, const FileNameString& directory, VelfsEntryVisitor visit,
                        void* context);

// The names of a directory's entries (a fresh reading) as a new vector of
// new RcString* and a parallel vector of directory flags (stored as
// INT_PTR 0/1). 0 with a task error when the directory cannot be read.
int ReadVelfsDirectory(VelfsPath& directory, struct SortedVector* names,
                       struct SortedVector* isDirectory);
// Frees what ReadVelfsDirectory filled.
void FreeVelfsDirectory(struct SortedVector* names, struct SortedVector* isDirectory);

// Holds the listings of a directory (a fresh reading) and of every
// directory above it in its file system while it lives, as the program's
// copy holds the listings of its file set: each file stream opened there in
// the meantime finds its levels in the cache instead of reading every one
// again (drives that keep no listings drop one as soon as nobody holds it).
// Levels that cannot be read are not held.
class VelfsListingHold {
public:
    explicit VelfsListingHold(const VelfsPath& directory);
    ~VelfsListingHold();
    VelfsListingHold(const VelfsListingHold&) = delete;
    VelfsListingHold& operator=(const VelfsListingHold&) = delete;

    // ReadVelfsDirectory from the held reading of the directory itself.
    int ReadNames(struct SortedVector* names, struct SortedVector* isDirectory);
    // A copy of the held reading's entry of name (the caller deletes it), or
    // null when the reading lacks it.
    [[nodiscard]] DirEntry* CopyEntry(const RcString& name);

private:
    FileSystem* fileSystem_;
    struct SortedVector* levels_;  // the held DirListingCache pointers, from the root down
    struct DirListingCache* own_;  // the directory's own, or null
    int32_t ownError_;             // why the directory's own listing could not be had
};

// Creates one directory whose parent exists; kVelfsOk, or a report.
int VelfsCreateDirectory(const char* command, VelfsPath& directory);

// Deletes a file, or a directory with everything below it, of fileSystem
// (no recycling). shown names it in reports.
int VelfsRemoveTree(const char* command, FileSystem* fileSystem, const FileNameString& inner,
                    const RcString& shown, int depth);

// Directory levels the recursive commands go down at most.
constexpr int kVelfsMaxDepth = 128;
