/*
 * Answers drive and network queries from one FakeDrives object, so a test decides which drives and
 * connections exist. The free functions reach that object through g_Installed, so it must be set
 * while they sit in g_DriveSeam; Install sets both, and Uninstall or the destructor undoes that.
 * Opening an enumeration rewinds it, and the object keeps the scope, type and call counts for the
 * test to check.
 */
#include "tests/fs/support/fake_drives.h"

#include <cstring>

namespace {

FakeDrives* g_Installed = nullptr;

DWORD FakeLogicalDrives() { return g_Installed->Mask(); }

UINT FakeDriveType(const char* root) {
    int index = root[0] - 'A';
    return index >= 0 && index < kDriveCount ? g_Installed->types[index] : DRIVE_NO_ROOT_DIR;
}

// Target, NUL and the second NUL that ends the list, as the system stores it.
DWORD FakeQueryDosDevice(const char* name, char* buffer, DWORD size) {
    auto found = g_Installed->devices.find(name[0]);
    // Both terminators must fit: a 10-character target needs a size of 12. A shorter buffer gets
    // the same answer as an unknown device.
    if (found == g_Installed->devices.end() || found->second.size() + 2 > size) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    memcpy(buffer, found->second.c_str(), found->second.size() + 1);
    buffer[found->second.size() + 1] = 0;
    return DWORD(found->second.size() + 2);
}

int FakeGetSubstWin95(char* buffer, uint32_t) {
    buffer[0] = 0;
    return 0;
}

int FakeLoadNetwork() { return g_Installed->networkLibrary; }

bool g_EnumDone = false;

DWORD FakeOpenEnum(DWORD scope, DWORD type, DWORD, NETRESOURCEA*, HANDLE* handle) {
    g_Installed->openScope = scope;
    g_Installed->openType = type;
    *handle = reinterpret_cast<HANDLE>(INT_PTR{42});
    g_EnumDone = false;
    return g_Installed->openAnswer;
}

// Packs the connections into the caller's buffer as MPR does: the records
// first, their strings behind them.
DWORD FakeEnumResource(HANDLE, DWORD* count, void* buffer, DWORD* size) {
    FakeDrives& fake = *g_Installed;
    ++fake.enumCalls;
    // An endless fake hands out the same list again on each call; the limit ends a caller that
    // loops until ERROR_NO_MORE_ITEMS. Opening does not reset enumCalls.
    if (g_EnumDone || (fake.endless && fake.enumCalls > FakeDrives::kEndlessCallLimit)) {
        return ERROR_NO_MORE_ITEMS;
    }
    DWORD needed = DWORD(fake.connections.size() * sizeof(NETRESOURCEA));
    for (auto& connection : fake.connections) {
        needed += DWORD(connection.first.size() + connection.second.size() + 2);
    }
    // The forced refusal happens once, even if the buffer is large enough. g_EnumDone stays false,
    // so the retry still gets the whole list.
    if (fake.askForMoreFirst || needed > *size) {
        fake.askForMoreFirst = false;
        *size = needed + 20000;
        return ERROR_MORE_DATA;
    }
    NETRESOURCEA* records = static_cast<NETRESOURCEA*>(buffer);
    char* strings = static_cast<char*>(buffer) + fake.connections.size() * sizeof(NETRESOURCEA);
    for (size_t i = 0; i < fake.connections.size(); ++i) {
        memset(&records[i], 0, sizeof(NETRESOURCEA));
        const std::string& local = fake.connections[i].first;
        const std::string& remote = fake.connections[i].second;
        memcpy(strings, local.c_str(), local.size() + 1);
        records[i].lpLocalName = strings;
        strings += local.size() + 1;
        memcpy(strings, remote.c_str(), remote.size() + 1);
        records[i].lpRemoteName = strings;
        strings += remote.size() + 1;
    }
    *count = DWORD(fake.connections.size());
    g_EnumDone = !fake.endless;
    return NO_ERROR;
}

DWORD FakeCloseEnum(HANDLE) {
    ++g_Installed->closeCalls;
    return NO_ERROR;
}

}  // namespace

FakeDrives::FakeDrives() {
    for (UINT& type : types) type = DRIVE_NO_ROOT_DIR;
}

FakeDrives::~FakeDrives() { Uninstall(); }

void FakeDrives::Install() {
    g_Installed = this;
    g_DriveSeam = DriveSeam{FakeLogicalDrives, FakeDriveType,  FakeQueryDosDevice,
                            FakeGetSubstWin95, FakeLoadNetwork, FakeOpenEnum,
                            FakeEnumResource,  FakeCloseEnum};
}

void FakeDrives::Uninstall() {
    // An object that a later Install has replaced must leave the newer one's seam in place when it
    // is destroyed.
    if (g_Installed != this) return;
    ResetDriveSeam();
    g_Installed = nullptr;
}

void FakeDrives::Set(char letter, UINT type, const char* device) {
    types[letter - 'A'] = type;
    if (device) devices[letter] = device;
}

uint32_t FakeDrives::Mask() const {
    uint32_t mask = 0;
    for (int i = 0; i < kDriveCount; ++i) {
        // DRIVE_UNKNOWN (0) and DRIVE_NO_ROOT_DIR (1) leave the bit clear; a fixed drive C sets
        // bit 2, giving 4.
        if (types[i] > DRIVE_NO_ROOT_DIR) mask |= 1u << i;
    }
    return mask;
}
