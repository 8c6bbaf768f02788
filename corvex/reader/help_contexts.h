#pragma once
// Context names of a help file. |CONTEXT maps name hashes to topic
// offsets; the names themselves are not stored, so a name is either one
// the converter met (picture hotspots) or reconstructed from its hash:
// the shortest suffix after a usual prefix that gives the hash. |CTXOMAP
// maps help-context numbers to topic offsets; |TOMAP (HC30) lists the
// topic offsets by topic number.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

struct ContextEntry {
    uint32_t hash;
    uint32_t topicOffset;
};

struct KnownName {
    uint32_t hash;
    uint32_t name;  // offset in the pool
};

struct MapEntry {
    int32_t number;
    uint32_t topicOffset;
};

struct ContextTables {
    HelpTable<ContextEntry> contexts;
    HelpTable<KnownName> known;
    HelpStringPool names;
    HelpTable<MapEntry> map;
    HelpTable<uint32_t> topicOffsets;  // |TOMAP, topic 1 first
};

// The option bit that keeps names from being searched for (page links name
// their bookmarks by hash).
constexpr uint32_t kOptionPageLinks = 0x0100;
// HC30 names topic n (counted from 1) by the hash n + kHc30HashBias.
constexpr uint32_t kHc30HashBias = 15;
// The longest name ContextNameForHash can give.
constexpr uint32_t kMaxContextName = 24;

uint32_t ContextHash(const char* name);

HelpStatus ReadContextTable(ConverterContext* context);
HelpStatus ReadContextMap(ConverterContext* context);
HelpStatus ReadTopicMap(ConverterContext* context);
void FreeContextTables(ConverterContext* context);

// Remembers a name; answers its hash.
uint32_t AddContextName(ConverterContext* context, const char* name);
// The name of the hash in `name` (kMaxContextName + 1 bytes).
void ContextNameForHash(ConverterContext* context, uint32_t hash, char* name);
// The name of the first context whose topic offset lies in first..last;
// false when there is none.
bool ContextForRange(ConverterContext* context, uint32_t first, uint32_t last, char* name);
// HC30: the name of the topic whose |TOMAP entry holds the offset.
bool TopicNumberName(ConverterContext* context, uint32_t topicOffset, char* name);
