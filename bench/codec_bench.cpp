// codec_bench: times our deflate and inflate over one file, wrapped as a
// gzip member so that the system's gzip tools can read what we write and we
// can read what they write.
//
//   codec_bench gzip IN OUT     compresses IN into the gzip file OUT
//   codec_bench gunzip IN OUT   decompresses the gzip file IN into OUT
//
// The time of the codec run (reading and writing included) goes to standard
// error as "codec_bench: <command> <bytes in> -> <bytes out> in <s> s". The
// exit code is 0 on success, 1 on a codec or file failure, 2 on a usage
// error. Not a test: bench/run-bench.sh runs it beside the real tools.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate_encoder.h"
#include "archive/codec/inflate.h"
#include "foundation/byte_order.h"

namespace {

// Header of a gzip member without name, time or extras: magic, deflate,
// no flags, time 0, no extra flags, OS unknown.
constexpr uint8_t kGzipHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;

class FileUnpacked : public UnpackedSource {
public:
    explicit FileUnpacked(FILE* file) : file_(file) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        size_t n = fread(buffer, 1, static_cast<size_t>(count), file_);
        return ferror(file_) ? -1 : static_cast<int32_t>(n);
    }

private:
    FILE* file_;
};

class FilePacked : public PackedSink, public PackedSource {
public:
    explicit FilePacked(FILE* file) : file_(file) {}
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        return fwrite(bytes, 1, static_cast<size_t>(count), file_) == static_cast<size_t>(count);
    }
    bool ReadPacked(uint8_t* buffer, int32_t count) override {
        return fread(buffer, 1, static_cast<size_t>(count), file_) == static_cast<size_t>(count);
    }

private:
    FILE* file_;
};

class FileDecoded : public DecodedSink {
public:
    explicit FileDecoded(FILE* file) : file_(file) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        return fwrite(bytes, 1, static_cast<size_t>(count), file_) == static_cast<size_t>(count);
    }

private:
    FILE* file_;
};

int64_t FileSize(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    int64_t size = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

int Compress(FILE* in, FILE* out, int64_t* packedSize) {
    int64_t size = FileSize(in);
    if (size < 0) return 1;
    // Allocated once, as the archive code does.
    auto encoder = std::make_unique<DeflateEncoder>();

    if (fwrite(kGzipHeader, 1, sizeof kGzipHeader, out) != sizeof kGzipHeader) return 1;
    FileUnpacked source(in);
    FilePacked sink(out);
    int32_t result = encoder->Deflate(&source, size, &sink);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: deflate ended with %d\n", result);
        return 1;
    }
    uint8_t trailer[8];
    WriteLe32(trailer, encoder->SourceCrc());
    WriteLe32(trailer + 4, static_cast<uint32_t>(size));
    if (fwrite(trailer, 1, sizeof trailer, out) != sizeof trailer) return 1;
    *packedSize = sizeof kGzipHeader + encoder->PackedBytes() + sizeof trailer;
    return 0;
}

// Skips a zero-terminated field; false at the end of the file.
bool SkipString(FILE* in) {
    int c;
    while ((c = fgetc(in)) != 0) {
        if (c == EOF) return false;
    }
    return true;
}

int Decompress(FILE* in, FILE* out, int64_t* unpackedSize) {
    int64_t fileSize = FileSize(in);
    uint8_t header[10];
    if (fileSize < 18 || fread(header, 1, sizeof header, in) != sizeof header || header[0] != 0x1F ||
        header[1] != 0x8B || header[2] != 8) {
        fprintf(stderr, "codec_bench: not a gzip file\n");
        return 1;
    }
    uint8_t flags = header[3];
    if (flags & kFlagExtra) {
        int lo = fgetc(in);
        int hi = fgetc(in);
        if (hi == EOF || fseeko(in, lo | hi << 8, SEEK_CUR) != 0) return 1;
    }
    if ((flags & kFlagName) && !SkipString(in)) return 1;
    if ((flags & kFlagComment) && !SkipString(in)) return 1;
    if ((flags & kFlagHeaderCrc) && fseeko(in, 2, SEEK_CUR) != 0) return 1;
    int64_t dataStart = ftello(in);

    // The last eight bytes: CRC-32 and size modulo 2^32 (the benchmark's
    // files stay below 4 GiB).
    uint8_t trailer[8];
    if (fseeko(in, fileSize - 8, SEEK_SET) != 0 || fread(trailer, 1, 8, in) != 8) return 1;
    if (fseeko(in, dataStart, SEEK_SET) != 0) return 1;
    int64_t size = ReadLe32(trailer + 4);

    auto window = std::make_unique<uint8_t[]>(kDecodeWindowSize);
    auto machine = std::make_unique<DecodeMachine>(window.get());
    FilePacked source(in);
    FileDecoded sink(out);
    machine->BeginInput(&source, fileSize - 8 - dataStart);
    int32_t result = Inflate(*machine, size, &sink);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: inflate ended with %d\n", result);
        return 1;
    }
    if (machine->crc.Get() != ReadLe32(trailer)) {
        fprintf(stderr, "codec_bench: CRC %08X, the file says %08X\n", machine->crc.Get(), ReadLe32(trailer));
        return 1;
    }
    *unpackedSize = size;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[1], "gzip") != 0 && strcmp(argv[1], "gunzip") != 0)) {
        fprintf(stderr, "usage: codec_bench gzip|gunzip IN OUT\n");
        return 2;
    }
    InitArchiveCrcTables();
    InitStaticDeflateTrees();
    FILE* in = fopen(argv[2], "rb");
    FILE* out = fopen(argv[3], "wb");
    if (in == nullptr || out == nullptr) {
        fprintf(stderr, "codec_bench: cannot open %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    // The encoder reads in pieces of 32 KB and more, straight into its
    // window; the decoder reads 1 KB blocks, which want a buffer.
    bool compress = strcmp(argv[1], "gzip") == 0;
    static char inBuffer[1 << 16];
    static char outBuffer[1 << 16];
    setvbuf(in, compress ? nullptr : inBuffer, compress ? _IONBF : _IOFBF, compress ? 0 : sizeof inBuffer);
    setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);

    auto start = std::chrono::steady_clock::now();
    int64_t inBytes = FileSize(in);
    int64_t outBytes = 0;
    int status = compress ? Compress(in, out, &outBytes) : Decompress(in, out, &outBytes);
    if (fclose(out) != 0) status = 1;
    fclose(in);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == 0) {
        fprintf(stderr, "codec_bench: %s %lld -> %lld in %.3f s\n", argv[1], static_cast<long long>(inBytes),
                static_cast<long long>(outBytes), seconds);
    }
    return status;
}
