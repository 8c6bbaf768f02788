#include "fs/file_system_layer.h"

#include <windows.h>

#include "foundation/memory/memory_manager.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/system/system_random.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/system/utilities.h"
#include "foundation/system/windows_version.h"
#include "fs/containers/archive_driver_bridge.h"
#include "fs/background_job.h"
#include "fs/change_watcher.h"
#include "fs/image/disk_image_file_system.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/native/local_copies.h"
#include "fs/containers/new_container.h"
#include "fs/path_normalizer.h"
#include "fs/drives/raw_floppy.h"
#include "fs/recent_directories.h"
#include "fs/drives/subst_file_system.h"
#include "fs/native/temp_files.h"

namespace {

constexpr int kTextBackslash = 9;
constexpr int kTextLineBreak = 98;
constexpr int kTextNoTempDrive = 737;
constexpr int kTextTempDriveStays = 738;
constexpr int kTextTempDriveBecause = 739;
constexpr int kTextTempDriveMissing = 740;
constexpr int kTextRenameFile = 746;
constexpr int kTextRenameSection = 747;
constexpr int kTextNewLine = 748;
constexpr int kTextDeleteAtStart = 749;
constexpr int kTextCopiesRemain = 750;

// Main settings word bits of the listing policy.
constexpr int32_t kWatchedDropsListingsBit = 0x20;
constexpr int32_t kOtherDropsListingsBit = 0x10;
constexpr int32_t kNetworkDropsListingsBit = 0x40;

constexpr char kRenameSectionMark[] = "[rename]";
constexpr int32_t kRenameSectionMarkLength = 8;

// How long shutdown waits for a count that no longer moves (references
// that nobody gives back any more) before it goes on.
constexpr uint32_t kShutdownStallMs = 10000;
// The pause of a shutdown wait in which nothing moved.
constexpr DWORD kShutdownStallSleepMs = 10;

void NoDeflateTables() {}

int ConfiguredTempDriveIndex() { return (g_NumericSettings[0] & kTempDriveMask) >> 14; }

// Looking a drive up is a switch point of its own (it builds the key):
// callers hold a no-switch region from the lookup until they hold a
// reference or are done with the pointer.
FileSystem* FirstDriveFileSystem() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (FileSystem* fileSystem = FindDriveFileSystem(letter)) return fileSystem;
    }
    return nullptr;
}

// "text 738 (or 737) root text 739 X: text 740": the configured temporary
// drive cannot be used.
void ShowTempDriveRefused(FileSystem* current, int configuredIndex) {
    RcString text;
    if (current) {
        text.InitCopy(GetText(kTextTempDriveStays));
        AppendStr(text, current->RootPath());
    } else {
        text.InitCopy(GetText(kTextNoTempDrive));
    }
    AppendStr(text, GetText(kTextTempDriveBecause));
    RcString configured = DriveRootOf(configuredIndex);
    AppendStr(text, configured);
    configured.Release();
    AppendStr(text, GetText(kTextTempDriveMissing));
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
}

// Opens a drive at start: a SUBST file system joins the drive list with the
// open's reference; a native one is there already and gives it back.
FileSystem* OpenStartDrive(int driveIndex, bool watch, uint32_t* watchMask) {
    RcString root = DriveRootOf(driveIndex);
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    root.Release();
    if (!fileSystem) {
        SetTaskError(kErrNone);
        return nullptr;
    }
    if (watch) fileSystem->SetListingPolicy(WatchedListingPolicy());
    if (fileSystem->GetKind() & kFsKindSubst) {
        AddDriveFileSystem(fileSystem);
        return fileSystem;
    }
    if (watch) {
        SetWatchedFileSystem(driveIndex, fileSystem);
        *watchMask |= 1u << driveIndex;
    }
    fileSystem->Lock();
    fileSystem->Release(1);
    return fileSystem;
}

// The temporary drive is never dropped by a rescan, so the pointer stays
// good once it is stored.
void ChooseTempDriveAtStart() {
    int configured = ConfiguredTempDriveIndex();
    EnterNoSwitch();
    FileSystem* chosen = FindDriveFileSystem(static_cast<char>('A' + configured));
    bool refused = chosen == nullptr;
    if (refused) chosen = FirstDriveFileSystem();
    SetTempDrive(chosen);
    LeaveNoSwitch();
    if (!chosen) return;
    if (refused) ShowTempDriveRefused(chosen, configured);
    if (GetTempDirectoryPath().IsEmpty()) SetTempDirectoryPath(chosen->RootPath());
}

// Shutdown, step 1: copies that can be deleted go; on Windows 95 the others
// are made read-only so the next start can remove them.
void DeleteTemporaryCopies() {
    EnterNoSwitch();
    for (int32_t i = g_FileSystemLayerHooks.temporaryCopyCount() - 1; i >= 0; --i) {
        RcString path = g_FileSystemLayerHooks.temporaryCopyPath(i);
        SetFileAttributesA(path.CStr(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.CStr());
        if (GetFileAttributesA(path.CStr()) == INVALID_FILE_ATTRIBUTES) {
            g_FileSystemLayerHooks.removeTemporaryCopy(i);
        } else if (RunsOnWindows95()) {
            SetFileAttributesA(path.CStr(), FILE_ATTRIBUTE_READONLY);
        }
        path.Release();
    }
    LeaveNoSwitch();
}

// Windows 95: the remaining copies go into the rename section of the file
// text 746 in the Windows directory; 1 when it was written whole.
bool ScheduleCopiesInRenameFile() {
    int32_t count = g_FileSystemLayerHooks.temporaryCopyCount();
    RcString* shortPaths = new RcString[count];
    for (int32_t i = 0; i < count; ++i) {
        shortPaths[i] = g_FileSystemLayerHooks.temporaryCopyPath(i);
        ToShortPath(&shortPaths[i], false);
    }
    RcString fileName = ConcatStr(GetWindowsDirectoryPath(), GetText(kTextBackslash));
    AppendStr(fileName, GetText(kTextRenameFile));
    bool written = false;
    HANDLE file = CreateFileA(fileName.CStr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    fileName.Release();
    if (file != INVALID_HANDLE_VALUE) {
        DWORD high = 0;
        DWORD size = GetFileSize(file, &high);
        // An ini file of megabytes is not one this code should rewrite.
        if (size != INVALID_FILE_SIZE && high == 0 && size < (1u << 24)) {
            char* bytes = static_cast<char*>(MemAlloc(size + 1));
            DWORD read = 0;
            if (::ReadFile(file, bytes, size, &read, nullptr) && read == size) {
                RcString content;
                content.InitBuffer(bytes, static_cast<int32_t>(size));
                RcString updated = InsertRenameLines(content, shortPaths, count);
                content.Release();
                DWORD done = 0;
                written = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
                          ::WriteFile(file, updated.CStr(), static_cast<DWORD>(updated.GetLength()), &done,
                                      nullptr) &&
                          done == static_cast<DWORD>(updated.GetLength()) && SetEndOfFile(file);
                updated.Release();
            }
            MemFree(bytes);
        }
        CloseHandle(file);
    }
    for (int32_t i = 0; i < count; ++i) shortPaths[i].Release();
    delete[] shortPaths;
    return written;
}

// Shutdown, steps 2 and 3.
void ScheduleRemainingCopies() {
    if (g_FileSystemLayerHooks.temporaryCopyCount() == 0) return;
    if (RunsOnWindows95()) {
        if (ScheduleCopiesInRenameFile()) {
            for (int32_t i = g_FileSystemLayerHooks.temporaryCopyCount() - 1; i >= 0; --i) {
                g_FileSystemLayerHooks.removeTemporaryCopy(i);
            }
        }
    } else {
        for (int32_t i = g_FileSystemLayerHooks.temporaryCopyCount() - 1; i >= 0; --i) {
            RcString path = g_FileSystemLayerHooks.temporaryCopyPath(i);
            if (MoveFileExA(path.CStr(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
                g_FileSystemLayerHooks.removeTemporaryCopy(i);
            }
            path.Release();
        }
    }
    int32_t count = g_FileSystemLayerHooks.temporaryCopyCount();
    if (count == 0) return;
    RcString text;
    text.InitCopy(GetText(kTextCopiesRemain));
    for (int32_t i = 0; i < count; ++i) {
        AppendStr(text, GetText(kTextLineBreak));
        RcString path = g_FileSystemLayerHooks.temporaryCopyPath(i);
        AppendStr(text, path);
        path.Release();
    }
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
}

// Yields while count() is above limit. kick() starts work that lowers it
// and says whether it did. A count that has not moved for kShutdownStallMs
// with nothing started and no write-back running ends the wait, so a
// reference that nobody gives back cannot hold the program's exit for ever,
// while a long write-back is never cut off.
template <typename Count, typename Kick>
void YieldWhileAbove(Count count, int32_t limit, Kick kick) {
    int32_t last = count();
    uint32_t lastChange = CurrentTicks();
    while (count() > limit) {
        bool started = kick();
        YieldTask();
        int32_t now = count();
        if (now != last || started || RunningDeferredReleases() > 0) {
            last = now;
            lastChange = CurrentTicks();
        } else if (CurrentTicks() - lastChange >= kShutdownStallMs) {
            break;
        } else {
            // Nothing moved: the other tasks wait on the disk or a worker,
            // and another round at once would only burn the processor.
            Sleep(kShutdownStallSleepMs);
        }
    }
}

// Drive-list file systems locked and released in letter order. The table's
// pointers to them (temporary drive, watched file systems) go first, so no
// task finds a released drive there.
void ReleaseDriveList() {
    SetTempDrive(nullptr);
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        SetWatchedFileSystem(driveIndex, nullptr);
        SetDriveRefreshState(driveIndex, kRefreshIdle);
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        EnterNoSwitch();
        FileSystem* fileSystem = FindDriveFileSystem(letter);
        if (fileSystem) fileSystem->AddRef();
        LeaveNoSwitch();
        if (!fileSystem) continue;
        RemoveDriveFileSystem(fileSystem);
        fileSystem->Lock();
        fileSystem->Release(1);
    }
}

// The listing policy a drive-list file system gets from the settings.
int32_t PolicyFromSettings(FileSystem* fileSystem) {
    if (fileSystem->IsWatched()) return WatchedListingPolicy();
    // The drive that stores the files decides for a SUBST drive.
    int driveIndex = DriveIndexOfRoot(fileSystem->GetTargetFileSystem()->RootPath());
    int32_t bit = GetDriveTableKind(driveIndex) == kDriveKindNetwork ? kNetworkDropsListingsBit
                                                                      : kOtherDropsListingsBit;
    return (g_NumericSettings[0] & bit) ? 0 : 1;
}

void ApplyTempDriveSetting() {
    int configured = ConfiguredTempDriveIndex();
    RcString root = DriveRootOf(configured);
    EnterNoSwitch();
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    int32_t kind = GetDriveTableKind(configured);
    bool usable = fileSystem && fileSystem->GetKind() == kFsKindNative &&
                  (kind == kDriveKindFixed || kind == kDriveKindRamDisk);
    if (usable) SetTempDrive(fileSystem);
    LeaveNoSwitch();
    root.Release();
    if (!usable) ShowTempDriveRefused(GetTempDrive(), configured);
}

}  // namespace

FileSystemLayerHooks g_FileSystemLayerHooks = {ChangeWatcher::Start, ChangeWatcher::Stop, NoDeflateTables,
                                               CloseArchiveDriver,   TemporaryCopyCount,  TemporaryCopyPath,
                                               RemoveTemporaryCopy};

void ResetFileSystemLayerHooks() {
    g_FileSystemLayerHooks = FileSystemLayerHooks{ChangeWatcher::Start, ChangeWatcher::Stop, NoDeflateTables,
                                                  CloseArchiveDriver,   TemporaryCopyCount,  TemporaryCopyPath,
                                                  RemoveTemporaryCopy};
}

void InitFileSystemLayer() {
    InstallPathNormalizer();
    InstallArchiveDriverBridge();
    // The storage classes that plug into the factory and the drive table:
    // SUBST drives, disk images, new containers and the raw floppy device.
    InstallSubstFileSystem();
    RegisterDiskImageClass();
    InstallNewContainers();
    InstallRawFloppyHooks();
    ResetDriveTable();
    InitDeferredReleaseQueue();
    SetTempNameCounter(SystemRandomBelow(kTempNameCount));
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    uint32_t openAtStart = 0;
    uint32_t cdRoms = 0;
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (!DriveTable::ProbeDrive(driveIndex)) continue;
        if (GetDriveTableKind(driveIndex) == kDriveKindCdRom) {
            cdRoms |= 1u << driveIndex;
        } else {
            openAtStart |= 1u << driveIndex;
        }
    }

    uint32_t watchMask = 0;
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (openAtStart & (1u << driveIndex)) OpenStartDrive(driveIndex, true, &watchMask);
    }
    g_FileSystemLayerHooks.startWatcher(watchMask);
    ChooseTempDriveAtStart();

    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (cdRoms & (1u << driveIndex)) OpenStartDrive(driveIndex, false, &watchMask);
    }
    g_FileSystemLayerHooks.initDeflateTables();
    LoadSystemDirectories();
    LoadRecentDirectories();
}

void ShutdownFileSystemLayer() {
    DeleteTemporaryCopies();
    ScheduleRemainingCopies();
    SaveRecentDirectories();
    RecentDirectories::Free();
    g_FileSystemLayerHooks.stopWatcher();

    // The job completes the idle releases before it ends.
    StartFileSystemJobTask();
    YieldWhileAbove(PendingDeferredReleases, 0, [] { return false; });
    StopFileSystemJobTask();

    // Write-backs that still wait run now.
    YieldWhileAbove(LiveFileSystemCount, DriveFileSystemCount(),
                    [] { return StartDueDeferredReleases(0, 1) > 0; });
    ReleaseDriveList();
    YieldWhileAbove(RegisteredFileSystemCount, 0, [] { return false; });

    g_DriveTableHooks.closeFloppyDevice(0);
    g_DriveTableHooks.closeFloppyDevice(1);
    g_FileSystemLayerHooks.closeArchiveDriver();
    FreeTemporaryCopies();
    if (RunsOnWindows95()) g_DriveTableHooks.formatEnd();
    FreeDeferredReleaseQueue();
    FreeDriveTable();
}

int32_t WatchedListingPolicy() { return (g_NumericSettings[0] & kWatchedDropsListingsBit) ? 2 : 3; }

void StartFileSystemJob() { StartFileSystemJobTask(); }

void ApplyDriveSettings() {
    ApplyTempDriveSetting();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        EnterNoSwitch();
        FileSystem* fileSystem = FindDriveFileSystem(letter);
        bool drop = false;
        if (fileSystem) {
            int32_t policy = PolicyFromSettings(fileSystem);
            fileSystem->SetListingPolicy(policy);
            drop = !(fileSystem->GetKind() & kFsKindSubst) &&
                   (policy == 0 || (policy == 2 && fileSystem->GetListings()->Count() > 0));
            if (drop) fileSystem->AddRef();
        }
        LeaveNoSwitch();
        if (!drop) continue;
        fileSystem->Lock();
        fileSystem->DropUnusedListings();
        if (fileSystem->GetListings()->Count() == 0) {
            fileSystem->InvalidateVolumeInfo();
            SetTaskError(kErrNone);
        }
        fileSystem->Release(1);
    }
}

void RefreshCompressedDrives() {
    EnterNoSwitch();
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        FileSystem* fileSystem = FindDriveFileSystem(static_cast<char>('A' + driveIndex));
        if (!fileSystem || fileSystem->GetKind() != kFsKindNative || fileSystem->GetCompressionKind() == 0) {
            continue;
        }
        SetWatchedFileSystem(driveIndex, fileSystem);
        RequestDriveRefresh(driveIndex);
    }
    LeaveNoSwitch();
    g_Upcalls.wakeMainLoop();
}

RcString InsertRenameLines(const RcString& content, const RcString* shortPaths, int32_t count) {
    RcString lines;
    lines.InitCStr("");
    for (int32_t i = 0; i < count; ++i) {
        AppendStr(lines, GetText(kTextDeleteAtStart));
        AppendStr(lines, shortPaths[i]);
        AppendStr(lines, GetText(kTextNewLine));
    }
    int32_t mark = content.Find(0, kRenameSectionMark);
    RcString result;
    if (mark >= 0) {
        int32_t split = mark + kRenameSectionMarkLength;
        RcString before = content.Mid(0, split);
        RcString after = content.Mid(split, content.GetLength() - split);
        result = ConcatStr(before, GetText(kTextNewLine));
        AppendStr(result, lines);
        AppendStr(result, after);
        before.Release();
        after.Release();
    } else {
        result = ConcatStr(content, GetText(kTextRenameSection));
        AppendStr(result, GetText(kTextNewLine));
        AppendStr(result, lines);
    }
    lines.Release();
    return result;
}
