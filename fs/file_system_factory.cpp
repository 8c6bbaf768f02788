/*
 * Opens the file system behind a root such as "C:" or a container path such as "C:\a.zip:",
 * returning a counted reference or null with a task error. OpenFileSystem hands out an already
 * registered object if it can; otherwise it claims the root in a shared opening list, builds a
 * drive, SUBST or container file system, registers it and ends the claim. A container first opens
 * its parent the same way, so nested roots recurse down to the drive, and then offers the file to
 * the registered classes in an order chosen from its first bytes. The remaining functions build on
 * this to classify, rewrite and reopen paths.
 */
#include "fs/file_system_factory.h"

#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/drives/drive_table.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/native/native_file_system.h"
#include "fs/path_normalizer.h"

namespace {

constexpr int kTextColon = 8;
constexpr int kTextOpenFailed = 162;
constexpr int kTextErrorWith = 249;
constexpr int kTextPathBefore = 705;
constexpr int kTextPathInvalid = 706;
constexpr int kTextDrive = 766;
constexpr int kTextTooDeepBefore = 789;
constexpr int kTextTooDeepAfter = 790;
constexpr int kTextDriveMissing = 791;
constexpr int kTextNoMemoryBefore = 792;
constexpr int kTextNoMemoryAfter = 793;
constexpr int kTextNotContainer = 794;

// Operation kinds of the container file's stream: opening a container, and
// the same as a probe that shows no messages.
constexpr int32_t kOperationOpenContainer = 7;
// GetContainerTrialOrder reads index 6 of the head only when all seven bytes arrived, so this
// count must stay above the highest index tested there.
constexpr int32_t kOperationProbe = 26;

// Bytes of a container file looked at to choose the trial order.
constexpr int32_t kHeadBytes = 7;

// Indexed by class number, the same numbers that the trial order tables hold. A null slot is
// skipped during trials.
ContainerConstructor g_ContainerClasses[kContainerClassCount] = {};

// Roots (upper-cased, owned RcString*) that some task is opening now.
SortedVector g_Opening;
bool g_OpeningReady = false;

// Sets up the list on first use. Code here reaches g_Opening through this function, because the
// list must have its comparison function before it is searched or filled.
SortedVector& OpeningList() {
    if (!g_OpeningReady) {
        g_Opening.Init(0, CompareStrings, kStringsAscending);
        g_OpeningReady = true;
    }
    return g_Opening;
}

// Stands in until a creating hook is installed. CreateMissingContainer turns this kErrOpenFailed
// into kErrWrongFormat.
FileSystem* NoContainerCreated(const RcString&, int32_t) {
    SetTaskError(kErrOpenFailed);
    return nullptr;
}

void ReloadNoWindows(const RcString&) {}

// The create and reload hooks are called without a null test, so they need a function that can be
// called at all times. The first hook, openSubst, may be null, which TryOpenSubst checks.
const FileSystemFactoryHooks kDefaultHooks = {nullptr, NoContainerCreated, ReloadNoWindows};

RcString UpperCopy(const RcString& text) {
    RcString upper;
    upper.InitCopy(text);
    upper.ToUpper();
    return upper;
}

int32_t CountColons(const RcString& text) {
    int32_t colons = 0;
    for (int32_t i = 0; i < text.length; ++i) {
        if (text.text[i] == ':') ++colons;
    }
    return colons;
}

// Accepts exactly two characters. Clearing bit 0x20 folds lower case to upper, so 'c' (0x63)
// becomes 'C' (0x43) and passes the range test.
bool IsDriveRoot(const RcString& root) {
    if (root.length != 2 || root.text[1] != ':') return false;
    const char letter = char(root.text[0] & ~0x20);
    return letter >= 'A' && letter <= 'Z';
}

// A drive root, or a composite path ending in ':' below a drive letter.
bool IsRootPath(const RcString& root) {
    // The length test comes first because the code reads index 1. "C:" and "C:\a.zip:" pass, while
    // "C:\a.zip" fails for want of the closing colon.
    if (root.length < 2 || root.text[1] != ':') return false;
    const char letter = char(root.text[0] & ~0x20);
    return letter >= 'A' && letter <= 'Z' && root.text[root.length - 1] == ':';
}

// An error box: before, the path (shortened to the message width unless
// shown whole), after.
void ShowPathMessage(int before, const RcString& path, int after, bool shorten) {
    RcString text;
    text.InitCopy(GetText(before));
    if (shorten) {
        AppendShortenedPath(text, path, kFsMessagePathWidth);
    } else {
        AppendStr(text, path);
    }
    AppendStr(text, GetText(after));
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
}

// One more reference to a registered file system of that root, or null.
FileSystem* TakeRegistered(const RcString& root) {
    // Finding the object and adding the reference must happen without a task switch in between, or
    // another task could drop the last reference first.
    EnterNoSwitch();
    FileSystem* found = FindFileSystemByRoot(root);
    if (found != nullptr) found->AddRef();
    LeaveNoSwitch();
    return found;
}

enum class Claim { kRegistered, kClaimed };

// Either one more reference to the registered file system of the root, or
// the root entered into the opening list for this task. While another task
// opens the same root this one waits.
Claim ClaimRoot(const RcString& root, const RcString& upper, FileSystem** registered) {
    // The list needs its own copy, since it outlives this call. The copy goes to the list when the
    // claim succeeds and is deleted here when the file system turns out to be registered.
    RcString* entry = NewStringCopy(upper);
    for (;;) {
        EnterNoSwitch();
        FileSystem* found = FindFileSystemByRoot(root);
        if (found != nullptr) {
            found->AddRef();
            LeaveNoSwitch();
            DeleteString(entry);
            *registered = found;
            return Claim::kRegistered;
        }
        // The registry lookup, this search and the insert share one no-switch section, so two
        // tasks cannot both find the root free and both claim it.
        if (OpeningList().Search(CompareStringKey, &upper) == nullptr) {
            OpeningList().Insert(entry);
            LeaveNoSwitch();
            return Claim::kClaimed;
        }
        // Switching must be allowed again before yielding, so that the task holding the claim can
        // run and finish. If its opening failed, the next round finds the root neither registered
        // nor listed, and this task claims it and tries for itself.
        LeaveNoSwitch();
        YieldWaiting();
    }
}

// Ends a claim. Each kClaimed result of ClaimRoot needs one call with the same upper-cased text,
// otherwise tasks wanting that root keep looping in ClaimRoot.
void UnclaimRoot(const RcString& upper) {
    EnterNoSwitch();
    int32_t index = OpeningList().SearchIndex(CompareStringKey, &upper);
    RcString* entry = static_cast<RcString*>(OpeningList().GetAt(index));
    if (index >= 0) OpeningList().RemoveAt(index);
    LeaveNoSwitch();
    DeleteString(entry);
}

// Enters a new file system into the registered list (once).
void RegisterOpened(FileSystem* fileSystem, bool isContainer) {
    EnterNoSwitch();
    // A container is passed here by OpenContainerRoot and again by OpenFileSystem. The second call
    // finds the same object under its root and does nothing, so the volume generation rises once
    // per new container.
    if (FindFileSystemByRoot(fileSystem->RootPath()) != fileSystem) {
        RegisterFileSystem(fileSystem);
        if (isContainer) RaiseVolumeGeneration();
    }
    LeaveNoSwitch();
}

// Tries the container classes on the stream in the order its first bytes
// choose. The file system that accepted it (and now owns the stream), or
// null with the last class's task error.
FileSystem* TryContainerClasses(const RcString& root, FileStream* stream) {
    uint8_t head[kHeadBytes] = {};
    SetTaskError(kErrNone);
    int32_t headLength = stream->Read(head, kHeadBytes);
    // A failed read counts as an empty head, which selects the default order; the trials still
    // run.
    if (headLength < 0) headLength = 0;
    int32_t order[kContainerClassCount];
    GetContainerTrialOrder(head, headLength, order);
    for (int32_t trial = 0; trial < kContainerClassCount; ++trial) {
        SetTaskError(kErrNone);
        // The head read and any earlier class have moved the stream, so each trial starts from the
        // beginning again. The error is cleared after the seek so that what is read later comes
        // from the constructor.
        stream->Seek(0, FileStream::kSeekFromStart);
        SetTaskError(kErrNone);
        ContainerConstructor construct = g_ContainerClasses[order[trial]];
        if (construct == nullptr) {
            SetTaskError(kErrOpenFailed);
            continue;
        }
        FileSystem* fileSystem = construct(root, stream);
        if (fileSystem != nullptr) {
            SetTaskError(kErrNone);
            return fileSystem;
        }
        const int32_t error = TakeTaskError(0);
        // An opening stopped by the user is no reason to try another class.
        if (CancelRequested()) {
            SetTaskError(kErrCancelled);
            return nullptr;
        }
        // Damage means a class recognised the format, so the trials end here. Other errors let the
        // next class try, and the last one is what the caller sees.
        if (error == kErrDamagedContainer) {
            SetTaskError(kErrWrongFormat);
            return nullptr;
        }
        // A class that refuses without giving a reason still leaves an error, so null never comes
        // back with kErrNone.
        SetTaskError(error == kErrNone ? kErrOpenFailed : error);
    }
    return nullptr;
}

// The hook's new container; its "not recognised" becomes 5001.
FileSystem* CreateMissingContainer(const RcString& root, int32_t createValue) {
    SetTaskError(kErrNone);
    FileSystem* created = g_FactoryHooks.createContainer(root, createValue);
    if (created == nullptr && TakeTaskError(0) == kErrOpenFailed) SetTaskError(kErrWrongFormat);
    return created;
}

// 1 when the parent has no entry of that path. Asked before a container
// that may be created is opened, so that its stream reports no missing file.
int IsMissingEntry(FileSystem* parent, const FileNameString& innerPath) {
    parent->Lock();
    // The silent mode belongs to the parent, which other tasks may share, so it is set and
    // restored while the parent is locked.
    const int32_t mode = parent->GetErrorReportMode();
    parent->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    DirEntry* entry = parent->GetEntry(innerPath);
    parent->SetErrorReportMode(mode);
    parent->Unlock();
    // Only kErrEntryNotFound counts as missing. When the lookup fails for another reason the
    // answer is 0, and the caller goes on to open the file normally.
    const int missing = entry == nullptr && TakeTaskError(0) == kErrEntryNotFound ? 1 : 0;
    delete entry;
    SetTaskError(kErrNone);
    return missing;
}

// Opens the container file of root inside parent (already open) and builds
// its file system, or has a missing file created when createValue allows.
// Null with a task error when it cannot.
FileSystem* OpenContainer(FileSystem* parent, const RcString& root, const FileNameString& innerPath,
                          int32_t createValue) {
    // A probe skips this test and goes straight to opening, since it may not create anything.
    if (createValue != kCreateNever && IsMissingEntry(parent, innerPath)) {
        return CreateMissingContainer(root, createValue);
    }
    FileStream* stream = new FileStream;
    const int32_t kind = createValue == kCreateNever ? kOperationProbe : kOperationOpenContainer;
    if (!stream->Open(parent, innerPath, FileStream::kModeRead, kind)) {
        const int32_t error = TakeTaskError(0);
        delete stream;
        SetTaskError(error);
        // Creation is tried here only for kErrFileOpenFailed and only when createValue allows it;
        // other errors go back to the caller unchanged.
        if (error != kErrFileOpenFailed || createValue == kCreateNever) return nullptr;
        return CreateMissingContainer(root, createValue);
    }
    FileSystem* fileSystem = TryContainerClasses(root, stream);
    if (fileSystem != nullptr) return fileSystem;
    // No class took the stream, so it is still owned here. The error is saved across the delete
    // because closing the stream might change it.
    const int32_t error = TakeTaskError(0);
    delete stream;
    SetTaskError(error);
    // Neither a probe nor an opening cancelled by the user shows a message.
    if (createValue != kCreateNever && error != kErrCancelled) {
        // Drops the closing colon for display: "C:\a.zip:" has 9 characters, and the first 8 give
        // "C:\a.zip".
        RcString path = root.Mid(0, root.length - 1);
        if (error == kErrOpenFailed) {
            ShowPathMessage(kTextNoMemoryBefore, path, kTextNoMemoryAfter, true);
            SetTaskError(kErrWrongFormat);
        } else {
            ShowPathMessage(kTextErrorWith, path, kTextNotContainer, true);
            SetTaskError(error);
        }
        path.Release();
    }
    return nullptr;
}

// Steps for a container root: open the parent, normalise the container
// file's path there, then find the registered container or build it.
FileSystem* OpenContainerRoot(const RcString& root, int32_t createValue) {
    // For "C:\a.zip:\b.zip:" the closing colon goes first, leaving the parent root "C:\a.zip:" and
    // the inner path "\b.zip". Each level removes one colon, so the recursion through
    // OpenFileSystem ends at the drive.
    RcString withoutColon = root.Mid(0, root.length - 1);
    RcString parentRoot = GetContainerPart(withoutColon);
    AutoString inner(GetInnerPart(withoutColon));
    withoutColon.Release();
    // A probe never creates anything, not even an outer container.
    FileSystem* parent = OpenFileSystem(parentRoot, createValue == kCreateNever ? kCreateNever : 0);
    parentRoot.Release();
    if (parent == nullptr) return nullptr;
    FileNameString typedPath;
    typedPath.Init(inner, parent->GetCaseMode());
    parent->Lock();
    // Clearing the error first makes sure that the value taken after NormalizePath belongs to that
    // call.
    SetTaskError(kErrNone);
    FileNameString innerPath = parent->NormalizePath(typedPath, 0, 0);
    const int32_t normalizeError = TakeTaskError(0);
    typedPath.Release();
    if (normalizeError != kErrNone) {
        // The parent is still locked here. Throughout this code Release(1) follows Lock with no
        // Unlock after it, while Release(0) is used without the lock.
        parent->Release(1);
        innerPath.Release();
        RcString path = root.Mid(0, root.length - 1);
        ShowPathMessage(kTextPathBefore, path, kTextPathInvalid, true);
        path.Release();
        SetTaskError(kErrAlreadyReported);
        return nullptr;
    }
    parent->Unlock();
    // Rebuilds the root from the parent's own spelling and the normalised inner path, so that
    // different ways of typing one container lead to one registered object.
    RcString normalRoot = ConcatStr(parent->RootPath(), innerPath);
    AppendStr(normalRoot, GetText(kTextColon));
    FileSystem* fileSystem = nullptr;
    RcString normalUpper = UpperCopy(normalRoot);
    RcString rootUpper = UpperCopy(root);
    // Another spelling of the same container: claim that one too, so that
    // no two tasks build it at once.
    bool otherSpelling = !normalUpper.Equals(rootUpper);
    // When the spellings match, the claim held by OpenFileSystem already covers this root.
    // Claiming it a second time would make the task wait for itself for ever.
    if (otherSpelling && ClaimRoot(normalRoot, normalUpper, &fileSystem) == Claim::kRegistered) {
        // The object was registered under the normal spelling, so no claim was entered and the
        // UnclaimRoot below must be skipped.
        otherSpelling = false;
    }
    if (fileSystem == nullptr) {
        fileSystem = OpenContainer(parent, normalRoot, innerPath, createValue);
        if (fileSystem != nullptr) RegisterOpened(fileSystem, true);
    }
    // Taken before the cleanup and set again at the end, so that releasing the parent cannot
    // replace the reason for the failure.
    const int32_t error = fileSystem != nullptr ? kErrNone : TakeTaskError(0);
    if (otherSpelling) UnclaimRoot(normalUpper);
    normalUpper.Release();
    rootUpper.Release();
    normalRoot.Release();
    innerPath.Release();
    // The container holds its own reference to the parent.
    parent->Lock();
    parent->Release(1);
    SetTaskError(error);
    return fileSystem;
}

// A drive "X:": the drive-list object when there is one (each drive has
// one object), else a new native file system.
FileSystem* OpenDrive(const RcString& upper) {
    // The lookup is a switch point of its own: the reference is taken before
    // another task can drop the drive.
    EnterNoSwitch();
    FileSystem* listed = FindDriveFileSystem(upper.text[0]);
    if (listed != nullptr) listed->AddRef();
    LeaveNoSwitch();
    if (listed != nullptr) return listed;
    return NewNativeFileSystem(upper);
}

// True when the root lies on a SUBST drive and a SUBST file system can be
// built; *result is then that file system or null with a task error.
bool TryOpenSubst(const RcString& root, FileSystem** result) {
    // A false result sends the caller on to the ordinary drive or container route. True with a
    // null result means the SUBST opening failed, and no other route is tried.
    if (g_FactoryHooks.openSubst == nullptr) return false;
    RcString drive = root.Mid(0, 2);
    RcString target;
    const int isSubst = GetSubstTarget(drive, &target);
    drive.Release();
    if (isSubst) {
        *result = g_FactoryHooks.openSubst(root, target);
        if (*result == nullptr && TakeTaskError(0) == kErrNone) SetTaskError(kErrDriveInaccessible);
    }
    target.Release();
    return isSubst != 0;
}

}  // namespace

FileSystemFactoryHooks g_FactoryHooks = kDefaultHooks;

void ResetFactoryHooks() { g_FactoryHooks = kDefaultHooks; }

// Ignores numbers outside the table. Registering a number again replaces the earlier constructor,
// and passing null takes the class out of the trials.
void RegisterContainerClass(int32_t classNumber, ContainerConstructor construct) {
    if (classNumber < 0 || classNumber >= kContainerClassCount) return;
    g_ContainerClasses[classNumber] = construct;
}

ContainerConstructor GetContainerClass(int32_t classNumber) {
    if (classNumber < 0 || classNumber >= kContainerClassCount) return nullptr;
    return g_ContainerClasses[classNumber];
}

void ResetContainerClasses() {
    for (int32_t i = 0; i < kContainerClassCount; ++i) g_ContainerClasses[i] = nullptr;
}

// Fills order with class numbers, most likely first. Each table names 0 to 6 once, so a wrong
// guess costs time but leaves no class untried. A file starting with 'P' gives 5, 0, 3, 1, 2, 4,
// 6.
void GetContainerTrialOrder(const uint8_t* head, int32_t headLength, int32_t order[kContainerClassCount]) {
    static const int32_t kGzipFirst[kContainerClassCount] = {5, 6, 0, 3, 1, 2, 4};
    static const int32_t kZipFirst[kContainerClassCount] = {5, 0, 3, 1, 2, 4, 6};
    static const int32_t kRarFirst[kContainerClassCount] = {5, 1, 3, 0, 2, 4, 6};
    static const int32_t kArjFirst[kContainerClassCount] = {5, 2, 3, 0, 1, 4, 6};
    static const int32_t kLhaFirst[kContainerClassCount] = {5, 4, 3, 0, 1, 2, 6};
    static const int32_t kOthers[kContainerClassCount] = {5, 3, 0, 1, 2, 4, 6};
    const int32_t* chosen = kOthers;
    // An empty file must not reach the switch: the caller's buffer is zero-filled, and byte 0
    // would select kLhaFirst.
    if (headLength >= 1) {
        switch (head[0]) {
            case 0x1F: chosen = kGzipFirst; break;
            case 'P': chosen = kZipFirst; break;
            case 'R': chosen = kRarFirst; break;
            case 0x60: chosen = kArjFirst; break;
            case 0: chosen = kLhaFirst; break;
            default:
                // An LHA header carries its method between dashes at offsets 2 and 6, as in
                // "-lh5-", while its first byte varies. The length test keeps unread bytes out of
                // the comparison.
                if (headLength >= kHeadBytes && head[2] == '-' && head[6] == '-') chosen = kLhaFirst;
                break;
        }
    }
    for (int32_t i = 0; i < kContainerClassCount; ++i) order[i] = chosen[i];
}

FileSystem* OpenFileSystem(const RcString& rootPath, int32_t createValue) {
    // Each colon below the drive is one more nested container and one more level of recursion, so
    // the depth is limited before anything is opened.
    if (CountColons(rootPath) > kMaxRootColons) {
        ShowPathMessage(kTextTooDeepBefore, rootPath, kTextTooDeepAfter, true);
        SetTaskError(kErrAlreadyReported);
        return nullptr;
    }
    if (!IsRootPath(rootPath)) {
        SetTaskError(kErrEntryNotFound);
        return nullptr;
    }
    // Quick way out for a root already open: no drive check, no claim. ClaimRoot looks again
    // later, because another task may have registered the root in the meantime.
    FileSystem* fileSystem = TakeRegistered(rootPath);
    if (fileSystem != nullptr) return fileSystem;
    const bool isDrive = IsDriveRoot(rootPath);
    AutoString upper(UpperCopy(rootPath));
    // Only a plain drive is checked here. A container on a missing drive gets the same message
    // when the recursion opens that drive.
    if (isDrive) {
        RcString drive = upper->Mid(0, 2);
        const int present = IsDrivePresent(drive);
        drive.Release();
        if (!present) {
            RcString shown;
            shown.InitCopy(GetText(kTextDrive));
            AppendStr(shown, upper);
            AppendStr(shown, GetText(kTextDriveMissing));
            g_ShowFsErrorText(shown, kTextFsOkButton);
            shown.Release();
            // kErrAlreadyReported is set where a message box has just been shown.
            SetTaskError(kErrAlreadyReported);
            return nullptr;
        }
    }
    if (ClaimRoot(rootPath, upper, &fileSystem) == Claim::kRegistered) {
        return fileSystem;
    }
    SetTaskError(kErrNone);
    if (!TryOpenSubst(rootPath, &fileSystem)) {
        fileSystem = isDrive ? OpenDrive(upper) : OpenContainerRoot(rootPath, createValue);
    }
    int32_t error = TakeTaskError(0);
    if (fileSystem != nullptr) {
        error = kErrNone;
        RegisterOpened(fileSystem, !isDrive);
    } else if (error == kErrNone) {
        // A builder may return null without an error; this gives the caller a reason in that case
        // too.
        error = kErrDriveInaccessible;
    }
    // Registered before the claim ends: a task waiting for the root finds it.
    UnclaimRoot(upper);
    SetTaskError(error);
    return fileSystem;
}

int IsRootBeingOpened(const RcString& rootPath) {
    RcString upper = UpperCopy(rootPath);
    const int opening = OpeningList().Search(CompareStringKey, &upper) != nullptr ? 1 : 0;
    upper.Release();
    return opening;
}

FileSystem* ProbeFileSystem(const RcString& rootPath) {
    RcString drive = rootPath.Mid(0, 2);
    // OpenFileSystem shows a message box for an absent drive, so a probe tests the drive
    // beforehand and fails quietly. A drive that is already registered counts as known even if it
    // is not present.
    const bool known = IsDrivePresent(drive) || FindFileSystemByRoot(drive) != nullptr;
    drive.Release();
    if (!known) {
        SetTaskError(kErrDriveInaccessible);
        return nullptr;
    }
    return OpenFileSystem(rootPath, kCreateNever);
}

// Opens the container part as a probe and looks up the rest in it. A path with no container part,
// or an entry that is not found, gives kPathMissing; a container that cannot be opened gives
// kPathUnreachable. The task error is cleared in every case.
int32_t GetPathKind(const RcString& path) {
    RcString container = GetContainerPart(path);
    RcString inner = GetInnerPart(path);
    int32_t kind = kPathMissing;
    if (!container.IsEmpty()) {
        FileSystem* fileSystem = ProbeFileSystem(container);
        if (fileSystem == nullptr) {
            kind = kPathUnreachable;
        } else if (inner.IsEmpty()) {
            kind = kPathDirectory;
            fileSystem->Release(0);
        } else {
            FileNameString innerPath;
            innerPath.Init(inner, fileSystem->GetCaseMode());
            fileSystem->Lock();
            DirEntry* entry = fileSystem->GetEntry(innerPath);
            fileSystem->Release(1);
            innerPath.Release();
            if (entry != nullptr) kind = entry->IsDirectory() ? kPathDirectory : kPathFile;
            delete entry;
        }
    }
    container.Release();
    inner.Release();
    SetTaskError(kErrNone);
    return kind;
}

int CompareFileSystemsByRoot(const void* a, const void* b, uint32_t) {
    const int result = lstrcmpiA(static_cast<const FileSystem*>(a)->RootPath().CStr(),
                                 static_cast<const FileSystem*>(b)->RootPath().CStr());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Opens the file system of each path and returns them without repeats, each with one reference
// that ReleaseFileSystemVector gives back. The paths are changed in place to start with the root's
// own spelling. On failure the result is null and the references are dropped, but paths already
// rewritten stay rewritten.
SortedVector* OpenFileSystemsOfPaths(SortedVector* paths, WindowBase* owner) {
    SortedVector* fileSystems = new SortedVector;
    fileSystems->Init(kVectorNotOwning, CompareFileSystemsByRoot);
    for (int32_t i = 0; i < paths->Count(); ++i) {
        RcString* path = static_cast<RcString*>(paths->GetAt(i));
        RcString container = GetContainerPart(*path);
        FileSystem* fileSystem = OpenFileSystem(container, kCreateNever);
        container.Release();
        if (fileSystem == nullptr) {
            SetTaskError(kErrNone);
            ReleaseFileSystemVector(fileSystems);
            RcString message;
            message.InitCopy(GetText(kTextOpenFailed));
            g_PathNormalizerHooks.showError(message, owner);
            message.Release();
            return nullptr;
        }
        RcString inner = GetInnerPart(*path);
        RcString rewritten = ConcatStr(fileSystem->RootPath(), inner);
        inner.Release();
        path->Release();
        *path = rewritten;
        // OpenFileSystem added a reference for this path too. The list keeps one per file system,
        // so the extra one is dropped.
        if (fileSystems->IndexOf(fileSystem) >= 0) {
            fileSystem->Lock();
            fileSystem->Release(1);
        } else {
            fileSystems->Insert(fileSystem);
        }
    }
    // The rewritten roots may sort differently from the text they replaced, so the order is
    // restored at the end.
    paths->Sort();
    return fileSystems;
}

// The vector was created as not owning, so the references have to be dropped one by one before it
// is deleted. Null is accepted.
void ReleaseFileSystemVector(SortedVector* fileSystems) {
    if (fileSystems == nullptr) return;
    for (int32_t i = fileSystems->LastIndex(); i >= 0; --i) {
        FileSystem* fileSystem = static_cast<FileSystem*>(fileSystems->GetAt(i));
        fileSystem->Lock();
        fileSystem->Release(1);
    }
    fileSystems->FreeArray();
    delete fileSystems;
}

// Gives the drive index only when the path's file system opens and its drive is not watched;
// otherwise -1.
int32_t DriveIndexOfPath(const RcString& path) {
    const int32_t driveIndex = DriveIndexOfRoot(path);
    int32_t result = -1;
    if (driveIndex >= 0) {
        RcString container = GetContainerPart(path);
        FileSystem* fileSystem = OpenFileSystem(container, kCreateNever);
        container.Release();
        if (fileSystem != nullptr) {
            fileSystem->Lock();
            fileSystem->Release(1);
            // Whether the drive is watched decides, also for a container on it.
            RcString root = path.Mid(0, 2);
            FileSystem* drive = OpenFileSystem(root, kCreateNever);
            root.Release();
            if (drive != nullptr) {
                if (!drive->IsWatched()) result = driveIndex;
                drive->Lock();
                drive->Release(1);
            }
        }
    }
    SetTaskError(kErrNone);
    return result;
}

FileSystem* OpenFileSystemAfterDiskChange(const RcString& path, int32_t driveIndex, int32_t createValue) {
    RcString container = GetContainerPart(path);
    FileSystem* fileSystem = nullptr;
    if (driveIndex >= 0 && driveIndex < kDriveCount && DriveIndexOfRoot(path) == driveIndex) {
        // Index 2 gives "C:"; the third byte ends the string.
        char rootText[3] = {char('A' + driveIndex), ':', 0};
        RcString root;
        root.InitCStr(rootText);
        // This reference is kept until the container has been opened again, so the drive object
        // stays alive while the windows reload.
        FileSystem* drive = OpenFileSystem(root, kCreateNever);
        g_FactoryHooks.reloadWindowsOfPath(root);
        root.Release();
        fileSystem = OpenFileSystem(container, createValue);
        if (drive != nullptr) {
            drive->Lock();
            drive->Release(1);
        }
    } else {
        fileSystem = OpenFileSystem(container, createValue);
    }
    container.Release();
    // Cleared even when the result is null, so callers can test only the pointer.
    SetTaskError(kErrNone);
    return fileSystem;
}

RcString RedirectToNumberedContainer(const RcString& path) {
    RcString result;
    result.InitCopy(path);
    // Walks the colons from the innermost container outwards and stops before index 1, the drive's
    // own colon. The first disk image found has its name replaced; if there is none, or a root
    // does not open, the result is a plain copy of the path.
    for (int32_t colon = path.length - 1; colon > 1; --colon) {
        if (path.text[colon] != ':') continue;
        RcString root = path.Mid(0, colon + 1);
        FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
        root.Release();
        if (fileSystem == nullptr) break;
        const int32_t kind = fileSystem->GetKind() & ~kFsKindSubst;
        fileSystem->Lock();
        fileSystem->Release(1);
        if (kind != kFsKindDiskImage) continue;
        int32_t nameStart = colon;
        while (nameStart > 0 && path.text[nameStart - 1] != '\\') --nameStart;
        // For "C:\d\img.1:\x" the colon is at 10 and the name starts at 5, which gives the name
        // "img.1", the head "C:\d\" and the tail ":\x".
        RcString name = path.Mid(nameStart, colon - nameStart);
        RcString next = NextNumberedName(name);
        RcString head = path.Mid(0, nameStart);
        RcString tail = path.Mid(colon, path.length - colon);
        result.Release();
        result = ConcatStr(head, next);
        AppendStr(result, tail);
        name.Release();
        next.Release();
        head.Release();
        tail.Release();
        break;
    }
    SetTaskError(kErrNone);
    return result;
}
