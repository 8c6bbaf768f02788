#include "fs/containers/archive_driver_bridge.h"

#include <windows.h>

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"

namespace {

// The suffixes of the archive path forms the driver may know.
constexpr int kTextPlainFormSuffix = 795;
constexpr int kTextZipExtension = 796;
constexpr int kTextZipFormSuffix = 797;
constexpr int kTextOtherFormSuffix = 798;

constexpr int32_t kZipExtensionLength = 3;
constexpr int32_t kMaxPathForms = 3;
// The two words before the path in the query of control code 9.
constexpr uint16_t kPathQueryWords[2] = {1, 1};

HANDLE SystemOpen() {
    // The driver belongs to a Windows 95 product: no access rights, no
    // sharing and no creation disposition, as its device expects.
    return CreateFileA("\\\\.\\AW95", 0, 0, nullptr, 0, 0, nullptr);
}

BOOL SystemControl(HANDLE driver, DWORD code, void* input, DWORD inputSize, void* output,
                   DWORD outputSize, DWORD* returned) {
    return DeviceIoControl(driver, code, input, inputSize, output, outputSize, returned, nullptr);
}

BOOL SystemClose(HANDLE driver) { return CloseHandle(driver); }

constexpr ArchiveDriverSeam kSystemSeam = {SystemOpen, SystemControl, SystemClose};

// Shared by the GUI thread and one-shot threads; changed only through
// interlocked exchanges.
HANDLE volatile g_DriverHandle = INVALID_HANDLE_VALUE;

// The open handle, opening it when needed; INVALID_HANDLE_VALUE when the
// driver is missing. Two threads that open at once keep the first handle.
HANDLE DriverHandle() {
    HANDLE current = g_DriverHandle;
    if (current != INVALID_HANDLE_VALUE) return current;
    HANDLE opened = g_ArchiveDriverSeam.open();
    if (opened == INVALID_HANDLE_VALUE || opened == nullptr) return INVALID_HANDLE_VALUE;
    HANDLE earlier = InterlockedCompareExchangePointer(const_cast<HANDLE*>(&g_DriverHandle), opened,
                                                       INVALID_HANDLE_VALUE);
    if (earlier == INVALID_HANDLE_VALUE) return opened;
    g_ArchiveDriverSeam.close(opened);
    return earlier;
}

// A 4-byte answer of the driver, or false when the call failed or gave
// something else.
bool AskDriver(HANDLE driver, DWORD code, void* input, DWORD inputSize, uint32_t* answer) {
    uint32_t value = 0;
    DWORD returned = 0;
    if (!g_ArchiveDriverSeam.control(driver, code, input, inputSize, &value, sizeof value, &returned)) {
        return false;
    }
    if (returned != sizeof value) return false;
    *answer = value;
    return true;
}

bool DriverIsActive(HANDLE driver) {
    uint32_t answer = 0;
    return AskDriver(driver, kArchiveDriverQueryActive, nullptr, 0, &answer) && answer == 1;
}

bool DriverServes(HANDLE driver, const RcString& form) {
    const DWORD size = DWORD(sizeof kPathQueryWords) + DWORD(form.GetLength()) + 1;
    uint8_t* query = static_cast<uint8_t*>(MemAlloc(size));
    memcpy(query, kPathQueryWords, sizeof kPathQueryWords);
    form.CopyTo(reinterpret_cast<char*>(query + sizeof kPathQueryWords));
    uint32_t answer = 0;
    const bool served = AskDriver(driver, kArchiveDriverQueryPath, query, size, &answer) &&
                        answer == kArchiveDriverServesPath;
    MemFree(query);
    return served;
}

// The forms of an archive path the driver is asked about, in order: the
// path and text 795; for a ZIP archive the path without its extension's
// three letters and text 797, for another extension the path without the
// extension's letters and text 798 (the dot stays in both); the path
// itself. Returns how many were made.
int32_t MakePathForms(const RcString& archive, RcString forms[kMaxPathForms]) {
    int32_t count = 0;
    forms[count++] = ConcatStr(archive, GetText(kTextPlainFormSuffix));
    RcString extension = GetExtension(archive);
    extension.ToUpper();
    if (extension.Equals(GetText(kTextZipExtension))) {
        RcString stem = archive.Mid(0, archive.GetLength() - kZipExtensionLength);
        forms[count++] = ConcatStr(stem, GetText(kTextZipFormSuffix));
        stem.Release();
    } else if (!extension.IsEmpty()) {
        RcString stem = archive.Mid(0, archive.GetLength() - extension.GetLength());
        forms[count++] = ConcatStr(stem, GetText(kTextOtherFormSuffix));
        stem.Release();
    }
    extension.Release();
    forms[count++].InitCopy(archive);
    return count;
}

// The archive file's path when fullPath lies inside an archive that lies
// directly on a drive; else the empty text. New string.
RcString ArchiveOnDrive(const RcString& fullPath) {
    RcString container = GetContainerPart(fullPath);
    RcString archive;
    archive.InitCStr("");
    // A bare drive "X:" is no archive.
    if (container.GetLength() > 2) {
        RcString path = container.Mid(0, container.GetLength() - 1);
        RcString outer = GetContainerPart(path);
        if (outer.GetLength() == 2) {
            archive.Release();
            archive = path;
        } else {
            path.Release();
        }
        outer.Release();
    }
    container.Release();
    return archive;
}

}  // namespace

ArchiveDriverSeam g_ArchiveDriverSeam = kSystemSeam;

void ResetArchiveDriverSeam() { g_ArchiveDriverSeam = kSystemSeam; }

void NotifyArchiveDriver() {
    HANDLE driver = DriverHandle();
    if (driver == INVALID_HANDLE_VALUE) return;
    DWORD returned = 0;
    g_ArchiveDriverSeam.control(driver, kArchiveDriverNotice, nullptr, 0, nullptr, 0, &returned);
}

RcString GetArchiveDriverPath(const RcString& fullPath) {
    RcString archive = ArchiveOnDrive(fullPath);
    if (archive.IsEmpty()) return archive;
    RcString result;
    result.InitCStr("");
    HANDLE driver = DriverHandle();
    if (driver == INVALID_HANDLE_VALUE || !DriverIsActive(driver)) {
        archive.Release();
        return result;
    }
    RcString forms[kMaxPathForms];
    const int32_t count = MakePathForms(archive, forms);
    for (int32_t i = 0; i < count; ++i) {
        if (result.IsEmpty() && DriverServes(driver, forms[i])) {
            RcString inner = GetInnerPart(fullPath);
            result.Release();
            result = ConcatStr(forms[i], inner);
            inner.Release();
        }
        forms[i].Release();
    }
    archive.Release();
    return result;
}

void CloseArchiveDriver() {
    HANDLE driver =
        InterlockedExchangePointer(const_cast<HANDLE*>(&g_DriverHandle), INVALID_HANDLE_VALUE);
    if (driver != INVALID_HANDLE_VALUE) g_ArchiveDriverSeam.close(driver);
}

void InstallArchiveDriverBridge() { g_PathServices.notifyArchiveDriver = NotifyArchiveDriver; }
