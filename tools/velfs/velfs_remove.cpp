// velfs rm, mkdir and rmdir: the file system's delete and directory
// operations, with the listings told about every change.
#include <windows.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_system.h"
#include "tools/velfs/velfs.h"

namespace {

// Removes files and directory trees and creates directories, one operand after another. The
// commands pass a step to VelfsForEachPath, which opens the path; the step checks the kind of
// entry and then calls the file system. Those changes run under the file system's lock, with the
// task error cleared before and taken before unlocking, because it is the one sign of failure that
// is looked at. Trees are emptied from the bottom up and end in the same removal that rmdir uses,
// while missing parents are made from the top down.
int RemoveEmptyDirectory(const char* command, FileSystem* fileSystem, const FileNameString& inner,
                         const RcString& shown) {
    fileSystem->Lock();
    SetTaskError(kErrNone);
    fileSystem->RemoveDirectoryAndNotify(inner, nullptr);
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    if (error != kErrNone) return VelfsFail(command, shown.CStr(), nullptr, error);
    return kVelfsOk;
}

// Climbs until a parent exists and creates on the way back. With -p, W:\a\b\c where only W:\a
// exists first calls itself for W:\a\b, which is created there, and then creates c. The climb ends
// at the root at the latest, since an empty inner path counts as a directory. Without -p a missing
// parent is an error, and so is a directory that exists already.
int MakeDirectory(const char* command, VelfsPath& path, int parents) {
    const int32_t kind = path.Stat(nullptr);
    if (kind == kVelfsDirectory) {
        return parents ? kVelfsOk : VelfsFail(command, path.full.CStr(), nullptr, kErrDirectoryExists);
    }
    if (kind == kVelfsFile) return VelfsFail(command, path.full.CStr(), "is a file", 0);
    RcString parent = GetDirPart(path.full);
    VelfsPath above;
    int result = kVelfsOk;
    if (!above.OpenCanonical(command, parent)) {
        result = kVelfsFailed;
    } else if (above.Stat(nullptr) != kVelfsDirectory) {
        result = parents ? MakeDirectory(command, above, parents)
                         : VelfsFail(command, parent.CStr(), nullptr, kErrEntryNotFound);
    }
    parent.Release();
    if (result != kVelfsOk) return result;
    return VelfsCreateDirectory(command, path);
}

int RemovePath(const VelfsArgs& args, VelfsPath& path) {
    // A missing path passes this check as well and is reported by VelfsRemoveTree.
    if (path.Stat(nullptr) == kVelfsDirectory && !args.Has('r')) {
        return VelfsFail(args.command, path.full.CStr(), "is a directory (use -r)", 0);
    }
    return VelfsRemoveTree(args.command, path.fileSystem, path.inner, path.full, 0);
}

int MakeDirectoryPath(const VelfsArgs& args, VelfsPath& path) { return MakeDirectory(args.command, path, args.Has('p')); }

int RemoveDirectoryPath(const VelfsArgs& args, VelfsPath& path) {
    const int32_t kind = path.Stat(nullptr);
    if (kind == kVelfsFile) return VelfsFail(args.command, path.full.CStr(), "not a directory", 0);
    if (kind == kVelfsMissing) return VelfsFail(args.command, path.full.CStr(), nullptr, kErrEntryNotFound);
    // Needs its own check, because a root passes the two above: its kind is a directory.
    if (path.inner.IsEmpty()) return VelfsFail(args.command, path.full.CStr(), "a root cannot be removed", 0);
    return RemoveEmptyDirectory(args.command, path.fileSystem, path.inner, path.full);
}

}  // namespace

// inner and shown must name the same entry: the file system works on the first, while reports and
// the reading of the directory use the second. A child that fails does not stop its siblings, but
// the directory around it is then kept and the failure passes up through the levels.
int VelfsRemoveTree(const char* command, FileSystem* fileSystem, const FileNameString& inner,
                    const RcString& shown, int depth) {
    // Bounds the recursion before anything is looked up; depth counts from 0, so kVelfsMaxDepth
    // itself is still allowed.
    if (depth > kVelfsMaxDepth) return VelfsFail(command, shown.CStr(), "too many directory levels", 0);
    const int32_t kind = VelfsKindOf(fileSystem, inner, nullptr);
    if (kind == kVelfsMissing) return VelfsFail(command, shown.CStr(), nullptr, kErrEntryNotFound);
    if (kind == kVelfsFile) {
        fileSystem->Lock();
        SetTaskError(kErrNone);
        fileSystem->DeleteFileUpdateTree(inner, 0);
        const int32_t error = TakeTaskError(1);
        fileSystem->Unlock();
        if (error != kErrNone) return VelfsFail(command, shown.CStr(), nullptr, error);
        return kVelfsOk;
    }
    if (inner.IsEmpty()) return VelfsFail(command, shown.CStr(), "a root cannot be removed", 0);

    VelfsPath directory;
    if (!directory.OpenCanonical(command, shown)) return kVelfsFailed;
    SortedVector names;
    SortedVector isDirectory;
    if (!ReadVelfsDirectory(directory, &names, &isDirectory)) {
        // The vectors were initialised even though the reading failed, so they are freed on this
        // way too.
        FreeVelfsDirectory(&names, &isDirectory);
        return VelfsFail(command, shown.CStr(), nullptr, TakeTaskError(1));
    }
    // The names are copies, so the second reference can go before the deleting starts; otherwise
    // one more would stay open for each level of the recursion.
    directory.Close();
    int result = kVelfsOk;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const RcString* name = static_cast<const RcString*>(names.GetAt(i));
        FileNameString withSeparator = FileNameString::Join(inner, "\\");
        // For inner \a and the name b this gives \a\b, as childShown turns W:\a into W:\a\b.
        FileNameString child = FileNameString::Join(withSeparator, *name);
        RcString childShown = JoinPath(shown, name->CStr());
        if (VelfsRemoveTree(command, fileSystem, child, childShown, depth + 1) != kVelfsOk) result = kVelfsFailed;
        childShown.Release();
        child.Release();
        withSeparator.Release();
    }
    FreeVelfsDirectory(&names, &isDirectory);
    // Something is still inside, and the failing child has ended with its own result, so removing
    // the directory is not tried.
    if (result != kVelfsOk) return result;
    return RemoveEmptyDirectory(command, fileSystem, inner, shown);
}

// The path must be open, as its file system is used unchecked. Parents are not made here;
// MakeDirectory sees to them first.
int VelfsCreateDirectory(const char* command, VelfsPath& directory) {
    directory.fileSystem->Lock();
    SetTaskError(kErrNone);
    directory.fileSystem->CreateDirectoryAndNotify(directory.inner, 0);
    const int32_t error = TakeTaskError(1);
    directory.fileSystem->Unlock();
    if (error != kErrNone) return VelfsFail(command, directory.full.CStr(), nullptr, error);
    return kVelfsOk;
}

int VelfsRemove(const VelfsArgs& args) { return VelfsForEachPath(args, RemovePath); }

int VelfsMakeDirectory(const VelfsArgs& args) { return VelfsForEachPath(args, MakeDirectoryPath); }

int VelfsRemoveDirectory(const VelfsArgs& args) { return VelfsForEachPath(args, RemoveDirectoryPath); }
