// view_recorder: stands for the program the test prefix registers for a
// file type. Started as  view_recorder OUTFILE ARGUMENTS...  it writes its
// whole command line to OUTFILE (complete before the name appears, so a
// check that waits for the file reads all of it) and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string partial = std::string(argv[1]) + ".part";
    FILE* out = fopen(partial.c_str(), "wb");
    if (!out) return 1;
    fputs(GetCommandLineA(), out);
    fclose(out);
    return MoveFileA(partial.c_str(), argv[1]) ? 0 : 1;
}
