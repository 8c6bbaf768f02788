#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/lzh_codec_archive.h"
#include "archive/lha/lha_records.h"
// An LHA archive (also behind a self-extracting program) as a file system:
// the header reader (lha_records.h) builds the catalog, members decode
// through the LZH codecs by their method id. Changes go the ZIP and TAR
// classes' way: new members are compressed into spools (-lh5-, or -lh0-
// when that is not larger) and the write-back writes a new file (the
// program in front, every member, the bytes behind the last one) that
// replaces the old one only when it is complete. Members nobody changed
// keep their header and data bytes; a changed one gets a header built
// anew at its level (new members level 1, OS id 'M').
//
// Split over: lha_archive.cpp (opening, frame, texts), lha_extract.cpp
// (member data), lha_add.cpp (new and replacing members), lha_commit.cpp
// (headers and trailer of the write-back), lha_records.cpp and
// lha_header_build.cpp (the byte-level reading and building, without
// Windows).

extern const ArchiveFormatLimits kLhaFormatLimits;

class LhaEntry : public HeaderFirstEntry {
public:
    LhaEntry(const uint8_t* raw, int32_t length);

    // The header fields a member keeps from the header read from bytes
    // (extra base bytes, kept extended headers and the name's tail behind
    // a zero byte are copied).
    void TakeHeaderFields(const LhaHeader& header, const uint8_t* bytes);
    // The extra base bytes, kept headers and name tail of another member.
    void CopyKeptBytes(const HeaderFirstEntry& other) override;
    // A directory member (-lhd-).
    bool HoldsNoData() const override { return method == kLhaMethodDirectory; }

    int32_t crc16;        // of the data, or kLhaNoField
    int32_t method;       // LhaMethod
    int32_t headerLevel;
    uint8_t levelByte;
    uint8_t methodId[kLhaMethodBytes];
    int32_t osId;         // or kLhaNoField
    int32_t information;  // or kLhaNoField
    KeptBytes extra;      // extra base bytes
    KeptBytes kept;       // kept extended headers
    // What the stored name holds from a zero byte on (an Amiga comment):
    // not shown, but stored with the name again.
    KeptBytes nameTail;
    // The stored name a kept Unicode name header belongs to: a member
    // stored under another name loses that header.
    KeptBytes wideNameOwner;
    // The time field as read (DOS or Unix form by level), while the time
    // is the one read.
    uint32_t timeStamp;
    int32_t timeKept;
};

class LhaArchive : public LzhCodecArchive {
public:
    // Reads the archive in stream: the new file system with one reference,
    // owning the stream; or null with task error 5001 or 1, the stream still
    // the caller's.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);

    RcString GetDisplayName() override;
    RcString GetDescription() override;
    // The first header at the file's start: no program in front.
    int IsPlainArchive() override { return archiveStart_ == 0 ? 1 : 0; }

    // LHA members carry a CRC-16.
    void BeginCrc() override;
    uint32_t GetCrc() override;
    void UpdateCrc(const uint8_t* bytes, int32_t count) override;

    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;

private:
    LhaArchive(const RcString& rootPath, FileStream* stream);

    int ReadArchive() override;
    // Puts a header read at offset into the catalog: 1, or 0 to refuse.
    int AddMember(const LhaHeader& header, int64_t offset);
    int32_t DecodeMember(LhaEntry* entry, DecodedSink* sink);

    // lha_add.cpp
    HeaderFirstEntry* NewMember(const uint8_t* raw, int32_t length) override;
    // A replacing member keeps the old one's information byte.
    void PrepareMember(HeaderFirstEntry* entry, const HeaderFirstEntry* old) override;
    // Compresses (or stores) the record's file into a new spool for entry:
    // the codec result.
    int32_t PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* entry) override;

    // lha_commit.cpp
    int32_t BuildPlacedHeader(const HeaderFirstEntry* entry, const StoredPlace& place, uint8_t* out) const override;
    int64_t TrailerBytes() const override;
    int CommitFailureText() const override;
    int WriteCommitTrailer() override;

    // The base's header record.
    LhaHeader* header_;
    uint16_t crc16_;
};

FileSystem* OpenLhaArchive(const RcString& rootPath, FileStream* stream);
void RegisterLhaArchiveClass();
