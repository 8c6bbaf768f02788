#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "fs/listing/in_use_marking.h"
// A FileSet is the list of directory entries one operation works on,
// grouped by directory, with the file system they lie in and a cursor that
// walks them. Building a set reserves its entries in the shared listings
// and checks it against the operations already running on the same file
// system (in_use_marking.h); a refused set shows one message and fails. The
// set keeps its reservations until it is destroyed.
//
// Usage: FileSet* set = new FileSet; then one of InitFromSelection,
// InitFromPath or InitForTarget (1 on success; 0 with a task error); a
// failed set must still be deleted.
//
// file_set.cpp holds the record, its groups and cursor, target names and
// the small helpers; file_set_build.cpp the three ways of building a set.

class FileSystem;
struct WindowBase;
struct DirEntry;
struct DirListingCache;
struct FileFilter;
struct ListingListener;
struct OperationRegistry;

// What a set stands for (the source kind word).
constexpr int32_t kSourceDirectoryContents = 0;  // the contents of a directory given by path
constexpr int32_t kSourceNamedEntry = 1;         // one entry given by path
constexpr int32_t kSourceWindowMarks = 2;        // the marked entries of a file window
constexpr int32_t kSourceShallowOffset = 3;      // added when the set is shallow (3, 4, 5)

// Flags of FileSet::InitFromSelection.
constexpr uint32_t kSetFlagShallow = 1;      // below a selected directory only its own entries
constexpr uint32_t kSetFlagContents = 2;     // a directory named by the path stands for its contents
constexpr uint32_t kSetFlagPathOnly = 4;     // do not look for a file window, use the path
constexpr uint32_t kSetFlagSilentEmpty = 8;  // an empty result fails with 2002, no message

// Directory levels a set walks below its base directory at most. Links,
// junctions or a crafted image can make a directory contain itself; the
// walk then refuses the set instead of running for ever.
constexpr int32_t kMaxSetWalkDepth = 128;

// One directory of a set: its listing (one reference held), the file
// system through which the set sees it, and the entries the set reserved
// there (a vector that does not own them, ordered by name).
struct FileSetGroup {
    DirListingCache* listing;
    FileSystem* fileSystem;
    SortedVector* entries;
    int32_t mode;

    // Takes over the listing reference and the entry vector (not the entries).
    FileSetGroup(FileSystem* groupFileSystem, DirListingCache* groupListing,
                 SortedVector* groupEntries, int32_t groupMode);
    // Ends the holds of its entries, gives the listing back and frees the
    // entry vector (not the entries). The group itself stays for delete.
    void Release();
    // Ends the holds of its entries and empties its list, for a caller that
    // holds the listing already (locked through LockForMode or an update).
    // Real directories are released only when the mode holds directories,
    // since only then were they marked.
    void ReleaseHoldsLocked();
};

// Groups by the path of their listing (paths compared as listings are).
int CompareFileSetGroups(const void* a, const void* b, uint32_t mode);
// A group against a FileNameString path key.
int CompareGroupPathKey(const void* element, const void* key);
// Sets by the root path of their file system, then the path of their first
// listing: the order of an OperationRegistry's fileSets.
int CompareFileSetsByPlace(const void* a, const void* b, uint32_t mode);

struct FileSet {
    // Cursor.
    int32_t groupIndex;
    int32_t entryIndex;
    int32_t firstFileIndex;  // first file of the current group, -1 when none
    int32_t lastFileIndex;   // last file of the current group, -1 when none
    DirListingCache* groupListing;
    SortedVector* groupEntries;

    int32_t mode;            // set mode bits (in_use_marking.h)
    int32_t operationKind;   // OperationKind
    int32_t sourceKind;      // kSource...
    int32_t multiDirectory;  // taken from a window that lists several directories
    int32_t topLevelFiles;
    int32_t topLevelDirectories;
    int32_t allFiles;
    int32_t allDirectories;
    int64_t totalSize;       // sum of the sizes above 0 of all files
    // For a set built from a path: one group per level of the directory
    // path (the parent's listing, the entry of the level below), holding
    // placeholders for the levels that do not exist yet.
    SortedVector pathGroups;
    // Listing of the base directory; non-null exactly while registered.
    DirListingCache* firstListing;
    FileSystem* fileSystem;  // one reference held
    OperationRegistry* registry;
    SortedVector groups;     // FileSetGroup pointers, CompareFileSetGroups
    RcString namePattern;    // "*", or the target-name pattern of a copy

    FileSet();
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // What the user means by a path: the marked entries of the file window
    // that shows it, or the entry or directory contents the path names.
    // filter may be null. Failures show a message and leave task error 1
    // (or 2002 with kSetFlagSilentEmpty).
    int InitFromSelection(const RcString& path, int32_t setMode, int32_t kind,
                          const FileFilter* filter, WindowBase* owner, int32_t wantedWindowId,
                          uint32_t flags);
    // The target side of a copy or move: placeholders (or the existing
    // entries) for every name the source's entries get below targetPath.
    // The mode is always kSetModeWriteOne; flat puts every file into the
    // target directory itself. Failures show a message, task error 1.
    int InitForTarget(const FileSet* source, const RcString& targetPath, int32_t kind, int flat,
                      const RcString& pattern, WindowBase* owner);
    // The one file that path (below the root of fileSystem, taken as it is)
    // names. Failures show a message (except for kind 26) and leave 13002
    // (before the base directory was compared with the running operations),
    // 13001 (after) or 12001 (a missing container file, kinds 7 and 26).
    int InitFromPath(FileSystem* pathFileSystem, const FileNameString& path, int32_t setMode,
                     int32_t kind);

    // Leaves the registry, ends every hold, gives back the listings and the
    // file system. The set is empty afterwards.
    void ReleaseAll();

    void ComputeTotalSize();
    // Creates the missing directories of the base directory from the top
    // down; stops at the first failure with its task error. 1 on success.
    int CreateMissingDirectories();
    DirListingCache* GetFirstListing() const { return firstListing; }
    // No new reference.
    FileSystem* GetFileSystem() const { return fileSystem; }
    // Removes the group after the cursor's group without ending its holds
    // (its directory has just been removed).
    void DropGroupAfterCurrent();
    // The same for the group on this very listing, wherever the cursor
    // stands; nothing when the set has none.
    void DropGroupOf(const DirListingCache* listing);

    int32_t GroupCount() const { return groups.count; }
    FileSetGroup* GroupAt(int32_t index) const {
        return static_cast<FileSetGroup*>(groups.GetAt(index));
    }
    // The group whose listing has this path (as stored), or null.
    FileSetGroup* FindGroup(const FileNameString& listingPath) const;
    // Takes the group out of the set without releasing it; null when out of
    // range. The caller releases and deletes it.
    FileSetGroup* RemoveGroupAt(int32_t index);
    // Re-sorts the groups (after listing paths changed) and puts the cursor
    // back on the group it stood on.
    void SortGroups();
    // 1 when some group's entry list holds this very entry of listing.
    int HoldsEntry(const DirListingCache* listing, const DirEntry* entry) const;

    // Cursor. Directories are skipped by the file-walking operations; each
    // gives the entry it moves to, or null.
    DirEntry* First();
    DirEntry* FirstFile();
    DirEntry* Last();
    DirEntry* LastFile();
    DirEntry* FirstEntry();
    DirEntry* Current() const;
    DirEntry* NextInGroup();
    DirEntry* PrevInGroup();
    DirEntry* NextFile();
    DirEntry* PrevFile();
    // The listing of the group the cursor moved to (its first, respectively
    // last, file current), null past the end or before the start.
    DirListingCache* NextGroup();
    DirListingCache* PrevGroup();
    DirListingCache* CurrentListing() const { return groupListing; }
    // Moves to the entry of that name in the current group; null when absent.
    DirEntry* SeekName(const FileNameString& name);
    // Takes the current entry out of its group (not released, not freed:
    // its hold is now the caller's); gives the entry now at the cursor.
    DirEntry* RemoveCurrent();
    // Takes this very entry of listing out of every group and path group
    // that lists it, like RemoveCurrent (the hold is the caller's); the
    // cursor stays on the entry it stood on, or on the one that moved into
    // the place of a removed current entry. 1 when the set listed it.
    int RemoveEntry(const DirListingCache* listing, const DirEntry* entry);
    // Recomputes the first and last file index of the current group.
    void ScanGroup();

private:
    // Lists a set as being built for its lifetime (file_set_build.cpp).
    struct Construction;
    // Sets that hold entries while they are not in their registry (being
    // built, or ending their holds in ReleaseAll): IsEntryHeldBySet looks
    // at them too. Each Enter is matched by one Leave.
    static void EnterUnlisted(FileSet* set);
    static void LeaveUnlisted(FileSet* set);

    int SelectGroup(int32_t index);
    // Removes and frees the group at index without ending its holds.
    void DropGroupAt(int32_t index);
    // Empties the set (ReleaseAll) and its counts before an attempt.
    void ResetForBuild();
    // Enters the set into its registry (the caller holds the registry lock).
    void Register(DirListingCache* baseListing);
    // Ends a construction: a failure empties the set and shows the message
    // (when show is set and it is not empty) and leaves code; a success
    // computes the total and puts the cursor on the first file. Gives back
    // the caller's reference taken (may be null). 1 on success.
    int Finish(RcString* message, int32_t code, WindowBase* owner, int show, FileSystem* taken);
    // One attempt of a construction; null on success, else the message (an
    // empty text for a silent failure) and *code.
    RcString* BuildFromPath(FileSystem* pathFileSystem, const FileNameString& path,
                            SortedVector* releasable, int32_t* code);
    RcString* BuildForTarget(FileSystem* targetFileSystem, const FileSet* source,
                             const FileNameString& targetDirectory, int flat,
                             SortedVector* releasable);
    RcString* BuildFromSelection(FileSystem* selectionFileSystem, const RcString& inner,
                                 const FileFilter* filter, WindowBase* owner,
                                 int32_t wantedWindowId, uint32_t flags,
                                 SortedVector* releasable, int32_t* code);
    // Path groups for every level of directory (the placeholder of the
    // level below reserved in each level's listing); null or a message.
    RcString* AddPathGroups(const FileNameString& directory, SortedVector* releasable);
    // The start of a set below a directory given by path, under the
    // registry's lock: the busy text, the path groups, the directory's
    // listing (*base, one reference; a placeholder when it is missing)
    // compared with the running operations. *code (may be null) becomes
    // 13001 once that comparison is reached. Null or the message.
    RcString* TakeBaseDirectory(const FileNameString& directory, SortedVector* releasable,
                                DirListingCache** base, int32_t* code);
    // The directories below the first group, level by level.
    RcString* WalkDirectories(const FileFilter* filter, WindowBase* owner, uint32_t flags,
                              SortedVector* releasable, int32_t* code);
    // The groups of a window that lists several directories.
    RcString* TakeSeveralDirectories(int32_t serial, const RcString& shownPath,
                                     const FileFilter* filter, SortedVector* releasable,
                                     ListingListener* sender);
};

// The number of sets being built right now (tree windows open no
// containers meanwhile).
int32_t FileSetsUnderConstruction();
// 1 when a set holds this very entry of listing in one of its groups or
// path groups: a set registered in registry (may be null), or any set
// being built or ending its holds now. Directory entries are held without
// an in-use mark under most modes, so listings ask this before they free
// one.
int IsEntryHeldBySet(const OperationRegistry* registry, const DirListingCache* listing,
                     const DirEntry* entry);

// Target names in the DOS manner. The mapped name of source under pattern;
// returns its length (0: no usable name).
int32_t MapWildcardName(const RcString& pattern, const RcString& source, RcString* out);
// One part (base or extension) mapped.
[[nodiscard]] RcString MapWildcardPart(const RcString& sourcePart, const RcString& patternPart);
// 1 when the pattern may be used as a target pattern, 0 when it holds a
// character that is neither valid in a long name nor '*' or '?'. literal
// (may be null) receives the pattern's literal part.
int CheckTargetPattern(const RcString& pattern, RcString* literal);

// The case mode of the registered file system of the path's container
// part; 1 (case preserved) when none is registered.
int32_t GetCaseModeForPath(const RcString& path);
// The icon id of a root (drive "X:" or container "...:") in titles and trees.
int32_t GetRootIconId(const RcString& rootPath, int large);
// The system's exclamation beep.
void BeepExclamation();

// While a missing container file is opened with kind 7 or 26: 1 suppresses
// the "could not be found" message. Default 0 (the message is shown).
extern int32_t g_QuietMissingContainers;

// Calls into the file windows and the input loop: replaceable entries.
// Defaults: no file window shows any path (sets are taken from paths), nothing to lock, no stop request, messages go to
// g_ShowFsErrorText with button text 1.
struct SelectionWindowView {
    FileSystem* fileSystem;     // the file system it shows (no reference)
    RcString innerPath;         // the path it shows; the set releases it
    int32_t busy;               // 1 while the window works on its listing
    int32_t listsSeveral;       // multi-directory and search-result windows
    int32_t markState;          // -1 while it still reads its directories
    ListingListener* listener;  // skipped when the set marks entries
};
struct FileSetWindowHooks {
    // The window a set is taken from: 1 with *serial, 0 none, -1 the user
    // cancelled the choice.
    int (*findSelectionWindow)(WindowBase* owner, int32_t wantedId, const RcString& path,
                               int32_t* serial);
    // Locks the window by serial id and describes it; 0 when it is gone.
    int (*lockWindow)(int32_t serial, SelectionWindowView* view);
    void (*unlockWindow)(int32_t serial);
    // New non-owning vector of the listings the window shows, first to last.
    SortedVector* (*windowListings)(int32_t serial);
    // New non-owning vector (by name) of the marked entries in listing.
    SortedVector* (*markedEntries)(int32_t serial, DirListingCache* listing);
    void (*activateWindow)(int32_t serial);
    void (*lockInputLoop)();
    void (*releaseInputLoop)();
    // 1 when the owner window's stop flag is set.
    int (*stopRequested)(WindowBase* owner);
    // Shows a refusal (owned by owner when given).
    void (*showMessage)(WindowBase* owner, const RcString& text);
};
extern FileSetWindowHooks g_FileSetWindowHooks;
void ResetFileSetWindowHooks();
