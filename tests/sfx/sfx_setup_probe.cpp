// Stands in for a set-up program unpacked by a self-extractor: writes the
// working directory it was started in to cwd.txt beside itself, so a check
// can see where the stub started it.
#include <windows.h>

int main() {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != '\\') --n;
    lstrcpyA(path + n, "cwd.txt");
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, directory, length, &written, nullptr);
    CloseHandle(file);
    return 0;
}
