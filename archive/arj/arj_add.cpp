// New and replacing members: the file is compressed with method 1 into a
// spool (stored as method 0 when that is not smaller), garbled with the
// password when the archive encrypts new members. A replacing member keeps
// the old one's stored name, attributes, host system and mode, extra data,
// comment and extended headers.
#include <cstring>

#include "archive/arj/arj_archive.h"
#include "archive/codec/codec_result.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "fs/containers/spool_store.h"
#include "fs/file_errors.h"

const ArchiveFormatLimits kArjFormatLimits = {"ARJ", 1, kLzhLargestMember, kLzhLargestMemberText, 1};

namespace {

constexpr int32_t kLargestModifier = 255;

}  // namespace

int32_t ArjArchive::PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* member) {
    ArjEntry* entry = static_cast<ArjEntry*>(member);
    bool stored = false;
    const int32_t code = PackBlocks(entry, record, size, &stored, &entry->crc);
    if (code == kCodecComplete) entry->fields.method = stored ? kArjMethodStored : kArjMethodBest;
    return code;
}

void ArjArchive::StartPackedSpool(HeaderFirstEntry* member) {
    const ArjEntry* entry = static_cast<const ArjEntry*>(member);
    if ((entry->fields.flags & kArjFlagGarbled) == 0) return;
    StartGarble(entry->fields.garbleModifier);
    SetSpoolEncryptor(&spoolGarble_);
}

HeaderFirstEntry* ArjArchive::NewMember(const uint8_t* raw, int32_t length) { return new ArjEntry(raw, length); }

int ArjArchive::RefuseAdding(const FileNameString&) {
    return NewMembersLackPassword() ? kMemberDamaged : kMemberDone;
}

void ArjArchive::PrepareMember(HeaderFirstEntry* member, const HeaderFirstEntry* replaced) {
    ArjEntry* entry = static_cast<ArjEntry*>(member);
    const ArjEntry* old = static_cast<const ArjEntry*>(replaced);
    if (old != nullptr) {
        entry->fields.host = old->fields.host;
        entry->fields.fileMode = old->fields.fileMode;
        entry->fields.hostData = old->fields.hostData;
    } else {
        entry->fields.host = kArjHostDos;
        entry->fields.fileMode = static_cast<uint16_t>(entry->attributes);
    }
    entry->MakeNewHeader(kArjTypeBinary, kArjFileMinVersion);
    if (EncryptsNewMembers()) {
        entry->fields.flags = static_cast<uint8_t>(entry->fields.flags | kArjFlagGarbled);
        entry->fields.garbleModifier = static_cast<uint8_t>(RandomUpTo(kLargestModifier));
    }
}
