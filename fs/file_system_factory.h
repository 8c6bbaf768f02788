#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "fs/file_system.h"
// Turns a root path into the shared FileSystem that serves it: a registered
// one, a drive, or a container file (archive or disk image) opened inside
// the file system that holds it, its format found by trying the container
// classes in an order chosen by the file's first byte. Around it: opening
// the file systems of several paths, the kind of object a path names, and
// the container registry through which the archive and image classes make
// themselves known.
//
// Root paths: "X:" for a drive; for a container the composite path of the
// container file followed by ':' (C:\dir\a.zip:, C:\a.zip:\in\b.tar:). At
// most 7 colons.

class FileStream;
struct WindowBase;

// The create value of OpenFileSystem: -1 never creates a missing container
// file (probes); any other value is handed to the CreateContainer hook.
constexpr int32_t kCreateNever = -1;
// Most colons a root path may hold.
constexpr int32_t kMaxRootColons = 7;

// The container classes, by number.
enum ContainerClass : int32_t {
    kContainerZip = 0,
    kContainerRar = 1,
    kContainerArj = 2,
    kContainerDiskImage = 3,
    kContainerLha = 4,
    kContainerTar = 5,
    kContainerGzip = 6,
};
constexpr int32_t kContainerClassCount = 7;

// Builds the file system of a container whose file is open in stream
// (positioned at 0). Success: the new object with one reference, owning the
// stream from then on (it keeps the stream's file system as its parent).
// Failure: null with a task error (1 when the file is not of this format);
// the stream stays the caller's and the half-built object is gone.
typedef FileSystem* (*ContainerConstructor)(const RcString& rootPath, FileStream* stream);

// Registers (or with null removes) the constructor of a class. An empty
// slot counts as "not recognised" (task error 1).
void RegisterContainerClass(int32_t classNumber, ContainerConstructor construct);
ContainerConstructor GetContainerClass(int32_t classNumber);
// Empties every slot (tests).
void ResetContainerClasses();

// The classes in the order they are tried for a file that begins with the
// given bytes (head[0] the first byte; bytes 2 and 6 are looked at only
// when head holds 7 or more). Fills order[0..6].
void GetContainerTrialOrder(const uint8_t* head, int32_t headLength,
                            int32_t order[kContainerClassCount]);

// Replaceable calls out of the factory; each entry has a working default, and
// the code that serves one replaces it when it starts.
struct FileSystemFactoryHooks {
    // The SUBST file system of root (a drive "Y:" or a container root on a
    // SUBST drive) onto target (a composite path). Null hook (the default):
    // SUBST drives are treated like other drives (a NativeFileSystem of the
    // letter; a container root is opened as usual). Failure: null with a
    // task error.
    FileSystem* (*openSubst)(const RcString& rootPath, const RcString& target);
    // Makes a new container file for root (the root path of the container
    // that does not exist yet) with the caller's create value; the new file
    // system with one reference, or null with a task error. Default: null
    // with task error 1 (the factory turns 1 into 5001).
    FileSystem* (*createContainer)(const RcString& rootPath, int32_t createValue);
    // Reloads the windows that show a path ("X:" after a disk change).
    // Default: nothing.
    void (*reloadWindowsOfPath)(const RcString& path);
};
extern FileSystemFactoryHooks g_FactoryHooks;
void ResetFactoryHooks();

// The file system of a root path with one reference for the caller, or
// null with a task error (11099 when a refusal was shown).
FileSystem* OpenFileSystem(const RcString& rootPath, int32_t createValue);

// 1 while some task is opening the file system of this root (any case).
int IsRootBeingOpened(const RcString& rootPath);

// OpenFileSystem as a probe (create value -1), except that a drive that is
// neither present nor registered gives null (11002) without a message.
FileSystem* ProbeFileSystem(const RcString& rootPath);

// What a path names.
enum PathKind : int32_t {
    kPathMissing = 0,
    kPathFile = 1,
    kPathDirectory = 2,  // also the root of a drive or container
    kPathUnreachable = 3,  // its file system cannot be opened
};
// Never creates containers, shows no format errors, leaves the task error
// cleared.
int32_t GetPathKind(const RcString& path);

// FileSystem elements by root path; the comparator of the vectors below.
int CompareFileSystemsByRoot(const void* a, const void* b, uint32_t mode);

// paths: a vector of RcString* composite paths. Opens the file system of
// each path's container part and rewrites the path as that file system's
// root followed by its inner part; re-sorts the paths. Returns a new vector
// of the distinct file systems (one reference each, sorted by root), or
// null after text 162 was shown to owner (everything opened is released).
SortedVector* OpenFileSystemsOfPaths(SortedVector* paths, WindowBase* owner);
// Locks and releases (with unlock) each file system from the last, then
// frees the vector. Null is ignored.
void ReleaseFileSystemVector(SortedVector* fileSystems);

// 0 to 25 for the drive of a path whose file system opens and is not
// watched (removable, network, CD-ROM); -1 otherwise. Task error cleared.
int32_t DriveIndexOfPath(const RcString& path);
// After a disk change: when path lies on the drive of driveIndex, opens the
// drive, reloads its windows, then opens the path's file system; otherwise
// a plain OpenFileSystem. Task error cleared in both cases.
FileSystem* OpenFileSystemAfterDiskChange(const RcString& path, int32_t driveIndex,
                                          int32_t createValue);
// Walks the container parts from the innermost outwards; the first that is
// a disk image has its file name replaced by the next numbered name (the
// rest of the path kept). Unchanged when no image is met or a container
// part cannot be opened. New string.
[[nodiscard]] RcString RedirectToNumberedContainer(const RcString& path);
