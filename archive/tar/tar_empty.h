#pragma once
#include "fs/containers/empty_archive_layout.h"
// A TAR archive without members: one zero block, which ends the archive.
extern const EmptyArchiveLayout kEmptyTarLayout;
