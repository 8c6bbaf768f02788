/*
 * Answers a check's questions about the desktop's windows by walking them with EnumWindows or
 * EnumChildWindows, where each callback adds to a result its caller passes through the LPARAM. The
 * callbacks return TRUE even for a window they skip, since FALSE would end the walk. In the text
 * results a tab goes in front of a record once the text holds one. Nothing is kept between calls,
 * so each answer is a fresh look.
 */
#include "tests/hook/shell/taskbar_windows.h"

#include <cstdio>
#include <cstring>

namespace {

struct TitledSearch {
    const char* prefix;
    std::string found;
    HWND first;
};

bool TitleStartsWith(HWND window, const char* prefix, std::string* title) {
    char text[512];
    // An untitled window gives 0 here and so matches no prefix, not even an empty one. A title
    // past 511 characters is compared and returned cut.
    if (!IsWindowVisible(window) || GetWindowTextA(window, text, sizeof(text)) <= 0) return false;
    if (strncmp(text, prefix, strlen(prefix)) != 0) return false;
    *title = text;
    return true;
}

BOOL CALLBACK CollectTitled(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<TitledSearch*>(lParam);
    std::string title;
    if (!TitleStartsWith(window, search->prefix, &title)) return TRUE;
    RECT rect;
    GetWindowRect(window, &rect);
    char place[64];
    snprintf(place, sizeof(place), "|%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
    if (!search->found.empty()) search->found += '\t';
    search->found += title + place;
    // The walk starts at the top of the z-order, so this is the uppermost match, whose buttons
    // DescribeButtonsOf lists.
    if (!search->first) search->first = window;
    return TRUE;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM lParam) {
    auto* found = reinterpret_cast<std::string*>(lParam);
    char name[32], text[128];
    if (!IsWindowVisible(child) || !GetClassNameA(child, name, sizeof(name)) || lstrcmpiA(name, "Button") != 0)
        return TRUE;
    // The low four bits hold the button's type: 0 and 1 are the push buttons, while check boxes,
    // radio buttons and group boxes start at 2.
    if ((GetWindowLongA(child, GWL_STYLE) & 0x0F) > BS_DEFPUSHBUTTON) return TRUE;
    GetWindowTextA(child, text, sizeof(text));
    RECT rect;
    GetWindowRect(child, &rect);
    char place[160];
    snprintf(place, sizeof(place), "%s %ld %ld", text, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    if (!found->empty()) *found += '\t';
    *found += place;
    return TRUE;
}

BOOL CALLBACK CountPopup(HWND window, LPARAM lParam) {
    char name[16];
    // The class name the system gives the windows of popup menus.
    if (IsWindowVisible(window) && GetClassNameA(window, name, sizeof(name)) && strcmp(name, "#32768") == 0)
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

BOOL CALLBACK CollectVisible(HWND window, LPARAM lParam) {
    if (!IsWindowVisible(window)) return TRUE;
    auto* found = reinterpret_cast<std::string*>(lParam);
    char name[128], title[256];
    if (!GetClassNameA(window, name, sizeof(name))) name[0] = 0;
    GetWindowTextA(window, title, sizeof(title));
    if (!found->empty()) *found += '\t';
    *found += std::string(name) + "|" + title;
    if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) *found += "|topmost";
    return TRUE;
}

}  // namespace

std::string DescribeWindowsTitled(const char* prefix) {
    TitledSearch search = {prefix, std::string(), nullptr};
    EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string DescribeButtonsOf(const char* prefix) {
    TitledSearch search = {prefix, std::string(), nullptr};
    EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&search));
    std::string buttons;
    if (search.first) EnumChildWindows(search.first, CollectButton, reinterpret_cast<LPARAM>(&buttons));
    return buttons;
}

std::string DescribeVisibleWindowsInOrder() {
    std::string found;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&found));
    return found;
}

int CountVisiblePopupMenus() {
    int count = 0;
    EnumWindows(CountPopup, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::string CaptureHolderOfThreadOf(HWND window) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize holds the structure's size.
    info.cbSize = sizeof(info);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info) || !info.hwndCapture) return "none";
    char name[128];
    if (!GetClassNameA(info.hwndCapture, name, sizeof(name))) return "unknown";
    return name;
}

bool WindowAnswers(HWND window, UINT milliseconds) {
    DWORD_PTR result = 0;
    // WM_NULL does nothing in the receiver, so a reply shows just that its thread handles
    // messages. The flag ends the wait early for a thread the system already holds to be hung.
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &result) != 0;
}
