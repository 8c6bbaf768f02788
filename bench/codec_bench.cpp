// codec_bench: times our deflate and inflate over one file, wrapped as a
// gzip member so that the system's gzip tools can read what we write and we
// can read what they write.
//
//   codec_bench gzip IN OUT     compresses IN into the gzip file OUT
//   codec_bench gunzip IN OUT   decompresses the gzip file IN into OUT
//   codec_bench lzh IN OUT      compresses IN with -lh5- into the LHA archive
//                               OUT (one member "corpus", level-1 header)
//   codec_bench unlzh IN OUT    decodes the first member of the LHA archive IN
//                               (-lh4- to -lh7-) into OUT and checks its CRC-16
//   codec_bench arj IN OUT      compresses IN with ARJ method 1 into the ARJ
//                               archive OUT (one member "corpus")
//   codec_bench unarj IN OUT    decodes the first member of the ARJ archive IN
//                               (methods 1-4) into OUT and checks its CRC-32
//   codec_bench rar IN OUT      compresses IN with the RAR 1.5 compressor into
//                               the RAR archive OUT (one member "corpus")
//   codec_bench unrar IN OUT    decodes the first member of the RAR archive IN
//                               (unpack version 15 or 20) into OUT and checks
//                               its CRC-32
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

#include "archive/arj/arj_records.h"
#include "archive/codec/arj/arj_codec.h"
#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/codec/deflate/inflate.h"
#include "foundation/system/byte_order.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "archive/codec/lzh/lha_static.h"
#include "archive/codec/rar/rar_codec.h"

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

// A level-1 LHA header of one -lh5- member named "corpus" with no extended
// headers: header size, checksum, method, sizes, time, attribute, level,
// name, CRC-16, OS id, next-header size 0.
constexpr char kLhaName[] = "corpus";
constexpr int32_t kLhaNameLength = sizeof kLhaName - 1;
constexpr int32_t kLhaHeaderBytes = 2 + 25 + kLhaNameLength;

void BuildLhaHeader(uint8_t* h, uint32_t packed, uint32_t size, uint16_t crc) {
    memset(h, 0, kLhaHeaderBytes);
    h[0] = static_cast<uint8_t>(kLhaHeaderBytes - 2);
    memcpy(h + 2, "-lh5-", 5);
    WriteLe32(h + 7, packed);
    WriteLe32(h + 11, size);
    h[19] = 0x20;
    h[20] = 1;
    h[21] = static_cast<uint8_t>(kLhaNameLength);
    memcpy(h + 22, kLhaName, kLhaNameLength);
    h[22 + kLhaNameLength] = static_cast<uint8_t>(crc);
    h[23 + kLhaNameLength] = static_cast<uint8_t>(crc >> 8);
    h[24 + kLhaNameLength] = 'M';
    uint8_t sum = 0;
    for (int32_t i = 2; i < kLhaHeaderBytes; ++i) sum = static_cast<uint8_t>(sum + h[i]);
    h[1] = sum;
}

int CompressLzh(FILE* in, FILE* out, int64_t* packedSize) {
    int64_t size = FileSize(in);
    if (size < 0 || size > 0xFFFFFFFFll) return 1;
    auto encoder = std::make_unique<Lh5Encoder>();
    uint8_t header[kLhaHeaderBytes];
    // Written again with the sizes and CRC once they are known.
    if (fwrite(header, 1, sizeof header, out) != sizeof header) return 1;
    FileUnpacked source(in);
    FilePacked sink(out);
    int32_t result = encoder->EncodeLh5(&source, size, &sink);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: -lh5- ended with %d\n", result);
        return 1;
    }
    if (fputc(0, out) == EOF) return 1;
    BuildLhaHeader(header, static_cast<uint32_t>(encoder->PackedBytes()), static_cast<uint32_t>(size),
                   encoder->SourceCrc16());
    if (fseeko(out, 0, SEEK_SET) != 0 || fwrite(header, 1, sizeof header, out) != sizeof header) return 1;
    *packedSize = kLhaHeaderBytes + encoder->PackedBytes() + 1;
    return 0;
}

class Crc16File : public DecodedSink {
public:
    explicit Crc16File(FILE* file) : file_(file) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        crc = UpdateCrc16(crc, bytes, static_cast<size_t>(count));
        return fwrite(bytes, 1, static_cast<size_t>(count), file_) == static_cast<size_t>(count);
    }
    uint16_t crc = 0;

private:
    FILE* file_;
};

// The first member of an LHA archive at level 0, 1 or 2: method, sizes,
// CRC-16 and where its data start.
struct LhaMember {
    LhaStaticMethod method;
    int64_t dataStart;
    int64_t packed;
    int64_t size;
    uint16_t crc;
};

bool ReadLhaMember(FILE* in, LhaMember* m) {
    uint8_t h[4096];
    size_t got = fread(h, 1, sizeof h, in);
    if (got < 27) return false;
    static const struct {
        const char* id;
        LhaStaticMethod method;
    } kMethods[] = {{"-lh4-", LhaStaticMethod::kLh4}, {"-lh5-", LhaStaticMethod::kLh5},
                    {"-lh6-", LhaStaticMethod::kLh6}, {"-lh7-", LhaStaticMethod::kLh7}};
    bool known = false;
    for (const auto& k : kMethods) {
        if (memcmp(h + 2, k.id, 5) == 0) {
            m->method = k.method;
            known = true;
        }
    }
    if (!known) return false;
    m->packed = ReadLe32(h + 7);
    m->size = ReadLe32(h + 11);
    const uint8_t level = h[20];
    if (level == 2) {
        m->dataStart = h[0] | h[1] << 8;
        m->crc = static_cast<uint16_t>(h[21] | h[22] << 8);
        return true;
    }
    if (level > 1) return false;
    const int32_t nameEnd = 22 + h[21];
    m->crc = static_cast<uint16_t>(h[nameEnd] | h[nameEnd + 1] << 8);
    int64_t at = 2 + h[0];
    if (level == 1) {
        // Extended headers follow the base one and count in the packed size.
        if (at > static_cast<int64_t>(got)) return false;
        uint32_t next = h[at - 2] | h[at - 1] << 8;
        while (next != 0) {
            at += next;
            m->packed -= next;
            if (at > static_cast<int64_t>(got)) return false;
            next = h[at - 2] | h[at - 1] << 8;
        }
    }
    m->dataStart = at;
    return true;
}

int DecompressLzh(FILE* in, FILE* out, int64_t* unpackedSize) {
    LhaMember member;
    if (!ReadLhaMember(in, &member) || fseeko(in, member.dataStart, SEEK_SET) != 0) {
        fprintf(stderr, "codec_bench: no -lh4- to -lh7- member at the start\n");
        return 1;
    }
    auto window = std::make_unique<uint8_t[]>(kDecodeWindowSize);
    auto machine = std::make_unique<DecodeMachine>(window.get());
    FilePacked source(in);
    Crc16File sink(out);
    machine->BeginInput(&source, member.packed);
    int32_t result = DecodeLh5(*machine, member.method, member.size, &sink);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: the LHA decoder ended with %d\n", result);
        return 1;
    }
    if (sink.crc != member.crc) {
        fprintf(stderr, "codec_bench: CRC-16 %04X, the header says %04X\n", sink.crc, member.crc);
        return 1;
    }
    *unpackedSize = member.size;
    return 0;
}

// ARJ: a main header, one member "corpus", the end marker.
constexpr char kArjName[] = "corpus";
// 2001-02-03 04:05:06 as a DOS time.
constexpr uint32_t kArjDosTime = (21u << 25 | 2u << 21 | 3u << 16) | (4u << 11 | 5u << 5 | 3u);
constexpr uint8_t kArjEnd[kArjEndMarkerBytes] = {kArjIdFirst, kArjIdSecond, 0, 0};

int32_t BuildArjBenchHeader(uint8_t* out, uint8_t fileType, uint32_t packed, uint32_t size, uint32_t crc) {
    ArjHeaderFields f = {};
    f.version = 6;
    f.minVersion = 1;
    f.flags = kArjFlagSlashes;
    f.method = fileType == kArjTypeMain ? 0 : kArjMethodBest;
    f.fileType = fileType;
    f.timeStamp = kArjDosTime;
    f.packedSize = packed;
    f.unpackedSize = size;
    f.crc = crc;
    f.fileMode = 0x20;
    f.name = reinterpret_cast<const uint8_t*>(kArjName);
    f.nameLength = static_cast<int32_t>(sizeof kArjName - 1);
    return BuildArjHeader(f, out);
}

class Crc32Unpacked : public UnpackedSource {
public:
    explicit Crc32Unpacked(UnpackedSource* next) : next_(next) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        int32_t n = next_->ReadUnpacked(buffer, count);
        if (n > 0) crc.Update(buffer, static_cast<size_t>(n));
        return n;
    }
    Crc32 crc;

private:
    UnpackedSource* next_;
};

int CompressArj(FILE* in, FILE* out, int64_t* packedSize) {
    int64_t size = FileSize(in);
    if (size < 0 || size > 0xFFFFFFFFll) return 1;
    auto encoder = std::make_unique<Lh5Encoder>(kArjEncoderShape);
    uint8_t main[kArjMaxHeaderBytes];
    uint8_t member[kArjMaxHeaderBytes];
    const int32_t mainLength = BuildArjBenchHeader(main, kArjTypeMain, 0, 0, 0);
    // Written again with the sizes and CRC once they are known.
    const int32_t memberLength = BuildArjBenchHeader(member, kArjTypeBinary, 0, 0, 0);
    if (fwrite(main, 1, mainLength, out) != static_cast<size_t>(mainLength) ||
        fwrite(member, 1, memberLength, out) != static_cast<size_t>(memberLength))
        return 1;
    FileUnpacked file(in);
    Crc32Unpacked source(&file);
    FilePacked sink(out);
    int32_t result = encoder->EncodeLh5(&source, size, &sink);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: ARJ method 1 ended with %d\n", result);
        return 1;
    }
    if (fwrite(kArjEnd, 1, sizeof kArjEnd, out) != sizeof kArjEnd) return 1;
    BuildArjBenchHeader(member, kArjTypeBinary, static_cast<uint32_t>(encoder->PackedBytes()),
                        static_cast<uint32_t>(size), source.crc.Get());
    if (fseeko(out, mainLength, SEEK_SET) != 0 || fwrite(member, 1, memberLength, out) != static_cast<size_t>(memberLength))
        return 1;
    *packedSize = mainLength + memberLength + encoder->PackedBytes() + kArjEndMarkerBytes;
    return 0;
}

int DecompressArj(FILE* in, FILE* out, int64_t* unpackedSize) {
    const int64_t fileSize = FileSize(in);
    auto prefix = std::make_unique<uint8_t[]>(kArjScanLimit + kArjMaxHeaderBytes);
    auto header = std::make_unique<ArjHeader>();
    const int64_t got = static_cast<int64_t>(fread(prefix.get(), 1, kArjScanLimit + kArjMaxHeaderBytes, in));
    const int64_t start = FindArjMainHeader(prefix.get(), got, fileSize, header.get());
    const int64_t at = start + header->length;
    if (start < 0 || ReadArjHeader(prefix.get() + at, got - at, header.get()) != kArjHeaderRead ||
        fseeko(in, at + header->length, SEEK_SET) != 0) {
        fprintf(stderr, "codec_bench: no ARJ member at the start\n");
        return 1;
    }
    auto window = std::make_unique<uint8_t[]>(kDecodeWindowSize);
    auto machine = std::make_unique<DecodeMachine>(window.get());
    FilePacked source(in);
    FileDecoded sink(out);
    machine->BeginInput(&source, header->packedSize);
    int32_t result = DecodeArjMember(*machine, header->method, header->unpackedSize, &sink);
    if (result != kCodecComplete || machine->crc.Get() != header->crc) {
        fprintf(stderr, "codec_bench: the ARJ decoder ended with %d, CRC %08X of %08X\n", result,
                machine->crc.Get(), header->crc);
        return 1;
    }
    *unpackedSize = header->unpackedSize;
    return 0;
}

// A RAR archive of one member: the marker, a main header without flags,
// a file header (DOS host, archive attribute, unpack version 15, method
// 0x33) named "corpus", then the packed data.
constexpr uint8_t kRarMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr int32_t kRarMainBytes = 13;
constexpr int32_t kRarFileFixed = 32;
constexpr int32_t kRarFileBytes = kRarFileFixed + kLhaNameLength;
constexpr int32_t kRarArchiveHead = 7 + kRarMainBytes + kRarFileBytes;
constexpr uint8_t kRarMainType = 0x73;
constexpr uint8_t kRarFileType = 0x74;
constexpr uint16_t kRarLongBlock = 0x8000;
constexpr uint8_t kDosArchiveAttribute = 0x20;

void SealRarHeader(uint8_t* h, int32_t size) {
    WriteLe16(h, ComputeCrc32(h + 2, static_cast<size_t>(size - 2)) & 0xFFFF);
}

void BuildRarHead(uint8_t* h, uint32_t packed, uint32_t size, uint32_t crc) {
    memset(h, 0, kRarArchiveHead);
    memcpy(h, kRarMarker, sizeof kRarMarker);
    uint8_t* main = h + sizeof kRarMarker;
    main[2] = kRarMainType;
    WriteLe16(main + 5, kRarMainBytes);
    SealRarHeader(main, kRarMainBytes);
    uint8_t* file = main + kRarMainBytes;
    file[2] = kRarFileType;
    WriteLe16(file + 3, kRarLongBlock);
    WriteLe16(file + 5, kRarFileBytes);
    WriteLe32(file + 7, packed);
    WriteLe32(file + 11, size);
    WriteLe32(file + 16, crc);
    WriteLe32(file + 20, 0x21210000);
    file[24] = kRarUnpackVersion15;
    file[25] = kRarMethodNormal;
    WriteLe16(file + 26, kLhaNameLength);
    file[28] = kDosArchiveAttribute;
    memcpy(file + kRarFileFixed, kLhaName, kLhaNameLength);
    SealRarHeader(file, kRarFileBytes);
}

int CompressRar(FILE* in, FILE* out, int64_t* packedSize) {
    int64_t size = FileSize(in);
    if (size < 0 || size > 0xFFFFFFFFll) return 1;
    auto encoder = std::make_unique<RarEncoder>();
    uint8_t head[kRarArchiveHead];
    if (!encoder->Ready() || fwrite(head, 1, sizeof head, out) != sizeof head) return 1;
    FileUnpacked source(in);
    FilePacked sink(out);
    int32_t result = encoder->EncodeMember(&source, size, &sink, nullptr, false);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: the RAR compressor ended with %d\n", result);
        return 1;
    }
    BuildRarHead(head, static_cast<uint32_t>(encoder->PackedBytes()), static_cast<uint32_t>(size),
                 encoder->SourceCrc());
    if (fseeko(out, 0, SEEK_SET) != 0 || fwrite(head, 1, sizeof head, out) != sizeof head) return 1;
    *packedSize = kRarArchiveHead + encoder->PackedBytes();
    return 0;
}

int DecompressRar(FILE* in, FILE* out, int64_t* unpackedSize) {
    uint8_t h[4096];
    size_t got = fread(h, 1, sizeof h, in);
    size_t at = sizeof kRarMarker;
    // Blocks up to the first file header.
    while (at + kRarFileFixed <= got && h[at + 2] != kRarFileType) at += ReadLe16(h + at + 5);
    if (at + kRarFileFixed > got || memcmp(h, kRarMarker, sizeof kRarMarker) != 0) {
        fprintf(stderr, "codec_bench: no RAR file header at the start\n");
        return 1;
    }
    const uint8_t* file = h + at;
    RarMemberInput member;
    member.packedSize = ReadLe32(file + 7);
    member.unpackedSize = ReadLe32(file + 11);
    member.unpackVersion = file[24];
    member.method = file[25];
    const uint32_t crc = ReadLe32(file + 16);
    if (fseeko(in, static_cast<off_t>(at + ReadLe16(file + 5)), SEEK_SET) != 0) return 1;
    auto decoder = std::make_unique<RarDecoder>();
    FilePacked source(in);
    FileDecoded sink(out);
    int32_t result = decoder->DecodeMember(member, &source, nullptr, &sink);
    if (result != kCodecComplete) {
        fprintf(stderr, "codec_bench: the RAR decoder ended with %d\n", result);
        return 1;
    }
    if (decoder->Crc() != crc) {
        fprintf(stderr, "codec_bench: CRC %08X, the header says %08X\n", decoder->Crc(), crc);
        return 1;
    }
    *unpackedSize = member.unpackedSize;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool known = argc == 4 && (strcmp(argv[1], "gzip") == 0 || strcmp(argv[1], "gunzip") == 0 ||
                                     strcmp(argv[1], "lzh") == 0 || strcmp(argv[1], "unlzh") == 0 ||
                                     strcmp(argv[1], "arj") == 0 || strcmp(argv[1], "unarj") == 0 ||
                                     strcmp(argv[1], "rar") == 0 || strcmp(argv[1], "unrar") == 0);
    if (!known) {
        fprintf(stderr, "usage: codec_bench gzip|gunzip|lzh|unlzh|arj|unarj|rar|unrar IN OUT\n");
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
    const bool lzh = strcmp(argv[1], "lzh") == 0 || strcmp(argv[1], "unlzh") == 0;
    const bool arj = strcmp(argv[1], "arj") == 0 || strcmp(argv[1], "unarj") == 0;
    const bool rar = strcmp(argv[1], "rar") == 0 || strcmp(argv[1], "unrar") == 0;
    bool compress = strcmp(argv[1], "gzip") == 0 || strcmp(argv[1], "lzh") == 0 || strcmp(argv[1], "arj") == 0 ||
                    strcmp(argv[1], "rar") == 0;
    static char inBuffer[1 << 16];
    static char outBuffer[1 << 16];
    setvbuf(in, compress ? nullptr : inBuffer, compress ? _IONBF : _IOFBF, compress ? 0 : sizeof inBuffer);
    setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);

    auto start = std::chrono::steady_clock::now();
    int64_t inBytes = FileSize(in);
    int64_t outBytes = 0;
    int status;
    if (arj)
        status = compress ? CompressArj(in, out, &outBytes) : DecompressArj(in, out, &outBytes);
    else if (rar)
        status = compress ? CompressRar(in, out, &outBytes) : DecompressRar(in, out, &outBytes);
    else if (lzh)
        status = compress ? CompressLzh(in, out, &outBytes) : DecompressLzh(in, out, &outBytes);
    else
        status = compress ? Compress(in, out, &outBytes) : Decompress(in, out, &outBytes);
    if (fclose(out) != 0) status = 1;
    fclose(in);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == 0) {
        fprintf(stderr, "codec_bench: %s %lld -> %lld in %.3f s\n", argv[1], static_cast<long long>(inBytes),
                static_cast<long long>(outBytes), seconds);
    }
    return status;
}
