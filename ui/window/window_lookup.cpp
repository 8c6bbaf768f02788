#include "ui/window/window_lookup.h"

const char* g_TaskbarWindowClass = "Shell_TrayWnd";

namespace {

constexpr int kNameBufferSize = 257;

struct ChildMatch {
    const char* className;
    const char* title;
    HWND found;
};

// A name that cannot be read matches only an empty wanted name.
bool NameMatches(const char* wanted, const char* got, bool readable) {
    if (!wanted) return true;
    if (!readable) return wanted[0] == '\0';
    return lstrcmpiA(wanted, got) == 0;
}

BOOL CALLBACK MatchWindowEnumProc(HWND window, LPARAM argument) {
    auto* match = reinterpret_cast<ChildMatch*>(argument);
    char className[kNameBufferSize];
    char text[kNameBufferSize];
    const bool classRead = GetClassNameA(window, className, sizeof(className)) > 0;
    const bool textRead = GetWindowTextA(window, text, sizeof(text)) > 0 || GetLastError() == 0;
    if (!classRead) className[0] = '\0';
    if (!textRead) text[0] = '\0';
    if (NameMatches(match->className, className, classRead) && NameMatches(match->title, text, textRead)) {
        match->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindWindowByClassAndTitle(HWND parent, const char* className, const char* title) {
    if (!parent) return FindWindowA(className, title);
    ChildMatch match = {className, title, nullptr};
    EnumChildWindows(parent, MatchWindowEnumProc, reinterpret_cast<LPARAM>(&match));
    return match.found;
}

HWND FindTaskbarWindow() { return FindWindowByClassAndTitle(nullptr, g_TaskbarWindowClass, ""); }
