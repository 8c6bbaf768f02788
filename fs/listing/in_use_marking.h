#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// In-use marks of directory entries and the conflicts between running
// operations. Every running operation works on a FileSet; its entries carry
// an in-use count in the shared listings (0 free, n shared readers, -1 held
// exclusively) and the set stands in its file system's OperationRegistry.
// A new set is checked against both before it is accepted; a refusal is a
// message text naming the entry and the operation in the way.
//
// The DirListingCache members ReserveEntries, ReleaseEntry, ReleaseEntries
// and ClearMissing (declared in fs/listing/dir_listing_cache.h) are defined in
// in_use_marking.cpp. ReserveEntries changes the requested vector in place:
// a new placeholder is replaced by the listing's entry of that name or
// enters the listing; a releasable entry is taken out (a placeholder then
// deleted). After a refusal nothing is marked and the request's new
// placeholders are deleted and taken out, so the vector holds only entries
// of the listing.
//
// Message results are new strings (NewStringCopy); the caller shows them
// and frees them with DeleteString. Null means no conflict.

class FileSystem;
struct DirEntry;
struct DirListingCache;
struct FileSet;
struct OperationRegistry;

// Bits of a set's mode word.
constexpr int32_t kSetModeChanges = 1;           // changes entries of the directory
constexpr int32_t kSetModeHoldsDirectories = 2;  // creates, removes or holds directories
constexpr int32_t kSetModeReadsOnly = 4;         // reads its files only (shared hold)
constexpr int32_t kSetModeUsesDirectory = 8;     // only looks into the directory

// The modes in use.
constexpr int32_t kSetModeWriteOne = 9;  // a stream for writing, a temporary file, a new directory
constexpr int32_t kSetModeRead = 12;     // a stream for reading, viewer, print, compare, find
constexpr int32_t kSetModeDelete = 3;    // delete, move source, an image written by a disk copy

// In-use counts of a DirEntry besides the shared reader count n > 0.
constexpr int32_t kEntryFree = 0;
constexpr int32_t kEntryHeldExclusively = -1;

// The kind word of a set: which operation runs, named in conflict messages.
enum OperationKind : int32_t {
    kOpCopyMove = 1,
    kOpFileOperation = 2,
    kOpDelete = 3,          // also the disk copy writing an image file
    kOpDataFile = 4,        // configuration, icon cache, stub data; new containers
    kOpEditor = 5,
    kOpViewer = 6,
    kOpOpenContainer = 7,   // opening a container; ZIP container streams
    kOpArjContainer = 8,
    kOpDiskImage = 9,
    kOpTemporaryFile = 10,  // temporary files, local copies of container members
    kOpRename = 11,
    kOpAttributes = 12,
    kOpDateTime = 13,
    kOpPrint = 14,
    kOpCompare = 15,
    kOpCreateDirectory = 16,  // also shortcuts
    kOpSpanWriteDisks = 17,
    kOpSpanWriteVolume = 18,
    kOpJoinReadVolume = 19,
    kOpJoinWrite = 20,
    kOpFind = 21,
    kOpRarContainer = 22,
    kOpLhaContainer = 23,
    kOpTarContainer = 24,
    kOpGzipContainer = 25,
    kOpProbeContainer = 26,  // a container probed without being created; silent
};

// Viewers and containers open as file systems: their holds can be given up
// when another operation needs the file (kinds 6-9 and 22-26).
bool IsReleasableKind(int32_t kind);

// The text of a kind: one of texts 673-698, the default 698 for kinds
// outside 1-26. A static text (no reference to release).
const RcString& DescribeOperationKind(int32_t kind);

// Width in pixels to which paths in conflict messages are shortened.
constexpr int32_t kConflictPathWidth = 360;

// Messages are texts of the text table and paths, joined. *message is an
// initialised string; paths are shortened to kConflictPathWidth.
void AppendMessageText(RcString* message, int textId);
void AppendMessagePath(RcString* message, const RcString& path);
// A new message: text firstId, the shortened path, text lastId.
RcString* NewPathMessage(int firstId, const RcString& path, int lastId);

// The full path of an entry of listing as viewer sees it: its root path,
// the listing's path, '\', the name. Works for placeholders that are not
// in the listing yet and takes no lock.
[[nodiscard]] RcString EntryFullPath(const DirListingCache* listing, const DirEntry* entry,
                                     FileSystem* viewer);
// The index of this very pointer in the vector by a plain scan (no
// comparator, so entries whose sort key changed are still found); -1.
int32_t FindPointerIndex(const SortedVector* vector, const void* element);

// Null, or a new message naming the running operation whose set collides
// with path used with mode. path is as the listings spell it (storage
// form). With releasable non-null, collisions with a set that only reads
// one releasable entry add that entry's full path to the list (an RcString
// vector, no duplicates) instead of giving a message.
RcString* FindOperationConflict(OperationRegistry* registry, const FileNameString& path,
                                int32_t mode, SortedVector* releasable);

// The message for an entry that cannot be taken. inUse 0: an entry of the
// other type (file/directory) of that name is in the way; inUse 1: a
// running set holds it. With releasableOut non-null and only releasable
// holders of a shared hold, the result is the entry's full path on the
// target file system and *releasableOut becomes 1.
RcString* DescribeConflict(DirListingCache* listing, DirEntry* entry, int inUse,
                           FileSystem* fileSystem, int* releasableOut);

// The message for a directory that cannot be listed because a running
// operation holds it (for example one that is creating it).
RcString* DescribeDirectoryInUse(FileSystem* fileSystem, const FileNameString& path);

// A list for the releasable holds a set meets (owning RcString elements).
[[nodiscard]] SortedVector* NewReleasableList();
// Frees the list and its strings; null is ignored.
void DeleteReleasableList(SortedVector* list);

// Asks whoever keeps the containers named by paths (an RcString vector of
// container file paths, without the final ':') to let them go, waits a
// little, and gives the first container root ("path:") that is still open,
// or the empty text. Frees the list and its strings.
[[nodiscard]] RcString ReleasePathsForOperation(SortedVector* paths);

// Calls into the code that keeps containers open (windows, dialogs,
// viewers): replaceable entries whose defaults do nothing; while none is
// replaced nobody holds a container that could be asked.
struct ContainerReleaseHooks {
    // root is the container's root path ("C:\a.zip:"). Each asks its
    // holders to let go of it; the holders may close later, in their tasks.
    void (*releasePathInFileWindows)(const RcString& root);
    void (*releasePathInTreeWindows)(const RcString& root);
    void (*releasePathInFileDialogs)(const RcString& root);
    void (*closeViewersOfPath)(const RcString& root);
};
extern ContainerReleaseHooks g_ContainerReleaseHooks;
void ResetContainerReleaseHooks();
