#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "operations/copy/copy_engine.h"
// The pieces of one file's copy that copy_entry.cpp and copy_stream.cpp
// share: the file's paths and texts, and the listing updates.

// Kind bits of the archive file systems (every container but a disk image).
constexpr int32_t kArchiveKindBits = 0xfa;

struct EntryCopy {
    CopyRun* run;
    FileSystem* sourceFs;
    DirListingCache* sourceListing;
    DirEntry* sourceEntry;
    FileSystem* targetFs;
    DirListingCache* targetListing;
    DirEntry* targetEntry;      // the caller's hold: a placeholder or the old file
    FileNameString sourcePath;  // inside the file systems
    FileNameString targetPath;
    FileNameString targetDirectory;
    FileNameString wantedName;  // the source name mapped through the pattern
    RcString sourceFull;        // roots in front, for questions and messages
    RcString targetFull;
    int32_t fileText;           // "copy" or "move" in messages
    int32_t fileQuestionText;
    int32_t newAttributes;

    EntryCopy(CopyRun* copyRun, FileSystem* source, DirListingCache* sourceList, DirEntry* sourceItem,
             FileSystem* target, DirListingCache* targetList, DirEntry* targetItem);
    ~EntryCopy();
    EntryCopy(const EntryCopy&) = delete;
    EntryCopy& operator=(const EntryCopy&) = delete;

    bool TargetExists() const;
};

// How a stream copy ended.
enum StreamEnd : int {
    kStreamDone,            // the new file is in place and listed
    kStreamStopped,         // stopped by the user; nothing new remains
    kStreamKeptIncomplete,  // stopped, the incomplete copy kept and listed
    kStreamFailed,
};

struct StreamOutcome {
    int32_t end;
    int32_t error;         // the failure's task error
    int32_t sourceOpened;
    int32_t targetOpened;
    int32_t wroteBeside;   // the new file went to a temporary name beside the old one
};

// Carries the file through the two file systems (repeat on retry).
StreamOutcome StreamCopy(EntryCopy& file);

// Listing changes, each under the file system's lock.
// Puts fresh (or nothing) in place of old in the listing (event 2).
void ReplaceListedEntry(FileSystem* fileSystem, DirListingCache* listing, DirEntry* old, DirEntry* fresh);
// Removes the entry from its listing (event 0).
void DropListedEntry(FileSystem* fileSystem, DirListingCache* listing, DirEntry* entry);
// Ends one hold of the entry under the set mode.
void EndHold(FileSystem* fileSystem, DirListingCache* listing, DirEntry* entry, int32_t setMode);

// The stored file of path as a new entry, or null (directories count as
// none); the task error is cleared.
DirEntry* LookUpFile(FileSystem* fileSystem, const FileNameString& path);
// Gives the stored entry the wanted name when it differs only in case;
// returns the entry (read again after a rename).
DirEntry* CorrectNameCase(FileSystem* fileSystem, const FileNameString& directory, DirEntry* stored,
                          const FileNameString& wanted);
// Deletes a file with the file system's reports off; 1 when gone.
int DeleteQuietly(FileSystem* fileSystem, const FileNameString& path);
