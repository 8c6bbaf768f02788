#pragma once
#include <cstdint>

// The pairing walk of two directory trees. Each side is a file set read group
// by group (one group per directory listing, in the order of their paths)
// with a cursor on the current group's files. Groups pair by their paths
// relative to each side's starting directory, files by name; what has no
// partner is reported: a file by itself, a directory by itself (each nested
// one too, as its own group) without its files.
//
// Side provides:
//   bool StandsForOneDirectory() const  the set is one directory and nothing else
//   bool HasGroup() const; void NextGroup()  (the cursor on the group's first file)
//   uint32_t GroupPathLength() const    of the current group's listing path
//   bool HasFile() const                the cursor's file (directories passed over)
//   void TakeFile()                     it comes off the set; the cursor moves on
//   void DropGroup()                    the group's files off the set; next group
//   static int CompareNames(const Side& a, const Side& b)   the cursors' files
//   static int CompareRelativePaths(const Side& a, uint32_t baseA, const Side& b, uint32_t baseB)
// Sink provides, each returning false to stop the walk:
//   bool OnPair(Side& first, Side& second)
//   bool OnUnpairedFile(int side, Side& s)        side 0 first, 1 second
//   bool OnUnpairedDirectory(int side, Side& s)   the current group
// Free of the platform; it runs over the real sets and over tables in tests.

constexpr int kFirstSide = 0;
constexpr int kSecondSide = 1;

// Pairs the files of the two current groups. false when the sink stopped.
template <class Side, class Sink>
bool PairGroupFiles(Side& first, Side& second, Sink& sink) {
    for (;;) {
        const bool hasFirst = first.HasFile();
        const bool hasSecond = second.HasFile();
        if (!hasFirst && !hasSecond) return true;
        const int order = !hasFirst ? 1 : !hasSecond ? -1 : Side::CompareNames(first, second);
        bool goOn;
        if (order == 0) {
            goOn = sink.OnPair(first, second);
            first.TakeFile();
            second.TakeFile();
        } else if (order < 0) {
            goOn = sink.OnUnpairedFile(kFirstSide, first);
            first.TakeFile();
        } else {
            goOn = sink.OnUnpairedFile(kSecondSide, second);
            second.TakeFile();
        }
        if (!goOn) return false;
    }
}

// The whole walk: true when it reached the end, false when the sink stopped.
template <class Side, class Sink>
bool WalkTreePairs(Side& first, Side& second, Sink& sink) {
    // A set standing for one directory compares that directory's contents.
    if (first.StandsForOneDirectory()) first.NextGroup();
    if (second.StandsForOneDirectory()) second.NextGroup();
    const uint32_t firstBase = first.HasGroup() ? first.GroupPathLength() : 0;
    const uint32_t secondBase = second.HasGroup() ? second.GroupPathLength() : 0;
    // The two starting groups pair whatever their names.
    if (first.HasGroup() && second.HasGroup()) {
        if (!PairGroupFiles(first, second, sink)) return false;
        first.NextGroup();
        second.NextGroup();
    }
    while (first.HasGroup() || second.HasGroup()) {
        const int order = !first.HasGroup()    ? 1
                          : !second.HasGroup() ? -1
                                               : Side::CompareRelativePaths(first, firstBase, second, secondBase);
        if (order == 0) {
            if (!PairGroupFiles(first, second, sink)) return false;
            first.NextGroup();
            second.NextGroup();
            continue;
        }
        Side& alone = order < 0 ? first : second;
        const bool goOn = sink.OnUnpairedDirectory(order < 0 ? kFirstSide : kSecondSide, alone);
        alone.DropGroup();
        if (!goOn) return false;
    }
    return true;
}
