#pragma once
#include <cstdint>

// Read access to a list of text lines (the document, or the lines of a
// block), for the units that walk lines without owning them: the writer
// and the find matcher. The editor adapts its line list to it.
class TextLineSource {
public:
    virtual int32_t LineCount() const = 0;
    // The characters of line row (0 .. LineCount() - 1) and their count.
    virtual const char* LineAt(int32_t row, int32_t* length) const = 0;

protected:
    ~TextLineSource() = default;
};
