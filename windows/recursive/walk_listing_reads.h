#pragma once
#include "foundation/text/file_name_string.h"
// How the walks of a recursive file window read and give back the listings
// of its directories.

class FileSystem;
struct DirListingCache;

// The listing of a directory with one reference for the caller, or null
// when it cannot be read. Errors are shown only with report set (the start
// directory of a walk that asks for failure reports); the task error is
// cleared. Takes the file system's lock itself.
DirListingCache* ReadWalkListing(FileSystem* fileSystem, const FileNameString& path, bool report);
// Gives a listing's reference back (null is ignored).
void DropWalkListing(FileSystem* fileSystem, DirListingCache* listing);
