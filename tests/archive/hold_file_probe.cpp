// Probe of velfs_in_use.py: another process that holds a file open and
// shares nothing with anyone, until its standard input ends.
//
//   hold_file_probe PATH
//
// Prints "held" once the file is open (and "refused ERROR" with exit code 1
// when it cannot be opened), then waits.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: hold_file_probe PATH\n");
        return 2;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        printf("refused %lu\n", GetLastError());
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return 0;
}
