#pragma once
#include <cstdint>
// The record walk of joining a spanned ZIP archive, free of Windows so that
// the native build tests and fuzzes the code the join runs. The parts are
// read one after the other; headers are assembled across the ends of parts,
// the spanning signature at the start of the first part is dropped, every
// central header gets disk 0 and an offset counted from the start of the
// joined file, and the end record names disk 0 throughout. Member data,
// names, extra fields and comments are copied straight from the part.
//
// Everything the joined archive could not describe with 32-bit fields is
// refused: a joined file of 4 GiB or more and the records of the 64-bit
// extension.

// Where the bytes come from and go to, and the progress of the copy.
class JoinZipIo {
public:
    virtual ~JoinZipIo() = default;
    // Reads exactly count bytes of the current part; anything else fails.
    virtual bool ReadPart(void* buffer, int32_t count) = 0;
    // Writes exactly count bytes to the joined file; anything else fails.
    virtual bool WriteTarget(const void* buffer, int32_t count) = 0;
    // 1 go on, 0 the user cancelled; done and total are the bytes read of
    // the current part and its size.
    virtual int CheckProgress(int64_t done, int64_t total) = 0;
};

// Results of JoinZipRecords::ReadRecord.
enum JoinReadResult : int32_t {
    kJoinReadCancelled = -1,  // the user cancelled while member data was searched
    kJoinReadError = 0,      // not a spanned archive, its parts do not fit, or a read failed
    kJoinReadWrite = 1,      // WriteRecord has bytes to write
    kJoinReadNextPart = 2,   // the current part is exhausted: the next part follows
    kJoinReadComplete = 3,   // the end record and its comment are through
};

// Results of JoinZipRecords::WriteRecord.
enum JoinWriteResult : int32_t {
    kJoinWriteCancelled = -1,
    kJoinWriteError = 0,
    kJoinWriteDone = 1,
};

// The copy buffer WriteRecord moves member data through.
constexpr int32_t kJoinCopyBytes = 8192;
// The parts one archive may have: disk numbers are 16-bit.
constexpr int32_t kJoinMaxParts = 0x10000;
// The largest joined file the 32-bit fields can describe.
constexpr int64_t kJoinMaxOutput = 0xFFFFFFFFll;

class JoinZipRecords {
public:
    JoinZipRecords();
    ~JoinZipRecords();
    JoinZipRecords(const JoinZipRecords&) = delete;
    JoinZipRecords& operator=(const JoinZipRecords&) = delete;

    // A new part of size bytes begins (the first part first). False when
    // there would be more parts than disk numbers or no memory.
    bool BeginPart(int64_t size);
    // The number of parts begun: the index of the part that begins next.
    int32_t PartCount() const { return partCount_; }

    // Reads until there is something to write, the part is exhausted, the
    // archive is complete or an error: a JoinReadResult.
    int32_t ReadRecord(JoinZipIo& io);
    // Writes the assembled header bytes, then the data that follows them as
    // far as the current part holds it, through copyBuffer (kJoinCopyBytes):
    // a JoinWriteResult.
    int32_t WriteRecord(JoinZipIo& io, uint8_t* copyBuffer);

    int64_t BytesWritten() const { return written_; }

private:
    // The reader's states, in the order a well-formed part set meets them.
    enum State : int32_t {
        kStart = 0,
        kSpanSignature = 1,
        kSignature = 2,
        kCentralHeader = 3,
        kLocalHeader = 4,
        kEndRecord = 5,
        kAfterHeader = 6,
        kAfterEnd = 7,
        kAfterDescribedHeader = 8,
        kDescriptorSearch = 9,
    };
    // Room for the largest fixed header and for the descriptor window.
    static constexpr int32_t kHeaderBytes = 64;
    // The window the data descriptor is searched in: up to 16 bytes of data,
    // a descriptor of 12 (or 16 with its signature) and the next signature.
    static constexpr int32_t kDescriptorWindow = 28;
    static constexpr int32_t kWindowFirstSignature = 8;
    static constexpr int32_t kWindowLastSignature = 23;
    static constexpr int32_t kWindowAdvance = 16;

    int64_t PartLeft() const;
    bool Need(int32_t count, int32_t next);
    // Writes bytes of the assembled header straight through (unrecognised
    // bytes, member data in the descriptor search).
    bool PassThrough(JoinZipIo& io, int32_t count);
    // Sets up a header to write: its bytes and the data behind it, within
    // the size the joined file may reach.
    bool SetOutput(int32_t headerBytes, int64_t data);
    int32_t TakeCentralHeader();
    int32_t TakeLocalHeader();
    int32_t TakeEndRecord();
    int32_t SearchDescriptor(JoinZipIo& io);
    // Something of the current record is still to write: kJoinReadWrite, or
    // kJoinReadNextPart when only data is left and the part has none.
    int32_t PendingResult() const;
    bool HasPending() const { return outputCount_ > 0 || dataLeft_ > 0; }

    int32_t state_;
    uint8_t header_[kHeaderBytes];
    int32_t fill_;  // bytes of header_ assembled
    int32_t need_;  // bytes still to read into header_
    int32_t outputCount_;  // header_ bytes ready to write (from 0)
    int64_t dataLeft_;     // bytes to copy from the parts behind them
    int64_t written_;
    int64_t memberDataStart_;  // output offset of the data of a member with a descriptor
    int64_t centralStart_;     // output offset of the first central header, -1 before it
    int32_t localCount_;
    int32_t centralCount_;
    // Per part begun: its size, and the sum of the sizes before it.
    int64_t* partSizes_;
    int64_t* partStarts_;
    int32_t partCount_;
    int32_t partCapacity_;
    int64_t partRead_;  // bytes read of the current part
    int32_t searchedSinceCheck_;  // bytes the descriptor search passed since the last progress check
};
