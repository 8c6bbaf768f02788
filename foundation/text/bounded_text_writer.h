#pragma once
#include <cstdint>
#include <cstring>
// Appends text to a fixed buffer: stores what fits below room - 1 and keeps
// counting past it, so the caller learns the length the whole text needed.

class BoundedTextWriter {
public:
    BoundedTextWriter(char* buffer, int32_t room) : buffer_(buffer), room_(room) {}
    void Add(const char* text, int32_t length) {
        for (int32_t i = 0; i < length; ++i, ++length_) {
            if (length_ < room_ - 1) buffer_[length_] = text[i];
        }
    }
    void Add(const char* text) { Add(text, int32_t(std::strlen(text))); }
    // Ends the stored text with its zero; the full length.
    int32_t Finish() {
        if (room_ > 0) buffer_[length_ < room_ - 1 ? length_ : room_ - 1] = '\0';
        return length_;
    }

private:
    char* buffer_;
    int32_t room_;
    int32_t length_ = 0;
};
