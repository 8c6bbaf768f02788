#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The one-line summary of an operation's operands ("3 files and 2
// directories"), worded from the text table. Free of windows.

// What an operation knows of its operands. The group kind is the source
// kind of the operation's file set: the contents of a directory, one named
// entry, a window's marked entries, each raised by kOperandGroupShallow when
// the set does not descend.
constexpr int32_t kOperandGroupContents = 0;
constexpr int32_t kOperandGroupOneEntry = 1;
constexpr int32_t kOperandGroupMarks = 2;
constexpr int32_t kOperandGroupShallow = 3;
struct OperandSummary {
    int32_t groupKind;
    int32_t first;   // the file count; for one entry, whether its contents are meant
    int32_t second;  // the directory count
};

// The prefix, the counts of files and directories that are not 0 (the
// addition after a plural directory count), then the suffix. New string.
[[nodiscard]] RcString DescribeOperandCounts(const RcString& prefix, const RcString& suffix, const RcString& addition,
                                             int32_t files, int32_t directories);
// The counts for groups of files and directories; for one directory the
// prefix and whether its contents or the directory itself is meant (no
// suffix); for any other group the prefix alone. New string.
[[nodiscard]] RcString DescribeOperandGroup(const RcString& prefix, const RcString& suffix, const RcString& addition,
                                            const OperandSummary& summary);
