#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/deflate_codec_archive.h"
#include "archive/lha/lha_records.h"
// An LHA archive (also behind a self-extracting program) as a file system:
// the header reader (lha_records.h) builds the catalog, members decode
// through the LZH codecs by their method id. Changes are not written yet:
// every change is refused with "Version is not supported" and the archive
// stays as it was.
//
// Split over: lha_archive.cpp (opening, frame, texts), lha_extract.cpp
// (member data), lha_records.cpp (the byte-level reading, without Windows).

class LhaEntry : public ArchiveEntry {
public:
    LhaEntry(const uint8_t* raw, int32_t length);
    ~LhaEntry() override;

    int32_t crc16;        // of the data, or kLhaNoField
    int32_t method;       // LhaMethod
    int32_t headerLevel;
};

class LhaArchive : public DeflateCodecArchive {
public:
    // Reads the archive in stream: the new file system with one reference,
    // owning the stream; or null with task error 5001 or 1, the stream still
    // the caller's.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);
    ~LhaArchive() override;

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
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;
    int AddEntry(ArchiveOpenFile* record, const FileNameString& path) override;
    int CommitArchive() override;

private:
    LhaArchive(const RcString& rootPath, FileStream* stream);

    int ReadArchive();
    // Reads up to count bytes at offset into buffer_: the count read.
    int64_t ReadAt(int64_t offset, int64_t count);
    // Puts a header read at offset into the catalog: 1, or 0 to refuse.
    int AddMember(const LhaHeader& header, int64_t offset);
    int32_t DecodeMember(LhaEntry* entry, DecodedSink* sink);

    uint8_t* buffer_;
    LhaHeader* header_;
    int64_t trailingCount_;
    int64_t trailingSpool_;
};

FileSystem* OpenLhaArchive(const RcString& rootPath, FileStream* stream);
void RegisterLhaArchiveClass();
