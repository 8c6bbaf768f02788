#pragma once
#include <windows.h>

#include <cstdint>

// winuser.h maps these old names onto OemToCharA/CharToOemA, which would
// rename the members below wherever windows.h came first; its include guard
// keeps them undefined once this header has run.
#undef OemToAnsi
#undef AnsiToOem
// The reference-counted byte string behind every text, name and path. Two
// words: the text (always NUL-terminated) and its length. The characters
// live behind a 32-bit count; copies share the block. Static blocks (the
// shared empty text, text-table entries) carry a mark and are never freed,
// and copying them changes no count. Construction and release are explicit,
// so strings can sit in plain records.
//
// Functions that return an RcString by value hand over a string with its own
// reference: the caller releases it (or passes the ownership on).
// Every count change is a task switch point (see EnterNoSwitch). Strings
// belong to the GUI thread.

class RcString {
public:
    char* text;
    int32_t length;

    void InitCStr(const char* characters);
    void InitBuffer(const char* characters, int32_t count);
    // n blanks; n of 0 or below gives the shared empty text.
    void InitBlanks(int32_t count);
    void InitCopy(const RcString& other);
    // value right-aligned in exactly width characters (width 1 or more);
    // width '#' characters when digits and sign do not fit.
    void InitNumber(int32_t value, int32_t width);
    void Release();
    // Assigning a string to itself changes nothing.
    void Assign(const RcString& other);
    void AssignCStr(const char* characters);

    int32_t GetLength() const { return length; }
    const char* CStr() const { return text; }
    bool IsEmpty() const { return length == 0; }
    // The characters and their NUL; the buffer holds at least length + 1.
    void CopyTo(char* buffer) const;

    // The characters from start (clamped to 0 .. length); count clamped to
    // what is there.
    [[nodiscard]] RcString Mid(int32_t start, int32_t count) const;
    // Exactly count characters from start (a negative count counts as 0),
    // blanks where the source ends.
    [[nodiscard]] RcString MidPadded(int32_t start, int32_t count) const;
    // Line n (from 0) of a '\n'-separated text without its '\n'; the empty
    // text when there are fewer lines.
    [[nodiscard]] RcString GetLine(int32_t n) const;

    // A private block (count 1) for in-place changes. Static blocks are
    // always copied.
    void MakeUnique();
    // In place through g_UpperCase / g_LowerCase.
    void ToUpper();
    void ToLower();
    // In place through g_OemToAnsi / g_AnsiToOem; made unique only when some
    // character changes.
    void OemToAnsi();
    void AnsiToOem();
    // Every '\b' (the accelerator mark of the program's texts) becomes '&';
    // returns the length.
    int32_t AccelMarkToAmpersand();
    // A single '&' is removed, "&&" becomes '&'.
    void RemoveAmpersands();

    // First position from start at which needle occurs, -1 when none; an
    // empty needle is found at start (when start lies within 0 .. length).
    int32_t Find(int32_t start, const RcString& needle) const;
    int32_t Find(int32_t start, const char* needle) const;
    int32_t Find(int32_t start, char character) const;
    // Catches Find(character, start), which would otherwise compile.
    int32_t Find(char character, int32_t start) const = delete;
    // 1 + the number of '\n'.
    int32_t CountLines() const;
    // The widest '\n'-separated line in pixels on the default context.
    int32_t MaxLineWidth() const;

    // Byte order; with an equal prefix the shorter is less. -1, 0 or 1.
    int Compare(const RcString& other) const;
    bool Equals(const RcString& other) const;
    bool EqualsCStr(const char* characters) const;

    // Leading blanks, an optional '-', the digits; 0 without digits or with
    // 11 digits or more; the rest is ignored.
    int32_t ToInt() const;
    // Decimal or hexadecimal ("0X"/"$" prefix or "H" suffix) after trimming
    // and upper-casing; the value must lie in [min, max]. Otherwise task
    // error ErrBadNumber and -1.
    int32_t ToIntInRange(int32_t min, int32_t max) const;

    // The reference count of the block (tests and checks only); static blocks
    // report the count they were made with.
    int32_t RefCount() const;
    bool IsStaticBlock() const;
};

// Bytes before the text of every block: the 32-bit count.
constexpr int32_t kRcStringCountBytes = 4;
// Count bit of blocks that are never freed.
constexpr uint32_t kRcStringStaticMark = 0x80000000u;

// The shared empty text (a static block).
const RcString& SharedEmptyText();

int CompareBytes(const char* a, int32_t lengthA, const char* b, int32_t lengthB);

[[nodiscard]] RcString ConcatStr(const RcString& a, const RcString& b);
[[nodiscard]] RcString ConcatCStrStr(const char* a, const RcString& b);
[[nodiscard]] RcString ConcatStrCStr(const RcString& a, const char* b);

// In place: text becomes text + part (text keeps its one reference).
void AppendStr(RcString& text, const RcString& part);
void AppendCStr(RcString& text, const char* part);
// Appends a string handed over by a call and releases it.
void AppendOwned(RcString& text, RcString part);
// The decimal digits of value, with a leading '-' when it is negative.
[[nodiscard]] RcString DecimalText(int64_t value);
// In place: text becomes text + DecimalText(value).
void AppendDecimal(RcString& text, int64_t value);

// Owns one reference of a local string and releases it when the scope ends,
// so that an early return cannot leak it. Records keep plain RcString
// fields; this is for locals only.
class AutoString {
public:
    // Takes over a reference that a call handed out.
    explicit AutoString(RcString owned) : string_(owned) {}
    // A new reference of the shared empty text.
    AutoString();
    ~AutoString() { string_.Release(); }
    AutoString(const AutoString&) = delete;
    AutoString& operator=(const AutoString&) = delete;

    // Releases the old string and takes over another handed-out reference.
    void Reset(RcString owned);
    // Hands the reference to the caller; the owner is left holding the
    // empty text.
    [[nodiscard]] RcString Detach();

    RcString& Get() { return string_; }
    const RcString& Get() const { return string_; }
    operator const RcString&() const { return string_; }
    RcString* operator->() { return &string_; }
    const RcString* operator->() const { return &string_; }
    const char* CStr() const { return string_.text; }

private:
    RcString string_;
};

// Two NUL-terminated names compared byte by byte through g_UpperCase; the one
// that ends first is less; when equal so and tieBreak is set, the plain byte
// order decides. -1, 0 or 1.
int CompareNamesNoCase(const char* a, const char* b, bool tieBreak);

// In place: without leading and trailing blanks / without trailing blanks.
void TrimBlanks(RcString& text);
void TrimTrailingBlanks(RcString& text);

// Strings owned through a pointer (activity names, line lists and the like).
RcString* NewStringCopy(const RcString& source);
RcString* NewStringFromCStr(const char* characters);
// A new string of count bytes from the buffer without its trailing blanks.
RcString* NewTrimmedString(const char* characters, int32_t count);
// Releases and frees; null is ignored.
void DeleteString(RcString* string);
