/*
 * Keeps one record for each drive letter, a mask of the drives present, and the paths of the
 * temporary, system, Windows and program files directories. A static object puts the records into
 * their empty state at start-up. ProbeDrive then fills a record from the detection functions, and
 * the setters change single fields afterwards. Until the first ProbeDrive or AddPresentDrive,
 * presence is answered by the system; from then on only the mask counts. File system pointers are
 * stored without taking a reference, so whoever drops a file system must also clear its entry
 * here.
 */
#include "fs/drives/drive_table.h"

#include "foundation/text/char_tables.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "platform/velwin95.h"

namespace {

constexpr int kTextDefaultDrive = 618;
constexpr int kTextProgramFilesKey = 741;
constexpr int kTextProgramFilesValue = 742;
constexpr int kTextProgramFilesDefault = 743;

// Bits 0 to 25, that is 0x3FFFFFF; the upper six bits of a system drive mask are cut off with it.
constexpr uint32_t kAllDrivesMask = (1u << kDriveCount) - 1;

struct DriveRecord {
    int32_t kind;
    // Owned by the record: created by NewStringCopy and freed in ClearDriveNetworkName.
    RcString* networkName;  // null when none
    FileSystem* watched;
    int32_t refreshState;
    // Has a meaning only while refreshState is kRefreshWaiting.
    uint32_t refreshDue;
    int32_t iconId;
};

DriveRecord g_Drives[kDriveCount];
// Bit driveIndex stands for one drive, so A: and C: together give 5. GetDriveMask ignores it while
// g_TableBuilt is false.
uint32_t g_PresentMask = 0;
// Until the layer has probed the drives, presence is asked of the system.
bool g_TableBuilt = false;
uint32_t g_DriveGeneration = 0;
FileSystem* g_TempDrive = nullptr;
RcString g_TempDirectoryPath = {nullptr, 0};
RcString g_SystemDirectoryPath = {nullptr, 0};
RcString g_WindowsDirectoryPath = {nullptr, 0};
RcString g_ProgramFilesPath = {nullptr, 0};

// The accessors check with this and fall back to a neutral value, so the -1 of DriveIndexOfRoot
// can be handed straight to them.
bool ValidIndex(int driveIndex) { return driveIndex >= 0 && driveIndex < kDriveCount; }

// A path kept by the table: uninitialised records read as empty.
const RcString& KeptPath(const RcString& path) { return path.text ? path : SharedEmptyText(); }

// A null text marks a record that was never initialised or has been freed, which needs InitCopy; a
// record already holding a string is changed with Assign.
void SetKeptPath(RcString* kept, const RcString& value) {
    if (kept->text) {
        kept->Assign(value);
    } else {
        kept->InitCopy(value);
    }
}

void FreeKeptPath(RcString* kept) {
    if (kept->text) kept->Release();
    // With text null again, KeptPath reads the record as empty, SetKeptPath initialises it anew,
    // and a second call releases nothing.
    kept->text = nullptr;
    kept->length = 0;
}

int DefaultOpenFloppyDevice(int) { return 1; }
int DefaultLockFloppyVolume(int) { return 1; }
void DefaultUnlockFloppyVolume(int) {}
void DefaultCloseFloppyDevice(int) {}
void DefaultFormatEnd() { FormatEnd(); }
void DefaultRestoreSavedWindow(const RcString&, int) {}
void DefaultLineInputDialog(RcString** result, const RcString&, void*) { *result = nullptr; }

// Translates the detection's numbering into the table's codes, for example kDriveFixed (4) into
// kDriveKindFixed (21). The two enums share only the value 0, so they must not be mixed.
int32_t KindCodeOf(int32_t driveKind) {
    switch (driveKind) {
        case kDriveSubst: return kDriveKindSubst;
        case kDriveNetwork: return kDriveKindNetwork;
        case kDriveRamDisk: return kDriveKindRamDisk;
        case kDriveFixed: return kDriveKindFixed;
        case kDriveRemovable: return kDriveKindRemovable;
        case kDriveCdRom: return kDriveKindCdRom;
        default: return kDriveKindNone;
    }
}

}  // namespace

DriveTableHooks g_DriveTableHooks = {DefaultOpenFloppyDevice,   DefaultLockFloppyVolume,
                                     DefaultUnlockFloppyVolume, DefaultCloseFloppyDevice,
                                     DefaultFormatEnd,          DefaultRestoreSavedWindow,
                                     DefaultLineInputDialog};

void ResetDriveTableHooks() {
    g_DriveTableHooks = DriveTableHooks{DefaultOpenFloppyDevice,   DefaultLockFloppyVolume,
                                        DefaultUnlockFloppyVolume, DefaultCloseFloppyDevice,
                                        DefaultFormatEnd,          DefaultRestoreSavedWindow,
                                        DefaultLineInputDialog};
}

namespace {
// Every drive starts missing, idle and without an icon.
struct TableInstaller {
    // Zeroed memory would not do as an empty table: refresh state 0 means kRefreshWaiting, and
    // icon id 0 is not kNoDriveIconId.
    TableInstaller() { ResetDriveTable(); }
} g_TableInstaller;
}  // namespace

int32_t GetDriveTableKind(int driveIndex) { return ValidIndex(driveIndex) ? g_Drives[driveIndex].kind : 0; }

void SetDriveTableKind(int driveIndex, int32_t kind) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].kind = kind;
}

RcString GetDriveNetworkName(int driveIndex) {
    RcString name;
    if (ValidIndex(driveIndex) && g_Drives[driveIndex].networkName) {
        name.InitCopy(*g_Drives[driveIndex].networkName);
    } else {
        // An empty string is built here too, so the caller releases the result in either case.
        name.InitCStr("");
    }
    return name;
}

int HasDriveNetworkName(int driveIndex) {
    return ValidIndex(driveIndex) && g_Drives[driveIndex].networkName ? 1 : 0;
}

void SetDriveNetworkName(int driveIndex, const RcString& name) {
    // The old name goes first, so storing an empty name leaves the drive with none.
    ClearDriveNetworkName(driveIndex);
    if (ValidIndex(driveIndex) && !name.IsEmpty()) g_Drives[driveIndex].networkName = NewStringCopy(name);
}

void ClearDriveNetworkName(int driveIndex) {
    if (!ValidIndex(driveIndex)) return;
    RcString* name = g_Drives[driveIndex].networkName;
    // Detached before it is deleted, so the record never points to a freed string.
    g_Drives[driveIndex].networkName = nullptr;
    DeleteString(name);
}

FileSystem* GetWatchedFileSystem(int driveIndex) {
    return ValidIndex(driveIndex) ? g_Drives[driveIndex].watched : nullptr;
}

void SetWatchedFileSystem(int driveIndex, FileSystem* fileSystem) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].watched = fileSystem;
}

int32_t GetDriveRefreshState(int driveIndex) {
    return ValidIndex(driveIndex) ? g_Drives[driveIndex].refreshState : kRefreshIdle;
}

void SetDriveRefreshState(int driveIndex, int32_t state) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].refreshState = state;
}

uint32_t GetDriveRefreshDue(int driveIndex) {
    return ValidIndex(driveIndex) ? g_Drives[driveIndex].refreshDue : 0;
}

void SetDriveRefreshDue(int driveIndex, uint32_t due) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].refreshDue = due;
}

void RequestDriveRefresh(int driveIndex) { SetDriveRefreshState(driveIndex, kRefreshStart); }

int32_t GetDriveIconId(int driveIndex) {
    return ValidIndex(driveIndex) ? g_Drives[driveIndex].iconId : kNoDriveIconId;
}

void SetDriveIconId(int driveIndex, int32_t iconId) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].iconId = iconId;
}

int DriveTable::ProbeDrive(int driveIndex) {
    if (!ValidIndex(driveIndex)) return 0;
    // No other task may see the record half updated, with the new kind but the old name or
    // presence bit.
    EnterNoSwitch();
    // From here on GetDriveMask answers from g_PresentMask, so drives not yet probed or added read
    // as missing.
    g_TableBuilt = true;
    ClearDriveNetworkName(driveIndex);
    int32_t kind = GetDriveKind(driveIndex);
    g_Drives[driveIndex].kind = KindCodeOf(kind);
    if (kind == kDriveNone) {
        g_PresentMask &= ~(1u << driveIndex);
        LeaveNoSwitch();
        return 0;
    }
    if (kind == kDriveNetwork) {
        RcString name = GetNetworkDriveName(driveIndex);
        SetDriveNetworkName(driveIndex, name);
        name.Release();
    }
    g_PresentMask |= 1u << driveIndex;
    LeaveNoSwitch();
    // A network or removable drive is present as well but returns 0, so a caller must not take 0
    // to mean that the drive is missing.
    return kind == kDriveSubst || kind == kDriveRamDisk || kind == kDriveFixed || kind == kDriveCdRom;
}

uint32_t GetDriveMask() {
    if (!g_TableBuilt) return static_cast<uint32_t>(g_DriveSeam.getLogicalDrives()) & kAllDrivesMask;
    return g_PresentMask;
}

int IsDrivePresent(const RcString& root) {
    if (root.GetLength() != 2) return 0;
    return IsDriveIndexPresent(DriveIndexOfRoot(root));
}

int IsDriveIndexPresent(int driveIndex) {
    return ValidIndex(driveIndex) && (GetDriveMask() & (1u << driveIndex)) ? 1 : 0;
}

void AddPresentDrive(int driveIndex) {
    if (!ValidIndex(driveIndex)) return;
    // Ends the use of the system's mask as ProbeDrive does: after this call alone, the added drive
    // is the only one present.
    g_TableBuilt = true;
    g_PresentMask |= 1u << driveIndex;
}

void RemovePresentDrive(int driveIndex) {
    if (ValidIndex(driveIndex)) g_PresentMask &= ~(1u << driveIndex);
}

RcString DriveRootOf(int driveIndex) {
    char root[3] = {static_cast<char>('A' + driveIndex), ':', 0};
    RcString text;
    text.InitCStr(root);
    return text;
}

// Only the first two characters count: "c:\dir" gives 2, while "\\server\share" gives -1 because
// its second character is no colon.
int DriveIndexOfRoot(const RcString& path) {
    if (path.GetLength() < 2 || path.CStr()[1] != ':') return -1;
    // The cast keeps characters above 127 from reaching ToUpperChar as negative numbers.
    int letter = ToUpperChar(static_cast<uint8_t>(path.CStr()[0]));
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

int IsUnwatchedDriveRoot(const RcString& path) {
    if (path.GetLength() != 2) return 0;
    int driveIndex = DriveIndexOfRoot(path);
    if (driveIndex < 0) return 0;
    int32_t kind = g_Drives[driveIndex].kind;
    // Kind 0 also gives 1, so a drive that is missing or not yet probed counts as unwatched.
    return kind != kDriveKindFixed && kind != kDriveKindSubst && kind != kDriveKindRamDisk ? 1 : 0;
}

uint32_t DriveGeneration() { return g_DriveGeneration; }

void RaiseDriveGeneration() { ++g_DriveGeneration; }

FileSystem* GetTempDrive() { return g_TempDrive; }

void SetTempDrive(FileSystem* fileSystem) { g_TempDrive = fileSystem; }

// The reference is to the table's own record, which SetTempDirectoryPath changes and
// FreeDriveTable empties; take a copy to keep the value beyond that.
const RcString& GetTempDirectoryPath() { return KeptPath(g_TempDirectoryPath); }

void SetTempDirectoryPath(const RcString& path) { SetKeptPath(&g_TempDirectoryPath, path); }

const RcString& GetSystemDirectoryPath() { return KeptPath(g_SystemDirectoryPath); }

const RcString& GetWindowsDirectoryPath() { return KeptPath(g_WindowsDirectoryPath); }

const RcString& GetProgramFilesPath() { return KeptPath(g_ProgramFilesPath); }

RcString GetDefaultDriveRoot() {
    // The drive-list pointers stay good only while no other task runs.
    EnterNoSwitch();
    FileSystem* chosen = nullptr;
    FileSystem* first = nullptr;
    bool defaultListed = false;
    // Stops at the first watched drive, so defaultListed may be incomplete then; it is used only
    // when no watched drive was found and all letters were looked at.
    for (char letter = 'A'; letter <= 'Z' && !chosen; ++letter) {
        FileSystem* fileSystem = FindDriveFileSystem(letter);
        if (!fileSystem) continue;
        if (fileSystem->IsWatched()) chosen = fileSystem;
        if (!first) first = fileSystem;
        if (lstrcmpiA(fileSystem->RootPath().CStr(), GetText(kTextDefaultDrive).CStr()) == 0) {
            defaultListed = true;
        }
    }
    // With D: and E: listed, neither watched, and text 618 naming neither of them, D: is chosen.
    // If one of them were text 618, chosen would stay null and that text would be returned.
    if (!chosen && first && !defaultListed) chosen = first;
    RcString root;
    // The root is copied before the region ends, since the chosen file system may be gone once
    // other tasks run.
    root.InitCopy(chosen ? chosen->RootPath() : GetText(kTextDefaultDrive));
    LeaveNoSwitch();
    return root;
}

int SetCurrentDirectoryTo(const RcString& path) {
    // To Windows a bare "C:" means the current directory on that drive, not its root, so the
    // backslash is added.
    if (path.GetLength() == 2 && path.CStr()[1] == ':') {
        RcString root = ConcatStrCStr(path, "\\");
        BOOL done = SetCurrentDirectoryA(root.CStr());
        root.Release();
        return done ? 1 : 0;
    }
    return SetCurrentDirectoryA(path.CStr()) ? 1 : 0;
}

void ResetDriveTable() {
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        // Must come before the record is overwritten, or the only pointer to the name would be
        // lost.
        ClearDriveNetworkName(driveIndex);
        g_Drives[driveIndex] = DriveRecord{kDriveKindNone, nullptr, nullptr, kRefreshIdle, 0, kNoDriveIconId};
    }
    g_PresentMask = 0;
    // Presence is asked of the system again until the next probe. The drive generation and the
    // kept paths are not reset here.
    g_TableBuilt = false;
    ResetFloppyReservations();
    g_TempDrive = nullptr;
}

void FreeDriveTable() {
    ResetDriveTable();
    FreeKeptPath(&g_TempDirectoryPath);
    FreeKeptPath(&g_SystemDirectoryPath);
    FreeKeptPath(&g_WindowsDirectoryPath);
    FreeKeptPath(&g_ProgramFilesPath);
}

namespace {
// SetKeptPath makes the record's own copy, so both local strings are released and the caller may
// reuse its buffer.
void KeepNormalized(RcString* kept, const char* path) {
    RcString text;
    text.InitCStr(path);
    RcString normalized = NormalizeValidPath(text);
    text.Release();
    SetKeptPath(kept, normalized);
    normalized.Release();
}

// The program files directory of the machine-wide registry key.
void ReadProgramFilesPath(char* buffer, DWORD size) {
    buffer[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, GetText(kTextProgramFilesKey).CStr(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0;
    // One byte is held back for the terminator, because a registry string may be stored without
    // one: with 261 bytes at most 260 are read, and buffer[260] can still take the zero.
    DWORD length = size - 1;
    LONG answer = RegQueryValueExA(key, GetText(kTextProgramFilesValue).CStr(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer), &length);
    RegCloseKey(key);
    // Only plain REG_SZ is accepted; any other type, or a value too long for the buffer, leaves
    // the empty string, as a missing key does.
    if (answer != ERROR_SUCCESS || type != REG_SZ || length >= size) {
        buffer[0] = 0;
        return;
    }
    buffer[length] = 0;
}
}  // namespace

void LoadSystemDirectories() {
    char buffer[MAX_PATH + 1];
    UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
    // The call returns 0 on failure and the needed size when the buffer is too small; in both
    // cases the buffer holds no usable path, and an empty one is normalised instead.
    KeepNormalized(&g_SystemDirectoryPath, length > 0 && length < sizeof(buffer) ? buffer : "");
    length = GetWindowsDirectoryA(buffer, sizeof(buffer));
    KeepNormalized(&g_WindowsDirectoryPath, length > 0 && length < sizeof(buffer) ? buffer : "");
    ReadProgramFilesPath(buffer, sizeof(buffer));
    KeepNormalized(&g_ProgramFilesPath, buffer);
    // Catches both a failed registry read and a value that normalised to nothing. Text 743 is
    // stored as it stands, without normalising.
    if (GetProgramFilesPath().IsEmpty()) SetKeptPath(&g_ProgramFilesPath, GetText(kTextProgramFilesDefault));
}
