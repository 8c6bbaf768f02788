#include "editor/text/line_writer.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineEnd[2] = {13, 10};

// Collects the output in blocks, so that the sink sees few large writes.
class BlockWriter {
public:
    explicit BlockWriter(TextByteSink& sink) : sink_(sink) {}

    void Put(uint8_t c) {
        if (used_ == kBlockSize) Flush();
        block_[used_++] = c;
    }
    void Put(const char* characters, int32_t count) {
        for (int32_t i = 0; i < count; ++i) Put(uint8_t(characters[i]));
    }
    void PutRepeated(uint8_t c, int32_t count) {
        for (int32_t i = 0; i < count; ++i) Put(c);
    }
    // False once any write failed; later writes are not tried.
    bool Flush() {
        if (ok_ && used_ > 0) ok_ = sink_.Write(block_, used_);
        used_ = 0;
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static constexpr int32_t kBlockSize = 4096;
    TextByteSink& sink_;
    uint8_t block_[kBlockSize];
    int32_t used_ = 0;
    bool ok_ = true;
};

// Tabs for the whole tab widths of the leading blanks.
void PutLeadingTabs(BlockWriter& out, const char* line, int32_t length, int32_t width) {
    int32_t blanks = 0;
    while (blanks < length && uint8_t(line[blanks]) == kBlank) ++blanks;
    int32_t tabs = blanks / width;
    out.PutRepeated(kTab, tabs);
    out.Put(line + tabs * width, length - tabs * width);
}

// Each complete cell of width columns loses its closing blanks to one tab;
// the characters after the last complete cell stay as they are.
void PutCellTabs(BlockWriter& out, const char* line, int32_t length, int32_t width) {
    int32_t cell = 0;
    for (; cell + width <= length; cell += width) {
        int32_t last = cell + width - 1;
        while (last >= cell && uint8_t(line[last]) == kBlank) --last;
        out.Put(line + cell, last + 1 - cell);
        if (last < cell + width - 1) out.Put(kTab);
    }
    out.Put(line + cell, length - cell);
}

}  // namespace

bool WriteTextLines(const TextLineSource& lines, const LineWriteOptions& options, TextByteSink& sink) {
    BlockWriter out(sink);
    int32_t width = options.tabWidth;
    if (width < kTabWidthLowest) width = kTabWidthLowest;
    if (width > kTabWidthHighest) width = kTabWidthHighest;
    int32_t count = lines.LineCount();
    for (int32_t row = 0; row < count && out.ok(); ++row) {
        int32_t length = 0;
        const char* line = lines.LineAt(row, &length);
        if (options.tabFormat == kTabFormatLeading) {
            PutLeadingTabs(out, line, length, width);
        } else if (options.tabFormat == kTabFormatAnywhere) {
            PutCellTabs(out, line, length, width);
        } else {
            out.Put(line, length);
        }
        if (row + 1 < count) out.Put(reinterpret_cast<const char*>(kLineEnd), 2);
    }
    if (options.endOfFileMark) out.Put(kEndOfFileByte);
    return out.Flush();
}
