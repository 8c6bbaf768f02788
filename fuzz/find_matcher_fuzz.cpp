// Searches arbitrary small documents for arbitrary patterns and compares the
// matcher with a plain scan of every column in search order, against lines
// padded with the blanks they do not store; then runs a replace-all from the
// match, which must end. Any crash, sanitizer report or abort is a finding.
//
// Input: byte 0 the options (bits 0-4: case, confirm, whole words,
// backwards, replace all) and the OEM flag (bit 7), byte 1 the caret column,
// byte 2 the caret row, byte 3 the pattern length (low 3 bits) and the
// replacement length (bits 3-5), then the pattern, the replacement and the
// document; all text bytes are taken from a small alphabet so that matches
// are common. A byte of value 9 in the document ends a line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/text/find_matcher.h"
#include "tests/editor/find_test_tables.h"
#include "tests/editor/lines_test_support.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

const FindTestTables g_Tables;
const char kAlphabet[] = {'a', 'A', 'b', ' ', '-', '.', '\xe4', '\xc4', '\x84', '\x8e'};

char Letter(uint8_t byte) { return kAlphabet[byte % sizeof kAlphabet]; }

// The character at column of the line, blank past its end.
uint8_t Padded(const std::string& line, int32_t column, const uint8_t* fold) {
    if (column >= int32_t(line.size())) return ' ';
    uint8_t c = uint8_t(line[size_t(column)]);
    return fold ? fold[c] : c;
}

bool NaiveMatchAt(const std::string& line, int32_t column, const FindRequest& request) {
    int32_t length = int32_t(line.size());
    if (column < 0 || column >= length) return false;
    for (int32_t j = 0; j < request.length; ++j) {
        if (Padded(line, column + j, request.lineFold) != request.pattern[j]) return false;
    }
    if (!(request.options & kFindWholeWords)) return true;
    auto word = [&](int32_t at) { return !FindTestTables::IsSeparator(uint8_t(line[size_t(at)])); };
    if (column > 0 && word(column - 1) && word(column)) return false;
    int32_t after = column + request.length;
    return !(after < length && word(after - 1) && word(after));
}

bool NaiveFind(const std::vector<std::string>& lines, const FindRequest& request, FindPosition caret,
               FindPosition* match) {
    int32_t count = int32_t(lines.size());
    if (request.length == 0) return false;
    if (!(request.options & kFindBackwards)) {
        for (int32_t row = caret.row < 0 ? 0 : caret.row; row < count; ++row) {
            int32_t from = row == caret.row ? caret.column : 0;
            for (int32_t s = from < 0 ? 0 : from; s < int32_t(lines[size_t(row)].size()); ++s) {
                if (NaiveMatchAt(lines[size_t(row)], s, request)) {
                    *match = {s, row};
                    return true;
                }
            }
        }
        return false;
    }
    int32_t row = caret.row;
    int32_t first = caret.column - request.length;
    if (row >= count) {
        row = count - 1;
        first = kFindLastColumn;
    }
    for (int32_t r = row; r >= 0; --r) {
        int32_t start = r == row ? first : kFindLastColumn;
        for (int32_t s = start; s >= 0; --s) {
            if (NaiveMatchAt(lines[size_t(r)], s, request)) {
                *match = {s, r};
                return true;
            }
        }
    }
    return false;
}

class Replacer : public ReplaceRunHost {
public:
    Replacer(StringLines& lines, std::string replacement, int32_t patternLength)
        : lines_(lines), replacement_(std::move(replacement)), patternLength_(patternLength) {}
    ReplaceStep ReplaceAt(FindPosition match) override {
        Check(++calls < 100000);
        std::string& line = lines_.lines[size_t(match.row)];
        std::string head = line.substr(0, size_t(match.column));
        std::string rest = size_t(match.column + patternLength_) < line.size()
                               ? line.substr(size_t(match.column + patternLength_))
                               : std::string();
        std::string replaced = head + replacement_ + rest;
        while (!replaced.empty() && replaced.back() == ' ') replaced.pop_back();
        // The editor skips a replacement that makes the line too long.
        if (!ReplacementFits(int32_t(line.size()), match.column, patternLength_, int32_t(replacement_.size()))) {
            return ReplaceStep::kSkipped;
        }
        Check(replaced.size() <= size_t(kFindLastColumn));
        line = replaced;
        return ReplaceStep::kReplaced;
    }
    int calls = 0;

private:
    StringLines& lines_;
    std::string replacement_;
    int32_t patternLength_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    uint32_t options = data[0] & 31;
    bool oem = (data[0] & 0x80) != 0;
    int32_t patternLength = data[3] & 7;
    int32_t replaceLength = (data[3] >> 3) & 7;
    if (size < size_t(4 + patternLength + replaceLength)) return 0;
    std::string pattern, replacement;
    for (int32_t i = 0; i < patternLength; ++i) pattern += Letter(data[4 + i]);
    for (int32_t i = 0; i < replaceLength; ++i) replacement += Letter(data[4 + patternLength + i]);
    std::vector<std::string> document(1);
    for (size_t i = size_t(4 + patternLength + replaceLength); i < size; ++i) {
        if (data[i] == 9) {
            document.emplace_back();
        } else {
            document.back() += Letter(data[i]);
        }
    }
    // Lines as the editor stores them: no trailing blanks, at most 1022.
    for (std::string& line : document) {
        if (line.size() > size_t(kFindLastColumn)) line.resize(size_t(kFindLastColumn));
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    FindPosition caret = {data[1] % 40, data[2] % int32_t(document.size())};

    std::vector<uint8_t> buffer(size_t(patternLength) + 1);
    FindRequest request = PrepareFindRequest(pattern.data(), patternLength, options, oem, g_Tables.Tables(),
                                             buffer.data());
    StringLines lines(document);
    FindPosition match = {-1, -1}, expected = {-1, -1};
    bool found = FindMatch(lines, request, caret, &match);
    Check(found == NaiveFind(document, request, caret, &expected));
    if (!found) return 0;
    Check(match.column == expected.column && match.row == expected.row);

    Replacer replacer(lines, replacement, patternLength);
    uint32_t windowOptions = options | kFindReplaceRestUnasked;
    int32_t replaced = RunReplace(lines, request, replaceLength, match, replacer, &windowOptions);
    Check(windowOptions == options);
    Check(replaced >= 0 && replaced <= replacer.calls);
    return 0;
}
