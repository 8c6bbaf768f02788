#pragma once
// The pictures a run has written: the name to reference under each
// picture number, and every file created, so that the files of a
// temporary directory can be deleted at the end of the run.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/writer/output_names.h"

struct PictureEntry {
    uint32_t number;
    uint32_t name;  // offset in the pool
};

struct PictureList {
    char directory[kMaxOutputName];
    bool temporary;
    HelpTable<PictureEntry> entries;
    HelpTable<uint32_t> created;  // offsets in the pool
    HelpStringPool names;
};

// Both false when memory ran out.
bool AddPictureName(PictureList* list, uint32_t number, const char* name);
bool RememberCreatedFile(PictureList* list, const char* path);
// The number after the highest one remembered (0 for an empty list).
uint32_t NextPictureNumber(const PictureList& list);
