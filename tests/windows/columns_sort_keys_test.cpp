// Sorting by a column: the criterion of each header and the sort word after
// a click, with its keys moved and turned round.
#include <gtest/gtest.h>

#include "windows/columns/column_layout.h"
#include "windows/columns/sort_keys.h"

namespace {

struct SortWordCase {
    const char* name;
    uint32_t word;
    int32_t keyCount;
    int32_t criterion;
    uint32_t expected;
};

const SortWordCase kSortWordCases[] = {
    // Size moves ahead of extension and name, which keep their order.
    {"size becomes primary", 0x17534201, 7, kSortColumnBySize, 0x17534012},
    {"a second click sorts descending", 0x17534012, 7, kSortColumnBySize, 0x1753401A},
    {"a third click sorts ascending again", 0x1753401A, 7, kSortColumnBySize, 0x17534012},
    {"the primary key turns round", 0x17534201, 7, kSortColumnByExtension, 0x17534209},
    // The last of seven keys moves to the front; the placements stay on top.
    {"last key of seven", 0x17534201, 7, kSortColumnByAttributes, 0x15342017},
    // A key keeps its direction when it becomes primary.
    {"a descending key stays descending", 0x175B4209, 7, kSortColumnByCreation, 0x1754209B},
    // Of two keys with the criterion the first one counts.
    {"the first of two keys", 0x17524A01, 7, kSortColumnBySize, 0x1752401A},
    // Path is no key of a directory layout; the placement nibble 6 above the
    // seven keys is no key either.
    {"criterion missing", 0x17534201, 7, kSortColumnByPath, 0x17534201},
    {"placement nibble is no key", 0x67534201, 7, kSortColumnByPath, 0x67534201},
    {"top nibble of seven is no key", 0x76534201, 7, kSortColumnByAttributes, 0x76534201},
    // Eight keys: the top nibble is a key and moves too.
    {"last key of eight", 0x76534201, 8, kSortColumnByAttributes, 0x65342017},
    {"path among eight", 0x76534201, 8, kSortColumnByPath, 0x75342016},
    {"descending top key of eight", 0xF6534201, 8, kSortColumnByAttributes, 0x6534201F},
    {"no keys", 0x17534201, 0, kSortColumnByExtension, 0x17534201},
    {"no criterion", 0x17534201, 7, kNoSortCriterion, 0x17534201},
};

TEST(SortWordByCriterion, MovesTheKeyToTheFrontOrTurnsItRound) {
    for (const SortWordCase& c : kSortWordCases) {
        EXPECT_EQ(c.expected, SortWordByCriterion(c.word, c.keyCount, c.criterion))
            << c.name << ": 0x" << std::hex << c.word;
    }
}

TEST(SortWordByCriterion, ClickingAnotherHeaderKeepsThePreviousKeysInOrder) {
    uint32_t word = 0x17534201;                                   // extension, name, size, ...
    word = SortWordByCriterion(word, 7, kSortColumnByModification);   // modification first
    word = SortWordByCriterion(word, 7, kSortColumnBySize);           // then size
    EXPECT_EQ(0x17530142u, word) << std::hex << word;
}

TEST(SortCriterionOfColumn, GivesEachHeaderItsCriterion) {
    const struct {
        int32_t column;
        int32_t criterion;
    } cases[] = {
        {kColumnIcon, kNoSortCriterion},
        {kColumnName, kSortColumnByName},
        {kColumnExtension, kSortColumnByExtension},
        {kColumnSize, kSortColumnBySize},
        {kColumnAttributes, kSortColumnByAttributes},
        {kColumnCreationDate, kSortColumnByCreation},
        {kColumnCreationTime, kSortColumnByCreation},
        {kColumnModificationDate, kSortColumnByModification},
        {kColumnModificationTime, kSortColumnByModification},
        {kColumnAccessDate, kSortColumnByAccess},
        {kColumnAccessTime, kSortColumnByAccess},
        {kColumnPath, kSortColumnByPath},
        {kNoColumn, kNoSortCriterion},
        {kColumnCodeCount, kNoSortCriterion},
    };
    for (const auto& c : cases) EXPECT_EQ(c.criterion, SortCriterionOfColumn(c.column)) << "column " << c.column;
}

}  // namespace
