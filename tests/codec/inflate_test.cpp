// Inflate against hand-made deflate streams: every block type, the damaged
// forms the decoder must refuse, and the rule that the packed data end with
// the last block. Streams come from a small bit writer so that each case
// shows exactly the bits it is about.
#include "archive/codec/deflate/inflate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/codec/deflate/deflate_tables.h"
#include "tests/codec/support/memory_streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs bits into bytes from the lowest bit up, as deflate does. Plain numbers and Huffman codes
// enter in opposite bit orders, so callers must choose between Bits and Code for each field.
class BitWriter {
public:
    // value's low n bits (up to 64), least significant first.
    void Bits(uint64_t value, int n) {
        for (int i = 0; i < n; ++i) PutBit(static_cast<uint32_t>(value >> i) & 1);
    }
    // A Huffman code: most significant bit first.
    void Code(uint32_t code, int length) {
        // The code 110 is put as 1, 1, 0 and ends up as 0x03 in an empty byte, since the first bit
        // put takes the lowest place.
        for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
    }
    void Align() {
        while (bitCount_ % 8 != 0) PutBit(0);
    }
    void Byte(uint8_t byte) { Bits(byte, 8); }
    // Returns a copy and leaves the writer as it was. The unused high bits of the last byte are 0.
    Bytes Take() const { return bytes_; }

private:
    void PutBit(uint32_t bit) {
        // A new byte is opened only when a bit needs it, so a stream that ends on a byte boundary
        // has no empty byte after it.
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<uint8_t>(bit << (bitCount_ % 8));
        ++bitCount_;
    }
    Bytes bytes_;
    size_t bitCount_ = 0;
};

// Canonical codes of a set of code lengths, as a deflate encoder assigns them.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
    int counts[17] = {};
    for (int length : lengths) ++counts[length];
    // Symbols without a code must not count, or the first code of length 1 would not start at 0.
    counts[0] = 0;
    uint32_t next[17] = {};
    // The first code of a length follows the last one of the length before, with a 0 appended.
    // Lengths {1, 2, 2} give next[1] = 0 and next[2] = (0 + 1) << 1 = 2, so the codes are 0, 10
    // and 11.
    for (int bits = 1; bits <= 16; ++bits) next[bits] = (next[bits - 1] + counts[bits - 1]) << 1;
    std::vector<uint32_t> codes(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i] != 0) codes[i] = next[lengths[i]]++;
    }
    return codes;
}

// A literal/length and a distance code, with the writers of their symbols.
struct Codes {
    // Lengths are indexed by symbol, and 0 means no code. The code vectors are filled on first use
    // and rebuilt only when their size differs from that of the lengths, so the lengths must be
    // final before the first symbol is written.
    std::vector<int> literalLengths;
    std::vector<int> distanceLengths;
    mutable std::vector<uint32_t> literalCodes;
    mutable std::vector<uint32_t> distanceCodes;

    void Symbol(BitWriter& w, int symbol) const {
        if (literalCodes.size() != literalLengths.size()) literalCodes = CanonicalCodes(literalLengths);
        // Writing a symbol of length 0 would put no bits at all, so callers use only symbols that
        // have a code; a symbol beyond the set throws from at().
        w.Code(literalCodes.at(symbol), literalLengths.at(symbol));
    }
    void DistanceSymbol(BitWriter& w, int symbol) const {
        if (distanceCodes.size() != distanceLengths.size()) distanceCodes = CanonicalCodes(distanceLengths);
        w.Code(distanceCodes.at(symbol), distanceLengths.at(symbol));
    }
    void Literals(BitWriter& w, const std::string& text) const {
        // The unsigned loop variable keeps bytes from 0x80 up as symbols 128 to 255 instead of
        // negative indexes.
        for (unsigned char c : text) Symbol(w, c);
    }
    // A match written from the RFC 1951 ranges (found by search here so
    // that the decoder's own maps are not used to make its input).
    void Match(BitWriter& w, int length, int distance) const {
        static const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        // Searching from the top finds the last base that does not exceed the length, so 258 takes
        // code 28 with no extra bits and 257 takes code 27 with 30 in its extra bits. The length
        // must be at least 3, or the search would leave the table.
        int code = 28;
        while (kLengthBase[code] > length) --code;
        Symbol(w, 257 + code);
        w.Bits(length - kLengthBase[code], kLengthExtra[code]);
        int dcode = 0;
        int base = 1;
        // Walks the distance codes in order, with base as the first distance of code c. The first
        // four codes cover one distance each, and after them the extra bits grow by one with every
        // second code. Distance 9 passes the ranges 1, 2, 3, 4, 5-6 and 7-8 and stops at code 6,
        // which covers 9 to 12, with offset 0 in 2 extra bits.
        for (int c = 0;; ++c) {
            const int extra = c < 4 ? 0 : c / 2 - 1;
            if (distance < base + (1 << extra)) {
                dcode = c;
                DistanceSymbol(w, dcode);
                w.Bits(distance - base, extra);
                return;
            }
            base += 1 << extra;
        }
    }
    void End(BitWriter& w) const { Symbol(w, 256); }
};

// The sets include literal/length codes 286 and 287 and distance codes 30 and 31. They own bit
// patterns though they stand for no length or distance, and tests can write them on purpose.
Codes FixedCodes() {
    Codes codes;
    for (int s = 0; s < 288; ++s) codes.literalLengths.push_back(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
    codes.distanceLengths.assign(32, 5);
    return codes;
}

// Header of a dynamic block that sends every length as a plain 4-bit
// code-length code (all sixteen of them have length 4: a complete code).
void DynamicHeaderPlain(BitWriter& w, bool last, const Codes& codes) {
    w.Bits(last ? 1 : 0, 1);
    w.Bits(2, 2);
    // The field holds the count less 257, so the literal set must have 257 to 288 entries; the
    // distance count less one in the next field allows 1 to 32.
    w.Bits(static_cast<uint32_t>(codes.literalLengths.size() - 257), 5);
    w.Bits(static_cast<uint32_t>(codes.distanceLengths.size() - 1), 5);
    // Sends all 19 code-length lengths, because the last one in the transmission order belongs to
    // length 15.
    w.Bits(19 - 4, 4);
    // Order 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15.
    for (int i = 0; i < 19; ++i) w.Bits(i < 3 ? 0 : 4, 3);
    // With sixteen codes of equal length the canonical code of each symbol is its own number, so a
    // length can be written directly as its code.
    for (int length : codes.literalLengths) w.Code(static_cast<uint32_t>(length), 4);
    for (int length : codes.distanceLengths) w.Code(static_cast<uint32_t>(length), 4);
}

// Literals a-g, end of block and lengths 3-9: 7 + 1 + 7 codes of length 4
// leave room for exactly one more 4-bit code (given to extraSymbol).
Codes SmallDynamicCodes(int literalCount, int distanceCount, int extraSymbol) {
    // The extra symbol must not be one of the fifteen already set, or the code would stay one
    // short of the sixteen that make it complete.
    Codes codes;
    codes.literalLengths.assign(literalCount, 0);
    for (int s = 'a'; s < 'a' + 7; ++s) codes.literalLengths[s] = 4;
    codes.literalLengths[256] = 4;
    for (int s = 257; s < 264; ++s) codes.literalLengths[s] = 4;
    codes.literalLengths.at(extraSymbol) = 4;
    codes.distanceLengths.assign(distanceCount, 0);
    // Distance codes 0 and the last one declared: a complete 1-bit code.
    codes.distanceLengths[0] = 1;
    // With one distance code both assignments hit the same entry and leave a single code of length
    // 1. With 32 of them the second code belongs to symbol 31, which stands for no distance.
    codes.distanceLengths[distanceCount - 1] = 1;
    return codes;
}

struct Outcome {
    int32_t result;
    Bytes output;
    uint32_t crc;
};

Outcome RunInflate(const Bytes& packed, int64_t size, int64_t failSinkAfter = -1) {
    // Static storage keeps the window off the stack and shares it between runs. Bytes of an
    // earlier stream are still in it when the next one starts, while the machine itself is new
    // each time.
    static uint8_t window[kDecodeWindowSize];
    std::unique_ptr<DecodeMachine> machine(new DecodeMachine(window));
    MemorySource source(packed);
    MemorySink sink;
    // The limit has to be set before decoding starts. The default of -1 is for runs whose output
    // must go through whole.
    sink.FailAfter(failSinkAfter);
    machine->BeginInput(&source, static_cast<int64_t>(packed.size()));
    const int32_t result = Inflate(*machine, size, &sink);
    return {result, sink.data, machine->crc.Get()};
}

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// One row of the table: a stream, the output size claimed for it and the result expected. The
// stream is held as a function so that it is built when its test runs and not while the table is
// initialised.
struct StreamCase {
    const char* name;
    std::function<Bytes()> make;
    int64_t size;
    int32_t result;
    std::string output;  // checked on success
};

// The check field is a separate argument so that a case can send a wrong complement. The text must
// fit the 16-bit length.
void StoredBlock(BitWriter& w, bool last, const std::string& text, uint32_t check) {
    w.Bits(last ? 1 : 0, 1);
    w.Bits(0, 2);
    // The length field starts on a byte boundary, so the rest of the byte holding the 3 header
    // bits is skipped.
    w.Align();
    w.Bits(static_cast<uint32_t>(text.size()), 16);
    w.Bits(check, 16);
    for (unsigned char c : text) w.Byte(c);
}

void StoredBlock(BitWriter& w, bool last, const std::string& text) {
    // The second field is the one's complement of the length: 5 is followed by 0xFFFA.
    StoredBlock(w, last, text, static_cast<uint32_t>(text.size()) ^ 0xFFFFu);
}

// Writes the header of a last block with the fixed codes, then whatever the body puts. The end of
// block is left to the body, so that a case can also omit or cut it.
Bytes FixedStream(const std::function<void(BitWriter&, const Codes&)>& body) {
    BitWriter w;
    const Codes fixed = FixedCodes();
    w.Bits(1, 1);
    w.Bits(1, 2);
    body(w, fixed);
    return w.Take();
}

// A last dynamic block with the given codes, sent as plain lengths.
Bytes DynamicStream(const Codes& codes, const std::function<void(BitWriter&, const Codes&)>& body) {
    BitWriter w;
    DynamicHeaderPlain(w, true, codes);
    body(w, codes);
    return w.Take();
}

// Works on its own copy, so the caller's set is unchanged. It has to be applied before anything is
// written with the set, as equal sizes would keep codes already computed.
Codes WithLength(Codes codes, int symbol, int length) {
    codes.literalLengths.at(symbol) = length;
    return codes;
}

Bytes Append(Bytes bytes, uint8_t extra) {
    bytes.push_back(extra);
    return bytes;
}

// A dynamic block whose code lengths begin with code 16: the lengths before
// it count as 0, so it yields six zero lengths. Literals a (1 bit), b and
// the end of block (2 bits), then the one distance length: 0, or with
// overrun a run of three zeros that goes two past the last length.
Bytes DynamicStartingWithRepeat(bool overrun) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(0, 5);   // 257 literal/length codes
    w.Bits(0, 5);   // 1 distance code
    w.Bits(14, 4);  // 18 code-length code lengths
    // Code-length code: 0, 2, 18 of length 2; 17 of length 3; 1, 16 of 4.
    int clLengths[19] = {};
    // The sum is 3/4 + 1/8 + 2/16 = 1, so this code is complete and a refusal must come from the
    // lengths sent with it.
    clLengths[0] = 2;
    clLengths[2] = 2;
    clLengths[18] = 2;
    clLengths[17] = 3;
    clLengths[1] = 4;
    clLengths[16] = 4;
    // Eighteen lengths suffice because only symbol 15 comes last in the order, and it is unused
    // here.
    for (int i = 0; i < 18; ++i) w.Bits(clLengths[kDeflateCodeLengthOrder[i]], 3);
    const std::vector<uint32_t> cl = CanonicalCodes(std::vector<int>(clLengths, clLengths + 19));
    auto code = [&](int symbol) {
        w.Code(cl[symbol], clLengths[symbol]);
    };
    code(16);
    w.Bits(3, 2);  // 6 zeros: 0-5
    code(18);
    // Code 18 means 11 zeros plus a 7-bit number, so 80 gives 91 zeros and the next length falls
    // on 97, the letter a.
    w.Bits(91 - 11, 7);  // 6-96
    code(1);             // 'a'
    code(2);             // 'b'
    code(18);
    w.Bits(138 - 11, 7);  // 99-236
    code(18);
    // These 19 zeros bring the count to 256, so the next length sent is that of the end-of-block
    // symbol.
    w.Bits(19 - 11, 7);  // 237-255
    code(2);             // end of block
    if (overrun) {
        // Code 17 with 0 in its extra bits means three zeros, but 257 of the 258 lengths are
        // already there.
        code(17);
        w.Bits(0, 3);
    } else {
        // The only distance length is 0, which leaves no distance code at all. The stream is still
        // valid because it contains no match.
        code(0);
    }
    // Rebuilds the literal set that the header described, to write the data with it: a is 0, b is
    // 10 and the end of block is 11.
    Codes codes;
    codes.literalLengths.assign(257, 0);
    codes.literalLengths['a'] = 1;
    codes.literalLengths['b'] = 2;
    codes.literalLengths[256] = 2;
    codes.Literals(w, "aba");
    codes.End(w);
    return w.Take();
}

// Each refused stream is otherwise well formed where possible, so that the fault named by its case
// is what decides the result. The expected output of refused streams stays empty because it is not
// compared.
const StreamCase kStreamCases[] = {
    {"StoredBlock",
     [] {
         BitWriter w;
         StoredBlock(w, true, "hello");
         return w.Take();
     },
     5, kCodecComplete, "hello"},
    {"StoredBlockWithWrongComplement",
     [] {
         BitWriter w;
         // Flips a single bit of the correct complement, turning 0xFFFA into 0xFEFA.
         StoredBlock(w, true, "hello", 5 ^ 0xFFFF ^ 0x100);
         return w.Take();
     },
     5, kCodecDamaged, ""},
    {"EmptyStoredBlockForEmptyOutput",
     [] {
         BitWriter w;
         StoredBlock(w, true, "");
         return w.Take();
     },
     0, kCodecComplete, ""},
    {"StoredBlockCutShort",
     [] {
         BitWriter w;
         StoredBlock(w, true, "hello");
         Bytes b = w.Take();
         // Drops the final o, so the block announces five bytes and holds four.
         b.pop_back();
         return b;
     },
     5, kCodecDamaged, ""},
    {"MatchReachesIntoEarlierStoredBlock",
     [] {
         BitWriter w;
         StoredBlock(w, false, "abcd");
         const Codes fixed = FixedCodes();
         w.Bits(1, 1);
         w.Bits(1, 2);
         // Distance 4 goes back to the first byte of the stored block. The length of 6 exceeds it,
         // so the last two bytes copied are ones this match has just written.
         fixed.Match(w, 6, 4);
         fixed.End(w);
         return w.Take();
     },
     10, kCodecComplete, "abcdabcdab"},
    {"FixedLiterals",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "abc");
             c.End(w);
         });
     },
     3, kCodecComplete, "abc"},
    {"FixedMatchRepeatsLastByte",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "a");
             // With distance 1 every byte copied is the one written just before it, so the copy
             // must proceed in order and not as one block move.
             c.Match(w, 10, 1);
             c.End(w);
         });
     },
     11, kCodecComplete, "aaaaaaaaaaa"},
    {"FixedLongestMatch",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "xy");
             // The longest length has a symbol of its own, 285, without extra bits, and together
             // with the two literals it fills exactly 260 bytes.
             c.Match(w, 258, 2);
             c.End(w);
         });
     },
     260, kCodecComplete, Repeat("xy", 130)},
    {"FixedLengthCode286",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "a");
             c.Symbol(w, 286);
             // Five zero bits are distance code 0. Were symbol 286 taken as a length of 3, the
             // output would match the claimed size of 4, so only the symbol itself can cause the
             // refusal.
             w.Bits(0, 5);
             c.End(w);
         });
     },
     4, kCodecDamaged, ""},
    {"FixedLengthCode287",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "a");
             c.Symbol(w, 287);
             w.Bits(0, 5);
             c.End(w);
         });
     },
     4, kCodecDamaged, ""},
    {"FixedDistanceCode30",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "a");
             c.Symbol(w, 257);
             // Symbol 257 is a valid length of 3, which leaves the distance code as the fault.
             c.DistanceSymbol(w, 30);
             c.End(w);
         });
     },
     4, kCodecDamaged, ""},
    {"MatchBeforeFirstByte",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "ab");
             // Only two bytes have been produced, so distance 3 points one byte before the start
             // of the output.
             c.Match(w, 3, 3);
             c.End(w);
         });
     },
     5, kCodecDamaged, ""},
    {"ReservedBlockType",
     [] {
         BitWriter w;
         w.Bits(1, 1);
         w.Bits(3, 2);
         // Fills up the two bytes, so the refusal is due to the block type and not to missing
         // input.
         w.Bits(0, 13);
         return w.Take();
     },
     0, kCodecDamaged, ""},
    {"NoLastBlock",
     [] {
         BitWriter w;
         // The output has its full size, but no block was marked as the last, and that is enough
         // to refuse the stream.
         StoredBlock(w, false, "abc");
         return w.Take();
     },
     3, kCodecDamaged, ""},
    {"EmptyInput",
     [] {
         // Even an output of size 0 needs a last block, so no input at all is not a valid empty
         // stream.
         return Bytes();
     },
     0, kCodecDamaged, ""},
    {"OutputShorterThanSize",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "abc");
             c.End(w);
         });
     },
     4, kCodecDamaged, ""},
    {"OutputLongerThanSize",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "abc");
             c.End(w);
         });
     },
     2, kCodecDamaged, ""},
    {"MatchOverrunsSize",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "a");
             // One literal and ten copied bytes make 11, one more than claimed, so the size runs
             // out in the middle of the match.
             c.Match(w, 10, 1);
             c.End(w);
         });
     },
     10, kCodecDamaged, ""},
    {"ZeroOutputWithLiteral",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "a");
             c.End(w);
         });
     },
     0, kCodecDamaged, ""},
    {"PaddingBitsAfterLastBlock",
     [] {
         return FixedStream([](BitWriter& w, const Codes& c) {
             // The header, two 8-bit literals and the 7-bit end of block make 26 bits. The 6 bits
             // left in the fourth byte are padding and are accepted.
             c.Literals(w, "ab");
             c.End(w);
         });
     },
     2, kCodecComplete, "ab"},
    {"ZeroByteAfterLastBlock",
     [] {
         // Padding may only complete the byte in which the last block ends; a whole further byte
         // is refused even if it is zero.
         return Append(FixedStream([](BitWriter& w, const Codes& c) {
                           c.Literals(w, "ab");
                           c.End(w);
                       }),
                       0);
     },
     2, kCodecDamaged, ""},
    {"ByteAfterByteAlignedLastBlock",
     [] {
         BitWriter w;
         // A stored block ends exactly on a byte boundary, so here the extra byte follows without
         // any padding between.
         StoredBlock(w, true, "ab");
         return Append(w.Take(), 0x55);
     },
     2, kCodecDamaged, ""},
    {"EndOfBlockCodeCutShort",
     [] {
         Bytes b = FixedStream([](BitWriter& w, const Codes& c) {
             c.Literals(w, "abc");
             c.End(w);
         });
         // The stream has 34 bits, so the fifth byte holds just the last two bits of the
         // end-of-block code. That code is all zeros, so a decoder that read zeros past the end
         // would take it as complete; it must notice that the input ran out.
         b.pop_back();
         return b;
     },
     3, kCodecDamaged, ""},
    {"DynamicLengthsStartWithRepeat",
     [] {
         return DynamicStartingWithRepeat(false);
     },
     3, kCodecComplete, "aba"},
    {"DynamicLengthRunPastTotal",
     [] {
         return DynamicStartingWithRepeat(true);
     },
     3, kCodecDamaged, ""},
    {"DynamicMatch",
     [] {
         return DynamicStream(SmallDynamicCodes(264, 2, 'h'), [](BitWriter& w, const Codes& c) {
             // All eight literals have codes because h was given the spare one. The match then
             // copies g and h alternately from distance 2.
             c.Literals(w, "abcdefgh");
             c.Match(w, 5, 2);
             c.End(w);
         });
     },
     13, kCodecComplete, "abcdefghghghg"},
    {"FixedBlocksAroundADynamicBlock",
     [] {
         // Fixed, dynamic, fixed, fixed: each block decodes with its own
         // code, whatever tables the block before it left behind.
         BitWriter w;
         const Codes fixed = FixedCodes();
         w.Bits(0, 1);
         w.Bits(1, 2);
         fixed.Literals(w, "xyz");
         fixed.End(w);
         const Codes dynamic = SmallDynamicCodes(264, 2, 'h');
         DynamicHeaderPlain(w, false, dynamic);
         dynamic.Literals(w, "abc");
         dynamic.Match(w, 4, 2);
         dynamic.End(w);
         for (bool last : {false, true}) {
             w.Bits(last ? 1 : 0, 1);
             w.Bits(1, 2);
             fixed.Literals(w, last ? "!" : "~");
             // Distance 9 crosses into blocks with other codes. After ~ there are 11 bytes, so the
             // copy starts at index 2 and gives zab; after ! there are 15, so it starts at index 6
             // and gives bcb.
             fixed.Match(w, 3, 9);
             fixed.End(w);
         }
         return w.Take();
     },
     18, kCodecComplete, "xyzabcbcbc~zab!bcb"},
    {"DynamicThirtyTwoDistanceCodesUsed",
     [] {
         // Distance code 31 is declared with a length but never written. Declaring it must not
         // make the block invalid, since only its use is an error.
         return DynamicStream(SmallDynamicCodes(264, 32, 'h'), [](BitWriter& w, const Codes& c) {
             c.Literals(w, "ab");
             c.Match(w, 3, 1);
             c.End(w);
         });
     },
     5, kCodecComplete, "abbbb"},
    {"DynamicDistanceCode31",
     [] {
         return DynamicStream(SmallDynamicCodes(264, 32, 'h'), [](BitWriter& w, const Codes& c) {
             c.Literals(w, "ab");
             c.Symbol(w, 257);
             // The same set as in the case before, but now the code without a distance is actually
             // used.
             c.DistanceSymbol(w, 31);
             c.End(w);
         });
     },
     5, kCodecDamaged, ""},
    {"DynamicLengthCode286",
     [] {
         // The spare 4-bit code goes to symbol 286, which needs a literal set larger than 286
         // entries. The set is complete, so the header passes and the symbol is refused when it is
         // met.
         return DynamicStream(SmallDynamicCodes(288, 1, 286), [](BitWriter& w, const Codes& c) {
             c.Literals(w, "ab");
             c.Symbol(w, 286);
             c.End(w);
         });
     },
     5, kCodecDamaged, ""},
    {"DynamicWithoutEndOfBlock",
     [] {
         // Taking the code from 256 and giving one to i keeps sixteen codes of length 4. The set
         // stays complete, and the missing end of block is the only thing wrong with it.
         return DynamicStream(WithLength(WithLength(SmallDynamicCodes(264, 1, 'h'), 256, 0), 'i', 4),
                              [](BitWriter& w, const Codes& c) {
                                  c.Literals(w, "ab");
                              });
     },
     2, kCodecDamaged, ""},
    {"DynamicOversubscribedLengths",
     [] {
         // A seventeenth code of length 4 brings the sum to 17/16, more than a prefix code can
         // hold.
         return DynamicStream(WithLength(SmallDynamicCodes(264, 1, 'h'), 'z', 4), [](BitWriter& w, const Codes& c) {
             c.Literals(w, "ab");
             c.End(w);
         });
     },
     2, kCodecDamaged, ""},
    {"DynamicAllZeroLiteralLengths",
     [] {
         BitWriter w;
         Codes codes;
         codes.literalLengths.assign(257, 0);
         codes.distanceLengths.assign(1, 1);
         DynamicHeaderPlain(w, true, codes);
         // Plenty of bits follow the header, so a decoder that accepted the empty code would not
         // be stopped by the end of the input.
         w.Bits(0, 64);
         return w.Take();
     },
     4, kCodecDamaged, ""},
    {"DynamicAllZeroCodeLengthCode",
     [] {
         BitWriter w;
         w.Bits(1, 1);
         w.Bits(2, 2);
         w.Bits(0, 5);
         w.Bits(0, 5);
         w.Bits(15, 4);
         // All 19 code-length lengths are zero, so the lengths that should follow have no code to
         // be read with.
         w.Bits(0, 19 * 3);
         w.Bits(0, 32);
         return w.Take();
     },
     0, kCodecDamaged, ""},
};

// GoogleTest finds this by argument-dependent lookup and then shows the name of a case instead of
// its raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class InflateStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(InflateStreams, DecodesOrRefuses) {
    const StreamCase& c = GetParam();
    const Outcome outcome = RunInflate(c.make(), c.size);
    EXPECT_EQ(outcome.result, c.result);
    // A refused stream may already have delivered part of its output, so that is left unchecked.
    if (c.result == kCodecComplete) EXPECT_EQ(outcome.output, ToBytes(c.output));
}

INSTANTIATE_TEST_SUITE_P(HandMade, InflateStreams, ::testing::ValuesIn(kStreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             // GoogleTest needs these names to be unique and to consist of
                             // letters, digits and underscores, which binds the name field of
                             // every row.
                             return info.param.name;
                         });

// A long stream with matches at every distance range, the longest distance
// included, that runs past several window turns; the expected bytes are
// expanded here from the same operations.
struct LongStream {
    Bytes packed;
    Bytes expected;
};

LongStream MakeLongStream() {
    LongStream s;
    BitWriter w;
    const Codes fixed = FixedCodes();
    uint32_t seed = 12345;
    // A small generator of its own yields the same stream with every standard library. The shift
    // drops the lowest bits, which repeat after short periods in a generator of this kind.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    int blocks = 0;
    // The size is tested only between blocks, so the stream ends up somewhat longer than this.
    // Tests must take the real size from expected.
    while (s.expected.size() < 300000) {
        // Fixed blocks with a stored block now and then, so that matches
        // cross block boundaries of both kinds.
        if (++blocks % 5 == 0) {
            std::string text;
            for (int i = 0; i < 700; ++i) text += static_cast<char>(next() & 0xFF);
            StoredBlock(w, false, text);
            s.expected.insert(s.expected.end(), text.begin(), text.end());
            continue;
        }
        w.Bits(0, 1);
        w.Bits(1, 2);
        for (int op = 0; op < 2000; ++op) {
            const uint32_t r = next();
            const size_t have = s.expected.size();
            // The first bytes have to be literals because a match needs something to copy from.
            // Later about a third of the operations are literals.
            if (have < 3 || r % 3 == 0) {
                const uint8_t literal = static_cast<uint8_t>(r >> 4);
                fixed.Literals(w, std::string(1, static_cast<char>(literal)));
                s.expected.push_back(literal);
                continue;
            }
            const int length = r % 7 == 0 ? 258 : 3 + static_cast<int>((r >> 3) % 60);
            // A distance may neither reach before the first byte nor exceed the 32768 that deflate
            // allows.
            const size_t reach = have < 32768 ? have : 32768;
            // Now and then the farthest distance possible is taken, which is the full 32768 once
            // that much output exists; otherwise it lies anywhere from 1 to reach.
            const int distance = r % 11 == 0 ? static_cast<int>(reach) : 1 + static_cast<int>((r >> 9) % reach);
            fixed.Match(w, length, distance);
            // Copying byte by byte gives the right result where the distance is shorter than the
            // length, since the source then includes bytes just appended.
            for (int i = 0; i < length; ++i) s.expected.push_back(s.expected[s.expected.size() - distance]);
        }
        fixed.End(w);
    }
    // None of the blocks above is marked as the last, so an empty fixed block closes the stream.
    w.Bits(1, 1);
    w.Bits(1, 2);
    fixed.End(w);
    s.packed = w.Take();
    return s;
}

const LongStream& Long() {
    // Built on first use and then shared, so the tests must treat it as read-only.
    static const LongStream s = MakeLongStream();
    return s;
}

TEST(Inflate, LongStreamAcrossWindowTurns) {
    const LongStream& s = Long();
    const Outcome outcome = RunInflate(s.packed, static_cast<int64_t>(s.expected.size()));
    ASSERT_EQ(outcome.result, kCodecComplete);
    EXPECT_EQ(outcome.output, s.expected);
    // The machine's running checksum is compared with one taken over the expected bytes in a
    // single pass, so output left out or counted twice at a window turn would show.
    EXPECT_EQ(outcome.crc, ComputeCrc32(s.expected.data(), s.expected.size()));
}

TEST(Inflate, LongStreamCutAnywhereIsDamaged) {
    const LongStream& s = Long();
    // The cut of a single byte removes only bits of the closing empty block, which is 10 bits
    // long. All the output can be there by then, and the stream must still be refused.
    for (size_t cut : {size_t(0), size_t(1), size_t(700), size_t(1023), size_t(1024), size_t(1025), s.packed.size() / 2,
                       s.packed.size() - 1030, s.packed.size() - 1024, s.packed.size() - 17, s.packed.size() - 2,
                       s.packed.size() - 1}) {
        const Bytes cutStream(s.packed.begin(), s.packed.begin() + cut);
        EXPECT_EQ(RunInflate(cutStream, static_cast<int64_t>(s.expected.size())).result, kCodecDamaged) << cut;
    }
}

TEST(Inflate, LongStreamWithWrongSizeIsDamaged) {
    const LongStream& s = Long();
    const int64_t size = static_cast<int64_t>(s.expected.size());
    // Covers a claim one byte too small, one too large, one reached in the middle of the stream,
    // and one far beyond anything the stream yields.
    for (int64_t claimed : {size - 1, size + 1, int64_t(0x10000), int64_t(1) << 40}) {
        EXPECT_EQ(RunInflate(s.packed, claimed).result, kCodecDamaged) << claimed;
    }
}

TEST(Inflate, SinkFailureEndsWithWriteFailed) {
    const LongStream& s = Long();
    for (int64_t failAfter : {int64_t(0), int64_t(0x10000), int64_t(200000)}) {
        const Outcome outcome = RunInflate(s.packed, static_cast<int64_t>(s.expected.size()), failAfter);
        EXPECT_EQ(outcome.result, kCodecWriteFailed) << failAfter;
        // The failing sink must not have taken more than its limit, whichever write hit it.
        EXPECT_LE(static_cast<int64_t>(outcome.output.size()), failAfter);
    }
}

TEST(Inflate, NegativeSizeIsDamaged) {
    BitWriter w;
    // The stream is a valid empty one, so the negative size alone leads to the refusal.
    StoredBlock(w, true, "");
    EXPECT_EQ(RunInflate(w.Take(), -1).result, kCodecDamaged);
}

// A stream whose size only it tells (a gzip member) ends with its last
// block, whatever follows it: the bytes it took say where its trailer lies.
struct OpenOutcome {
    int32_t result;
    Bytes output;
    int64_t used;
    int64_t produced;
};

OpenOutcome RunInflateToEnd(const Bytes& packed, int64_t failSinkAfter = -1) {
    static uint8_t window[kDecodeWindowSize];
    std::unique_ptr<DecodeMachine> machine(new DecodeMachine(window));
    MemorySource source(packed);
    MemorySink sink;
    sink.FailAfter(failSinkAfter);
    machine->BeginInput(&source, static_cast<int64_t>(packed.size()));
    // The counts start at -1, which no run can produce, so a count that was never set cannot pass
    // for a real one.
    OpenOutcome outcome = {0, {}, -1, -1};
    // Here a size of -1 means that the size is unknown and the last block decides, whereas Inflate
    // refuses a negative size.
    outcome.result = InflateToEnd(*machine, -1, &sink, &outcome.used, &outcome.produced);
    outcome.output = sink.data;
    return outcome;
}

TEST(InflateToEnd, StopsAtTheLastBlockWhateverFollows) {
    const LongStream& s = Long();
    BitWriter stored;
    StoredBlock(stored, true, "stored only");
    const Bytes storedStream = stored.Take();
    struct Case {
        const char* name;
        const Bytes& stream;
        std::string expected;
    } cases[] = {
        {"long", s.packed, std::string(s.expected.begin(), s.expected.end())},
        {"stored", storedStream, "stored only"},
    };
    // No tail, a short one and one of 3000 bytes: input that the decoder may have read ahead must
    // not be counted as used.
    const Bytes tails[] = {{}, {0x1F, 0x8B, 0x08, 0x00}, Bytes(3000, 0xAB)};
    for (const Case& c : cases) {
        for (const Bytes& tail : tails) {
            Bytes packed = c.stream;
            packed.insert(packed.end(), tail.begin(), tail.end());
            const OpenOutcome outcome = RunInflateToEnd(packed);
            ASSERT_EQ(outcome.result, kCodecComplete) << c.name << " + " << tail.size();
            // The count is in whole bytes, so the byte in which the last block ends belongs to the
            // stream together with its padding bits.
            EXPECT_EQ(outcome.used, static_cast<int64_t>(c.stream.size())) << c.name << " + " << tail.size();
            EXPECT_EQ(outcome.produced, static_cast<int64_t>(c.expected.size())) << c.name;
            EXPECT_EQ(std::string(outcome.output.begin(), outcome.output.end()), c.expected) << c.name;
        }
    }
}

TEST(InflateToEnd, CutOrFailingStreamsEndWithTheirCode) {
    const LongStream& s = Long();
    for (size_t cut : {size_t(0), size_t(1), size_t(1024), s.packed.size() / 2, s.packed.size() - 1}) {
        const Bytes cutStream(s.packed.begin(), s.packed.begin() + cut);
        EXPECT_EQ(RunInflateToEnd(cutStream).result, kCodecDamaged) << cut;
    }
    // The last limit is one byte short of the whole output, so the failure comes only with the
    // final write and must still outweigh the completed decoding.
    for (int64_t failAfter : {int64_t(0), int64_t(0x10000), int64_t(s.expected.size()) - 1}) {
        EXPECT_EQ(RunInflateToEnd(s.packed, failAfter).result, kCodecWriteFailed) << failAfter;
    }
}

// The maps from a length or distance to its code agree with the base and
// extra-bit tables for every value, and the ends of the ranges are right.
TEST(DeflateTables, CodeMapsMatchRanges) {
    for (int length = 3; length <= 258; ++length) {
        const int code = DeflateLengthCode(length);
        ASSERT_LT(code, kDeflateLengthCodes);
        EXPECT_GE(length, kDeflateLengthBase[code]) << length;
        // The base and the extra bits of a code describe a half-open range. Code 27, for example,
        // has base 227 and 5 extra bits and so covers 227 up to but not including 259.
        EXPECT_LT(length, kDeflateLengthBase[code] + (1 << kDeflateLengthExtra[code])) << length;
    }
    // The range of code 27 also contains 258, so the loop would accept either code for it. These
    // two lines pin down that 258 takes its own code and 257 does not.
    EXPECT_EQ(DeflateLengthCode(258), 28);
    EXPECT_EQ(DeflateLengthCode(257), 27);
    for (uint32_t distance = 1; distance <= 32768; ++distance) {
        // The map takes the distance less one, so its arguments run from 0 to 32767.
        const int code = DeflateDistanceCode(distance - 1);
        ASSERT_LT(code, kDeflateDistanceCodes);
        EXPECT_GE(distance, kDeflateDistanceBase[code]) << distance;
        EXPECT_LT(distance, kDeflateDistanceBase[code] + (1u << kDeflateDistanceExtra[code])) << distance;
    }
    EXPECT_EQ(DeflateDistanceCode(32767), 29);
    // Symbols 286 and distance code 31 can turn up in a stream, so the tables need entries for
    // them, and these mark them as having no meaning.
    EXPECT_EQ(kDeflateLengthExtra[286 - 257], kDeflateInvalidExtra);
    EXPECT_EQ(kDeflateDistanceExtra[31], kDeflateInvalidExtra);
}

}  // namespace
