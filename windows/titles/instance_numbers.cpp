/*
 * Hands out and takes back the numbers that tell windows on one path apart, working directly in
 * the caller's records. Arriving and leaving both look up the highest number among the other
 * windows there, and that window is the only other one they may change. A move is a leave followed
 * by an arrival. Filling a leaver's gap from the top keeps the numbers running from 1 without
 * holes.
 */
#include "windows/titles/instance_numbers.h"

namespace {

constexpr int32_t kNoWindow = -1;
// With two windows left on a path, the one that stays needs no number.
constexpr int32_t kPairHighest = 2;

// The index of the record other than skip on path with the highest number,
// or kNoWindow.
int32_t HighestOnPath(const InstanceRecord* records, int32_t count, int32_t skip, const void* path,
                      SameWindowPath same) {
    int32_t highest = kNoWindow;
    for (int32_t i = 0; i < count; ++i) {
        if (i == skip || !same(records[i].path, path)) continue;
        if (highest == kNoWindow || records[i].instance > records[highest].instance) highest = i;
    }
    return highest;
}

int32_t Renumber(InstanceRecord* record, int32_t instance, Renumbered* renumbered) {
    record->instance = instance;
    renumbered->windowId = record->windowId;
    renumbered->instance = instance;
    return 1;
}

}  // namespace

int32_t ArriveOnPath(InstanceRecord* records, int32_t count, int32_t index, SameWindowPath same,
                     Renumbered* renumbered) {
    InstanceRecord& arriving = records[index];
    const int32_t highest = HighestOnPath(records, count, index, arriving.path, same);
    if (highest == kNoWindow) {
        arriving.instance = 0;
        return 0;
    }
    if (records[highest].instance == 0) {
        arriving.instance = 2;
        return Renumber(&records[highest], 1, renumbered);
    }
    arriving.instance = records[highest].instance + 1;
    return 0;
}

int32_t LeavePath(InstanceRecord* records, int32_t count, int32_t index, SameWindowPath same,
                  Renumbered* renumbered) {
    InstanceRecord& leaving = records[index];
    const int32_t left = leaving.instance;
    leaving.instance = 0;
    // A leaver numbered 0 was alone on its path, so no other number depends on it.
    if (left < 1) return 0;
    const int32_t highest = HighestOnPath(records, count, index, leaving.path, same);
    if (highest == kNoWindow) return 0;
    const int32_t remaining = records[highest].instance;
    // The larger number is the highest from before the leave; if it is 2, one window of a pair
    // remains. Of 1, 2 and 3, when 1 leaves, 3 becomes 1; when 3 leaves, nothing changes.
    if ((left > remaining ? left : remaining) == kPairHighest) return Renumber(&records[highest], 0, renumbered);
    if (left < remaining) return Renumber(&records[highest], left, renumbered);
    return 0;
}

int32_t MoveToPath(InstanceRecord* records, int32_t count, int32_t index, const void* path, SameWindowPath same,
                   Renumbered* renumbered) {
    if (same(records[index].path, path)) return 0;
    // This must come before the record gets its new path, because the leave searches by the old
    // one.
    int32_t changed = LeavePath(records, count, index, same, renumbered);
    records[index].path = path;
    // The offset keeps a report written by the leave from being overwritten.
    changed += ArriveOnPath(records, count, index, same, renumbered + changed);
    return changed;
}
