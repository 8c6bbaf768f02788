#pragma once
#include "fs/containers/empty_archive_layout.h"
// A ZIP archive without members: the end record alone, its directory
// offset pointing at itself so that a self-extractor stub may precede it.
extern const EmptyArchiveLayout kEmptyZipLayout;
