#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
// Scoped owners of what the shell hands out: interfaces (released) and item
// id lists (freed by the program's shell allocator), and the wide form of a
// name for the shell's parsers.

template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() { Reset(); }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }
    void** Out() {
        Reset();
        return reinterpret_cast<void**>(&pointer_);
    }
    // Takes over a reference the caller holds.
    void Adopt(Interface* pointer) {
        Reset();
        pointer_ = pointer;
    }
    // Hands the reference to the caller.
    Interface* Detach() {
        Interface* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }
    void Reset() {
        if (pointer_) pointer_->Release();
        pointer_ = nullptr;
    }

private:
    Interface* pointer_ = nullptr;
};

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
