#pragma once
// The keywords of a help file: |KWBTREE names each keyword with a count
// and an offset into |KWDATA, which lists the topic offsets. The table
// pairs every topic offset with its keyword; a topic's keywords are those
// within two of its offset, joined by ';'.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

struct KeywordPair {
    uint32_t topicOffset;
    uint32_t keyword;  // offset in the pool
};

struct KeywordTable {
    HelpTable<KeywordPair> pairs;
    HelpStringPool words;
};

// The longest keyword list of one topic.
constexpr uint32_t kMaxTopicKeywords = 20000;
constexpr uint32_t kKeywordNear = 2;

HelpStatus ReadKeywords(ConverterContext* context);
void FreeKeywords(ConverterContext* context);
// The keywords of the topic at `topicOffset` joined by ';' into `out`
// (capacity bytes, NUL-terminated, cut at the capacity); false when none.
bool GetTopicKeywords(const ConverterContext* context, uint32_t topicOffset, char* out, uint32_t capacity);
