#pragma once
// Byte sources and sinks over memory and a line list over strings, for the
// loader, writer and matcher tests and fuzzers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/text/line_loader.h"
#include "editor/text/line_writer.h"
#include "editor/text/text_line_source.h"

// The bytes of a file; can fail a read from a given offset on, or every
// seek back.
class MemoryByteSource : public TextByteSource {
public:
    explicit MemoryByteSource(std::string bytes) : bytes_(std::move(bytes)) {}

    int32_t Read(uint8_t* buffer, int32_t count, ByteReadStatus* status) override {
        if (maxChunk > 0 && count > maxChunk) count = maxChunk;
        size_t left = bytes_.size() - position_;
        size_t take = size_t(count) < left ? size_t(count) : left;
        if (failFrom_ >= 0 && position_ + take > size_t(failFrom_)) {
            *status = ByteReadStatus::kFailed;
            return 0;
        }
        memcpy(buffer, bytes_.data() + position_, take);
        position_ += take;
        *status = take < size_t(count) ? ByteReadStatus::kEndOfFile : ByteReadStatus::kOk;
        return int32_t(take);
    }
    bool SeekBack(int32_t count) override {
        ++seeksBack;
        if (failSeeks || count < 0 || size_t(count) > position_) return false;
        position_ -= size_t(count);
        return true;
    }

    long failFrom_ = -1;
    // Reads deliver at most this many bytes, as a stream over a pipe may
    // (0: as many as asked).
    int32_t maxChunk = 0;
    bool failSeeks = false;
    int seeksBack = 0;

private:
    std::string bytes_;
    size_t position_ = 0;
};

class StringLines : public TextLineSource, public TextLineSink {
public:
    StringLines() = default;
    explicit StringLines(std::vector<std::string> lines) : lines(std::move(lines)) {}

    int32_t LineCount() const override { return int32_t(lines.size()); }
    const char* LineAt(int32_t row, int32_t* length) const override {
        *length = int32_t(lines[size_t(row)].size());
        return lines[size_t(row)].data();
    }
    bool AddLine(const char* characters, int32_t count) override {
        if (memoryAfter >= 0 && int32_t(lines.size()) >= memoryAfter) return false;
        lines.emplace_back(characters, size_t(count));
        return true;
    }

    std::vector<std::string> lines;
    // Memory "runs short" once this many lines are stored (-1: never).
    int32_t memoryAfter = -1;
};

class StringByteSink : public TextByteSink {
public:
    bool Write(const uint8_t* bytes, int32_t count) override {
        if (failAfter >= 0 && int32_t(bytes_written.size()) + count > failAfter) return false;
        bytes_written.append(reinterpret_cast<const char*>(bytes), size_t(count));
        return true;
    }
    std::string bytes_written;
    int32_t failAfter = -1;
};

// A classification for tests: 0x80-0x9F typical of OEM text, 0xC0-0xFF of
// ANSI text, the rest neutral.
inline int TestClassifyHighChar(uint8_t c) {
    if (c >= 0x80 && c <= 0x9F) return 1;
    if (c >= 0xC0) return 2;
    return 0;
}
