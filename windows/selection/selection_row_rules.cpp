/*
 * Splits a shown directory into levels at its backslashes, maps list rows onto those levels and
 * the entries after them, and builds the new edit text when the current row moves. The functions
 * keep no state; text results go into the caller's buffer through Compose, which measures before
 * it writes. Comparisons fold only the letters a to z, so other bytes must match exactly.
 */
#include "windows/selection/selection_row_rules.h"

#include <cstring>

namespace {

constexpr int32_t kDriveLength = 2;

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

int32_t Length(const char* text) { return text ? int32_t(std::strlen(text)) : 0; }

bool SameText(const char* a, const char* b, int32_t length) {
    for (int32_t i = 0; i < length; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// The position of the '\' that begins a level (1 up), or -1.
int32_t LevelStart(const char* directory, int32_t level) {
    if (level < 1) return -1;
    int32_t seen = 0;
    for (int32_t i = 0; directory[i]; ++i) {
        if (directory[i] == '\\' && ++seen == level) return i;
    }
    return -1;
}

int32_t NextSeparatorOrEnd(const char* text, int32_t from) {
    int32_t i = from;
    while (text[i] && text[i] != '\\') ++i;
    return i;
}

// Writes the two parts into out; the total length or -1.
int32_t Compose(const char* first, int32_t firstLength, const char* second, int32_t secondLength, char* out,
                size_t outSize) {
    const size_t total = size_t(firstLength) + size_t(secondLength);
    // One byte is kept for the terminator; on a misfit nothing is written here.
    if (total + 1 > outSize) return -1;
    // memmove is needed because KeepTypedFileName passes out itself as the first part.
    std::memmove(out, first, size_t(firstLength));
    std::memmove(out + firstLength, second, size_t(secondLength));
    out[total] = '\0';
    return int32_t(total);
}

}  // namespace

int32_t CountPathLevels(const char* directory) {
    int32_t levels = 0;
    for (int32_t i = 0; directory[i]; ++i) levels += directory[i] == '\\';
    return levels;
}

TextSpan LevelNameSpan(const char* directory, int32_t level) {
    const int32_t separator = LevelStart(directory, level);
    if (separator < 0) return {};
    const int32_t start = separator + 1;
    return {start, NextSeparatorOrEnd(directory, start) - start};
}

// For "C:\WINDOWS\SYSTEM", level 1 begins at the '\' at 2 and runs to the one at 10, so the prefix
// is 10 long. A level past the last gives the whole length.
int32_t LevelPrefixLength(const char* directory, int32_t level) {
    if (level <= 0) return kDriveLength < Length(directory) ? kDriveLength : Length(directory);
    const int32_t separator = LevelStart(directory, level);
    if (separator < 0) return Length(directory);
    return NextSeparatorOrEnd(directory, separator + 1);
}

DirectoryRowPlace PlaceDirectoryRow(int32_t row, int32_t levelCount, int32_t entryCount) {
    if (row == 0) return {DirectoryRowKind::kDrive, 0};
    if (row > 0 && row <= levelCount) return {DirectoryRowKind::kLevel, row};
    // With 2 levels and 3 entries, row 0 is the drive, rows 1 and 2 are levels, rows 3 to 5 are
    // entries 0 to 2, and row 6 is nothing.
    const int32_t entry = row - levelCount - 1;
    if (row > 0 && entry < entryCount) return {DirectoryRowKind::kEntry, entry};
    return {DirectoryRowKind::kNone, -1};
}

int32_t DirectoryRowLevel(int32_t row, int32_t levelCount) {
    if (row <= 0) return 0;
    return row <= levelCount ? row : levelCount + 1;
}

int32_t FollowTypedTail(const char* editText, const char* selectedDirectory, const char* rowPath, char* out,
                        size_t outSize) {
    const int32_t textLength = Length(editText);
    const int32_t selectedLength = Length(selectedDirectory);
    // The tail is kept only when it is "\" + the edit's own last component.
    int32_t tailStart = textLength;
    // With edit "C:\A\NEW", selection "C:\A" and row "C:\B", the tail starts at 4 and the result
    // is "C:\B\NEW". A second '\' after the selection means more than one component was typed, and
    // the tail is dropped.
    if (selectedLength > 0 && textLength > selectedLength + 1 && SameText(editText, selectedDirectory, selectedLength) &&
        editText[selectedLength] == '\\' && NextSeparatorOrEnd(editText, selectedLength + 1) == textLength)
        tailStart = selectedLength;
    const char* tail = editText + tailStart;
    const int32_t tailLength = textLength - tailStart;
    const int32_t rowLength = Length(rowPath);
    // The length test comes first so that the comparison never starts before rowPath. An empty
    // tail counts as already present.
    const bool endsInTail = rowLength >= tailLength && SameText(rowPath + rowLength - tailLength, tail, tailLength);
    return Compose(rowPath, rowLength, tail, endsInTail ? 0 : tailLength, out, outSize);
}

int32_t KeepTypedFileName(const char* editText, const char* rowPath, char* out, size_t outSize) {
    const int32_t textLength = Length(editText);
    int32_t nameStart = textLength;
    while (nameStart > 0 && editText[nameStart - 1] != '\\') --nameStart;
    // For an empty edit the first test is already true, so the byte before the text is not read.
    const bool noName = nameStart == textLength || editText[textLength - 1] == ':';
    const int32_t rowLength = Length(rowPath);
    // Room for the added '\' and the terminator.
    const size_t needed = size_t(rowLength) + 2;
    if (needed > outSize) return -1;
    std::memmove(out, rowPath, size_t(rowLength));
    out[rowLength] = '\\';
    out[rowLength + 1] = '\0';
    if (noName) return rowLength + 1;
    // The directory already stands in out, so only the name is added. The edit text must not
    // overlap out, whose beginning has been overwritten by now.
    const int32_t written = Compose(out, rowLength + 1, editText + nameStart, textLength - nameStart, out, outSize);
    return written;
}

int32_t TopRowForNamedFile(int32_t index, int32_t visibleRows) {
    if (index < visibleRows - 2) return 0;
    // A page of one or two rows would push the file above its top.
    const int32_t top = index - visibleRows + 3;
    return top < index ? top : index;
}

RowChange DecideRowChange(bool oldIsRow, bool newBelongs) {
    if (!oldIsRow) return newBelongs ? RowChange::kAdd : RowChange::kNone;
    return newBelongs ? RowChange::kMove : RowChange::kRemove;
}

bool RootLiesAtOrBelow(const char* root, const char* released) {
    const int32_t length = Length(released);
    // An empty or null released path matches nothing; without this test a comparison of length 0
    // would match any root.
    if (length == 0 || Length(root) < length) return false;
    return SameText(root, released, length);
}
