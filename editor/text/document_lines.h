#pragma once
#include <cstddef>
#include <cstdint>
// The line store of an editor document and of the blocks that edits move
// in and out of it: an ordered list of owned lines, each one allocation
// (empty lines take none). Lines carry no line-end characters. Every
// allocation goes through AllocateTextMemory, where the program's emergency
// step (and the tests standing in for it) may free undo records.

struct TextLine {
    int32_t length;
    char bytes[1];
};

// Called before every allocation of the editor's text code; null: none.
typedef void (*TextAllocationObserver)();
void SetTextAllocationObserver(TextAllocationObserver observer);
// Null when memory is exhausted.
void* AllocateTextMemory(size_t size);
void FreeTextMemory(void* block);

// A line of the given bytes; null for an empty line and when memory ran out
// (*failed tells the two apart).
TextLine* NewTextLine(const char* bytes, int32_t length, bool* failed);

// What an empty line reads as.
extern const char kEmptyLineBytes[];

class TextLines {
public:
    TextLines() : items_(nullptr), count_(0), capacity_(0) {}
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    int32_t Count() const { return count_; }
    int32_t LastIndex() const { return count_ - 1; }
    const char* Bytes(int32_t row) const { return items_[row] ? items_[row]->bytes : kEmptyLineBytes; }
    int32_t Length(int32_t row) const { return items_[row] ? items_[row]->length : 0; }

    // Room for extra more lines, so that the following inserts cannot fail.
    bool Reserve(int32_t extra);
    // Inserts a copy of the bytes before row (row == Count() appends).
    bool Insert(int32_t row, const char* bytes, int32_t length);
    // Inserts an owned line (null: empty); room must have been reserved.
    void InsertOwned(int32_t row, TextLine* line);
    // Replaces the line by a copy of the bytes; the old line stays on failure.
    bool Replace(int32_t row, const char* bytes, int32_t length);
    void Remove(int32_t row);
    // Takes the line out of the list without freeing it.
    TextLine* TakeOut(int32_t row);
    // Exchanges the whole content with another list.
    void Swap(TextLines& other);
    void Clear();

private:
    TextLine** items_;
    int32_t count_;
    int32_t capacity_;
};

// A new empty list (null on exhaustion) and its release (null ignored).
TextLines* NewTextLines();
void DeleteTextLines(TextLines* lines);
