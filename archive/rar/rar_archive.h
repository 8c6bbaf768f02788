#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/archive_codec_streams.h"
#include "archive/archive_header_first.h"
#include "archive/rar/rar_records.h"
// A RAR archive (versions 1.5 and 2.0, also behind a self-extracting
// program) as a file system: the walk (rar_walk.h) builds the catalog,
// members decode through the RAR codecs (archive/codec/rar/), encrypted
// ones with the cipher of their version. Changes go the other archive
// classes' way: new members are compressed into spools (version 15, or
// stored when that is not larger) and the write-back writes a new file
// (the program in front, the marker, the main header, the blocks before the
// first member, every member with the blocks that follow it, new members,
// then the end block) that replaces the old one only when it is complete.
// Members nobody changed keep their header bytes; a changed header is
// built anew with its header CRC in the form it was read in.
//
// Volumes, members split over volumes, locked and solid archives are read
// but never changed; an archive read only partly for lack of memory is not
// changed either, since a write-back would drop the members not read.
//
// Split over: rar_archive.cpp (opening, frame, texts), rar_extract.cpp
// (member data and the solid chain), rar_add.cpp (new and replacing
// members), rar_commit.cpp (the write-back), rar_maintenance.cpp (catalog
// changes), rar_records.cpp and rar_walk.cpp (the byte-level reading and
// building, without Windows).

class RarDecoder;
class RarEncoder;
struct RarMemberCipher;

// Blocks kept beside the members (comments, sub-blocks, the end block):
// ranges of the container, or after a write-back one range of the new
// file. The ranges are copied as they are at every write-back.
struct RarKeptRange {
    int64_t offset;
    int64_t length;
};

struct RarKeptBlocks {
    RarKeptRange* ranges = nullptr;  // owned, count of them
    int32_t count = 0;
    int64_t total = 0;

    RarKeptBlocks() = default;
    ~RarKeptBlocks();
    RarKeptBlocks(const RarKeptBlocks&) = delete;
    RarKeptBlocks& operator=(const RarKeptBlocks&) = delete;

    // Adds a range; one that continues the last range extends it. 1, or 0
    // when memory is short.
    int Add(int64_t offset, int64_t length);
    // Moves every range of other behind these.
    int Take(RarKeptBlocks* other);
    void Clear();
    // After a write-back: the blocks lie as one range at offset.
    void SettleAt(int64_t offset);
};

// The decoded members of a solid archive kept for later requests (spools
// on the temporary drive) take at most this many bytes: beyond it the
// oldest go, and asking for one of those again decodes the stream anew.
constexpr int64_t kRarSolidCacheBytes = 16 * 1024 * 1024;

class RarEntry : public HeaderFirstEntry {
public:
    RarEntry(const uint8_t* raw, int32_t length);
    ~RarEntry() override;

    // The fields of a header as read (the name's tail and the bytes behind
    // the name are copied from bytes, the whole header).
    void TakeHeaderFields(const RarFileHeader& header, const uint8_t* bytes);
    // The name's tail and extra bytes of another member.
    void CopyKeptBytes(const HeaderFirstEntry& other) override;

    uint16_t flags;
    uint8_t host;
    uint8_t version;
    uint8_t method;
    // The attributes as stored (a Unix mode for host 3).
    uint32_t storedAttributes;
    int32_t crcForm;
    // What followed a zero byte in the stored name, and the bytes behind
    // the name: stored with the member again.
    KeptBytes nameTail;
    KeptBytes extra;
    // The time field as read, while the time is the one read.
    uint32_t dosTime;
    int32_t timeKept;
    // Non-file blocks behind the member's data.
    RarKeptBlocks following;
    // In a solid archive: the spool holding the decoded member (~spool), 0
    // while it was not decoded.
    int64_t solidCache;
};

class RarArchive : public HeaderFirstArchive {
public:
    // Reads the archive in stream: the new file system with one reference,
    // owning the stream; or null with task error 5001, 1 (no RAR file, or
    // no memory), the stream still the caller's.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);
    ~RarArchive() override;

    RcString GetDisplayName() override;
    // The marker opens the file (no program in front) and it is no volume.
    int IsPlainArchive() override;
    RcString GetDescription() override;

    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;
    int AllocateCompressor() override;
    void FreeCompressor() override;

    // rar_archive.cpp: the walk's reports.
    int TakeMainHeader(const RarMainHeader& header, const uint8_t* bytes, int64_t markerOffset);
    int TakeBlock(uint8_t type, int64_t offset, int64_t total);
    int TakeFile(const RarFileHeader& header, const uint8_t* bytes, int64_t offset);

private:
    RarArchive(const RcString& rootPath, FileStream* stream);

    int ReadArchive() override;
    // The blocks read since the last member go to it (or before the first
    // member); from an end block on they stay the archive's end.
    int SettleBlocks(RarEntry* previous);

    // rar_extract.cpp
    // Decodes entry into sink: a codec result (CRC checked by the caller).
    int32_t DecodeMember(RarEntry* entry, DecodedSink* sink, uint32_t* crc);
    int ExtractSolid(RarEntry* entry, ArchiveOpenFile* record);
    int32_t DecodeIntoCache(RarEntry* entry);
    void ResetSolidChain();
    // Frees cached members, oldest first, while the cache holds more than
    // kRarSolidCacheBytes; the member at index `newest` stays.
    void TrimSolidCache(int32_t newest);
    int CheckExtractable(const RarEntry* entry);

    // rar_add.cpp
    HeaderFirstEntry* NewMember(const uint8_t* raw, int32_t length) override;
    // A directory's path takes no file; an encrypted member without a
    // password could never be read back.
    int RefuseAdding(const FileNameString& path) override;
    // A replacing member keeps the old one's stored attributes, host and
    // flags.
    void PrepareMember(HeaderFirstEntry* entry, const HeaderFirstEntry* old) override;
    int32_t PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* entry) override;
    // The blocks behind the old member (its sub-blocks) go with the new one.
    void TakeOverMember(HeaderFirstEntry* old, HeaderFirstEntry* entry) override;

    // rar_commit.cpp
    int32_t BuildPlacedHeader(const HeaderFirstEntry* entry, const StoredPlace& place, uint8_t* out) const override;
    int64_t TrailerBytes() const override;
    int CommitFailureText() const override;
    // The program in front, the marker, the main header and the blocks
    // before the first member.
    int64_t FrontBytes() const override;
    int WriteCommitFront() override;
    // The blocks that followed the member.
    int64_t MemberTailBytes(const HeaderFirstEntry* entry) const override;
    int WriteMemberTail(const HeaderFirstEntry* entry) override;
    void SettleMemberTail(HeaderFirstEntry* entry) override;
    void SettleNewPlaces() override;
    int WriteCommitTrailer() override;
    int CopyKept(const RarKeptBlocks& blocks);

    // rar_maintenance.cpp: DOS attributes replace a Unix mode.
    void StoreAttributes(HeaderFirstEntry* entry, int32_t attributes) override;

    // The main header as read (with a comment it holds), its offset.
    uint8_t* mainHeader_;
    int32_t mainLength_;
    int32_t mainCrcForm_;
    uint16_t mainFlags_;
    int64_t markerOffset_;
    RarKeptBlocks leading_;    // between the main header and the first member
    RarKeptBlocks pending_;    // read since the last member
    RarKeptBlocks end_;        // from the end block on
    int32_t pendingEnd_;       // pending_ reached an end block
    RarEntry* lastRead_;
    int64_t walkEnd_;
    // Solid archives: the next member (container order) of the decoded
    // stream; the bytes the solid cache holds and the first member that
    // may still be cached (the oldest), from where it is emptied.
    int32_t solidNext_;
    int64_t solidCacheBytes_;
    int32_t solidOldest_;
    RarDecoder* decoder_;
    RarEncoder* encoder_;
    RarMemberCipher* ciphers_;
    EntryPackedSource packed_;
    // Where the write-back in progress put the leading and end blocks.
    int64_t commitLeadingAt_;
    int64_t commitEndAt_;
};

FileSystem* OpenRarArchive(const RcString& rootPath, FileStream* stream);
void RegisterRarArchiveClass();
