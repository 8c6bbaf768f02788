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

// The bytes the RTF files of a run may write in all (the free space of the
// output's drive less a reserve); a limit of 0 is none.
struct OutputBudget {
    uint64_t limit = 0;
    uint64_t spent = 0;
    bool Spend(uint64_t bytes) {
        if (limit && bytes > limit - spent)
            return false;
        spent += bytes;
        return true;
    }
};

class RtfOutput {
public:
    explicit RtfOutput(FILE* file) : file_(file) {}
    // The next file of a split output; the line-break count runs on.
    void Continue(FILE* file) { file_ = file; }
    // Counts every byte against the budget; past it nothing more is
    // written and the output has failed.
    void Limit(OutputBudget* budget) { budget_ = budget; }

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
    // True once a write failed (the disk is full) or the budget ran out;
    // nothing is written after that.
    bool Failed() const { return failed_; }

private:
    void Put(const char* bytes, size_t length);
    void Escaped(uint8_t byte, bool inName);

    FILE* file_;
    OutputBudget* budget_ = nullptr;
    uint32_t written_ = 0;
    bool failed_ = false;
};
