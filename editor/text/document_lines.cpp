/*
 * Keeps text as a growing array of pointers, one separately allocated line per row, with a null
 * pointer standing for an empty line. Insert and Replace build the new line first and change the
 * rows only once their allocations have succeeded, so a failed call leaves the text as it was.
 * Reserve enlarges the array; InsertOwned relies on it having made room, while TakeOut hands the
 * line over to its caller.
 */
#include "editor/text/document_lines.h"

#include <cstdlib>
#include <cstring>
#include <new>

const char kEmptyLineBytes[1] = {0};

namespace {
TextAllocationObserver g_allocationObserver = nullptr;
}

void SetTextAllocationObserver(TextAllocationObserver observer) { g_allocationObserver = observer; }

void* AllocateTextMemory(size_t size) {
    if (g_allocationObserver) g_allocationObserver();
    return malloc(size);
}

void FreeTextMemory(void* block) { free(block); }

TextLine* NewTextLine(const char* bytes, int32_t length, bool* failed) {
    *failed = false;
    if (length <= 0) return nullptr;
    // Length, text and a closing zero share one block: 5 bytes of text take 4 + 5 + 1 = 10.
    TextLine* line = static_cast<TextLine*>(AllocateTextMemory(offsetof(TextLine, bytes) + length + 1));
    if (!line) {
        *failed = true;
        return nullptr;
    }
    line->length = length;
    memcpy(line->bytes, bytes, length);
    line->bytes[length] = 0;
    return line;
}

TextLines::~TextLines() {
    Clear();
    FreeTextMemory(items_);
}

bool TextLines::Reserve(int32_t extra) {
    if (count_ + extra <= capacity_) return true;
    int64_t wanted = static_cast<int64_t>(capacity_) * 2;
    // Doubling keeps repeated inserts cheap, but a larger request wins: a full array of 16 grows
    // to 32 for one more line and to 56 for 40 more.
    if (wanted < count_ + static_cast<int64_t>(extra)) wanted = count_ + static_cast<int64_t>(extra);
    if (wanted < 16) wanted = 16;
    if (wanted > INT32_MAX) return false;
    TextLine** grown = static_cast<TextLine**>(AllocateTextMemory(sizeof(TextLine*) * wanted));
    if (!grown) return false;
    if (count_) memcpy(grown, items_, sizeof(TextLine*) * count_);
    FreeTextMemory(items_);
    items_ = grown;
    capacity_ = static_cast<int32_t>(wanted);
    return true;
}

void TextLines::InsertOwned(int32_t row, TextLine* line) {
    memmove(items_ + row + 1, items_ + row, sizeof(TextLine*) * (count_ - row));
    items_[row] = line;
    ++count_;
}

bool TextLines::Insert(int32_t row, const char* bytes, int32_t length) {
    bool failed;
    TextLine* line = NewTextLine(bytes, length, &failed);
    if (failed) return false;
    if (!Reserve(1)) {
        FreeTextMemory(line);
        return false;
    }
    InsertOwned(row, line);
    return true;
}

bool TextLines::Replace(int32_t row, const char* bytes, int32_t length) {
    bool failed;
    TextLine* line = NewTextLine(bytes, length, &failed);
    if (failed) return false;
    // Freed only after the copy exists, so bytes may point into the very line being replaced.
    FreeTextMemory(items_[row]);
    items_[row] = line;
    return true;
}

TextLine* TextLines::TakeOut(int32_t row) {
    TextLine* line = items_[row];
    memmove(items_ + row, items_ + row + 1, sizeof(TextLine*) * (count_ - row - 1));
    --count_;
    return line;
}

void TextLines::Remove(int32_t row) { FreeTextMemory(TakeOut(row)); }

void TextLines::Swap(TextLines& other) {
    TextLine** items = items_;
    int32_t count = count_;
    int32_t capacity = capacity_;
    items_ = other.items_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    other.items_ = items;
    other.count_ = count;
    other.capacity_ = capacity;
}

void TextLines::Clear() {
    for (int32_t i = 0; i < count_; ++i) FreeTextMemory(items_[i]);
    // The array and its capacity stay, so refilling up to that size allocates no new array.
    count_ = 0;
}

TextLines* NewTextLines() {
    void* memory = AllocateTextMemory(sizeof(TextLines));
    return memory ? new (memory) TextLines() : nullptr;
}

void DeleteTextLines(TextLines* lines) {
    if (!lines) return;
    lines->~TextLines();
    FreeTextMemory(lines);
}
