#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/deflate_codec_archive.h"
#include "archive/tar/tar_entry.h"
#include "fs/listing/in_use_marking.h"
// A TAR file as a file system: the header walk (tar_walk.h) builds the
// catalog; members are stored, so extracting copies their data and adding
// spools the file; the write-back writes a new file beside the old one
// (every member's header and data in order, then the bytes that followed
// the last member) and replaces the old file only when it is complete.
//
// The headers other programs put in front of a member (GNU long names, pax
// attributes) give the member its path, link target, size and time; they
// are not listed, are written back in front of their member, go with it
// when it is deleted, and a member whose path they hold cannot be renamed
// (the name field would not count). A hard link extracts as a copy of its
// target's data; a symbolic link and a sparse member are listed and not
// extracted; a member stored again further on hides the earlier one (which
// is written back all the same); a GNU volume label is no member. Devices
// are plain files of their stored size.
//
// Split over: tar_archive.cpp (frame, opening, texts), tar_data.cpp
// (extract, add, write-back), tar_maintenance.cpp (catalog changes),
// tar_entry.cpp (a member and its header block), tar_walk.cpp and
// tar_records.cpp (the byte-level reading, without Windows).

constexpr int32_t kTarContainerOperationKind = kOpOpenContainer;
// Free space an inflated TAR leaves on the temporary drive, for the system,
// other programs and the spools of this one: a small gzip file can hold a
// TAR far larger than the drive.
constexpr int64_t kTarTempDriveReserve = 4 * 1024 * 1024;

// A temporary file holding a whole TAR file (a gzip-wrapped archive's
// inflated bytes, or the new TAR of its write-back), open to read and write.
struct TarTempFile {
    TarTempFile();
    // Closes and deletes the file.
    ~TarTempFile();
    TarTempFile(const TarTempFile&) = delete;
    TarTempFile& operator=(const TarTempFile&) = delete;
    // Makes the empty file: 1, or 0 (after the temporary drive's message).
    int Open();
    void Drop();
    // other's file becomes this one's (this one's own is deleted first).
    void TakeFrom(TarTempFile* other);

    FileStream* stream;
    FileSet* set;
    FileSystem* fileSystem;
    FileNameString path;
};

class TarArchive : public DeflateCodecArchive {
public:
    // Reads the archive in stream: the new file system with one reference,
    // owning the stream; or null with task error 5001 or 1, the stream still
    // the caller's.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);
    ~TarArchive() override;

    int32_t GetFingerprint(const FileNameString& path) override;
    RcString GetDisplayName() override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    RcString GetDescription() override;

    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;
    int AddEntry(ArchiveOpenFile* record, const FileNameString& path) override;
    int CommitArchive() override;

private:
    friend class TarOpenWalk;
    TarArchive(const RcString& rootPath, FileStream* stream);

    int ReadArchive();
    // The file member stored under this path (as the walk gives it), or null.
    TarEntry* FindStoredFile(const uint8_t* path, int32_t length) const;

    // tar_gzip.cpp: a TAR file inside a gzip file.
    // A gzip file whose first inflated block is a TAR header (or an empty
    // TAR's zero block): all its members are inflated into tarTemp_, which
    // becomes the container stream; 1. Else 0 with the container untouched
    // and no task error; a plain gzip file is never inflated past its
    // first block. A TAR larger than the temporary drive's free space less
    // a reserve is not kept: the disk-full message, the temporary file
    // deleted, 0.
    int InflateToTemp();
    // The gzip stream becomes the container stream again; the inflated TAR goes.
    void DropWrapper();
    bool IsGzipWrapped() const { return gzipStream_ != nullptr; }
    // The gzip header of the file as read with the write-back's time (and
    // its header CRC computed anew when it has one): its length; out may
    // be null.
    int32_t BuildGzipWrapperHeader(uint8_t* out);
    // Header, the deflated size bytes of tar and the trailer into the new
    // gzip file: 1, else 0.
    int DeflateFromTemp(FileStream* tar, int64_t size);
    // The write-back of a wrapped archive: the new gzip file is begun and
    // the TAR passes write into commitTar_; 1, else 0 with the task error.
    int BeginWrappedCommit();
    void AbandonWrappedCommit();
    // Deflates the written TAR into the new gzip file and ends the new
    // container; 1 when the gzip file was replaced (commitTar_ is then the
    // container stream).
    int FinishWrappedCommit(int ok, int64_t tarSize, int failureText);
    // The size the next write-back gives the file; archiveEnd_ takes it and
    // the container is asked for room: 1, or 0 when there is none.
    int UpdateArchiveEnd() override;
    int64_t PlannedSize() const;
    // A member's extension headers go into the write order in front of it.
    void PlanMember(ArchiveEntry* member, ArchiveWriteOrder* order) const override;
    // The stored path of an entry (directories with their final '/') into
    // out (kTarMaxPath + 1 bytes): its length.
    int32_t StoredPath(const TarEntry* entry, uint8_t* out) const;
    int WriteMember(TarEntry* entry, int64_t* headerOffset);
    int WriteCommitMember(int32_t index) override;
    int WriteCommitTrailer() override;
    // Inside gzip, the new TAR is packed into the new gzip file first.
    int EndCommit(int written, int64_t fileEnd, int failureText) override;
    // After the new file replaced the old one: the entries point at their
    // data there, the spools they had are freed.
    void MoveToNewPlaces();
    // The hooks of the catalog changes (tar_maintenance.cpp): paths the
    // name field holds, and none whose path an extension header holds.
    void MarkHeaderChanged(ArchiveEntry* entry) override;
    int32_t CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath, int32_t directoryLength,
                             const uint8_t* name, int32_t nameLength, int directory) override;
    void DeleteMember(ArchiveEntry* entry) override;
    // Deletes an entry and the extension headers in front of it.
    void DeleteWithExtensions(TarEntry* entry);
    void DeleteEntry(TarEntry* entry);

    int64_t trailingCount_;
    int64_t trailingSpool_;
    // The write-back in progress: what it writes, in order, and the new
    // header offsets, kept while it gives way to another task.
    ArchiveWriteOrder commitOrder_;
    // A gzip-wrapped archive: the gzip file's stream while the inflated
    // TAR serves as the container, the TAR's temporary file, the gzip
    // header as read; during its write-back the new TAR and the new gzip
    // file's stream.
    FileStream* gzipStream_;
    TarTempFile tarTemp_;
    uint8_t* gzipHeader_;
    int32_t gzipHeaderLength_;
    TarTempFile commitTar_;
    FileStream* commitGzip_;
};

FileSystem* OpenTarArchive(const RcString& rootPath, FileStream* stream);
void RegisterTarArchiveClass();
