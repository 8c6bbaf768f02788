// Shows what the date and time unit makes of real file times and typed texts,
// for check_dos_time.py to compare with zip and Python.
//   probe_date_time files DIR   one line per file in DIR:
//                               name, DOS date and time words (hex), date
//                               text, time text, 10-ms units
//   probe_date_time layout      the learnt date layout and the reference date
//   probe_date_time parse       reads lines "D text" or "T text" from stdin and
//                               answers each with the DOS word (hex) or "error"
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/dates/date_layout.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"

namespace {

void PrintTake(RcString text) {
    std::fwrite(text.CStr(), 1, static_cast<size_t>(text.GetLength()), stdout);
    text.Release();
}

int ListFiles(const char* directory) {
    char pattern[MAX_PATH];
    if (std::snprintf(pattern, sizeof pattern, "%s\\*", directory) >= static_cast<int>(sizeof pattern))
        return 2;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 2;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        DateTime written;
        written.FromFileTime(found.ftLastWriteTime);
        uint16_t time, date;
        written.GetDosDateTime(&time, &date);
        std::printf("%s %04x %04x ", found.cFileName, date, time);
        PrintTake(written.FormatDate());
        std::printf(" ");
        PrintTake(written.FormatTime());
        std::printf(" %d\n", static_cast<int>(written.GetHundredths()));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return 0;
}

int ParseLines() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        size_t length = std::strcspn(line, "\r\n");
        line[length] = 0;
        if (length < 2 || (line[0] != 'D' && line[0] != 'T') || line[1] != ' ') return 2;
        RcString text;
        text.InitBuffer(line + 2, static_cast<int32_t>(length - 2));
        uint16_t word = 0;
        int failed = line[0] == 'D' ? ParseDosDateText(text, &word) : ParseDosTimeText(text, &word);
        text.Release();
        if (failed) std::printf("error\n");
        else std::printf("%04x\n", word);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    InitMemory();
    ProbeDateFormat();
    InitDateConstants();
    if (argc == 3 && std::strcmp(argv[1], "files") == 0) return ListFiles(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "parse") == 0) return ParseLines();
    if (argc == 2 && std::strcmp(argv[1], "layout") == 0) {
        std::printf("day %d month %d year %d separators %d %d '%c' reference ",
                    g_DateLayout.dayPosition, g_DateLayout.monthPosition, g_DateLayout.yearPosition,
                    g_DateLayout.separatorPositions[0], g_DateLayout.separatorPositions[1],
                    g_DateLayout.separator);
        PrintTake(ReferenceDateText());
        std::printf("\n");
        return 0;
    }
    std::fprintf(stderr, "usage: probe_date_time files DIR | layout | parse\n");
    return 2;
}
