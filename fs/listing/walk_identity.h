#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What makes a walk down a directory tree end: a directory's identity on
// its volume, so that a directory link (a junction, or a host symlink
// under Wine) that leads back to a directory the walk is already inside
// is seen as that directory and not entered again, and one depth limit
// (kMaxSetWalkDepth of fs/listing/file_set.h) for every walk.
//
// Directories inside archives and disk images have no identity: they
// cannot hold links, so their walks end at the bottom of their tree.

struct WalkIdentity {
    uint32_t volumeSerial;
    uint32_t indexHigh;
    uint32_t indexLow;
    int32_t known;  // 0: the system could not tell, or inside a container
};

// An identity nobody knows.
inline WalkIdentity UnknownWalkIdentity() { return WalkIdentity{0, 0, 0, 0}; }

// The identity of the directory a composite path names: the volume serial
// and file index of a drive directory (opened with backup semantics, so
// that a link is followed to the directory it leads to); unknown for a
// path inside a container and when the directory cannot be opened. The
// task error is left alone.
WalkIdentity GetWalkIdentity(const RcString& path);

// Both known and the same directory.
bool SameWalkIdentity(const WalkIdentity& a, const WalkIdentity& b);

// The depth a walk gets at the directory it starts from: it enters
// directories down to this many levels below it.
int32_t WalkDepthLimit();

// Tests stand in identities (links cannot be made everywhere): the
// function answers every GetWalkIdentity until it is reset with null.
typedef WalkIdentity (*WalkIdentitySource)(const RcString& path);
void SetWalkIdentitySourceForTesting(WalkIdentitySource source);
// What the system itself answers, past a stand-in (for a stand-in that
// watches the real answers).
WalkIdentity ReadSystemWalkIdentity(const RcString& path);
