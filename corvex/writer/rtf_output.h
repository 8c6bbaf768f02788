#pragma once
// The RTF files the converter writes. RTF is 7-bit: every byte from 0x80
// up that a text from the help file brings is written as \'hh, and '\',
// '{' and '}' are escaped, so no help-file string can change the
// document's structure. Syntax the converter makes itself goes out raw.
// A line break follows every 64th text character (counting over the whole
// conversion, the first character included) to keep lines short.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class RtfOutput {
public:
    explicit RtfOutput(FILE* file) : file_(file) {}
    // The next file of a split output; the line-break count runs on.
    void Continue(FILE* file) { file_ = file; }

    // RTF syntax of our own, written as is.
    void Raw(const char* syntax);
    // A control word with its number ("\\sb" and 120 give "\\sb120").
    void Control(const char* word, long value);
    // One byte of help-file text.
    void Char(uint8_t byte);
    void Text(const char* text, size_t length);
    void Text(const char* text);
    // A name inside a destination that a ';' ends (face names): the ';'
    // goes out as \'3b as well.
    void Name(const char* text);
    // True once a write failed (the disk is full).
    bool Failed() const { return failed_; }

private:
    void Put(const char* bytes, size_t length);
    void Escaped(uint8_t byte, bool inName);

    FILE* file_;
    uint32_t written_ = 0;
    bool failed_ = false;
};
