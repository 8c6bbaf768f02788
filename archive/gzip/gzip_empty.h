#pragma once
#include "fs/containers/empty_archive_layout.h"
// A GZIP file holding an empty TAR archive: the header with the stored
// name and the archive file's time, then the packed zero block.
extern const EmptyArchiveLayout kEmptyGzipLayout;
