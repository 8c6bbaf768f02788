#pragma once
// Owned memory of the reader: a byte block and a growable table of plain
// records. Both free themselves; a failed allocation answers false so the
// caller can report it (the reader never ends the program itself).

#include <cstdint>
#include <cstdlib>
#include <cstring>

class HelpBytes {
public:
    HelpBytes() = default;
    HelpBytes(const HelpBytes&) = delete;
    HelpBytes& operator=(const HelpBytes&) = delete;
    ~HelpBytes() { free(data_); }

    // A zero-filled block of the size (an empty block for size 0).
    bool Allocate(uint32_t size) {
        free(data_);
        data_ = static_cast<uint8_t*>(calloc(size ? size : 1, 1));
        size_ = data_ ? size : 0;
        return data_ != nullptr;
    }
    void Shrink(uint32_t size) { if (size < size_) size_ = size; }
    void Release() { free(data_); data_ = nullptr; size_ = 0; }
    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

template <class T>
class HelpTable {
public:
    HelpTable() = default;
    HelpTable(const HelpTable&) = delete;
    HelpTable& operator=(const HelpTable&) = delete;
    ~HelpTable() { free(items_); }

    bool Append(const T& item) {
        if (count_ == capacity_) {
            uint32_t grown = capacity_ ? capacity_ * 2 : 16;
            if (grown < capacity_ || grown > UINT32_MAX / sizeof(T))
                return false;
            T* moved = static_cast<T*>(realloc(items_, grown * sizeof(T)));
            if (!moved)
                return false;
            items_ = moved;
            capacity_ = grown;
        }
        items_[count_++] = item;
        return true;
    }
    void Clear() { free(items_); items_ = nullptr; count_ = capacity_ = 0; }
    uint32_t Count() const { return count_; }
    T& operator[](uint32_t i) { return items_[i]; }
    const T& operator[](uint32_t i) const { return items_[i]; }

private:
    T* items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

// Strings of the help file kept one after the other, each NUL-terminated,
// addressed by their offset in the pool.
class HelpStringPool {
public:
    // The offset of the copy, or UINT32_MAX when memory ran out.
    uint32_t Add(const char* text, uint32_t length) {
        uint32_t at = bytes_.Count();
        for (uint32_t i = 0; i < length; ++i)
            if (!bytes_.Append(text[i]))
                return UINT32_MAX;
        return bytes_.Append('\0') ? at : UINT32_MAX;
    }
    const char* At(uint32_t offset) const { return &bytes_[offset]; }
    void Clear() { bytes_.Clear(); }

private:
    HelpTable<char> bytes_;
};
