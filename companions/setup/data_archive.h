#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
#include "sfx/rar/sfx_rar_walk.h"
#include "sfx/runtime/sfx_reader.h"
// setup's reader of its data archive VELDATA.DAT, free of Windows: the
// directory read once by a walk from offset 0 (the marker is walked as a
// 7-byte block; there is no marker search), and a member extracted through
// a decode machine over a 64 KB window with the engine's RAR 1.5 decoder,
// in a fresh state for every member. One damaged header anywhere empties the
// directory. Names compare as the system's lstrcmpA does: case matters, and
// of two equal names the first in the archive wins.

struct DataArchiveEntry {
    char* name;                // the header's name up to its first NUL, owned
    SfxRarFileHeader header;
    int64_t DataOffset() const { return header.DataStart(); }
};

class DataArchiveDirectory {
public:
    DataArchiveDirectory() = default;
    DataArchiveDirectory(const DataArchiveDirectory&) = delete;
    DataArchiveDirectory& operator=(const DataArchiveDirectory&) = delete;
    ~DataArchiveDirectory() { Clear(); }

    // Walks the archive; false (and an empty directory) on any damage, a
    // failed read, or memory running out.
    bool Read(SfxReader& reader);
    void Clear();
    int32_t Count() const { return count_; }
    const DataArchiveEntry& Entry(int32_t index) const { return entries_[index]; }
    // The first entry of that name, or null.
    const DataArchiveEntry* Find(const char* name) const;

private:
    bool Append(const SfxRarFileHeader& header, const uint8_t* name);

    DataArchiveEntry* entries_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

// True when HEAD_CRC is the low 16 bits of the CRC-32 over the 30 header
// bytes after it and the name.
bool DataArchiveHeaderCrcMatches(const SfxRarFileHeader& header, const uint8_t* name);

// Extracts one member into sink: a stored member ('0') must have its
// packed size equal to its unpacked size; any other method is decoded as
// RAR 1.5. machine works over a 64 KB window. kSfxEndComplete only when the
// output is whole and its CRC-32 equals FILE_CRC; else a negative end code
// (kSfxEndDamaged for a wrong CRC).
int32_t ExtractDataArchiveEntry(DecodeMachine& machine, SfxReader& reader, const DataArchiveEntry& entry,
                                DecodedSink* sink);
