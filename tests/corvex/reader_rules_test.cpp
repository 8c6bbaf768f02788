// The reader's rules on small inputs, case by case: LZ77 references and
// the output capacity, the |PhrIndex length stream, the compressed
// integers, context hashes and the names found for them, and phrase
// expansion at the edges of its tables and its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corvex/reader/byte_cursor.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_lz77.h"
#include "corvex/reader/help_phrases.h"

namespace {

// Fatal returns to its caller here, so the code under test has to stop through its own return
// value. Just the message ids are kept, in the order they came.
class RecordingReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override { warnings.push_back(message.id); }
    void Fatal(const HelpMessage& message) override { fatals.push_back(message.id); }
    void Progress(int, int) override {}
    std::vector<int> warnings;
    std::vector<int> fatals;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The out text is compared for cases that succeed; a failing case leaves it empty.
struct LzCase {
    const char* what;
    std::vector<uint8_t> in;
    uint32_t capacity;
    bool ok;
    std::string out;
};

// A flag byte, read from its lowest bit, announces up to eight items: 0 is a literal, 1 a two-byte
// reference, low byte first. The top four bits plus 3 are the length, the other twelve plus 1 the
// distance back. So 0x01 0x10 copies 4 bytes from 2 back, and "ab" becomes "ababab". The copy must
// go byte by byte, because it reads bytes it has just written.
TEST(HelpLz77, DecodesReferencesAndKeepsToTheCapacity) {
    const LzCase cases[] = {
        {"literals only", Bytes({0x00, 'a', 'b', 'c'}), 16, true, "abc"},
        {"hi 0xF0 lo 0x00 repeats the last byte 18 times", Bytes({0x02, 'x', 0x00, 0xF0}), 32, true,
         std::string(19, 'x')},
        {"an overlapping copy repeats its source", Bytes({0x04, 'a', 'b', 0x01, 0x10}), 16, true, "ababab"},
        {"a reference before the start reads zeros", Bytes({0x01, 0x04, 0x00}), 8, true, std::string(3, '\0')},
        {"a group cut by the end of the data", Bytes({0x00, 'a'}), 8, true, "a"},
        {"a reference cut in half copies nothing", Bytes({0x02, 'a', 0x00}), 8, true, "a"},
        {"the exact capacity is enough", Bytes({0x02, 'x', 0x00, 0xF0}), 19, true, std::string(19, 'x')},
        {"one byte past the capacity is damage", Bytes({0x02, 'x', 0x00, 0xF0}), 18, false, ""},
        {"a literal past the capacity is damage", Bytes({0x00, 'a', 'b'}), 1, false, ""},
        {"eight maximal references expand 17 bytes to 144",
         Bytes({0xFF, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0}), 144, true,
         std::string(144, '\0')},
        {"which six times the input cannot hold",
         Bytes({0xFF, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0}), 17 * 6, false, ""},
    };
    for (const LzCase& c : cases) {
        // The extra byte is a guard: it keeps its 0xEE unless the decoder writes beyond the
        // capacity. It is checked for failing cases too, so damage must be noticed before the
        // write.
        std::vector<uint8_t> out(c.capacity + 1, 0xEE);
        uint32_t produced = 0;
        bool ok = LzDecompress(c.in.data(), static_cast<uint32_t>(c.in.size()), out.data(), c.capacity, &produced);
        EXPECT_EQ(c.ok, ok) << c.what;
        EXPECT_EQ(0xEE, out[c.capacity]) << c.what << ": wrote past the capacity";
        if (ok && c.ok)
            EXPECT_EQ(c.out, std::string(reinterpret_cast<char*>(out.data()), produced)) << c.what;
    }
}

// A length is 1, plus 2^bitCount for each one bit up to the first zero, plus a number of bitCount
// bits. In the last case, with bitCount 3, the first four zeros give 1. Then come four ones from
// 0xF0 and one from 0x01, a zero and three zero bits: 1 + 5 * 8 = 41.
TEST(HelpPhraseIndex, DecodesLengthsLeastSignificantBitFirst) {
    struct Case {
        const char* what;
        unsigned bitCount;
        std::vector<uint8_t> bits;
        std::vector<uint32_t> lengths;
    } cases[] = {
        // Bits 1, 0, 1, 1: one 2^2, the end, then 3 in two bits.
        {"B = 2 reads 1 0 1 1 as 1 + 4 + 3", 2, Bytes({0x0D}), {8}},
        {"B = 0: a zero bit is a phrase of one byte", 0, Bytes({0x00}), {1, 1, 1}},
        {"B = 1: 1 1 0 1 is 1 + 2 + 2 + 1", 1, Bytes({0x0B}), {6}},
        {"a run of ones continues across bytes", 3, Bytes({0xF0, 0x01}), {1, 41}},
    };
    for (const Case& c : cases) {
        // The stream does not say how many lengths it holds; the decoder gets the count from the
        // caller, and the padding bits behind the last length are left unread.
        std::vector<uint32_t> got(c.lengths.size());
        ASSERT_TRUE(DecodePhraseLengths(c.bits.data(), static_cast<uint32_t>(c.bits.size()), c.bitCount,
                                        static_cast<uint32_t>(got.size()), got.data()))
            << c.what;
        EXPECT_EQ(c.lengths, got) << c.what;
    }
    uint32_t length;
    const uint8_t ones[] = {0xFF};
    EXPECT_FALSE(DecodePhraseLengths(ones, 1, 2, 1, &length)) << "a stream of ones never ends its phrase";
}

// Bit zero picks the width and is then shifted out. The signed forms subtract half their range:
// 0x0A is 5 unsigned and 5 - 64 = -59 as a one-byte short, but 5 - 0x4000 = -16379 as a two-byte
// long. For two-byte shorts the bias is 0x4000, so 0x8001 gives 0, and for four-byte longs it is
// 0x40000000.
TEST(HelpCompressedNumbers, TakeOneOrTwoUnitsByBitZero) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        long ushortValue, shortValue, ulongValue, longValue;
        uint32_t shortLeft, longLeft;
    } cases[] = {
        {"even byte: one byte, long two", Bytes({0x0A, 0x00}), 5, -59, 5, -16379, 1, 0},
        {"odd byte: two bytes, long four", Bytes({0x01, 0x80, 0x00, 0x00}), 0x4000, 0, 0x4000, -0x3FFFC000, 2, 0},
        {"largest one-byte signed", Bytes({0xFE, 0x00}), 127, 63, 127, -16257, 1, 0},
    };
    for (const Case& c : cases) {
        uint32_t size = static_cast<uint32_t>(c.in.size());
        // Taking a number advances the cursor, so the four readers get their own copies, made
        // before the first read, and start at the same byte.
        ByteCursor a = {c.in.data(), size}, b = a, d = a, e = a;
        uint16_t us;
        int16_t s;
        uint32_t ul;
        int32_t l;
        ASSERT_TRUE(TakeCompressedUShort(&a, &us) && TakeCompressedShort(&b, &s)) << c.what;
        ASSERT_TRUE(TakeCompressedULong(&d, &ul) && TakeCompressedLong(&e, &l)) << c.what;
        EXPECT_EQ(c.ushortValue, us) << c.what;
        EXPECT_EQ(c.shortValue, s) << c.what;
        EXPECT_EQ(c.ulongValue, static_cast<long>(ul)) << c.what;
        EXPECT_EQ(c.longValue, l) << c.what;
        EXPECT_EQ(c.shortLeft, a.left) << c.what;
        EXPECT_EQ(c.longLeft, d.left) << c.what;
    }
    // The set low bit promises a second byte that is not there. The reader must check what is left
    // before it reads, or it would run past the array.
    const uint8_t cut[] = {0x01};
    ByteCursor cursor = {cut, 1};
    uint16_t value;
    EXPECT_FALSE(TakeCompressedUShort(&cursor, &value)) << "a two-byte value needs its second byte";
    uint32_t wide;
    const uint8_t cutLong[] = {0x01, 0x00, 0x00};
    cursor = {cutLong, 3};
    EXPECT_FALSE(TakeCompressedULong(&cursor, &wide)) << "a four-byte value needs all four";
}

// The hash multiplies by 43 and adds the character's code. Letters start at 17 for A in either
// case, 1 to 9 count as themselves, 0 is 10, the dot 12 and the underscore 13. Blanks and hyphens
// add nothing and do not multiply either, so "a-b c" equals "abc". "A1" is 17 * 43 + 1 = 732.
TEST(HelpContextNames, HashFoldsCaseAndSkipsOtherCharacters) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"IDH_Topic1", "idh_topic1", true},
        {"a-b c", "abc", true},
        {"ab", "ba", false},
        {"1", "0", false},
        {"x.y", "x_y", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, ContextHash(c.a) == ContextHash(c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(17u * 43 + 1, ContextHash("A1"));
    EXPECT_EQ(10u * 43 * 43 + 12 * 43 + 13, ContextHash("0._"));
}

// The original spelling cannot be recovered from a hash, so the search has to give some name with
// the same hash. That is the property checked for every case; the exact name is compared just
// where the search order settles it.
TEST(HelpContextNames, MissingNamesAreFoundFromTheHash) {
    RecordingReport report;
    ConverterContext context;
    context.report = &report;
    // The first prefix that gives the hash wins, and with 32-bit hashes a
    // six-character suffix after "Ind" or "con" gives most of them.
    struct Case {
        const char* original;
        const char* found;
    } cases[] = {
        {"Ind", "Ind"},
        {"IndEx", "Index"},
        {"INDx_1", "Indx_1"},
        {"IDH_abc", nullptr},
        {"KEY_Word", nullptr},
        {"cn12", nullptr},
    };
    const char* const prefixes[] = {"Ind", "con", "ID_", "IDH", "KEY", "ID", "cn"};
    for (const Case& c : cases) {
        char name[kMaxContextName + 1];
        ContextNameForHash(&context, ContextHash(c.original), name);
        EXPECT_EQ(ContextHash(c.original), ContextHash(name)) << c.original;
        if (c.found)
            EXPECT_STREQ(c.found, name) << c.original;
        bool prefixed = false;
        for (const char* prefix : prefixes)
            prefixed |= strncmp(name, prefix, strlen(prefix)) == 0;
        // A name that begins with any capital letter is accepted as well as the listed prefixes.
        prefixed |= name[0] >= 'A' && name[0] <= 'Z';
        EXPECT_TRUE(prefixed) << name;
        // The listed prefixes have at most three characters, so whatever starts at index 3 belongs
        // to the suffix. This is why "IndEx" comes back as "Index": the hash folds case, and the
        // search tries lower case.
        for (const char* c2 = name + 3; *c2; ++c2)
            EXPECT_FALSE(*c2 >= 'A' && *c2 <= 'Z') << name << ": the suffix is lower case";
    }
    char name[kMaxContextName + 1];
    // The name is looked up by its lower-case spelling, which has the same hash, and must come
    // back with the capitals it was added with.
    AddContextName(&context, "My_Own.Name");
    ContextNameForHash(&context, ContextHash("my_own.name"), name);
    EXPECT_STREQ("My_Own.Name", name) << "a known name comes first";
    context.options = kOptionPageLinks;
    ContextNameForHash(&context, 0x12345678, name);
    EXPECT_STREQ("0x12345678", name) << "page links never search";
    // The tables that AddContextName filled belong to the context and are released by hand, after
    // the last lookup.
    FreeContextTables(&context);
}

// A context with the phrases "ab", "cde" and, for the two-byte numbers of
// the index method, 300 phrases in all.
struct PhraseFixture {
    // Phrase i runs from offsets[i] to offsets[i + 1], so 300 phrases need 301 offsets, the last
    // one being the size of the text. They begin 0, 2, 5, 6: "ab", "cde", then one letter per
    // phrase, 'A' + i % 26, which shows which number was decoded.
    PhraseFixture(bool indexed) {
        context.report = &report;
        context.phrases = new PhraseTables;
        context.phrases->indexed = indexed;
        const char* texts[] = {"ab", "cde"};
        std::string all;
        for (uint32_t i = 0; i < 300; ++i) {
            context.phrases->offsets.Append(static_cast<uint32_t>(all.size()));
            all += i < 2 ? texts[i] : std::string(1, static_cast<char>('A' + i % 26));
        }
        context.phrases->offsets.Append(static_cast<uint32_t>(all.size()));
        context.phrases->count = 300;
        context.phrases->text.Allocate(static_cast<uint32_t>(all.size()));
        memcpy(context.phrases->text.Data(), all.data(), all.size());
    }
    // The phrase tables allocated in the constructor are released here. The context also points at
    // this object's own report, so a fixture has to stay where it was built.
    ~PhraseFixture() { FreePhrases(&context); }

    // The expansion, or "FATAL" after a fatal error.
    std::string Expand(const std::vector<uint8_t>& in, uint32_t capacity) {
        // The result and its closing NUL must both fit in the capacity, which leaves capacity - 1
        // bytes for text. The byte added here is a guard and must still be 0xEE afterwards, even
        // when the expansion fails.
        std::vector<uint8_t> out(capacity + 1, 0xEE);
        uint32_t produced = 0;
        HelpStatus status = ExpandText(&context, in.data(), static_cast<uint32_t>(in.size()), out.data(), capacity,
                                       &produced, context.phrases->indexed);
        EXPECT_EQ(0xEE, out[capacity]) << "wrote past the capacity";
        if (status != kHelpOk)
            return "FATAL";
        EXPECT_EQ(0, out[produced]) << "the result ends with a NUL";
        return std::string(reinterpret_cast<char*>(out.data()), produced);
    }

    RecordingReport report;
    ConverterContext context;
};

// Two bytes form a number, (first - 1) * 256 + second. Half of it is the phrase, and an odd number
// adds a blank: 0x01 0x03 is 3, so phrase 1 and a blank. 0x03 0x60 is 608, phrase 304, beyond the
// 300 in the table. A phrase that does not fit is dropped whole: with capacity 8 a third "cde"
// would need 9 bytes plus the NUL, so "cdecde" remains.
TEST(HelpPhraseExpansion, OldMethodNamesPhrasesAndChecksThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        uint32_t capacity;
        std::string out;
        int warning;
    } cases[] = {
        {"phrase 0 then a literal", Bytes({0x01, 0x00, 'x'}), 64, "abx", 0},
        {"odd values add a blank", Bytes({0x01, 0x03, 'x'}), 64, "cde x", 0},
        {"a phrase number past the table", Bytes({0x03, 0x60}), 64, "FATAL", 0},
        {"a phrase byte without its second byte", Bytes({'a', 0x01}), 64, "FATAL", 0},
        {"output beyond the capacity is cut", Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x02}), 8, "cdecde", kMessageRecordCut},
        {"a blank past the capacity is cut", Bytes({0x01, 0x03}), 4, "cde", kMessageRecordCut},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the messages of one case out of the next one's checks.
        PhraseFixture fixture(false);
        EXPECT_EQ(c.out, fixture.Expand(c.in, c.capacity)) << c.what;
        // A failing status and a reported fatal error must go together. Cut output is different:
        // the expansion still succeeds and leaves a warning.
        EXPECT_EQ(c.out == "FATAL", !fixture.report.fatals.empty()) << c.what;
        EXPECT_EQ(c.warning != 0, !fixture.report.warnings.empty()) << c.what;
    }
}

// The low bits choose the code, and the remaining high bits hold the number or the count. 0x01
// 0x02 is phrase 128 + 0 + 2 = 130, the letter 'A' as 130 % 26 is 0. 0x05 0xFF is 128 + 256 + 255
// = 639, past the 300 phrases. 0x13 asks for 19 / 8 + 1 = 3 bytes where one is stored. 0xFF stands
// for 16 NULs, so with capacity 20 the second run no longer fits and is left out whole.
TEST(HelpPhraseExpansion, IndexMethodCodesAndTheirBounds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        uint32_t capacity;
        std::string out;
    } cases[] = {
        {"even bytes name phrases below 128", Bytes({0x00, 0x02}), 64, "abcde"},
        {"x & 3 = 1 names phrase 128 + (x >> 2) * 256 + next", Bytes({0x01, 0x02}), 64,
         std::string(1, static_cast<char>('A' + 130 % 26))},
        {"x & 7 = 3 copies x / 8 + 1 bytes", Bytes({0x0B, 'p', 'q'}), 64, "pq"},
        {"x & 15 = 7 inserts x / 16 + 1 blanks", Bytes({0x27}), 64, "   "},
        {"x & 15 = 15 inserts x / 16 + 1 NULs", Bytes({0x1F}), 64, std::string(2, '\0')},
        {"a copy past the stored text", Bytes({0x13, 'p'}), 64, "FATAL"},
        {"a two-byte number without its second byte", Bytes({0x01}), 64, "FATAL"},
        {"a phrase number past the table", Bytes({0x05, 0xFF}), 64, "FATAL"},
        {"NULs past the capacity are cut", Bytes({0xFF, 0xFF}), 20, std::string(16, '\0')},
    };
    for (const Case& c : cases) {
        PhraseFixture fixture(true);
        EXPECT_EQ(c.out, fixture.Expand(c.in, c.capacity)) << c.what;
    }
}

}  // namespace
