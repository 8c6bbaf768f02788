// Runs pattern searches for check_pattern_search.py.
//   pattern_search_probe --tables      prints the ANSI and OEM fold tables
//   pattern_search_probe CASEFILE      one result line per case line:
//                                      "START END" or "none"
// A case line: option bits, start count, separator before (0/1), separator
// after (0/1), the units (comma-separated), the buffer in hex; blank-separated.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/pattern_search.h"
#include "foundation/text/text_table.h"

namespace {

// Writes a table as one line: its name, then 256 two-digit hex values in index order.
void PrintTable(const char* name, const uint8_t* table) {
    std::printf("%s", name);
    for (int i = 0; i < 256; ++i) std::printf(" %02x", table[i]);
    std::printf("\n");
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Runs one search and prints its result. It returns false, printing nothing, when the line lacks
// one of the six fields. The line "0 4 1 1 97,98 78616278" looks for "ab" in "xabx" and prints "1
// 3", the end being exclusive.
bool RunCase(const char* line) {
    char unitText[4096];
    static char hexText[4096];
    int options = 0, startCount = 0, before = 0, after = 0;
    if (std::sscanf(line, "%d %d %d %d %4095s %4095s", &options, &startCount, &before, &after,
                    unitText, hexText) != 6)
        return false;
    SearchPatternText text;
    std::memset(&text, 0, sizeof(text));
    text.options = options;
    char* cursor = unitText;
    // strtol moves the cursor past each number. The limit protects the units array and also ends
    // the loop when the text holds no number and the cursor stays where it is.
    while (*cursor && text.unitCount < kPatternMaxUnits) {
        text.units[text.unitCount++] = static_cast<int32_t>(std::strtol(cursor, &cursor, 10));
        if (*cursor == ',') ++cursor;
    }
    std::vector<uint8_t> buffer;
    size_t hexLength = std::strlen(hexText);
    // A single '-' stands for an empty buffer, because %s cannot read an empty field.
    if (!(hexLength == 1 && hexText[0] == '-')) {
        for (size_t i = 0; i + 1 < hexLength; i += 2)
            buffer.push_back(static_cast<uint8_t>(HexValue(hexText[i]) * 16 + HexValue(hexText[i + 1])));
    }
    PatternSearch* pattern = CompilePattern(text);
    int32_t start = -1, end = -1;
    int found = pattern->Find(buffer.data(), static_cast<int32_t>(buffer.size()), startCount, &start,
                              &end, before, after);
    // Find has already copied the positions into start and end, so the pattern can go before they
    // are printed.
    MemFree(pattern);
    if (found)
        std::printf("%d %d\n", start, end);
    else
        std::printf("none\n");
    return true;
}

}  // namespace

// Memory and text table are set up first, since both modes depend on them. The exit code is 2 for
// wrong usage, an unreadable file or a bad case line.
int main(int argc, char** argv) {
    InitMemory();
    BuildTextTable();
    if (argc == 2 && std::strcmp(argv[1], "--tables") == 0) {
        PrintTable("ansi", g_UpperCase);
        PrintTable("oem", g_OemUpperCase);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: pattern_search_probe --tables | CASEFILE\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "r");
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    static char line[8192];
    int number = 0;
    while (std::fgets(line, sizeof(line), file)) {
        // Counted before blank lines and '#' lines are skipped, so the number in the error message
        // is the line's place in the file.
        ++number;
        if (line[0] == '\n' || line[0] == '#') continue;
        if (!RunCase(line)) {
            std::fprintf(stderr, "bad case line %d\n", number);
            return 2;
        }
    }
    std::fclose(file);
    return 0;
}
