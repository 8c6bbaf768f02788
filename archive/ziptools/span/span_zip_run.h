#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Spanning a ZIP archive over floppy disks or numbered disk images: the
// archive is read as a stream of records and written disk by disk, headers
// never split, member data split at a disk's room.

class ZipToolHost;

// The disk sizes to choose from, in the order of the dialog's boxes.
struct SpanDiskSize {
    int64_t capacity;     // usable bytes of a freshly formatted disk
    int32_t createValue;  // the image format a missing disk image is made with
    int32_t storedValue;  // the choice as kept in the options
};
constexpr int32_t kSpanChoiceCount = 6;
constexpr int32_t kSpanChoiceNoLimit = 5;
constexpr int32_t kSpanChoice144 = 3;  // 1.44 MB floppies
extern const SpanDiskSize kSpanDiskSizes[kSpanChoiceCount];
// The choice of a stored value and back (values 4 and 5 are kept swapped);
// -1 for a value that is none of them.
int32_t SpanChoiceFromStored(int32_t stored);
int32_t SpanStoredFromChoice(int32_t choice);

// Option bits shared by span and join.
constexpr uint32_t kSpanOptionNumberedImages = 1;  // go on in the next numbered disk image
constexpr uint32_t kSpanOptionLabels = 2;          // label (span) or check the labels of (join) the disks

// The label of the disk with the given index (0 first): the label text
// followed by the last three digits of 1001 + index.
[[nodiscard]] RcString SpanDiskLabel(int32_t diskIndex);

struct SpanZipRequest {
    RcString source;   // the ZIP archive to span
    RcString target;   // the part's path on the first disk
    int32_t choice;    // index into kSpanDiskSizes
    uint32_t options;  // kSpanOption...
};

// Runs the span: 1 when the archive was written completely, 0 otherwise
// (every failure told through the host).
int RunSpanZip(ZipToolHost& host, const SpanZipRequest& request);
