// The counters behind a file window's status lines: what one removed,
// added, changed or (un)marked entry does to them, which fields are then
// redrawn, and which mark bytes count as marked.
#include <gtest/gtest.h>

#include <cstdint>

#include "windows/status/entry_counters.h"
#include "windows/status/status_texts.h"

namespace {

// The cast comes before the shift so that multiples are computed in 64 bits; 2 * kGiB would
// already overflow an int32_t.
constexpr int64_t kGiB = int64_t(1) << 30;

// A window that already lists some entries, so that changes show as
// differences from non-zero counts.
const EntryCounters kListed = {3, 10, 50000, 20000, 1, 2, 7000, 3000, 4};

// Uses EXPECT rather than ASSERT, so one wrong counter does not hide the others. A failure is
// reported at a line in here, which is why the table loops set SCOPED_TRACE to name their row.
void ExpectCounters(const EntryCounters& expected, const EntryCounters& actual) {
    EXPECT_EQ(expected.directories, actual.directories);
    EXPECT_EQ(expected.files, actual.files);
    EXPECT_EQ(expected.size, actual.size);
    EXPECT_EQ(expected.packedSize, actual.packedSize);
    EXPECT_EQ(expected.markedDirectories, actual.markedDirectories);
    EXPECT_EQ(expected.markedFiles, actual.markedFiles);
    EXPECT_EQ(expected.markedSize, actual.markedSize);
    EXPECT_EQ(expected.markedPackedSize, actual.markedPackedSize);
    EXPECT_EQ(expected.hidden, actual.hidden);
}

// Builds the expected totals independently of the counting functions, field by field. A sign of -1
// takes the delta away, so one table row serves both adding and removing. The initializers are
// positional and must stay in the member order of EntryCounters.
EntryCounters Plus(const EntryCounters& base, const EntryCounters& delta, int32_t sign = 1) {
    return {base.directories + sign * delta.directories,
            base.files + sign * delta.files,
            base.size + sign * delta.size,
            base.packedSize + sign * delta.packedSize,
            base.markedDirectories + sign * delta.markedDirectories,
            base.markedFiles + sign * delta.markedFiles,
            base.markedSize + sign * delta.markedSize,
            base.markedPackedSize + sign * delta.markedPackedSize,
            base.hidden + sign * delta.hidden};
}

// The values are, in order: whether it is a directory, size, packed size, marked.
const CountedEntry kDirectory = {true, 0, kNotPacked, false};
const CountedEntry kMarkedDirectory = {true, 0, kNotPacked, true};
const CountedEntry kPackedFile = {false, 1000, 400, false};
// Without a packed size, the plain size stands in for it in the packed totals: this file adds 1000
// to both, where kMarkedPackedFile adds 1000 and 400.
const CountedEntry kMarkedPlainFile = {false, 1000, kNotPacked, true};
const CountedEntry kMarkedPackedFile = {false, 1000, 400, true};

struct EntryCase {
    const char* name;
    CountedEntry entry;
    // The mask of status fields to redraw, expected alike from adding and from removing the entry.
    uint32_t fields;
    EntryCounters added;  // what adding the entry adds; removing takes it away
};

const EntryCase kEntryCases[] = {
    {"directory", kDirectory, kStatusDirectories, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"marked directory", kMarkedDirectory, kStatusDirectories | kStatusMarkedDirectories, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
    {"packed file", kPackedFile, kStatusFiles | kStatusSize, {0, 1, 1000, 400, 0, 0, 0, 0, 0}},
    {"marked file, not packed", kMarkedPlainFile, kStatusFiles | kStatusSize | kStatusMarkedFiles | kStatusMarkedSize,
     {0, 1, 1000, 1000, 0, 1, 1000, 1000, 0}},
    {"marked packed file", kMarkedPackedFile, 0x36, {0, 1, 1000, 400, 0, 1, 1000, 400, 0}},
};

TEST(StatusCounters, AddingAndRemovingAnEntryMovesItsCountsAndNamesTheirFields) {
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.name);
        // Each row starts from fresh counters, so a failing row cannot disturb the next one.
        EntryCounters counters = kListed;
        EXPECT_EQ(c.fields, CountEntryAdded(&counters, c.entry));
        ExpectCounters(Plus(kListed, c.added), counters);
        // Removal must undo the addition exactly and name the same fields.
        EXPECT_EQ(c.fields, CountEntryRemoved(&counters, c.entry));
        ExpectCounters(kListed, counters);
        // The second removal goes below the starting totals, which kListed has room for: a marked
        // packed file takes files from 10 to 9 and the marked size from 7000 to 6000.
        EXPECT_EQ(c.fields, CountEntryRemoved(&counters, c.entry));
        ExpectCounters(Plus(kListed, c.added, -1), counters);
    }
}

// Literal numbers pin the bit values themselves, which comparisons with the named constants would
// not notice changing. The removals share one set of counters, as only the returned masks matter
// here.
TEST(StatusCounters, DrawFlagsOfRemovalsAreTheDocumentedBits) {
    EntryCounters counters = kListed;
    EXPECT_EQ(1u, CountEntryRemoved(&counters, kDirectory));
    // 9 is 1 for the directory count plus 8 for the marked directories.
    EXPECT_EQ(9u, CountEntryRemoved(&counters, kMarkedDirectory));
    EXPECT_EQ(6u, CountEntryRemoved(&counters, kPackedFile));
    // 0x36 is 2 + 4 for files and size, plus 0x10 + 0x20 for their marked counterparts.
    EXPECT_EQ(0x36u, CountEntryRemoved(&counters, kMarkedPackedFile));
    EXPECT_EQ(63u, kStatusAll);
}

struct ChangeCase {
    const char* name;
    CountedEntry before, after;
    uint32_t fields;
    // The new state minus the old one. A file of 1000 packed to 400 that becomes 1500 and not
    // packed gives 500 and 1500 - 400 = 1100.
    EntryCounters change;
};

const ChangeCase kChangeCases[] = {
    {"file grows, unmarked", kPackedFile, {false, 1500, kNotPacked, false}, kStatusSize,
     {0, 0, 500, 1100, 0, 0, 0, 0, 0}},
    {"file grows, marked before and after", kMarkedPackedFile, {false, 3000, 1000, true},
     kStatusSize | kStatusMarkedSize, {0, 0, 2000, 600, 0, 0, 2000, 600, 0}},
    {"file loses its mark", kMarkedPackedFile, {false, 1500, 500, false}, 0x34,
     {0, 0, 500, 100, 0, -1, -1000, -400, 0}},
    {"file gains a mark", kPackedFile, {false, 1500, 500, true}, 0x34, {0, 0, 500, 100, 0, 1, 1500, 500, 0}},
    {"file shrinks to nothing", kPackedFile, {false, 0, 0, false}, kStatusSize, {0, 0, -1000, -400, 0, 0, 0, 0, 0}},
    {"directory unchanged", kDirectory, kDirectory, kStatusNone, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"marked directory unchanged", kMarkedDirectory, kMarkedDirectory, kStatusNone, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"directory gains a mark", kDirectory, kMarkedDirectory, kStatusMarkedDirectories,
     {0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {"directory loses its mark", kMarkedDirectory, kDirectory, kStatusMarkedDirectories,
     {0, 0, 0, 0, -1, 0, 0, 0, 0}},
    {"directory replaced by a file", kDirectory, kPackedFile, kStatusDirectories | kStatusFiles | kStatusSize,
     {-1, 1, 1000, 400, 0, 0, 0, 0, 0}},
    {"marked file replaced by a directory", kMarkedPackedFile, kDirectory, 0x37,
     {1, -1, -1000, -400, 0, -1, -1000, -400, 0}},
};

TEST(StatusCounters, AChangedEntryMovesTheTotalsByItsDifferences) {
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.name);
        EntryCounters counters = kListed;
        // Only fields whose totals move are named: a file that loses its mark while growing gives
        // 0x34, without the 2 for files, because the file count stays the same. Its marked totals
        // drop by the old 1000 and 400, not by the new sizes.
        EXPECT_EQ(c.fields, CountEntryChanged(&counters, c.before, c.after));
        ExpectCounters(Plus(kListed, c.change), counters);
    }
}

struct MarkCase {
    const char* name;
    // The entry's own mark decides the direction: a marked entry is added to the marked counters,
    // an unmarked one is taken off them.
    CountedEntry entry;  // in its new state
    EntryCounters change;
};

const MarkCase kMarkCases[] = {
    {"directory marked", kMarkedDirectory, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {"directory unmarked", kDirectory, {0, 0, 0, 0, -1, 0, 0, 0, 0}},
    {"file marked", kMarkedPackedFile, {0, 0, 0, 0, 0, 1, 1000, 400, 0}},
    {"file unmarked", kPackedFile, {0, 0, 0, 0, 0, -1, -1000, -400, 0}},
    {"unpacked file marked", kMarkedPlainFile, {0, 0, 0, 0, 0, 1, 1000, 1000, 0}},
};

TEST(StatusCounters, AMarkChangeMovesOnlyTheMarkedCounters) {
    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.name);
        EntryCounters counters = kListed;
        CountMarkChanged(&counters, c.entry);
        ExpectCounters(Plus(kListed, c.change), counters);
    }
}

TEST(StatusCounters, FilteredOutEntriesMoveOnlyTheHiddenCountAndDrawNothing) {
    EntryCounters counters = kListed;
    EXPECT_EQ(kStatusNone, CountHiddenEntryAdded(&counters));
    ExpectCounters(Plus(kListed, {0, 0, 0, 0, 0, 0, 0, 0, 1}), counters);
    EXPECT_EQ(kStatusNone, CountHiddenEntryRemoved(&counters));
    // Two removals after one addition take the hidden count from 4 to 5 and then to 3, one below
    // the start.
    EXPECT_EQ(kStatusNone, CountHiddenEntryRemoved(&counters));
    ExpectCounters(Plus(kListed, {0, 0, 0, 0, 0, 0, 0, 0, -1}), counters);
}

TEST(StatusCounters, TotalsOfLargeFilesDoNotWrap) {
    const CountedEntry twoGiB = {false, 2 * kGiB, kNotPacked, true};
    EntryCounters counters = {};
    // Three files of 2 GiB make 6 GiB, beyond what even an unsigned 32-bit total can hold.
    for (int i = 0; i < 3; ++i) CountEntryAdded(&counters, twoGiB);
    EXPECT_EQ(6 * kGiB, counters.size);
    EXPECT_EQ(6 * kGiB, counters.packedSize);
    EXPECT_EQ(6 * kGiB, counters.markedSize);
    char text[kStatusSizeTextMax];
    // The text is built from the returned length, so the check does not rely on a terminating
    // zero. 6 GiB is 6 * 1024 = 6144 MB.
    EXPECT_EQ("MB 6144", std::string(text, size_t(FormatStatusSizeText(uint64_t(counters.size), text))));
    EXPECT_EQ("MB 6144", std::string(text, size_t(FormatStatusSizeText(uint64_t(counters.markedSize), text))));
    // Packed totals are 64-bit too: an archive of them packed to half.
    CountEntryChanged(&counters, twoGiB, {false, 2 * kGiB, kGiB, true});
    // Only one of the three entries changed, from counting 2 GiB as packed to 1 GiB, so 6 GiB
    // becomes 5.
    EXPECT_EQ(5 * kGiB, counters.packedSize);
    EXPECT_EQ(5 * kGiB, counters.markedPackedSize);
}

struct MarkByteCase {
    uint8_t state;
    bool marked;
};

const MarkByteCase kMarkBytes[] = {
    {0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, true}, {7, true},
    {8, false}, {0x13, true}, {0x20, false}, {0xFF, true},
};

TEST(StatusCounters, MarkBytesCountWithBitZeroOrTwoExceptThree) {
    // The exception is for the whole byte being 3, not for its low bits: 0x13 has bits zero and
    // one set as well and still counts as marked. The state is streamed as an int because a
    // uint8_t would print as a character.
    for (const MarkByteCase& c : kMarkBytes) EXPECT_EQ(c.marked, IsMarkedState(c.state)) << int(c.state);
}

}  // namespace
