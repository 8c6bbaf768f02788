/*
 * Keeps a record for each drive letter and a mask of the drives present, and answers from them
 * which drives exist, what kind they are and how they are named. ProbeDrive fills a record:
 * GetDriveKind classifies the letter, looking for a SUBST target on the way, and
 * GetNetworkDriveName finds the connection of a network drive. Drive and network queries pass
 * through g_DriveSeam, and floppy devices, saved windows and the label dialog through
 * g_DriveTableHooks, so either table can be replaced. ReserveFloppyDrive and ReleaseFloppyDrive
 * form a pair; between them GetBusyText reports the drive as busy. Strings are released by hand
 * throughout, so who owns a returned text matters.
 */
#include "fs/drive_table.h"

#include <cstring>

#include "foundation/char_tables.h"
#include "foundation/memory_manager.h"
#include "foundation/numeric_settings.h"
#include "foundation/paths.h"
#include "foundation/tasks.h"
#include "foundation/text_metrics.h"
#include "foundation/text_table.h"
#include "foundation/user_question.h"
#include "foundation/windows_version.h"
#include "fs/file_system_factory.h"
#include "platform/velwin95.h"

namespace {

// Text ids of the drive table.
constexpr int kTextSentenceEnd = 95;
constexpr int kTextLineBreak = 98;
constexpr int kTextQuestionEnd = 128;
constexpr int kTextDefaultDrive = 618;
constexpr int kTextNetworkAt = 658;
constexpr int kTextDriveA = 736;
constexpr int kTextCannotOpenDrive = 752;
constexpr int kTextCannotOpenDriveEnd = 753;
constexpr int kTextRemoveLabel = 754;
constexpr int kTextLabelFailed = 755;
constexpr int kTextFormattingA = 760;
constexpr int kTextCopyingA = 761;
constexpr int kTextDriveB = 762;
constexpr int kTextFormattingB = 763;
constexpr int kTextCopyingB = 764;
constexpr int kTextSavedWindowKey = 765;
constexpr int kTextDrive = 766;
constexpr int kTextCannotFormatNow = 767;
constexpr int kTextCannotCopyNow = 768;
constexpr int kTextCannotLock = 769;
constexpr int kTextNoFloppyDriver95 = 770;
constexpr int kTextCannotOpenDevice = 771;
constexpr int kTextArrow = 772;
constexpr int kTextDosDevicePrefix = 775;
// The second spelling of the device prefix QueryDosDeviceA may answer with.
constexpr char kDosDevicesPrefix[] = "\\DOSDEVICES\\";

constexpr int kTextProgramFilesKey = 741;
constexpr int kTextProgramFilesValue = 742;
constexpr int kTextProgramFilesDefault = 743;

// Network names: the first enumeration buffer, and a limit against an
// enumeration that keeps asking for more.
constexpr DWORD kNetworkBufferSize = 16384;
constexpr DWORD kNetworkBufferLimit = 1u << 24;
// Volume labels of 12 characters or more are not taken.
constexpr int32_t kMaxLabelLength = 11;

// One bit for each drive index from 0 up; bits beyond the table are cut from the system's answer.
constexpr uint32_t kAllDrivesMask = (1u << kDriveCount) - 1;

// The record owns networkName. The watched pointer is stored as given, with no reference taken
// here.
struct DriveRecord {
    int32_t kind;
    RcString* networkName;  // null when none
    FileSystem* watched;
    int32_t refreshState;
    uint32_t refreshDue;
    int32_t iconId;
};

DriveRecord g_Drives[kDriveCount];
// Bit 0 stands for A:, bit 1 for B: and so on, the same order as the indexes of g_Drives.
uint32_t g_PresentMask = 0;
// Until the layer has probed the drives, presence is asked of the system.
bool g_TableBuilt = false;
uint32_t g_DriveGeneration = 0;
// Index 0 is drive A: and index 1 drive B:, the numbers FloppyDriveOfRoot returns.
int32_t g_FloppyReservations[2] = {0, 0};
FileSystem* g_TempDrive = nullptr;
// In the four kept paths a null text means not set yet; KeptPath, SetKeptPath and FreeKeptPath all
// go by it.
RcString g_TempDirectoryPath = {nullptr, 0};
RcString g_SystemDirectoryPath = {nullptr, 0};
RcString g_WindowsDirectoryPath = {nullptr, 0};
RcString g_ProgramFilesPath = {nullptr, 0};

bool ValidIndex(int driveIndex) { return driveIndex >= 0 && driveIndex < kDriveCount; }

// A path kept by the table: uninitialised records read as empty.
const RcString& KeptPath(const RcString& path) { return path.text ? path : SharedEmptyText(); }

// Assign needs a string that already exists, so the first value is built with InitCopy instead.
void SetKeptPath(RcString* kept, const RcString& value) {
    if (kept->text) {
        kept->Assign(value);
    } else {
        kept->InitCopy(value);
    }
}

// Puts the path back to not set: reading it gives the empty text, a second free does nothing and a
// later set builds it anew.
void FreeKeptPath(RcString* kept) {
    if (kept->text) kept->Release();
    kept->text = nullptr;
    kept->length = 0;
}

// The old text is released after the join that reads it. The joined string is handed over by plain
// assignment and so is not released here.
void Append(RcString* text, const RcString& part) {
    RcString joined = ConcatStr(*text, part);
    text->Release();
    *text = joined;
}

RcString ShortPath(const RcString& path) { return ShortenPathText(path, kFsMessagePathWidth); }

// first, the shortened path, last: the frame of the table's messages.
RcString FramePath(int firstId, const RcString& path, int lastId) {
    RcString text;
    text.InitCopy(GetText(firstId));
    RcString shortPath = ShortPath(path);
    Append(&text, shortPath);
    shortPath.Release();
    Append(&text, GetText(lastId));
    return text;
}

void ShowText(const RcString& text) { g_ShowFsErrorText(text, kTextFsOkButton); }

void ShowAndRelease(RcString* text) {
    ShowText(*text);
    text->Release();
}

// The system functions use the WINAPI calling convention; these wrappers give them the plain
// signature that the seam's pointers have.
DWORD SystemGetLogicalDrives() { return GetLogicalDrives(); }
UINT SystemGetDriveType(const char* root) { return GetDriveTypeA(root); }
DWORD SystemQueryDosDevice(const char* name, char* buffer, DWORD size) {
    return QueryDosDeviceA(name, buffer, size);
}
int SystemGetSubstWin95(char* buffer, uint32_t size) { return GetSubst(buffer, size); }

// The network library, loaded by name on first use and kept.
typedef DWORD(WINAPI* OpenEnumFunction)(DWORD, DWORD, DWORD, NETRESOURCEA*, HANDLE*);
typedef DWORD(WINAPI* EnumResourceFunction)(HANDLE, DWORD*, void*, DWORD*);
typedef DWORD(WINAPI* CloseEnumFunction)(HANDLE);
// The three pointers are either all set or all null once SystemLoadNetworkLibrary has run.
OpenEnumFunction g_OpenEnum = nullptr;
EnumResourceFunction g_EnumResource = nullptr;
CloseEnumFunction g_CloseEnum = nullptr;

int SystemLoadNetworkLibrary() {
    if (g_OpenEnum && g_EnumResource && g_CloseEnum) return 1;
    EnterNoSwitch();
    // The library stays loaded after success, because the pointers lead into its code.
    HMODULE library = LoadLibraryA("MPR.DLL");
    if (library) {
        g_OpenEnum = reinterpret_cast<OpenEnumFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "WNetOpenEnumA")));
        g_EnumResource = reinterpret_cast<EnumResourceFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "WNetEnumResourceA")));
        g_CloseEnum = reinterpret_cast<CloseEnumFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "WNetCloseEnum")));
        // One missing function makes the others useless, so all are cleared and the library is let
        // go; the next call tries again.
        if (!g_OpenEnum || !g_EnumResource || !g_CloseEnum) {
            g_OpenEnum = nullptr;
            g_EnumResource = nullptr;
            g_CloseEnum = nullptr;
            FreeLibrary(library);
        }
    }
    LeaveNoSwitch();
    // Testing one pointer is enough, as the three stand or fall together.
    return g_OpenEnum ? 1 : 0;
}

DWORD SystemOpenEnum(DWORD scope, DWORD type, DWORD usage, NETRESOURCEA* resource, HANDLE* handle) {
    // Without the library the caller gets an ordinary network error and follows its usual failure
    // path.
    return g_OpenEnum ? g_OpenEnum(scope, type, usage, resource, handle) : ERROR_NO_NETWORK;
}
DWORD SystemEnumResource(HANDLE handle, DWORD* count, void* buffer, DWORD* size) {
    return g_EnumResource ? g_EnumResource(handle, count, buffer, size) : ERROR_NO_NETWORK;
}
DWORD SystemCloseEnum(HANDLE handle) { return g_CloseEnum ? g_CloseEnum(handle) : ERROR_NO_NETWORK; }

// The defaults for opening and locking report success, so a reservation goes through even when no
// device layer has been installed.
int DefaultOpenFloppyDevice(int) { return 1; }
int DefaultLockFloppyVolume(int) { return 1; }
void DefaultUnlockFloppyVolume(int) {}
void DefaultCloseFloppyDevice(int) {}
void DefaultFormatEnd() { FormatEnd(); }
void DefaultRestoreSavedWindow(const RcString&, int) {}
// A null result counts as a cancelled dialog, so ChangeVolumeLabel changes nothing.
void DefaultLineInputDialog(RcString** result, const RcString&, void*) { *result = nullptr; }

// A text inside the enumeration buffer, NUL-terminated before its end; null
// for a pointer that leads anywhere else.
const char* TextInBuffer(const char* text, const char* buffer, DWORD size) {
    // The range test comes first, so no byte is read through a pointer that leads outside the
    // buffer.
    if (!text || text < buffer || text >= buffer + size) return nullptr;
    // Limits the search for the NUL to the bytes from the text to the end of the buffer.
    size_t room = static_cast<size_t>(buffer + size - text);
    return memchr(text, 0, room) ? text : nullptr;
}

// "\\server\share" as "share<text 658>server"; empty without a '\' after
// the server name.
RcString FormatNetworkName(const char* remote) {
    const char* server = remote;
    while (*server == '\\') ++server;
    // For "\\srv\data" this is the backslash after "srv", which gives "data", text 658 and "srv".
    // For "\\srv" there is none and the result is empty.
    const char* slash = strchr(server, '\\');
    RcString result;
    if (!slash) {
        result.InitCStr("");
        return result;
    }
    // Everything after the server name is kept, further backslashes included: "\\srv\data\sub"
    // begins with "data\sub".
    result.InitCStr(slash + 1);
    Append(&result, GetText(kTextNetworkAt));
    RcString serverName;
    // The server name ends at a backslash and not at a NUL, so its length is passed, 3 for "srv".
    serverName.InitBuffer(server, static_cast<int32_t>(slash - server));
    Append(&result, serverName);
    serverName.Release();
    return result;
}

// Finds the connected disk resource of the letter in one filled buffer.
bool FindNetworkName(char letter, const void* buffer, DWORD size, DWORD count, RcString* result) {
    const char* bytes = static_cast<const char*>(buffer);
    // The reported count is held to what the buffer can contain: at 32 bytes an entry, 16384 bytes
    // hold at most 512.
    if (count > size / sizeof(NETRESOURCEA)) count = size / sizeof(NETRESOURCEA);
    const NETRESOURCEA* resources = static_cast<const NETRESOURCEA*>(buffer);
    for (DWORD i = 0; i < count; ++i) {
        // The entries point to texts stored in the same buffer; an entry with either text missing
        // or outside it is passed over.
        const char* local = TextInBuffer(resources[i].lpLocalName, bytes, size);
        const char* remote = TextInBuffer(resources[i].lpRemoteName, bytes, size);
        if (!local || !remote) continue;
        // The letter must come in upper case, since only the local name's side is converted.
        if (ToUpperChar(static_cast<uint8_t>(local[0])) != static_cast<uint8_t>(letter)) continue;
        // The result must be an initialised string on entry: its old text is released before the
        // new one takes its place.
        result->Release();
        *result = FormatNetworkName(remote);
        return true;
    }
    return false;
}

// One step of the SUBST walk: the path a drive's device target names, or
// the empty text when the target is a device or cannot be read.
RcString DeviceTargetPath(char letter) {
    // QueryDosDeviceA wants the drive without a trailing backslash, unlike GetDriveTypeA.
    char name[3] = {letter, ':', 0};
    char buffer[MAX_PATH + 16];
    RcString path;
    DWORD stored = g_DriveSeam.queryDosDevice(name, buffer, sizeof(buffer));
    if (stored == 0 || stored > sizeof(buffer)) {
        path.InitCStr("");
        return path;
    }
    // The answer can be a list of strings. The terminator in the last byte bounds the copy below,
    // which takes the first string.
    buffer[sizeof(buffer) - 1] = 0;
    RcString target;
    target.InitCStr(buffer);
    // The comparison runs on an upper-case copy, while the path is cut from the untouched target
    // and keeps its letter case.
    RcString upper;
    upper.InitCopy(target);
    upper.ToUpper();
    RcString prefix;
    prefix.InitCopy(GetText(kTextDosDevicePrefix));
    prefix.ToUpper();
    int32_t skip = 0;
    // The prefix has to be found at position 0; the same text further inside a target means
    // nothing.
    if (prefix.GetLength() > 0 && upper.Find(0, prefix) == 0) {
        skip = prefix.GetLength();
    } else if (upper.Find(0, kDosDevicesPrefix) == 0) {
        // The array size counts the closing NUL, so 13 bytes give a prefix of 12 characters.
        skip = static_cast<int32_t>(sizeof(kDosDevicesPrefix) - 1);
    }
    prefix.Release();
    upper.Release();
    if (skip == 0) {
        target.Release();
        path.InitCStr("");
        return path;
    }
    RcString rest = target.Mid(skip, target.GetLength() - skip);
    target.Release();
    path = NormalizeValidPath(rest);
    rest.Release();
    return path;
}

int SubstTargetWin95(char letter, RcString* target) {
    // The buffer works both ways: it carries the drive root in and the target path out.
    char buffer[kVelwin95PathBuffer] = {letter, ':', '\\', 0};
    if (!g_DriveSeam.getSubstWin95(buffer, sizeof(buffer))) return 0;
    buffer[sizeof(buffer) - 1] = 0;
    RcString answer;
    answer.InitCStr(buffer);
    // The answer is converted from the OEM character set, as the other paths here are ANSI text.
    answer.OemToAnsi();
    *target = NormalizeValidPath(answer);
    answer.Release();
    return 1;
}

// Follows SUBST drives onto SUBST drives to the real drive.
int SubstTargetNt(char letter, RcString* target) {
    // One bit for each letter already followed. Each round needs a new letter, so the walk ends
    // after at most 26 rounds.
    uint32_t visited = 0;
    char current = letter;
    RcString collected;
    collected.InitCStr("");
    for (;;) {
        visited |= 1u << (current - 'A');
        // With E: on D:\WORK and D: on C:\DATA, the first round collects \WORK and the second
        // \DATA\WORK. C: then leads to a device, the walk stops there and the result is
        // C:\DATA\WORK.
        RcString step = DeviceTargetPath(current);
        if (step.IsEmpty()) {
            step.Release();
            break;
        }
        char next = static_cast<char>(ToUpperChar(static_cast<uint8_t>(step.CStr()[0])));
        if (next < 'A' || next > 'Z' || (visited & (1u << (next - 'A')))) {
            // SUBST drives onto each other name no real directory.
            step.Release();
            collected.Release();
            return 0;
        }
        RcString rest = step.Mid(2, step.GetLength() - 2);
        step.Release();
        // The directory of the later step is the outer one, so it goes in front of what was
        // collected.
        Append(&rest, collected);
        collected.Release();
        collected = rest;
        current = next;
    }
    // A step never returns to a visited letter, so this means the first step found no path and the
    // drive is not a SUBST drive.
    if (current == letter) {
        collected.Release();
        return 0;
    }
    char drive[3] = {current, ':', 0};
    RcString whole = ConcatCStrStr(drive, collected);
    collected.Release();
    *target = NormalizeValidPath(whole);
    whole.Release();
    return 1;
}

// Turns the kind that GetDriveKind reports into the code kept in the table, which
// GetDriveDisplayNames also uses as the first character of a display name.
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

// The saved windows whose numbers the vector holds are opened again.
void RestoreWindows(SortedVector* windowNumbers) {
    if (!windowNumbers) return;
    for (int32_t i = 0; i < windowNumbers->Count(); ++i) {
        // The vector's item is the number itself, stored in the pointer, and does not point to
        // anything.
        INT_PTR number = reinterpret_cast<INT_PTR>(windowNumbers->GetAt(i));
        char digits[24];
        wsprintfA(digits, "%ld", static_cast<long>(number));
        RcString key = ConcatStrCStr(GetText(kTextSavedWindowKey), digits);
        g_DriveTableHooks.restoreSavedWindow(key, 0);
        key.Release();
    }
    // Frees the array of numbers; the vector object stays with the caller.
    windowNumbers->FreeArray();
}

RcString FloppyMessage(const RcString& root, int lastId) {
    RcString text;
    text.InitCopy(GetText(kTextDrive));
    Append(&text, root);
    Append(&text, GetText(lastId));
    return text;
}

// Invalidates the volume information of a registered native drive.
void InvalidateRegisteredDrive(const RcString& root) {
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    if (!fileSystem || fileSystem->GetKind() != kFsKindNative) return;
    // The reference keeps the file system alive while it is locked and changed. Release takes 1
    // where the lock is still held and 0 where it is not.
    fileSystem->AddRef();
    fileSystem->Lock();
    fileSystem->InvalidateVolumeInfo();
    // An error left by the invalidation concerns nobody here and must not reach the caller's next
    // check.
    SetTaskError(kErrNone);
    fileSystem->Release(1);
}

}  // namespace

DriveSeam g_DriveSeam = {SystemGetLogicalDrives, SystemGetDriveType,  SystemQueryDosDevice,
                         SystemGetSubstWin95,    SystemLoadNetworkLibrary, SystemOpenEnum,
                         SystemEnumResource,     SystemCloseEnum};
DriveTableHooks g_DriveTableHooks = {DefaultOpenFloppyDevice,   DefaultLockFloppyVolume,
                                     DefaultUnlockFloppyVolume, DefaultCloseFloppyDevice,
                                     DefaultFormatEnd,          DefaultRestoreSavedWindow,
                                     DefaultLineInputDialog};

// Repeats the initialiser of g_DriveSeam, so a function added to the seam has to be entered in
// both lists, in the same order.
void ResetDriveSeam() {
    g_DriveSeam = DriveSeam{SystemGetLogicalDrives, SystemGetDriveType,  SystemQueryDosDevice,
                            SystemGetSubstWin95,    SystemLoadNetworkLibrary, SystemOpenEnum,
                            SystemEnumResource,     SystemCloseEnum};
}

void ResetDriveTableHooks() {
    g_DriveTableHooks = DriveTableHooks{DefaultOpenFloppyDevice,   DefaultLockFloppyVolume,
                                        DefaultUnlockFloppyVolume, DefaultCloseFloppyDevice,
                                        DefaultFormatEnd,          DefaultRestoreSavedWindow,
                                        DefaultLineInputDialog};
}

namespace {
// Every drive starts missing, idle and without an icon.
struct TableInstaller {
    // Runs during static initialisation, when g_Drives is still zeroed, so there are no network
    // names to delete.
    TableInstaller() { ResetDriveTable(); }
} g_TableInstaller;
}  // namespace

int32_t GetDriveKind(int driveIndex) {
    if (!ValidIndex(driveIndex)) return kDriveNone;
    // GetDriveTypeA expects the root with its backslash; the "C:" form alone would name the
    // current directory of the drive.
    char root[4] = {static_cast<char>('A' + driveIndex), ':', '\\', 0};
    UINT type = g_DriveSeam.getDriveType(root);
    // The two values below DRIVE_REMOVABLE mean an unknown type and a root that does not exist.
    if (type < DRIVE_REMOVABLE || type > DRIVE_RAMDISK) return kDriveNone;
    RcString rootText = DriveRootOf(driveIndex);
    RcString target;
    // Asked before the type is used, because the system reports a SUBST drive with the type of the
    // drive beneath it.
    int subst = GetSubstTarget(rootText, &target);
    target.Release();
    rootText.Release();
    if (subst) return kDriveSubst;
    switch (type) {
        case DRIVE_REMOVABLE: return kDriveRemovable;
        case DRIVE_FIXED: return kDriveFixed;
        case DRIVE_REMOTE: return kDriveNetwork;
        case DRIVE_CDROM: return kDriveCdRom;
        default: return kDriveRamDisk;
    }
}

int GetSubstTarget(const RcString& root, RcString* target) {
    // Initialises the target itself, so the caller passes an uninitialised string and releases it
    // whether the answer is 1 or 0.
    target->InitCStr("");
    int driveIndex = DriveIndexOfRoot(root);
    if (driveIndex < 0) return 0;
    char letter = static_cast<char>('A' + driveIndex);
    RcString found;
    found.InitCStr("");
    int walked = RunsOnWindows95() ? SubstTargetWin95(letter, &found) : SubstTargetNt(letter, &found);
    // Only a valid path on another drive makes a SUBST drive.
    if (!walked || found.IsEmpty() || DriveIndexOfRoot(found) == driveIndex) {
        found.Release();
        return 0;
    }
    target->Release();
    *target = found;
    return 1;
}

RcString GetNetworkDriveName(int driveIndex) {
    RcString result;
    result.InitCStr("");
    if (!ValidIndex(driveIndex) || !g_DriveSeam.loadNetworkLibrary()) return result;
    HANDLE handle = nullptr;
    if (g_DriveSeam.openEnum(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &handle) != NO_ERROR) {
        return result;
    }
    char letter = static_cast<char>('A' + driveIndex);
    DWORD capacity = kNetworkBufferSize;
    void* buffer = MemAlloc(capacity);
    for (bool done = false; !done;) {
        // All bits set asks for as many entries as the buffer can hold.
        DWORD count = 0xFFFFFFFFu;
        // The call overwrites count and size, so both are set again in every round.
        DWORD size = capacity;
        DWORD answer = g_DriveSeam.enumResource(handle, &count, buffer, &size);
        if (answer == ERROR_MORE_DATA) {
            // Grow to the size asked for; an answer that does not grow ends.
            if (size <= capacity || size > kNetworkBufferLimit) break;
            // The old contents are not copied, as the same request is made again: a demand for
            // 20000 bytes after 16384 leads to a new buffer of 20000.
            MemFree(buffer);
            capacity = size;
            buffer = MemAlloc(capacity);
            continue;
        }
        // The normal end of the list, ERROR_NO_MORE_ITEMS, leaves here as well, with the result
        // still empty.
        if (answer != NO_ERROR) break;
        done = FindNetworkName(letter, buffer, capacity, count, &result);
        // A successful answer without entries would otherwise repeat without end.
        if (count == 0) break;
    }
    MemFree(buffer);
    g_DriveSeam.closeEnum(handle);
    return result;
}

// The accessors from here on treat a bad index alike: reading gives a neutral value and setting
// does nothing.
int32_t GetDriveTableKind(int driveIndex) { return ValidIndex(driveIndex) ? g_Drives[driveIndex].kind : 0; }

void SetDriveTableKind(int driveIndex, int32_t kind) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].kind = kind;
}

// Returns a copy that the caller releases; an empty text stands for no name.
RcString GetDriveNetworkName(int driveIndex) {
    RcString name;
    if (ValidIndex(driveIndex) && g_Drives[driveIndex].networkName) {
        name.InitCopy(*g_Drives[driveIndex].networkName);
    } else {
        name.InitCStr("");
    }
    return name;
}

int HasDriveNetworkName(int driveIndex) {
    return ValidIndex(driveIndex) && g_Drives[driveIndex].networkName ? 1 : 0;
}

void SetDriveNetworkName(int driveIndex, const RcString& name) {
    // The old name goes first, so setting an empty text amounts to clearing it.
    ClearDriveNetworkName(driveIndex);
    if (ValidIndex(driveIndex) && !name.IsEmpty()) g_Drives[driveIndex].networkName = NewStringCopy(name);
}

void ClearDriveNetworkName(int driveIndex) {
    if (!ValidIndex(driveIndex)) return;
    RcString* name = g_Drives[driveIndex].networkName;
    // The record lets go of the string before it is deleted and so never points to a freed one.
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

// Sets the state alone; the due time keeps its old value.
void RequestDriveRefresh(int driveIndex) { SetDriveRefreshState(driveIndex, kRefreshStart); }

int32_t GetDriveIconId(int driveIndex) {
    return ValidIndex(driveIndex) ? g_Drives[driveIndex].iconId : kNoDriveIconId;
}

void SetDriveIconId(int driveIndex, int32_t iconId) {
    if (ValidIndex(driveIndex)) g_Drives[driveIndex].iconId = iconId;
}

int DriveTable::ProbeDrive(int driveIndex) {
    if (!ValidIndex(driveIndex)) return 0;
    EnterNoSwitch();
    // From the first probe on, GetDriveMask answers from g_PresentMask, which holds just the
    // drives probed or added so far. A caller who needs the full picture has to probe every
    // letter.
    g_TableBuilt = true;
    // The letter may have changed its meaning since the last probe, so its old connection name is
    // dropped whatever the new kind is.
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
    // Removable and network drives are marked present but still answer 0, so the result does not
    // say whether the drive exists.
    return kind == kDriveSubst || kind == kDriveRamDisk || kind == kDriveFixed || kind == kDriveCdRom;
}

uint32_t GetDriveMask() {
    if (!g_TableBuilt) return static_cast<uint32_t>(g_DriveSeam.getLogicalDrives()) & kAllDrivesMask;
    return g_PresentMask;
}

int IsDrivePresent(const RcString& root) {
    // Takes the bare "C:" form; "C:\" has three characters and is refused.
    if (root.GetLength() != 2) return 0;
    return IsDriveIndexPresent(DriveIndexOfRoot(root));
}

int IsDriveIndexPresent(int driveIndex) {
    return ValidIndex(driveIndex) && (GetDriveMask() & (1u << driveIndex)) ? 1 : 0;
}

void AddPresentDrive(int driveIndex) {
    if (!ValidIndex(driveIndex)) return;
    // One added drive is enough to turn GetDriveMask from the system's answer to the table's own
    // mask.
    g_TableBuilt = true;
    g_PresentMask |= 1u << driveIndex;
}

void RemovePresentDrive(int driveIndex) {
    if (ValidIndex(driveIndex)) g_PresentMask &= ~(1u << driveIndex);
}

// Gives "C:" for 2, without a backslash. The index is not checked, so the caller has to pass a
// valid one.
RcString DriveRootOf(int driveIndex) {
    char root[3] = {static_cast<char>('A' + driveIndex), ':', 0};
    RcString text;
    text.InitCStr(root);
    return text;
}

int DriveIndexOfRoot(const RcString& path) {
    // Accepts longer paths too: "c:\x" gives 2, while "\\srv\data" has no colon in second place
    // and gives -1.
    if (path.GetLength() < 2 || path.CStr()[1] != ':') return -1;
    int letter = ToUpperChar(static_cast<uint8_t>(path.CStr()[0]));
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

int IsUnwatchedDriveRoot(const RcString& path) {
    if (path.GetLength() != 2) return 0;
    int driveIndex = DriveIndexOfRoot(path);
    if (driveIndex < 0) return 0;
    // Goes by the kind in the table, so a drive not probed yet, or missing, counts as unwatched.
    int32_t kind = g_Drives[driveIndex].kind;
    return kind != kDriveKindFixed && kind != kDriveKindSubst && kind != kDriveKindRamDisk ? 1 : 0;
}

// The counter grows with each RaiseDriveGeneration, so a kept value that differs from it shows
// that a change was announced in between.
uint32_t DriveGeneration() { return g_DriveGeneration; }

void RaiseDriveGeneration() { ++g_DriveGeneration; }

FileSystem* GetTempDrive() { return g_TempDrive; }

void SetTempDrive(FileSystem* fileSystem) { g_TempDrive = fileSystem; }

const RcString& GetTempDirectoryPath() { return KeptPath(g_TempDirectoryPath); }

void SetTempDirectoryPath(const RcString& path) { SetKeptPath(&g_TempDirectoryPath, path); }

const RcString& GetSystemDirectoryPath() { return KeptPath(g_SystemDirectoryPath); }

const RcString& GetWindowsDirectoryPath() { return KeptPath(g_WindowsDirectoryPath); }

const RcString& GetProgramFilesPath() { return KeptPath(g_ProgramFilesPath); }

RcString GetDefaultDriveRoot() {
    FileSystem* first = nullptr;
    bool defaultListed = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        FileSystem* fileSystem = FindDriveFileSystem(letter);
        if (!fileSystem) continue;
        // The first watched drive in letter order wins at once, before the default text is
        // considered.
        if (fileSystem->IsWatched()) return fileSystem->GetRootPath();
        if (!first) first = fileSystem;
        if (lstrcmpiA(fileSystem->RootPath().CStr(), GetText(kTextDefaultDrive).CStr()) == 0) {
            defaultListed = true;
        }
    }
    // Without a watched drive the default text is used when it is registered or when nothing is;
    // otherwise the first registered drive is taken.
    if (!first || defaultListed) {
        RcString root;
        root.InitCopy(GetText(kTextDefaultDrive));
        return root;
    }
    return first->GetRootPath();
}

int SetCurrentDirectoryTo(const RcString& path) {
    if (path.GetLength() == 2 && path.CStr()[1] == ':') {
        // To Windows "D:" means the current directory on D:, so the backslash is needed to reach
        // its root.
        RcString root = ConcatStrCStr(path, "\\");
        BOOL done = SetCurrentDirectoryA(root.CStr());
        root.Release();
        return done ? 1 : 0;
    }
    return SetCurrentDirectoryA(path.CStr()) ? 1 : 0;
}

namespace {
// Display texts in drive-letter order: the kind character is left out.
int CompareDisplayNames(const void* a, const void* b, uint32_t) {
    const RcString* left = static_cast<const RcString*>(a);
    const RcString* right = static_cast<const RcString*>(b);
    // Adding the comparison, which is 1 or 0, steps over the kind character and leaves an empty
    // text at its start.
    return CompareBytes(left->CStr() + (left->GetLength() > 0), left->GetLength() - (left->GetLength() > 0),
                        right->CStr() + (right->GetLength() > 0),
                        right->GetLength() - (right->GetLength() > 0));
}

// The display name of a registered file system, held while it is asked.
bool RegisteredDisplayName(const RcString& root, RcString* name) {
    // When no file system is registered the name is left untouched, so callers must not release it
    // after a false answer.
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    if (!fileSystem) return false;
    fileSystem->AddRef();
    *name = fileSystem->GetDisplayName();
    fileSystem->Release(0);
    return true;
}
}  // namespace

SortedVector* GetDriveDisplayNames() {
    // The caller receives the vector together with the strings in it and has to free both.
    SortedVector* names = new SortedVector;
    names->Init(0, CompareDisplayNames);
    uint32_t mask = GetDriveMask();
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        if (!(mask & (1u << driveIndex))) continue;
        RcString root = DriveRootOf(driveIndex);
        RcString name;
        if (!RegisteredDisplayName(root, &name)) {
            // The kind code serves as the leading mark of a drive that has no registered file
            // system to supply its name.
            char mark[2] = {static_cast<char>(g_Drives[driveIndex].kind), 0};
            name = ConcatCStrStr(mark, root);
            if (g_Drives[driveIndex].networkName) {
                Append(&name, GetText(kTextArrow));
                Append(&name, *g_Drives[driveIndex].networkName);
            }
        }
        root.Release();
        // The vector gets a heap copy of its own, so the local name can be released.
        names->Insert(NewStringCopy(name));
        name.Release();
    }
    return names;
}

RcString GetFreeSpaceText(const RcString& displayText, int withUnit) {
    RcString text;
    text.InitCopy(displayText);
    // Each round steps out one container level; a root path has at most 7
    // colons, so more rounds mean a text that leads nowhere.
    for (int round = 0; round <= kMaxRootColons + 1; ++round) {
        const char* characters = text.CStr();
        int32_t length = text.GetLength();
        // The part before the first '>' is the innermost level looked at; colons behind it belong
        // to something else.
        int32_t end = length > 0 ? text.Find(1, '>') : -1;
        if (end < 0) end = length;
        int32_t colon = -1;
        // Starts at 1 to pass over the kind character and keeps the last colon, the one the free
        // space figure follows.
        for (int32_t i = 1; i < end; ++i) {
            if (characters[i] == ':') colon = i;
        }
        if (colon < 0) break;
        int32_t start = colon + 1;
        while (start < length && characters[start] == ' ') ++start;
        // In "xC: 512 KB" the colon is at 2 and the figure starts at 4, which gives "512", or "512
        // KB" with the unit.
        if (start < length && characters[start] >= '0' && characters[start] <= '9') {
            int32_t stop = start;
            while (stop < length && characters[stop] != ' ') ++stop;
            if (withUnit) {
                // The unit word after the number ("KB", "bytes").
                int32_t unit = stop;
                while (unit < length && characters[unit] == ' ') ++unit;
                int32_t unitEnd = unit;
                while (unitEnd < length && characters[unitEnd] != ' ') ++unitEnd;
                if (unitEnd > unit) stop = unitEnd;
            }
            RcString figure = text.Mid(start, stop - start);
            text.Release();
            return figure;
        }
        // At a drive's ':' the figure is unknown.
        if (colon <= 2) break;
        // What stands between the kind character and the last colon is taken as a path, whose
        // container supplies the next text to search.
        RcString before = text.Mid(1, colon - 1);
        RcString root = GetContainerPart(before);
        before.Release();
        RcString outer;
        // An empty root skips the lookup and leaves the outer text uninitialised, which is why the
        // loop is left before using it.
        bool found = !root.IsEmpty() && RegisteredDisplayName(root, &outer);
        root.Release();
        if (!found) break;
        // The text takes over the outer string by assignment, so the outer string is not released.
        text.Release();
        text = outer;
    }
    text.Release();
    RcString empty;
    empty.InitCStr("");
    return empty;
}

RcString GetLastBracketedPart(const RcString& text) {
    const char* characters = text.CStr();
    int32_t close = -1;
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) {
        if (characters[i] == ']') {
            close = i;
            break;
        }
    }
    int32_t open = -1;
    // Without a ']' the search starts at -2 and does not run, so the empty text is returned. In "a
    // [b] [c]" the two loops find the last pair and give "[c]".
    for (int32_t i = close - 1; i >= 0; --i) {
        if (characters[i] == '[') {
            open = i;
            break;
        }
    }
    if (open < 0) {
        RcString empty;
        empty.InitCStr("");
        return empty;
    }
    return text.Mid(open, close - open + 1);
}

namespace {
// Shows the busy text of a locked file system; true when there was one.
bool ShowBusyText(FileSystem* fileSystem) {
    RcString* busy = fileSystem->GetBusyText();
    if (!busy) return false;
    ShowText(*busy);
    // GetBusyText hands over a heap string that has to be deleted after it is shown.
    DeleteString(busy);
    return true;
}

void ShowLabelFailure(const RcString& root) {
    RcString text = FramePath(kTextLabelFailed, root, kTextSentenceEnd);
    ShowAndRelease(&text);
}

bool AskRemoveLabel(const RcString& root) {
    RcString text = FramePath(kTextRemoveLabel, root, kTextQuestionEnd);
    // The question refers to the characters of the text, so the text is released after the answer.
    UserQuestion question = {QuestionKind::Confirm, kTextRemoveLabel, "Velwin", text.CStr(),
                             MB_YESNO | MB_ICONQUESTION};
    int answer = AskUser(question);
    text.Release();
    // Closing the question any other way than with Yes leaves the label as it is.
    return answer == IDYES;
}
}  // namespace

void ChangeVolumeLabel(const RcString& root, void* owner) {
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    if (!fileSystem) {
        // A refusal the factory showed already is not reported twice.
        if (TakeTaskError(1) != kErrAlreadyReported) {
            RcString text = FramePath(kTextCannotOpenDrive, root, kTextCannotOpenDriveEnd);
            ShowAndRelease(&text);
        }
        return;
    }
    fileSystem->Lock();
    // Checked under the lock, as are all uses of the volume in this function. A reserved floppy
    // drive ends the call here.
    if (ShowBusyText(fileSystem)) {
        fileSystem->Release(1);
        return;
    }
    // Cleared first, so that the error read below belongs to GetVolumeLabel. An empty label is a
    // valid answer and cannot signal failure.
    SetTaskError(kErrNone);
    RcString label = fileSystem->GetVolumeLabel();
    if (TakeTaskError(1) != kErrNone) {
        label.Release();
        ShowLabelFailure(root);
        fileSystem->Release(1);
        return;
    }
    // No lock while the user types.
    fileSystem->Unlock();
    RcString* entered = nullptr;
    g_DriveTableHooks.lineInputDialog(&entered, label, owner);
    // A null string is a cancelled dialog. A label that is too long is dropped without a message.
    bool wanted = entered && entered->GetLength() <= kMaxLabelLength;
    // An empty entry removes the label, so it is confirmed, but not when there was no label to
    // lose.
    if (wanted && entered->IsEmpty() && !label.IsEmpty()) wanted = AskRemoveLabel(root);
    label.Release();
    if (!wanted) {
        DeleteString(entered);
        fileSystem->Release(0);
        return;
    }
    fileSystem->Lock();
    // Asked a second time because the drive may have been reserved while the dialog was open and
    // no lock was held.
    if (!ShowBusyText(fileSystem)) {
        SetTaskError(kErrNone);
        int set = fileSystem->SetVolumeLabel(*entered);
        // Taken before the cached volume information is invalidated, as that call could change the
        // error.
        int32_t error = TakeTaskError(1);
        fileSystem->InvalidateVolumeInfo();
        SetTaskError(kErrNone);
        if (!set || error != kErrNone) ShowLabelFailure(root);
    }
    DeleteString(entered);
    fileSystem->Release(1);
}

// Compares without regard to case. The result is also the index into g_FloppyReservations, with -1
// for any other root.
int FloppyDriveOfRoot(const RcString& root) {
    if (lstrcmpiA(root.CStr(), GetText(kTextDriveA).CStr()) == 0) return 0;
    if (lstrcmpiA(root.CStr(), GetText(kTextDriveB).CStr()) == 0) return 1;
    return -1;
}

int32_t GetFloppyReservation(int drive) {
    return drive == 0 || drive == 1 ? g_FloppyReservations[drive] : kFloppyNotReserved;
}

void SetFloppyReservation(int drive, int32_t kind) {
    if (drive == 0 || drive == 1) g_FloppyReservations[drive] = kind;
}

// Null means the drive is not busy. Only native file systems on the two floppy roots can be busy;
// the text tells formatting from copying.
RcString* FileSystem::GetBusyText() {
    if (kind_ != kFsKindNative) return nullptr;
    int drive = FloppyDriveOfRoot(rootPath_);
    if (drive < 0) return nullptr;
    int32_t reservation = g_FloppyReservations[drive];
    if (reservation == kFloppyReservedFormat) {
        return NewStringCopy(GetText(drive == 0 ? kTextFormattingA : kTextFormattingB));
    }
    if (reservation == kFloppyReservedCopy) {
        return NewStringCopy(GetText(drive == 0 ? kTextCopyingA : kTextCopyingB));
    }
    return nullptr;
}

RcString* ReserveFloppyDrive(int drive, SortedVector* windowNumbers, int32_t kind) {
    if (drive != 0 && drive != 1) return nullptr;
    const RcString& root = GetText(drive == 0 ? kTextDriveA : kTextDriveB);
    if (g_FloppyReservations[drive] != kFloppyNotReserved) {
        // The sentence follows what the caller wants to do now, not what the standing reservation
        // is for.
        RcString text = FloppyMessage(root, kind == kFloppyReservedFormat ? kTextCannotFormatNow
                                                                          : kTextCannotCopyNow);
        RcString* message = NewStringCopy(text);
        text.Release();
        return message;
    }
    RcString* message = nullptr;
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    if (fileSystem && fileSystem->GetKind() == kFsKindNative) {
        fileSystem->AddRef();
        FileNameString everything;
        // The empty name stands for the root, so the whole drive is released and not just one
        // directory.
        everything.InitCStr("", fileSystem->GetCaseMode());
        message = fileSystem->ReleaseSubtree(everything, windowNumbers, kind);
        everything.Release();
        fileSystem->Lock();
        // The disk is about to be rewritten, so cached details of the old one must not survive.
        fileSystem->InvalidateVolumeInfo();
        SetTaskError(kErrNone);
        fileSystem->Release(1);
    }
    if (!message) {
        // Whoever released the subtree stored it already; others store it here.
        g_FloppyReservations[drive] = kind;
        if (!g_DriveTableHooks.openFloppyDevice(drive)) {
            if (RunsOnWindows95()) {
                message = NewStringCopy(GetText(kTextNoFloppyDriver95));
            } else {
                RcString text = FloppyMessage(root, kTextCannotOpenDevice);
                message = NewStringCopy(text);
                text.Release();
            }
        } else if (!g_DriveTableHooks.lockFloppyVolume(drive)) {
            // The device was opened just before, so a failed lock has to close it again.
            g_DriveTableHooks.closeFloppyDevice(drive);
            RcString text = FloppyMessage(root, kTextCannotLock);
            message = NewStringCopy(text);
            text.Release();
        }
        // Either device failure takes the reservation back, so the drive does not stay busy after
        // a refusal.
        if (message) g_FloppyReservations[drive] = kFloppyNotReserved;
    }
    // A refusal reopens the saved windows at once. After success the numbers stay in the vector,
    // ready for ReleaseFloppyDrive.
    if (message) RestoreWindows(windowNumbers);
    return message;
}

void ReleaseFloppyDrive(int drive, SortedVector* windowNumbers) {
    if (drive != 0 && drive != 1) return;
    if (RunsOnWindows95()) g_DriveTableHooks.formatEnd();
    // The volume is unlocked while the device is still open; closing comes after it.
    g_DriveTableHooks.unlockFloppyVolume(drive);
    if (!RunsOnWindows95()) g_DriveTableHooks.closeFloppyDevice(drive);
    // Cleared before the windows are reopened, because until then GetBusyText would report the
    // drive as busy to them.
    g_FloppyReservations[drive] = kFloppyNotReserved;
    RestoreWindows(windowNumbers);
    // The disk may hold other contents now, so what was cached about it is dropped.
    InvalidateRegisteredDrive(GetText(drive == 0 ? kTextDriveA : kTextDriveB));
}

void ResetDriveTable() {
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        // Deletes the owned name before the record is overwritten and the pointer lost.
        ClearDriveNetworkName(driveIndex);
        g_Drives[driveIndex] = DriveRecord{kDriveKindNone, nullptr, nullptr, kRefreshIdle, 0, kNoDriveIconId};
    }
    g_PresentMask = 0;
    g_TableBuilt = false;
    g_FloppyReservations[0] = g_FloppyReservations[1] = kFloppyNotReserved;
    // The four kept paths and the drive generation survive a reset; FreeDriveTable frees the paths
    // as well.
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
    // An empty text is the answer to every failure, and LoadSystemDirectories then turns to the
    // default.
    buffer[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, GetText(kTextProgramFilesKey).CStr(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0;
    // One byte is held back for the NUL set below, because a registry string may be stored without
    // one: a buffer of 261 bytes offers 260.
    DWORD length = size - 1;
    LONG answer = RegQueryValueExA(key, GetText(kTextProgramFilesValue).CStr(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer), &length);
    RegCloseKey(key);
    // Only a plain string is taken; a value with variables to expand has another type and is
    // refused.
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
    // A length of 0 is a failure, and one of at least the buffer size means the path did not fit;
    // both store an empty path.
    KeepNormalized(&g_SystemDirectoryPath, length > 0 && length < sizeof(buffer) ? buffer : "");
    length = GetWindowsDirectoryA(buffer, sizeof(buffer));
    KeepNormalized(&g_WindowsDirectoryPath, length > 0 && length < sizeof(buffer) ? buffer : "");
    ReadProgramFilesPath(buffer, sizeof(buffer));
    KeepNormalized(&g_ProgramFilesPath, buffer);
    // Tested after normalising, so a registry text that yields no valid path falls back to the
    // default too.
    if (GetProgramFilesPath().IsEmpty()) SetKeptPath(&g_ProgramFilesPath, GetText(kTextProgramFilesDefault));
}
