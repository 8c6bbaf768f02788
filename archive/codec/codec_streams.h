#pragma once
#include <cstdint>
// The small interfaces through which the codecs meet the world: where packed
// bytes come from and go to, where decoded bytes go, where the bytes to
// compress come from. The archive classes adapt containers, spools and
// temporary files to them; tests and benchmarks use memory buffers.

// Packed input of a decode.
class PackedSource {
public:
    // Reads exactly count bytes (1 or more) into buffer; false on a short
    // read or a failure.
    virtual bool ReadPacked(uint8_t* buffer, int32_t count) = 0;

protected:
    ~PackedSource() = default;
};

// Decrypts packed blocks in place as they are read (the traditional ZIP
// cipher, later the RAR ciphers). Blocks are multiples of 16 bytes except the
// last one of an entry.
class PackedDecryptor {
public:
    virtual void DecryptPacked(uint8_t* bytes, int32_t count) = 0;

protected:
    ~PackedDecryptor() = default;
};

// Decoded output: receives the window's parts in order, at most 0x10000
// bytes each.
class DecodedSink {
public:
    // false when the write failed; the decode then ends with kCodecWriteFailed.
    virtual bool WriteDecoded(const uint8_t* bytes, int32_t count) = 0;
    // Told after each part: bytes written so far of the expected total.
    virtual void ShowProgress(int64_t done, int64_t total) { (void)done; (void)total; }

protected:
    ~DecodedSink() = default;
};

// Input of an encoder: the bytes of the file being added.
class UnpackedSource {
public:
    // Reads up to count bytes; returns the number read (0 at the end) or -1
    // when the read failed.
    virtual int32_t ReadUnpacked(uint8_t* buffer, int32_t count) = 0;

protected:
    ~UnpackedSource() = default;
};

// Reads count bytes, in as many calls as the source needs. Returns count,
// or -1 when the source failed or ended first (an encoder would then record
// a size its packed data do not hold).
inline int32_t ReadUnpackedExactly(UnpackedSource* source, uint8_t* into, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        int32_t n = source->ReadUnpacked(into + done, count - done);
        if (n <= 0 || n > count - done) return -1;
        done += n;
    }
    return count;
}

// Output of an encoder: packed bytes in order. May change the bytes in place
// (encryption) before storing them.
class PackedSink {
public:
    virtual bool WritePacked(uint8_t* bytes, int32_t count) = 0;
    // Called every 1024 symbols of an encode so that other tasks can run.
    virtual void YieldPoint() {}

protected:
    ~PackedSink() = default;
};
