// codec_tool: runs one codec over standard input and writes the result to
// standard output, so that host checks can compare the codecs with real
// tools (Python's zlib, Info-ZIP) on the same bytes.
//
//   codec_tool inflate SIZE            raw deflate stream -> SIZE bytes
//   codec_tool deflate                 bytes -> raw deflate stream
//   codec_tool unshrink SIZE           shrunk member data -> SIZE bytes
//   codec_tool unreduce FACTOR SIZE    reduced member data (factor 1-4)
//   codec_tool explode FLAGS SIZE      imploded member data (general flags)
//   codec_tool stored SIZE             stored member data -> SIZE bytes
//   codec_tool lh1 SIZE                -lh1- member data -> SIZE bytes
//   codec_tool lz5 SIZE                -lz5- member data -> SIZE bytes
//   codec_tool lzs SIZE                -lzs- member data -> SIZE bytes
//   codec_tool decrypt PASSWORD CHECK  12-byte header + data -> plain data;
//                                      CHECK is the expected check byte
//   codec_tool lh5 METHOD SIZE         -lh4- to -lh7- member data (METHOD lh4,
//                                      lh5, lh6 or lh7) -> SIZE bytes
//   codec_tool lh5-encode              bytes -> -lh5- member data (exit 3 when
//                                      the data grew and would be stored)
//   codec_tool crc32                   prints the CRC-32 in hex
//
// The exit code is 0 on success, 1 when the codec reports damaged data or a
// wrong password, 2 on a usage error. A decoder's CRC is printed to standard
// error as "crc XXXXXXXX" (and the LHA codecs' CRC-16 as "crc16 XXXX").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/codec/zip_methods/explode.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/codec/lzh/lha_larc.h"
#include "archive/codec/lzh/lha_lh1.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "archive/codec/lzh/lha_static.h"
#include "archive/codec/rar/rar15_encoder.h"
#include "archive/codec/zip_methods/unreduce.h"
#include "archive/codec/zip_methods/unshrink.h"
#include "archive/codec/zip_methods/zip_cipher.h"

namespace {

std::vector<uint8_t> ReadAll(FILE* file) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

class MemorySource : public PackedSource {
public:
    explicit MemorySource(const std::vector<uint8_t>& bytes, size_t start = 0) : bytes_(bytes), at_(start) {}
    bool ReadPacked(uint8_t* buffer, int32_t count) override {
        if (count < 0 || bytes_.size() - at_ < static_cast<size_t>(count)) return false;
        memcpy(buffer, bytes_.data() + at_, count);
        at_ += count;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_;
};

class StdoutSink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        return fwrite(bytes, 1, count, stdout) == static_cast<size_t>(count);
    }
};

class MemoryUnpacked : public UnpackedSource {
public:
    explicit MemoryUnpacked(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        size_t left = bytes_.size() - at_;
        size_t n = left < static_cast<size_t>(count) ? left : static_cast<size_t>(count);
        memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int32_t>(n);
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

class StdoutPacked : public PackedSink {
public:
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        return fwrite(bytes, 1, count, stdout) == static_cast<size_t>(count);
    }
};

int Usage() {
    fprintf(stderr,
            "usage: codec_tool inflate SIZE | deflate | rar15-encode | unshrink SIZE | unreduce FACTOR SIZE |\n"
            "       explode FLAGS SIZE | stored SIZE | lh1 SIZE | lz5 SIZE | lzs SIZE |\n"
            "       lh5 METHOD SIZE | lh5-encode | decrypt PASSWORD CHECK | crc32   (data on stdin)\n");
    return 2;
}

int Finish(DecodeMachine& machine, int32_t result) {
    fflush(stdout);
    fprintf(stderr, "crc %08X\n", machine.crc.Get());
    if (result == kCodecComplete) return 0;
    fprintf(stderr, "codec_tool: result %d\n", result);
    return 1;
}

int64_t ParseSize(const char* text) { return strtoll(text, nullptr, 0); }

bool ParseLhaMethod(const std::string& name, LhaStaticMethod* method) {
    static const struct {
        const char* name;
        LhaStaticMethod method;
    } kMethods[] = {{"lh4", LhaStaticMethod::kLh4}, {"lh5", LhaStaticMethod::kLh5},
                    {"lh6", LhaStaticMethod::kLh6}, {"lh7", LhaStaticMethod::kLh7}};
    for (const auto& m : kMethods) {
        if (name == m.name) {
            *method = m.method;
            return true;
        }
    }
    return false;
}

// Writes the CRC-16 of what went to standard output, as LHA records it.
class Crc16StdoutSink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        crc = UpdateCrc16(crc, bytes, static_cast<size_t>(count));
        return fwrite(bytes, 1, count, stdout) == static_cast<size_t>(count);
    }
    uint16_t crc = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    InitArchiveCrcTables();
    std::vector<uint8_t> input = ReadAll(stdin);
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine machineStore(window);
    DecodeMachine* machine = &machineStore;
    MemorySource source(input);
    StdoutSink sink;

    if (command == "crc32") {
        printf("%08X\n", ComputeCrc32(input.data(), input.size()));
        return 0;
    }
    if (command == "inflate" && argc == 3) {
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        return Finish(*machine, Inflate(*machine, ParseSize(argv[2]), &sink));
    }
    if (command == "unshrink" && argc == 3) {
        static UnshrinkWork workStore;
        UnshrinkWork* work = &workStore;
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        return Finish(*machine, Unshrink(*machine, *work, ParseSize(argv[2]), &sink));
    }
    if (command == "unreduce" && argc == 4) {
        static UnreduceWork workStore;
        UnreduceWork* work = &workStore;
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        return Finish(*machine, Unreduce(*machine, *work, atoi(argv[2]), ParseSize(argv[3]), &sink));
    }
    if (command == "explode" && argc == 4) {
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        uint16_t flags = static_cast<uint16_t>(strtoul(argv[2], nullptr, 0));
        return Finish(*machine, Explode(*machine, flags, ParseSize(argv[3]), &sink));
    }
    if (command == "stored" && argc == 3) {
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        machine->CopyStored(ParseSize(argv[2]), &sink);
        return Finish(*machine, machine->Result());
    }
    if (command == "lh1" && argc == 3) {
        static AdaptiveHuffman treeStore;
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        return Finish(*machine, DecodeLh1(*machine, treeStore, ParseSize(argv[2]), &sink));
    }
    if ((command == "lz5" || command == "lzs") && argc == 3) {
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        int64_t size = ParseSize(argv[2]);
        return Finish(*machine, command == "lz5" ? DecodeLz5(*machine, size, &sink) : DecodeLzs(*machine, size, &sink));
    }
    if (command == "decrypt" && argc == 4) {
        if (input.size() < 12) return 1;
        ZipCipher cipher;
        cipher.Init(reinterpret_cast<const uint8_t*>(argv[2]), static_cast<int32_t>(strlen(argv[2])));
        uint8_t header[12];
        memcpy(header, input.data(), 12);
        if (!CheckEncryptionHeader(cipher, header, static_cast<uint8_t>(strtoul(argv[3], nullptr, 0)))) {
            fprintf(stderr, "codec_tool: wrong password\n");
            return 1;
        }
        std::vector<uint8_t> data(input.begin() + 12, input.end());
        cipher.Decrypt(data.data(), static_cast<int32_t>(data.size()));
        fwrite(data.data(), 1, data.size(), stdout);
        return 0;
    }
    LhaStaticMethod lhaMethod;
    if (command == "lh5" && argc == 4 && ParseLhaMethod(argv[2], &lhaMethod)) {
        Crc16StdoutSink lhaSink;
        machine->BeginInput(&source, static_cast<int64_t>(input.size()));
        int32_t result = DecodeLh5(*machine, lhaMethod, ParseSize(argv[3]), &lhaSink);
        fprintf(stderr, "crc16 %04X\n", lhaSink.crc);
        return Finish(*machine, result);
    }
    if (command == "lh5-encode" && argc == 2) {
        static Lh5Encoder lh5Store;
        MemoryUnpacked unpacked(input);
        StdoutPacked packed;
        int32_t result = lh5Store.EncodeLh5(&unpacked, static_cast<int64_t>(input.size()), &packed);
        fflush(stdout);
        fprintf(stderr, "crc16 %04X packed %lld\n", lh5Store.SourceCrc16(), static_cast<long long>(lh5Store.PackedBytes()));
        if (result == kCodecStoreInstead) return 3;
        return result == kCodecComplete ? 0 : 1;
    }
    if (command == "rar15-encode" && argc == 2) {
        static Rar15Encoder rarStore;
        MemoryUnpacked unpacked(input);
        StdoutPacked packed;
        int32_t result = rarStore.Encode(&unpacked, static_cast<int64_t>(input.size()), &packed, nullptr, false);
        fflush(stdout);
        fprintf(stderr, "crc32 %08X packed %lld\n", rarStore.SourceCrc(), static_cast<long long>(rarStore.PackedBytes()));
        if (result == kCodecStoreInstead) return 3;
        return result == kCodecComplete ? 0 : 1;
    }
    if (command == "deflate" && argc == 2) {
        InitStaticDeflateTrees();
        static DeflateEncoder encoderStore;
        DeflateEncoder* encoder = &encoderStore;
        MemoryUnpacked unpacked(input);
        StdoutPacked packed;
        int32_t result = encoder->Deflate(&unpacked, static_cast<int64_t>(input.size()), &packed);
        fflush(stdout);
        fprintf(stderr, "crc %08X packed %lld\n", encoder->SourceCrc(), static_cast<long long>(encoder->PackedBytes()));
        return result == kCodecComplete ? 0 : 1;
    }
    return Usage();
}
