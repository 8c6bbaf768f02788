#pragma once
#include "fs/containers/empty_archive_layout.h"
// An ARJ archive without members: the main header, holding the archive's
// file name and last-write time, and the end header.
extern const EmptyArchiveLayout kEmptyArjLayout;
