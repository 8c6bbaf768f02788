#pragma once
#include <cstdint>
// The reference-counted byte string behind every text, name and path. Two
// words: the text (always NUL-terminated) and its length. The characters
// live behind a 32-bit count; copies share the block. Static blocks (the
// shared empty text, text-table entries) carry a mark and are never freed.
// Construction and release are explicit, so strings can sit in plain records.

class RcString {
public:
    char* text;
    int32_t length;

    void InitCStr(const char* characters);
    void InitBuffer(const char* characters, int32_t count);
    // n blanks; n of 0 or below gives the shared empty text.
    void InitBlanks(int32_t count);
    void InitCopy(const RcString& other);
    void Release();
    void Assign(const RcString& other);

    int32_t GetLength() const { return length; }
    const char* CStr() const { return text; }

    // Byte order; with an equal prefix the shorter is less. -1, 0 or 1.
    int Compare(const RcString& other) const;
    bool Equals(const RcString& other) const;

    // The reference count of the block (tests and checks only).
    int32_t RefCount() const;
};

// Bytes before the text of every block: the 32-bit count.
constexpr int32_t kRcStringCountBytes = 4;
// Count bit of blocks that are never freed.
constexpr uint32_t kRcStringStaticMark = 0x80000000u;

int CompareBytes(const char* a, int32_t lengthA, const char* b, int32_t lengthB);

// Strings owned through a pointer (activity names and the like).
RcString* NewStringCopy(const RcString& source);
RcString* NewStringFromCStr(const char* characters);
// Releases and frees; null is ignored.
void DeleteString(RcString* string);
