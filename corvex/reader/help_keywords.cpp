/*
 * Builds the table that links topic offsets to keywords and answers which keywords belong to a
 * topic. ReadKeywords loads the tree and the list, then has the B-tree walker call
 * VisitKeywordLeaf, which copies words and offsets into context->keywords. GetTopicKeywords later
 * scans that table alone, so the loaded files can be dropped once the walk ends.
 */
#include "corvex/reader/help_keywords.h"

#include <cstring>

#include "corvex/reader/byte_cursor.h"
#include "corvex/reader/help_btree.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kOffsetSize = 4;

struct KeywordWalk {
    ConverterContext* context;
    const uint8_t* data;  // |KWDATA
    uint32_t size;
    // Set before the visitor returns false for lack of memory, so that ReadKeywords can tell this
    // from damage.
    bool noMemory;
};

bool VisitKeywordLeaf(void* state, const uint8_t* entries, uint32_t bytes, uint32_t count) {
    KeywordWalk* walk = static_cast<KeywordWalk*>(state);
    KeywordTable* table = walk->context->keywords;
    ByteCursor cursor = {entries, bytes};
    for (uint32_t i = 0; i < count; ++i) {
        const char* word;
        uint32_t length;
        uint16_t topics;
        uint32_t offset;
        if (!cursor.TakeString(&word, &length) || !cursor.TakeU16(&topics) || !cursor.TakeU32(&offset))
            return false;
        // Testing the offset first keeps the subtraction from wrapping. With 100 bytes and offset
        // 92, (100 - 92) / 4 allows two topics; three are damage.
        if (offset > walk->size || topics > (walk->size - offset) / kOffsetSize)
            return false;
        uint32_t at = table->words.Add(word, length);
        if (at == UINT32_MAX) {
            walk->noMemory = true;
            return false;
        }
        for (uint32_t t = 0; t < topics; ++t) {
            // The pairs of one keyword share a single pool string through `at`.
            KeywordPair pair = {ReadLe32(walk->data + offset + t * kOffsetSize), at};
            if (!table->pairs.Append(pair)) {
                walk->noMemory = true;
                return false;
            }
        }
    }
    return true;
}

const InternalFile* FindEither(const ConverterContext* context, const char* name, const char* other) {
    const InternalFile* file = FindInternalFile(context, name);
    return file ? file : FindInternalFile(context, other);
}

}  // namespace

HelpStatus ReadKeywords(ConverterContext* context) {
    // Created before the files are looked up, so a help file without keywords still gets a table,
    // with nothing added to it.
    if (!context->keywords)
        context->keywords = new KeywordTable;
    context->report->Progress(kPhaseKeywords, 43);
    const InternalFile* tree = FindEither(context, "|KWBTREE", "|0KWBTREE");
    const InternalFile* list = FindEither(context, "|KWDATA", "|0KWDATA");
    if (!tree || !list)
        return kHelpOk;
    HelpBytes treeData;
    HelpBytes listData;
    if (LoadInternalFile(context, tree, &treeData) != kHelpOk || LoadInternalFile(context, list, &listData) != kHelpOk)
        return kHelpFatal;
    KeywordWalk walk = {context, listData.Data(), listData.Size(), false};
    if (!WalkBtreeLeaves(treeData.Data(), treeData.Size(), 0, VisitKeywordLeaf, &walk))
        return walk.noMemory ? ReportNoMemory(context) : ReportDamage(context, tree);
    context->report->Progress(kPhaseKeywords, 46);
    return kHelpOk;
}

void FreeKeywords(ConverterContext* context) {
    delete context->keywords;
    context->keywords = nullptr;
}

bool GetTopicKeywords(const ConverterContext* context, uint32_t topicOffset, char* out, uint32_t capacity) {
    const KeywordTable* table = context->keywords;
    if (!table || capacity == 0)
        return false;
    uint32_t at = 0;
    bool found = false;
    for (uint32_t i = 0; i < table->pairs.Count(); ++i) {
        uint32_t offset = table->pairs[i].topicOffset;
        // Subtracting the smaller from the larger avoids unsigned wraparound: 100 and 102 are 2
        // apart and match, 100 and 103 do not.
        uint32_t distance = offset > topicOffset ? offset - topicOffset : topicOffset - offset;
        if (distance > kKeywordNear)
            continue;
        const char* word = table->words.At(table->pairs[i].keyword);
        uint32_t length = static_cast<uint32_t>(strlen(word));
        uint32_t need = length + (found ? 1 : 0);
        // Words go in whole or not at all, and the first that does not fit ends the list. With
        // capacity 10, "alpha" leaves 10 - 1 - 5 = 4 bytes, so ";beta" with its 5 is left out.
        if (need > capacity - 1 - at)
            break;
        if (found)
            out[at++] = ';';
        memcpy(out + at, word, length);
        at += length;
        found = true;
    }
    out[at] = '\0';
    return found;
}
