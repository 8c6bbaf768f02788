/*
 * Converts between one flat text and a counted list of RcString lines, in both directions, and
 * joins or recodes the lines of such a list. On the way in, LinesFromTextBlock locks the block and
 * hands its bytes to LinesFromText, which feeds them to a LineLayout; that tracks the display
 * column, gathers characters in a LineBuffer and appends each finished line to the list. A false
 * result from any layout step means low memory and makes the whole list be discarded. On the way
 * out, JoinLines and LinesToTextBlock measure first and copy second, so both passes must count the
 * same bytes.
 */
#include "foundation/containers/line_list.h"

#include <cstring>

#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextListSeparator = 157;

// Tab widths come from settings; a wider one is a mistake, and would let a
// few tabs of a foreign text turn into megabytes of blanks.
constexpr int32_t kMaxTabWidth = 256;

// The largest block LinesToTextBlock makes: its sizes stay within int32.
constexpr uint64_t kMaxTextBlockSize = 0x7FFFFFFF;

// The result of GetAt is dereferenced at once, so position must lie within 0 .. Count() - 1.
const RcString& LineAt(const CountedList* lines, int32_t position) {
    return *static_cast<const RcString*>(lines->GetAt(position));
}

// One line element being laid out; its buffer only grows.
class LineBuffer {
public:
    ~LineBuffer() { MemFree(buffer_); }
    // False when the buffer had to grow while memory is low.
    bool Put(char c) {
        if (length_ == capacity_ && !Grow()) return false;
        buffer_[length_++] = c;
        return true;
    }
    RcString* TakeLine() {
        RcString* line = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
        line->InitBuffer(buffer_, length_);
        // Only the length is reset; the buffer and its capacity stay for the next line.
        length_ = 0;
        return line;
    }

private:
    bool Grow() {
        // Doubling 0x40000000 would overflow int32_t, so growth stops here and the caller sees the
        // same failure as for low memory.
        if (capacity_ >= 0x40000000) return false;
        // A line long enough to need a big buffer is a good moment to ask.
        if (capacity_ >= 65536 && IsMemoryLow()) return false;
        // Capacities run 256, 512, 1024 and so on; 65536 is the first one at which the low-memory
        // question above is asked.
        int32_t capacity = capacity_ < 256 ? 256 : capacity_ * 2;
        char* grown = static_cast<char*>(MemAlloc(capacity));
        if (length_ > 0) memcpy(grown, buffer_, static_cast<size_t>(length_));
        MemFree(buffer_);
        buffer_ = grown;
        capacity_ = capacity;
        return true;
    }
    char* buffer_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

// Lays text out into list elements of at most maxColumn columns.
class LineLayout {
public:
    LineLayout(CountedList* list, int32_t column, int32_t maxColumn)
        : list_(list), column_(column), maxColumn_(maxColumn) {}

    bool Put(char c) {
        // The cut is made when a further character arrives, not when the line fills up, so text
        // that exactly fills maxColumn leaves no empty element behind it. A start column at or
        // past maxColumn gives an empty first element.
        if (column_ >= maxColumn_) {
            if (!EndElement()) return false;
        }
        if (!line_.Put(c)) return false;
        ++column_;
        return true;
    }
    // Blanks up to the next tab stop, counted from the column before any cut.
    bool Tab(int32_t tabWidth) {
        // At column 5 with width 4 the target is (5 / 4 + 1) * 4 = 8, so three blanks follow; at
        // column 8 it is 12. The number of blanks is fixed before the loop because Put may reset
        // column_ to 0. With maxColumn 6, one of the three blanks ends the element and two open
        // the next.
        int64_t target = (static_cast<int64_t>(column_) / tabWidth + 1) * tabWidth;
        for (int64_t n = target - column_; n > 0; --n) {
            if (!Put(' ')) return false;
        }
        return true;
    }
    // Ends the element; false when memory is low afterwards.
    bool EndElement() {
        // The line joins the list before memory is checked, so even after a false result it is
        // freed together with the list.
        list_->InsertAt(line_.TakeLine(), list_->Count());
        column_ = 0;
        return !IsMemoryLow();
    }

private:
    CountedList* list_;
    LineBuffer line_;
    int32_t column_;
    int32_t maxColumn_;
};

}  // namespace

RcString JoinLines(const CountedList* lines) {
    const RcString& separator = GetText(kTextListSeparator);
    int32_t count = lines ? lines->Count() : 0;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += LineAt(lines, i).length + (i > 0 ? separator.length : 0);
    // The sum is kept in 64 bits so that it cannot wrap before this test; InitBlanks takes a
    // 32-bit length. Lines of 3, 0 and 2 characters with a separator of 2 need 5 + 4 = 9.
    if (total > INT32_MAX) FatalOutOfMemory();
    RcString result;
    result.InitBlanks(static_cast<int32_t>(total));
    char* out = result.text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            memcpy(out, separator.text, static_cast<size_t>(separator.length));
            out += separator.length;
        }
        const RcString& line = LineAt(lines, i);
        memcpy(out, line.text, static_cast<size_t>(line.length));
        out += line.length;
    }
    return result;
}

void LinesAnsiToOem(CountedList* lines) {
    for (int32_t i = 0; i < lines->Count(); ++i) static_cast<RcString*>(lines->GetAt(i))->AnsiToOem();
}

void LinesOemToAnsi(CountedList* lines) {
    for (int32_t i = 0; i < lines->Count(); ++i) static_cast<RcString*>(lines->GetAt(i))->OemToAnsi();
}

CountedList* LinesFromText(const char* text, size_t size, int32_t startColumn, int32_t maxColumn,
                           int32_t tabWidth) {
    // The tab width is a divisor in Tab and must not be 0. A maxColumn below 1 would force a cut
    // even at column 0.
    if (tabWidth < 1) tabWidth = 1;
    if (tabWidth > kMaxTabWidth) tabWidth = kMaxTabWidth;
    if (maxColumn < 1) maxColumn = 1;
    if (startColumn < 0) startColumn = 0;

    CountedList* list = NewCountedList();
    bool sound = true;
    {
        // The inner scope ends the layout, and with it the line buffer, before the list is
        // returned or deleted.
        LineLayout layout(list, startColumn, maxColumn);
        size_t i = 0;
        for (;;) {
            // The size is tested before the byte is read. The last element is ended even when it
            // is empty: an empty text gives one empty line, and a text ending in CR LF gives an
            // empty line after it.
            if (i >= size || text[i] == 0) {
                sound = layout.EndElement();
                break;
            }
            // Unsigned, so that bytes from 128 up do not turn negative and pass for control
            // characters in the test against 32.
            unsigned char c = static_cast<unsigned char>(text[i]);
            // Only the pair ends a line; a CR or LF on its own falls through and becomes a blank.
            if (c == '\r' && i + 1 < size && text[i + 1] == '\n') {
                i += 2;
                if (!(sound = layout.EndElement())) break;
                continue;
            }
            ++i;
            if (c == '\t') {
                sound = layout.Tab(tabWidth);
            } else {
                sound = layout.Put(c < 32 ? ' ' : static_cast<char>(c));
            }
            if (!sound) break;
        }
    }
    if (!sound) {
        DeleteStringList(list);
        SetTaskError(kErrOutOfMemory);
        return nullptr;
    }
    return list;
}

CountedList* LinesFromTextBlock(HGLOBAL block, int32_t startColumn, int32_t maxColumn,
                                int32_t tabWidth) {
    if (!block) return nullptr;
    SIZE_T size = GlobalSize(block);
    if (size == 0) return nullptr;
    const char* text = static_cast<const char*>(GlobalLock(block));
    if (!text) return nullptr;
    CountedList* list = LinesFromText(text, size, startColumn, maxColumn, tabWidth);
    GlobalUnlock(block);
    return list;
}

HGLOBAL LinesToTextBlock(const CountedList* lines, bool nulSeparated, int32_t headerSize,
                         HGLOBAL block) {
    if (!lines || headerSize < 0) return nullptr;
    int32_t count = lines->Count();
    // Starts at 1 for the closing NUL. The lines "ab" and "c" need 6 bytes either way: 3 for text,
    // 1 for the close, and 2 for one CR LF or for two NULs.
    uint64_t textSize = 1;
    for (int32_t i = 0; i < count; ++i) {
        textSize += static_cast<uint64_t>(LineAt(lines, i).length);
        if (nulSeparated) {
            textSize += 1;
        } else if (i > 0) {
            textSize += 2;
        }
    }
    if (textSize < 2) textSize = 2;
    uint64_t size = static_cast<uint64_t>(headerSize) + textSize;
    if (size > kMaxTextBlockSize) {
        SetTaskError(kErrOutOfMemory);
        return nullptr;
    }

    HGLOBAL target = block;
    if (!target) {
        target = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
        if (!target) {
            SetTaskError(kErrOutOfMemory);
            return nullptr;
        }
    } else if (GlobalSize(target) < size) {
        // Nothing has been locked or written yet, and this refusal sets no task error.
        return nullptr;
    }
    char* out = static_cast<char*>(GlobalLock(target));
    if (!out) {
        // Only a block made here is freed; a given one stays with the caller.
        if (!block) GlobalFree(target);
        SetTaskError(kErrOutOfMemory);
        return nullptr;
    }

    out += headerSize;
    if (count == 0) {
        out[0] = 0;
        out[1] = 0;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0 && !nulSeparated) {
                *out++ = '\r';
                *out++ = '\n';
            }
            const RcString& line = LineAt(lines, i);
            memcpy(out, line.text, static_cast<size_t>(line.length));
            out += line.length;
            if (nulSeparated) *out++ = 0;
        }
        *out = 0;
        // A single empty line leaves one byte of the minimum size over.
        if (textSize == 2 && !nulSeparated && count == 1) out[1] = 0;
    }
    GlobalUnlock(target);
    return target;
}
