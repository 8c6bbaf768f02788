#pragma once
#include <cstdint>
// Copies a ZIP archive behind a stub program of length L, record by record,
// so that the result is again a valid ZIP archive: L is added to every
// central header's local-header offset and to the end record's directory
// offset, and no other byte changes. Members with a data descriptor are
// copied whole, their end found by the next header signature that stands
// right behind a descriptor naming the bytes before it; bytes that belong to
// no known record are copied up to the next header; the end record's
// comment and whatever follows it stay. Free of the platform, so that it is
// tested and fuzzed natively.

// Where the archive's bytes come from: fewer bytes than asked for only at
// its end or on a failure.
class ZipCopySource {
public:
    virtual ~ZipCopySource() = default;
    virtual int32_t Read(uint8_t* buffer, int32_t count) = 0;
};

// Where they go: a count below the one given is a failure.
class ZipCopySink {
public:
    virtual ~ZipCopySink() = default;
    virtual int32_t Write(const uint8_t* buffer, int32_t count) = 0;
};

// Results, the same as those of the self-extractor writer.
enum ZipStubCopyResult : int32_t {
    kZipCopyDone = 1,
    kZipCopyRefused = -1,     // ZIP64 records or fields, or an offset that no longer fits in 32 bits
    kZipCopyWriteShort = -2,
    kZipCopyReadShort = -3,   // the archive ended inside a record (or a read failed)
};

// stubLength: L, the bytes already written in front of the archive.
ZipStubCopyResult CopyZipBehindStub(ZipCopySource& source, ZipCopySink& sink, uint64_t stubLength);
