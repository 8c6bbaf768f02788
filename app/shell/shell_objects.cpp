/*
 * Frees item id lists with the program's allocator or, before there is one, the shell's, and
 * widens counted text, failing instead of shortening.
 */
#include "app/shell/shell_objects.h"

#include "ui/startup/shell_services.h"

void FreeShellItem(LPITEMIDLIST item) {
    if (!item) return;
    if (g_ShellAllocator) {
        g_ShellAllocator->Free(item);
        return;
    }
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return;
    allocator->Free(item);
    allocator->Release();
}

bool ToShellWideName(const char* text, int32_t count, WCHAR (&wide)[kShellWideNameLength]) {
    if (count < 0) return false;
    // MultiByteToWideChar treats a count of 0 as an error, so empty text is answered here.
    if (count == 0) {
        wide[0] = 0;
        return true;
    }
    // With an explicit count no NUL is written; one place is held back for it.
    const int converted = MultiByteToWideChar(CP_ACP, 0, text, count, wide, kShellWideNameLength - 1);
    if (converted <= 0) return false;
    wide[converted] = 0;
    return true;
}

bool FitsShellWideName(const char* text, int32_t count) {
    WCHAR wide[kShellWideNameLength];
    return ToShellWideName(text, count, wide);
}
