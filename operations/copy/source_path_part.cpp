/*
 * Finds the trailing directory levels two paths share and turns them into rows for a list, then
 * rebuilds a path from the row chosen. Levels run from one '\' up to the next, and
 * CountPathPartRows and GetPathPartRow both step through them with LevelEnd, so counting and
 * lookup agree. No function here allocates memory.
 */
#include "operations/copy/source_path_part.h"

namespace {

// Where the level that begins at start ends: the next '\' or the end.
int32_t LevelEnd(const char* part, int32_t length, int32_t start) {
    int32_t end = start + 1;
    while (end < length && part[end] != '\\') ++end;
    return end;
}

// A trailing separator is no level of its own.
int32_t WithoutTrailingSeparator(const char* path, int32_t length) {
    while (length > 0 && path[length - 1] == '\\') --length;
    return length;
}

}  // namespace

TrailingPart CommonTrailingPart(const char* first, int32_t firstLength, const char* second, int32_t secondLength) {
    firstLength = WithoutTrailingSeparator(first, firstLength);
    secondLength = WithoutTrailingSeparator(second, secondLength);
    TrailingPart part = {firstLength, 0};
    int32_t i = firstLength;
    int32_t j = secondLength;
    // Compare backwards; the part grows a whole level at a time, so it
    // always begins at a '\' of both paths.
    while (i > 0 && j > 0) {
        const char a = first[i - 1];
        const char b = second[j - 1];
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a) != lower(b)) break;
        --i;
        --j;
        // For "\a\Docs" and "\b\docs" the match reaches back to index 2 of the first path, giving
        // start 2 and length 5. A partial match such as "\xdocs" against "\docs" adds nothing,
        // since no '\' is matched.
        if (a == '\\') {
            part.start = i;
            part.length = firstLength - i;
        }
    }
    return part;
}

// "\a\bc" has two levels and so three rows.
int32_t CountPathPartRows(const char* part, int32_t length) {
    if (length <= 0) return 0;
    int32_t levels = 0;
    for (int32_t start = 0; start < length; start = LevelEnd(part, length, start)) ++levels;
    return levels + 1;
}

PathPartRow GetPathPartRow(const char* part, int32_t length, int32_t row) {
    PathPartRow result = {0, 0, 0, false};
    int32_t start = 0;
    for (int32_t level = 0; start < length; ++level) {
        const int32_t end = LevelEnd(part, length, start);
        if (level == row) {
            result.level = level;
            result.start = start;
            result.length = end - start;
            return result;
        }
        start = end;
        result.level = level + 1;
    }
    result.start = length;
    result.length = 1;
    result.last = true;
    return result;
}

int32_t PathPartFromRow(const char* part, int32_t length, int32_t row, char* out, int32_t outSize) {
    const PathPartRow chosen = GetPathPartRow(part, length, row);
    const int32_t kept = chosen.last ? 0 : length - chosen.start;
    // The two extra bytes are for the closing '\' and the zero: row 1 of "\a\bc" keeps 3
    // characters and needs 5 bytes.
    if (kept + 2 > outSize) return -1;
    for (int32_t i = 0; i < kept; ++i) out[i] = part[chosen.start + i];
    out[kept] = '\\';
    out[kept + 1] = 0;
    return kept + 1;
}
