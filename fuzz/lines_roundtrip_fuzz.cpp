// Loads arbitrary bytes as a text file, writes the lines back with each tab
// format and loads them again: the lines must hold the editor's invariants
// and come back the same, with the same end-of-file mark. The one exception
// is a last line ending in Ctrl+Z without the mark (its trailing blanks were
// dropped): written back, that Ctrl+Z becomes the mark, and the lines then
// loaded must come back the same. Any crash, sanitizer report or abort is a finding.
//
// Input: byte 0 the tab width (bits 0-3, plus one; bit 7 asks for it), byte
// 1 the answer to the question (bits 0-4) and the most bytes a read of the
// first load delivers (bits 5-7 index kChunks), the rest the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/text/line_loader.h"
#include "editor/text/line_writer.h"
#include "tests/editor/lines_test_support.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

class FixedAnswer : public TabWidthQuestion {
public:
    explicit FixedAnswer(int32_t answer) : answer_(answer) {}
    int32_t AskTabWidth(int32_t proposed) override {
        Check(++asked == 1);
        Check(proposed >= kTabWidthLowest && proposed <= kTabWidthHighest);
        return answer_;
    }
    int asked = 0;

private:
    int32_t answer_;
};

struct Loaded {
    LineLoadResult result;
    std::vector<std::string> lines;
};

const int32_t kChunks[8] = {0, 1, 2, 3, 7, 64, 1022, 1024};

Loaded Load(const std::string& bytes, int32_t tabWidth, TabWidthQuestion* question, int32_t chunk = 0) {
    MemoryByteSource source(bytes);
    source.maxChunk = chunk;
    StringLines sink;
    Loaded loaded;
    loaded.result = LoadTextLines(source, sink, {tabWidth, question, TestClassifyHighChar});
    loaded.lines = sink.lines;
    return loaded;
}

std::string Write(const std::vector<std::string>& lines, int32_t tabFormat, int32_t tabWidth, bool mark) {
    StringLines source(lines);
    StringByteSink sink;
    Check(WriteTextLines(source, {tabFormat, tabWidth, mark}, sink));
    return sink.bytes_written;
}

void CheckInvariants(const Loaded& loaded) {
    Check(loaded.result.error == kLoadErrorNone);
    Check(!loaded.lines.empty());
    Check(loaded.result.tabWidth >= kTabWidthLowest && loaded.result.tabWidth <= kTabWidthHighest);
    for (const std::string& line : loaded.lines) {
        Check(line.size() <= size_t(kMaxLoadedLine));
        Check(line.empty() || line.back() != ' ');
        for (char c : line) Check(c != 0 && c != 9 && c != 10 && c != 13);
    }
    const int32_t* counts = loaded.result.classCounts;
    Check(counts[0] >= 0 && counts[1] >= 0 && counts[2] >= 0);
    Check(loaded.result.guessedAnsi == (counts[1] <= counts[2]));
}

bool EndsInUnmarkedCtrlZ(const Loaded& loaded) {
    const std::string& last = loaded.lines.back();
    return !loaded.result.endOfFileMark && !last.empty() && uint8_t(last.back()) == kEndOfFileByte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 20000) return 0;
    int32_t tabWidth = (data[0] & 15) + 1;
    bool ask = (data[0] & 0x80) != 0;
    FixedAnswer question((data[1] & 31) % 20);
    int32_t chunk = kChunks[data[1] >> 5];
    std::string file(reinterpret_cast<const char*>(data + 2), size - 2);

    Loaded first = Load(file, ask ? -tabWidth : tabWidth, ask ? &question : nullptr, chunk);
    if (first.result.error == kLoadErrorNulByte) {
        Check(file.find('\0') != std::string::npos);
        return 0;
    }
    Check(file.find('\0') == std::string::npos);
    CheckInvariants(first);
    int32_t width = first.result.tabWidth;
    if (chunk != 0) {
        // Reads in pieces give what whole reads give.
        Loaded whole = Load(file, width, nullptr);
        Check(whole.lines == first.lines && whole.result.endOfFileMark == first.result.endOfFileMark);
        Check(whole.result.splitLongLines == first.result.splitLongLines);
        Check(whole.result.tabFormat == first.result.tabFormat);
    }

    for (int32_t format : {kTabFormatNone, kTabFormatLeading, kTabFormatAnywhere}) {
        std::string written = Write(first.lines, format, width, first.result.endOfFileMark);
        Loaded second = Load(written, width, nullptr);
        CheckInvariants(second);
        Check(!second.result.splitLongLines);
        if (format == kTabFormatNone) Check(second.result.tabFormat == kTabFormatNone);
        if (EndsInUnmarkedCtrlZ(first)) {
            Check(second.result.endOfFileMark);
            Loaded third = Load(Write(second.lines, format, width, true), width, nullptr);
            Check(third.lines == second.lines && third.result.endOfFileMark);
            continue;
        }
        Check(second.lines == first.lines);
        Check(second.result.endOfFileMark == first.result.endOfFileMark);
        // Written a second time the bytes are the same.
        Check(Write(second.lines, format, width, second.result.endOfFileMark) == written);
    }
    return 0;
}
