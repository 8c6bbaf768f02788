#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Pieces of the description texts every archive class shows (decimal
// numbers come from the foundation's AppendDecimal).

// What packing size bytes into packed leaves, in tenths of a percent:
// 1000 unless something was packed smaller.
int64_t PackedPerMille(int64_t size, int64_t packed);
// The saving of packing size bytes into packed in tenths of a percent:
// 0 unless something was packed smaller.
int64_t SavingPerMille(int64_t size, int64_t packed);

// The closing lines of a description: the total size, the packed size, then
// the share line (its label text id) with a per-mille value shown as a
// percentage with one decimal.
void AppendSizesAndShare(RcString& text, int64_t size, int64_t packed, int32_t shareLabel, int64_t perMille);

// What a description counts.
struct ArchiveCounts {
    int64_t directories;
    int64_t files;
    int64_t comments;
    int64_t size;
    int64_t packed;
};

// The description of the ZIP family, GZIP and ARJ: the head text, the archive's
// path, its size after the next write-back, the counts and the saving.
RcString DescribeArchiveWithComments(int32_t headText, const RcString& rootPath, int64_t archiveEnd,
                                     const ArchiveCounts& counts);
// The description of LHA and RAR: the head text, the archive's path, its
// size after the next write-back, the counts (comments only withComments)
// and what packing left.
RcString DescribeArchivePackedTo(int32_t headText, const RcString& rootPath, int64_t archiveEnd,
                                 const ArchiveCounts& counts, bool withComments);
// The display name of an archive that may carry a volume label: the head
// text, the root path, then " [label]" or the no-label text.
RcString ArchiveNameWithLabel(int32_t headText, const RcString& rootPath, const RcString* label);

// A volume label in the stored form of a member name: one longer than 8
// characters becomes its first 8 without trailing blanks, text 95 and the
// rest.
RcString StoredLabelText(const RcString& label);
// The label shown for such a stored name: the part before text 95 padded
// to 8 characters, then the rest.
RcString LabelOfStoredName(const RcString& name);
