// A drop area takes only the kinds of dragged items its mask names.
#include <gtest/gtest.h>

#include "ui/input/drop_rules.h"

namespace {

// Each row gives DropKindAccepted a dragged kind, the mask of the area and two facts about the
// item, with the expected answer. A matching bit is not enough in two cases: the bare-command bit
// refuses a command whose first fact is false, and the normalised-list bit needs paths left over.
// With both list bits set and no path left the answer is still no, so the normalised bit outweighs
// the plain one.
TEST(DropRules, EachKindNeedsItsOwnBit) {
    const DropItemFacts plain = {false, 0};
    const DropItemFacts bare = {true, 0};
    const DropItemFacts twoPathsLeft = {false, 2};
    const struct {
        const char* name;
        int32_t kind;
        uint32_t accepted;
        DropItemFacts facts;
        bool taken;
    } cases[] = {
        {"file on a file area", kDragFile, kDropFile, plain, true},
        {"file on a directory area", kDragFile, kDropDirectory, plain, false},
        {"directory on a directory area", kDragDirectory, kDropDirectory, plain, true},
        {"directory on a file area", kDragDirectory, kDropFile, plain, false},
        {"text lines", kDragTextLines, kDropTextLines, plain, true},
        {"text lines on a command area", kDragTextLines, kDropCommands, plain, false},
        {"commands", kDragCommands, kDropCommands, plain, true},
        {"commands from another window count as commands", kDragForeignCommands, kDropCommands, plain, true},
        {"a bare single command", kDragCommands, kDropBareCommand, bare, true},
        {"several commands on a bare-command area", kDragCommands, kDropBareCommand, plain, false},
        {"file list", kDragFileList, kDropFileList, plain, true},
        {"file list with paths left after normalising", kDragFileList, kDropNormalizedFileList, twoPathsLeft, true},
        {"file list with every path failing", kDragFileList, kDropNormalizedFileList | kDropFileList, plain, false},
        {"file list on a file area", kDragFileList, kDropFile, plain, false},
        {"an unknown kind", 4, 0xFF, plain, false},
        {"nothing accepted", kDragFile, 0, plain, false},
    };
    // The row's name is printed with a failure, and EXPECT_EQ lets the rows after it run.
    for (const auto& c : cases) EXPECT_EQ(DropKindAccepted(c.kind, c.accepted, c.facts), c.taken) << c.name;
}

}  // namespace
