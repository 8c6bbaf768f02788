/*
 * Names each topic of a browse sequence by its group and its place in that group. Code looks the
 * topic up and stores it on first sight; Store picks or merges groups, and Place walks the
 * previous links through the hash index. Names are final only once all topics are stored, so the
 * same object has to serve both passes.
 */
#include "corvex/writer/browse_groups.h"

#include <cstdio>

namespace {
// The mask stands for a modulo only because the slot count is a power of two, which Rehash keeps.
uint32_t Slot(int32_t topic, uint32_t slots) {
    return (static_cast<uint32_t>(topic) * 2654435761u) & (slots - 1);
}
}  // namespace

int64_t BrowseGroups::Find(int32_t topic) const {
    uint32_t slots = slots_.Count();
    if (!slots)
        return -1;
    // The probe ends because at least half of the slots are free.
    for (uint32_t at = Slot(topic, slots);; at = (at + 1) & (slots - 1)) {
        uint32_t entry = slots_[at];
        if (!entry)
            return -1;
        if (triples_[entry - 1].topic == topic)
            return entry - 1;
    }
}

bool BrowseGroups::Index(uint32_t triple) {
    uint32_t slots = slots_.Count();
    uint32_t at = Slot(triples_[triple].topic, slots);
    while (slots_[at])
        at = (at + 1) & (slots - 1);
    slots_[at] = triple + 1;
    return true;
}

bool BrowseGroups::Rehash() {
    uint32_t slots = 16;
    while (slots < triples_.Count() * 2)
        slots *= 2;
    slots_.Clear();
    for (uint32_t i = 0; i < slots; ++i)
        if (!slots_.Append(0))
            return false;
    // This also indexes the triple just appended, which is why Store does not call Index after a
    // rehash. The ninth triple needs 18 slots, so 16 grow to 32.
    for (uint32_t i = 0; i < triples_.Count(); ++i)
        Index(i);
    return true;
}

bool BrowseGroups::Store(int32_t previous, int32_t topic, int32_t next) {
    int64_t before = previous == kNoBrowse ? -1 : Find(previous);
    int64_t after = next == kNoBrowse ? -1 : Find(next);
    uint32_t group;
    if (before >= 0) {
        group = triples_[static_cast<uint32_t>(before)].group;
        // The topic links two groups: the second joins the first.
        if (after >= 0 && triples_[static_cast<uint32_t>(after)].group != group) {
            // Take (-1, 10, 20) in group 0 and (20, 30, -1) in group 1. Storing (10, 20, 30) finds
            // both neighbours and moves topic 30 to group 0. Number 1 is not given out again, so
            // group numbers can have gaps.
            uint32_t merged = triples_[static_cast<uint32_t>(after)].group;
            for (uint32_t i = 0; i < triples_.Count(); ++i)
                if (triples_[i].group == merged)
                    triples_[i].group = group;
        }
    } else if (after >= 0) {
        group = triples_[static_cast<uint32_t>(after)].group;
    } else {
        group = groups_++;
    }
    if (!triples_.Append({previous, topic, next, group}))
        return false;
    if (triples_.Count() * 2 > slots_.Count())
        return Rehash();
    return Index(triples_.Count() - 1);
}

uint32_t BrowseGroups::Place(uint32_t at) const {
    uint32_t place = 1;
    // The place counts back through the previous links; a cycle stops at
    // the largest place.
    int32_t previous = triples_[at].previous;
    while (previous != kNoBrowse && place < kMaxBrowsePlace) {
        int64_t found = Find(previous);
        // A predecessor not stored yet ends the count early, so a place can still grow during the
        // first pass.
        if (found < 0)
            break;
        ++place;
        previous = triples_[static_cast<uint32_t>(found)].previous;
    }
    return place;
}

bool BrowseGroups::Code(int32_t previous, int32_t topic, int32_t next, char* code, uint32_t capacity) {
    if (previous == kNoBrowse && next == kNoBrowse)
        return false;
    int64_t at = Find(topic);
    // For a topic already stored, the links passed in are ignored and the stored ones count.
    if (at < 0) {
        if (!Store(previous, topic, next))
            return false;
        at = triples_.Count() - 1;
    }
    const BrowseTriple& triple = triples_[static_cast<uint32_t>(at)];
    snprintf(code, capacity, "grp%04X:%u", triple.group + 1, Place(static_cast<uint32_t>(at)));
    return true;
}
