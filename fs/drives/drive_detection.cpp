/*
 * Answers questions about drive letters: what kind of drive a letter is, which real directory a
 * SUBST letter stands for, and which share a network letter is connected to. System calls go
 * through the function table g_DriveSeam, so replacing an entry redirects the logic here, and
 * ResetDriveSeam puts the system functions back. Drive indexes run from 0 for A:, and letters
 * passed between the helpers are upper case. RcString references are counted by hand: a text is
 * either released or handed on by plain assignment, after which the source must not be released.
 */
#include "fs/drives/drive_detection.h"

#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/system/later_calls.h"
#include "foundation/system/windows_version.h"
#include "fs/drives/drive_table.h"
#include "platform/velwin95.h"

namespace {

// Entry numbers in the text table, read with GetText when they are needed.
constexpr int kTextNetworkAt = 658;
constexpr int kTextDosDevicePrefix = 775;
// The second spelling of the device prefix QueryDosDeviceA may answer with.
constexpr char kDosDevicesPrefix[] = "\\DOSDEVICES\\";

// Network names: the first enumeration buffer, and a limit against an
// enumeration that keeps asking for more.
constexpr DWORD kNetworkBufferSize = 16384;
// 16777216 bytes, 1024 times the first buffer.
constexpr DWORD kNetworkBufferLimit = 1u << 24;
// Enumeration calls at most: a provider that never reports the end must not
// hold the caller for ever.
constexpr int kNetworkEnumRounds = 1024;

// Plain functions around the WINAPI calls, because the seam's entries are filled with functions of
// the default calling convention.
DWORD SystemGetLogicalDrives() { return GetLogicalDrives(); }
UINT SystemGetDriveType(const char* root) { return GetDriveTypeA(root); }
DWORD SystemQueryDosDevice(const char* name, char* buffer, DWORD size) {
    return QueryDosDeviceIfPresent(name, buffer, size);
}
int SystemGetSubstWin95(char* buffer, uint32_t size) { return GetSubst(buffer, size); }

// The network library, loaded by name on first use and kept.
typedef DWORD(WINAPI* OpenEnumFunction)(DWORD, DWORD, DWORD, NETRESOURCEA*, HANDLE*);
typedef DWORD(WINAPI* EnumResourceFunction)(HANDLE, DWORD*, void*, DWORD*);
typedef DWORD(WINAPI* CloseEnumFunction)(HANDLE);
OpenEnumFunction g_OpenEnum = nullptr;
EnumResourceFunction g_EnumResource = nullptr;
CloseEnumFunction g_CloseEnum = nullptr;

// Sets all three entry points or none, which is why the final test of g_OpenEnum speaks for all of
// them. After a success the library stays loaded, since the pointers lead into it; after a failure
// they are null and the next call tries again. Every path past EnterNoSwitch has to reach
// LeaveNoSwitch.
int SystemLoadNetworkLibrary() {
    if (g_OpenEnum && g_EnumResource && g_CloseEnum) return 1;
    EnterNoSwitch();
    HMODULE library = LoadLibraryA("MPR.DLL");
    if (library) {
        g_OpenEnum = reinterpret_cast<OpenEnumFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "WNetOpenEnumA")));
        g_EnumResource = reinterpret_cast<EnumResourceFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "WNetEnumResourceA")));
        g_CloseEnum = reinterpret_cast<CloseEnumFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "WNetCloseEnum")));
        if (!g_OpenEnum || !g_EnumResource || !g_CloseEnum) {
            g_OpenEnum = nullptr;
            g_EnumResource = nullptr;
            g_CloseEnum = nullptr;
            FreeLibrary(library);
        }
    }
    LeaveNoSwitch();
    return g_OpenEnum ? 1 : 0;
}

// Until the library has been loaded, these three answer ERROR_NO_NETWORK instead of calling
// through null.
DWORD SystemOpenEnum(DWORD scope, DWORD type, DWORD usage, NETRESOURCEA* resource, HANDLE* handle) {
    return g_OpenEnum ? g_OpenEnum(scope, type, usage, resource, handle) : ERROR_NO_NETWORK;
}
DWORD SystemEnumResource(HANDLE handle, DWORD* count, void* buffer, DWORD* size) {
    return g_EnumResource ? g_EnumResource(handle, count, buffer, size) : ERROR_NO_NETWORK;
}
DWORD SystemCloseEnum(HANDLE handle) { return g_CloseEnum ? g_CloseEnum(handle) : ERROR_NO_NETWORK; }

// A text inside the enumeration buffer, NUL-terminated before its end; null
// for a pointer that leads anywhere else.
const char* TextInBuffer(const char* text, const char* buffer, DWORD size) {
    if (!text || text < buffer || text >= buffer + size) return nullptr;
    // At least 1 here, so memchr looks only at bytes that belong to the buffer.
    size_t room = static_cast<size_t>(buffer + size - text);
    return memchr(text, 0, room) ? text : nullptr;
}

// "\\server\share" as "share<text 658>server"; empty without a '\' after
// the server name.
RcString FormatNetworkName(const char* remote) {
    // For "\\srv\data", server ends up at "srv\data" and slash at the '\' behind "srv": the result
    // is "data", text 658, "srv". Anything after the share name stays with it, as only the first
    // '\' splits.
    const char* server = remote;
    while (*server == '\\') ++server;
    const char* slash = strchr(server, '\\');
    RcString result;
    if (!slash) {
        result.InitCStr("");
        return result;
    }
    result.InitCStr(slash + 1);
    AppendStr(result, GetText(kTextNetworkAt));
    RcString serverName;
    serverName.InitBuffer(server, static_cast<int32_t>(slash - server));
    AppendStr(result, serverName);
    serverName.Release();
    return result;
}

// Finds the connected disk resource of the letter in one filled buffer.
bool FindNetworkName(char letter, const void* buffer, DWORD size, DWORD count, RcString* result) {
    const char* bytes = static_cast<const char*>(buffer);
    // The count comes from the provider, so it is cut to what the buffer can hold: with entries of
    // 32 bytes, 16384 bytes give at most 512.
    if (count > size / sizeof(NETRESOURCEA)) count = size / sizeof(NETRESOURCEA);
    const NETRESOURCEA* resources = static_cast<const NETRESOURCEA*>(buffer);
    for (DWORD i = 0; i < count; ++i) {
        const char* local = TextInBuffer(resources[i].lpLocalName, bytes, size);
        const char* remote = TextInBuffer(resources[i].lpRemoteName, bytes, size);
        // A connection made without a drive letter has a null local name and is passed over here.
        if (!local || !remote) continue;
        if (ToUpperChar(static_cast<uint8_t>(local[0])) != static_cast<uint8_t>(letter)) continue;
        result->Release();
        *result = FormatNetworkName(remote);
        return true;
    }
    return false;
}

// One step of the SUBST walk: the path a drive's device target names, or
// the empty text when the target is a device or cannot be read.
RcString DeviceTargetPath(char letter) {
    char name[3] = {letter, ':', 0};
    char buffer[MAX_PATH + 16];
    RcString path;
    DWORD stored = g_DriveSeam.queryDosDevice(name, buffer, sizeof(buffer));
    // 0 means the query failed. The answer can hold several NUL-separated targets; InitCStr below
    // takes only the first, which is the current mapping.
    if (stored == 0 || stored > sizeof(buffer)) {
        path.InitCStr("");
        return path;
    }
    buffer[sizeof(buffer) - 1] = 0;
    RcString target;
    target.InitCStr(buffer);
    RcString upper;
    // The upper-case copy serves only the prefix comparison; the path itself is cut from target
    // and keeps its case.
    upper.InitCopy(target);
    upper.ToUpper();
    RcString prefix;
    prefix.InitCopy(GetText(kTextDosDevicePrefix));
    prefix.ToUpper();
    int32_t skip = 0;
    if (prefix.GetLength() > 0 && upper.Find(0, prefix) == 0) {
        skip = prefix.GetLength();
    } else if (upper.Find(0, kDosDevicesPrefix) == 0) {
        // 12 characters without the NUL, so "\DosDevices\D:\work" leaves "D:\work".
        skip = static_cast<int32_t>(sizeof(kDosDevicesPrefix) - 1);
    }
    prefix.Release();
    upper.Release();
    // A target such as "\Device\HarddiskVolume1" has neither prefix. The empty path tells
    // SubstTargetNt that the walk has reached a real drive.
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
    // The buffer goes in holding the root, such as "E:\", and comes back holding the answer.
    char buffer[kVelwin95PathBuffer] = {letter, ':', '\\', 0};
    if (!g_DriveSeam.getSubstWin95(buffer, sizeof(buffer))) return 0;
    buffer[sizeof(buffer) - 1] = 0;
    RcString answer;
    answer.InitCStr(buffer);
    answer.OemToAnsi();
    *target = NormalizeValidPath(answer);
    answer.Release();
    return 1;
}

// Follows SUBST drives onto SUBST drives to the real drive.
int SubstTargetNt(char letter, RcString* target) {
    uint32_t visited = 0;
    char current = letter;
    RcString collected;
    collected.InitCStr("");
    for (;;) {
        // One bit per letter. Each round marks a new one, so the walk ends after 26 rounds at the
        // latest.
        visited |= 1u << (current - 'A');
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
        // The deeper directory goes in front of what was gathered so far. With E: on "D:\work" and
        // D: on "C:\data", the first round gathers "\work", the second "\data\work", and the walk
        // stops at C: with "C:\data\work".
        AppendStr(rest, collected);
        collected.Release();
        collected = rest;
        current = next;
    }
    // The very first step was empty, so the letter is no SUBST drive.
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

}  // namespace

DriveSeam g_DriveSeam = {SystemGetLogicalDrives, SystemGetDriveType,  SystemQueryDosDevice,
                         SystemGetSubstWin95,    SystemLoadNetworkLibrary, SystemOpenEnum,
                         SystemEnumResource,     SystemCloseEnum};

void ResetDriveSeam() {
    g_DriveSeam = DriveSeam{SystemGetLogicalDrives, SystemGetDriveType,  SystemQueryDosDevice,
                            SystemGetSubstWin95,    SystemLoadNetworkLibrary, SystemOpenEnum,
                            SystemEnumResource,     SystemCloseEnum};
}

int32_t GetDriveKind(int driveIndex) {
    if (driveIndex < 0 || driveIndex >= kDriveCount) return kDriveNone;
    char root[4] = {static_cast<char>('A' + driveIndex), ':', '\\', 0};
    UINT type = g_DriveSeam.getDriveType(root);
    if (type < DRIVE_REMOVABLE || type > DRIVE_RAMDISK) return kDriveNone;
    RcString rootText = DriveRootOf(driveIndex);
    RcString target;
    // Asked before the type is used, because Windows reports a SUBST letter with the type of the
    // drive beneath it, for example DRIVE_FIXED.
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
    // Set even when the answer is 0, so the caller releases target in both cases, as GetDriveKind
    // does.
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
    // The empty text makes way, and the reference in found passes to the caller.
    target->Release();
    *target = found;
    return 1;
}

RcString GetNetworkDriveName(int driveIndex) {
    RcString result;
    result.InitCStr("");
    if (driveIndex < 0 || driveIndex >= kDriveCount || !g_DriveSeam.loadNetworkLibrary()) return result;
    HANDLE handle = nullptr;
    if (g_DriveSeam.openEnum(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &handle) != NO_ERROR) {
        return result;
    }
    char letter = static_cast<char>('A' + driveIndex);
    DWORD capacity = kNetworkBufferSize;
    void* buffer = MemAlloc(capacity);
    for (int round = 0; round < kNetworkEnumRounds; ++round) {
        // Asks for as many entries as fit. The call overwrites both count and size, so they are
        // set afresh each round.
        DWORD count = 0xFFFFFFFFu;
        DWORD size = capacity;
        DWORD answer = g_DriveSeam.enumResource(handle, &count, buffer, &size);
        if (answer == ERROR_MORE_DATA) {
            // Grow to the size asked for; an answer that does not grow ends.
            if (size <= capacity || size > kNetworkBufferLimit) break;
            MemFree(buffer);
            // With ERROR_MORE_DATA, size holds the bytes needed: an answer of 20000 replaces the
            // 16384-byte buffer, and the same handle is asked again. These retries count as rounds
            // too.
            capacity = size;
            buffer = MemAlloc(capacity);
            continue;
        }
        if (answer != NO_ERROR) break;
        // The end of the list arrives as an answer other than NO_ERROR and leaves above; an empty
        // batch ends the loop as well. Every way out of the loop leads to the release of buffer
        // and handle below, with result still empty if no entry matched.
        if (FindNetworkName(letter, buffer, capacity, count, &result) || count == 0) break;
    }
    MemFree(buffer);
    g_DriveSeam.closeEnum(handle);
    return result;
}
