// Opening a RAR archive: the walk finds the marker (a self-extracting
// program may stand in front), the main header and every block; members
// become entries in the catalog, other blocks are kept with the member they
// follow, recovery records are dropped. And the class frame and its texts.
#include "archive/rar/rar_archive.h"

#include <cstring>
#include <new>

#include "archive/archive_texts.h"
#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_walk.h"
#include "archive/zip/zip_records.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/byte_order.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/containers/spool_store.h"
#include "fs/file_system_factory.h"
#include "fs/native/file_stream.h"

namespace {

// The display name is the head text, the archive's path and the tail text, in that order.
constexpr int kTextRarNameHead = 866;
constexpr int kTextRarNameTail = 806;
constexpr int kTextRarDescriptionHead = 867;
constexpr int32_t kRarContainerOperationKind = kOpOpenContainer;
constexpr uint8_t kSlash = '/';
constexpr uint8_t kBackslash = '\\';

// Hands what the walk finds to the archive. A 0 from a Take method passes through as the sink's
// result; ReadArchive then tells lack of memory from damage by refusal_.
class OpenWalk : public RarWalkSink {
public:
    explicit OpenWalk(RarArchive* archive) : archive_(archive) {}
    int OnMain(const RarMainHeader& header, const uint8_t* bytes, int64_t markerOffset) override {
        return archive_->TakeMainHeader(header, bytes, markerOffset);
    }
    int OnBlock(const RarWalkBlock& block) override { return archive_->TakeBlock(block.type, block.offset, block.total); }
    int OnFile(const RarWalkFile& file) override { return archive_->TakeFile(file.header, file.bytes, file.offset); }

private:
    RarArchive* archive_;
};

// Separators become '/' for the confinement and '\' again after it.
void ReplaceBytes(uint8_t* bytes, int32_t length, uint8_t from, uint8_t to) {
    for (int32_t i = 0; i < length; ++i) {
        if (bytes[i] == from) bytes[i] = to;
    }
}

// The length of the directory part with its separator, or 0 when there is none: for "DIR\A.TXT" it
// is 4, and the name starts there.
int32_t LastSeparatorEnd(const uint8_t* bytes, int32_t length) {
    for (int32_t i = length; i > 0; --i) {
        if (bytes[i - 1] == kBackslash) return i;
    }
    return 0;
}

}  // namespace

RarKeptBlocks::~RarKeptBlocks() { Clear(); }

// Appends a range of container bytes, merging it with the last one when they touch: {100, 50}
// followed by offset 150, length 20 becomes {100, 70}. An empty range is accepted and not
// recorded. Otherwise the array grows by one; the new array is had before the old one is freed, so
// a failure leaves the list unchanged.
int RarKeptBlocks::Add(int64_t offset, int64_t length) {
    if (length <= 0) return 1;
    if (count > 0 && ranges[count - 1].offset + ranges[count - 1].length == offset) {
        ranges[count - 1].length += length;
        total += length;
        return 1;
    }
    const size_t kept = static_cast<size_t>(count) * sizeof(RarKeptRange);
    RarKeptRange* grown = static_cast<RarKeptRange*>(MemAlloc(static_cast<ptrdiff_t>(kept + sizeof(RarKeptRange))));
    if (grown == nullptr) return 0;
    if (count > 0) memcpy(grown, ranges, kept);
    MemFree(ranges);
    ranges = grown;
    ranges[count++] = {offset, length};
    total += length;
    return 1;
}

// Moves the ranges of other behind those already here, in their order. The other list is emptied
// only when all of them have been added.
int RarKeptBlocks::Take(RarKeptBlocks* other) {
    for (int32_t i = 0; i < other->count; ++i) {
        if (!Add(other->ranges[i].offset, other->ranges[i].length)) return 0;
    }
    other->Clear();
    return 1;
}

// The fields are reset as well as freed, so the list can be filled again and the destructor can
// clear it a second time.
void RarKeptBlocks::Clear() {
    MemFree(ranges);
    ranges = nullptr;
    count = 0;
    total = 0;
}

// Describes all kept blocks as one run, which holds only when they stand back to back at offset:
// {100, 20} and {300, 30} settled at 80 become {80, 50}.
void RarKeptBlocks::SettleAt(int64_t offset) {
    if (count == 0) return;
    ranges[0] = {offset, total};
    count = 1;
}

RarEntry::RarEntry(const uint8_t* raw, int32_t length)
    : HeaderFirstEntry(raw, length),
      flags(0),
      host(kRarHostDos),
      version(kRarUnpackVersion15),
      method(kRarMethodStored),
      storedAttributes(0),
      crcForm(kRarCrcFixedFields),
      dosTime(0),
      timeKept(0),
      solidCache(0) {}

RarEntry::~RarEntry() {
    // As with other data offsets, only a negative value names a spool that must be freed.
    if (solidCache < 0) FreeSpool(SpoolOfDataOffset(solidCache));
}

// Takes the header as stored; bytes must hold it whole. Behind the fixed part stand the shown
// name, the rest of the name field and the extra bytes. With nameLength 12 and shownNameLength 8,
// nameTail gets the 4 bytes from name + 8, and extra starts at name + 12.
void RarEntry::TakeHeaderFields(const RarFileHeader& header, const uint8_t* bytes) {
    flags = header.flags;
    host = header.host;
    version = header.version;
    method = header.method;
    storedAttributes = header.attributes;
    crcForm = header.crcForm;
    dosTime = header.dosTime;
    timeKept = 1;
    const uint8_t* name = bytes + kRarFileFixedBytes;
    nameTail.Assign(name + header.shownNameLength, header.nameLength - header.shownNameLength);
    extra.Assign(name + header.nameLength, header.extraLength);
}

// The member must be a RarEntry, as the cast is unchecked. The blocks that follow it are not
// copied here; TakeOverMember moves those.
void RarEntry::CopyKeptBytes(const HeaderFirstEntry& member) {
    const RarEntry& other = static_cast<const RarEntry&>(member);
    nameTail.Assign(other.nameTail);
    extra.Assign(other.extra);
}

static const ArchiveFormatLimits kRarFormatLimits = {"RAR", 1, kRarMaxMemberSize, "4 GiB - 1 byte", 1};

RarArchive::RarArchive(const RcString& rootPath, FileStream* stream)
    : HeaderFirstArchive(rootPath, stream, kRarWalkBufferBytes),
      mainHeader_(nullptr),
      mainLength_(0),
      mainCrcForm_(kRarCrcFixedFields),
      mainFlags_(0),
      markerOffset_(0),
      pendingEnd_(0),
      lastRead_(nullptr),
      walkEnd_(0),
      solidNext_(-1),
      solidCacheBytes_(0),
      solidOldest_(0),
      decoder_(nullptr),
      encoder_(nullptr),
      ciphers_(nullptr),
      commitLeadingAt_(0),
      commitEndAt_(0) {
    // A header past the 16-bit header size cannot be built.
    headerRefusal_ = kFileErrTooLargeForFormat;
    separator_ = kBackslash;
    kind_ = kFsKindRar;
    formatLimits_ = &kRarFormatLimits;
    SetContainerOperationKind(kRarContainerOperationKind);
}

RarArchive::~RarArchive() {
    RarArchive::FreeCompressor();
    packed_.End();
    delete decoder_;
    delete ciphers_;
    MemFree(mainHeader_);
}

FileSystem* RarArchive::Open(const RcString& rootPath, FileStream* stream) {
    return OpenRead(new RarArchive(rootPath, stream));
}

// Keeps a copy of its own, because ReadArchive later writes the changed flags and a new CRC into
// it. Whatever stands in front of the marker lies before archiveStart_.
int RarArchive::TakeMainHeader(const RarMainHeader& header, const uint8_t* bytes, int64_t markerOffset) {
    mainHeader_ = CopyBytes(bytes, header.size);
    if (mainHeader_ == nullptr) return 0;
    mainLength_ = header.size;
    mainCrcForm_ = header.crcForm;
    mainFlags_ = header.flags;
    markerOffset_ = markerOffset;
    archiveStart_ = markerOffset;
    return 1;
}

// Keeps a block until its owner is known: pending_ collects those in front of the next member, and
// end_ those from an end block on. walkEnd_ moves past a dropped recovery record too, so its bytes
// do not count as data behind the archive.
int RarArchive::TakeBlock(uint8_t type, int64_t offset, int64_t total) {
    walkEnd_ = offset + total;
    // A recovery record protects the bytes as they were; it is dropped
    // with its flag rather than kept wrong.
    if (type == kRarBlockRecovery) {
        mainFlags_ &= static_cast<uint16_t>(~kRarMainRecovery);
        return 1;
    }
    if (type == kRarBlockEnd) pendingEnd_ = 1;
    return pendingEnd_ ? end_.Add(offset, total) : pending_.Add(offset, total);
}

// Gives the pending blocks to the member they follow, or to leading_ when no member has been read
// yet.
int RarArchive::SettleBlocks(RarEntry* previous) {
    RarKeptBlocks& owner = previous != nullptr ? previous->following : leading_;
    return owner.Take(&pending_) ? 1 : 0;
}

// Turns a file header into a catalog entry, after the blocks gathered since the last member have
// found their owner.
int RarArchive::TakeFile(const RarFileHeader& header, const uint8_t* bytes, int64_t offset) {
    // An end block that members follow was no end: it stays where it was.
    if (pendingEnd_) {
        // For member A, a block, an end block and member B, the block is in pending_ and the end
        // block in end_. Joining them before SettleBlocks hands both to A in file order.
        if (!pending_.Take(&end_)) return 0;
        pendingEnd_ = 0;
    }
    if (!SettleBlocks(lastRead_)) return 0;
    // Set before the name is looked at, so that a member left out below is still passed over.
    walkEnd_ = offset + header.size + static_cast<int64_t>(header.packedSize);
    const bool directory = RarIsDirectory(header);
    // The stored path with '\' separators, confined to the target.
    const int32_t shown = header.shownNameLength;
    // The name is changed in a copy; bytes must stay as read for TakeHeaderFields.
    ArchiveBytes stored(shown, bytes + kRarFileFixedBytes);
    uint8_t* path = stored.Data();
    if (path == nullptr) return 0;
    // Win32 names are ANSI; the catalog holds OEM names.
    if (header.host == kRarHostWin32) {
        for (int32_t i = 0; i < shown; ++i) path[i] = g_AnsiToOem[path[i]];
    }
    ReplaceBytes(path, shown, kBackslash, kSlash);
    // Copied after the separators were turned, so that the comparison below sees only what the
    // confinement changed and not the separators.
    ArchiveBytes unconfined(shown, path);
    int32_t length = ConfineZipName(path, shown);
    if (length > 0 && path[length - 1] == kSlash) --length;
    // A dropped separator at the end counts as a change too: "DIR\" has shown 4 and length 3.
    const bool confined = length != shown || memcmp(path, unconfined.Data(), static_cast<size_t>(length)) != 0;
    ReplaceBytes(path, length, kSlash, kBackslash);
    if (length == 0) {
        // Nothing of the name is left to show: the member is left out, and
        // its bytes with it at the next write-back.
        NoteMappedName();
        // lastRead_ stays as it was, so blocks behind a member left out go to the last one that
        // was catalogued.
        return 1;
    }
    // For "SUB\A.TXT" prefix is 4: the entry is named "A.TXT" and "SUB\" is its directory part.
    const int32_t prefix = LastSeparatorEnd(path, length);
    RarEntry* entry = new RarEntry(path + prefix, length - prefix);
    entry->TakeHeaderFields(header, bytes);
    PlaceReadMember(entry, offset, header.size, prefix, confined);
    entry->packedSize = static_cast<int64_t>(header.packedSize);
    // A directory shows no size, whatever its header says.
    entry->unpackedSize = directory ? 0 : static_cast<int64_t>(header.unpackedSize);
    entry->crc = header.dataCrc;
    entry->attributes = RarShownAttributes(header.host, header.attributes, directory);
    entry->time.SetDosStamp(header.dosTime);
    // A name changed for safety gets a header built anew: the stored name
    // is not copied back as it was.
    if (confined) entry->headerDirty = 1;
    if (header.flags & (kRarFileSplitBefore | kRarFileSplitAfter)) refusal_ = kFileErrMultiVolumeReadOnly;
    CatalogReadMember(entry, path, prefix, length, directory);
    lastRead_ = entry;
    // Asked only after the entry is in the catalog and is lastRead_, so the member just read is
    // kept and gets its blocks when ReadArchive settles them.
    if (ReadingRunsOutOfMemory()) {
        // The members read so far stay readable; a write-back would drop
        // the rest, so the archive is never changed.
        refusal_ = kFileErrNotEnoughMemory;
        return 0;
    }
    return 1;
}

// Walks the container once, with the Take methods filling the catalog, then sets the bounds, the
// reason to refuse changes and the main header for writing back.
int RarArchive::ReadArchive() {
    if (window_ == nullptr || headerBuffer_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    SetTaskError(kErrNone);
    ArchiveContainerBytes source(this);
    OpenWalk walk(this);
    const int32_t result = WalkRar(&source, headerBuffer_, &walk);
    // Without a marker this is no RAR archive, which is reported as a failed opening and not as
    // damage.
    if (result == kRarWalkNoMarker) {
        SetTaskError(kErrOpenFailed);
        return 0;
    }
    // A walk stopped for lack of memory still opens the archive with the members read so far; any
    // other early stop refuses it as damaged.
    const bool partly = result == kRarWalkStopped && refusal_ == kFileErrNotEnoughMemory;
    if (result != kRarWalkDone && !partly) return RefuseDamagedArchive();
    // No further member comes to settle the last blocks, so it is done here.
    if (!SettleBlocks(lastRead_)) return RefuseDamagedArchive();
    const int64_t size = container_->GetSize();
    // The walk stopped early, so the unread rest would look like a tail behind the archive; with
    // walkEnd_ at the container's end that tail is empty.
    if (partly) walkEnd_ = size;
    archiveEnd_ = size;
    tailOffset_ = walkEnd_;
    headersInPlace_ = 0;
    // A volume replaces any reason set before. The next two apply only when none is set, so an
    // archive both locked and solid is refused as locked.
    if (mainFlags_ & kRarMainVolume) refusal_ = kFileErrMultiVolumeReadOnly;
    if (refusal_ == 0 && (mainFlags_ & kRarMainLocked)) refusal_ = kFileErrLockedArchive;
    if (refusal_ == 0 && (mainFlags_ & kRarMainSolid)) refusal_ = kFileErrSolidArchive;
    // -1 marks an archive that is not solid; a solid one starts at 0.
    solidNext_ = (mainFlags_ & kRarMainSolid) ? 0 : -1;
    // The header as it is written back: flags as kept, CRC in its form.
    WriteLe16(mainHeader_ + 3, mainFlags_);
    // The CRC comes last, as it has to match the flags just written, which may have lost the
    // recovery bit.
    WriteLe16(mainHeader_, RarHeaderCrc(mainHeader_, mainLength_, kRarMainBytes, mainCrcForm_));
    SetTaskError(kErrNone);
    return 1;
}

// Makes a directory entry that has no header behind it: both the shown and the stored attributes
// are set, so that it is a directory in the catalog and in a header built from it.
ArchiveEntry* RarArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    RarEntry* entry = new RarEntry(raw, length);
    entry->attributes = FILE_ATTRIBUTE_DIRECTORY;
    entry->storedAttributes = FILE_ATTRIBUTE_DIRECTORY;
    entry->method = kRarMethodNormal;
    return entry;
}

// Answers 0 for an archive behind a program, where the marker is not at offset 0, and for a
// volume.
int RarArchive::IsPlainArchive() { return markerOffset_ == 0 && !(mainFlags_ & kRarMainVolume) ? 1 : 0; }

RcString RarArchive::GetDisplayName() {
    RcString text = ConcatStr(GetText(kTextRarNameHead), rootPath_);
    AppendStr(text, GetText(kTextRarNameTail));
    return text;
}

RcString RarArchive::GetDescription() {
    // The archive's own comment counts as one, and the loop below adds one for each member flagged
    // with a comment: with two such members the count is 3.
    ArchiveCounts counts = {catalog_.Count() - 1, 0, (mainFlags_ & kRarMainComment) ? 1 : 0, 0, 0};
    CountFileMembers(&counts.files, &counts.size, &counts.packed);
    ArchiveWriteOrder members;
    BuildWriteOrder(&members);
    for (int32_t i = 0; i < members.count; ++i) {
        if (static_cast<const RarEntry*>(members.entries[i])->flags & kRarFileComment) ++counts.comments;
    }
    return DescribeArchivePackedTo(kTextRarDescriptionHead, rootPath_, archiveEnd_, counts, true);
}

FileSystem* OpenRarArchive(const RcString& rootPath, FileStream* stream) { return RarArchive::Open(rootPath, stream); }

void RegisterRarArchiveClass() { RegisterContainerClass(kContainerRar, OpenRarArchive); }
