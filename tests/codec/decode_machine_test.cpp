// The decode machine against memory sources and sinks: bits in both orders
// across block boundaries, decryption block by block, the end-of-run codes,
// the output window's parts and checksum, and matches that wrap the window.
#include "archive/codec/decode_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The fixed seed makes the bytes the same on each run, so a failure can be repeated.
Bytes RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

// Serves its bytes in order. A read either delivers the full count or fails without moving pos_.
// Requests are logged before the checks, so reads lists refused ones too.
class MemorySource : public PackedSource {
public:
    explicit MemorySource(Bytes data) : data_(std::move(data)) {}
    bool ReadPacked(uint8_t* buffer, int32_t count) override {
        reads.push_back(count);
        // A read may end exactly at failAt but not go past it: with failAt 1500, a read of bytes 0
        // to 1023 passes and one of bytes 1024 to 2047 fails.
        if (failAt >= 0 && pos_ + count > static_cast<size_t>(failAt)) return false;
        if (count < 1 || pos_ + count > data_.size()) return false;
        std::memcpy(buffer, data_.data() + pos_, count);
        pos_ += count;
        return true;
    }
    std::vector<int32_t> reads;
    int64_t failAt = -1; // a read reaching this offset fails

private:
    Bytes data_;
    size_t pos_ = 0;
};

// Adds a position-dependent key, so that a block decrypted twice, skipped or
// out of order gives wrong bytes.
class CountingDecryptor : public PackedDecryptor {
public:
    // offset_ runs on across calls, so the result is right only if the blocks arrive once each and
    // in stream order, however they are cut.
    void DecryptPacked(uint8_t* bytes, int32_t count) override {
        blocks.push_back(count);
        for (int32_t i = 0; i < count; ++i) bytes[i] ^= KeyAt(offset_++);
    }
    // Static so that a test can encrypt with the same key: XOR undoes itself. Offsets 0, 1 and 2
    // give 3, 10 and 17; as 7 is odd, the values repeat only after 256 bytes.
    static uint8_t KeyAt(size_t offset) { return static_cast<uint8_t>(offset * 7 + 3); }
    std::vector<int32_t> blocks;

private:
    size_t offset_ = 0;
};

// Collects the output and logs how it was cut into parts. windowBase must point to the machine's
// window before the first write, because the part starts are computed from it.
class MemorySink : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        parts.push_back(count);
        // Offset of the part within the window, reduced to its low 16 bits, so it is the true
        // offset only below 0x10000.
        partStarts.push_back(static_cast<int32_t>((bytes - windowBase) & 0xFFFF));
        // The part is already logged here, so failOnPart counts from 0: with 1, the first part
        // passes and the second and later ones fail. A refused part shows in parts but adds
        // nothing to out.
        if (failOnPart >= 0 && static_cast<int32_t>(parts.size()) > failOnPart) return false;
        out.insert(out.end(), bytes, bytes + count);
        return true;
    }
    void ShowProgress(int64_t done, int64_t total) override { progress.push_back({done, total}); }
    const uint8_t* windowBase = nullptr;
    Bytes out;
    std::vector<int32_t> parts;
    std::vector<int32_t> partStarts;
    std::vector<std::pair<int64_t, int64_t>> progress;
    int failOnPart = -1;
};

// The straightforward bitwise CRC-32 the window's checksum must agree with.
uint32_t BitwiseCrc32(const Bytes& bytes) {
    uint32_t reg = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        reg ^= b;
        for (int i = 0; i < 8; ++i) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    }
    return ~reg;
}

// Reference readers: bit i of the stream is bit (i % 8) of byte i / 8
// (LSB-first) or bit 7 - (i % 8) (MSB-first).
uint32_t ReferenceBits(const Bytes& data, size_t pos, int n, bool msbFirst) {
    // The first bit read becomes the highest bit of an MSB-first value and the lowest of an
    // LSB-first one. For the byte 0xAB and n = 4 that gives 0xA and 0xB.
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        size_t bit = pos + i;
        // Bits past the end read as zero, which is also what PeekBits is expected to give there.
        uint32_t b = bit / 8 < data.size() ? data[bit / 8] : 0;
        b = msbFirst ? (b >> (7 - bit % 8)) & 1 : (b >> (bit % 8)) & 1;
        if (msbFirst)
            value = value << 1 | b;
        else
            value |= b << i;
    }
    return value;
}

// A machine with its window and a sink that knows the window's address. The window must stay
// declared before the machine: members are initialized in that order, and the machine is built
// from the window's pointer.
struct Fixture {
    std::unique_ptr<uint8_t[]> window{new uint8_t[kDecodeWindowSize]()};
    std::unique_ptr<DecodeMachine> m{new DecodeMachine(window.get())};
    MemorySink sink;
    Fixture() { sink.windowBase = window.get(); }
};

// Random peeks, gets, skips and alignments against a reference reader, up to
// the end of the packed data: a get past the end ends with the end code, a
// skip past the peeked bits with kCodecDamaged, at exactly the right bit.
TEST(DecodeMachine, ReadsBitsInBothOrdersUpToTheEnd) {
    // The sizes sit around the 1024-byte read block and also cover no input, less than one 16-bit
    // peek, and several blocks with a short last one.
    const size_t sizes[] = {0, 1, 2, 3, 17, 1023, 1024, 1025, 3001};
    for (size_t size : sizes) {
        for (bool msb : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (msb ? " MSB-first" : " LSB-first"));
            const Bytes data = RandomBytes(size, static_cast<uint32_t>(size));
            const size_t total = size * 8;
            // Odd sizes end with one code and even sizes with the other, so a get past the end is
            // seen to report the code that was set and not a fixed one.
            const int32_t endCode = size % 2 ? kCodecComplete : kCodecDamaged;
            Fixture f;
            MemorySource source(data);
            f.m->BeginInput(&source, static_cast<int64_t>(size));
            if (msb) f.m->UseMsbFirst();
            f.m->SetEndCode(endCode);
            std::mt19937 rng(static_cast<uint32_t>(size) + msb);
            size_t pos = 0;
            bool ended = false;
            while (!ended) {
                // Widths run from 0 to 16 bits; a width of 0 must succeed even at the very end of
                // the data.
                const int n = static_cast<int>(rng() % 17);
                switch (rng() % 5) {
                case 0:
                    ASSERT_EQ(f.m->PeekBits(n), ReferenceBits(data, pos, n, msb)) << "peek at " << pos;
                    break;
                case 1:
                case 2: {
                    uint32_t value = f.m->GetBits(n);
                    // A get is all or nothing: with one byte of input and pos at 5, asking for 4
                    // bits needs 9 of 8, so it returns 0 and ends the run instead of giving the 3
                    // bits left.
                    if (pos + n <= total) {
                        ASSERT_EQ(value, ReferenceBits(data, pos, n, msb)) << "get at " << pos << " n " << n;
                        pos += n;
                    } else {
                        EXPECT_EQ(value, 0u);
                        EXPECT_EQ(f.m->Result(), endCode) << "get at " << pos << " n " << n;
                        ended = true;
                    }
                    break;
                }
                case 3:
                    // The 16-bit peek covers the largest n, so the skip can fail only because the
                    // packed data ends, not because too few bits were peeked.
                    ASSERT_EQ(f.m->PeekBits(16), ReferenceBits(data, pos, 16, msb)) << "peek at " << pos;
                    f.m->SkipBits(n);
                    if (pos + n <= total) {
                        pos += n;
                    } else {
                        EXPECT_EQ(f.m->Result(), kCodecDamaged) << "skip at " << pos << " n " << n;
                        ended = true;
                    }
                    break;
                default:
                    f.m->AlignToByte();
                    // Rounds up to the next byte: 13 becomes 16, and 16 stays 16. The total is a
                    // multiple of 8, so aligning cannot pass the end.
                    pos = (pos + 7) / 8 * 8;
                    break;
                }
                // Checked after each step, so a run that stops too early or goes on too long is
                // caught at the operation that caused it.
                ASSERT_EQ(f.m->Running(), !ended);
            }
            // Every block but the last is a whole kilobyte.
            for (size_t i = 0; i + 1 < source.reads.size(); ++i) EXPECT_EQ(source.reads[i], kPackedBufferSize);
        }
    }
}

TEST(DecodeMachine, DecryptorSeesWholeBlocksOfSixteenExceptTheLast) {
    // 1 and 17 are no multiples of 16, 1024 fills one read block exactly, 1025 leaves a single
    // byte for the second block, and 3000 ends in a partial one.
    for (size_t size : {size_t{1}, size_t{17}, size_t{1024}, size_t{1025}, size_t{3000}}) {
        for (bool msb : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (msb ? " MSB" : " LSB"));
            const Bytes plain = RandomBytes(size, 3);
            Bytes packed = plain;
            for (size_t i = 0; i < size; ++i) packed[i] ^= CountingDecryptor::KeyAt(i);
            Fixture f;
            MemorySource source(packed);
            CountingDecryptor decryptor;
            f.m->BeginInput(&source, static_cast<int64_t>(size));
            if (msb) f.m->UseMsbFirst();
            f.m->SetDecryptor(&decryptor);
            Bytes got;
            // Whole bytes from a byte boundary read the same in both bit orders, so one expected
            // result serves both.
            for (size_t i = 0; i < size; ++i) got.push_back(static_cast<uint8_t>(f.m->GetBits(8)));
            EXPECT_EQ(got, plain);
            ASSERT_FALSE(decryptor.blocks.empty());
            int64_t total = 0;
            // Together with the byte comparison, the sum shows that each packed byte went through
            // the decryptor exactly once.
            for (size_t b = 0; b < decryptor.blocks.size(); ++b) {
                total += decryptor.blocks[b];
                if (b + 1 < decryptor.blocks.size()) {
                    EXPECT_EQ(decryptor.blocks[b] % 16, 0);
                }
            }
            EXPECT_EQ(total, static_cast<int64_t>(size));
            EXPECT_EQ(f.m->PackedRemaining(), 0);
        }
    }
}

TEST(DecodeMachine, PeekPastTheEndGivesZerosAndNeverEnds) {
    for (bool msb : {false, true}) {
        SCOPED_TRACE(msb ? "MSB-first" : "LSB-first");
        Fixture f;
        MemorySource source(Bytes{0xFF, 0xFF});
        f.m->BeginInput(&source, 2);
        if (msb) f.m->UseMsbFirst();
        EXPECT_EQ(f.m->GetBits(12), 0xFFFu);
        // Four real bits are left, all ones. MSB-first they stand at the top of the 16-bit value,
        // LSB-first at the bottom, and zeros fill the other twelve.
        EXPECT_EQ(f.m->PeekBits(16), msb ? 0xF000u : 0x000Fu);
        EXPECT_TRUE(f.m->Running());
        // Skipping exactly the four real bits is allowed; the zeros peeked after them do not count
        // as data.
        f.m->SkipBits(4);
        EXPECT_EQ(f.m->PeekBits(8), 0u);
        EXPECT_TRUE(f.m->Running());
    }
}

TEST(DecodeMachine, EmptyInputPeeksZeros) {
    Fixture f;
    // With a size of 0 the source may be null, and a peek still gives zeros without ending the
    // run.
    f.m->BeginInput(nullptr, 0);
    EXPECT_EQ(f.m->PeekBits(16), 0u);
    EXPECT_TRUE(f.m->Running());
}

TEST(DecodeMachine, RunningOutEndsWithTheEndCodeAndLaterPrimitivesDoNothing) {
    struct Case {
        bool msb;
        int32_t endCode;
    };
    for (Case c : {Case{false, kCodecDamaged}, Case{true, kCodecDamaged}, Case{false, kCodecComplete},
                   Case{true, kCodecComplete}}) {
        SCOPED_TRACE(testing::Message() << c.msb << " " << c.endCode);
        Fixture f;
        MemorySource source(Bytes{0xAB});
        f.m->BeginInput(&source, 1);
        if (c.msb) f.m->UseMsbFirst();
        f.m->SetEndCode(c.endCode);
        EXPECT_EQ(f.m->GetBits(4), c.msb ? 0xAu : 0xBu);
        // Four bits of the byte are left, so asking for five ends the run with the code set above.
        EXPECT_EQ(f.m->GetBits(5), 0u);
        EXPECT_EQ(f.m->Result(), c.endCode);
        // The first code wins; later primitives neither read nor write.
        EXPECT_EQ(f.m->GetBits(4), 0u);
        EXPECT_EQ(f.m->PeekBits(4), 0u);
        f.m->End(kCodecWriteFailed);
        f.m->PutByte('x');
        f.m->CopyMatch(1, 5);
        EXPECT_EQ(f.m->Result(), c.endCode);
        EXPECT_TRUE(f.sink.out.empty());
    }
}

TEST(DecodeMachine, SkipBeyondThePeekedBitsIsDamage) {
    for (bool msb : {false, true}) {
        Fixture f;
        MemorySource source(Bytes{0x12});
        f.m->BeginInput(&source, 1);
        if (msb) f.m->UseMsbFirst();
        f.m->PeekBits(16);
        f.m->SkipBits(8);
        EXPECT_TRUE(f.m->Running());
        // The peek showed 16 bits, but only 8 came from the input. Skipping those is fine; the
        // ninth is zero fill, and consuming it is damage.
        f.m->SkipBits(1);
        EXPECT_EQ(f.m->Result(), kCodecDamaged);
    }
}

TEST(DecodeMachine, FailedReadIsDamageEvenWithAnotherEndCode) {
    Fixture f;
    MemorySource source(RandomBytes(2048, 4));
    // The first block of 1024 bytes ends before this offset and succeeds; the second would end at
    // 2048 and fails.
    source.failAt = 1500;
    f.m->BeginInput(&source, 2048);
    f.m->SetEndCode(kCodecComplete);
    for (int i = 0; i < 1024 && f.m->Running(); ++i) f.m->GetBits(8);
    // All 1024 bytes of the first block have been taken and the run still goes on: the failing
    // read shows only when the next byte is asked for. It must then count as damage, although
    // running out of data is set to mean complete.
    EXPECT_TRUE(f.m->Running());
    f.m->GetBits(8);
    EXPECT_EQ(f.m->Result(), kCodecDamaged);
}

TEST(DecodeMachine, AlignDropsTheRestOfTheByte) {
    for (bool msb : {false, true}) {
        Fixture f;
        MemorySource source(Bytes{0x0F, 0x5A});
        f.m->BeginInput(&source, 2);
        if (msb) f.m->UseMsbFirst();
        f.m->GetBits(3);
        f.m->AlignToByte();
        EXPECT_EQ(f.m->GetBits(8), 0x5Au);
        // The machine is now on a byte boundary at the end of the data, so this align drops
        // nothing and must not end the run.
        f.m->AlignToByte();
        EXPECT_TRUE(f.m->Running());
    }
}

TEST(DecodeMachine, RawPackedBytesBypassTheDecryptor) {
    const Bytes data = RandomBytes(20, 5);
    Fixture f;
    MemorySource source(data);
    CountingDecryptor decryptor;
    f.m->BeginInput(&source, 20);
    f.m->SetDecryptor(&decryptor);
    uint8_t header[12];
    // Raw reads have to come before the first bit read. They take bytes from the front of the
    // packed data and lower what remains: 20 - 12 = 8.
    ASSERT_TRUE(f.m->ReadRawPacked(header, 12));
    EXPECT_EQ(Bytes(header, header + 12), Bytes(data.begin(), data.begin() + 12));
    EXPECT_EQ(f.m->PackedRemaining(), 8);
    EXPECT_TRUE(decryptor.blocks.empty());
    // The decryptor starts with the first byte after the raw ones, so data[12] is paired with key
    // offset 0, not 12.
    EXPECT_EQ(f.m->GetBits(8), static_cast<uint32_t>(data[12] ^ CountingDecryptor::KeyAt(0)));
    uint8_t more[12];
    EXPECT_FALSE(f.m->ReadRawPacked(more, 1)); // bits are buffered now
}

TEST(DecodeMachine, RawPackedReadRefusesMoreThanRemains) {
    Fixture f;
    MemorySource source(RandomBytes(8, 6));
    f.m->BeginInput(&source, 8);
    uint8_t header[12];
    // The request is refused as a whole: the 8 bytes there are not handed out, and the remaining
    // count stays as it was.
    EXPECT_FALSE(f.m->ReadRawPacked(header, 12));
    EXPECT_EQ(f.m->PackedRemaining(), 8);
}

// Stored copies: packed size equal to, one above and one below the size,
// around the block and window boundaries.
TEST(DecodeMachine, StoredEntryEndsExactlyWithItsData) {
    struct Case {
        int64_t size;
        int64_t packed;
        int32_t result;
    };
    // Only a packed size equal to the entry's size completes. One byte more or less is damage,
    // even for an empty entry with one packed byte.
    const Case cases[] = {
        {0, 0, kCodecComplete},         {0, 1, kCodecDamaged},          {1, 1, kCodecComplete},
        {5, 6, kCodecDamaged},          {5, 4, kCodecDamaged},          {1023, 1023, kCodecComplete},
        {1024, 1024, kCodecComplete},   {1024, 1025, kCodecDamaged},    {1024, 1023, kCodecDamaged},
        {1025, 1025, kCodecComplete},   {0x10000, 0x10000, kCodecComplete}, {0x10000, 0x10001, kCodecDamaged},
        {200000, 200000, kCodecComplete}, {200000, 199999, kCodecDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " packed " << c.packed);
        const Bytes data = RandomBytes(static_cast<size_t>(c.packed), 7);
        Fixture f;
        MemorySource source(data);
        f.m->BeginInput(&source, c.packed);
        f.m->CopyStored(c.size, &f.sink);
        EXPECT_EQ(f.m->Result(), c.result);
        // A run that ends as damaged is judged by its code alone; the bytes, checksum and flushed
        // count are compared only for complete ones.
        if (c.result == kCodecComplete) {
            EXPECT_EQ(f.sink.out, data);
            EXPECT_EQ(f.m->crc.Get(), BitwiseCrc32(data));
            EXPECT_TRUE(f.m->OutputComplete());
            EXPECT_EQ(f.m->BytesFlushed(), c.size);
        }
    }
}

TEST(DecodeMachine, StoredCopyWithoutChecksumGivesTheBytesAndLeavesTheCrcAtItsStart) {
    const Bytes data = RandomBytes(200000, 9);
    Fixture f;
    MemorySource source(data);
    f.m->BeginInput(&source, static_cast<int64_t>(data.size()));
    f.m->CopyStored(static_cast<int64_t>(data.size()), &f.sink, false);
    EXPECT_EQ(f.m->Result(), kCodecComplete);
    EXPECT_EQ(f.sink.out, data);
    // A Crc32 that was begun but given no bytes serves as the expected value, so the test does not
    // depend on what that start value is.
    Crc32 begun;
    begun.Begin();
    EXPECT_EQ(f.m->crc.Get(), begun.Get());
    // The next output is checksummed again.
    MemorySource again(data);
    f.m->BeginInput(&again, static_cast<int64_t>(data.size()));
    // The sink still holds the first copy and now gets a second one behind it, so only the
    // checksum is compared here.
    f.m->CopyStored(static_cast<int64_t>(data.size()), &f.sink);
    EXPECT_EQ(f.m->crc.Get(), BitwiseCrc32(data));
}

TEST(DecodeMachine, EmptyOutputEndsAtOnce) {
    struct Case {
        bool finish;
        bool check;
        int64_t packed;
        int32_t result;
    };
    // With the check, up to 8 packed bits may be left over (the padding of
    // a last byte); 9 or more are damage.
    const Case cases[] = {
        {true, true, 0, kCodecComplete},   {true, true, 1, kCodecComplete}, {true, true, 2, kCodecDamaged},
        {true, false, 5, kCodecOutputDone}, {false, true, 5, kCodecRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finish << c.check << " packed " << c.packed);
        Fixture f;
        MemorySource source(RandomBytes(static_cast<size_t>(c.packed), 8));
        f.m->BeginInput(&source, c.packed);
        f.m->BeginOutput(0, c.finish, c.check, 0, &f.sink);
        EXPECT_EQ(f.m->Result(), c.result);
        EXPECT_TRUE(f.m->OutputComplete());
    }
}

TEST(DecodeMachine, CompleteOutputChecksTheRestOfThePackedData) {
    // The output completes after the 4th byte; then `left` bits remain.
    struct Case {
        int leftBits;
        int32_t result;
    };
    for (Case c : {Case{0, kCodecComplete}, Case{3, kCodecComplete}, Case{8, kCodecComplete},
                   Case{9, kCodecDamaged}, Case{16, kCodecDamaged}}) {
        SCOPED_TRACE(c.leftBits);
        Fixture f;
        // The input is rounded up to whole bytes and the surplus is read off first. For 3 left
        // bits: 35 bits need 5 bytes, 40 - 35 = 5 bits are dropped, the four output bytes take 32,
        // and 3 remain. The outer % 8 turns a surplus of 8 into 0 when the bits already fill whole
        // bytes.
        const int64_t packedBits = 32 + c.leftBits;
        MemorySource source(RandomBytes(static_cast<size_t>((packedBits + 7) / 8), 9));
        f.m->BeginInput(&source, (packedBits + 7) / 8);
        f.m->BeginOutput(4, true, true, 0, &f.sink);
        // Read past the padding so that exactly leftBits remain at the end.
        f.m->GetBits(static_cast<int>((8 - packedBits % 8) % 8));
        // The fourth PutByte completes the output and so triggers the check of what is left; the
        // gets before it must not run out.
        for (int i = 0; i < 4; ++i) f.m->PutByte(static_cast<uint8_t>(f.m->GetBits(8)));
        EXPECT_EQ(f.m->Result(), c.result);
    }
}

TEST(DecodeMachine, MoreOutputThanExpectedIsDamage) {
    for (bool finish : {false, true}) {
        Fixture f;
        f.m->BeginInput(nullptr, 0);
        f.m->BeginOutput(3, finish, false, 0, &f.sink);
        const uint8_t bytes[4] = {1, 2, 3, 4};
        // All four bytes come in one call, so the output passes its end within a single write.
        // That must give damage even with finish set, not a normal end after the third byte.
        f.m->WriteWindow(bytes, 4);
        EXPECT_EQ(f.m->Result(), kCodecDamaged);
    }
}

TEST(DecodeMachine, WithoutFinishTheRunGoesOnUntilAByteTooMany) {
    Fixture f;
    f.m->BeginInput(nullptr, 0);
    f.m->BeginOutput(3, false, true, 0, &f.sink);
    for (uint8_t b : {1, 2, 3}) f.m->PutByte(b);
    EXPECT_TRUE(f.m->Running());
    EXPECT_TRUE(f.m->OutputComplete());
    // The third byte reaches the expected size, so everything is already in the sink although the
    // run has not ended.
    EXPECT_EQ(f.sink.out, (Bytes{1, 2, 3}));
    f.m->PutByte(4);
    EXPECT_EQ(f.m->Result(), kCodecDamaged);
}

// A size so large that the end of the output lies beyond any 64-bit
// position (a damaged header) is refused, whatever the start position.
TEST(DecodeMachine, SizeBeyondAnyOutputPositionIsDamage) {
    struct Case {
        int32_t start;
        int64_t size;
        int32_t result;
    };
    // The limit is start + size <= INT64_MAX. With start 0xFFFF, a size of INT64_MAX - 0xFFFF
    // lands exactly on it, and one more goes over.
    const Case cases[] = {
        {0, INT64_MAX, kCodecRunning},
        {1, INT64_MAX, kCodecDamaged},
        {0xFFFF, INT64_MAX - 0xFFFF, kCodecRunning},
        {0xFFFF, INT64_MAX - 0xFFFE, kCodecDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Fixture f;
        f.m->BeginInput(nullptr, 0);
        f.m->BeginOutput(c.size, false, false, c.start, &f.sink);
        EXPECT_EQ(f.m->Result(), c.result);
        // A byte written afterwards must change neither state: the refused run keeps its code, and
        // the accepted one is still far from its end.
        f.m->PutByte(1);
        EXPECT_EQ(f.m->Result(), c.result);
    }
}

TEST(DecodeMachine, FinishWithoutCheckEndsWithOutputDone) {
    Fixture f;
    MemorySource source(RandomBytes(100, 10));
    f.m->BeginInput(&source, 100);
    f.m->BeginOutput(2, true, false, 0, &f.sink);
    f.m->PutByte(7);
    EXPECT_TRUE(f.m->Running());
    f.m->PutByte(8);
    // Nearly all of the 100 packed bytes are unread, but without the check that is no damage; the
    // code only says that the output is done.
    EXPECT_EQ(f.m->Result(), kCodecOutputDone);
    EXPECT_EQ(f.sink.out, (Bytes{7, 8}));
}

TEST(DecodeMachine, FailedWriteEndsWithWriteFailed) {
    Fixture f;
    // 0x18000 bytes need more than one part. The sink takes the first, of 0x10000 bytes, and
    // refuses the second, so out keeps exactly the first.
    f.sink.failOnPart = 1;
    MemorySource source(RandomBytes(0x18000, 11));
    f.m->BeginInput(&source, 0x18000);
    f.m->CopyStored(0x18000, &f.sink);
    EXPECT_EQ(f.m->Result(), kCodecWriteFailed);
    EXPECT_EQ(f.sink.out.size(), 0x10000u);
}

TEST(DecodeMachine, CopyMatchOfDistanceOneRepeatsTheByte) {
    Fixture f;
    f.m->BeginInput(nullptr, 0);
    f.m->BeginOutput(11, true, false, 0, &f.sink);
    f.m->PutByte('a');
    // Only one byte exists when the match starts. Each further byte is read from the one just
    // written, and 1 + 10 reaches the expected 11, which ends the run.
    f.m->CopyMatch(1, 10);
    EXPECT_EQ(f.m->Result(), kCodecOutputDone);
    EXPECT_EQ(f.sink.out, Bytes(11, 'a'));
}

TEST(DecodeMachine, OverlappingMatchRepeatsItsPattern) {
    Fixture f;
    f.m->BeginInput(nullptr, 0);
    f.m->BeginOutput(9, false, false, 0, &f.sink);
    f.m->PutByte('x');
    f.m->PutByte('y');
    f.m->PutByte('z');
    // The length is greater than the distance, so the second half of the copy reads bytes the
    // first half has just written. A block copy that read its source beforehand would not give the
    // repeated pattern.
    f.m->CopyMatch(3, 6);
    EXPECT_EQ(std::string(f.sink.out.begin(), f.sink.out.end()), "xyzxyzxyz");
}

TEST(DecodeMachine, MatchAcrossTheWindowEndTakesTheRestFromTheStart) {
    Fixture f;
    f.m->BeginInput(nullptr, 0);
    // 5 bytes past the window's end plus a match of 5 make up the 10 extra, so the output
    // completes and all of it reaches the sink.
    const int64_t size = kDecodeWindowSize + 10;
    f.m->BeginOutput(size, false, false, 0, &f.sink);
    Bytes expected;
    for (int32_t i = 0; i < kDecodeWindowSize + 5; ++i) {
        // i * 13 alone would repeat every 256 bytes; adding i >> 8 makes neighbouring stretches
        // differ, so a match read from the wrong place shows up.
        uint8_t b = static_cast<uint8_t>(i * 13 + (i >> 8));
        f.m->PutByte(b);
        expected.push_back(b);
    }
    // The write position is 5: a distance of 8 starts 3 bytes before the end.
    f.m->CopyMatch(8, 5);
    // The size grows with each push, so the index moves forward as the match does.
    for (int i = 0; i < 5; ++i) expected.push_back(expected[expected.size() - 8]);
    EXPECT_TRUE(f.m->Running());
    EXPECT_EQ(f.sink.out, expected);
    EXPECT_EQ(f.m->crc.Get(), BitwiseCrc32(expected));
}

TEST(DecodeMachine, MatchDistanceOutsideTheWindowIsDamage) {
    // A distance of 0 would name the byte about to be written, and one above the window size names
    // a byte already overwritten.
    for (uint32_t distance : {0u, static_cast<uint32_t>(kDecodeWindowSize) + 1}) {
        Fixture f;
        f.m->BeginInput(nullptr, 0);
        f.m->BeginOutput(100, false, false, 0, &f.sink);
        f.m->PutByte(1);
        f.m->CopyMatch(distance, 3);
        EXPECT_EQ(f.m->Result(), kCodecDamaged) << distance;
    }
}

// A larger window reaches farther back: every distance up to its size
// copies the byte written that far back (across the window's end too), one
// more is damage. Sizes that are no power of two up to 1 MB take no output.
TEST(DecodeMachine, WindowSizeBoundsTheMatchDistance) {
    struct Case {
        int32_t windowSize;
        uint32_t distance;
        int32_t result;
    };
    // The first seven cases test the limit at three sizes. In the last two the window itself is
    // refused, as 0x30000 is no power of two and the other is twice the maximum, so even distance
    // 1 ends with the write failure.
    const Case kCases[] = {
        {kDecodeWindowSize, kDecodeWindowSize, kCodecRunning},
        {kDecodeWindowSize, kDecodeWindowSize + 1, kCodecDamaged},
        {0x40000, 0x40000, kCodecRunning},
        {0x40000, 0x40001, kCodecDamaged},
        {kDecodeMaxWindowSize, 0x12345, kCodecRunning},
        {kDecodeMaxWindowSize, kDecodeMaxWindowSize, kCodecRunning},
        {kDecodeMaxWindowSize, kDecodeMaxWindowSize + 1, kCodecDamaged},
        {0x30000, 1, kCodecWriteFailed},
        {kDecodeMaxWindowSize * 2, 1, kCodecWriteFailed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.windowSize << " " << c.distance);
        std::unique_ptr<uint8_t[]> window(new uint8_t[static_cast<size_t>(c.windowSize)]());
        std::unique_ptr<DecodeMachine> m(new DecodeMachine(window.get(), c.windowSize));
        MemorySink sink;
        sink.windowBase = window.get();
        m->BeginInput(nullptr, 0);
        // Start near the window's end so the output wraps to its start.
        const int64_t written = static_cast<int64_t>(c.distance) + 100;
        m->BeginOutput(written + 7, false, false, c.windowSize - 50, &sink);
        Bytes expected;
        // Stops as soon as the machine has ended, which keeps the refused window sizes from
        // looping through writes that do nothing.
        for (int64_t i = 0; i < written && m->Running(); ++i) {
            uint8_t b = static_cast<uint8_t>(i * 7 + (i >> 9));
            m->PutByte(b);
            expected.push_back(b);
        }
        m->CopyMatch(c.distance, 7);
        EXPECT_EQ(c.result, m->Result());
        // The refused cases are settled by their code; only a run still going has output to
        // compare.
        if (c.result != kCodecRunning) continue;
        for (int i = 0; i < 7; ++i) expected.push_back(expected[expected.size() - c.distance]);
        EXPECT_TRUE(m->OutputComplete());
        EXPECT_EQ(sink.out, expected);
    }
}

TEST(DecodeMachine, MatchBeforeTheOutputStartCopiesWindowContents) {
    Fixture f;
    f.m->ClearWindow();
    f.m->BeginInput(nullptr, 0);
    f.m->BeginOutput(4, false, false, 0, &f.sink);
    f.m->PutByte(9);
    // Only one byte has been written, so this distance reaches back before the start of the output
    // and around into the window's far end. That is allowed, and copies whatever the window holds,
    // here the zeros from ClearWindow.
    f.m->CopyMatch(0x2000, 3);
    EXPECT_EQ(f.sink.out, (Bytes{9, 0, 0, 0}));
}

TEST(DecodeMachine, SolidOutputGoesOnWithThePreviousHistory) {
    Fixture f;
    f.m->BeginInput(nullptr, 0);
    f.m->BeginOutput(3, true, false, 0, nullptr); // no sink: the bytes only fill the window
    for (uint8_t b : {'a', 'b', 'c'}) f.m->PutByte(b);
    EXPECT_EQ(f.m->Result(), kCodecOutputDone);
    EXPECT_EQ(f.m->crc.Get(), BitwiseCrc32(Bytes{'a', 'b', 'c'}));
    f.m->BeginInput(nullptr, 0);
    // Start 3 puts the new output right behind "abc" in the same window, which is not cleared in
    // between, so a distance of 3 reaches the previous entry's bytes.
    f.m->BeginOutput(4, true, false, 3, &f.sink);
    f.m->CopyMatch(3, 3);
    f.m->PutByte('d');
    EXPECT_EQ(f.m->Result(), kCodecOutputDone);
    EXPECT_EQ(std::string(f.sink.out.begin(), f.sink.out.end()), "abcd");
    EXPECT_EQ(f.sink.partStarts, std::vector<int32_t>{3});
    // The checksum begins anew with each output: it covers the four bytes of the second one, not
    // the three written before.
    EXPECT_EQ(f.m->crc.Get(), BitwiseCrc32(Bytes{'a', 'b', 'c', 'd'}));
}

// 200 KB through literals, copied runs and matches of every distance class:
// parts never exceed 0x10000 bytes nor cross the window's end, and the
// checksum covers exactly the bytes written.
TEST(DecodeMachine, LongOutputFlowsThroughTheWindowInParts) {
    // The second start lies 16 bytes below 0x10000, so the output soon meets that boundary instead
    // of beginning with a full part.
    for (int32_t start : {0, 0xFFF0}) {
        SCOPED_TRACE(start);
        Fixture f;
        f.m->BeginInput(nullptr, 0);
        const int64_t size = 200 * 1024;
        f.m->BeginOutput(size, true, false, start, &f.sink);
        Bytes expected;
        std::mt19937 rng(12);
        while (f.m->Running()) {
            // Runs and matches are cut to what is left, because a single byte too many would turn
            // the expected end into damage.
            int64_t left = size - static_cast<int64_t>(expected.size());
            uint32_t kind = rng() % 3;
            // The first step has to be a literal: a match needs bytes to copy from.
            if (kind == 0 || expected.empty()) {
                uint8_t b = static_cast<uint8_t>(rng());
                f.m->PutByte(b);
                expected.push_back(b);
            } else if (kind == 1) {
                // The order in which the two rng() arguments are evaluated is up to the compiler,
                // so the sequence can differ between builds. The test still holds, because
                // expected follows whatever was drawn.
                Bytes run = RandomBytes(1 + rng() % 3000, rng());
                if (static_cast<int64_t>(run.size()) > left) run.resize(static_cast<size_t>(left));
                f.m->WriteWindow(run.data(), static_cast<int32_t>(run.size()));
                expected.insert(expected.end(), run.begin(), run.end());
            } else {
                // Matches stay within the bytes produced so far and at most 0x10000 back, so
                // expected can be indexed without reaching before its start.
                uint32_t most = expected.size() < 0x10000 ? static_cast<uint32_t>(expected.size()) : 0x10000;
                // Half of the draws take distances of 1 to 8, which overlap with most of the
                // lengths from 3 to 302; the others range over the whole history.
                uint32_t distance = rng() % 2 ? 1 + rng() % 8 : 1 + rng() % most;
                if (distance > most) distance = most;
                uint32_t length = 3 + rng() % 300;
                if (length > left) length = static_cast<uint32_t>(left);
                f.m->CopyMatch(distance, length);
                for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
            }
        }
        EXPECT_EQ(f.m->Result(), kCodecOutputDone);
        ASSERT_EQ(f.sink.out.size(), expected.size());
        EXPECT_TRUE(f.sink.out == expected);
        EXPECT_EQ(f.m->crc.Get(), BitwiseCrc32(expected));
        // 204800 bytes in parts of at most 65536 need at least four, since three hold only 196608.
        EXPECT_GE(f.sink.parts.size(), 4u);
        int64_t total = 0;
        for (size_t i = 0; i < f.sink.parts.size(); ++i) {
            EXPECT_LE(f.sink.parts[i], 0x10000);
            EXPECT_LE(f.sink.partStarts[i] + f.sink.parts[i], kDecodeWindowSize);
            total += f.sink.parts[i];
            // Progress is reported once per part, with the sum of the bytes delivered up to and
            // including it.
            EXPECT_EQ(f.sink.progress[i].first, total);
            EXPECT_EQ(f.sink.progress[i].second, size);
        }
        EXPECT_EQ(f.sink.partStarts[0], start);
        EXPECT_EQ(total, size);
    }
}

TEST(DecodeMachine, BufferedBytesGoStraightToTheWindow) {
    const Bytes data = RandomBytes(40, 13);
    Fixture f;
    MemorySource source(data);
    f.m->BeginInput(&source, 40);
    f.m->BeginOutput(38, true, true, 0, &f.sink);
    EXPECT_EQ(f.m->CopyBufferedBytes(100), 0); // nothing buffered yet
    // The first get fills the buffer and takes the low three bits, as the default order is
    // LSB-first. It also leaves the position inside byte 0, so the next copy moves nothing.
    EXPECT_EQ(f.m->GetBits(3), data[0] & 7u);
    EXPECT_EQ(f.m->CopyBufferedBytes(100), 0); // not on a byte boundary
    f.m->AlignToByte();
    EXPECT_EQ(f.m->CopyBufferedBytes(10), 10);
    // Aligning dropped byte 0 and 10 bytes followed, so 40 - 1 - 10 = 29 are buffered. The return
    // value counts them all, although the last one exceeds the expected output.
    EXPECT_EQ(f.m->CopyBufferedBytes(100), 29); // all that is left
    // 39 bytes for 38 expected: one too many.
    EXPECT_EQ(f.m->Result(), kCodecDamaged);
    // The sink gets the 38 expected bytes, data[1] to data[38]; the surplus data[39] is not
    // delivered.
    EXPECT_EQ(f.sink.out, Bytes(data.begin() + 1, data.begin() + 39));
}

} // namespace
