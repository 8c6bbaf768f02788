#pragma once
#include <cstdint>
// The counts and size totals a file window shows in its two status lines,
// and how one removed, added, changed or (un)marked entry moves them. Each
// change returns the status fields to redraw. Free of windows: the list
// and the drawing are the window's business.

// Status fields, one bit each; the first line shows the listed entries,
// the second the marked ones. The size bits include the ratio after it.
constexpr uint32_t kStatusNone = 0;
constexpr uint32_t kStatusDirectories = 0x01;
constexpr uint32_t kStatusFiles = 0x02;
constexpr uint32_t kStatusSize = 0x04;
constexpr uint32_t kStatusMarkedDirectories = 0x08;
constexpr uint32_t kStatusMarkedFiles = 0x10;
constexpr uint32_t kStatusMarkedSize = 0x20;
constexpr uint32_t kStatusAll = 0x3F;

// An entry's mark byte counts as marked with bit 0 or bit 2 set, except
// the value 3.
bool IsMarkedState(uint8_t markState);

// A packed size of -1 means the entry is not packed: it counts its size.
constexpr int64_t kNotPacked = -1;

// What the counters need of an entry.
struct CountedEntry {
    bool isDirectory;
    int64_t size;
    int64_t packedSize;  // kNotPacked: the same as size
    bool marked;         // IsMarkedState of its mark byte
};

// Directories count in the two directory counts only; files in their
// counts and the size totals. Sizes are 64-bit so totals of files of
// 2 GiB and more do not wrap. hidden counts the entries the display
// filter keeps out of the list; they count nowhere else.
struct EntryCounters {
    int32_t directories;
    int32_t files;
    int64_t size;
    int64_t packedSize;
    int32_t markedDirectories;
    int32_t markedFiles;
    int64_t markedSize;
    int64_t markedPackedSize;
    int32_t hidden;
};

// A listed entry left the list.
uint32_t CountEntryRemoved(EntryCounters* counters, const CountedEntry& entry);
// An entry the display filter lets through joined the list.
uint32_t CountEntryAdded(EntryCounters* counters, const CountedEntry& entry);
// A listed entry was replaced by a new state of it that stays listed. An
// entry that turned from a directory into a file or back counts as removed
// and added.
uint32_t CountEntryChanged(EntryCounters* counters, const CountedEntry& before, const CountedEntry& after);
// A listed entry's mark changed to entry.marked. Marks change in runs; the
// end of a run redraws the marked fields, so nothing is returned.
void CountMarkChanged(EntryCounters* counters, const CountedEntry& entry);

// An entry the display filter keeps out of the list appeared or went away:
// only the hidden count moves, nothing is redrawn.
uint32_t CountHiddenEntryAdded(EntryCounters* counters);
uint32_t CountHiddenEntryRemoved(EntryCounters* counters);
