/*
 * Presents a folder on another file system, or a container file below that folder, as a file
 * system of its own under a SUBST root. Create opens the target and takes over its traits; from
 * then on path calls put targetPrefix_ in front of the path, while calls on handles and listings
 * go to the target unchanged. Lock and Unlock act on the target's lock and keep the task's path
 * alias in step with it. After a folder rename on the target, the rebase functions rewrite the
 * prefix and the alias. The forwarding methods use target_ without a test, so they need a
 * successful Create first.
 */
#include "fs/drives/subst_file_system.h"

#include "foundation/text/char_tables.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"
#include "fs/file_system_factory.h"

namespace {

constexpr int kTextArrow = 772;
constexpr int kTextMarkWatched = 828;
constexpr int kTextMarkNetwork = 829;
constexpr int kTextMarkOther = 830;
constexpr int kTextDescribeHead = 831;
constexpr int kTextDescribeStandsFor = 832;
constexpr int kTextDescribeTail = 833;

// The first character of a network drive's display name.
constexpr char kNetworkMark = 34;
// A display name of only the kind mark and "X:" knows no free space.
constexpr int32_t kBareDisplayLength = 3;
// The free-space figure ends at the first blank this far past the root.
constexpr int32_t kFigureMinimumLength = 8;

// NormalizePath uses this as the number of components in the prefix: "\WORK\SRC" gives 2, an empty
// prefix 0.
int32_t CountBackslashes(const RcString& text) {
    int32_t count = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (text.CStr()[i] == '\\') ++count;
    }
    return count;
}

// The target's free-space figure out of its display name, or empty.
RcString FreeSpacePart(FileSystem* target) {
    RcString part;
    // A target with a kind bit other than these two gives no figure. The SUBST bit is let through,
    // so a SUBST drive on top of another still shows one.
    if (target->GetKind() & ~(kFsKindSubst | kFsKindDiskImage)) {
        part.InitCStr("");
        return part;
    }
    RcString name = target->GetDisplayName();
    // Skips the one-character kind mark and the root. With root "C:" start is 3, and a name that
    // ends there has no figure.
    const int32_t start = 1 + target->RootPath().GetLength();
    if (name.GetLength() <= kBareDisplayLength || start >= name.GetLength()) {
        part.InitCStr("");
    } else {
        // The figure may itself contain blanks, so the search for its end starts further on: for
        // root "C:" at position 11, and blanks at 3 to 10 stay part of it. Without a later blank
        // the figure runs to the end of the name.
        int32_t end = name.Find(start + kFigureMinimumLength, ' ');
        if (end < 0) end = name.GetLength();
        part = name.Mid(start, end - start);
    }
    name.Release();
    return part;
}

// Runs call with path put below the prefix.
template <typename Call>
auto WithPrefix(const FileNameString& prefix, const FileNameString& path, Call call) -> decltype(call(path)) {
    // The joined path lives only until the call returns, so the result is kept in a variable while
    // the path is released. Because of that variable the helper can't take calls that return void;
    // DropListing and SetSubdirState join and release by hand instead.
    FileNameString full = FileNameString::Join(prefix, static_cast<const RcString&>(path));
    auto result = call(full);
    full.Release();
    return result;
}

FileSystem* OpenSubstHook(const RcString& rootPath, const RcString& target) {
    return SubstFileSystem::Create(rootPath, target);
}

}  // namespace

// Leaves an object without a target; Create supplies target_ and the final prefix, whose case mode
// is still undecided here.
SubstFileSystem::SubstFileSystem(const RcString& rootPath, const RcString& target)
    : FileSystem(rootPath), target_(nullptr), pathAlias_(0), holdsTargetLock_(0) {
    targetPrefix_.InitCStr("", kCaseUndecided);
    targetContainerPart_.InitCStr("");
    const char letter = static_cast<char>(ToUpperChar(static_cast<uint8_t>(rootPath.CStr()[0])));
    // The low byte holds the drive letter in upper case, the bits above it the length of the
    // target path. For "d:" standing for "C:\WORK" (7 characters) that is 68 + 7 * 256 = 1860.
    // RebaseAfterRename relies on this layout when the length changes.
    pathAlias_ = static_cast<int32_t>(static_cast<uint8_t>(letter)) + target.GetLength() * 256;
    kind_ = kFsKindSubst;
}

// target_ is still null when Create failed to open the target; then there is only the prefix and
// the container part to release.
SubstFileSystem::~SubstFileSystem() {
    if (target_ != nullptr) {
        // The last release keeps the lock; the target's lock must still be
        // given back, or its drive would stay locked for everyone else.
        if (holdsTargetLock_) {
            // Unlock will not run for this object any more, so its flag and the task's alias are
            // cleared here, before the target is let go.
            holdsTargetLock_ = 0;
            SetTaskPathAlias(0);
            target_->Release(1);
        } else {
            target_->Release(0);
        }
        target_ = nullptr;
    }
    targetPrefix_.Release();
    targetContainerPart_.Release();
}

// Returns null with the task error set when the target can't be opened. On success the new object
// holds the opened target until its destructor releases it.
SubstFileSystem* SubstFileSystem::Create(const RcString& rootPath, const RcString& target) {
    SubstFileSystem* fileSystem = new SubstFileSystem(rootPath, target);
    AutoString prefix;
    // A root of two characters is the drive itself: the target "C:\WORK" is split into the part
    // that OpenFileSystem gets and the inner part that becomes the prefix. A longer root such as
    // "D:\A.ZIP" keeps its tail "\A.ZIP", giving "C:\WORK\A.ZIP" to open, and no prefix is set.
    if (rootPath.GetLength() == 2) {
        fileSystem->targetContainerPart_.Release();
        fileSystem->targetContainerPart_ = GetContainerPart(target);
        prefix.Reset(GetInnerPart(target));
    } else {
        // A container file on the SUBST drive, opened through its real path.
        RcString rest = rootPath.Mid(2, rootPath.GetLength() - 2);
        fileSystem->targetContainerPart_.Release();
        fileSystem->targetContainerPart_ = ConcatStr(target, rest);
        rest.Release();
    }
    // A probe through the letter must not make a missing container file:
    // the hook carries no create value, so a container is only opened.
    const int32_t createValue = rootPath.GetLength() == 2 ? 0 : kCreateNever;
    // Clears an older error, so that the one taken after a failed open can't be left over from
    // earlier work.
    SetTaskError(kErrNone);
    FileSystem* opened = OpenFileSystem(fileSystem->targetContainerPart_, createValue);
    if (opened == nullptr) {
        // The error is taken before the half-built object is released and set again afterwards, so
        // nothing done during the release can replace it. A failure that left no error is reported
        // as an inaccessible drive.
        int32_t error = TakeTaskError(1);
        if (error == kErrNone) error = kErrDriveInaccessible;
        fileSystem->Release(0);
        SetTaskError(error);
        return nullptr;
    }
    fileSystem->target_ = opened;
    // These traits are copied once, at opening, into the object's own fields; they don't follow
    // later changes in the target.
    fileSystem->caseMode_ = opened->GetCaseMode();
    fileSystem->shortNamesOnly_ = opened->IsShortNamesOnly();
    fileSystem->compressionKind_ = opened->GetCompressionKind();
    fileSystem->listingPolicy_ = opened->GetListingPolicy();
    fileSystem->targetPrefix_.Release();
    // The prefix gets the target's case mode, which is known only now. RebaseAfterRename compares
    // names by that mode.
    fileSystem->targetPrefix_.Init(prefix, opened->GetCaseMode());
    // The target's kind bits stay visible beside the SUBST bit, so a test for one of them also
    // holds for the SUBST drive.
    fileSystem->kind_ = opened->GetKind() | kFsKindSubst;
    return fileSystem;
}

// Turns a path below the SUBST root into a path on the target. The result is a new string that the
// caller must release.
FileNameString SubstFileSystem::Prefixed(const FileNameString& path) const {
    return FileNameString::Join(targetPrefix_, static_cast<const RcString&>(path));
}

// This and the next three operations fail on purpose, each with its own error, and never reach the
// target. Directories are created, removed and renamed through the AndNotify methods and read
// through GetListing, which the target carries out itself.
int SubstFileSystem::CreateDirectory(const FileNameString&) {
    SetTaskError(kErrCreateDirectoryFailed);
    return 0;
}

int SubstFileSystem::RemoveDirectory(const FileNameString&) {
    SetTaskError(kErrRemoveDirectoryFailed);
    return 0;
}

int SubstFileSystem::RenameEntry(const FileNameString&, const FileNameString&, const FileNameString&) {
    SetTaskError(kErrMoveFailed);
    return 0;
}

SortedVector* SubstFileSystem::ReadDirectory(const FileNameString&) {
    SetTaskError(kErrDirectoryUnreadable);
    return nullptr;
}

// Listings handed out here are the target's own objects, so they go back to it without any change
// to a path.
int SubstFileSystem::RefreshListing(DirListingCache* listing) { return target_->RefreshListing(listing); }

void SubstFileSystem::BeginBusy() { target_->BeginBusy(); }

void SubstFileSystem::EndBusy() { target_->EndBusy(); }

// The target normalizes the full path, and the prefix is then cut off again so that the caller
// gets a path below the SUBST root.
FileNameString SubstFileSystem::NormalizePath(const FileNameString& path, int allowMissing, int mapped) {
    FileNameString full = Prefixed(path);
    FileNameString normal = target_->NormalizePath(full, allowMissing, mapped);
    full.Release();
    // Skip the prefix's components as the target spells them.
    int32_t skip = CountBackslashes(targetPrefix_);
    // Components are counted because the normalized prefix may differ in length from
    // targetPrefix_. With prefix "\WORK\SRC" and result "\Work\Src\Main.c", the backslashes at 0
    // and 5 use up the count of 2 and the one at 9 sets the cut, leaving "\Main.c". If no further
    // backslash follows, cut stays at the end and the result is empty.
    int32_t cut = normal.GetLength();
    for (int32_t i = 0; i < normal.GetLength(); ++i) {
        if (normal.CStr()[i] != '\\') continue;
        if (skip == 0) {
            cut = i;
            break;
        }
        --skip;
    }
    FileNameString below = GetFileNameSubstring(normal, cut, normal.GetLength() - cut);
    normal.Release();
    return below;
}

int SubstFileSystem::IsListingCached(const FileNameString& path) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->IsListingCached(full); });
}

OperationRegistry* SubstFileSystem::GetOperationRegistry() { return target_->GetOperationRegistry(); }

int SubstFileSystem::IsPlainArchive() { return target_->IsPlainArchive(); }

RcString SubstFileSystem::GetLocalCopyPath(const FileNameString& path) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->GetLocalCopyPath(full); });
}

DirListingCache* SubstFileSystem::GetListing(const FileNameString& path, int refresh) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->GetListing(full, refresh); });
}

DirListingCache* SubstFileSystem::GetListingOrPlaceholder(const FileNameString& path, int refresh) {
    return WithPrefix(targetPrefix_, path, [&](const FileNameString& full) {
        return target_->GetListingOrPlaceholder(full, refresh);
    });
}

void SubstFileSystem::ReleaseLockedListing(DirListingCache* listing) { target_->ReleaseLockedListing(listing); }

// Joined by hand, as the target's call returns nothing that WithPrefix could keep.
void SubstFileSystem::DropListing(const FileNameString& path) {
    FileNameString full = Prefixed(path);
    target_->DropListing(full);
    full.Release();
}

void SubstFileSystem::ReleaseListing(DirListingCache* listing) { target_->ReleaseListing(listing); }

int SubstFileSystem::CreateDirectoryAndNotify(const FileNameString& path, uint32_t attributes) {
    return WithPrefix(targetPrefix_, path, [&](const FileNameString& full) {
        return target_->CreateDirectoryAndNotify(full, attributes);
    });
}

int SubstFileSystem::RemoveDirectoryAndNotify(const FileNameString& path, FileSet* fileSet) {
    return WithPrefix(targetPrefix_, path, [&](const FileNameString& full) {
        return target_->RemoveDirectoryAndNotify(full, fileSet);
    });
}

int SubstFileSystem::RenameEntryAndNotify(const FileNameString& directory, const FileNameString& oldName,
                                          const FileNameString& newName, int ignored, FileSet* fileSet) {
    // Only the directory is a path and gets the prefix; the old and new names are passed as they
    // are.
    return WithPrefix(targetPrefix_, directory, [&](const FileNameString& full) {
        return target_->RenameEntryAndNotify(full, oldName, newName, ignored, fileSet);
    });
}

RcString* SubstFileSystem::ReleaseSubtree(const FileNameString& path, SortedVector* closedWindows,
                                          int floppyReservation) {
    return WithPrefix(targetPrefix_, path, [&](const FileNameString& full) {
        return target_->ReleaseSubtree(full, closedWindows, floppyReservation);
    });
}

void SubstFileSystem::InvalidateVolumeInfo() { target_->InvalidateVolumeInfo(); }

// Builds the mark, the root, the free-space figure if there is one, the arrow text and the real
// path. The watched mark takes precedence, and the target's name is looked at for the network mark
// only when the drive isn't watched.
RcString SubstFileSystem::GetDisplayName() {
    RcString space = FreeSpacePart(target_);
    int mark = kTextMarkOther;
    if (IsWatched()) {
        mark = kTextMarkWatched;
    } else {
        RcString targetName = target_->GetDisplayName();
        if (targetName.GetLength() > 0 && targetName.CStr()[0] == kNetworkMark) mark = kTextMarkNetwork;
        targetName.Release();
    }
    RcString text;
    text.InitCopy(GetText(mark));
    AppendStr(text, rootPath_);
    AppendStr(text, space);
    AppendStr(text, GetText(kTextArrow));
    AppendStr(text, targetContainerPart_);
    AppendStr(text, targetPrefix_);
    space.Release();
    return text;
}

// Goes one level down only: the result is a path on the target file system, and the target is not
// asked to map it further.
FileNameString SubstFileSystem::MapToStoragePath(const FileNameString& path) { return Prefixed(path); }

// Gives the real location of the folder, the target's root path followed by the prefix, and not
// the SUBST root held in rootPath_.
RcString SubstFileSystem::GetRootPath() {
    RcString root = target_->GetRootPath();
    RcString full = ConcatStr(root, targetPrefix_);
    root.Release();
    return full;
}

FileSystem* SubstFileSystem::GetTargetFileSystem() { return target_; }

RcString* SubstFileSystem::GetBusyText() { return target_->GetBusyText(); }

void SubstFileSystem::SetErrorReportMode(int32_t mode) { target_->SetErrorReportMode(mode); }

int32_t SubstFileSystem::GetErrorReportMode() { return target_->GetErrorReportMode(); }

void SubstFileSystem::Lock() {
    // The target's lock comes first, since taking it may wait; the flag and the alias are set only
    // once this task holds it.
    target_->Lock();
    holdsTargetLock_ = 1;
    SetTaskPathAlias(pathAlias_);
}

void SubstFileSystem::Unlock() {
    // Reverse order of Lock. The flag must be cleared while the lock is still held, or it could
    // wipe out the flag of a task that took the lock in between.
    SetTaskPathAlias(0);
    holdsTargetLock_ = 0;
    target_->Unlock();
}

int SubstFileSystem::IsLocked() { return target_->IsLocked(); }

int SubstFileSystem::IsLockWaitedFor() { return target_->IsLockWaitedFor(); }

// The handle comes from the target, which is why the calls that take a handle need no translation.
FileHandle SubstFileSystem::OpenFile(const FileNameString& path, int mode) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->OpenFile(full, mode); });
}

int SubstFileSystem::CloseFile(FileHandle handle, int ignored) { return target_->CloseFile(handle, ignored); }

int32_t SubstFileSystem::ReadFile(FileHandle handle, void* buffer, int32_t count) {
    return target_->ReadFile(handle, buffer, count);
}

int32_t SubstFileSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count) {
    return target_->WriteFile(handle, buffer, count);
}

int64_t SubstFileSystem::GetFileSize(FileHandle handle) { return target_->GetFileSize(handle); }

int64_t SubstFileSystem::GetFilePosition(FileHandle handle) { return target_->GetFilePosition(handle); }

int64_t SubstFileSystem::SetFilePosition(FileHandle handle, int64_t position) {
    return target_->SetFilePosition(handle, position);
}

int64_t SubstFileSystem::SetEndOfFile(FileHandle handle, int64_t size) {
    return target_->SetEndOfFile(handle, size);
}

int SubstFileSystem::GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                                  DateTime* lastAccess) {
    return target_->GetFileTimes(handle, creation, lastWrite, lastAccess);
}

int SubstFileSystem::SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                                  const DateTime* lastAccess) {
    return target_->SetFileTimes(handle, creation, lastWrite, lastAccess);
}

// The handle is the target's already, but the path is still one below the SUBST root and needs the
// prefix.
FileHandle SubstFileSystem::ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                                       int32_t attributes) {
    FileNameString full = Prefixed(path);
    FileHandle reopened = target_->ReopenFile(handle, full, mode, attributes);
    full.Release();
    return reopened;
}

int32_t SubstFileSystem::GetAttributes(const FileNameString& path) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->GetAttributes(full); });
}

int32_t SubstFileSystem::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    return WithPrefix(targetPrefix_, path, [&](const FileNameString& full) {
        return target_->SetAttributes(full, attributes, hint);
    });
}

int SubstFileSystem::DeleteFile(const FileNameString& path, int recycle) {
    return WithPrefix(targetPrefix_, path, [&](const FileNameString& full) {
        // Goes to the target's UpdateTree variant and not to its DeleteFile; RenameFile and
        // MoveEntry below do the same with their counterparts.
        return target_->DeleteFileUpdateTree(full, recycle);
    });
}

int SubstFileSystem::RenameFile(const FileNameString& directory, const FileNameString& oldName,
                                const FileNameString& newName) {
    return WithPrefix(targetPrefix_, directory, [&](const FileNameString& full) {
        return target_->RenameEntryUpdateTree(full, oldName, newName);
    });
}

int SubstFileSystem::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    // Both paths get the same prefix, so a move through this method stays on the one target.
    FileNameString fullOld = Prefixed(oldPath);
    FileNameString fullNew = Prefixed(newPath);
    int moved = target_->MoveEntryUpdateTree(fullOld, fullNew);
    fullNew.Release();
    fullOld.Release();
    return moved;
}

uint64_t SubstFileSystem::GetSpace(int which) { return target_->GetSpace(which); }

DirEntry* SubstFileSystem::GetEntry(const FileNameString& path) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->GetEntry(full); });
}

int SubstFileSystem::HasSubdirsUncached(const FileNameString& path) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->HasSubdirsUncached(full); });
}

int SubstFileSystem::WantsSubdirState() { return target_->WantsSubdirState(); }

int SubstFileSystem::HasSubdirs(const FileNameString& path) {
    return WithPrefix(targetPrefix_, path,
                      [&](const FileNameString& full) { return target_->HasSubdirs(full); });
}

void SubstFileSystem::SetSubdirState(const FileNameString& path, int state) {
    FileNameString full = Prefixed(path);
    target_->SetSubdirState(full, state);
    full.Release();
}

// Says what the SUBST root stands for, with both paths limited to the message width, and then adds
// the target's own description.
RcString SubstFileSystem::GetDescription() {
    RcString text = FramePathText(kTextDescribeHead, rootPath_, kTextDescribeStandsFor, kFsMessagePathWidth);
    RcString targetPath = ConcatStr(targetContainerPart_, targetPrefix_);
    AppendShortenedPath(text, targetPath, kFsMessagePathWidth);
    targetPath.Release();
    AppendStr(text, GetText(kTextDescribeTail));
    RcString described = target_->GetDescription();
    AppendStr(text, described);
    described.Release();
    return text;
}

int SubstFileSystem::SetVolumeLabel(const RcString& label) { return target_->SetVolumeLabel(label); }

RcString SubstFileSystem::GetVolumeLabel() { return target_->GetVolumeLabel(); }

// Adjusts the prefix when the folder it names, or a folder above it, was renamed on the target.
// With root "C:", "C:\WORK" renamed to "C:\JOBS1" turns the prefix "\WORK\SRC" into "\JOBS1\SRC".
// Other renames leave the object untouched.
void SubstFileSystem::RebaseAfterRename(const RcString& root, const RcString& oldPath, const RcString& newPath) {
    if (lstrcmpiA(targetContainerPart_.CStr(), root.CStr()) != 0) return;
    const int32_t rootLength = root.GetLength();
    // Both paths must reach below the root, which also keeps the inner names from being empty.
    if (oldPath.GetLength() <= rootLength || newPath.GetLength() <= rootLength) return;
    RcString oldInner = oldPath.Mid(rootLength, oldPath.GetLength() - rootLength);
    FileNameString oldName;
    oldName.Init(oldInner, targetPrefix_.caseMode);
    oldInner.Release();
    const int32_t oldLength = oldName.GetLength();
    const int32_t prefixLength = targetPrefix_.GetLength();
    // The old name must end at a component boundary of the prefix: "\WORK" fits "\WORK" and
    // "\WORK\SRC" but not "\WORKER". The length is tested first, so the character at oldLength is
    // read only inside the prefix.
    bool matches = prefixLength >= oldLength &&
                   (prefixLength == oldLength || targetPrefix_.CStr()[oldLength] == '\\');
    if (matches) {
        FileNameString head = GetFileNameSubstring(targetPrefix_, 0, oldLength);
        matches = FileNameString::Equals(head, oldName);
        head.Release();
    }
    oldName.Release();
    if (!matches) return;
    RcString newInner = newPath.Mid(rootLength, newPath.GetLength() - rootLength);
    FileNameString newName;
    newName.Init(newInner, targetPrefix_.caseMode);
    newInner.Release();
    // The part of the prefix below the renamed folder, with its leading backslash; empty when the
    // prefix names that folder itself.
    FileNameString below = GetFileNameSubstring(targetPrefix_, oldLength, prefixLength - oldLength);
    FileNameString rebased = FileNameString::Join(newName, static_cast<const RcString&>(below));
    below.Release();
    newName.Release();
    // The alias covers the whole target path, which changed length with it.
    const int32_t oldAlias = pathAlias_;
    // Only the length part above the low byte moves, and the drive letter stays. From "\WORK\SRC"
    // (9) to "\JOBS1\SRC" (10) the alias grows by 256.
    pathAlias_ += (rebased.GetLength() - prefixLength) * 256;
    // The running task may hold no alias or that of another drive; its alias is replaced only if
    // it is the old one of this locked drive.
    if (holdsTargetLock_ && GetTaskPathAlias() == oldAlias) SetTaskPathAlias(pathAlias_);
    targetPrefix_.Release();
    // The prefix takes over the joined string, so rebased is not released here.
    targetPrefix_ = rebased;
}

void RebaseSubstFileSystemsAfterRename(const RcString& root, const RcString& oldPath, const RcString& newPath) {
    // Rebasing changes no registered root, so the list keeps its order;
    // no other task may change the list while it is walked.
    EnterNoSwitch();
    for (int32_t i = 0; i < RegisteredFileSystemCount(); ++i) {
        FileSystem* fileSystem = RegisteredFileSystemAt(i);
        // Empty slots are skipped, and the SUBST bit is what justifies the cast below.
        if (fileSystem == nullptr || !(fileSystem->GetKind() & kFsKindSubst)) continue;
        static_cast<SubstFileSystem*>(fileSystem)->RebaseAfterRename(root, oldPath, newPath);
    }
    // Must be reached on every path after EnterNoSwitch, so the loop must not return early.
    LeaveNoSwitch();
}

// Connects this code to the factory, which opens SUBST roots through the first hook, and to the
// listing code, which reports renames through the second.
void InstallSubstFileSystem() {
    g_FactoryHooks.openSubst = OpenSubstHook;
    g_ListingHooks.rebaseSubstAfterRename = RebaseSubstFileSystemsAfterRename;
}
