/*
 * Words an operand summary on a copy of the prefix, with DescribeOperandGroup choosing between
 * counted files and directories, a single directory's wording and the bare prefix.
 */
#include "windows/other/operand_texts.h"

#include "foundation/text/text_table.h"

namespace {

constexpr int kTextOneFile = 171;
constexpr int kTextFiles = 172;
constexpr int kTextAnd = 173;
constexpr int kTextOneDirectory = 174;
constexpr int kTextDirectories = 175;
constexpr int kTextDirectoryContents = 176;
constexpr int kTextDirectoryItself = 177;

void AppendCount(RcString& text, int32_t count, int oneTextId, int severalTextId) {
    AppendDecimal(text, count);
    AppendStr(text, GetText(count == 1 ? oneTextId : severalTextId));
}

RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

}  // namespace

RcString DescribeOperandCounts(const RcString& prefix, const RcString& suffix, const RcString& addition,
                               int32_t files, int32_t directories) {
    // With 3 files and 1 directory this gives the prefix, 3, the plural file text, the joining
    // text, 1, the singular directory text and the suffix; with both counts 0 only prefix and
    // suffix remain.
    RcString text = CopyOf(prefix);
    if (files != 0) AppendCount(text, files, kTextOneFile, kTextFiles);
    if (directories != 0) {
        if (files != 0) AppendStr(text, GetText(kTextAnd));
        AppendCount(text, directories, kTextOneDirectory, kTextDirectories);
        if (directories != 1) AppendStr(text, addition);
    }
    AppendStr(text, suffix);
    return text;
}

RcString DescribeOperandGroup(const RcString& prefix, const RcString& suffix, const RcString& addition,
                              const OperandSummary& summary) {
    int32_t group = summary.groupKind;
    // The shallow kinds are worded like their deep ones: 5 becomes 2, marked entries. Values of 6
    // and above stay outside the cases and end in the default.
    if (group >= kOperandGroupShallow) group -= kOperandGroupShallow;
    switch (group) {
    case kOperandGroupContents:
    case kOperandGroupMarks:
        return DescribeOperandCounts(prefix, suffix, addition, summary.first, summary.second);
    case kOperandGroupOneEntry:
        return ConcatStr(prefix, GetText(summary.first != 0 ? kTextDirectoryContents : kTextDirectoryItself));
    default: return CopyOf(prefix);
    }
}
