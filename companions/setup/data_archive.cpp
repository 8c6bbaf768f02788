/*
 * Lists the members of a RAR archive and unpacks them one at a time. Read walks the headers, and
 * each one whose checksum matches goes through Append into a growing array that owns its name.
 * Find then looks a name up, and ExtractDataArchiveEntry seeks to that entry's data, so the same
 * archive must still be open in the reader. Pointers from Find lead into the array and end with
 * the next Read or Clear.
 */
#include "companions/setup/data_archive.h"

#include <cstdlib>
#include <cstring>

#include "archive/codec/rar/rar15_decoder.h"
#include "archive/codec/rar/rar15_state.h"
#include "companions/common/text_order.h"
#include "sfx/runtime/sfx_end_codes.h"

namespace {

constexpr uint8_t kMethodStored = '0';
// HEAD_CRC covers the header from HEAD_TYPE on.
constexpr int32_t kCrcCoveredFrom = 2;

}  // namespace

bool DataArchiveHeaderCrcMatches(const SfxRarFileHeader& header, const uint8_t* name) {
    uint32_t reg = UpdateCrc32Register(0xFFFFFFFFu, header.fixed + kCrcCoveredFrom,
                                       kSfxRarFileHeaderSize - kCrcCoveredFrom);
    // The name lies outside the fixed header, so the register is carried on over it and inverted
    // only once, at the end.
    reg = UpdateCrc32Register(reg, name, header.nameSize);
    return static_cast<uint16_t>(~reg) == header.headCrc;
}

void DataArchiveDirectory::Clear() {
    for (int32_t i = 0; i < count_; ++i) free(entries_[i].name);
    free(entries_);
    entries_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

bool DataArchiveDirectory::Append(const SfxRarFileHeader& header, const uint8_t* name) {
    if (count_ == capacity_) {
        // Room grows 16, 32, 64 and so on. When realloc fails, the old block stays in entries_,
        // where Clear still frees it.
        const int32_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
        void* grown = realloc(entries_, static_cast<size_t>(capacity) * sizeof(DataArchiveEntry));
        if (grown == nullptr) return false;
        entries_ = static_cast<DataArchiveEntry*>(grown);
        capacity_ = capacity;
    }
    // Only the copy is cut: a 12-byte name with a NUL at index 8 is kept as 8 characters, though
    // its checksum covers all 12.
    const void* nul = memchr(name, 0, header.nameSize);
    const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - name)
                                         : header.nameSize;
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) return false;
    memcpy(copy, name, length);
    copy[length] = 0;
    entries_[count_].name = copy;
    entries_[count_].header = header;
    // Counted last, so Clear frees only names that were really set.
    ++count_;
    return true;
}

bool DataArchiveDirectory::Read(SfxReader& reader) {
    Clear();
    uint8_t* name = static_cast<uint8_t*>(malloc(kSfxRarNameMax));
    if (name == nullptr) return false;
    bool ok = true;
    // Every step moves forward inside the file (NextRarFileHeader checks
    // that each block and each member's data end inside it), so the walk
    // ends.
    for (int64_t position = 0;;) {
        SfxRarFileHeader header;
        const SfxRarStatus status = NextRarFileHeader(reader, &position, &header);
        if (status == kSfxRarEnd) break;
        // The name is read from where NextRarFileHeader leaves the reader, and before the checksum
        // that needs it.
        if (status != kSfxRarOk || !reader.Read(name, header.nameSize) ||
            !DataArchiveHeaderCrcMatches(header, name) || !Append(header, name)) {
            ok = false;
            break;
        }
        position = header.End();
    }
    free(name);
    if (!ok) Clear();
    return ok;
}

const DataArchiveEntry* DataArchiveDirectory::Find(const char* name) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (CompareSystemOrder(entries_[i].name, name) == 0) return &entries_[i];
    }
    return nullptr;
}

int32_t ExtractDataArchiveEntry(DecodeMachine& machine, SfxReader& reader, const DataArchiveEntry& entry,
                                DecodedSink* sink) {
    const SfxRarFileHeader& header = entry.header;
    if (header.packSize < 0 || header.unpSize < 0 || !reader.Seek(entry.DataOffset())) return kSfxEndDamaged;
    SfxPackedInput input(&reader);
    machine.BeginInput(&input, header.packSize);
    int32_t result;
    if (header.method == kMethodStored) {
        if (header.packSize != header.unpSize) return kSfxEndDamaged;
        machine.CopyStored(header.unpSize, sink);
        result = machine.Result();
    } else {
        // Members are never solid: a fresh state and window each time.
        Rar15State state;
        state.ResetFull();
        machine.ClearWindow();
        state.ResetMember();
        result = DecodeRar15(machine, state, header.unpSize, 0, sink);
    }
    if (result != kSfxEndComplete) return result;
    // The CRC is compared only once decoding is complete; an earlier failure keeps its own end
    // code.
    return machine.crc.Get() == header.fileCrc ? kSfxEndComplete : kSfxEndDamaged;
}
