/*
 * Fills the context tables from three internal files and turns name hashes back into names. Each
 * Read function loads its file by name and appends to its own table; a help file that lacks the
 * internal file counts as success and leaves that table empty. The range and topic-number lookups
 * scan those tables and get their text from ContextNameForHash, which can use a remembered name
 * only if AddContextName stored it earlier. All share the ContextTables that Tables creates on
 * first use and FreeContextTables deletes.
 */
#include "corvex/reader/help_contexts.h"

#include <cstdio>
#include <cstring>

#include "corvex/reader/byte_cursor.h"
#include "corvex/reader/help_btree.h"
#include "foundation/system/byte_order.h"

namespace {

// One more than the largest character value, 42 for 'z', so a hash reads as a number with one
// base-43 digit for each counted character.
constexpr uint32_t kHashBase = 43;
constexpr unsigned kMaxSuffix = 14;
constexpr uint32_t kContextEntrySize = 8;
constexpr uint32_t kMapEntrySize = 8;
constexpr uint32_t kTopicMapHeader = 64;
const char* const kPrefixes[] = {"Ind", "con", "ID_", "IDH", "KEY", "ID", "cn"};

// The value of a name character in the hash, 0 for characters it skips.
uint32_t HashValue(unsigned char c) {
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c == '0')
        return 10;
    if (c == '.')
        return 12;
    if (c == '_')
        return 13;
    // Both cases share a value, so a hash does not keep the case of a name; HashCharacter gives
    // letters back in lower case.
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 17;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 17;
    return 0;
}

// The name character of a hash digit, 0 when no character has it.
char HashCharacter(uint32_t value) {
    if (value >= 1 && value <= 9)
        return static_cast<char>('0' + value);
    if (value == 10)
        return '0';
    if (value == 12)
        return '.';
    if (value == 13)
        return '_';
    if (value >= 17 && value <= 42)
        return static_cast<char>('a' + value - 17);
    return 0;
}

// A suffix of exactly `length` characters after `prefix` giving `hash`.
bool SuffixForHash(const char* prefix, uint32_t hash, unsigned length, char* name) {
    uint32_t scale = 1;
    for (unsigned i = 0; i < length; ++i)
        scale *= kHashBase;
    // Removes the prefix's share and leaves the suffix's value. The hash itself wraps at 32 bits,
    // so wrapping in the product and the subtraction does no harm. For "ID" (25 * 43 + 20 = 1095),
    // one character and hash 47086, the rest is 47086 - 1095 * 43 = 1, which gives "ID1".
    uint32_t rest = hash - ContextHash(prefix) * scale;
    size_t start = strlen(prefix);
    // The last character is the lowest digit, so the name fills from its end. A try that fails
    // here may leave stray characters in name; the prefix and the NUL are written only on success.
    for (unsigned i = length; i > 0; --i) {
        char c = HashCharacter(rest % kHashBase);
        if (!c)
            return false;
        name[start + i - 1] = c;
        rest /= kHashBase;
    }
    // A remainder means the hash needs a longer suffix than this one.
    if (rest)
        return false;
    memcpy(name, prefix, start);
    name[start + length] = '\0';
    return true;
}

bool SearchName(uint32_t hash, char* name) {
    char capital[2] = {0, 0};
    // The listed prefixes come first, then the single capitals 'A' to 'Z'. The first fit wins, so
    // an earlier prefix with a long suffix beats a later one with a short suffix. Length 0 tries
    // the prefix alone.
    for (size_t p = 0; p < sizeof kPrefixes / sizeof kPrefixes[0] + 26; ++p) {
        const char* prefix = kPrefixes[0];
        if (p < sizeof kPrefixes / sizeof kPrefixes[0]) {
            prefix = kPrefixes[p];
        } else {
            capital[0] = static_cast<char>('A' + (p - sizeof kPrefixes / sizeof kPrefixes[0]));
            prefix = capital;
        }
        for (unsigned length = 0; length <= kMaxSuffix; ++length)
            if (SuffixForHash(prefix, hash, length, name))
                return true;
    }
    return false;
}

// Creating the tables on demand lets names be added or looked up before any of the Read functions
// has run.
ContextTables* Tables(ConverterContext* context) {
    if (!context->contexts)
        context->contexts = new ContextTables;
    return context->contexts;
}

// The visitor can only answer false, so noMemory tells ReadContextTable whether to report lack of
// memory or a damaged file.
struct ContextWalk {
    ConverterContext* context;
    bool noMemory;
};

bool VisitContextLeaf(void* state, const uint8_t* entries, uint32_t bytes, uint32_t count) {
    ContextWalk* walk = static_cast<ContextWalk*>(state);
    // Dividing the space, rather than multiplying the count, avoids overflow. A page with 1016
    // entry bytes can hold at most 127 entries.
    if (count > bytes / kContextEntrySize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        ContextEntry entry = {ReadLe32(entries + i * kContextEntrySize), ReadLe32(entries + i * kContextEntrySize + 4)};
        if (!Tables(walk->context)->contexts.Append(entry)) {
            walk->noMemory = true;
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t ContextHash(const char* name) {
    uint32_t hash = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
        uint32_t value = HashValue(*c);
        // Skipped characters do not shift the hash, so "a b" hashes like "ab", and an empty name
        // gives 0.
        if (value)
            hash = hash * kHashBase + value;
    }
    return hash;
}

HelpStatus ReadContextTable(ConverterContext* context) {
    Tables(context);
    context->report->Progress(kPhaseContexts, 43);
    HelpBytes data;
    const InternalFile* file;
    HelpStatus status = LoadNamedFile(context, "|CONTEXT", &data, &file);
    if (status != kHelpOk || !file)
        return status;
    ContextWalk walk = {context, false};
    if (!WalkBtreeLeaves(data.Data(), data.Size(), 0, VisitContextLeaf, &walk))
        return walk.noMemory ? ReportNoMemory(context) : ReportDamage(context, file);
    context->report->Progress(kPhaseContexts, 47);
    return kHelpOk;
}

HelpStatus ReadContextMap(ConverterContext* context) {
    ContextTables* tables = Tables(context);
    HelpBytes data;
    const InternalFile* file;
    HelpStatus status = LoadNamedFile(context, "|CTXOMAP", &data, &file);
    if (status != kHelpOk || !file)
        return status;
    ByteCursor cursor = {data.Data(), data.Size()};
    uint16_t count;
    // This check covers all the entries at once, which is why the loop below ignores the results
    // of its Take calls.
    if (!cursor.TakeU16(&count) || count > cursor.left / kMapEntrySize)
        return ReportDamage(context, file);
    for (uint32_t i = 0; i < count; ++i) {
        MapEntry entry;
        cursor.TakeI32(&entry.number);
        cursor.TakeU32(&entry.topicOffset);
        if (!tables->map.Append(entry))
            return ReportNoMemory(context);
    }
    return kHelpOk;
}

HelpStatus ReadTopicMap(ConverterContext* context) {
    ContextTables* tables = Tables(context);
    HelpBytes data;
    const InternalFile* file;
    HelpStatus status = LoadNamedFile(context, "|TOMAP", &data, &file);
    if (status != kHelpOk || !file)
        return status;
    if (data.Size() < kTopicMapHeader)
        return ReportDamage(context, file);
    // One to three bytes left at the end are ignored. Data of 72 bytes gives two offsets, at 64
    // and 68.
    for (uint32_t at = kTopicMapHeader; at + 4 <= data.Size(); at += 4)
        if (!tables->topicOffsets.Append(ReadLe32(data.Data() + at)))
            return ReportNoMemory(context);
    return kHelpOk;
}

void FreeContextTables(ConverterContext* context) {
    delete context->contexts;
    context->contexts = nullptr;
}

uint32_t AddContextName(ConverterContext* context, const char* name) {
    ContextTables* tables = Tables(context);
    uint32_t hash = ContextHash(name);
    // The first name stored for a hash stays; a later one that differs only in case, such as
    // "INTRO" after "Intro", adds nothing.
    for (uint32_t i = 0; i < tables->known.Count(); ++i)
        if (tables->known[i].hash == hash)
            return hash;
    uint32_t length = static_cast<uint32_t>(strnlen(name, kMaxContextName));
    uint32_t at = tables->names.Add(name, length);
    // When memory runs out the name is just not remembered. The returned hash is still right, and
    // a later lookup falls back to the search or the number.
    if (at != UINT32_MAX) {
        KnownName known = {hash, at};
        tables->known.Append(known);
    }
    return hash;
}

// A remembered name comes first because it was really met, while a searched one merely has the
// same hash. The hexadecimal form is the last resort, so name is filled in every case.
void ContextNameForHash(ConverterContext* context, uint32_t hash, char* name) {
    ContextTables* tables = Tables(context);
    for (uint32_t i = 0; i < tables->known.Count(); ++i) {
        if (tables->known[i].hash == hash) {
            snprintf(name, kMaxContextName + 1, "%s", tables->names.At(tables->known[i].name));
            return;
        }
    }
    if (!(context->options & kOptionPageLinks) && SearchName(hash, name))
        return;
    snprintf(name, kMaxContextName + 1, "0x%08lX", static_cast<unsigned long>(hash));
}

bool ContextForRange(ConverterContext* context, uint32_t first, uint32_t last, char* name) {
    ContextTables* tables = Tables(context);
    // Both ends of the range count. The match is the first in table order, which need not be the
    // one with the lowest offset.
    for (uint32_t i = 0; i < tables->contexts.Count(); ++i) {
        uint32_t offset = tables->contexts[i].topicOffset;
        if (offset >= first && offset <= last) {
            ContextNameForHash(context, tables->contexts[i].hash, name);
            return true;
        }
    }
    return false;
}

bool TopicNumberName(ConverterContext* context, uint32_t topicOffset, char* name) {
    ContextTables* tables = Tables(context);
    for (uint32_t i = 0; i < tables->topicOffsets.Count(); ++i) {
        if (tables->topicOffsets[i] == topicOffset) {
            // The index counts from 0 and topics from 1, so the first entry asks for hash 0 + 1 +
            // 15 = 16.
            ContextNameForHash(context, i + 1 + kHc30HashBias, name);
            return true;
        }
    }
    return false;
}
