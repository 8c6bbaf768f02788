// wizard_driver: drives CORVEX32's wizard for the wizard checks. It starts
// the program, runs a script of steps against its dialogs through their
// messages (as the dialogs themselves see a click or typing) and writes
// what the dialogs show to a log, and exits with the program's exit code.
//
//   wizard_driver SCRIPT LOG PROGRAM [ARGUMENTS...]
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   wait ID [ID...]     a visible dialog of the program with all these
//                       controls becomes the current dialog
//   waitbox TEXT        a visible message box whose text holds TEXT
//   press ID            clicks the button in the current dialog (BM_CLICK:
//                       it takes the focus, as under the mouse); for another
//                       control, or an id no control has, the dialog gets
//                       the click's command. "disabled<TAB>ID" is logged and
//                       nothing sent when the control is disabled
//   post ID             clicks the button without waiting for its answer
//                       (for a button that opens a modal box)
//   where ID [N]        "where<TAB>ID<TAB>N<TAB>X<TAB>Y": the screen point in
//                       the middle of the visible control with that id,
//                       the first or the Nth after it
//   waitchecked ID      until the first visible button with that id is set
//                       (after real input the host check gave)
//   set ID TEXT         the control's text (its change notice follows)
//   state LABEL         "state<TAB>LABEL<TAB>visible=IDS<TAB>checked=IDS<TAB>
//                       back=0|1<TAB>continue=0|1<TAB>focus=ID<TAB>default=ID"
//                       of the wizard (IDS sorted, the four buttons of every
//                       page left out)
//   read ID             "text<TAB>ID<TAB>TEXT" of the current dialog
//   enabled ID          "enabled<TAB>ID<TAB>0|1"
//   caption             "caption<TAB>TEXT" of the current dialog
//   cue NAME            writes the file NAME.reached and waits for NAME.done
//                       (the host check takes a screenshot in between)
//   waitfile PATH       until the file exists
//   window CLASS        a visible top-level window of that class (of any
//                       process, such as the help viewer the program starts):
//                       "window<TAB>CLASS<TAB>TITLE"
//   nowindow CLASS      until no visible top-level window has that class:
//                       "nowindow<TAB>CLASS"
// At the end the log gets "exit<TAB>CODE". A step that waits longer than
// the time-out logs "timeout<TAB>STEP", ends the program and exits 97.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitTimeout = 97;
constexpr int kExitUsage = 96;
constexpr DWORD kTimeoutMs = 90000;
constexpr DWORD kPollMs = 15;
constexpr int kMessageBoxTextId = 0xFFFF;
// The buttons every wizard page shows.
constexpr int kSharedIds[] = {IDCANCEL, 7101, 7102, 1038};

FILE* g_log;
DWORD g_process;
HANDLE g_processHandle;

std::string TextOf(HWND window) {
    char buffer[1024];
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                             5000, &length))
        return std::string();
    buffer[length < sizeof buffer ? length : sizeof buffer - 1] = '\0';
    return buffer;
}

struct Search {
    std::vector<int> ids;
    std::string boxText;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
    Search* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64];
    GetClassNameA(window, className, sizeof className);
    if (owner != g_process || !IsWindowVisible(window) || strcmp(className, "#32770") != 0) return TRUE;
    for (int id : search->ids)
        if (!GetDlgItem(window, id)) return TRUE;
    if (!search->boxText.empty()) {
        HWND text = GetDlgItem(window, kMessageBoxTextId);
        if (!text || TextOf(text).find(search->boxText) == std::string::npos) return TRUE;
    }
    search->found = window;
    return FALSE;
}

[[noreturn]] void TimedOut(const std::string& step) {
    fprintf(g_log, "timeout\t%s\n", step.c_str());
    fclose(g_log);
    TerminateProcess(g_processHandle, kExitTimeout);
    ExitProcess(kExitTimeout);
}

HWND WaitDialog(Search search, const std::string& step) {
    DWORD start = GetTickCount();
    for (;;) {
        search.found = nullptr;
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (WaitForSingleObject(g_processHandle, 0) == WAIT_OBJECT_0) {
            fprintf(g_log, "ended-before\t%s\n", step.c_str());
            return nullptr;
        }
        if (GetTickCount() - start > kTimeoutMs) TimedOut(step);
        Sleep(kPollMs);
    }
}

// Polls until ready() holds; a step that waits longer times out.
template <typename Ready>
void WaitUntil(Ready ready, const std::string& step) {
    DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start > kTimeoutMs) TimedOut(step);
        Sleep(kPollMs);
    }
}

void WaitFile(const std::string& path, const std::string& step) {
    WaitUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, step);
}

struct ClassSearch {
    const char* className;
    HWND found;
};

BOOL CALLBACK FindOfClass(HWND window, LPARAM parameter) {
    ClassSearch* search = reinterpret_cast<ClassSearch*>(parameter);
    char className[64];
    GetClassNameA(window, className, sizeof className);
    if (!IsWindowVisible(window) || _stricmp(className, search->className) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

HWND WindowOfClass(const std::string& className) {
    ClassSearch search = {className.c_str(), nullptr};
    EnumWindows(FindOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits until a visible window of the class is there (present) or gone.
HWND WaitWindowOfClass(const std::string& className, bool present, const std::string& step) {
    HWND window = nullptr;
    WaitUntil([&] { return ((window = WindowOfClass(className)) != nullptr) == present; }, step);
    return window;
}

std::string IdList(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    std::string out;
    for (int id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

int FocusId(HWND dialog) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    if (!GetGUIThreadInfo(thread, &info) || !info.hwndFocus) return 0;
    return GetDlgCtrlID(info.hwndFocus);
}

void LogState(HWND wizard, const std::string& label) {
    std::vector<int> visible, checked;
    for (HWND child = GetWindow(wizard, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        bool shared = std::find(std::begin(kSharedIds), std::end(kSharedIds), id) != std::end(kSharedIds);
        if (IsWindowVisible(child) && !shared) visible.push_back(id);
        char className[32];
        GetClassNameA(child, className, sizeof className);
        if (_stricmp(className, "Button") == 0 && SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED)
            checked.push_back(id);
    }
    LRESULT defId = SendMessageA(wizard, DM_GETDEFID, 0, 0);
    fprintf(g_log, "state\t%s\tvisible=%s\tchecked=%s\tback=%d\tcontinue=%d\tfocus=%d\tdefault=%d\n", label.c_str(),
            IdList(visible).c_str(), IdList(checked).c_str(), IsWindowEnabled(GetDlgItem(wizard, 7101)) ? 1 : 0,
            IsWindowEnabled(GetDlgItem(wizard, 7102)) ? 1 : 0, FocusId(wizard),
            HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0);
}

std::vector<std::string> Words(const std::string& line, size_t most) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size() && words.size() + 1 < most) {
        size_t blank = line.find(' ', at);
        if (blank == std::string::npos) break;
        words.push_back(line.substr(at, blank - at));
        at = blank + 1;
    }
    if (at < line.size()) words.push_back(line.substr(at));
    return words;
}

void RunStep(const std::string& line, HWND* current) {
    std::vector<std::string> words = Words(line, 3);
    const std::string& verb = words[0];
    if (verb == "wait") {
        Search search = {};
        for (const std::string& id : Words(line.substr(5), 100)) search.ids.push_back(atoi(id.c_str()));
        *current = WaitDialog(search, line);
    } else if (verb == "waitbox") {
        Search search = {};
        search.boxText = line.substr(8);
        *current = WaitDialog(search, line);
    } else if (verb == "waitfile") {
        WaitFile(line.substr(9), line);
    } else if (verb == "window") {
        HWND window = WaitWindowOfClass(line.substr(7), true, line);
        fprintf(g_log, "window\t%s\t%s\n", line.substr(7).c_str(), TextOf(window).c_str());
    } else if (verb == "nowindow") {
        WaitWindowOfClass(line.substr(9), false, line);
        fprintf(g_log, "nowindow\t%s\n", line.substr(9).c_str());
    } else if (verb == "cue") {
        std::string name = line.substr(4);
        FILE* reached = fopen((name + ".reached").c_str(), "wb");
        if (reached) fclose(reached);
        WaitFile(name + ".done", line);
    } else if (!*current) {
        fprintf(g_log, "no-dialog\t%s\n", line.c_str());
    } else if (verb == "press") {
        int id = atoi(words[1].c_str());
        HWND control = GetDlgItem(*current, id);
        if (control && !IsWindowEnabled(control)) {
            fprintf(g_log, "disabled\t%d\n", id);
        } else {
            char className[32] = "";
            if (control) GetClassNameA(control, className, sizeof className);
            DWORD_PTR result = 0;
            if (_stricmp(className, "Button") == 0)
                SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_NORMAL, kTimeoutMs, &result);
            else
                SendMessageTimeoutA(*current, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(control), SMTO_NORMAL, kTimeoutMs, &result);
        }
    } else if (verb == "post") {
        PostMessageA(GetDlgItem(*current, atoi(words[1].c_str())), BM_CLICK, 0, 0);
    } else if (verb == "where") {
        int id = atoi(words[1].c_str());
        int skip = words.size() > 2 ? atoi(words[2].c_str()) : 0;
        for (HWND child = GetWindow(*current, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) != id || !IsWindowVisible(child) || skip-- > 0) continue;
            RECT area;
            GetWindowRect(child, &area);
            fprintf(g_log, "where\t%d\t%s\t%ld\t%ld\n", id, words.size() > 2 ? words[2].c_str() : "0",
                    (area.left + area.right) / 2, (area.top + area.bottom) / 2);
            break;
        }
    } else if (verb == "waitchecked") {
        int id = atoi(words[1].c_str());
        WaitUntil(
            [&] {
                HWND button = nullptr;
                for (HWND child = GetWindow(*current, GW_CHILD); child && !button;
                     child = GetWindow(child, GW_HWNDNEXT))
                    if (GetDlgCtrlID(child) == id && IsWindowVisible(child)) button = child;
                return button && SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
            },
            line);
    } else if (verb == "set") {
        std::string text = words.size() > 2 ? words[2] : "";
        DWORD_PTR result = 0;
        SendMessageTimeoutA(GetDlgItem(*current, atoi(words[1].c_str())), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, kTimeoutMs, &result);
    } else if (verb == "state") {
        LogState(*current, words.size() > 1 ? line.substr(6) : "");
    } else if (verb == "read") {
        int id = atoi(words[1].c_str());
        fprintf(g_log, "text\t%d\t%s\n", id, TextOf(GetDlgItem(*current, id)).c_str());
    } else if (verb == "enabled") {
        int id = atoi(words[1].c_str());
        fprintf(g_log, "enabled\t%d\t%d\n", id, IsWindowEnabled(GetDlgItem(*current, id)) ? 1 : 0);
    } else if (verb == "caption") {
        fprintf(g_log, "caption\t%s\n", TextOf(*current).c_str());
    } else {
        fprintf(g_log, "unknown\t%s\n", line.c_str());
    }
    fflush(g_log);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return kExitUsage;
    FILE* script = fopen(argv[1], "rb");
    g_log = fopen(argv[2], "wb");
    if (!script || !g_log) return kExitUsage;
    std::string command = std::string("\"") + argv[3] + "\"";
    for (int i = 4; i < argc; ++i) command += std::string(" ") + argv[i];
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        fprintf(g_log, "start-failed\t%lu\n", GetLastError());
        return kExitUsage;
    }
    g_process = info.dwProcessId;
    g_processHandle = info.hProcess;
    HWND current = nullptr;
    char line[2048];
    while (fgets(line, sizeof line, script)) {
        std::string step(line);
        while (!step.empty() && (step.back() == '\n' || step.back() == '\r')) step.pop_back();
        if (step.empty() || step[0] == '#') continue;
        RunStep(step, &current);
    }
    fclose(script);
    if (WaitForSingleObject(info.hProcess, kTimeoutMs) != WAIT_OBJECT_0) TimedOut("end");
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    fprintf(g_log, "exit\t%lu\n", code);
    fclose(g_log);
    return static_cast<int>(code);
}
