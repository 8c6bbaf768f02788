#include "ui/window/window_lookup.h"

#include "foundation/tasks.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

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

WindowBase* WindowObjectAtPoint(int32_t x, int32_t y) {
    EnterNoSwitch();
    HWND window = WindowFromPoint(POINT{x, y});
    while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    WindowBase* found = window ? WindowOfHandle(window) : nullptr;
    LeaveNoSwitchNoYield();
    return found;
}

HWND ChildWindowAtPoint(int32_t x, int32_t y) {
    HWND window = WindowFromPoint(POINT{x, y});
    if (!window) return nullptr;
    POINT client = {x, y};
    ScreenToClient(window, &client);
    HWND child = ChildWindowFromPoint(window, client);
    return child ? child : window;
}

namespace {

// Compared over this many characters of the class name, ignoring case.
constexpr int kEditClassCompared = 18;

bool TakesFilesItself(HWND window) {
    for (; window; window = GetParent(window))
        if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return true;
    return false;
}

bool IsTextEntryClass(HWND window) {
    char className[kEditClassCompared + 1];
    if (GetClassNameA(window, className, sizeof(className)) <= 0) return false;
    return lstrcmpiA(className, "Edit") == 0 || lstrcmpiA(className, "ComboBox") == 0;
}

}  // namespace

HitArea* DropAreaAtPoint(int32_t x, int32_t y) {
    EnterNoSwitch();
    HitArea* found = nullptr;
    WindowBase* program = WindowObjectAtPoint(x, y);
    if (program) {
        if (!program->GetModalChild()) {
            POINT client = {x, y};
            ScreenToClient(program->GetHandle(), &client);
            found = program->DropAreas().FindAt(client.x, client.y);
        }
    } else {
        HWND child = ChildWindowAtPoint(x, y);
        if (child && (TakesFilesItself(child) || IsTextEntryClass(child))) found = kForeignDropTarget;
    }
    LeaveNoSwitchNoYield();
    return found;
}
