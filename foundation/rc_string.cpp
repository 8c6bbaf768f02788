/*
 * Implements strings that share one counted block per text. The Init functions set up a record and
 * take one reference, Assign exchanges references, and Release gives one back, with the last one
 * freeing the block. Count changes happen inside a no-switch region, and blocks with the static
 * mark skip counting altogether.
 */
#include "foundation/rc_string.h"

#include <cstring>

#include "foundation/assert.h"
#include "foundation/memory_manager.h"
#include "foundation/tasks.h"

namespace {

struct StaticEmpty {
    uint32_t count;
    char text[4];
};
// The count must lie directly before the text, because CountOf steps back four bytes from the text
// pointer.
StaticEmpty g_EmptyText = {kRcStringStaticMark | 1, {0, 0, 0, 0}};

uint32_t* CountOf(const char* text) {
    return reinterpret_cast<uint32_t*>(const_cast<char*>(text) - kRcStringCountBytes);
}

void AddReference(const char* text) {
    uint32_t* count = CountOf(text);
    if (*count & kRcStringStaticMark) return;
    EnterNoSwitch();
    // One more reference would set bit 31, the static mark, and the block would then never be
    // freed.
    VEL_ASSERT(*count < 0x7FFFFFFFu);
    ++*count;
    LeaveNoSwitch();
}

void DropReference(char* text) {
    uint32_t* count = CountOf(text);
    if (*count & kRcStringStaticMark) return;
    EnterNoSwitch();
    VEL_ASSERT(*count > 0);
    // The allocation begins at the count, so that address is freed, not the text's.
    if (--*count == 0) MemFree(count);
    LeaveNoSwitch();
}

// Gives a block with one reference and uninitialised characters for the caller to fill; a length
// of 5 takes 4 + 5 + 1 = 10 bytes.
char* NewBlock(int32_t length) {
    char* block = static_cast<char*>(MemAlloc(kRcStringCountBytes + length + 1));
    *reinterpret_cast<uint32_t*>(block) = 1;
    char* text = block + kRcStringCountBytes;
    text[length] = 0;
    return text;
}

}  // namespace

void RcString::InitCStr(const char* characters) {
    InitBuffer(characters, characters ? int32_t(strlen(characters)) : 0);
}

// Overwrites the fields without releasing them, so the record must not already hold a counted
// text.
void RcString::InitBuffer(const char* characters, int32_t count) {
    if (count <= 0) {
        text = g_EmptyText.text;
        length = 0;
        return;
    }
    text = NewBlock(count);
    memcpy(text, characters, size_t(count));
    length = count;
}

void RcString::InitBlanks(int32_t count) {
    if (count <= 0) {
        text = g_EmptyText.text;
        length = 0;
        return;
    }
    text = NewBlock(count);
    memset(text, ' ', size_t(count));
    length = count;
}

void RcString::InitCopy(const RcString& other) {
    AddReference(other.text);
    text = other.text;
    length = other.length;
}

void RcString::Release() {
    char* old = text;
    // The record is left as a valid empty string, so a second Release meets the static block and
    // does nothing.
    text = g_EmptyText.text;
    length = 0;
    DropReference(old);
}

void RcString::Assign(const RcString& other) {
    if (other.text == text) return;
    // The new reference is taken and stored before the old one is dropped, so the record never
    // points at a freed block.
    AddReference(other.text);
    char* old = text;
    text = other.text;
    length = other.length;
    DropReference(old);
}

int RcString::Compare(const RcString& other) const {
    return CompareBytes(text, length, other.text, other.length);
}

bool RcString::Equals(const RcString& other) const {
    return length == other.length && memcmp(text, other.text, size_t(length)) == 0;
}

int32_t RcString::RefCount() const {
    return int32_t(*CountOf(text) & ~kRcStringStaticMark);
}

// Bytes compare as unsigned values. "ab" and "abc" agree over the shorter length of 2, so the
// lengths decide and the result is -1.
int CompareBytes(const char* a, int32_t lengthA, const char* b, int32_t lengthB) {
    int32_t shorter = lengthA < lengthB ? lengthA : lengthB;
    int result = memcmp(a, b, size_t(shorter > 0 ? shorter : 0));
    if (result != 0) return result < 0 ? -1 : 1;
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

RcString* NewStringCopy(const RcString& source) {
    RcString* copy = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    copy->InitCopy(source);
    return copy;
}

RcString* NewStringFromCStr(const char* characters) {
    RcString* string = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    string->InitCStr(characters);
    return string;
}

void DeleteString(RcString* string) {
    if (!string) return;
    // The text block is a separate allocation, so its reference must be given back before the
    // record goes.
    string->Release();
    OperatorDelete(string);
}
