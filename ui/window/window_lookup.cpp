/*
 * Finds windows by letting Windows enumerate them and filtering in a callback. Each callback
 * receives a struct from its caller's stack through the LPARAM, stores the window it accepts there
 * and returns FALSE to stop; the enumeration ends before the caller returns, so the struct lives
 * long enough. FindInDesktopLists searches the program's own hidden-window lists instead.
 */
#include "ui/window/window_lookup.h"

#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

const char* g_TaskbarWindowClass = "Shell_TrayWnd";
HWND g_TopmostGuardWindow;

namespace {

// A class name has at most 256 characters, plus the terminator. Longer window texts are cut to
// that length before they are compared.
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
    // EnumChildWindows also descends into the children of children, so the match may lie deeper
    // than one level.
    EnumChildWindows(parent, MatchWindowEnumProc, reinterpret_cast<LPARAM>(&match));
    return match.found;
}

HWND FindTaskbarWindow() { return FindWindowByClassAndTitle(nullptr, g_TaskbarWindowClass, ""); }

// The index alone does not tell which desktop's list holds the window.
int32_t FindInDesktopLists(const WindowBase* window) {
    for (CountedList* list : g_HiddenWindows) {
        if (!list) continue;
        for (int32_t i = list->Count() - 1; i >= 0; --i) {
            if (static_cast<HiddenWindowEntry*>(list->GetAt(i))->window == window) return i;
        }
    }
    return -1;
}

namespace {

struct ZOrderWalk {
    HWND first;
    HWND second;
    bool passedFirst;
    HWND found;
};

BOOL CALLBACK ZOrderEnumProc(HWND handle, LPARAM argument) {
    auto* walk = reinterpret_cast<ZOrderWalk*>(argument);
    // Skips down to and including first: with A, B, C from the top and first = B, A and B are
    // passed and C is the candidate. This stands before the visibility test, or a hidden first
    // would never be passed.
    if (!walk->second && walk->first && !walk->passedFirst) {
        walk->passedFirst = handle == walk->first;
        return TRUE;
    }
    if (!IsWindowVisible(handle) || handle == g_TopmostGuardWindow) return TRUE;
    if (walk->second) {
        // With two windows, the one met earlier in the enumeration is the higher one.
        if (handle != walk->first && handle != walk->second) return TRUE;
        walk->found = handle;
        return FALSE;
    }
    if (handle == g_MainWindow) return TRUE;
    walk->found = handle;
    return FALSE;
}

}  // namespace

WindowBase* SelectByZOrder(WindowBase* first, WindowBase* second) {
    EnterNoSwitch();
    ZOrderWalk walk = {first ? first->GetHandle() : nullptr, second ? second->GetHandle() : nullptr, false, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), ZOrderEnumProc, reinterpret_cast<LPARAM>(&walk));
    WindowBase* result;
    // When neither was met, found is null and differs from second's handle, which leaves first as
    // the answer.
    if (second) result = walk.found == walk.second ? second : first;
    else result = walk.found ? FindWindowObject(walk.found) : nullptr;
    LeaveNoSwitchNoYield();
    return result;
}
