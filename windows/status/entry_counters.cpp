/*
 * Keeps running counts and size totals in step with a list by adding or taking away one entry at a
 * time, without recounting. Joining and leaving share one routine run with sign 1 or -1; a changed
 * entry moves only the totals its two states can affect. The totals stay right only if an entry is
 * taken out with the same sizes and mark it was counted in with.
 */
#include "windows/status/entry_counters.h"

namespace {

constexpr uint8_t kMarkBits = 0x05;
// Bits 0 and 1 together are no mark.
constexpr uint8_t kUnmarkedPair = 3;

int64_t PackedOf(const CountedEntry& entry) {
    return entry.packedSize == kNotPacked ? entry.size : entry.packedSize;
}

// Adds (sign 1) or takes away (sign -1) a file's sizes to a pair of totals.
void MoveSizes(int64_t* size, int64_t* packed, const CountedEntry& file, int64_t sign) {
    *size += sign * file.size;
    *packed += sign * PackedOf(file);
}

void MoveMark(EntryCounters* counters, const CountedEntry& entry, int32_t sign) {
    if (entry.isDirectory) {
        counters->markedDirectories += sign;
    } else {
        counters->markedFiles += sign;
        MoveSizes(&counters->markedSize, &counters->markedPackedSize, entry, sign);
    }
}

// Counts an entry in (sign 1) or out (sign -1) of the list.
uint32_t MoveEntry(EntryCounters* counters, const CountedEntry& entry, int32_t sign) {
    if (entry.isDirectory) {
        counters->directories += sign;
        if (!entry.marked) return kStatusDirectories;
        MoveMark(counters, entry, sign);
        return kStatusDirectories | kStatusMarkedDirectories;
    }
    counters->files += sign;
    MoveSizes(&counters->size, &counters->packedSize, entry, sign);
    if (!entry.marked) return kStatusFiles | kStatusSize;
    MoveMark(counters, entry, sign);
    return kStatusFiles | kStatusSize | kStatusMarkedFiles | kStatusMarkedSize;
}

}  // namespace

// The exception is for the whole byte: 1, 4 and 7 count as marked, 2 and 3 do not.
bool IsMarkedState(uint8_t markState) { return (markState & kMarkBits) != 0 && markState != kUnmarkedPair; }

uint32_t CountEntryRemoved(EntryCounters* counters, const CountedEntry& entry) {
    return MoveEntry(counters, entry, -1);
}

uint32_t CountEntryAdded(EntryCounters* counters, const CountedEntry& entry) { return MoveEntry(counters, entry, 1); }

uint32_t CountEntryChanged(EntryCounters* counters, const CountedEntry& before, const CountedEntry& after) {
    // The entry moves between the directory and file fields, so the status bits of both halves are
    // joined.
    if (before.isDirectory != after.isDirectory)
        return MoveEntry(counters, before, -1) | MoveEntry(counters, after, 1);
    if (after.isDirectory) {
        if (before.marked == after.marked) return kStatusNone;
        // The marks differ here, so the new one alone gives the direction.
        MoveMark(counters, after, after.marked ? 1 : -1);
        return kStatusMarkedDirectories;
    }
    MoveSizes(&counters->size, &counters->packedSize, before, -1);
    MoveSizes(&counters->size, &counters->packedSize, after, 1);
    if (!before.marked && !after.marked) return kStatusSize;
    if (before.marked && after.marked) {
        MoveSizes(&counters->markedSize, &counters->markedPackedSize, before, -1);
        MoveSizes(&counters->markedSize, &counters->markedPackedSize, after, 1);
        return kStatusSize | kStatusMarkedSize;
    }
    // Just one state is marked. A lost mark takes out the old sizes, as those were counted in: a
    // marked file going from 100 to 150 bytes while losing its mark takes 100 off markedSize.
    if (before.marked) MoveMark(counters, before, -1);
    else MoveMark(counters, after, 1);
    return kStatusSize | kStatusMarkedFiles | kStatusMarkedSize;
}

void CountMarkChanged(EntryCounters* counters, const CountedEntry& entry) {
    // The entry must already carry its new mark; a second call for the same change would count it
    // twice.
    MoveMark(counters, entry, entry.marked ? 1 : -1);
}

uint32_t CountHiddenEntryAdded(EntryCounters* counters) {
    ++counters->hidden;
    return kStatusNone;
}

uint32_t CountHiddenEntryRemoved(EntryCounters* counters) {
    --counters->hidden;
    return kStatusNone;
}
