#pragma once
#include <cstddef>
#include <cstdint>
// The record work of spanning a ZIP archive over disks, free of any
// platform header so that the native tests and the fuzzer run the same
// code as the program: the reader that cuts the source into records
// (spanning signature, local headers, member data, central headers, end
// record) and refuses anything that is not a plain, well-formed archive
// without the 64-bit extension, and the writer that puts the records on
// disks of a given capacity, headers whole, member data split at a disk's
// room, with the central headers and the end record rewritten to name the
// disks.

// The bytes of the source archive, read sequentially with seeks back.
class SpanSource {
public:
    virtual ~SpanSource() = default;
    // Up to count bytes at the position; the count read (short at the end
    // of the source or after a failure). The reader never asks for bytes
    // past the source's end, so a source may treat that as a failure.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Moves to an absolute offset; false on failure.
    virtual bool SeekTo(int64_t offset) = 0;
    virtual int64_t Tell() = 0;
};

// The part on the current disk, written straight through to the disk.
class SpanDiskOutput {
public:
    virtual ~SpanDiskOutput() = default;
    // Writes count bytes at the part's end; the count written. A short
    // count is a full disk unless *failed is set (any other failure).
    virtual int32_t Write(const void* bytes, int32_t count, bool* failed) = 0;
    // Cuts the part at offset (the start of a record that did not fit);
    // false on failure.
    virtual bool CutAt(int64_t offset) = 0;
    // Progress of the run before each piece: consumed source bytes. False
    // when the user cancelled.
    virtual bool GoOn(int64_t consumed) = 0;
};

// How the writer gets and gives back memory for its list of disk sizes
// (the program's memory manager, or the C library's in native builds).
struct SpanMemory {
    void* (*allocate)(size_t bytes);  // null when there is none
    void (*release)(void* block);
};

constexpr uint32_t kSpanSignature = 0x08074B50u;
constexpr int32_t kSpanSignatureSize = 4;
constexpr int32_t kSpanRecordHeaderMax = 46;
// The size of the pieces member data is copied in.
constexpr int32_t kSpanCopyPiece = 8192;
// A disk's allocation unit as far as a retry after a refused write goes.
constexpr int32_t kSpanSectorSize = 512;

enum class SpanRecordKind : int32_t {
    kPlain = 0,          // the signature, a local header, member data, unrecognised bytes
    kCentralHeader = 1,
    kEndRecord = 2,
    kEnd = 3,            // nothing follows
};

// One record: header bytes held here (none for member data and
// unrecognised bytes), then dataBytes taken from the source, which stands
// at their start.
struct SpanRecord {
    uint8_t header[kSpanRecordHeaderMax];
    int32_t headerBytes;
    int64_t dataBytes;
    SpanRecordKind kind;
};

class SpanRecordReader {
public:
    SpanRecordReader(int64_t sourceSize, const SpanMemory& memory);
    ~SpanRecordReader();
    SpanRecordReader(const SpanRecordReader&) = delete;
    SpanRecordReader& operator=(const SpanRecordReader&) = delete;

    // Reads the next record: 1 with it in Record(), the source standing at
    // its data; 0 when the source is not a plain, well-formed ZIP archive
    // (records out of order, unequal header counts, bytes after the end
    // record, the 64-bit extension, bytes before the first local header)
    // or a central header that names no local header read before) or a
    // read failed or there was no memory for the list of local headers.
    int ReadRecord(SpanSource& source);

    SpanRecord& Record() { return record_; }
    int32_t LocalHeaders() const { return localHeaders_; }
    int32_t CentralHeaders() const { return centralHeaders_; }

private:
    enum State : int32_t { kStart, kHeaders, kMemberData, kAfterEnd, kDone };
    int ReadHeader(SpanSource& source);
    int ReadMemberData(SpanSource& source);
    int TakeUnrecognised(SpanSource& source, int64_t start);
    bool FitsInSource(int64_t start, int64_t bytes) const;
    // Reads count bytes at the source's position when they lie inside it.
    bool ReadInSource(SpanSource& source, void* buffer, int32_t count) const;
    bool KeepLocalOffset(int64_t offset);
    bool IsLocalOffset(int64_t offset) const;

    int64_t sourceSize_;
    SpanMemory memory_;
    int64_t* localOffsets_ = nullptr;  // ascending, as the headers come
    int32_t localCapacity_ = 0;
    State state_ = kStart;
    SpanRecord record_;
    int32_t localHeaders_ = 0;
    int32_t centralHeaders_ = 0;
    uint16_t memberFlags_ = 0;
    uint32_t memberPackedSize_ = 0;
};

// Results of SpanDiskWriter::WriteRecord.
constexpr int kSpanRecordWritten = 1;
constexpr int kSpanArchiveDone = 2;
constexpr int kSpanDiskFull = 3;  // the rest of the record goes to the next disk
constexpr int kSpanWriteFailed = 0;
constexpr int kSpanCancelled = -1;

class SpanDiskWriter {
public:
    SpanDiskWriter(int64_t capacity, const SpanMemory& memory);
    ~SpanDiskWriter();
    SpanDiskWriter(const SpanDiskWriter&) = delete;
    SpanDiskWriter& operator=(const SpanDiskWriter&) = delete;

    // A new disk: nothing on it yet.
    void BeginDisk();
    // The current disk is complete: its size joins the list. False when
    // there is no memory for it.
    bool EndDisk();
    // Writes the record (or what is left of its data) to the current disk:
    // kSpanRecordWritten, kSpanArchiveDone, kSpanDiskFull (a header record
    // left whole for the next disk, member data cut at the room), or
    // kSpanWriteFailed, kSpanCancelled. buffer holds kSpanCopyPiece bytes;
    // localHeaders is the reader's count.
    int WriteRecord(SpanRecord& record, int32_t localHeaders, SpanSource& source, SpanDiskOutput& output,
              uint8_t* buffer);

    // The disk and the offset within it of a source offset, given that
    // the parts hold the spanning signature and then the source's bytes.
    void Locate(int64_t sourceOffset, int32_t* disk, int64_t* offset) const;

    int32_t DiskIndex() const { return diskCount_; }
    int64_t BytesOnDisk() const { return bytesOnDisk_; }
    int64_t DiskSize(int32_t disk) const { return diskSizes_[disk]; }

private:
    int WriteData(SpanRecord& record, SpanSource& source, SpanDiskOutput& output, uint8_t* buffer);
    int WriteWhole(SpanRecord& record, int32_t localHeaders, SpanSource& source, SpanDiskOutput& output,
                   uint8_t* buffer);
    bool PatchCentralHeader(uint8_t* header) const;
    bool PatchEndRecord(uint8_t* header, int32_t localHeaders) const;

    int64_t capacity_;
    SpanMemory memory_;
    int64_t* diskSizes_ = nullptr;
    int32_t diskCount_ = 0;
    int32_t diskCapacity_ = 0;
    int64_t bytesOnDisk_ = 0;
    int32_t centralHere_ = 0;
    int32_t centralDisk_ = -1;  // where the first central header went
    int64_t centralOffset_ = 0;
};
