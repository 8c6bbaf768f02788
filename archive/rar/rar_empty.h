#pragma once
#include "fs/containers/empty_archive_layout.h"
// A RAR archive without members: the marker block and a main header
// without flags.
extern const EmptyArchiveLayout kEmptyRarLayout;
