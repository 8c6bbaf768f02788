/*
 * Implements a counted byte string whose block holds a 32-bit count followed by the NUL-terminated
 * characters. New texts come from NewString, copies add a reference, and the last dropped
 * reference frees the block. Changes in place go through MakeUnique first, since other strings may
 * share the characters. Count changes are task switch points, so Release, Assign and MakeUnique
 * set the fields to their new state before they drop the old block. Searching, number parsing,
 * trimming and appending build on these steps.
 */
#include "foundation/text/rc_string.h"

#include <cstring>

#include "foundation/tasks/assert.h"
#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"

namespace {

// The characters follow the count directly, the layout CountOf expects, so the empty text behaves
// like an allocated block. Its mark keeps it from being counted or freed, however many strings
// point at it.
struct StaticEmpty {
    uint32_t count;
    char text[4];
};
StaticEmpty g_EmptyText = {kRcStringStaticMark | 1, {0, 0, 0, 0}};
const RcString kSharedEmpty = {g_EmptyText.text, 0};

uint32_t* CountOf(const char* text) {
    return reinterpret_cast<uint32_t*>(const_cast<char*>(text) - kRcStringCountBytes);
}

void AddReference(const char* text) {
    uint32_t* count = CountOf(text);
    // Static blocks leave before the count is touched. As the mark is the top bit, a heap count
    // must stay below 0x80000000, which the assertion guards.
    if (*count & kRcStringStaticMark) return;
    EnterNoSwitch();
    VEL_ASSERT(*count < 0x7FFFFFFFu);
    ++*count;
    LeaveNoSwitch();
}

void DropReference(char* text) {
    uint32_t* count = CountOf(text);
    if (*count & kRcStringStaticMark) return;
    // Decrement, zero test and free form one step without a task switch, so no other task can take
    // up a block whose count has reached 0.
    EnterNoSwitch();
    VEL_ASSERT(*count > 0);
    if (--*count == 0) MemFree(count);
    LeaveNoSwitch();
}

char* NewBlock(int32_t length) {
    char* block = static_cast<char*>(MemAlloc(kRcStringCountBytes + length + 1));
    *reinterpret_cast<uint32_t*>(block) = 1;
    char* text = block + kRcStringCountBytes;
    text[length] = 0;
    return text;
}

// A string over a new block of count characters (the caller fills them); the
// shared empty text for 0 or less.
RcString NewString(int32_t count) {
    // The characters of a new block are unset except for the final NUL. The empty result is static
    // and must not be written to, which is why callers fill only when the count is above 0.
    RcString result;
    if (count <= 0) {
        result.text = g_EmptyText.text;
        result.length = 0;
    } else {
        result.text = NewBlock(count);
        result.length = count;
    }
    return result;
}

RcString Concat(const char* a, int32_t lengthA, const char* b, int32_t lengthB) {
    RcString result = NewString(lengthA + lengthB);
    if (lengthA > 0) memcpy(result.text, a, size_t(lengthA));
    if (lengthB > 0) memcpy(result.text + lengthA, b, size_t(lengthB));
    return result;
}

int32_t FindBytes(const RcString& haystack, int32_t start, const char* needle,
                  int32_t needleLength) {
    // An empty needle gives last = length, so a start equal to the length still matches there. A
    // needle longer than the text makes last negative and the loop does not run.
    if (start < 0) start = 0;
    if (start > haystack.length) return -1;
    int32_t last = haystack.length - needleLength;
    for (int32_t i = start; i <= last; ++i) {
        if (memcmp(haystack.text + i, needle, size_t(needleLength)) == 0) return i;
    }
    return -1;
}

int32_t ClampTo(int32_t value, int32_t low, int32_t high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

uint8_t AsciiUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

int HexValue(uint8_t c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number in characters[0 .. count) by the rules of ToIntInRange (already
// trimmed and upper-cased); false when it is none.
bool ParseNumber(const uint8_t* characters, int32_t count, int32_t* value) {
    const uint8_t* first = characters;
    const uint8_t* end = characters + count;
    bool hex = false;
    // Prefix and suffix may appear together, so "$1FH" and "0X1F" both give 31. The suffix test
    // looks only at what the prefix left: "0XH" ends with no digits and fails.
    if (end - first >= 2 && first[0] == '0' && first[1] == 'X') {
        first += 2;
        hex = true;
    } else if (end - first >= 1 && first[0] == '$') {
        first += 1;
        hex = true;
    }
    if (end - first >= 1 && end[-1] == 'H') {
        --end;
        hex = true;
    }
    if (hex) {
        ptrdiff_t digits = end - first;
        // Eight hex digits fill all 32 bits, so "$FFFFFFFF" comes out as -1. A minus sign is not a
        // hex digit, hence "-10H" is no number.
        if (digits < 1 || digits > 8) return false;
        uint32_t result = 0;
        for (const uint8_t* p = first; p < end; ++p) {
            int digit = HexValue(*p);
            if (digit < 0) return false;
            result = (result << 4) | uint32_t(digit);
        }
        *value = int32_t(result);
        return true;
    }
    bool negative = first < end && *first == '-';
    if (negative) ++first;
    ptrdiff_t digits = end - first;
    // Ten digits cannot overflow the 64-bit result. The 32-bit limits are checked after the sign
    // is applied, so "-2147483648" passes and "2147483648" fails.
    if (digits < 1 || digits > 10) return false;
    int64_t result = 0;
    for (const uint8_t* p = first; p < end; ++p) {
        if (!IsDigit(*p)) return false;
        result = result * 10 + (*p - '0');
    }
    if (negative) result = -result;
    if (result < INT32_MIN || result > INT32_MAX) return false;
    *value = int32_t(result);
    return true;
}

}  // namespace

const RcString& SharedEmptyText() { return kSharedEmpty; }

void RcString::InitCStr(const char* characters) {
    InitBuffer(characters, characters ? int32_t(strlen(characters)) : 0);
}

// The Init methods overwrite the fields without releasing what they held, so the string must be
// new or own nothing that needs a release.
void RcString::InitBuffer(const char* characters, int32_t count) {
    *this = NewString(count);
    if (count > 0) memcpy(text, characters, size_t(count));
}

void RcString::InitBlanks(int32_t count) {
    *this = NewString(count);
    if (count > 0) memset(text, ' ', size_t(count));
}

void RcString::InitCopy(const RcString& other) {
    // Read before the count change: it is a switch point, after which other
    // may hold another block.
    char* shared = other.text;
    int32_t sharedLength = other.length;
    AddReference(shared);
    text = shared;
    length = sharedLength;
}

void RcString::InitNumber(int32_t value, int32_t width) {
    char digits[12];
    int32_t used = 0;
    // Widened before the negation, because -2147483648 has no positive 32-bit counterpart. Its 11
    // characters still fit the 12-byte buffer, which is filled from the end.
    int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    do {
        digits[sizeof(digits) - 1 - used] = char('0' + magnitude % 10);
        magnitude /= 10;
        ++used;
    } while (magnitude != 0);
    if (value < 0) {
        digits[sizeof(digits) - 1 - used] = '-';
        ++used;
    }
    if (used > width) {
        *this = NewString(width);
        if (width > 0) memset(text, '#', size_t(width));
        return;
    }
    // Here width is at least 1, since used is never below 1, so the text is a new block that may
    // be written. The value -42 in width 5 becomes two blanks and "-42".
    InitBlanks(width);
    memcpy(text + width - used, digits + sizeof(digits) - used, size_t(used));
}

void RcString::Release() {
    // The string already holds the empty text when the count drops, so a task that runs at that
    // switch point finds it valid, and a second Release does no harm.
    char* old = text;
    text = g_EmptyText.text;
    length = 0;
    DropReference(old);
}

void RcString::Assign(const RcString& other) {
    if (other.text == text) return;
    char* shared = other.text;
    int32_t sharedLength = other.length;
    // The new reference is taken before the old one is dropped, and the fields change in between,
    // so the string points at a block it holds at both switch points.
    AddReference(shared);
    char* old = text;
    text = shared;
    length = sharedLength;
    DropReference(old);
}

void RcString::AssignCStr(const char* characters) {
    // Built first: the characters may lie in the block being dropped.
    RcString fresh;
    fresh.InitCStr(characters);
    char* old = text;
    *this = fresh;
    DropReference(old);
}

void RcString::CopyTo(char* buffer) const { memcpy(buffer, text, size_t(length) + 1); }

RcString RcString::Mid(int32_t start, int32_t count) const {
    // The start is clamped first because the limit of count depends on it. A count equal to the
    // full length is then possible only from position 0, and that case shares the block instead of
    // copying.
    start = ClampTo(start, 0, length);
    count = ClampTo(count, 0, length - start);
    RcString result;
    if (count == length) {
        result.InitCopy(*this);
    } else {
        result.InitBuffer(text + start, count);
    }
    return result;
}

RcString RcString::MidPadded(int32_t start, int32_t count) const {
    RcString result;
    result.InitBlanks(count);
    // A negative start moves to 0 without shortening the result. For "abc", start 2 and count 4
    // give available = 1 and so "c" with three blanks. The limit is result.length, which is 0 for
    // a negative count, so the shared empty text is not written.
    if (start < 0) start = 0;
    int32_t available = start < length ? length - start : 0;
    if (available > result.length) available = result.length;
    if (available > 0) memcpy(result.text, text + start, size_t(available));
    return result;
}

RcString RcString::GetLine(int32_t n) const {
    // Returned without adding a reference, which works because the block is static: the caller's
    // release leaves its count alone.
    if (n < 0) return kSharedEmpty;
    int32_t start = 0;
    for (int32_t line = 0; line < n; ++line) {
        int32_t end = Find(start, '\n');
        if (end < 0) return kSharedEmpty;
        start = end + 1;
    }
    int32_t end = Find(start, '\n');
    return Mid(start, (end < 0 ? length : end) - start);
}

void RcString::MakeUnique() {
    if (length == 0) return;  // nothing to change in place
    uint32_t count = *CountOf(text);
    if (count == 1) return;
    RcString copy;
    copy.InitBuffer(text, length);
    char* old = text;
    text = copy.text;
    DropReference(old);
}

namespace {

// Maps every character through the table; the block is made unique only when
// some character changes, so shared and static texts are copied only then.
void MapCharacters(RcString& string, const uint8_t* table) {
    uint8_t* p = reinterpret_cast<uint8_t*>(string.text);
    int32_t i = 0;
    while (i < string.length && table[p[i]] == p[i]) ++i;
    if (i == string.length) return;
    string.MakeUnique();
    // MakeUnique may have moved the text to another block, so the pointer is read again. The
    // position stays right, because the characters before i map to themselves.
    p = reinterpret_cast<uint8_t*>(string.text);
    for (; i < string.length; ++i) p[i] = table[p[i]];
}

}  // namespace

void RcString::ToUpper() { MapCharacters(*this, g_UpperCase); }
void RcString::ToLower() { MapCharacters(*this, g_LowerCase); }
void RcString::OemToAnsi() { MapCharacters(*this, g_OemToAnsi); }
void RcString::AnsiToOem() { MapCharacters(*this, g_AnsiToOem); }

int32_t RcString::AccelMarkToAmpersand() {
    int32_t i = Find(0, '\b');
    if (i >= 0) {
        MakeUnique();
        for (; i < length; ++i) {
            if (text[i] == '\b') text[i] = '&';
        }
    }
    return length;
}

void RcString::RemoveAmpersands() {
    int32_t from = Find(0, '&');
    if (from < 0) return;
    MakeUnique();
    // The write position never passes the read position, so the text shrinks within its own block.
    // A '&' is skipped and one right after it is kept: "&&&File" becomes "&File", and a single '&'
    // at the end vanishes.
    int32_t to = from;
    while (from < length) {
        if (text[from] == '&') {
            ++from;
            if (from < length && text[from] == '&') text[to++] = text[from++];
        } else {
            text[to++] = text[from++];
        }
    }
    // Nothing is left, as with "&" alone: the string goes back to the shared empty text instead of
    // keeping a block of length 0.
    if (to == 0) {
        Release();
        return;
    }
    text[to] = 0;
    length = to;
}

int32_t RcString::Find(int32_t start, const RcString& needle) const {
    return FindBytes(*this, start, needle.text, needle.length);
}

int32_t RcString::Find(int32_t start, const char* needle) const {
    return FindBytes(*this, start, needle, needle ? int32_t(strlen(needle)) : 0);
}

int32_t RcString::Find(int32_t start, char character) const {
    return FindBytes(*this, start, &character, 1);
}

int32_t RcString::CountLines() const {
    int32_t lines = 1;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '\n') ++lines;
    }
    return lines;
}

int32_t RcString::MaxLineWidth() const {
    int32_t widest = 0;
    int32_t start = 0;
    for (;;) {
        int32_t end = Find(start, '\n');
        RcString line = Mid(start, (end < 0 ? length : end) - start);
        int32_t width = TextWidth(line);
        line.Release();
        if (width > widest) widest = width;
        if (end < 0) return widest;
        start = end + 1;
    }
}

int RcString::Compare(const RcString& other) const {
    return CompareBytes(text, length, other.text, other.length);
}

bool RcString::Equals(const RcString& other) const {
    return length == other.length && memcmp(text, other.text, size_t(length)) == 0;
}

bool RcString::EqualsCStr(const char* characters) const {
    size_t count = characters ? strlen(characters) : 0;
    return size_t(length) == count && memcmp(text, characters, count) == 0;
}

int32_t RcString::ToInt() const {
    int32_t i = 0;
    while (i < length && text[i] == ' ') ++i;
    bool negative = i < length && text[i] == '-';
    if (negative) ++i;
    int32_t first = i;
    int64_t value = 0;
    while (i < length && IsDigit(uint8_t(text[i]))) {
        // The value stops growing after 11 digits to stay inside 64 bits, while i runs on, so the
        // digit count below still sees a number that is too long.
        if (i - first < 11) value = value * 10 + (text[i] - '0');
        ++i;
    }
    int32_t digits = i - first;
    if (digits == 0 || digits > 10) return 0;
    if (negative) value = -value;
    // Ten digits may exceed 32 bits: the nearest limit, not a wrapped value.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

int32_t RcString::ToIntInRange(int32_t min, int32_t max) const {
    int32_t first = 0;
    int32_t end = length;
    while (first < end && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
    int32_t value = 0;
    // Longer texts cannot be numbers (at most 10 digits and a sign, or 8 hex
    // digits with prefix and suffix).
    constexpr int32_t kLongest = 12;
    uint8_t upper[kLongest];
    int32_t count = end - first;
    bool ok = count <= kLongest;
    if (ok) {
        for (int32_t i = 0; i < count; ++i) upper[i] = AsciiUpper(uint8_t(text[first + i]));
        ok = ParseNumber(upper, count, &value) && value >= min && value <= max;
    }
    if (!ok) {
        SetTaskError(ErrBadNumber);
        return -1;
    }
    return value;
}

int32_t RcString::RefCount() const {
    return int32_t(*CountOf(text) & ~kRcStringStaticMark);
}

bool RcString::IsStaticBlock() const { return (*CountOf(text) & kRcStringStaticMark) != 0; }

int CompareBytes(const char* a, int32_t lengthA, const char* b, int32_t lengthB) {
    int32_t shorter = lengthA < lengthB ? lengthA : lengthB;
    int result = memcmp(a, b, size_t(shorter > 0 ? shorter : 0));
    if (result != 0) return result < 0 ? -1 : 1;
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

RcString ConcatStr(const RcString& a, const RcString& b) {
    return Concat(a.text, a.length, b.text, b.length);
}

RcString ConcatCStrStr(const char* a, const RcString& b) {
    return Concat(a, a ? int32_t(strlen(a)) : 0, b.text, b.length);
}

RcString ConcatStrCStr(const RcString& a, const char* b) {
    return Concat(a.text, a.length, b, b ? int32_t(strlen(b)) : 0);
}

void AppendStr(RcString& text, const RcString& part) {
    // The joined text is complete before the old one goes, so part may be text itself.
    RcString joined = ConcatStr(text, part);
    text.Release();
    text = joined;
}

void AppendCStr(RcString& text, const char* part) {
    RcString joined = ConcatStrCStr(text, part);
    text.Release();
    text = joined;
}

void AppendOwned(RcString& text, RcString part) {
    AppendStr(text, part);
    part.Release();
}

RcString DecimalText(int64_t value) {
    char digits[24];
    // Digits are written backwards from the end of the buffer, lowest first. The longest value
    // takes 20 characters: 19 digits and the sign.
    int32_t at = static_cast<int32_t>(sizeof digits);
    // The magnitude as unsigned, so that the most negative value has one too.
    uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[--at] = '-';
    RcString text;
    text.InitBuffer(digits + at, static_cast<int32_t>(sizeof digits) - at);
    return text;
}

void AppendDecimal(RcString& text, int64_t value) { AppendOwned(text, DecimalText(value)); }

AutoString::AutoString() { string_.InitCopy(SharedEmptyText()); }

void AutoString::Reset(RcString owned) {
    string_.Release();
    string_ = owned;
}

RcString AutoString::Detach() {
    // The reference moves out with the copied fields, so its count does not change. The empty text
    // then gives the destructor something to release.
    RcString handed = string_;
    string_.InitCopy(SharedEmptyText());
    return handed;
}

int CompareNamesNoCase(const char* a, const char* b, bool tieBreak) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* q = reinterpret_cast<const uint8_t*>(b);
    for (;; ++p, ++q) {
        uint8_t x = g_UpperCase[*p];
        uint8_t y = g_UpperCase[*q];
        if (x != y) return x < y ? -1 : 1;
        if (*p == 0 || *q == 0) break;
    }
    if (!tieBreak) return 0;
    // Only names that fold to the same bytes get here: "abc" against "ABC" gives 1, and 0 without
    // the tie break.
    int result = strcmp(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

namespace {

void TrimTo(RcString& text, int32_t first, int32_t end) {
    // With nothing to trim the block stays as it is. Otherwise the part is taken before Release,
    // which may free the characters it comes from.
    if (first == 0 && end == text.length) return;
    RcString part = text.Mid(first, end - first);
    text.Release();
    text = part;
}

int32_t EndWithoutTrailingBlanks(const char* characters, int32_t count) {
    while (count > 0 && characters[count - 1] == ' ') --count;
    return count;
}

}  // namespace

void TrimBlanks(RcString& text) {
    int32_t end = EndWithoutTrailingBlanks(text.text, text.length);
    // For a text of blanks only, end is already 0, so first stays 0 and the text becomes empty.
    int32_t first = 0;
    while (first < end && text.text[first] == ' ') ++first;
    TrimTo(text, first, end);
}

void TrimTrailingBlanks(RcString& text) {
    TrimTo(text, 0, EndWithoutTrailingBlanks(text.text, text.length));
}

RcString* NewStringCopy(const RcString& source) {
    // The reference is taken before the allocation, a switch point after
    // which the source may be gone.
    RcString shared;
    shared.InitCopy(source);
    RcString* copy = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    *copy = shared;
    return copy;
}

RcString* NewStringFromCStr(const char* characters) {
    RcString* string = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    string->InitCStr(characters);
    return string;
}

RcString* NewTrimmedString(const char* characters, int32_t count) {
    RcString* string = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    string->InitBuffer(characters, EndWithoutTrailingBlanks(characters, count));
    return string;
}

void DeleteString(RcString* string) {
    if (!string) return;
    // The record is freed last, as Release still writes to its fields.
    string->Release();
    OperatorDelete(string);
}
