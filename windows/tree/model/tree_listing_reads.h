#pragma once
#include "foundation/text/rc_string.h"
// Reading the listing of a tree node's path outside the window lock, and
// giving back one that was read but not attached to a node, because the
// node opened or went meanwhile.

class FileSystem;
struct DirListingCache;

// The listing of a composite path (container part and inner path) and its
// file system, one reference each; on success path becomes the file
// system's root and the listing's path as that file system sees it. Null
// when the path cannot be listed; the file system, when it opened, is
// still handed out for the caller to give back with DropTreeListing.
// Quietly: the file system reports no errors while it reads.
[[nodiscard]] DirListingCache* ReadTreeListing(AutoString& path, FileSystem** fileSystemOut, bool quietly);
// Gives the listing back (it leaves the cache once nobody uses it, in a
// task of its own) and the file system; either may be null.
void DropTreeListing(FileSystem* fileSystem, DirListingCache* listing);
