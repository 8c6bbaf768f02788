/*
 * Loads a help file's phrase tables and expands text that refers to phrases by number. LoadPhrases
 * picks the old or the indexed format, and either loader fills context->phrases with offsets and
 * text. Both finish with CheckOffsets, which is what allows GetPhrase to slice the text without
 * further tests. ExpandText then runs the decoder its caller selects, fetching phrases through
 * GetPhrase. The old loader depends on the context's hc30 and topicsCompressed flags, so these
 * must be set before LoadPhrases runs.
 */
#include "corvex/reader/help_phrases.h"

#include <cstring>

#include "corvex/reader/help_lz77.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kPhrasesHeaderSize = 8;
constexpr uint32_t kHc30PhrasesHeaderSize = 4;
constexpr uint32_t kViewerHeaderShift = 2;
constexpr uint32_t kViewerHeaderSkip = 30;
constexpr int32_t kViewerLayoutSize = 0x10000;
constexpr uint32_t kIndexHeaderSize = 24;
constexpr uint32_t kIndexWordsSize = 4;
constexpr uint32_t kBitCountMask = 0x0F;
constexpr uint32_t kImageSizeSlack = 10;
// LZ77 turns 17 stored bytes into at most 144: a stated size beyond nine
// times the stored one cannot be true.
constexpr uint32_t kMaxExpansion = 9;

// Compares in 64 bits so that the product cannot wrap. 100 stored bytes allow a stated size of up
// to 100 * 9 + 18 = 918.
bool StatedSizeBelievable(uint32_t stated, uint32_t stored) {
    return stated <= static_cast<uint64_t>(stored) * kMaxExpansion + 18;
}

// Hands out bits from the lowest of each byte upward: 0x05 gives 1, 0, 1, then zeros. Positions
// are 64-bit because a 32-bit byte count times eight can exceed 32 bits. The data is borrowed and
// must outlive the reader.
class BitReader {
public:
    BitReader(const uint8_t* data, uint32_t bytes) : data_(data), bits_(static_cast<uint64_t>(bytes) * 8) {}
    bool Take(unsigned* bit) {
        if (at_ >= bits_)
            return false;
        *bit = (data_[at_ >> 3] >> (at_ & 7)) & 1;
        ++at_;
        return true;
    }

private:
    const uint8_t* data_;
    uint64_t bits_;
    uint64_t at_ = 0;
};

// Text stored as is or LZ77-compressed into exactly the stated capacity.
HelpStatus TakeText(ConverterContext* context, const InternalFile* file, const uint8_t* stored, uint32_t size,
                    bool compressed, uint32_t stated, HelpBytes* text) {
    // Plain text takes its length from the stored bytes; `stated` plays no part here.
    if (!compressed) {
        if (!text->Allocate(size))
            return ReportNoMemory(context);
        memcpy(text->Data(), stored, size);
        return kHelpOk;
    }
    // Checked before the allocation, so an absurd size is reported as damage instead of being
    // requested from memory.
    if (!StatedSizeBelievable(stated, size))
        return ReportDamage(context, file);
    if (!text->Allocate(stated))
        return ReportNoMemory(context);
    uint32_t produced;
    if (!LzDecompress(stored, size, text->Data(), stated, &produced))
        return ReportDamage(context, file);
    // Decoding may yield less than stated. Shrinking makes CheckOffsets measure against the bytes
    // really decoded.
    text->Shrink(produced);
    return kHelpOk;
}

// The offsets must rise and stay inside the text.
HelpStatus CheckOffsets(ConverterContext* context, const InternalFile* file) {
    PhraseTables* tables = context->phrases;
    // Equal neighbours pass and mean an empty phrase. Since the offsets do not fall, comparing the
    // last one with the text size covers those before it.
    for (uint32_t i = 0; i < tables->count; ++i)
        if (tables->offsets[i] > tables->offsets[i + 1])
            return ReportDamage(context, file);
    if (tables->offsets[tables->count] > tables->text.Size())
        return ReportDamage(context, file);
    return kHelpOk;
}

HelpStatus LoadOldPhrases(ConverterContext* context, const InternalFile* file) {
    HelpBytes data;
    if (LoadInternalFile(context, file, &data) != kHelpOk)
        return kHelpFatal;
    const uint8_t* p = data.Data();
    uint32_t size = data.Size();
    // HC30 has no size field (Wine's viewer reads such files the same way);
    // its phrase text is stored as is.
    uint32_t headerSize = context->hc30 ? kHc30PhrasesHeaderSize : kPhrasesHeaderSize;
    if (size < headerSize)
        return ReportDamage(context, file);
    uint32_t header = 0;
    int32_t stated = context->hc30 ? 0 : static_cast<int32_t>(ReadLe32(p + 4));
    // A stated size this large marks the other layout: the header fields sit 2 bytes later and 30
    // more bytes follow them, so the offset table starts at 2 + 8 + 30 = 40. The size is then read
    // again from its shifted place.
    if (stated > kViewerLayoutSize) {
        header = kViewerHeaderShift;
        if (size < header + kPhrasesHeaderSize + kViewerHeaderSkip)
            return ReportDamage(context, file);
        stated = static_cast<int32_t>(ReadLe32(p + header + 4));
    }
    uint32_t count = ReadLe16(p + header);
    uint32_t table = header + headerSize + (header ? kViewerHeaderSkip : 0);
    uint32_t tableSize = 2 * (count + 1);
    // The header checks above guarantee size >= table, so the subtraction cannot wrap. A negative
    // size must be refused here because it is cast to unsigned below.
    if (stated < 0 || tableSize > size - table)
        return ReportDamage(context, file);
    uint32_t storedSize = size - table - tableSize;
    // Without the topic compression flag, text shorter than its stated size is still taken as
    // compressed.
    bool compressed = !context->hc30 &&
                      (context->topicsCompressed || storedSize < static_cast<uint32_t>(stated));
    PhraseTables* tables = context->phrases;
    tables->count = count;
    for (uint32_t i = 0; i <= count; ++i) {
        uint32_t offset = ReadLe16(p + table + 2 * i);
        // File offsets count from the start of the offset table, while the table in memory counts
        // from the text. With 3 phrases the table takes 2 * 4 = 8 bytes, so a file offset of 8
        // becomes 0 and anything lower would point into the table itself.
        if (offset < tableSize)
            return ReportDamage(context, file);
        if (!tables->offsets.Append(offset - tableSize))
            return ReportNoMemory(context);
    }
    if (TakeText(context, file, p + table + tableSize, storedSize, compressed, static_cast<uint32_t>(stated),
                 &tables->text) != kHelpOk)
        return kHelpFatal;
    return CheckOffsets(context, file);
}

HelpStatus LoadIndexedPhrases(ConverterContext* context, const InternalFile* index, const InternalFile* image) {
    HelpBytes data;
    if (LoadInternalFile(context, index, &data) != kHelpOk)
        return kHelpFatal;
    const uint8_t* p = data.Data();
    if (data.Size() < kIndexHeaderSize + kIndexWordsSize)
        return ReportDamage(context, index);
    int32_t count = static_cast<int32_t>(ReadLe32(p + 4));
    uint32_t indexSize = ReadLe32(p + 8);
    uint32_t imageSize = ReadLe32(p + 12);
    uint32_t storedImageSize = ReadLe32(p + 16);
    uint32_t available = data.Size() - kIndexHeaderSize;
    // The stated index size can narrow the data but not extend it. The floor of 4 keeps the
    // subtraction for bitBytes from wrapping.
    if (indexSize < available)
        available = indexSize < kIndexWordsSize ? kIndexWordsSize : indexSize;
    unsigned bitCount = ReadLe16(p + kIndexHeaderSize) & kBitCountMask;
    const uint8_t* bits = p + kIndexHeaderSize + kIndexWordsSize;
    uint32_t bitBytes = available - kIndexWordsSize;
    // Every phrase takes at least 1 + B bits of the stream.
    if (count < 0 || static_cast<uint64_t>(count) * (1 + bitCount) > static_cast<uint64_t>(bitBytes) * 8)
        return ReportDamage(context, index);
    PhraseTables* tables = context->phrases;
    tables->indexed = true;
    tables->count = static_cast<uint32_t>(count);
    HelpTable<uint32_t> lengths;
    // DecodePhraseLengths writes through a plain pointer, so the entries must exist beforehand.
    // The count check above bounds this loop: with B = 2, 10 bytes allow at most 80 / 3 = 26
    // phrases.
    for (int32_t i = 0; i < count; ++i)
        if (!lengths.Append(0))
            return ReportNoMemory(context);
    // An empty table has no element 0 to point to, hence the test of count.
    if (count && !DecodePhraseLengths(bits, bitBytes, bitCount, tables->count, &lengths[0]))
        return ReportDamage(context, index);
    uint64_t offset = 0;
    // Lengths 5 and 2 give offsets 0, 5 and 7; the extra last one ends the final phrase. The sum
    // is 64-bit so that an excess is caught before the cast.
    for (uint32_t i = 0; i <= tables->count; ++i) {
        if (offset > UINT32_MAX)
            return ReportDamage(context, index);
        if (!tables->offsets.Append(static_cast<uint32_t>(offset)))
            return ReportNoMemory(context);
        if (i < tables->count)
            offset += lengths[i];
    }
    HelpBytes stored;
    if (LoadInternalFile(context, image, &stored) != kHelpOk)
        return kHelpFatal;
    bool compressed = storedImageSize != imageSize;
    if (TakeText(context, image, stored.Data(), stored.Size(), compressed, imageSize, &tables->text) != kHelpOk)
        return kHelpFatal;
    uint32_t found = tables->text.Size();
    // A size mismatch only warns, because CheckOffsets below decides whether the text suffices for
    // the phrases.
    if ((found > imageSize ? found - imageSize : imageSize - found) > kImageSizeSlack) {
        HelpMessage message = {kMessagePhraseSize, static_cast<long>(imageSize), static_cast<long>(found), nullptr};
        context->report->Warning(message);
    }
    return CheckOffsets(context, image);
}

// Copies the whole run or nothing, so a phrase that does not fit is not split. Callers keep *at <=
// limit, which the subtraction relies on.
bool AppendBytes(uint8_t* out, uint32_t limit, uint32_t* at, const uint8_t* bytes, uint32_t count) {
    if (count > limit - *at)
        return false;
    memcpy(out + *at, bytes, count);
    *at += count;
    return true;
}

bool AppendRun(uint8_t* out, uint32_t limit, uint32_t* at, uint8_t byte, uint32_t count) {
    if (count > limit - *at)
        return false;
    memset(out + *at, byte, count);
    *at += count;
    return true;
}

// A cut keeps the output so far and leads to a warning; damage makes ExpandText return a fatal
// error. Both end the expansion.
enum ExpandResult { kExpandDone, kExpandCut, kExpandDamaged };

ExpandResult AppendPhrase(const ConverterContext* context, uint32_t number, uint8_t* out, uint32_t limit,
                          uint32_t* at) {
    const uint8_t* text;
    uint32_t length;
    if (!GetPhrase(context, number, &text, &length))
        return kExpandDamaged;
    return AppendBytes(out, limit, at, text, length) ? kExpandDone : kExpandCut;
}

ExpandResult ExpandOld(const ConverterContext* context, const uint8_t* in, uint32_t length, uint8_t* out,
                       uint32_t limit, uint32_t* at) {
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t x = in[i];
        // Zero and bytes from 16 up stand for themselves; 1 to 15 start a two-byte phrase
        // reference.
        if (x < 1 || x > 15) {
            if (!AppendRun(out, limit, at, x, 1))
                return kExpandCut;
            continue;
        }
        if (i + 1 >= length)
            return kExpandDamaged;
        // Bytes 0x02 0x05 give v = 256 + 5 = 261: phrase 130, and the odd value adds a space after
        // it.
        uint32_t v = (static_cast<uint32_t>(x) - 1) * 256 + in[++i];
        ExpandResult result = AppendPhrase(context, v / 2, out, limit, at);
        if (result != kExpandDone)
            return result;
        if ((v & 1) && !AppendRun(out, limit, at, ' ', 1))
            return kExpandCut;
    }
    return kExpandDone;
}

// Numbers below this fit the one-byte form, so the two-byte form starts counting here.
constexpr uint32_t kIndexedLowPhrases = 128;

ExpandResult ExpandIndexed(const ConverterContext* context, const uint8_t* in, uint32_t length, uint8_t* out,
                           uint32_t limit, uint32_t* at) {
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t x = in[i];
        ExpandResult result = kExpandDone;
        // The low bits choose the form. An even byte is phrase x / 2, from 0 to 127.
        if (!(x & 1)) {
            result = AppendPhrase(context, x / 2, out, limit, at);
        } else if ((x & 3) == 1) {
            if (i + 1 >= length)
                return kExpandDamaged;
            // Bytes 0x05 0x10 name phrase 128 + 1 * 256 + 16 = 400.
            result = AppendPhrase(context, kIndexedLowPhrases + (x >> 2) * 256u + in[++i], out, limit, at);
        } else if ((x & 7) == 3) {
            // Literal bytes follow: 0x1B announces 27 / 8 + 1 = 4 of them. They are skipped below
            // so that they are not read as codes.
            uint32_t count = x / 8u + 1;
            if (count > length - i - 1)
                return kExpandDamaged;
            if (!AppendBytes(out, limit, at, in + i + 1, count))
                return kExpandCut;
            i += count;
        } else if (!AppendRun(out, limit, at, (x & 15) == 7 ? ' ' : '\0', x / 16u + 1)) {
            return kExpandCut;
        }
        if (result != kExpandDone)
            return result;
    }
    return kExpandDone;
}

}  // namespace

// With B = 2, the byte 0x05 supplies bits 1, 0, 1, 0: the start value 1, plus 4 for the leading 1,
// plus 1 from the two low bits, makes 6. `bitCount` must be below 32 for the shift;
// LoadIndexedPhrases masks it to 0..15.
bool DecodePhraseLengths(const uint8_t* bits, uint32_t bytes, unsigned bitCount, uint32_t count, uint32_t* lengths) {
    BitReader reader(bits, bytes);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t length = 1;
        unsigned bit;
        for (;;) {
            if (!reader.Take(&bit))
                return false;
            if (!bit)
                break;
            length += 1u << bitCount;
        }
        for (unsigned k = 0; k < bitCount; ++k) {
            if (!reader.Take(&bit))
                return false;
            length += static_cast<uint64_t>(bit) << k;
        }
        if (length > UINT32_MAX)
            return false;
        lengths[i] = static_cast<uint32_t>(length);
    }
    return true;
}

// |Phrases wins when both formats are present. The new table replaces the pointer without freeing,
// so an earlier one has to go through FreePhrases first.
HelpStatus LoadPhrases(ConverterContext* context) {
    const InternalFile* old = FindInternalFile(context, "|Phrases");
    const InternalFile* index = FindInternalFile(context, "|PhrIndex");
    const InternalFile* image = FindInternalFile(context, "|PhrImage");
    if (!old && !(index && image))
        return kHelpOk;
    context->phrases = new PhraseTables;
    return old ? LoadOldPhrases(context, old) : LoadIndexedPhrases(context, index, image);
}

// Clearing the pointer makes HasPhrases false again and lets a repeated call do nothing.
void FreePhrases(ConverterContext* context) {
    delete context->phrases;
    context->phrases = nullptr;
}

bool HasPhrases(const ConverterContext* context) {
    return context->phrases != nullptr;
}

// The text is not copied or NUL-terminated: *text points into the table and lasts until
// FreePhrases. Reading offsets[number + 1] is valid for the last phrase because the table holds
// count + 1 offsets.
bool GetPhrase(const ConverterContext* context, uint32_t number, const uint8_t** text, uint32_t* length) {
    const PhraseTables* tables = context->phrases;
    if (!tables || number >= tables->count)
        return false;
    *text = tables->text.Data() + tables->offsets[number];
    *length = tables->offsets[number + 1] - tables->offsets[number];
    return true;
}

HelpStatus ExpandText(ConverterContext* context, const uint8_t* stored, uint32_t length, uint8_t* out,
                      uint32_t capacity, uint32_t* produced, bool indexed) {
    *produced = 0;
    // With no room even for the NUL, `out` is left untouched.
    if (capacity == 0)
        return kHelpOk;
    uint32_t at = 0;
    uint32_t limit = capacity - 1;
    ExpandResult result = indexed ? ExpandIndexed(context, stored, length, out, limit, &at)
                                  : ExpandOld(context, stored, length, out, limit, &at);
    // Terminated before the result is examined, so cut or damaged text is also a valid string.
    out[at] = '\0';
    *produced = at;
    if (result == kExpandDamaged) {
        const InternalFile* topic = FindInternalFile(context, "|TOPIC");
        return ReportDamage(context, topic);
    }
    if (result == kExpandCut) {
        HelpMessage message = {kMessageRecordCut, static_cast<long>(capacity - 1), 0, nullptr};
        context->report->Warning(message);
    }
    return kHelpOk;
}
