#pragma once
#include <cstdint>

#include "archive/deflate_codec_archive.h"
// Base of the archive classes whose members each carry a header in front
// of their data (LHA, ARJ, RAR): the catalog changes that move no data, the
// steps of adding a member, and the write-back that writes a new file. The
// write-back writes what the format keeps in front of the members (a
// program, a main header), then every member in the archive base's write
// order (those nobody changed with their header as read, changed ones under
// a header the format builds anew, with their data from the old file or
// their spool, and whatever the format keeps behind each), and the format's
// trailer; it replaces the old file only when complete.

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
};

class HeaderFirstArchive : public DeflateCodecArchive {
public:
    // headerBufferBytes: the format's largest header, or what its reading
    // takes in at once.
    HeaderFirstArchive(const RcString& rootPath, FileStream* container, int32_t headerBufferBytes);
    ~HeaderFirstArchive() override;

    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    int CommitArchive() override;

protected:
    // What each format provides.
    // The header of entry as if it lay in the directory of raw path
    // directory with the raw name, into out (the format's largest header):
    // its length, or -1 when the format cannot hold it.
    virtual int32_t BuildPlacedHeader(const HeaderFirstEntry* entry, const uint8_t* directory,
                                      int32_t directoryLength, const uint8_t* name, int32_t nameLength,
                                      uint8_t* out) const = 0;
    // Bytes of data the member carries behind its header.
    virtual int64_t MemberDataBytes(const HeaderFirstEntry* entry) const = 0;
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

    // The header at the entry's own place (the format's label, outside the
    // tree, lies at the root).
    int32_t BuildEntryHeader(const HeaderFirstEntry* entry, uint8_t* out) const;
    // The bytes the entry's header takes in the next write-back, or -1.
    int32_t NextHeaderLength(const HeaderFirstEntry* entry) const;
    // The steps of AddEntry that every format shares:
    //   StartMember, the format's fields, SizeMember, the format's packing,
    //   FinishMember.
    // StartMember: the entry for path, in its directory's node, with the
    // record's time; one that replaces *old takes its stored name, display
    // name and attributes, a new file gets the archive attribute. Null with
    // *result when path cannot take a file (reported where it says why).
    HeaderFirstEntry* StartMember(const FileNameString& path, ArchiveOpenFile* record, HeaderFirstEntry** old,
                                  int* result);
    // The record's size, within maxSize and with a header the format can
    // build for it: the size, or -1 with *result (reported; entry deleted).
    int64_t SizeMember(HeaderFirstEntry* entry, ArchiveOpenFile* record, int64_t maxSize, int* result);
    // After the packing (its codec result): a failure is reported and the
    // entry deleted; else the archive end grows by the difference (room is
    // asked for) and entry takes old's place in the catalog. kMember...
    int FinishMember(HeaderFirstEntry* old, HeaderFirstEntry* entry, int32_t packResult);
    // The end of a packing: KeepPackedData (deflate_codec_archive.h).

    // Reads up to count bytes at offset into headerBuffer_: the count read,
    // -1 when the seek failed.
    int64_t ReadHeaderBytes(int64_t offset, int64_t count);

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
};
