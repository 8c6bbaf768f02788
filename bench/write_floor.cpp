// The floor of the per-file benchmark: the least a Windows program does to
// write a tree of files, with nothing but CreateDirectoryA, CreateFileA,
// ReadFile, WriteFile and CloseHandle (no times, no attributes, no
// flushes). Not part of the product; bench/perfile-bench.sh builds it.
//
//   write_floor unpack BLOB MANIFEST TARGET   the files of MANIFEST (lines
//        "D path" and "F size path", see make_file_tree.py) from the bytes
//        of BLOB, read in order: what an extraction must write
//   write_floor copy SOURCE TARGET             the tree SOURCE copied file
//        by file: what a recursive copy must read and write
//
// TARGET must not exist. Exit code 0 when every file was written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kBlock = 65536;
char g_Buffer[kBlock];

int Fail(const char* what, const char* path) {
    fprintf(stderr, "write_floor: %s %s failed (error %lu)\n", what, path, GetLastError());
    return 0;
}

int MakeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) ? 1 : Fail("CreateDirectoryA", path); }

// TARGET is new, so every file is too: an existing one is a fault of the run.
HANDLE CreateTarget(const char* path) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes size bytes of the open blob into a new file at path.
int UnpackFile(HANDLE blob, const char* path, unsigned long long size) {
    HANDLE out = CreateTarget(path);
    if (out == INVALID_HANDLE_VALUE) return Fail("CreateFileA", path);
    int ok = 1;
    while (ok && size > 0) {
        const DWORD want = size < kBlock ? DWORD(size) : kBlock;
        DWORD got = 0;
        DWORD put = 0;
        if (!ReadFile(blob, g_Buffer, want, &got, nullptr) || got != want) {
            ok = Fail("ReadFile", "of the blob");
        } else if (!WriteFile(out, g_Buffer, got, &put, nullptr) || put != got) {
            ok = Fail("WriteFile", path);
        }
        size -= want;
    }
    CloseHandle(out);
    return ok;
}

int Unpack(const char* blobPath, const char* manifestPath, const char* target) {
    HANDLE manifest = CreateFileA(manifestPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manifest == INVALID_HANDLE_VALUE) return Fail("CreateFileA", manifestPath);
    const DWORD length = GetFileSize(manifest, nullptr);
    char* text = static_cast<char*>(malloc(length + 1));
    DWORD got = 0;
    const BOOL read = ReadFile(manifest, text, length, &got, nullptr);
    CloseHandle(manifest);
    if (!read || got != length) return Fail("ReadFile", manifestPath);
    text[length] = '\0';
    HANDLE blob = CreateFileA(blobPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (blob == INVALID_HANDLE_VALUE) return Fail("CreateFileA", blobPath);
    int ok = MakeDirectory(target);
    char path[MAX_PATH * 2];
    for (char* line = text; ok && *line;) {
        char* end = strchr(line, '\n');
        if (end) *end = '\0';
        unsigned long long size = 0;
        const char* name = line + 2;
        if (line[0] == 'F') size = strtoull(name, const_cast<char**>(&name), 10), ++name;
        snprintf(path, sizeof path, "%s\\%s", target, name);
        ok = line[0] == 'D' ? MakeDirectory(path) : UnpackFile(blob, path, size);
        line = end ? end + 1 : line + strlen(line);
    }
    CloseHandle(blob);
    free(text);
    return ok;
}

int CopyOne(const char* from, const char* to) {
    HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return Fail("CreateFileA", from);
    HANDLE out = CreateTarget(to);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return Fail("CreateFileA", to);
    }
    int ok = 1;
    for (;;) {
        DWORD got = 0;
        DWORD put = 0;
        if (!ReadFile(in, g_Buffer, kBlock, &got, nullptr)) {
            ok = Fail("ReadFile", from);
            break;
        }
        if (got == 0) break;
        if (!WriteFile(out, g_Buffer, got, &put, nullptr) || put != got) {
            ok = Fail("WriteFile", to);
            break;
        }
    }
    CloseHandle(out);
    CloseHandle(in);
    return ok;
}

int CopyTree(const char* source, const char* target) {
    if (!MakeDirectory(target)) return 0;
    char pattern[MAX_PATH * 2];
    snprintf(pattern, sizeof pattern, "%s\\*", source);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return Fail("FindFirstFileA", pattern);
    int ok = 1;
    do {
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        char from[MAX_PATH * 2];
        char to[MAX_PATH * 2];
        snprintf(from, sizeof from, "%s\\%s", source, found.cFileName);
        snprintf(to, sizeof to, "%s\\%s", target, found.cFileName);
        const int step = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CopyTree(from, to) : CopyOne(from, to);
        if (!step) ok = 0;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "unpack") == 0) return Unpack(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (argc == 4 && strcmp(argv[1], "copy") == 0) return CopyTree(argv[2], argv[3]) ? 0 : 1;
    fprintf(stderr, "usage: write_floor unpack BLOB MANIFEST TARGET | copy SOURCE TARGET\n");
    return 2;
}
