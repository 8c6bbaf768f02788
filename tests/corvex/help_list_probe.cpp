// help_list_probe: CORVEX32's help-file list for help_list_check.py, which
// drives it with windrive.
//
//   help_list_probe START RESULTS
// In START (a directory of the drive to search) shows the help-file list
// again and again, writing "chosen<TAB>PATH" after each OK or double click
// and "closed" after Cancel to RESULTS<n>.txt for the n-th opening (from
// 1), the file written once the dialog is gone; it ends after Cancel.
#include <windows.h>

#include <cstdio>

#include "corvex/program/converter_texts.h"
#include "corvex/program/help_file_list.h"

namespace {

constexpr int kExitUsage = 2;

void WriteResult(const char* results, int opening, const char* line) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s%d.txt", results, opening);
    FILE* file = fopen(path, "wb");
    if (!file) return;
    fprintf(file, "%s\n", line);
    fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !SetCurrentDirectoryA(argv[1])) {
        fprintf(stderr, "usage: help_list_probe START RESULTS\n");
        return kExitUsage;
    }
    ChooseLanguage();
    char fileName[MAX_PATH];
    int opening = 1;
    for (; ShowHelpFileList(nullptr, fileName); ++opening) {
        char line[MAX_PATH + 8];
        snprintf(line, sizeof line, "chosen\t%s", fileName);
        WriteResult(argv[2], opening, line);
    }
    WriteResult(argv[2], opening, "closed");
    return 0;
}
