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
    return entry->wideNameOwner.Length() == nameLength &&
           memcmp(entry->wideNameOwner.Data(), name, static_cast<size_t>(nameLength)) == 0;
}

// The kept extended headers (each whole: 16-bit size S, then S - 2 bytes
// from the type on) into out without the Unicode name header: its length.
int32_t KeptWithoutWideName(const LhaEntry* entry, uint8_t* out) {
    const uint8_t* kept = entry->kept.Data();
    const int32_t keptLength = entry->kept.Length();
    int32_t used = 0;
    for (int32_t at = 0; at + 3 <= keptLength;) {
        const int32_t size = ReadLe16(kept + at);
        if (size < 3 || at + size > keptLength) break;
        if (kept[at + 2] != kLhaExtUnicodeName) {
            memcpy(out + used, kept + at, static_cast<size_t>(size));
            used += size;
        }
        at += size;
    }
    return used;
}

}  // namespace

int32_t LhaArchive::BuildPlacedHeader(const HeaderFirstEntry* member, const StoredPlace& place, uint8_t* out) const {
    const LhaEntry* entry = static_cast<const LhaEntry*>(member);
    LhaHeaderFields fields;
    fields.level = entry->headerLevel;
    fields.levelByte = entry->levelByte;
    memcpy(fields.method, entry->methodId, kLhaMethodBytes);
    fields.directory = entry->HoldsNoData();
    fields.packedSize = static_cast<uint64_t>(MemberDataBytes(entry));
    fields.unpackedSize = fields.directory ? 0 : static_cast<uint64_t>(entry->unpackedSize);
    fields.timeStamp = HeaderTimeStamp(entry, entry->headerLevel);
    fields.attributes = static_cast<uint8_t>(entry->attributes);
    fields.crc = entry->crc16;
    fields.osId = entry->osId;
    fields.information = entry->information;
    fields.extra = entry->extra.Data();
    fields.extraLength = entry->extra.Length();
    fields.kept = entry->kept.Data();
    fields.keptLength = entry->kept.Length();
    static_cast<StoredPlace&>(fields) = place;
    // A member stored under another name than the one its Unicode name
    // belongs to (renamed) drops that name, which would show the old one.
    ArchiveBytes kept;
    if (entry->wideNameOwner.Data() != nullptr && !KeepsWideName(entry, place.name, place.nameLength)) {
        kept.Reset(entry->kept.Length());
        fields.kept = kept.Data();
        fields.keptLength = KeptWithoutWideName(entry, kept.Data());
    }
    // The comment behind the name's zero byte goes with the name.
    ArchiveBytes whole;
    const int32_t tailLength = entry->nameTail.Length();
    if (tailLength > 0) {
        whole.Reset(place.nameLength + tailLength);
        memcpy(whole.Data(), place.name, static_cast<size_t>(place.nameLength));
        memcpy(whole.Data() + place.nameLength, entry->nameTail.Data(), static_cast<size_t>(tailLength));
        fields.name = whole.Data();
        fields.nameLength = place.nameLength + tailLength;
    }
    return BuildLhaHeader(fields, out);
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
