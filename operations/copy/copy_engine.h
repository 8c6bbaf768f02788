#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// The copy engine: CopyFileSet walks a source set directory by directory
// and hands every file with its target entry to CopyEntry, which applies
// the conflict rules and questions, moves the file by a rename within one
// volume or carries it (stream copy, or the archive engine's direct
// extract and add), sets times and attributes, and updates both listings.
// An existing target is never truncated: the new file is written under a
// temporary name beside it and takes its place only when complete. Two
// paths that reach one file (two drive letters on one folder) are caught
// before the target is deleted, written or renamed onto.
//
// Progress and the run's questions go to a CopyReporter (the copy progress
// window; a console reporter in tests and benchmarks); every question goes
// through AskOperationQuestion (operations/frame/operation_questions.h).

class FileSystem;
struct CopyProgressDialog;
struct DirEntry;
struct DirListingCache;
struct FileSet;

// What the engine tells and asks the window that shows the run.
class CopyReporter {
public:
    virtual ~CopyReporter() = default;
    // The file now copied: both full paths, file system roots in front.
    virtual void ShowFile(const RcString& sourcePath, const RcString& targetPath) = 0;
    // done of size bytes of the current file.
    virtual void ShowProgress(int64_t done, int64_t size) = 0;
    // 0 when the user stopped the run, else 1 (may wait while paused).
    virtual int CheckContinue() = 0;
    // After a failed file: 0 stops the run, 1 goes on.
    virtual int AskContinueAfterError() = 0;
};

// Results of CopyEntry.
enum CopyEntryResult : int {
    kCopyEntryFailed = 0,
    kCopyEntryDone = 2,         // also skipped by a rule or an answer
    kCopyEntryCancel = 3,
    kCopyEntryOtherTarget = 4,  // another target is needed
    kCopyEntrySkipped = 5,      // skipped after an error
};

// Results of CopyFileSet.
enum CopySetResult : int {
    kCopySetStopped = 0,
    kCopySetDone = 1,
    kCopySetOtherTarget = 2,  // with the resume point handed back
};

// Chunk sizes of the stream copy: whole between two watched drives.
constexpr int32_t kCopyBufferSize = 65536;
constexpr int32_t kCopyHalfChunk = 32768;

// The state of one run that the progress window keeps and the engine
// reads and changes; it lasts across the source sets of the run.
struct CopyRun {
    CopyReporter* reporter;
    uint32_t options;               // kCopyOption... bits; Replace, Fragen, SkipAll change
    int32_t askBeforeDeleting;      // set when DeleteIncompleteCopies is clear
    int32_t fileCounter;
    int64_t bytesFinished;          // of the files done in the current set
    int32_t chunkSize;
    char* buffer;                   // kCopyBufferSize bytes while a set runs
    int32_t volumeChanged;
    int32_t skipAllExisting;
    int32_t timesNotSet;            // some copy kept no file times
    int32_t attributesNotSet;       // some copy kept no attributes
    int32_t place[2];               // where questions open
    RcString pattern;               // the target name pattern
    // The window the archive engine reports its progress into while it
    // extracts or adds a file directly (null: none).
    CopyProgressDialog* archiveProgress;

    explicit CopyRun(CopyReporter* runReporter, uint32_t runOptions);
    ~CopyRun();
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;

    bool IsMove() const;
};

// Copies the source set into the target set (InitForTarget of it). The
// resume point (may be empty) names the source directory where an
// interrupted run stopped: directories before it that are not above it
// are not created again; it receives the directory where this run stops
// with kCopySetOtherTarget.
int CopyFileSet(CopyRun* run, FileSet* source, FileSet* target, uint32_t attributeWord,
                const RcString& pattern, FileNameString* resumePoint);

// One file. The target entry is the target set's entry of the mapped name:
// a real entry or a placeholder (size -1); the caller has taken it out of
// the target set (its hold is the caller's, and CopyEntry ends it). The
// source entry stays in the source set; CopyEntry ends its hold unless the
// result is kCopyEntryOtherTarget.
int CopyEntry(CopyRun* run, FileSystem* sourceFs, DirListingCache* sourceListing, DirEntry* sourceEntry,
              FileSystem* targetFs, DirListingCache* targetListing, DirEntry* targetEntry,
              uint32_t attributeWord);
