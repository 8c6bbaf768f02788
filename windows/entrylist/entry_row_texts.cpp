/*
 * Works out what a row shows as plain values: size characters, the split of a name, attribute text
 * ids and the marked look. FormatEntrySizeText builds its text from left to right, each helper
 * writing where the last one ended and returning how many characters it added.
 */
#include "windows/entrylist/entry_row_texts.h"

#include "windows/status/status_texts.h"

namespace {

// Sizes from this many bytes on show as whole megabytes in compact form.
constexpr uint64_t kCompactMegabytesFrom = 10000000;
constexpr int32_t kMegabyteShift = 20;
constexpr int32_t kDigitsPerGroup = 3;
constexpr int32_t kDecimalDigitsMax = 20;  // of a 64-bit number

// The entry attribute bits of the four cells, in cell order.
constexpr int32_t kCellAttributeBits[kAttributeCellCount] = {0x01, 0x02, 0x04, 0x20};
constexpr int32_t kCellLetterTexts[kAttributeCellCount] = {336, 338, 339, 340};
constexpr int32_t kTextAbsentAttribute = 337;

constexpr uint8_t kMarkBits = 0x05;
constexpr uint8_t kPendingUnmarkBit = 0x02;

// Digits come out lowest first, so they are gathered backwards with their commas and then turned
// round: 1234567 grouped gives "1,234,567" and returns 9. The loop runs at least once, so 0 gives
// "0".
int32_t AppendNumber(uint64_t number, bool grouping, char* buffer) {
    // Twenty digits need at most six commas, 26 characters in all.
    char reversed[kDecimalDigitsMax + kDecimalDigitsMax / kDigitsPerGroup];
    int32_t count = 0, digits = 0;
    do {
        if (grouping && digits > 0 && digits % kDigitsPerGroup == 0) reversed[count++] = ',';
        reversed[count++] = char('0' + number % 10);
        ++digits;
        number /= 10;
    } while (number != 0);
    for (int32_t i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
    return count;
}

int32_t AppendText(const char* text, char* buffer) {
    int32_t length = 0;
    while (text[length] != '\0') buffer[length] = text[length], ++length;
    return length;
}

}  // namespace

bool UsesCompactSize(bool ratioSwitch, int64_t packedSize, bool fileSystemShowsPacked) {
    return ratioSwitch && (packedSize >= 0 || fileSystemShowsPacked);
}

int32_t FormatEntrySizeText(int64_t size, int64_t packedSize, bool compact, bool grouping, char* buffer) {
    const uint64_t bytes = size < 0 ? 0 : uint64_t(size);
    if (!compact) return AppendNumber(bytes, grouping, buffer);
    int32_t length = 0;
    if (bytes < kCompactMegabytesFrom) {
        length = AppendNumber(bytes, grouping, buffer);
    } else {
        // The shift rounds down: 10000000 bytes show as "9 MB".
        length = AppendNumber(bytes >> kMegabyteShift, true, buffer);
        length += AppendText(" MB", buffer + length);
    }
    if (packedSize < 0) return length;
    length += AppendText(" (", buffer + length);
    length += AppendNumber(uint64_t(EntryRatioPercent(int64_t(bytes), packedSize)), false, buffer + length);
    length += AppendText("%)", buffer + length);
    return length;
}

// "a.tar.gz" splits into a name of 5 characters and an extension from index 6. A leading '.'
// leaves the name empty; a trailing one gives an empty extension, not kNoExtension.
EntryNameParts SplitEntryName(const char* name, int32_t length, bool isDirectory, bool keepWhole) {
    if (isDirectory || keepWhole) return {length, kNoExtension};
    for (int32_t i = length - 1; i >= 0; --i) {
        if (name[i] == '.') return {i, i + 1};
    }
    return {length, kNoExtension};
}

void AttributeCellTextIds(int32_t attributes, int32_t textIds[kAttributeCellCount]) {
    for (int32_t cell = 0; cell < kAttributeCellCount; ++cell)
        textIds[cell] = (attributes & kCellAttributeBits[cell]) ? kCellLetterTexts[cell] : kTextAbsentAttribute;
}

// The pending unmark wins: 0x01 and 0x04 show as marked, 0x03 does not.
bool IsShownMarked(uint8_t markState) {
    return (markState & kMarkBits) != 0 && (markState & kPendingUnmarkBit) == 0;
}
