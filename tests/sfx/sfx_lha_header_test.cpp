// The LHA self-extractor's header reader and scan over memory: the header
// levels and their names, the data CRC a level 0 header may lack, a
// nameless -lhd- member named by its path, the first "!" member skipped,
// the 0 byte and the Ctrl-Z that end an archive, the 512-byte boundaries of
// the first 64 KB, the integrity word, and the lying sizes and header
// lengths that end as damage instead of a walk that never ends or a read
// past the header buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"
#include "sfx/lha/sfx_lha_header.h"
#include "tests/sfx/sfx_test_bytes.h"

namespace {

using sfx_test::Bytes;
using sfx_test::Put16;
using sfx_test::Put32;
using sfx_test::PutText;

// A level 0 header; withCrc false leaves the data CRC out (HS - N = 20).
Bytes Level0(const std::string& name, const std::string& data, bool withCrc = true, uint32_t packed = ~0u) {
    Bytes rest;
    PutText(rest, "-lh0-");
    Put32(rest, packed == ~0u ? static_cast<uint32_t>(data.size()) : packed);
    Put32(rest, static_cast<uint32_t>(data.size()));
    Put32(rest, 0x5A216000u);
    rest.push_back(0x20);
    rest.push_back(0);
    rest.push_back(static_cast<uint8_t>(name.size()));
    PutText(rest, name);
    if (withCrc) Put16(rest, UpdateCrc16(0, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    uint32_t sum = 0;
    for (uint8_t c : rest) sum += c;
    Bytes out{static_cast<uint8_t>(rest.size()), static_cast<uint8_t>(sum)};
    out.insert(out.end(), rest.begin(), rest.end());
    PutText(out, data);
    return out;
}

// A level 2 header with a common header, the given extended headers and
// `pad` unknown bytes to make it long.
Bytes Level2(const std::string& method, const std::string& name, const std::string& dir, int32_t pad = 0) {
    Bytes h;
    Put16(h, 0);
    PutText(h, method);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 1735732800u);
    h.push_back(0x20);
    h.push_back(2);
    Put16(h, 0);
    h.push_back('U');
    auto ext = [&h](uint8_t type, const std::string& data) {
        Put16(h, static_cast<uint32_t>(data.size() + 3));
        h.push_back(type);
        PutText(h, data);
    };
    ext(0x00, std::string(2, '\0'));
    if (!name.empty()) ext(0x01, name);
    if (!dir.empty()) ext(0x02, dir);
    if (pad > 0) ext(0x7E, std::string(static_cast<size_t>(pad), 'p'));
    Put16(h, 0);
    WriteLe16(h.data(), static_cast<uint32_t>(h.size()));
    WriteLe16(h.data() + 27, UpdateCrc16(0, h.data(), h.size()));
    return h;
}

Bytes Archive(std::initializer_list<Bytes> members) {
    Bytes out;
    for (const Bytes& m : members) out.insert(out.end(), m.begin(), m.end());
    out.push_back(0);
    return out;
}

SfxLhaStatus ReadFirst(const Bytes& bytes, SfxLhaHeader* header, Bytes& buffer) {
    SfxMemoryReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
    return ReadLhaHeader(reader, buffer.data(), header);
}

std::string Text(const uint8_t* bytes, int32_t length) {
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

TEST(SfxLhaHeader, ReadsEachLevelAndItsName) {
    Bytes buffer(kSfxLhaHeaderBuffer);
    SfxLhaHeader h;
    ASSERT_EQ(ReadFirst(Archive({Level0("DIR\\A.TXT", "abc")}), &h, buffer), kSfxLhaOk);
    EXPECT_EQ(Text(h.dir, h.dirLength), "DIR\\");
    EXPECT_EQ(Text(h.name, h.nameLength), "A.TXT");
    EXPECT_EQ(h.dataCrc, 0x9738);
    EXPECT_EQ(h.headerLength, 22 + 9 + 2);
    // Without the CRC field the member is extracted unchecked.
    ASSERT_EQ(ReadFirst(Archive({Level0("A.TXT", "abc", false)}), &h, buffer), kSfxLhaOk);
    EXPECT_EQ(h.dataCrc, kSfxLhaNoCrc);
    // A nameless -lhd- member with the path A\B\ is the directory A\B.
    ASSERT_EQ(ReadFirst(Archive({Level2("-lhd-", "", "A\xff" "B\xff")}), &h, buffer), kSfxLhaOk);
    EXPECT_TRUE(IsLhaDirectory(h));
    EXPECT_EQ(Text(h.dir, h.dirLength), "A\xff");
    EXPECT_EQ(Text(h.name, h.nameLength), "B");
    EXPECT_TRUE(h.hasUnixTime);
    // A link is a file, not a directory.
    ASSERT_EQ(ReadFirst(Archive({Level2("-lhd-", "a|b", "")}), &h, buffer), kSfxLhaOk);
    EXPECT_FALSE(IsLhaDirectory(h));
    EXPECT_TRUE(IsLhaLink(h));
}

TEST(SfxLhaHeader, LyingHeadersAreDamageNotOverruns) {
    Bytes buffer(kSfxLhaHeaderBuffer);
    SfxLhaHeader h;
    // The longest level 2 header is read whole.
    Bytes longest = Level2("-lh0-", "long.txt", "", 0xFFFF - 24 - 5 - 11 - 3 - 2);
    ASSERT_EQ(longest.size(), 0xFFFFu);
    ASSERT_EQ(ReadFirst(Archive({longest}), &h, buffer), kSfxLhaOk);
    EXPECT_EQ(h.headerLength, 0xFFFF);
    // A changed byte fails the common header's CRC; an empty name is damage.
    longest[300] ^= 1;
    EXPECT_EQ(ReadFirst(Archive({longest}), &h, buffer), kSfxLhaDamaged);
    EXPECT_EQ(ReadFirst(Archive({Level0("", "abc")}), &h, buffer), kSfxLhaDamaged);
    // A negative packed size never makes a step.
    Bytes negative = Archive({Level0("A.TXT", "abc", true, 0xFFFFFFF0u)});
    SfxMemoryReader reader(negative.data(), static_cast<int64_t>(negative.size()));
    ASSERT_EQ(ReadLhaHeader(reader, buffer.data(), &h), kSfxLhaOk);
    int64_t next = 0;
    EXPECT_FALSE(NextLhaMember(reader, 0, h, &next));
}

TEST(SfxLhaHeader, ArchiveEndsAtZeroAndCtrlZ) {
    Bytes buffer(kSfxLhaHeaderBuffer);
    SfxLhaHeader h;
    Bytes zero(40, 0);
    EXPECT_EQ(ReadFirst(zero, &h, buffer), kSfxLhaEnd);
    Bytes ctrlZ(40, 0xEE);
    ctrlZ[0] = 0x1A;
    EXPECT_EQ(ReadFirst(ctrlZ, &h, buffer), kSfxLhaEnd);
}

struct ScanCase {
    const char* what;
    int32_t before;       // bytes in front of the archive
    bool bang;            // a first member named "!"
    SfxLhaStatus status;
    int64_t start;        // -1: behind the "!" member
};

TEST(SfxLhaHeader, ScanFindsHeadersOnBoundariesOfTheFirst64K) {
    const ScanCase cases[] = {
        {"at the start", 0, false, kSfxLhaOk, 0},
        {"on a boundary", 1024, false, kSfxLhaOk, 1024},
        {"off a boundary", 1000, false, kSfxLhaNoArchive, 0},
        {"the last boundary", 0x10000, false, kSfxLhaOk, 0x10000},
        {"beyond 64 KB", 0x10200, false, kSfxLhaNoArchive, 0},
        {"a first bang skipped", 512, true, kSfxLhaOk, -1},
    };
    Bytes buffer(kSfxLhaHeaderBuffer);
    for (const ScanCase& c : cases) {
        const Bytes bang = Level0("!", "bang");
        Bytes file(static_cast<size_t>(c.before), 0x01);
        if (c.bang) file.insert(file.end(), bang.begin(), bang.end());
        const Bytes members = Level0("A.TXT", "abc");
        file.insert(file.end(), members.begin(), members.end());
        // No closing 0: the file's last byte is no empty archive.
        SfxMemoryReader reader(file.data(), static_cast<int64_t>(file.size()));
        SfxLhaStart start;
        const uint32_t word = ComputeCrc32(file.data(), static_cast<size_t>(c.before));
        EXPECT_EQ(FindLhaArchive(reader, buffer.data(), true, word, &start), c.status) << c.what;
        if (c.status != kSfxLhaOk) continue;
        const int64_t expected = c.start >= 0 ? c.start : c.before + static_cast<int64_t>(bang.size());
        EXPECT_EQ(start.start, expected) << c.what;
        EXPECT_EQ(reader.Position(), expected) << c.what;
    }
}

TEST(SfxLhaHeader, ScanChecksTheIntegrityWordAndFindsAnEmptyArchive) {
    Bytes buffer(kSfxLhaHeaderBuffer);
    Bytes file(512, 0x01);
    const Bytes member = Level0("A.TXT", "abc");
    file.insert(file.end(), member.begin(), member.end());
    SfxMemoryReader reader(file.data(), static_cast<int64_t>(file.size()));
    SfxLhaStart start;
    EXPECT_EQ(FindLhaArchive(reader, buffer.data(), true, ComputeCrc32(file.data(), 511), &start), kSfxLhaStubDamaged);
    // A stub followed by the 0 of an empty archive.
    Bytes empty(700, 0x01);
    empty.back() = 0;
    SfxMemoryReader emptyReader(empty.data(), static_cast<int64_t>(empty.size()));
    EXPECT_EQ(FindLhaArchive(emptyReader, buffer.data(), true, ComputeCrc32(empty.data(), 699), &start), kSfxLhaOk);
    EXPECT_TRUE(start.empty);
}

}  // namespace
