#pragma once
#include <cstdint>
// A place in an editor document. Column and row are kept apart rather than
// packed into one 32-bit word: a packed row times 1024 wraps from row
// 2,097,152 on, and undo would then act on the wrong lines.

// A line holds at most this many characters (columns 0 to 1021).
constexpr int32_t kMaxLineLength = 1022;
// The caret may stand one column behind the longest line.
constexpr int32_t kMaxCaretColumn = 1022;

struct TextPosition {
    int32_t column;
    int32_t row;
};

inline bool operator==(TextPosition a, TextPosition b) { return a.column == b.column && a.row == b.row; }
inline bool operator!=(TextPosition a, TextPosition b) { return !(a == b); }
// Row-major order: rows first, then columns.
inline bool operator<(TextPosition a, TextPosition b) {
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}
inline bool operator<=(TextPosition a, TextPosition b) { return !(b < a); }
