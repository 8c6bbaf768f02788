#include "editor/text/line_loader.h"

#include <cstring>

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kTab = 9;
constexpr char kBlank = ' ';

bool IsLineEnd(char c) { return c == kCarriageReturn || c == kLineFeed; }

// The first line end in buffer[from, to), or to when there is none.
int32_t FindLineEnd(const char* buffer, int32_t from, int32_t to) {
    while (from < to && !IsLineEnd(buffer[from])) ++from;
    return from;
}

// Hands one line to the sink without its trailing blanks.
bool StoreTrimmed(TextLineSink& sink, const char* characters, int32_t count) {
    while (count > 0 && characters[count - 1] == kBlank) --count;
    return sink.AddLine(characters, count);
}

int32_t ClampTabWidth(int32_t width) {
    if (width < kTabWidthLowest) return kTabWidthLowest;
    if (width > kTabWidthHighest) return kTabWidthHighest;
    return width;
}

}  // namespace

ExpandingReader::ExpandingReader(TextByteSource& source, const LineLoadOptions& options)
    : source_(source), question_(options.question), classify_(options.classifyHighChar),
      tabWidth_(options.tabWidth) {}

int32_t ExpandingReader::TabWidthForExpanding() {
    if (tabWidth_ < 0) {
        // Asked at most once: the width is positive from now on.
        tabWidth_ = ClampTabWidth(-tabWidth_);
        if (question_) {
            int32_t answer = question_->AskTabWidth(tabWidth_);
            if (answer >= kTabWidthLowest && answer <= kTabWidthHighest) tabWidth_ = answer;
        }
    }
    tabWidth_ = ClampTabWidth(tabWidth_);
    return tabWidth_;
}

int32_t ExpandingReader::ReadExpanded(char* buffer, int32_t wanted, int32_t column) {
    int32_t delivered = 0;
    if (pendingBlanks_ > 0) {
        delivered = pendingBlanks_ < wanted ? pendingBlanks_ : wanted;
        memset(buffer, kBlank, size_t(delivered));
        pendingBlanks_ -= delivered;
        // The blanks end at a tab stop, which counts like the line start.
        column = 0;
    }
    if (delivered >= wanted) return delivered;

    // A source may deliver less than asked before its end (a stream over a
    // pipe or an archive member): it is read until the room is full or the
    // data ends, since a short buffer means the end of the file below.
    int32_t room = wanted - delivered;
    int32_t got = 0;
    while (got < room) {
        ByteReadStatus status = ByteReadStatus::kOk;
        int32_t count = source_.Read(raw_ + got, room - got, &status);
        if (status == ByteReadStatus::kFailed || count < 0 || count > room - got) {
            error_ = kLoadErrorRead;
            return -1;
        }
        got += count;
        if (status == ByteReadStatus::kEndOfFile || count == 0) break;
    }

    int32_t used = 0;
    while (used < got && delivered < wanted) {
        uint8_t c = raw_[used++];
        ++classCounts_[c < 128 ? 0 : classify_(c)];
        if (c == 0) {
            error_ = kLoadErrorNulByte;
            return -1;
        }
        if (c == uint8_t(kTab)) {
            if (nonBlankSeen_) {
                tabFormat_ = kTabFormatAnywhere;
            } else if (tabFormat_ != kTabFormatAnywhere) {
                tabFormat_ = kTabFormatLeading;
            }
            int32_t width = TabWidthForExpanding();
            int32_t blanks = width * ((column + width) / width) - column;
            int32_t fit = wanted - delivered < blanks ? wanted - delivered : blanks;
            memset(buffer + delivered, kBlank, size_t(fit));
            delivered += fit;
            pendingBlanks_ = blanks - fit;
            column = 0;
            continue;
        }
        buffer[delivered++] = char(c);
        if (IsLineEnd(char(c))) {
            column = 0;
            nonBlankSeen_ = false;
        } else {
            ++column;
            if (c != uint8_t(kBlank)) nonBlankSeen_ = true;
        }
    }
    // Bytes read but not used are read again by the following call.
    if (used < got && !source_.SeekBack(got - used)) {
        error_ = kLoadErrorRead;
        return -1;
    }
    return delivered;
}

LineLoadResult LoadTextLines(TextByteSource& source, TextLineSink& sink, const LineLoadOptions& options) {
    LineLoadResult result = {};
    ExpandingReader reader(source, options);
    char buffer[kLoadBufferSize];
    int32_t filled = reader.ReadExpanded(buffer, kLoadBufferSize, 0);
    int32_t start = 0;
    int32_t error = kLoadErrorNone;
    for (;;) {
        if (filled < 0) {
            error = reader.error();
            break;
        }
        int32_t end = FindLineEnd(buffer, start, filled);
        if (end < filled) {
            if (!StoreTrimmed(sink, buffer + start, end - start)) {
                error = kLoadErrorMemory;
                break;
            }
            if (buffer[end] == kCarriageReturn) {
                if (end + 1 == filled) {
                    // The LF that may belong to this CR is still unread.
                    filled = reader.ReadExpanded(buffer, kLoadBufferSize, 0);
                    start = (filled > 0 && buffer[0] == kLineFeed) ? 1 : 0;
                    continue;
                }
                if (buffer[end + 1] == kLineFeed) ++end;
            }
            start = end + 1;
            continue;
        }

        // No line end: the partial line moves to the front and the buffer
        // is filled behind it.
        int32_t partial = filled - start;
        memmove(buffer, buffer + start, size_t(partial));
        start = 0;
        int32_t got = reader.ReadExpanded(buffer + partial, kLoadBufferSize - partial, partial);
        if (got < 0) {
            error = reader.error();
            break;
        }
        filled = partial + got;
        if (FindLineEnd(buffer, partial, filled) < filled) continue;

        if (filled < kLoadBufferSize) {
            // The data ended: what is left is the last line.
            int32_t count = filled;
            if (count > 0 && uint8_t(buffer[count - 1]) == kEndOfFileByte) {
                result.endOfFileMark = true;
                --count;
            }
            if (!StoreTrimmed(sink, buffer, count)) error = kLoadErrorMemory;
            break;
        }

        // A full buffer without a line end: the line is longer than the
        // editor keeps, unless the one character too many is a closing
        // Ctrl+Z.
        char extra = 0;
        int32_t more = reader.ReadExpanded(&extra, 1, kLoadBufferSize);
        if (more < 0) {
            error = reader.error();
            break;
        }
        if (more == 0 && uint8_t(buffer[kMaxLoadedLine]) == kEndOfFileByte) {
            result.endOfFileMark = true;
            if (!StoreTrimmed(sink, buffer, kMaxLoadedLine)) error = kLoadErrorMemory;
            break;
        }
        result.splitLongLines = true;
        if (!StoreTrimmed(sink, buffer, kMaxLoadedLine)) {
            error = kLoadErrorMemory;
            break;
        }
        if (more == 0) {
            if (!StoreTrimmed(sink, buffer + kMaxLoadedLine, 1)) error = kLoadErrorMemory;
            break;
        }
        buffer[0] = buffer[kMaxLoadedLine];
        buffer[1] = extra;
        filled = 2;
    }

    result.error = error;
    result.tabFormat = reader.tabFormat();
    result.tabWidth = reader.tabWidth() < 0 ? ClampTabWidth(-reader.tabWidth()) : ClampTabWidth(reader.tabWidth());
    for (int k = 0; k < kCharClassCount; ++k) result.classCounts[k] = reader.classCounts()[k];
    result.guessedAnsi = result.classCounts[1] <= result.classCounts[2];
    return result;
}
