#pragma once
#include <cstdint>

#include "archive/deflate_codec_archive.h"
#include "archive/codec/lzh/lh5_encoder.h"
// Codec base of the archive classes whose members are LZH blocks and whose
// headers stand in front of each member's data (LHA, ARJ): the block
// encoder for new members, the catalog changes that move no data, and the
// write-back that writes a new file. The write-back copies the bytes in
// front of the archive start (a program, a main header), then every member
// in container order (those nobody changed with their header as read,
// changed ones under a header the format builds anew, with their data from
// the old file or their spool), new members behind them in catalog order,
// and the format's trailer; it replaces the old file only when complete.

// A member whose header lies in front of its data.
class LzhArchiveEntry : public ArchiveEntry {
public:
    LzhArchiveEntry(const uint8_t* raw, int32_t length);
    // Leaves the container order and frees data packed into a spool that
    // never reached the container.
    ~LzhArchiveEntry() override;

    // Where the header as read lies in the container, and its length.
    int64_t headerOffset;
    int32_t headerLength;
    // The header must be built anew (a new member, or a changed name,
    // place or attributes).
    int32_t headerDirty;
};

class LzhCodecArchive : public DeflateCodecArchive {
public:
    // shape: how the format's encoder reaches and codes positions.
    LzhCodecArchive(const RcString& rootPath, FileStream* container, const LzhEncoderShape& shape);
    ~LzhCodecArchive() override;

    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    int DeleteFile(const FileNameString& path, int recycle) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    int CommitArchive() override;
    int AllocateCompressor() override;
    void FreeCompressor() override;

protected:
    // What each format provides.
    // The header of entry as if it lay in the directory of raw path
    // directory with the raw name, into out (the format's largest header):
    // its length, or -1 when the format cannot hold it.
    virtual int32_t BuildPlacedHeader(const LzhArchiveEntry* entry, const uint8_t* directory, int32_t directoryLength,
                                      const uint8_t* name, int32_t nameLength, uint8_t* out) const = 0;
    // Bytes of data the member carries behind its header.
    virtual int64_t MemberDataBytes(const LzhArchiveEntry* entry) const = 0;
    // Bytes the format writes behind the last member (WriteCommitTrailer).
    virtual int64_t TrailerBytes() const = 0;
    // The text that opens the message of a failed write-back.
    virtual int CommitFailureText() const = 0;
    // Stores attributes the user set (the kept DOS bits). Default: the
    // entry's attributes.
    virtual void StoreAttributes(LzhArchiveEntry* entry, int32_t attributes);

    // The header at the entry's own place (the format's label, outside the
    // tree, lies at the root).
    int32_t BuildEntryHeader(const LzhArchiveEntry* entry, uint8_t* out) const;
    // The bytes the entry's header takes in the next write-back, or -1.
    int32_t NextHeaderLength(const LzhArchiveEntry* entry) const;
    // A new entry of the format for a member being added.
    virtual LzhArchiveEntry* NewMember(const uint8_t* raw, int32_t length) = 0;
    // The steps of AddEntry that every format shares:
    //   StartMember, the format's fields, SizeMember, the format's packing,
    //   FinishMember.
    // StartMember: the entry for path, in its directory's node, with the
    // record's time; one that replaces *old takes its stored name, display
    // name and attributes, a new file gets the archive attribute. Null with
    // *result when path cannot take a file (reported where it says why).
    LzhArchiveEntry* StartMember(const FileNameString& path, ArchiveOpenFile* record, LzhArchiveEntry** old,
                                 int* result);
    // The record's size, within maxSize and with a header the format can
    // build for it: the size, or -1 with *result (reported; entry deleted).
    int64_t SizeMember(LzhArchiveEntry* entry, ArchiveOpenFile* record, int64_t maxSize, int* result);
    // After the packing (its codec result): a failure is reported and the
    // entry deleted; else the archive end grows by the difference (room is
    // asked for) and entry takes old's place in the catalog. kMember...
    int FinishMember(LzhArchiveEntry* old, LzhArchiveEntry* entry, int32_t packResult);
    Lh5Encoder* Encoder() const { return encoder_; }

    // A buffer for one header of the format; the format's constructor sets it.
    uint8_t* headerBuffer_;
    // The FileError that refuses a change whose header the format cannot
    // hold; the format's constructor may set another.
    int32_t headerRefusal_;

    // The size of the next write-back into archiveEnd_: 1, or 0 when the
    // container has no room for it.
    int UpdateArchiveEnd() override;

private:
    LzhArchiveEntry** BuildWriteOrder(int32_t* count) const;
    int64_t PlannedSize() const;
    int WriteMember(LzhArchiveEntry* entry, int64_t* headerOffset, int32_t* headerLength);
    int WriteCommitMember(int32_t index) override;
    // The write-back's first step: the order of the entries, the new file
    // and the bytes in front of the members. 1, else 0 after the failure's
    // message.
    int StartCommit();
    void FreeCommitOrder();
    // After the new file replaced the old one: the entries point at their
    // data there, the spools they had are freed.
    void MoveToNewPlaces();
    void MarkHeaderChanged(ArchiveEntry* entry) override;
    int32_t CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath, int32_t directoryLength,
                             const uint8_t* name, int32_t nameLength, int directory) override;

    const LzhEncoderShape& shape_;
    Lh5Encoder* encoder_;
    // The write-back in progress: the entries in order, their new header
    // offsets and lengths.
    LzhArchiveEntry** commitWritten_;
    int64_t* commitOffsets_;
    int32_t* commitLengths_;
    int32_t commitTotal_;
};
