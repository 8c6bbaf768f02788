/*
 * Asks Windows for the volume serial and file index of a directory; any failed call leaves the
 * identity unknown.
 */
#include "fs/listing/directory_identity.h"

#include <windows.h>

WalkIdentity ReadDirectoryIdentity(const char* nativePath) {
    // Desired access 0 is enough to query attributes, and the full share mode lets others keep
    // reading, writing or deleting.
    HANDLE handle = CreateFileA(nativePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    WalkIdentity identity = UnknownWalkIdentity();
    if (handle == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
        identity.volumeSerial = information.dwVolumeSerialNumber;
        identity.indexHigh = information.nFileIndexHigh;
        identity.indexLow = information.nFileIndexLow;
        identity.known = 1;
    }
    CloseHandle(handle);
    return identity;
}
