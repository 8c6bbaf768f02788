#pragma once
// Browse sequences as the help project names them: "grpNNNN:P", the group
// (from 1, in hex) and the topic's place in it. Topics are stored as
// triples (previous, topic, next) in groups; a topic joins the group of
// its predecessor or of its successor, two groups that a topic links are
// merged, and the place counts back through the previous links. The first
// pass over the topics collects them all, so the second names every topic
// with its final group and place.

#include <cstdint>

#include "corvex/reader/help_bytes.h"

constexpr int32_t kNoBrowse = -1;
// The longest "grp%04X:%d".
constexpr uint32_t kMaxBrowseCode = 24;
constexpr uint32_t kMaxBrowsePlace = 32767;

struct BrowseTriple {
    int32_t previous;
    int32_t topic;
    int32_t next;
    uint32_t group;  // from 0; every triple of a group has its number
};

class BrowseGroups {
public:
    // The code of the topic, or false when it has neither link (or memory
    // ran out).
    bool Code(int32_t previous, int32_t topic, int32_t next, char* code, uint32_t capacity);

private:
    int64_t Find(int32_t topic) const;
    bool Store(int32_t previous, int32_t topic, int32_t next);
    uint32_t Place(uint32_t at) const;

    bool Index(uint32_t at);
    bool Rehash();

    HelpTable<BrowseTriple> triples_;
    // Open addressing from topic to triple number + 1 (0 is a free slot);
    // twice as many slots as triples keeps lookups short in long sequences.
    HelpTable<uint32_t> slots_;
    uint32_t groups_ = 0;
};
