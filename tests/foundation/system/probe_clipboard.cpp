// Exchanges line lists with the clipboard for check_clipboard.py, which
// compares them with what xclip sees on the X side. Lines travel as hex so
// that no command-line or console code page touches their bytes.
//
//   probe_clipboard write ansi|oem HEX...   puts the lines on the clipboard,
//       prints "written 0|1", then keeps running until its input ends (the X
//       side may ask for the data meanwhile).
//   probe_clipboard read ansi|oem START MAX TAB   prints "none", or one
//       "line HEX" per line of the list.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/system/clipboard.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

RcString* LineFromHex(const char* hex) {
    size_t length = strlen(hex) / 2;
    char* bytes = static_cast<char*>(MemAlloc(static_cast<ptrdiff_t>(length) + 1));
    for (size_t i = 0; i < length; ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            fprintf(stderr, "bad hex: %s\n", hex);
            exit(2);
        }
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    RcString* line = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    line->InitBuffer(bytes, static_cast<int32_t>(length));
    MemFree(bytes);
    return line;
}

void WaitForEndOfInput() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    }
}

int Write(bool oem, int count, char** hexLines) {
    CountedList* lines = NewCountedList();
    for (int i = 0; i < count; ++i) lines->InsertAt(LineFromHex(hexLines[i]), i);
    bool written = WriteClipboardLines(lines, oem, nullptr);
    DeleteStringList(lines);
    printf("written %d\n", written ? 1 : 0);
    fflush(stdout);
    WaitForEndOfInput();
    return 0;
}

int Read(bool oem, int startColumn, int maxColumn, int tabWidth) {
    CountedList* lines = ReadClipboardLines(oem, startColumn, maxColumn, tabWidth);
    if (!lines) {
        printf("none\n");
        return 0;
    }
    for (int32_t i = 0; i < lines->Count(); ++i) {
        const RcString& line = *static_cast<const RcString*>(lines->GetAt(i));
        printf("line ");
        for (int32_t j = 0; j < line.length; ++j) printf("%02x", static_cast<unsigned char>(line.text[j]));
        printf("\n");
    }
    DeleteStringList(lines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    InitMemory();
    if (argc >= 3 && strcmp(argv[1], "write") == 0) {
        return Write(strcmp(argv[2], "oem") == 0, argc - 3, argv + 3);
    }
    if (argc == 6 && strcmp(argv[1], "read") == 0) {
        return Read(strcmp(argv[2], "oem") == 0, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    }
    fprintf(stderr, "usage: probe_clipboard write ansi|oem HEX... | read ansi|oem START MAX TAB\n");
    return 2;
}
