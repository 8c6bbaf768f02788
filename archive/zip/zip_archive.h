#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/deflate_codec_archive.h"
#include "archive/zip/zip_entry.h"
#include "archive/zip/zip_records.h"
#include "fs/listing/in_use_marking.h"
// A ZIP file (also one behind a self-extractor stub) as a file system: the
// local headers and the central directory are read into the catalog;
// members are extracted (stored, shrunk, reduced, imploded, deflated,
// optionally with the traditional cipher); members are added into spools
// (deflated, or stored when deflating does not help); the write-back builds
// a new file beside the old one (stub, members in order, central directory,
// end record, the bytes that followed it) and replaces the old file only
// when the new one is complete.
//
// Split over: zip_walk.cpp (the byte-level reading, without Windows),
// zip_open.cpp (the catalog built from it), zip_names.cpp (the character
// sets of stored names), zip_extract.cpp,
// zip_add.cpp, zip_commit.cpp, zip_archive.cpp (class frame and
// registration); the catalog operations without data (delete, directories,
// move, attributes, label, display texts) are in zip_maintenance.cpp,
// zip_label.cpp and zip_texts.cpp.

// Operation kind of the container stream's file set.
constexpr int32_t kZipContainerOperationKind = kOpOpenContainer;
// Text ids the ZIP class shows.
constexpr int kTextZipCommitFailed = 846;    // before the archive's path
constexpr int kTextZipCommitTooLarge = 1124; // the same, the 4 GB limit the reason
// Bytes both headers of a stored entry take besides its names: the local
// (30) and central (46) fixed parts.
constexpr int32_t kZipHeaderPairBytes = kZipLocalHeaderSize + kZipCentralHeaderSize;

struct UnshrinkWork;
struct UnreduceWork;

class ZipArchive : public DeflateCodecArchive {
public:
    // Reads the archive in stream. The new file system with one reference,
    // owning the stream; or null with task error 5001 (not a readable ZIP
    // file) or 1 (no memory for the decode window), the stream still the
    // caller's.
    static FileSystem* Open(const RcString& rootPath, FileStream* stream);
    ~ZipArchive() override;

    // Catalog changes without data (zip_maintenance.cpp, zip_label.cpp,
    // zip_texts.cpp).
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    // Directories only.
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    RcString GetDisplayName() override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    int DeleteFile(const FileNameString& path, int recycle) override;
    // Files only.
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    RcString GetDescription() override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;

    // This unit
    // 1 when nothing precedes the archive in its file.
    int IsPlainArchive() override;
    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;
    int AddEntry(ArchiveOpenFile* record, const FileNameString& path) override;
    int CommitArchive() override;

    // Shared with the maintenance units
    // Bytes of the stored name: a directory's node raw path (ending in '/'),
    // else the parent node's raw path and the raw name.
    int32_t StoredNameLength(const ZipEntry* entry) const;
    // Copies the stored name into out (StoredNameLength bytes).
    void GetStoredName(const ZipEntry* entry, uint8_t* out) const;
    // What the entry adds to the written file: both headers with the
    // stored name, the extra fields, the comment, the data and a data
    // descriptor.
    int64_t EntryArchiveBytes(const ZipEntry* entry) const;
    ZipEntry* LabelEntry() const { return labelEntry_; }
    void SetLabelEntry(ZipEntry* entry) { labelEntry_ = entry; }
    int64_t ArchiveEndBytes() const { return archiveEnd_; }
    // Bytes of the archive comment.
    uint16_t EndCommentLength() const { return endCommentLength_; }
    // 1 when the end record can still count `more` entries besides those
    // the next write-back writes (it holds 16 bits, and more needs the
    // 64-bit extension): callers refuse what would add entries beyond.
    int HasRoomForEntries(int32_t more) const;
    // What the entry adds in front of the central directory: its local
    // header with the stored name and extra field, the data and a data
    // descriptor.
    int64_t LocalBytes(const ZipEntry* entry) const;
    // Where the central directory of the next write-back begins; the
    // records hold offsets below 4 GiB only.
    int64_t PlannedCentralStart();

private:
    ZipArchive(const RcString& rootPath, FileStream* stream);

    // zip_maintenance.cpp
    // Marks an implicit directory as stored: the write-back writes an entry
    // for it although it has no place in the container yet.
    void KeepDirectory(CatalogNode* node);
    // archiveEnd_ += growth; when it grew and TruncateContainer finds no
    // room for the larger file, the growth is taken back and 0 returned
    // (the caller reports FileError 96); else 1.
    int GrowArchiveEnd(int64_t growth);

    // zip_open.cpp
    friend class ZipOpenWalk;
    // The whole reading; 1, or 0 with the task error (5001, 1).
    int ReadArchive();
    // The low-memory test after each member: message and 0 when short.
    int CheckMemoryWhileReading();
    // mapped: confining the stored name changed it.
    void AddCentralEntry(ZipEntry* entry, uint8_t* name, int32_t nameLength, int32_t prefixLength,
                         const ZipCentralHeader& header, bool mapped);

    // zip_extract.cpp
    int ExtractBody(ZipEntry* entry, ArchiveOpenFile* record);
    int32_t DecodeMember(ZipEntry* entry, ArchiveOpenFile* record);

    // zip_add.cpp
    // A new member named name in node: its stored bytes in the character
    // set name needs (zip_names.h); null when it cannot be stored there.
    ZipEntry* NewNamedEntry(CatalogNode* node, const FileNameString& name);
    int PackMember(ZipEntry* entry, ArchiveOpenFile* record, int64_t size);
    void TakeOverReplaced(ZipEntry* entry, ZipEntry* old);

    // zip_commit.cpp
    int WriteMember(ZipEntry* entry, int64_t* localOffset);
    int WriteCommitMember(int32_t index) override;
    // The central directory, the end record and the bytes behind it.
    int WriteCommitTrailer() override;
    int WriteSpoolBytes(int64_t spool, int32_t length);
    int64_t PlannedCentralStart(const ArchiveWriteOrder& order) const;
    // After the new file replaced the old one: the entries point at their
    // data there, the spools they had are freed.
    void MoveToNewPlaces();

    // Bytes after the end record (its comment and anything behind it).
    int64_t trailingCount_;
    uint16_t endCommentLength_;
    // The trailing bytes (~spool), 0 when none.
    int64_t trailingSpool_;
    // The volume label entry (also in the loose entries), or null.
    ZipEntry* labelEntry_;
    // Decoder work areas, allocated on first use.
    UnshrinkWork* unshrinkWork_;
    UnreduceWork* unreduceWork_;
    // The write-back in progress: the write order and the new local header
    // offsets, kept while it pauses for another task.
    ArchiveWriteOrder commitOrder_;
    // The entries the next write-back writes (CountWriteOrder),
    // counted on first need and then kept while members and directories
    // are added or stored, so that adding many files takes linear time;
    // deleting, a label and the write-back forget it (-1). The write-back
    // checks its own count.
    mutable int32_t writeCount_ = -1;
    void ForgetWriteCount() { writeCount_ = -1; }
    // CreateEntry makes implicit directories of a UTF-8 path (while the
    // catalog takes in such a member).
    bool implicitUtf8_ = false;
};

// The factory's constructor of class 0 (fs/file_system_factory.h).
FileSystem* OpenZipArchive(const RcString& rootPath, FileStream* stream);
// Registers the ZIP class with the factory (start-up calls it once).
void RegisterZipArchiveClass();
