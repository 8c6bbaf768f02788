// The parts of an ARJ write-back that are ARJ's own (the base writes the
// program in front and the main header as they were, and the members): a
// changed member's header built anew from its kept fields, the end marker
// and the bytes that followed it.
#include <cstring>

#include "archive/arj/arj_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/byte_order.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextArjCommitFailed = 859;
constexpr uint8_t kEndMarker[kArjEndMarkerBytes] = {kArjIdFirst, kArjIdSecond, 0, 0};

uint32_t TimeStamp(const DateTime& time, uint8_t host) {
    if (ArjHostIsUnix(host)) {
        uint32_t seconds = 0;
        time.GetUnixTime(&seconds);
        return seconds;
    }
    return time.GetDosStamp();
}

}  // namespace

int32_t ArjArchive::BuildPlacedHeader(const HeaderFirstEntry* member, const StoredPlace& place, uint8_t* out) const {
    const ArjEntry* entry = static_cast<const ArjEntry*>(member);
    ArjHeaderFields f = {};
    static_cast<ArjFixedFields&>(f) = entry->fields;
    f.flags = static_cast<uint8_t>(f.flags | kArjFlagSlashes);
    f.timeStamp = TimeStamp(entry->time, entry->fields.host);
    f.packedSize = static_cast<uint32_t>(MemberDataBytes(entry));
    f.unpackedSize = entry->IsDirectory() ? 0 : static_cast<uint32_t>(entry->unpackedSize);
    f.crc = entry->IsDirectory() ? 0 : entry->crc;
    f.extra = entry->extra.Data();
    f.extraLength = entry->extra.Length();
    f.comment = entry->comment.Data();
    f.commentLength = entry->comment.Length();
    f.extended = entry->extended.Data();
    f.extendedLength = entry->extended.Length();
    static_cast<StoredPlace&>(f) = place;
    return BuildArjHeader(f, out);
}

int64_t ArjArchive::TrailerBytes() const { return kArjEndMarkerBytes + TrailingBytes(); }

int ArjArchive::CommitFailureText() const { return kTextArjCommitFailed; }

int ArjArchive::WriteCommitTrailer() {
    if (NewContainer()->Write(kEndMarker, kArjEndMarkerBytes) != kArjEndMarkerBytes) return 0;
    if (!WriteTrailingBytes()) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}
