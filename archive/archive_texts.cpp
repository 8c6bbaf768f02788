/*
 * Builds the name and description texts of archives from text table entries and counts, and
 * converts volume labels to and from their stored form. Both descriptions share one opening and
 * then append sizes and a share, which is either the saving or what packing left. Shares are whole
 * tenths of a percent, split into digits only when they are appended. The two label functions
 * mirror each other: one splits a long label after 8 characters, the other pads the first part
 * back to that width.
 */
#include "archive/archive_texts.h"

#include <cstdint>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"

namespace {

constexpr int kTextArchiveSize = 849;
constexpr int kTextDirectories = 850;
constexpr int kTextFiles = 851;
constexpr int kTextComments = 852;
constexpr int kTextSaving = 855;
constexpr int kTextPackedTo = 864;
// The path in the descriptions that show the packed share is shortened to
// this width.
constexpr int32_t kPackedToPathWidth = 300;
constexpr int kTextLabelOpen = 588;
constexpr int kTextLabelClose = 507;
constexpr int kTextNoLabel = 806;
// The name/extension separator of a label's stored form.
constexpr int kTextLabelSeparator = 95;
// Characters before the separator in the 8 + 3 form.
constexpr int32_t kLabelNameLength = 8;

constexpr int kTextTotalSize = 853;
constexpr int kTextPackedSize = 854;
// The same table entry as kTextLabelSeparator, so changing text 95 affects stored labels as well
// as percentages.
constexpr int kTextDecimalPoint = 95;
constexpr int kTextPercent = 856;

}  // namespace

// Rounds down: 3000 bytes packed into 1000 give 333. Empty, negative or not smaller input gives
// 1000, which also keeps size 0 away from the division.
int64_t PackedPerMille(int64_t size, int64_t packed) {
    if (size <= 0 || packed < 0 || packed >= size) return 1000;
    // 64-bit sizes: the product only overflows for sizes beyond any disk.
    constexpr int64_t kExactLimit = INT64_MAX / 1000;
    // Past the limit size is divided first, so nothing overflows. The divisor cannot be 0 there,
    // because size is larger than packed.
    return packed <= kExactLimit ? packed * 1000 / size : packed / (size / 1000);
}

// Since the packed share rounds down, the saving rounds up: 3000 into 1000 gives 667, and both
// shares still add up to 1000.
int64_t SavingPerMille(int64_t size, int64_t packed) { return 1000 - PackedPerMille(size, packed); }

// A perMille of 256 is appended as 25, the decimal point text, then 6. It must not be negative, or
// the remainder would bring its own minus sign.
void AppendSizesAndShare(RcString& text, int64_t size, int64_t packed, int32_t shareLabel, int64_t perMille) {
    AppendStr(text, GetText(kTextTotalSize));
    AppendDecimal(text, size);
    AppendStr(text, GetText(kTextPackedSize));
    AppendDecimal(text, packed);
    AppendStr(text, GetText(shareLabel));
    AppendDecimal(text, perMille / 10);
    AppendStr(text, GetText(kTextDecimalPoint));
    AppendDecimal(text, perMille % 10);
    AppendStr(text, GetText(kTextPercent));
}

namespace {

// The opening lines of a description: the head text, the archive's path
// shortened to pathWidth, its size, the directories and files (and the
// comments when withComments).
RcString StartDescription(int32_t headText, const RcString& rootPath, int32_t pathWidth, int64_t archiveEnd,
                          const ArchiveCounts& counts, bool withComments) {
    RcString text;
    text.InitCopy(GetText(headText));
    AppendShortenedPath(text, rootPath, pathWidth);
    AppendStr(text, GetText(kTextArchiveSize));
    AppendDecimal(text, archiveEnd);
    AppendStr(text, GetText(kTextDirectories));
    AppendDecimal(text, counts.directories);
    AppendStr(text, GetText(kTextFiles));
    AppendDecimal(text, counts.files);
    if (withComments) {
        AppendStr(text, GetText(kTextComments));
        AppendDecimal(text, counts.comments);
    }
    return text;
}

}  // namespace

// Shows the saving, where DescribeArchivePackedTo shows the remainder: 1000 bytes packed into 250
// read as 75.0 here and 25.0 there.
RcString DescribeArchiveWithComments(int32_t headText, const RcString& rootPath, int64_t archiveEnd,
                                     const ArchiveCounts& counts) {
    RcString text = StartDescription(headText, rootPath, kFsMessagePathWidth, archiveEnd, counts, true);
    AppendSizesAndShare(text, counts.size, counts.packed, kTextSaving, SavingPerMille(counts.size, counts.packed));
    return text;
}

RcString DescribeArchivePackedTo(int32_t headText, const RcString& rootPath, int64_t archiveEnd,
                                 const ArchiveCounts& counts, bool withComments) {
    RcString text = StartDescription(headText, rootPath, kPackedToPathWidth, archiveEnd, counts, withComments);
    AppendSizesAndShare(text, counts.size, counts.packed, kTextPackedTo, PackedPerMille(counts.size, counts.packed));
    return text;
}

// Only a null label selects the no-label text; an empty string still gets the opening and closing
// texts around it.
RcString ArchiveNameWithLabel(int32_t headText, const RcString& rootPath, const RcString* label) {
    RcString text = ConcatStr(GetText(headText), rootPath);
    if (label != nullptr) {
        AppendStr(text, GetText(kTextLabelOpen));
        AppendStr(text, *label);
        AppendStr(text, GetText(kTextLabelClose));
    } else {
        AppendStr(text, GetText(kTextNoLabel));
    }
    return text;
}

// "MY DISK 2024" splits into "MY DISK " and "2024"; the first part loses its trailing blank before
// text 95 joins them. Labels of up to 8 characters are stored unchanged.
RcString StoredLabelText(const RcString& label) {
    RcString stored;
    if (label.GetLength() <= kLabelNameLength) {
        stored.InitCopy(label);
        return stored;
    }
    AutoString head(label.Mid(0, kLabelNameLength));
    TrimTrailingBlanks(head.Get());
    AutoString tail(label.Mid(kLabelNameLength, label.GetLength()));
    AutoString separated(ConcatStr(head.Get(), GetText(kTextLabelSeparator)));
    return ConcatStr(separated.Get(), tail.Get());
}

RcString LabelOfStoredName(const RcString& name) {
    RcString label;
    const RcString& separator = GetText(kTextLabelSeparator);
    const int32_t at = name.Find(0, separator);
    // StoredLabelText never puts its separator behind position 8, so a later one belongs to the
    // name itself, which is then shown as it stands.
    if (at < 0 || at > kLabelNameLength) {
        label.InitCopy(name);
        return label;
    }
    AutoString head(name.Mid(0, at));
    // Restores the width lost by trimming: a first part of 7 characters grows to 8, so the rest
    // starts where it did in the original label.
    AutoString padded(head->MidPadded(0, kLabelNameLength));
    AutoString tail(name.Mid(at + separator.GetLength(), name.GetLength()));
    return ConcatStr(padded.Get(), tail.Get());
}
