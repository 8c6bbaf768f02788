// Reads lines "<case mode>\t<pattern>\t<name>" (bytes) from the file named on
// the command line and prints one line "1" or "0" per case: whether
// MatchWildcard accepts the name, for the host check against fnmatch.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "foundation/paths/wildcards.h"

// Takes one case per line and returns 2 for a wrong argument count, an unreadable file or a
// malformed line, 0 otherwise. The match result goes to standard output only, so a 0 in the output
// is not a failure of the program.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: probe_wildcards CASES-FILE\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    InitMemory();
    BuildTextTable();
    std::string line;
    // End of file runs through the same branch as a newline, so a last line without '\n' is still
    // evaluated before the loop ends.
    for (int c = fgetc(file);; c = fgetc(file)) {
        if (c != '\n' && c != EOF) {
            line += char(c);
            continue;
        }
        if (!line.empty()) {
            const size_t first = line.find('\t');
            // A missing first tab hands npos on to second, so the one check below catches both
            // missing tabs.
            const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
            if (second == std::string::npos) {
                fprintf(stderr, "malformed line: %s\n", line.c_str());
                return 2;
            }
            const int32_t mode = atoi(line.substr(0, first).c_str());
            // For "0\ta*\tabc" first is 1 and second is 4: the pattern is the 2 bytes at offset 2
            // and the name starts at offset 5. Further tabs belong to the name.
            const std::string pattern = line.substr(first + 1, second - first - 1);
            const std::string name = line.substr(second + 1);
            RcString patternText;
            patternText.InitBuffer(pattern.data(), int32_t(pattern.size()));
            RcString nameText;
            nameText.InitBuffer(name.data(), int32_t(name.size()));
            FileNameString fileName;
            fileName.Init(nameText, mode);
            printf("%d\n", MatchWildcard(fileName, patternText) ? 1 : 0);
            fileName.Release();
            nameText.Release();
            patternText.Release();
        }
        line.clear();
        if (c == EOF) break;
    }
    fclose(file);
    return 0;
}
