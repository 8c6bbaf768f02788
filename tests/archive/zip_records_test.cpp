// The ZIP record layer: header bytes of a real archive, the signature
// search, data-descriptor acceptance and the treatment of stored names.
#include "archive/zip/zip_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "archive/zip/zip_walk.h"
#include "tests/support/hostile_entry_names.h"

namespace {

// A local header of "hello.txt": stored, 6 bytes, 28 bytes of extra field.
const uint8_t kLocalHello[30] = {0x50, 0x4B, 0x03, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x6B, 0x5E, 0x21, 0x5A, 0x20, 0x30, 0x3A, 0x36, 0x06, 0x00,
                                 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x09, 0x00, 0x1C, 0x00};

// Parsing is checked field by field against the sample, then the header is built back and compared
// byte for byte, so parser and builder have to agree on the place and width of all thirty bytes.
TEST(ZipRecords, LocalHeaderFieldsComeFromTheirOffsetsAndBuildBackUnchanged) {
    ZipLocalHeader h;
    ASSERT_TRUE(ParseZipLocalHeader(kLocalHello, 30, &h));
    EXPECT_EQ(10, h.versionNeeded);
    EXPECT_EQ(0, h.method);
    // Fields are little-endian: the bytes 6B 5E at offset 10 read as 0x5E6B, and 21 5A at offset
    // 12 as 0x5A21.
    EXPECT_EQ(0x5E6B, h.time);
    EXPECT_EQ(0x5A21, h.date);
    EXPECT_EQ(0x363A3020u, h.crc);
    EXPECT_EQ(6u, h.packedSize);
    EXPECT_EQ(6u, h.size);
    EXPECT_EQ(9, h.nameLength);
    EXPECT_EQ(28, h.extraLength);
    uint8_t built[30];
    BuildZipLocalHeader(h, built);
    EXPECT_EQ(0, memcmp(built, kLocalHello, 30));
    // The array still holds 30 bytes, so the refusal has to come from the count passed in, one
    // short of a full header.
    EXPECT_FALSE(ParseZipLocalHeader(kLocalHello, 29, &h));
    uint8_t central[30];
    memcpy(central, kLocalHello, 30);
    // This turns the signature PK 3 4 into PK 1 4 and leaves the other 29 bytes valid, so the
    // signature alone decides the result.
    central[2] = 1;
    EXPECT_FALSE(ParseZipLocalHeader(central, 30, &h));
}

TEST(ZipRecords, CentralAndEndRecordsSurviveARoundTrip) {
    // The values are given by position, so a change in the order of the struct's fields would
    // shift them without a compile error. The last one is the local header offset.
    ZipCentralHeader c = {0x0B14, 20, 9, 8, 1, 2, 0xDEADBEEF, 0x11223344, 0x55667788, 5, 6, 7, 0, 1, 0x81A40020u, 0x0BADF00D};
    uint8_t bytes[kZipCentralHeaderSize];
    BuildZipCentralHeader(c, bytes);
    EXPECT_EQ(kZipCentralSignature, ReadLe32(bytes));
    // The last field fills the final four bytes of the 46-byte header, so an error in the width of
    // a field before it would show up here.
    EXPECT_EQ(0x0BADF00Du, ReadLe32(bytes + 42));
    ZipCentralHeader back;
    ASSERT_TRUE(ParseZipCentralHeader(bytes, kZipCentralHeaderSize, &back));
    EXPECT_EQ(0x0B14, back.versionMadeBy);
    EXPECT_EQ(0x81A40020u, back.externalAttributes);
    uint8_t again[kZipCentralHeaderSize];
    // Building from the parsed copy and comparing both images covers the fields that have no check
    // of their own: one lost in parsing would change the second image.
    BuildZipCentralHeader(back, again);
    EXPECT_EQ(0, memcmp(bytes, again, sizeof bytes));

    // The last value announces a 12-byte comment, yet none follows in the buffer. Parsing has to
    // succeed on the fixed-size record alone and just report the length.
    ZipEndRecord e = {0, 0, 3, 3, 150, 1000, 12};
    uint8_t end[kZipEndRecordSize];
    BuildZipEndRecord(e, end);
    ZipEndRecord endBack;
    ASSERT_TRUE(ParseZipEndRecord(end, kZipEndRecordSize, &endBack));
    EXPECT_EQ(3, endBack.totalEntries);
    EXPECT_EQ(1000u, endBack.centralOffset);
    EXPECT_EQ(12, endBack.commentLength);
    uint8_t endAgain[kZipEndRecordSize];
    BuildZipEndRecord(endBack, endAgain);
    EXPECT_EQ(0, memcmp(end, endAgain, sizeof end));
}

TEST(ZipRecords, AllOnesFieldsMarkTheSixtyFourBitExtension) {
    // The packed size holds the marker while the unpacked size is an ordinary 10, so one marked
    // field is enough to need the extension.
    ZipLocalHeader local = {20, 0, 8, 0, 0, 0, 0xFFFFFFFFu, 10, 1, 0};
    EXPECT_TRUE(ZipLocalNeedsExtension(local));
    // One below the marker is a real size, the largest that the 32-bit field can state, and must
    // not be taken for a reference to the extension.
    local.packedSize = 0xFFFFFFFEu;
    EXPECT_FALSE(ZipLocalNeedsExtension(local));
    // Here both entry counts are 16-bit markers, while the directory's size and offset are plain
    // zeros.
    ZipEndRecord end = {0, 0, 0xFFFF, 0xFFFF, 0, 0, 0};
    EXPECT_TRUE(ZipEndNeedsExtension(end));
}

struct ScanCase {
    std::string bytes;
    int32_t mask;
    int32_t end;   // index just past the signature, -1 none
    // The bit of the signature that was found, or 0 when there was none.
    int32_t kind;
};

TEST(ZipRecords, ScannerFindsTheFirstSignatureOfItsMask) {
    const std::string local("PK\3\4", 4), central("PK\1\2", 4), endSig("PK\5\6", 4);
    const int32_t all = kZipSigLocal | kZipSigCentral | kZipSigEnd;
    // Ends count from the start of the buffer: three bytes before a signature give 3 + 4 = 7. With
    // the central bit left out of the mask, the first four bytes of central + local are passed
    // over and the match ends at 8.
    const ScanCase cases[] = {
        {local, all, 4, kZipSigLocal},
        {"xxP" + local, all, 7, kZipSigLocal},          // a 'P' restarts
        {"PKP" + endSig, all, 7, kZipSigEnd},           // a 'P' after "PK" restarts too
        {std::string("PK\3\5PK\5", 7), all, -1, 0},    // broken signatures
        {central + local, kZipSigLocal, 8, kZipSigLocal},  // central not asked for
        {endSig, kZipSigLocal | kZipSigCentral, -1, 0},
        {std::string("PK\3", 3), all, -1, 0},
    };
    for (const ScanCase& c : cases) {
        ZipSignatureScanner scanner(c.mask);
        // Starting from -1, which no case expects, shows that the scanner sets the kind to 0
        // itself when it finds nothing.
        int32_t kind = -1;
        const int32_t at = scanner.FeedBuffer(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                              int32_t(c.bytes.size()), &kind);
        EXPECT_EQ(c.end, at) << c.bytes;
        EXPECT_EQ(c.kind, kind) << c.bytes;
    }
}

TEST(ZipRecords, ScannerStateCarriesOverBufferEdges) {
    ZipSignatureScanner scanner(kZipSigLocal);
    int32_t kind = 0;
    EXPECT_EQ(-1, scanner.FeedBuffer(reinterpret_cast<const uint8_t*>("abPK"), 4, &kind));
    // The result counts from the start of the current buffer: the match ends after 2 bytes here,
    // not 6. A caller that needs a file offset must add the bytes it fed earlier.
    EXPECT_EQ(2, scanner.FeedBuffer(reinterpret_cast<const uint8_t*>("\3\4"), 2, &kind));
    EXPECT_EQ(kZipSigLocal, kind);
}

TEST(ZipRecords, DescriptorIsAcceptedOnlyWhenThePackedDataFillTheGap) {
    // Tail: [signature or data][crc][packed = 100][size = 300].
    uint8_t tail[16] = {0x50, 0x4B, 0x07, 0x08};
    // The three fields fill the last 12 bytes of the tail with or without a signature, so one tail
    // serves both forms.
    WriteLe32(tail + 4, 0x12345678u);
    WriteLe32(tail + 8, 100);
    WriteLe32(tail + 12, 300);
    struct {
        int64_t gap;
        // The gap runs from the start of the data to the end of the descriptor. 112 is 100 packed
        // bytes plus 12 of fields, and 116 adds the 4-byte signature. At 112 the first four tail
        // bytes belong to the data, although they look like a signature. 113 fits neither form,
        // and 100 leaves no room for a descriptor.
        int32_t length;
    } const cases[] = {{112, 12}, {116, 16}, {113, 0}, {100, 0}, {0, 0}};
    for (const auto& c : cases) {
        ZipDescriptor d = {0, 0, 0};
        EXPECT_EQ(c.length, AcceptZipDescriptor(tail, 1000, 1000 + c.gap, &d)) << c.gap;
        if (c.length != 0) {
            EXPECT_EQ(0x12345678u, d.crc);
            EXPECT_EQ(100u, d.packedSize);
            EXPECT_EQ(300u, d.size);
        }
    }
}

TEST(ZipRecords, DescriptorScannerFindsTheDescriptorWhateverTheChunks) {
    // Packed data with decoy signatures, the descriptor (with or without
    // its signature), then the next header; the data start at offset 1000.
    for (bool withSignature : {false, true}) {
        std::string bytes;
        // Ten rounds of ten bytes make 100 packed bytes holding twenty decoy signatures, which the
        // scanner must pass over because no matching descriptor stands before them.
        for (int i = 0; i < 10; ++i) bytes += std::string("PK\1\2PK\3\4xy", 10);
        const uint32_t packed = uint32_t(bytes.size());
        std::string descriptor(withSignature ? 16 : 12, '\0');
        uint8_t* d = reinterpret_cast<uint8_t*>(&descriptor[0]);
        if (withSignature) WriteLe32(d, kZipDescriptorSignature);
        // Counting back from the end places the fields correctly in both the 12-byte and the
        // 16-byte form.
        WriteLe32(d + descriptor.size() - 12, 0xCAFEF00Du);
        WriteLe32(d + descriptor.size() - 8, packed);
        WriteLe32(d + descriptor.size() - 4, 777);
        bytes += descriptor + std::string("PK\3\4", 4) + std::string(40, 'z');
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        // Small chunks split signatures and descriptor at many points, 15 to 17 lie around the
        // 16-byte descriptor, and 4096 takes the whole stream in one call.
        for (int32_t chunk : {1, 2, 3, 5, 15, 16, 17, 4096}) {
            ZipDescriptorScanner scanner(1000);
            ZipDescriptor found = {0, 0, 0};
            int64_t next = -1;
            int32_t length = 0;
            int32_t accepted = 0;
            // Feeding stops at the first acceptance, so a decoy taken too early would show up as a
            // wrong offset or length below.
            for (size_t at = 0; at < bytes.size() && !accepted; at += size_t(chunk)) {
                const int32_t count = int32_t(std::min(size_t(chunk), bytes.size() - at));
                accepted = scanner.Feed(data + at, count, &found, &next, &length);
            }
            SCOPED_TRACE(std::to_string(chunk) + (withSignature ? " with signature" : ""));
            ASSERT_EQ(1, accepted);
            // The next header's offset uses the same base as the scanner's 1000: with a signature
            // it is 1000 + 100 + 16 = 1116, without one 1112.
            EXPECT_EQ(int64_t(1000 + packed + descriptor.size()), next);
            EXPECT_EQ(int32_t(descriptor.size()), length);
            EXPECT_EQ(0xCAFEF00Du, found.crc);
            EXPECT_EQ(packed, found.packedSize);
            EXPECT_EQ(777u, found.size);
        }
    }
}

TEST(ZipRecords, NamesAreConfinedBelowTheTarget) {
    struct {
        const char* in;
        const char* out;
    } const cases[] = {
        {"a/b.txt", "a/b.txt"},
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"../../evil.txt", "evil.txt"},
        {"/etc/passwd", "etc/passwd"},
        {"C:\\Windows\\x.dll", "Windows/x.dll"},
        {"c:evil", "evil"},
        {"../C:x", "x"},            // a drive behind a dropped part
        {"C:C:x", "x"},             // a drive behind a drive
        {"./c:/d:/evil", "evil"},
        {"a/C:x", "a/C:x"},         // inside a directory it names no drive
        {"a/./b/../c/", "a/b/c/"},
        {"dir//file", "dir/file"},
        {"..", ""},
        {"/", ""},
        {"...", "..."},  // not a way up; the display-name check handles it
    };
    for (const auto& c : cases) {
        std::string name(c.in);
        // Separators must be unified first, so that confinement sees the parts: C:\Windows\x.dll
        // becomes C:/Windows/x.dll and then Windows/x.dll.
        NormaliseZipSeparators(reinterpret_cast<uint8_t*>(&name[0]), int32_t(name.size()));
        const int32_t length = ConfineZipName(reinterpret_cast<uint8_t*>(&name[0]), int32_t(name.size()));
        // Both calls work in place and the string keeps its old size, so bytes past the returned
        // length are leftovers and are cut off before comparing.
        EXPECT_EQ(std::string(c.out), name.substr(0, size_t(length))) << c.in;
    }
}

TEST(ZipRecords, HostileNamesAreCleanedByTheSharedRule) {
    int count = 0;
    const HostileEntryName* names = HostileEntryNames(&count);
    for (int i = 0; i < count; ++i) {
        // An empty stored name gets one spare byte, so that the pointer passed on refers to a real
        // element. The length passed is still 0.
        std::string name = names[i].stored.empty() ? std::string(1, '\0') : names[i].stored;
        const int32_t stored = static_cast<int32_t>(names[i].stored.size());
        bool confined = false;
        const int32_t length = CleanZipName(reinterpret_cast<uint8_t*>(&name[0]), stored, &confined);
        EXPECT_EQ(names[i].zipPath, name.substr(0, size_t(length))) << "'" << names[i].stored << "'";
    }
}

TEST(ZipRecords, PrefixEndsAfterTheLastSeparatorBeforeTheLastByte) {
    struct {
        const char* name;
        // In a/b/c.txt the last separator is at index 3, so the prefix is 4 long. A separator in
        // the last byte marks a directory and does not count: a/b/ gives 2 and dir/ gives 0.
        int32_t prefix;
    } const cases[] = {{"a/b/c.txt", 4}, {"a/b/", 2}, {"file", 0}, {"dir/", 0}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.prefix, ZipNamePrefixLength(reinterpret_cast<const uint8_t*>(c.name), int32_t(strlen(c.name))))
            << c.name;
    }
}

}  // namespace
