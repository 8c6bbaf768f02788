#pragma once
#include "fs/containers/empty_archive_layout.h"
// An LHA archive without members: the end mark alone.
extern const EmptyArchiveLayout kEmptyLhaLayout;
