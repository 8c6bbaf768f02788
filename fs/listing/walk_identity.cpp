#include "fs/listing/walk_identity.h"

#include <windows.h>

#include "fs/listing/directory_identity.h"
#include "fs/listing/file_set.h"

namespace {

WalkIdentitySource g_StandIn = nullptr;

// A composite path reaches into a container when a ':' follows its drive.
bool LiesInContainer(const RcString& path) {
    const int32_t firstColon = path.Find(0, ':');
    return firstColon >= 0 && path.Find(firstColon + 1, ':') >= 0;
}

// Systems that cannot open a directory as a file (Windows 95) give no
// identity: the depth limit alone ends a walk through a link there.
WalkIdentity ReadDriveIdentity(const RcString& path) {
    RcString native;
    native.InitCopy(path);
    // "X:" alone names the drive's current directory: its root is meant.
    if (native.GetLength() == 2 && native.CStr()[1] == ':') AppendCStr(native, "\\");
    WalkIdentity identity = ReadDirectoryIdentity(native.CStr());
    native.Release();
    return identity;
}

}  // namespace

WalkIdentity GetWalkIdentity(const RcString& path) {
    if (g_StandIn) return g_StandIn(path);
    return ReadSystemWalkIdentity(path);
}

WalkIdentity ReadSystemWalkIdentity(const RcString& path) {
    if (LiesInContainer(path) || path.GetLength() < 2 || path.CStr()[1] != ':') return UnknownWalkIdentity();
    const DWORD error = GetLastError();
    WalkIdentity identity = ReadDriveIdentity(path);
    SetLastError(error);
    return identity;
}

bool SameWalkIdentity(const WalkIdentity& a, const WalkIdentity& b) {
    return a.known && b.known && a.volumeSerial == b.volumeSerial && a.indexHigh == b.indexHigh &&
           a.indexLow == b.indexLow;
}

int32_t WalkDepthLimit() { return kMaxSetWalkDepth; }

void SetWalkIdentitySourceForTesting(WalkIdentitySource source) { g_StandIn = source; }
