#pragma once
#include "fs/listing/walk_identity.h"
// The identity of a drive directory named by a plain native path (volume
// serial and file index, the directory opened with backup semantics so that
// a link is followed to where it leads); unknown when it cannot be opened,
// as on systems that cannot open a directory as a file. Needs no strings of
// the program's own, so small programs can use the walk rule too.
WalkIdentity ReadDirectoryIdentity(const char* nativePath);
