/*
 * Provides the common part of a file system object, the process-wide lists that find such objects
 * by root path, and the messages and retry questions shown on failure. An object starts with one
 * reference; Release destroys it at zero, while ReleaseWhenIdle leaves the last reference pending
 * until TakeDeferredReleases folds it back into the count. The registered list holds bare pointers
 * without a reference, whereas the drive list owns one that RemoveDriveFileSystem gives back.
 * Reference counts and list membership change between EnterNoSwitch and LeaveNoSwitch, so another
 * task cannot see them half done.
 */
#include "fs/file_system.h"

#include "foundation/tasks/assert.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"

namespace {

SortedVector g_Registered;
bool g_RegisteredReady = false;
SortedVector g_Drives;
bool g_DrivesReady = false;
int32_t g_LiveCount = 0;
uint32_t g_VolumeGeneration = 0;
// Sum of deferredReleases_ over the live objects: ReleaseWhenIdle raises both together and
// TakeDeferredReleases lowers both by the same amount.
int32_t g_PendingDeferred = 0;

int CompareRootPaths(const RcString& a, const RcString& b) { return lstrcmpiA(a.CStr(), b.CStr()); }

int CompareFileSystemRoots(const void* a, const void* b, uint32_t /*mode*/) {
    return CompareRootPaths(static_cast<const FileSystem*>(a)->RootPath(),
                            static_cast<const FileSystem*>(b)->RootPath());
}

// Must order exactly as CompareFileSystemRoots does, because a search by key relies on the order
// the list was sorted in.
int CompareFileSystemRootKey(const void* element, const void* key) {
    return CompareRootPaths(static_cast<const FileSystem*>(element)->RootPath(),
                            *static_cast<const RcString*>(key));
}

SortedVector& Registered() {
    if (!g_RegisteredReady) {
        g_Registered.Init(kVectorNotOwning, CompareFileSystemRoots);
        g_RegisteredReady = true;
    }
    return g_Registered;
}

SortedVector& Drives() {
    if (!g_DrivesReady) {
        g_Drives.Init(kVectorNotOwning, CompareFileSystemRoots);
        g_DrivesReady = true;
    }
    return g_Drives;
}

// The root path as the user knows it: a SUBST drive's task shows its own
// letter in place of the target prefix.
RcString DisplayedRootPath(const RcString& rootPath) {
    // The alias packs the drive letter into the low byte and the length of the target prefix into
    // the 24 bits above. With 0xA53 the letter is 'S' (0x53) and the prefix 10 characters, so
    // "C:\Project\a.zip" is shown as "S:\a.zip".
    int32_t alias = GetTaskPathAlias();
    RcString path;
    if (alias == 0) {
        path.InitCopy(rootPath);
        return path;
    }
    char letter[3] = {static_cast<char>(alias & 0xFF), ':', 0};
    // Shifted as unsigned so that a set top bit cannot turn the length negative.
    int32_t prefix = static_cast<int32_t>(static_cast<uint32_t>(alias) >> 8);
    // A root shorter than the prefix leaves an empty rest, and the letter alone is shown.
    if (prefix > rootPath.GetLength()) prefix = rootPath.GetLength();
    RcString rest = rootPath.Mid(prefix, rootPath.GetLength() - prefix);
    path = ConcatCStrStr(letter, rest);
    rest.Release();
    return path;
}

}  // namespace

OperationRegistry::OperationRegistry(FileSystem* owningFileSystem) : owner(owningFileSystem) {
    lock.Init(0);
    fileSets.Init(kVectorNotOwning, CompareFileSetsByPlace);
}

OperationRegistry::~OperationRegistry() {
    // Every set leaves the registry when it is released, before the file
    // system can go (each set holds a reference of it).
    VEL_ASSERT(fileSets.Count() == 0);
    fileSets.FreeArray();
}

FileSystem::FileSystem(const RcString& rootPath)
    : errorReportMode_(kReportAll),
      refCount_(1),
      deferredReleases_(0),
      busyCount_(0),
      parent_(nullptr),
      caseMode_(1),
      shortNamesOnly_(0),
      kind_(kFsKindNative),
      registry_(nullptr),
      compressionKind_(0),
      listingPolicy_(1) {
    lock_.Init(0);
    refreshCursor_.InitCStr("", kCaseUndecided);
    containerPath_.InitCStr("", kCaseUndecided);
    listings_.Init(0, CompareCachesByPath);
    rootPath_.InitCopy(rootPath);
    // The registry keeps a plain back pointer to this object, which is why the destructor deletes
    // it along with the object.
    registry_ = new OperationRegistry(this);
    EnterNoSwitch();
    ++g_LiveCount;
    LeaveNoSwitch();
}

FileSystem::~FileSystem() {
    DeleteAllListings();
    delete registry_;
    rootPath_.Release();
    refreshCursor_.Release();
    containerPath_.Release();
    // Here rather than in Release, so that a file system a class deletes
    // itself (a refused open) leaves the count as it found it.
    EnterNoSwitch();
    --g_LiveCount;
    LeaveNoSwitch();
}

int FileSystem::CopyEntryTo(const FileNameString&, FileSystem*, const FileNameString&) { return 0; }

void FileSystem::BeginBusy() { ++busyCount_; }

void FileSystem::EndBusy() { --busyCount_; }

OperationRegistry* FileSystem::GetOperationRegistry() { return registry_; }

int FileSystem::IsPlainArchive() { return 0; }

DirEntry* FileSystem::GetEntryOfCreatedFile(const FileNameString& path) { return GetEntry(path); }

FileNameString FileSystem::MapToStoragePath(const FileNameString& path) {
    FileNameString result;
    result.InitCopy(path);
    return result;
}

RcString FileSystem::GetRootPath() {
    RcString result;
    result.InitCopy(rootPath_);
    return result;
}

FileSystem* FileSystem::GetTargetFileSystem() { return this; }

void FileSystem::SetErrorReportMode(int32_t mode) { errorReportMode_ = mode; }

int32_t FileSystem::GetErrorReportMode() { return errorReportMode_; }

void FileSystem::Lock() { lock_.Lock(); }

void FileSystem::Unlock() { lock_.Unlock(); }

int FileSystem::IsLocked() { return lock_.IsHeld() ? 1 : 0; }

int FileSystem::IsLockWaitedFor() { return lock_.waiter != 0 ? 1 : 0; }

// Release(1) undoes this Lock while other references remain; if this was the last one, the object
// is deleted with the lock still held.
void FileSystem::ReleaseDeferred(int) {
    Lock();
    Release(1);
}

void FileSystem::AddRef() {
    EnterNoSwitch();
    ++refCount_;
    LeaveNoSwitch();
}

// Reaching zero and leaving the registered list happen in one no-switch region, so no other task
// can find an object that is about to be deleted. After the call the caller may not touch the
// object unless it holds another reference.
void FileSystem::Release(int unlock) {
    EnterNoSwitch();
    --refCount_;
    if (refCount_ > 0) {
        LeaveNoSwitch();
        // Outside the region: unlocking yields when another task waits.
        if (unlock) Unlock();
        return;
    }
    // A bare drive root such as "C:" has length 2 and leaves the generation alone; the end of a
    // file system with a longer root raises it.
    if (rootPath_.GetLength() > 2) ++g_VolumeGeneration;
    // An object that was not registered, such as one still under construction by its class, gives
    // a negative index and is skipped.
    if (g_RegisteredReady) {
        int32_t index = g_Registered.IndexOf(this);
        if (index >= 0) g_Registered.RemoveAt(index);
    }
    LeaveNoSwitch();
    delete this;
}

// With two references the first call lowers the count to 1 at once; a second call keeps it at 1
// and records one pending release instead.
void FileSystem::ReleaseWhenIdle() {
    EnterNoSwitch();
    if (refCount_ >= 2) {
        --refCount_;
    } else {
        ++deferredReleases_;
        ++g_PendingDeferred;
    }
    LeaveNoSwitch();
}

int32_t FileSystem::TakeDeferredReleases() {
    EnterNoSwitch();
    int32_t pending = deferredReleases_;
    if (pending > 0) {
        // With 3 references and 2 pending, the count becomes 2 and the caller's Release makes it
        // 1. With 1 reference and 3 pending, the subtraction gives -1, which is raised to 1 so
        // that the caller's Release destroys the object.
        g_PendingDeferred -= pending;
        // The caller's final Release needs one reference left, even after
        // more idle releases than the object had references.
        refCount_ -= pending - 1;
        if (refCount_ < 1) refCount_ = 1;
        deferredReleases_ = 0;
    }
    LeaveNoSwitch();
    return pending;
}

void FileSystem::RereadCachedListing(const FileNameString& directory) {
    Lock();
    SetTaskError(kErrNone);
    // A directory without a cached listing is skipped, so this call does not bring a new listing
    // into the cache.
    if (IsListingCached(directory)) {
        DirListingCache* listing = GetListing(directory, 1);
        // The reference from GetListing is needed just for the refresh and goes back while the
        // lock is still held.
        if (listing != nullptr) ReleaseListing(listing);
    }
    SetTaskError(kErrNone);
    Unlock();
}

void FileSystem::ReportError(int operation, int error) {
    // A step that ended because the user asked to stop failed on purpose.
    if (CancelRequested()) return;
    // kReportAllButDiskFull passes errors other than disk full; kReportNothing, like an unknown
    // mode, shows nothing.
    if (errorReportMode_ != kReportAll &&
        !(errorReportMode_ == kReportAllButDiskFull && error != kFileErrDiskFull)) {
        return;
    }
    RcString path = DisplayedRootPath(rootPath_);
    RcString text = BuildFsErrorMessage(path, operation, error);
    path.Release();
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
}

void FileSystem::ReportErrorReason(int operation, int reasonTextId) {
    if (CancelRequested()) return;
    // No error code is passed here, so disk full cannot be told apart and both reporting modes
    // show the message.
    if (errorReportMode_ != kReportAll && errorReportMode_ != kReportAllButDiskFull) return;
    AutoString path(DisplayedRootPath(rootPath_));
    RcString text = BuildFsErrorHead(path, operation);
    AppendStr(text, GetText(kTextFsErrorReason));
    AppendStr(text, GetText(reasonTextId));
    AppendStr(text, GetText(kTextFsSentenceEnd));
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
}

// For a 0x1000-byte file written on 1 January 2024 at 12:00:00, the date is 0x5821 and the time
// 0x6000, giving 0x58217000. DOS times count in steps of two seconds, so a rewrite of equal size
// within the same step yields the same value.
int32_t FileSystem::ComputeFingerprint(uint64_t size, const FILETIME& lastWrite, int isDirectory) {
    if (isDirectory) return 0;
    WORD dosDate = 0;
    WORD dosTime = 0;
    // Times outside the DOS range, such as those before 1980, fail to convert; the fingerprint
    // then rests on the size alone.
    if (!FileTimeToDosDateTime(&lastWrite, &dosDate, &dosTime)) dosDate = dosTime = 0;
    // Both halves of the size, so that sizes 4 GiB apart differ too.
    uint32_t folded = static_cast<uint32_t>(size) ^ static_cast<uint32_t>(size >> 32);
    return static_cast<int32_t>(folded ^ (static_cast<uint32_t>(dosDate) << 16) ^ dosTime);
}

int AskRetryWin32Error(const RcString& path, int ask, int operation) {
    int retry = 0;
    EnterNoSwitch();
    if (ask) {
        // Fetched before the message is built, since system calls made on the way could replace
        // the code.
        DWORD lastError = GetLastError();
        RcString systemText = SystemErrorText(lastError);
        RcString text = BuildRetryMessage(path, operation, systemText);
        systemText.Release();
        UserQuestion question = {QuestionKind::Retry, kTextFsErrorAt, "Velwin", text.CStr(),
                                 MB_RETRYCANCEL | MB_ICONEXCLAMATION};
        retry = AskUser(question) == IDRETRY ? 1 : 0;
        text.Release();
    }
    // Set even when the answer is Retry, so a retry loop has to clear the task error at the start
    // of each round, as CheckDriveReady and RetrySystemCall do.
    SetTaskError(kErrRetryCancelled);
    LeaveNoSwitch();
    return retry;
}

int CheckDriveReady(const RcString& path) {
    // Only a bare "X:" names a drive; anything longer lies on one already checked.
    if (path.GetLength() != 2 || path.CStr()[1] != ':') {
        SetTaskError(kErrNone);
        return 1;
    }
    // GetVolumeInformationA wants the root with its trailing backslash, so "A:" is asked as "A:\".
    char root[4] = {path.CStr()[0], ':', '\\', 0};
    for (;;) {
        SetTaskError(kErrNone);
        // Keeps the system from showing its own box for an empty drive; the call fails instead and
        // the retry question below is asked.
        UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
        BOOL answered = GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
        DWORD error = GetLastError();
        SetErrorMode(oldMode);
        if (answered) return 1;
        // Restoring the error mode may change the last error, and AskRetryWin32Error reads it to
        // name the cause.
        SetLastError(error);
        if (!AskRetryWin32Error(path, 1, kFsOpAccessDrive)) return 0;
    }
}

void RegisterFileSystem(FileSystem* fileSystem) {
    EnterNoSwitch();
    Registered().Insert(fileSystem);
    LeaveNoSwitch();
}

// The pointer can go stale once another task runs and gives back the last reference, so a caller
// that keeps it should call AddRef first.
FileSystem* FindFileSystemByRoot(const RcString& rootPath) {
    return static_cast<FileSystem*>(Registered().Search(CompareFileSystemRootKey, &rootPath));
}

int32_t RegisteredFileSystemCount() { return Registered().Count(); }

FileSystem* RegisteredFileSystemAt(int32_t index) {
    return static_cast<FileSystem*>(Registered().GetAt(index));
}

void AddDriveFileSystem(FileSystem* fileSystem) {
    EnterNoSwitch();
    Drives().Insert(fileSystem);
    LeaveNoSwitch();
}

void RemoveDriveFileSystem(FileSystem* fileSystem) {
    EnterNoSwitch();
    int32_t index = Drives().IndexOf(fileSystem);
    if (index >= 0) Drives().RemoveAt(index);
    LeaveNoSwitch();
    // Called outside the region because it may delete the object, and skipped when the drive was
    // not listed so that no reference is given back twice. The 0 fits because no lock was taken
    // here.
    if (index >= 0) fileSystem->Release(0);
}

int32_t DriveFileSystemCount() { return Drives().Count(); }

// Roots compare without case, so 'c' and 'C' find the same drive.
FileSystem* FindDriveFileSystem(char letter) {
    char name[3] = {letter, ':', 0};
    RcString key;
    key.InitCStr(name);
    FileSystem* found = static_cast<FileSystem*>(Drives().Search(CompareFileSystemRootKey, &key));
    key.Release();
    return found;
}

int32_t LiveFileSystemCount() { return g_LiveCount; }

uint32_t VolumeGeneration() { return g_VolumeGeneration; }

void RaiseVolumeGeneration() {
    EnterNoSwitch();
    ++g_VolumeGeneration;
    LeaveNoSwitch();
}

int32_t PendingDeferredReleases() { return g_PendingDeferred; }
