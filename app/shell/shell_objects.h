#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>

#include "foundation/system/com_pointer.h"
// Scoped owners of what the shell hands out: interfaces (ComPointer) and
// item id lists (freed by the program's shell allocator), and the wide form
// of a name for the shell's parsers.

// Frees an item id list with the program's shell allocator (the shell's
// own before the program took it); null is ignored.
void FreeShellItem(LPITEMIDLIST item);

class ShellItem {
public:
    ShellItem() = default;
    ~ShellItem() { FreeShellItem(item_); }
    ShellItem(const ShellItem&) = delete;
    ShellItem& operator=(const ShellItem&) = delete;
    LPITEMIDLIST Get() const { return item_; }
    LPITEMIDLIST* Out() {
        Reset();
        return &item_;
    }
    void Reset() {
        FreeShellItem(item_);
        item_ = nullptr;
    }
    LPITEMIDLIST Detach() {
        LPITEMIDLIST item = item_;
        item_ = nullptr;
        return item;
    }

private:
    LPITEMIDLIST item_ = nullptr;
};

// The longest name the shell's parsers are given, in wide characters with
// the closing NUL.
constexpr int32_t kShellWideNameLength = MAX_PATH;
// count bytes of text as a wide string with its NUL; false when they do not
// fit, for a shortened name could name another item.
bool ToShellWideName(const char* text, int32_t count, WCHAR (&wide)[kShellWideNameLength]);
// Whether count bytes of text fit ToShellWideName.
bool FitsShellWideName(const char* text, int32_t count);
