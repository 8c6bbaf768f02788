#pragma once
#include <cstdint>

// Turns the bytes of a text file into editor lines: line ends (CR LF, lone
// CR, lone LF) split lines, tabs become blanks up to the next tab stop,
// trailing blanks are dropped, lines longer than kMaxLoadedLine are split, a
// Ctrl+Z as the very last byte becomes the end-of-file mark, and a byte 0
// refuses the file. Free of windows.h: the editor window adapts its stream,
// its line list and its tab-width picker to the three interfaces below.

// Longest line the editor stores; the loader reads through a buffer one
// character longer, so that a full buffer without a line end shows that the
// line must be split.
constexpr int32_t kMaxLoadedLine = 1022;
constexpr int32_t kLoadBufferSize = kMaxLoadedLine + 1;

// How a file used tabs (loading sets it, saving writes tabs by it).
constexpr int32_t kTabFormatNone = 0;
// Tabs only in the leading indentation.
constexpr int32_t kTabFormatLeading = 1;
// Tabs after other characters too.
constexpr int32_t kTabFormatAnywhere = 2;

constexpr int32_t kTabWidthLowest = 1;
constexpr int32_t kTabWidthHighest = 16;

constexpr uint8_t kEndOfFileByte = 26;

// The task errors a load ends with.
constexpr int32_t kLoadErrorNone = 0;
constexpr int32_t kLoadErrorRead = 2;
constexpr int32_t kLoadErrorNulByte = 1000;
constexpr int32_t kLoadErrorMemory = 11001;

enum class ByteReadStatus {
    kOk,
    // Fewer bytes than asked came because the data ended: not an error.
    kEndOfFile,
    // Anything else that went wrong; the bytes that came are not used.
    kFailed,
};

// The file being read.
class TextByteSource {
public:
    // Up to count bytes into buffer; the count delivered. Fewer than count
    // with kOk are followed by another read; kEndOfFile or a count of 0
    // ends the data.
    virtual int32_t Read(uint8_t* buffer, int32_t count, ByteReadStatus* status) = 0;
    // Moves the read position back by count bytes; false when it cannot.
    virtual bool SeekBack(int32_t count) = 0;

protected:
    ~TextByteSource() = default;
};

// Where the loaded lines go, in order.
class TextLineSink {
public:
    // One line without trailing blanks (at most kMaxLoadedLine characters);
    // false when memory runs short, which stops the load.
    virtual bool AddLine(const char* characters, int32_t count) = 0;

protected:
    ~TextLineSink() = default;
};

// Asked once per load, at the first tab, when the tab width is still open.
class TabWidthQuestion {
public:
    // The tab width to expand with; proposed is the window's width. A value
    // outside kTabWidthLowest..kTabWidthHighest keeps the proposed one.
    virtual int32_t AskTabWidth(int32_t proposed) = 0;

protected:
    ~TabWidthQuestion() = default;
};

// Byte counts by ClassifyHighChar: 0 neutral, 1 typical of OEM text, 2
// typical of ANSI text. A byte read again after a seek back counts once.
constexpr int kCharClassCount = 3;

struct LineLoadResult {
    int32_t error;           // kLoadError*
    bool splitLongLines;     // some line was longer than kMaxLoadedLine
    bool endOfFileMark;      // the file ended in kEndOfFileByte
    int32_t tabFormat;       // kTabFormat*
    int32_t tabWidth;        // positive; the answer when it was asked
    int32_t classCounts[kCharClassCount];
    bool guessedAnsi;        // class-1 bytes do not outnumber class-2 bytes
};

struct LineLoadOptions {
    // Negative: the absolute value is proposed to the question at the first
    // tab (the question may be null, then that value is used).
    int32_t tabWidth;
    TabWidthQuestion* question;
    // The character class of a byte 128-255 (ClassifyHighChar).
    int (*classifyHighChar)(uint8_t c);
};

// The reading step: delivers at most wanted characters into buffer with tabs
// expanded, column being the column of buffer[0] in its line. Keeps the
// blanks of a tab that did not fit for the following call, and moves the
// source back over raw bytes it read but did not use.
class ExpandingReader {
public:
    ExpandingReader(TextByteSource& source, const LineLoadOptions& options);

    // The count delivered (0 at the end of the data), or -1 with error() set
    // to kLoadErrorNulByte or kLoadErrorRead.
    int32_t ReadExpanded(char* buffer, int32_t wanted, int32_t column);

    int32_t error() const { return error_; }
    int32_t tabFormat() const { return tabFormat_; }
    int32_t tabWidth() const { return tabWidth_; }
    const int32_t* classCounts() const { return classCounts_; }

private:
    int32_t TabWidthForExpanding();

    TextByteSource& source_;
    TabWidthQuestion* question_;
    int (*classify_)(uint8_t c);
    int32_t tabWidth_;
    int32_t tabFormat_ = kTabFormatNone;
    int32_t pendingBlanks_ = 0;
    bool nonBlankSeen_ = false;
    int32_t error_ = kLoadErrorNone;
    int32_t classCounts_[kCharClassCount] = {0, 0, 0};
    uint8_t raw_[kLoadBufferSize];
};

// Reads the whole source into lines. On failure the lines already handed to
// the sink are the caller's to drop.
LineLoadResult LoadTextLines(TextByteSource& source, TextLineSink& sink, const LineLoadOptions& options);
