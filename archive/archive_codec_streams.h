#pragma once
#include <cstdint>

#include "archive/archive_file_system.h"
#include "archive/codec/codec_streams.h"
// Adapters between the codecs' byte interfaces (archive/codec/codec_streams.h)
// and an archive: an entry's packed data in the container or a spool, the
// temporary file that receives a decoded member, the file whose bytes are
// compressed, and the spool that receives packed bytes (encrypted on the way
// when a cipher is given). Each keeps only pointers; the archive owns them.

class FileStream;

// Packed data of one entry: the container stream from the entry's data
// offset, or the entry's spool (which stays open for reading until End).
// The codecs ask for a kilobyte at a time; from the container the data come
// in blocks of kReadAheadBytes (never past the entry's packed size), so that
// extracting a large member costs few reads of the archive file.
class EntryPackedSource : public PackedSource {
public:
    static constexpr int32_t kReadAheadBytes = 0x10000;

    EntryPackedSource() = default;
    ~EntryPackedSource();
    EntryPackedSource(const EntryPackedSource&) = delete;
    EntryPackedSource& operator=(const EntryPackedSource&) = delete;

    // 1 when the data can be read; 0 when the seek or the spool failed
    // (task error cleared).
    int Begin(ArchiveFileSystem* archive, const ArchiveEntry* entry);
    // Closes an open spool; the container stream is left right behind the
    // bytes handed out, as if they had been read one request at a time.
    void End();
    bool ReadPacked(uint8_t* buffer, int32_t count) override;

private:
    // Up to count bytes of the entry's data from the stream: the count read.
    int32_t ReadFromStream(uint8_t* buffer, int32_t count);

    FileStream* stream_ = nullptr;
    int spoolOpen_ = 0;
    // The read-ahead block (null when memory was short: reads then go
    // straight to the stream), its filled part and the bytes handed out.
    uint8_t* ahead_ = nullptr;
    int32_t aheadValid_ = 0;
    int32_t aheadTaken_ = 0;
    // Packed bytes not yet read from the stream, and the stream position
    // of the next byte to hand out.
    int64_t streamLeft_ = 0;
    int64_t handedTo_ = 0;
};

// The decoded bytes of a member into a record's file (written under the
// file system's lock), with progress for the archive's progress dialog.
class MemberFileSink : public DecodedSink {
public:
    void Begin(ArchiveOpenFile* target, CopyProgressDialog* progress);
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override;
    void ShowProgress(int64_t done, int64_t total) override;

private:
    ArchiveOpenFile* target_ = nullptr;
    CopyProgressDialog* progress_ = nullptr;
};

// The bytes of a record's file for an encoder: at most `size` bytes are
// read (under the file system's lock), folded into the archive's CRC
// register (when foldCrc is set) and reported as progress.
class MemberFileSource : public UnpackedSource {
public:
    void Begin(ArchiveFileSystem* archive, ArchiveOpenFile* source, int64_t size, int foldCrc,
               CopyProgressDialog* progress);
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override;
    int64_t Remaining() const { return remaining_; }

private:
    ArchiveFileSystem* archive_ = nullptr;
    ArchiveOpenFile* source_ = nullptr;
    CopyProgressDialog* progress_ = nullptr;
    int64_t size_ = 0;
    int64_t remaining_ = 0;
    int foldCrc_ = 0;
};

// A cipher that encrypts packed bytes before they are stored.
class PackedEncryptor {
public:
    virtual void EncryptPacked(uint8_t* bytes, int32_t count) = 0;

protected:
    ~PackedEncryptor() = default;
};

// Packed bytes into a new spool. Begin creates the spool (the spool store
// stays taken until Finish or Drop); between encode steps other tasks may
// run (YieldPoint).
class SpoolPackedSink : public PackedSink {
public:
    // 1 with a new spool, else 0 (task error 2).
    int Begin(PackedEncryptor* encryptor);
    bool WritePacked(uint8_t* bytes, int32_t count) override;
    void YieldPoint() override;
    // Ends writing: the spool's data offset form (~spool), or 0 when the
    // spool failed (it is gone then).
    int64_t Finish();
    // Ends writing and frees the spool.
    void Drop();
    int64_t PackedBytes() const { return packedBytes_; }
    bool IsOpen() const { return open_ != 0; }
    void SetEncryptor(PackedEncryptor* encryptor) { encryptor_ = encryptor; }

private:
    PackedEncryptor* encryptor_ = nullptr;
    int32_t spool_ = -1;
    int open_ = 0;
    int failed_ = 0;
    int64_t packedBytes_ = 0;
};
