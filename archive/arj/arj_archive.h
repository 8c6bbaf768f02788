#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/arj/arj_records.h"
#include "archive/codec/arj/arj_codec.h"
#include "archive/lzh_codec_archive.h"
// An ARJ archive (also behind a self-extracting program) as a file system:
// the header reader (arj_records.h) builds the catalog, members decode
// through ARJ's methods 0-4 (garbled ones with the archive's password).
// Changes go the LHA class's way: new members are compressed with method 1
// into spools (stored when that is not larger), and the write-back writes a
// new file (the program in front, the main header with its comment and
// extended headers, every member, the end marker and the bytes behind it)
// that replaces the old one only when it is complete. Members nobody
// changed keep their header and data bytes; a changed one gets its header
// built anew from its kept fields.
//
// Members of a volume set list and extract when whole; the set refuses
// every change. A volume label is a type-4 member kept outside the tree.
//
// Split over: arj_archive.cpp (opening, frame, texts), arj_extract.cpp
// (member data), arj_add.cpp (new and replacing members), arj_commit.cpp
// (headers and trailer of the write-back), arj_label.cpp (attributes and
// the label), arj_records.cpp (the byte-level reading and building,
// without Windows).

// What this program writes into new headers.
constexpr uint8_t kArjNewVersion = 6;
constexpr uint8_t kArjFileMinVersion = 1;
constexpr uint8_t kArjDirectoryMinVersion = 3;

extern const ArchiveFormatLimits kArjFormatLimits;

class ArjEntry : public HeaderFirstEntry {
public:
    ArjEntry(const uint8_t* raw, int32_t length);

    // The fields and the kept bytes (extra data, comment, extended headers)
    // of a header read from bytes.
    void TakeHeader(const ArjHeader& header, const uint8_t* bytes);
    void CopyKeptBytes(const HeaderFirstEntry& other) override;
    bool IsLabel() const { return fields.fileType == kArjTypeLabel; }
    // The fields this program writes into a header of fileType that it
    // makes.
    void MakeNewHeader(uint8_t fileType, uint8_t minVersion);

    ArjFixedFields fields;
    KeptBytes extra;
    KeptBytes comment;
    KeptBytes extended;  // without the final size 0
};

// The garble of the member being written, as the spool's encryptor.
class ArjGarbleEncryptor : public PackedEncryptor {
public:
    explicit ArjGarbleEncryptor(ArjGarble* garble) : garble_(garble) {}
    void EncryptPacked(uint8_t* bytes, int32_t count) override { garble_->Apply(bytes, count); }

private:
    ArjGarble* garble_;
};

class ArjArchive : public LzhCodecArchive {
public:
    // Reads the archive in stream: the new file system with one reference,
    // owning the stream; or null with task error 5001 or 1, the stream still
    // the caller's.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);

    RcString GetDisplayName() override;
    int IsPlainArchive() override { return plainArchive_; }
    RcString GetDescription() override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;

    void DecryptBuffer(uint8_t* bytes, int32_t count) override;
    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;

private:
    ArjArchive(const RcString& rootPath, FileStream* stream);

    int ReadArchive() override;
    int ReadMainHeader(int64_t size);
    // Puts a header read at offset into the catalog (or the loose entries).
    void AddMember(const ArjHeader& header, int64_t offset);
    // The attributes shown for a member's stored mode.
    static int32_t ShownAttributes(const ArjFixedFields& fields);

    // arj_extract.cpp
    int32_t DecodeMember(ArjEntry* entry, ArchiveOpenFile* record);
    // The garble keyed for a member from the password and its modifier.
    void StartGarble(uint8_t modifier);

    // arj_add.cpp
    HeaderFirstEntry* NewMember(const uint8_t* raw, int32_t length) override;
    // Garbling with no password would key nothing.
    int RefuseAdding(const FileNameString& path) override;
    // A replacing member keeps the old one's host and mode.
    void PrepareMember(HeaderFirstEntry* entry, const HeaderFirstEntry* old) override;
    int32_t PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* entry) override;
    // A garbled member's spool garbles what is written to it.
    void StartPackedSpool(HeaderFirstEntry* entry) override;

    // arj_commit.cpp
    int32_t BuildPlacedHeader(const HeaderFirstEntry* entry, const StoredPlace& place, uint8_t* out) const override;
    int64_t TrailerBytes() const override;
    int CommitFailureText() const override;
    int WriteCommitTrailer() override;

    // arj_label.cpp
    void StoreAttributes(HeaderFirstEntry* entry, int32_t attributes) override;

    // The base's header record.
    ArjHeader* header_;
    // The main header with its extended headers, as read.
    int64_t mainHeaderOffset_;
    int32_t mainHeaderLength_;
    int32_t mainComment_;
    int32_t plainArchive_;
    ArjEntry* labelEntry_;
    // The garble of the member being read or written.
    ArjGarble garble_;
    ArjGarbleEncryptor spoolGarble_;
};

FileSystem* OpenArjArchive(const RcString& rootPath, FileStream* stream);
void RegisterArjArchiveClass();
