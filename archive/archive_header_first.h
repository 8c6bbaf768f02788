#pragma once
#include <cstdint>

#include "archive/deflate_codec_archive.h"
#include "archive/stored_place.h"
#include "foundation/memory/memory_manager.h"
// Base of the archive classes whose members each carry a header in front
// of their data (LHA, ARJ, RAR): the catalog changes that move no data, the
// steps of adding a member, and the write-back that writes a new file. The
// write-back writes what the format keeps in front of the members (a
// program, a main header), then every member in the archive base's write
// order (those nobody changed with their header as read, changed ones under
// a header the format builds anew, with their data from the old file or
// their spool, and whatever the format keeps behind each), and the format's
// trailer; it replaces the old file only when complete.

// Bytes of a header that a member keeps and writes back as they were
// (extra data, comments, extended headers, a name's tail): an owned copy,
// none (null) when empty.
class KeptBytes {
public:
    KeptBytes() = default;
    ~KeptBytes() { MemFree(data_); }
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

    // A copy of length bytes in place of what was kept.
    void Assign(const uint8_t* bytes, int32_t length);
    void Assign(const KeptBytes& other) { Assign(other.data_, other.length_); }
    const uint8_t* Data() const { return data_; }
    int32_t Length() const { return length_; }

private:
    uint8_t* data_ = nullptr;
    int32_t length_ = 0;
};

// How a format packs a new member into its spool
// (HeaderFirstArchive::PackOrStore).
struct MemberPacking {
    MemberEncoder* packer;  // the format's compressing method, or null when it is not tried
    MemberEncoder* storer;  // the format's storing, or null: the file is copied unchanged
    uint32_t storedCrc;     // the CRC-32 of a copy made unchanged
    bool stored;            // the spool holds the stored copy
};

// A member whose header lies in front of its data.
class HeaderFirstEntry : public ArchiveEntry {
public:
    HeaderFirstEntry(const uint8_t* raw, int32_t length);
    // Leaves the container order and frees data packed into a spool that
    // never reached the container.
    ~HeaderFirstEntry() override;

    // Where the header as read lies in the container, and its length.
    int64_t headerOffset;
    int32_t headerLength;
    // The header must be built anew (a new member, or a changed name,
    // place or attributes).
    int32_t headerDirty;

    // A member that replaces other keeps the header bytes the format keeps
    // beside its fields (KeptBytes). Default: none.
    virtual void CopyKeptBytes(const HeaderFirstEntry& other);
    // The member has no data behind its header. Default: a directory.
    virtual bool HoldsNoData() const;
};

class HeaderFirstArchive : public DeflateCodecArchive {
public:
    // headerBufferBytes: the format's largest header, or what its reading
    // takes in at once; headerRecordBytes: the record its header reader
    // fills (HeaderRecord), none when 0.
    HeaderFirstArchive(const RcString& rootPath, FileStream* container, int32_t headerBufferBytes,
                       int32_t headerRecordBytes = 0);
    ~HeaderFirstArchive() override;

    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    // A new or replacing member: the steps every format shares, around the
    // format's RefuseAdding, PrepareMember and PackMember.
    int AddEntry(ArchiveOpenFile* record, const FileNameString& path) override;
    int CommitArchive() override;

protected:
    // The end of a format's Open: reads the archive (ReadArchive) when the
    // memory for reading was had. The new file system, or null with the
    // archive deleted and the stream still the caller's.
    static FileSystem* OpenRead(HeaderFirstArchive* archive);

    // What each format provides.
    // Reads the container into the catalog: 1, else 0 with the task error.
    virtual int ReadArchive() = 0;
    // Adding a member: the member result that refuses it before anything
    // is written, or kMemberDone. Default: kMemberDone.
    virtual int RefuseAdding(const FileNameString& path);
    // The format's fields of a new entry, which replaces old (null for a
    // new file); its name, attributes, time and kept bytes are set.
    virtual void PrepareMember(HeaderFirstEntry* entry, const HeaderFirstEntry* old) = 0;
    // Packs size bytes of the record's file as the entry's data: the codec
    // result (PackOrStore does the packing).
    virtual int32_t PackMember(ArchiveOpenFile* record, int64_t size, HeaderFirstEntry* entry) = 0;
    // Keys the format's cipher for the spool PackOrStore has just begun for
    // entry. Default: nothing.
    virtual void StartPackedSpool(HeaderFirstEntry* entry);
    // The header of entry as if it lay at place (raw directory path and
    // raw name), into out (the format's largest header): its length, or -1
    // when the format cannot hold it.
    virtual int32_t BuildPlacedHeader(const HeaderFirstEntry* entry, const StoredPlace& place,
                                      uint8_t* out) const = 0;
    // Bytes the format writes behind the last member (WriteCommitTrailer).
    virtual int64_t TrailerBytes() const = 0;
    // The text that opens the message of a failed write-back.
    virtual int CommitFailureText() const = 0;
    // A new entry of the format for a member being added.
    virtual HeaderFirstEntry* NewMember(const uint8_t* raw, int32_t length) = 0;
    // Stores attributes the user set (the kept DOS bits). Default: the
    // entry's attributes.
    virtual void StoreAttributes(HeaderFirstEntry* entry, int32_t attributes);
    // Bytes the write-back puts in front of the first member, and their
    // writing into the new container (1, else 0). Default: the bytes in
    // front of archiveStart_, copied as they are.
    virtual int64_t FrontBytes() const;
    virtual int WriteCommitFront();
    // Bytes the format keeps behind a member's data, and their writing
    // behind it (1, else 0). Default: none.
    virtual int64_t MemberTailBytes(const HeaderFirstEntry* entry) const;
    virtual int WriteMemberTail(const HeaderFirstEntry* entry);
    // After the write-back: the member's kept bytes behind its data lie in
    // the new file. Default: nothing.
    virtual void SettleMemberTail(HeaderFirstEntry* entry);
    // After the write-back: every member is at its new place. Default:
    // nothing.
    virtual void SettleNewPlaces();
    // A new member replaces old: it takes over what the format keeps beside
    // the old one. Default: nothing.
    virtual void TakeOverMember(HeaderFirstEntry* old, HeaderFirstEntry* entry);

    // Bytes of data the member carries behind its header.
    static int64_t MemberDataBytes(const HeaderFirstEntry* entry);
    // The header at the entry's own place (the format's label, outside the
    // tree, lies at the root).
    int32_t BuildEntryHeader(const HeaderFirstEntry* entry, uint8_t* out) const;
    // The bytes the entry's header takes in the next write-back, or -1.
    int32_t NextHeaderLength(const HeaderFirstEntry* entry) const;
    // Packs size bytes of the record's file for entry into a new spool with
    // the packing's packer, or stores them (its storer) when packing is not
    // tried or would not make them smaller; each spool is keyed by
    // StartPackedSpool. On kCodecComplete the spool is the entry's data.
    // The codec result.
    int32_t PackOrStore(HeaderFirstEntry* entry, ArchiveOpenFile* record, int64_t size, MemberPacking* packing);
    // New members are to be encrypted, but there is no password to key
    // them: reported (nothing is written).
    bool NewMembersLackPassword();

    // A member read from the container: its header at offset (length
    // bytes), its data behind it, in container order; the stored path's
    // directory part is prefixLength bytes, and a confined path counts as a
    // changed name.
    void PlaceReadMember(HeaderFirstEntry* entry, int64_t offset, int32_t length, int32_t prefixLength,
                         bool confined);
    // Puts a member read into the catalog at its stored path (length bytes,
    // a directory's without the final separator).
    void CatalogReadMember(HeaderFirstEntry* entry, const uint8_t* path, int32_t prefixLength, int32_t length,
                           bool directory);

    // Reads up to count bytes at offset into headerBuffer_: the count read,
    // -1 when the seek failed.
    int64_t ReadHeaderBytes(int64_t offset, int64_t count);
    // The record the format's header reader fills.
    void* HeaderRecord() const { return headerRecord_.Data(); }

    // A buffer for one header of the format (null when memory was short:
    // the format's reading then fails).
    uint8_t* headerBuffer_;
    // The FileError that refuses a change whose header the format cannot
    // hold; the format's constructor may set another.
    int32_t headerRefusal_;

    // The size of the next write-back into archiveEnd_: 1, or 0 when the
    // container has no room for it.
    int UpdateArchiveEnd() override;

private:
    // The steps of AddEntry:
    // StartMember: the entry for path, in its directory's node, with the
    // record's time; one that replaces *old takes its stored name, display
    // name, attributes and kept bytes, a new file gets the archive
    // attribute. Null with *result when path cannot take a file (reported
    // where it says why).
    HeaderFirstEntry* StartMember(const FileNameString& path, ArchiveOpenFile* record, HeaderFirstEntry** old,
                                  int* result);
    // The record's size, within the format's largest member and with a
    // header the format can build for it: the size, or -1 with *result
    // (reported; entry deleted).
    int64_t SizeMember(HeaderFirstEntry* entry, ArchiveOpenFile* record, int* result);
    // After the packing (its codec result): a failure is reported and the
    // entry deleted; else the archive end grows by the difference (room is
    // asked for) and entry takes old's place in the catalog. kMember...
    int FinishMember(HeaderFirstEntry* old, HeaderFirstEntry* entry, int32_t packResult);

    int64_t PlannedSize() const;
    int WriteMember(HeaderFirstEntry* entry, int64_t* headerOffset, int32_t* headerLength);
    int WriteCommitMember(int32_t index) override;
    // The write-back's first step: the order of the entries, the new file
    // and the bytes in front of the members. 1, else 0 after the failure's
    // message.
    int StartCommit();
    // After the new file replaced the old one: the entries point at their
    // data there, the spools they had are freed.
    void MoveToNewPlaces();
    void MarkHeaderChanged(ArchiveEntry* entry) override;
    int32_t CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath, int32_t directoryLength,
                             const uint8_t* name, int32_t nameLength, int directory) override;

    // The write-back in progress.
    ArchiveWriteOrder commitOrder_;
    ArchiveBytes headerRecord_;
};
