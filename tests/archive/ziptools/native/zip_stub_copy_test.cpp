// The ZIP copy behind a stub: the output is the archive with L added to each
// central header's local-header offset and to the end record's directory
// offset, every other byte as it was; members with data descriptors are
// copied whole, unknown bytes and the comment stay; ZIP64 archives and
// offsets that would pass 4 GiB are refused; short reads and writes are told
// apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/ziptools/sfx/zip_stub_copy.h"

namespace {

using Bytes = std::string;

// Low byte first, as ZIP stores its numbers. The argument is 32 bits wide so that sizes need no
// cast; higher bits are dropped.
void Add16(Bytes& b, uint32_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}
void Add32(Bytes& b, uint32_t v) {
    Add16(b, v & 0xFFFF);
    Add16(b, v >> 16);
}
// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into the higher bytes.
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
void Set32(Bytes& b, size_t at, uint32_t v) {
    // Overwrites in place, so all later positions stay valid.
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A ZIP archive built record by record; remembers where the offsets the
// copy moves stand, so that the expected output follows from the rule.
struct ZipBuilder {
    struct Member {
        std::string name;
        std::string data;
        bool descriptor;
        bool descriptorSignature;
        // Where the local header starts, taken from the length of bytes at that moment; raw bytes
        // a test appends between records are therefore counted.
        uint32_t offset;
    };
    Bytes bytes;
    std::vector<Member> members;
    // Positions in bytes of the offset fields, noted by Directory just before it writes them.
    // Bytes inserted in front of them afterwards would make them wrong.
    std::vector<size_t> movedFields;

    // Appends one stored member. A descriptor sets flag bit 3 (value 8) and leaves the header's
    // sizes 0, so the copy can find the data's end only from what follows it.
    void Local(const std::string& name, const std::string& data, bool descriptor = false,
               bool descriptorSignature = false) {
        members.push_back({name, data, descriptor, descriptorSignature, uint32_t(bytes.size())});
        Add32(bytes, 0x04034B50);
        Add16(bytes, 10);
        Add16(bytes, descriptor ? 8 : 0);
        Add16(bytes, 0);
        Add32(bytes, 0);
        Add32(bytes, 0x12345678);
        Add32(bytes, descriptor ? 0 : uint32_t(data.size()));
        Add32(bytes, descriptor ? 0 : uint32_t(data.size()));
        Add16(bytes, uint32_t(name.size()));
        Add16(bytes, 0);
        bytes += name + data;
        if (descriptor) {
            // The signature is optional in the format: 12 bytes follow the data without it, 16
            // with it.
            if (descriptorSignature) Add32(bytes, 0x08074B50);
            Add32(bytes, 0x12345678);
            Add32(bytes, uint32_t(data.size()));
            Add32(bytes, uint32_t(data.size()));
        }
    }
    // The central directory and the end record for every member so far.
    void Directory(const std::string& comment = "", uint32_t offsetOverride = 0) {
        // Call it once, after the last Local: the start and the entry count are fixed here.
        const uint32_t start = uint32_t(bytes.size());
        for (const Member& m : members) {
            Add32(bytes, 0x02014B50);
            Add16(bytes, 20);
            Add16(bytes, 10);
            Add16(bytes, m.descriptor ? 8 : 0);
            Add16(bytes, 0);
            Add32(bytes, 0);
            Add32(bytes, 0x12345678);
            Add32(bytes, uint32_t(m.data.size()));
            Add32(bytes, uint32_t(m.data.size()));
            Add16(bytes, uint32_t(m.name.size()));
            Add16(bytes, 0);
            Add16(bytes, 0);
            Add16(bytes, 0);
            Add16(bytes, 0);
            Add32(bytes, 0);
            // The field stands 42 bytes into the central header, right before the name.
            movedFields.push_back(bytes.size());
            // An override replaces the offset of all members; 0 means none, so 0 itself can't be
            // asked for.
            Add32(bytes, offsetOverride ? offsetOverride : m.offset);
            bytes += m.name;
        }
        // The directory's size is no position, so it isn't among the moved fields and must come
        // out unchanged.
        const uint32_t size = uint32_t(bytes.size()) - start;
        Add32(bytes, 0x06054B50);
        Add16(bytes, 0);
        Add16(bytes, 0);
        Add16(bytes, uint32_t(members.size()));
        Add16(bytes, uint32_t(members.size()));
        Add32(bytes, size);
        movedFields.push_back(bytes.size());
        Add32(bytes, start);
        Add16(bytes, uint32_t(comment.size()));
        bytes += comment;
    }
    // Applies the rule to a copy of the archive. The sum is 32 bits wide, so this serves only
    // archives whose moved offsets stay below 4 GiB.
    Bytes Expected(uint32_t stubLength) const {
        Bytes expected = bytes;
        for (size_t at : movedFields) Set32(expected, at, Get32(expected, at) + stubLength);
        return expected;
    }
};

// Hands out at most piece bytes per call, so a count below the one asked for doesn't mean the end;
// only 0 does. It keeps a reference, and the archive must outlive it.
class MemorySource : public ZipCopySource {
public:
    MemorySource(const Bytes& bytes, int32_t piece) : bytes_(bytes), piece_(piece) {}
    int32_t Read(uint8_t* buffer, int32_t count) override {
        if (count > piece_) count = piece_;
        const size_t left = bytes_.size() - at_;
        if (size_t(count) > left) count = int32_t(left);
        memcpy(buffer, bytes_.data() + at_, size_t(count));
        at_ += size_t(count);
        return count;
    }

private:
    const Bytes& bytes_;
    int32_t piece_;
    size_t at_ = 0;
};

// Takes bytes until room is used up and returns how many it took, like a disk that fills. The
// stored size never exceeds room, so the subtraction can't wrap.
class MemorySink : public ZipCopySink {
public:
    explicit MemorySink(size_t room = SIZE_MAX) : room_(room) {}
    int32_t Write(const uint8_t* buffer, int32_t count) override {
        size_t taken = size_t(count);
        if (taken > room_ - bytes.size()) taken = room_ - bytes.size();
        bytes.append(reinterpret_cast<const char*>(buffer), taken);
        return int32_t(taken);
    }
    Bytes bytes;

private:
    size_t room_;
};

// Runs one copy into a sink without a limit and hands over the output even when the copy fails.
// The default piece of 1 MiB is larger than any archive built here.
ZipStubCopyResult Copy(const Bytes& source, uint64_t stubLength, Bytes* out, int32_t piece = 1 << 20) {
    MemorySource from(source, piece);
    MemorySink to;
    const ZipStubCopyResult result = CopyZipBehindStub(from, to, stubLength);
    *out = to.bytes;
    return result;
}

// Archives the copy must move and otherwise keep byte for byte, read in
// large pieces and byte by byte.
TEST(ZipStubCopy, MovesTheOffsetsAndKeepsEveryOtherByte) {
    struct Case {
        const char* what;
        void (*build)(ZipBuilder&);
    };
    const Case cases[] = {
        {"stored members and a comment",
         [](ZipBuilder& z) {
             z.Local("a.txt", "alpha");
             z.Local("dir/", "");
             z.Local("b.bin", std::string(70000, 'b'));
             z.Directory("the comment");
         }},
        {"an empty archive", [](ZipBuilder& z) { z.Directory(); }},
        {"descriptors with and without their signature, data that looks like a header",
         [](ZipBuilder& z) {
             // The data holds a local signature in d1 and ends in a central one in d2, right
             // before the descriptor. d3 has no data at all, so its descriptor follows the name
             // directly.
             z.Local("d1", std::string("xxPK\x03\x04yy") + std::string(300, 'd'), true, false);
             z.Local("d2", std::string(20, 'e') + "PK\x01\x02", true, true);
             z.Local("d3", "", true, false);
             z.Directory();
         }},
        {"unknown bytes between records and after the comment",
         [](ZipBuilder& z) {
             // Raw bytes in front of the first record, so member a starts at offset 4 instead of
             // 0.
             z.bytes += "PK\x07\x08";  // a spanning marker
             z.Local("a", "1");
             z.bytes += "garbage between";
             z.Local("b", "2");
             z.Directory("c");
             // The end record's comment length covers just "c"; these bytes lie beyond it and must
             // be copied all the same.
             z.bytes += "trailing bytes";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        c.build(zip);
        // With pieces of 1 and 7 bytes, headers and signatures arrive split over several reads,
        // and the output must not depend on that.
        for (int32_t piece : {1 << 20, 1, 7}) {
            SCOPED_TRACE(piece);
            Bytes out;
            ASSERT_EQ(kZipCopyDone, Copy(zip.bytes, 4096, &out, piece));
            EXPECT_EQ(zip.Expected(4096), out);
        }
    }
}

TEST(ZipStubCopy, RefusesZip64AndOffsetsPastFourGiB) {
    struct Case {
        const char* what;
        Bytes (*build)();
        uint64_t stubLength;
    };
    const Case cases[] = {
        {"a local size marked for ZIP64",
         [] {
             ZipBuilder z;
             z.Local("a", "1");
             // Offset 22 of the local header is the uncompressed size; the packed size at 18 stays
             // 1, so the marker in this one field must be enough to refuse.
             Set32(z.bytes, 22, 0xFFFFFFFF);
             z.Directory();
             return z.bytes;
         },
         512},
        {"a central offset marked for ZIP64",
         [] {
             ZipBuilder z;
             z.Local("a", "1");
             z.Directory("", 0xFFFFFFFF);
             return z.bytes;
         },
         512},
        {"a ZIP64 end record and locator",
         [] {
             ZipBuilder z;
             z.Local("a", "1");
             Bytes zip64;
             Add32(zip64, 0x06064B50);
             // 4 + 52 bytes make a ZIP64 end record and 4 + 16 its locator; the content is zero,
             // so the signatures have to give them away.
             zip64 += std::string(52, '\0');
             Add32(zip64, 0x07064B50);
             zip64 += std::string(16, '\0');
             z.Directory();
             // Without a comment the end record is the last 22 bytes, so the ZIP64 records land
             // between the directory and it.
             z.bytes.insert(z.bytes.size() - 22, zip64);
             return z.bytes;
         },
         512},
        {"a local offset that would pass 4 GiB",
         [] {
             ZipBuilder z;
             z.Local("a", "1");
             // 0xFFFFF000 + 0x1000 is exactly 4 GiB, the first value that no longer fits the
             // 32-bit field.
             z.Directory("", 0xFFFFF000);
             return z.bytes;
         },
         0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_EQ(kZipCopyRefused, Copy(c.build(), c.stubLength, &out));
    }
}

TEST(ZipStubCopy, TellsShortReadsFromShortWrites) {
    ZipBuilder zip;
    // The first record is 30 + 5 + 40000 = 40035 bytes long; the second ends at 40087, where the
    // directory starts, and the end record is at 40185.
    zip.Local("a.txt", std::string(40000, 'a'));
    zip.Local("d", "described", true);
    zip.Directory("comment");
    // The archive cut inside each kind of record, and where a descriptor's
    // data never ends.
    for (size_t cut : {size_t(2), size_t(20), size_t(1000), size_t(40040), size_t(40070), zip.bytes.size() - 30,
                       zip.bytes.size() - 12}) {
        SCOPED_TRACE(cut);
        Bytes out;
        // 40040 cuts the second local header and 40070 its data, 4 bytes in. The cut 30 before the
        // end loses the second central header's name; the one 12 before it leaves 17 bytes of the
        // end record.
        EXPECT_EQ(kZipCopyReadShort, Copy(zip.bytes.substr(0, cut), 512, &out));
    }
    // Room 40100 runs out 13 bytes into the first central header; the last one lacks a single
    // byte, so even a loss at the very end of the comment must be reported.
    for (size_t room : {size_t(0), size_t(100), size_t(40100), zip.bytes.size() - 1}) {
        SCOPED_TRACE(room);
        // The source is complete, so only the sink can be the cause of the failure.
        MemorySource from(zip.bytes, 1 << 20);
        MemorySink to(room);
        EXPECT_EQ(kZipCopyWriteShort, CopyZipBehindStub(from, to, 512));
    }
}

}  // namespace
