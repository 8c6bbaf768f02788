#pragma once
#include <cstdint>
// Files inside an archive or a disk image have no recycle bin: before such
// a delete with the bin asked for, the user confirms that they go for good
// (once a run; a tick stops the question for good).

class FileSystem;
class WindowBase;

// True when the delete may run: the bin was not asked for, the file system
// is a drive, the user answered yes, or the question is suppressed. The
// caller holds the owner's lock (when there is an owner), and again after.
bool ConfirmDeleteWithoutRecycleBin(FileSystem* fileSystem, uint32_t deleteFlags, WindowBase* owner);
