// The write-back of an LHA archive into a new file: the program in front
// (with its hidden member), then every member in container order (those
// nobody changed copied with their header as read, changed ones under a
// header built anew, with their data from the old file or their spool),
// new members behind them, and the bytes that followed the last member.
#include <cstring>

#include "archive/lha/lha_archive.h"
#include "foundation/system/byte_order.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextLhaCommitFailed = 868;
// An archive read without an end mark gets one.
constexpr uint8_t kEndMark = 0;

bool IsDirectoryMember(const LhaEntry* entry) { return entry->method == kLhaMethodDirectory; }

int64_t DataBytes(const LhaEntry* entry) { return IsDirectoryMember(entry) ? 0 : entry->packedSize; }

int64_t TrailerBytesFor(int64_t trailingCount) { return trailingCount > 0 ? trailingCount : 1; }

uint32_t HeaderTimeStamp(const LhaEntry* entry, int32_t level) {
    if (entry->timeKept) return entry->timeStamp;
    if (level == 2) {
        uint32_t seconds = 0;
        entry->time.GetUnixTime(&seconds);
        return seconds;
    }
    return entry->time.GetDosStamp();
}

// Whether the member is stored under the name its kept Unicode name
// header belongs to.
bool KeepsWideName(const LhaEntry* entry, const uint8_t* name, int32_t nameLength) {
    return entry->wideNameOwnerLength == nameLength &&
           memcmp(entry->wideNameOwner, name, static_cast<size_t>(nameLength)) == 0;
}

// The kept extended headers (each whole: 16-bit size S, then S - 2 bytes
// from the type on) into out without the Unicode name header: its length.
int32_t KeptWithoutWideName(const LhaEntry* entry, uint8_t* out) {
    int32_t used = 0;
    for (int32_t at = 0; at + 3 <= entry->keptLength;) {
        const int32_t size = ReadLe16(entry->kept + at);
        if (size < 3 || at + size > entry->keptLength) break;
        if (entry->kept[at + 2] != kLhaExtUnicodeName) {
            memcpy(out + used, entry->kept + at, static_cast<size_t>(size));
            used += size;
        }
        at += size;
    }
    return used;
}

}  // namespace

int32_t LhaArchive::BuildPlacedHeader(const HeaderFirstEntry* member, const uint8_t* directory,
                                      int32_t directoryLength, const uint8_t* name, int32_t nameLength,
                                      uint8_t* out) const {
    const LhaEntry* entry = static_cast<const LhaEntry*>(member);
    LhaHeaderFields fields;
    fields.level = entry->headerLevel;
    fields.levelByte = entry->levelByte;
    memcpy(fields.method, entry->methodId, kLhaMethodBytes);
    fields.directory = IsDirectoryMember(entry);
    fields.packedSize = static_cast<uint64_t>(DataBytes(entry));
    fields.unpackedSize = fields.directory ? 0 : static_cast<uint64_t>(entry->unpackedSize);
    fields.timeStamp = HeaderTimeStamp(entry, entry->headerLevel);
    fields.attributes = static_cast<uint8_t>(entry->attributes);
    fields.crc = entry->crc16;
    fields.osId = entry->osId;
    fields.information = entry->information;
    fields.extra = entry->extra;
    fields.extraLength = entry->extraLength;
    fields.kept = entry->kept;
    fields.keptLength = entry->keptLength;
    fields.directoryPath = directory;
    fields.directoryLength = directoryLength;
    fields.name = name;
    fields.nameLength = nameLength;
    // A member stored under another name than the one its Unicode name
    // belongs to (renamed) drops that name, which would show the old one.
    uint8_t* kept = nullptr;
    if (entry->wideNameOwner != nullptr && !KeepsWideName(entry, name, nameLength)) {
        kept = static_cast<uint8_t*>(MemAlloc(entry->keptLength > 0 ? entry->keptLength : 1));
        fields.kept = kept;
        fields.keptLength = KeptWithoutWideName(entry, kept);
    }
    // The comment behind the name's zero byte goes with the name.
    uint8_t* whole = nullptr;
    if (entry->nameTailLength > 0) {
        whole = static_cast<uint8_t*>(MemAlloc(nameLength + entry->nameTailLength));
        memcpy(whole, name, static_cast<size_t>(nameLength));
        memcpy(whole + nameLength, entry->nameTail, static_cast<size_t>(entry->nameTailLength));
        fields.name = whole;
        fields.nameLength = nameLength + entry->nameTailLength;
    }
    const int32_t length = BuildLhaHeader(fields, out);
    MemFree(whole);
    MemFree(kept);
    return length;
}

int64_t LhaArchive::MemberDataBytes(const HeaderFirstEntry* entry) const {
    return DataBytes(static_cast<const LhaEntry*>(entry));
}

int64_t LhaArchive::TrailerBytes() const { return TrailerBytesFor(TrailingBytes()); }

int LhaArchive::CommitFailureText() const { return kTextLhaCommitFailed; }

int LhaArchive::WriteCommitTrailer() {
    if (TrailingBytes() > 0) {
        if (!WriteTrailingBytes()) return 0;
    } else if (NewContainer()->Write(&kEndMark, 1) != 1) {
        return 0;
    }
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}
