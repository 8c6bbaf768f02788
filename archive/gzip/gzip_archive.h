#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/deflate_codec_archive.h"
#include "archive/gzip/gzip_records.h"
#include "fs/listing/in_use_marking.h"
// A gzip file as an archive of exactly one member, the file it compresses:
// named by the stored name, or after the gzip file without its last
// extension when none is stored. The member's data are the deflate stream
// of the first member followed by any further members of the file, which
// decode and append as one (as gzip reads them); bytes behind the last
// member that start no member are ignored. The trailer is found behind the
// deflate stream, and its size field holds the size modulo 2^32.
//
// Opening decodes nothing of a file of one member: it is listed with the
// size of the trailer the file ends with. The file is taken for one member
// unless a gzip header that the member walk would take begins somewhere
// behind the first one (found by reading the packed bytes, not decoding
// them), or that trailer's size cannot belong to a deflate stream of the
// bytes in front of it (zero padding, other bytes behind the member). Those
// files are walked at the opening to list the sum of their members, and
// the open hook's Cancel stops the walk (the trailer's size stays). Bytes
// behind a single member that pass as its trailer list a wrong size; the
// extraction is right all the same, as it walks every member.
//
// The member can be extracted (optionally with the traditional cipher,
// flag 0x20), replaced and renamed within its directory; the write-back
// builds a new file (header, packed data, trailer) beside the old one and
// replaces it only when complete. A rename keeps the rest of the file as
// it was and recomputes the header CRC; a replacement keeps the extra
// field, the name and the comment.
//
// Split over: gzip_archive.cpp (frame, opening, the walk over the
// members), gzip_extract.cpp (extracting, replacing, the write-back) and
// gzip_maintenance.cpp (catalog operations and texts).

constexpr int32_t kGzipContainerOperationKind = kOpGzipContainer;

class GzipEntry : public ArchiveEntry {
public:
    GzipEntry(const uint8_t* raw, int32_t length);
    // Frees the extra field and comment spools.
    ~GzipEntry() override;

    // Spools in data-offset form (~spool); each length 0 = none.
    int64_t extra;
    int64_t comment;
    // The extra field with its 16-bit length; the comment with its zero.
    int32_t extraLength;
    int32_t commentLength;
    uint8_t id2;
    uint8_t method;
    uint8_t flags;
    uint8_t extraFlags;
    uint8_t os;
    // The header stores no name (the member is named after the file).
    bool unnamed;
    // The header stores no time (0): the member shows the file's own time,
    // and a write-back that keeps the member keeps the 0.
    bool timeless;
};

class GzipArchive : public DeflateCodecArchive {
public:
    // Reads the header and walks the members. The new file system with one
    // reference owning the stream, or null with the stream still the
    // caller's and task error 1 (no gzip file: the factory goes on), 5001
    // (a damaged or refused gzip header) or the out-of-memory error.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);
    ~GzipArchive() override;

    // gzip_maintenance.cpp
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    RcString GetDisplayName() override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    int DeleteFile(const FileNameString& path, int recycle) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    RcString GetDescription() override;

    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    // gzip_extract.cpp
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;
    int AddEntry(ArchiveOpenFile* record, const FileNameString& path) override;
    int CommitArchive() override;

private:
    GzipArchive(const RcString& rootPath, FileStream* stream);

    // gzip_archive.cpp
    // The whole reading: 1, or 0 with the task error.
    int ReadArchive();
    // Parses the header at offset, reading a little first and the most a
    // header may take (kGzipMaxHeaderBytes, buffer's size) only when the
    // header runs past that; the verdict (kGzipHeaderShort also when the
    // file ends first).
    int32_t ReadHeaderAt(int64_t offset, int64_t fileSize, uint8_t* buffer, GzipHeader* header);
    // Decodes every member from the first one's data on into sink (null:
    // only walked). kCodecComplete with the total size in *size, the first
    // member's trailer in *first and the deflate bytes in *packedTotal;
    // *checksOut false when a member's CRC or size differs from its
    // trailer (the walk stops there). Else the codec code (kCodecDamaged
    // also for a missing trailer).
    int32_t WalkMembers(DecodedSink* sink, int64_t sizeHint, int64_t* size, GzipTrailer* first,
                        int64_t* packedTotal, bool* checksOut);
    // The stored path of the member: its directory's raw path, then the
    // raw name (empty when the header stores none).
    int32_t StoredNameLength() const;
    void GetStoredName(uint8_t* out) const;
    // The header written for the member; its length, -1 when it cannot be
    // built. out may be null (length only).
    int32_t BuildHeader(uint8_t* out);
    // archiveEnd_ for the member as it will be written.
    int64_t PlannedSize();
    GzipEntry* Member() const { return member_; }

    // gzip_extract.cpp
    int32_t ExtractFromContainer(ArchiveOpenFile* record);
    int32_t ExtractSingleStream(ArchiveOpenFile* record, int64_t packed, uint32_t crc, uint32_t isize);
    int PackMember(GzipEntry* entry, ArchiveOpenFile* record, int64_t size);

    GzipEntry* member_;
    // Bytes of the file from the member's data on (all members, trailers
    // and trailing bytes), copied unchanged while the data are not
    // replaced.
    int64_t keptTail_;
};

FileSystem* OpenGzipArchive(const RcString& rootPath, FileStream* stream);
void RegisterGzipArchiveClass();
