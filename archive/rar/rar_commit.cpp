// The write-back of a RAR archive into a new file: the program in front and
// the marker, the main header (its flags as kept, its CRC in the form it
// was read in), the blocks before the first member, every member in
// container order with the blocks that followed it (unchanged members
// copied with their header as read, changed ones under a header built
// anew), new members, and last the end block, so that readers that stop
// there still see the new members.
#include <cstring>

#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextRarCommitFailed = 865;

uint32_t HeaderTime(const RarEntry* entry) {
    return entry->timeKept ? entry->dosTime : entry->time.GetDosStamp();
}

}  // namespace

int32_t RarArchive::BuildPlacedHeader(const HeaderFirstEntry* member, const StoredPlace& place, uint8_t* out) const {
    const RarEntry* entry = static_cast<const RarEntry*>(member);
    RarFileFields fields = {};
    const bool isDirectory = entry->IsDirectory();
    fields.flags = entry->flags;
    fields.packedSize = static_cast<uint32_t>(MemberDataBytes(entry));
    fields.unpackedSize = isDirectory ? 0 : static_cast<uint32_t>(entry->unpackedSize);
    // The catalog holds OEM names: a Win32 header built anew is a DOS one.
    fields.host = entry->host == kRarHostWin32 ? static_cast<uint8_t>(kRarHostDos) : entry->host;
    fields.dataCrc = isDirectory ? 0 : entry->crc;
    fields.dosTime = HeaderTime(entry);
    fields.version = entry->version;
    fields.method = entry->method;
    fields.attributes = entry->storedAttributes;
    fields.crcForm = entry->crcForm;
    static_cast<StoredPlace&>(fields) = place;
    fields.nameTail = entry->nameTail.Data();
    fields.nameTailLength = entry->nameTail.Length();
    fields.extra = entry->extra.Data();
    fields.extraLength = entry->extra.Length();
    return BuildRarFileHeader(fields, out);
}

int64_t RarArchive::TrailerBytes() const { return end_.total; }

int RarArchive::CommitFailureText() const { return kTextRarCommitFailed; }

int64_t RarArchive::FrontBytes() const { return markerOffset_ + kRarMarkerBytes + mainLength_ + leading_.total; }

int RarArchive::WriteCommitFront() {
    // The program in front and the marker stay as they were.
    if (!CopyContainerToNew(0, markerOffset_ + kRarMarkerBytes) ||
        NewContainer()->Write(mainHeader_, mainLength_) != mainLength_) {
        return 0;
    }
    commitLeadingAt_ = NewContainer()->Tell();
    return CopyKept(leading_) && TakeTaskError(0) == kErrNone ? 1 : 0;
}

int64_t RarArchive::MemberTailBytes(const HeaderFirstEntry* entry) const {
    return static_cast<const RarEntry*>(entry)->following.total;
}

int RarArchive::WriteMemberTail(const HeaderFirstEntry* entry) {
    return CopyKept(static_cast<const RarEntry*>(entry)->following);
}

void RarArchive::SettleMemberTail(HeaderFirstEntry* member) {
    RarEntry* entry = static_cast<RarEntry*>(member);
    entry->following.SettleAt(entry->dataOffset + MemberDataBytes(entry));
}

void RarArchive::SettleNewPlaces() {
    leading_.SettleAt(commitLeadingAt_);
    end_.SettleAt(commitEndAt_);
}

int RarArchive::CopyKept(const RarKeptBlocks& blocks) {
    for (int32_t i = 0; i < blocks.count; ++i) {
        if (!CopyContainerToNew(blocks.ranges[i].offset, blocks.ranges[i].length)) return 0;
    }
    return 1;
}

int RarArchive::WriteCommitTrailer() {
    commitEndAt_ = NewContainer()->Tell();
    if (!CopyKept(end_)) return 0;
    return TakeTaskError(0) == kErrNone ? 1 : 0;
}
