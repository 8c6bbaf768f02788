// The byte-level walk of a ZIP file that the program's open path and the
// fuzzer share: what it reports for archives built byte by byte, and the
// archives it refuses.
#include "archive/zip/zip_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/archive/zip_test_archive.h"

namespace {

// Serves a string as the archive file, with the short reads at the end that a real file would
// give.
class StringSource : public ArchiveByteSource {
public:
    explicit StringSource(const std::string& bytes) : bytes_(bytes) {}
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count) override {
        // An offset equal to the size is allowed and reads 0 bytes; one beyond it is an error.
        if (offset < 0 || offset > Size()) return -1;
        const int64_t left = Size() - offset;
        // The comparison is made in 64 bits before narrowing. With 10 bytes, a read of 4 at offset
        // 8 returns 2.
        const int32_t got = left < count ? static_cast<int32_t>(left) : count;
        memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(got));
        return got;
    }

private:
    std::string bytes_;
};

// Local and central headers share this record. Locals are stored with localIndex -1 and confined
// false, centrals with descriptorBytes 0. The name is an owned copy, so it can be examined after
// the walk has returned.
struct Seen {
    std::string name;
    int64_t headerOffset;
    int32_t descriptorBytes;
    int32_t localIndex;
    bool confined;
    uint16_t flags;
};

// Records what the walk reports; stops after stopAfter central headers
// (-1: never).
class RecordingSink : public ZipWalkSink {
public:
    int OnLocal(const ZipWalkLocal& local, const ZipWalkName& name) override {
        locals.push_back({std::string(reinterpret_cast<const char*>(name.bytes), size_t(name.length)),
                          local.headerOffset, local.descriptorBytes, -1, false, local.header.flags});
        return 1;
    }
    int OnCentral(const ZipWalkCentral& central, ZipWalkName& name) override {
        // The limit is tested before recording, so the header at which the sink stops is not in
        // the list. Returning 0 asks the walk to end, 1 to go on.
        if (stopAfter >= 0 && int32_t(centrals.size()) >= stopAfter) return 0;
        centrals.push_back({std::string(reinterpret_cast<const char*>(name.bytes), size_t(name.length)),
                            central.headerOffset, 0, central.localIndex, central.confined, central.header.flags});
        return 1;
    }
    std::vector<Seen> locals;
    std::vector<Seen> centrals;
    int32_t stopAfter = -1;
};

int32_t Walk(const std::string& bytes, RecordingSink* sink, ZipWalkResult* result) {
    StringSource source(bytes);
    return WalkZip(source, *sink, result);
}

TEST(ZipWalk, ReportsEveryMemberWithItsConfinedNameAndLocalHeader) {
    TestZip zip;
    TestMember utf8 = Stored("\xC5\xA0mall.txt", "utf-8 name");
    utf8.flags = 0x0800;
    TestMember streamed = Stored("dir/streamed.txt", "with a descriptor");
    streamed.flags = kZipFlagDescriptor;
    // Two names need cleaning: ../C:x.txt loses the way up and then the drive, and a/./b/ loses
    // its dot part. The other two must come through unchanged and unmarked.
    zip.members = {Stored("../C:x.txt", "up"), utf8, streamed, Stored("a/./b/", "")};
    RecordingSink sink;
    ZipWalkResult result;
    ASSERT_EQ(kZipWalkRead, Walk(zip.Build(), &sink, &result));
    ASSERT_EQ(4u, sink.centrals.size());
    const struct {
        const char* name;
        bool confined;
    } expected[] = {{"x.txt", true}, {"\xC5\xA0mall.txt", false}, {"dir/streamed.txt", false}, {"a/b/", true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].name, sink.centrals[i].name) << i;
        EXPECT_EQ(expected[i].confined, sink.centrals[i].confined) << i;
        // The builder writes both kinds of header in the same order, so central header i has to be
        // matched with local header i.
        EXPECT_EQ(int32_t(i), sink.centrals[i].localIndex) << i;
        // Local names are compared with the cleaned form too, not with the bytes stored in the
        // archive.
        EXPECT_EQ(expected[i].name, sink.locals[i].name) << i;
    }
    EXPECT_EQ(0x0800, sink.centrals[1].flags & 0x0800);
    // Four bytes of signature and twelve of CRC and sizes; the test member writes the signature by
    // default.
    EXPECT_EQ(16, sink.locals[2].descriptorBytes);
    EXPECT_EQ(0, result.headersInPlace);
    EXPECT_EQ(4, result.memberCount);
    EXPECT_EQ(0, result.trailingCount);
}

TEST(ZipWalk, FindsLocalHeadersBehindAStubWhateverTheOffsetsCountFrom) {
    for (bool fromArchiveStart : {false, true}) {
        TestZip zip;
        zip.stub = std::string(300, 'S');
        // The stored offset of the first member is 0 when counted from the archive start and 300
        // when counted from the file start. The walk must arrive at 300 both times.
        zip.offsetsFromArchiveStart = fromArchiveStart;
        zip.members = {Stored("one.txt", "1"), Stored("two.txt", "22")};
        RecordingSink sink;
        ZipWalkResult result;
        ASSERT_EQ(kZipWalkRead, Walk(zip.Build(), &sink, &result)) << fromArchiveStart;
        EXPECT_EQ(300, result.archiveStart);
        ASSERT_EQ(2u, sink.centrals.size());
        EXPECT_EQ(1, sink.centrals[1].localIndex);
        EXPECT_EQ(300, sink.locals[0].headerOffset);
    }
}

TEST(ZipWalk, RefusesArchivesThatDoNotHoldTogether) {
    TestZip good;
    good.members = {Stored("a.txt", "aaa"), Stored("b.txt", "bbb")};
    const std::string bytes = good.Build();
    TestZip counted = good;
    // The end record claims three entries, but the directory holds two.
    counted.totalEntries = 3;
    TestMember lying = Stored("c.txt", "ccc");
    // Just the local header lies: the member has 3 bytes of data, and its central header states
    // the true packed size.
    lying.localPackedSize = 100000;
    TestZip tooLong;
    tooLong.members = {lying};
    // The cut leaves 20 bytes of the first 46-byte central header and removes the end record as
    // well. The long run of x puts 98305 bytes in front of an otherwise valid archive.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no signature", std::string(1000, 'x')},
        {"first signature too far in", std::string(0x18001, 'x') + bytes},
        {"cut in the central directory", bytes.substr(0, bytes.find("PK\x01\x02") + 20)},
        {"end record counts more", counted.Build()},
        {"a local header whose data run past the end", tooLong.Build()},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ZipWalkResult result;
        EXPECT_EQ(kZipWalkNotZip, Walk(c.bytes, &sink, &result)) << c.what;
    }
}

TEST(ZipWalk, AStoppingSinkEndsTheWalk) {
    TestZip zip;
    zip.members = {Stored("a.txt", "a"), Stored("b.txt", "b")};
    RecordingSink sink;
    // The first central header is recorded and the second is answered with 0, which has to give a
    // result distinct from a refused archive.
    sink.stopAfter = 1;
    ZipWalkResult result;
    EXPECT_EQ(kZipWalkStopped, Walk(zip.Build(), &sink, &result));
    EXPECT_EQ(1u, sink.centrals.size());
}

}  // namespace
