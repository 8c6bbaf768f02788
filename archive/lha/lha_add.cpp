// New and replacing members: the file is compressed with -lh5- into a
// spool (stored as -lh0- when that is not larger, and always below two
// bytes) under a level-1 header with OS id 'M'. A replacing member keeps
// the old one's stored name, attributes, information byte, extra base bytes
// and kept extended headers.
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/lha/lha_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"

// No cipher: the format has none.
const ArchiveFormatLimits kLhaFormatLimits = {"LHA", 0, kLzhLargestMember, kLzhLargestMemberText, 1};

namespace {

void MakeNewMember(LhaEntry* entry) {
    entry->headerLevel = 1;
    entry->levelByte = 1;
    entry->osId = kLhaOsIdNew;
    entry->timeKept = 0;
}

}  // namespace

int32_t LhaArchive::PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* member) {
    LhaEntry* entry = static_cast<LhaEntry*>(member);
    bool stored = false;
    uint32_t crc = 0;
    const int32_t code = PackBlocks(entry, record, size, &stored, &crc);
    if (code == kCodecComplete) {
        entry->method = stored ? kLhaMethodLh0 : kLhaMethodLh5;
        entry->crc16 = static_cast<int32_t>(crc);
        memcpy(entry->methodId, LhaMethodId(entry->method), kLhaMethodBytes);
    }
    entry->crc = static_cast<uint32_t>(entry->crc16);
    return code;
}

HeaderFirstEntry* LhaArchive::NewMember(const uint8_t* raw, int32_t length) { return new LhaEntry(raw, length); }

void LhaArchive::PrepareMember(HeaderFirstEntry* member, const HeaderFirstEntry* replaced) {
    LhaEntry* entry = static_cast<LhaEntry*>(member);
    const LhaEntry* old = static_cast<const LhaEntry*>(replaced);
    if (old != nullptr) entry->information = old->information;
    MakeNewMember(entry);
    entry->crc16 = 0;
}
