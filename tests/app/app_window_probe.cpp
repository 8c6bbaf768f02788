// Finds and prods the windows of a running program for the host checks:
// from inside Wine, since a shell desktop keeps its windows from X.
//
//   app_window_probe wait CLASS TITLE SECONDS   exit 0 once the window exists
//   app_window_probe gone CLASS TITLE SECONDS   exit 0 once it is gone
//   app_window_probe answers CLASS TITLE SECONDS  exit 0 once the window's
//       thread takes a sent message: its message loop runs
//   app_window_probe focused CLASS SECONDS      exit 0 once a visible window
//       of the class is the foreground window and holds the keyboard focus
//   app_window_probe post CLASS TITLE MESSAGE LPARAM [WPARAM]
//   app_window_probe key VK                     presses and releases the
//       key through the system's input queue (SendInput): it reaches the
//       foreground window even where X would give a typed key elsewhere
//   app_window_probe taskbar                    prints the taskbar's rectangle
//   app_window_probe answer-box TITLE SECONDS   waits for a message box of
//       that title, prints its texts and answers OK
//   app_window_probe run-line FILE              starts the command line the
//       file holds exactly as written (no argument quoting on the way) and
//       exits with the program's exit code
//   app_window_probe tip SECONDS               waits for a visible tool tip
//       with a text (the taskbar's, for the hovered icon) and prints it
//   app_window_probe tip-gone SECONDS          exit 0 once no tool tip shows
//   app_window_probe menu SECONDS              waits for a visible popup
//       menu and prints its rectangle
//   app_window_probe list CLASS                prints every top-level window
//       of the class, shown or not: title, GetWindowRect, and 1 when it
//       shows, else 0, tab-separated
//   app_window_probe windows FILE SECONDS      asks velwin_rec for the
//       records of its windows (tests/app/window_probe.h); exit 0 once
//       they are in FILE
//   app_window_probe fs-change mkdir|write|rename|delete PATH [ARG]
//       asks velwin_rec to make the change through its file-system layer
//       (tests/app/probe_changes.h); prints the answer (probe_channel.h),
//       exit 0 when it begins with "ok"
//   app_window_probe file-dialog file|browser PATH KIND MASK TITLE SECONDS
//       asks velwin_rec to open the file selection or the directory
//       browser as a browse button would; prints the answer (flag, path,
//       kind) once the chooser has closed, exit 0 then
//   app_window_probe search-result START FILES SECONDS
//       asks velwin_rec to open a search-result window on START with the
//       found files (paths inside its file system joined by ';'); prints
//       the answer once the window is built, exit 0 when it opened
//   app_window_probe shortcut PATH MODE SECONDS
//       asks velwin_rec to run a Create Shortcut Command on the path with
//       the mode; exit 0 once it started
//   app_window_probe command KIND PATH MODE SECONDS
//       asks velwin_rec to run a new Command of the kind on the path with
//       the mode; exit 0 once it started
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/app/probe_channel.h"

namespace {

constexpr DWORD kPollMs = 50;

bool WaitFor(const char* windowClass, const char* title, bool present, int seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        const bool found = FindWindowA(windowClass, title) != nullptr;
        if (found == present) return true;
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) return false;
        Sleep(kPollMs);
    }
}

BOOL CALLBACK PrintText(HWND child, LPARAM) {
    char text[512];
    if (GetWindowTextA(child, text, sizeof(text)) > 0) printf("%s\n", text);
    return TRUE;
}

int AnswerBox(const char* title, int seconds) {
    const char kDialogClass[] = "#32770";
    if (!WaitFor(kDialogClass, title, true, seconds)) return 1;
    HWND box = FindWindowA(kDialogClass, title);
    // The box exists before its texts are set; it shows itself once they are.
    const DWORD start = GetTickCount();
    while (box && !IsWindowVisible(box)) {
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) return 1;
        Sleep(kPollMs);
    }
    EnumChildWindows(box, PrintText, 0);
    fflush(stdout);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

int RunLine(const char* file) {
    FILE* in = fopen(file, "rb");
    if (!in) return 2;
    static char line[4096];
    const size_t length = fread(line, 1, sizeof(line) - 1, in);
    fclose(in);
    line[length] = 0;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 3;
    CloseHandle(process.hThread);
    DWORD code = 4;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

struct VisibleWindow {
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK TakeVisible(HWND window, LPARAM lParam) {
    auto* wanted = reinterpret_cast<VisibleWindow*>(lParam);
    char name[64];
    if (!IsWindowVisible(window) || !GetClassNameA(window, name, sizeof(name))) return TRUE;
    if (lstrcmpiA(name, wanted->windowClass) != 0) return TRUE;
    wanted->found = window;
    return FALSE;
}

HWND WaitForVisible(const char* windowClass, int seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        VisibleWindow wanted = {windowClass, nullptr};
        EnumWindows(TakeVisible, reinterpret_cast<LPARAM>(&wanted));
        if (wanted.found) return wanted.found;
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) return nullptr;
        Sleep(kPollMs);
    }
}

int WaitForAnswer(const char* windowClass, const char* title, int seconds) {
    if (!WaitFor(windowClass, title, true, seconds)) return 1;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(FindWindowA(windowClass, title), WM_NULL, 0, 0, SMTO_NORMAL,
                               static_cast<UINT>(seconds) * 1000u, &result) ? 0 : 1;
}

// Keys typed now reach the window: it is in front and its thread's focus is
// on it or one of its children.
int WaitForFocus(const char* windowClass, int seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND window = WaitForVisible(windowClass, seconds);
        if (window && GetForegroundWindow() == window) {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus &&
                (info.hwndFocus == window || IsChild(window, info.hwndFocus)))
                return 0;
        }
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) return 1;
        Sleep(kPollMs);
    }
}

// The tool tip shows itself before its text is set.
int PrintTip(int seconds) {
    const DWORD start = GetTickCount();
    char text[256] = {};
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000u) {
        HWND tip = WaitForVisible("tooltips_class32", seconds);
        // Another process's window: WM_GETTEXT carries the text across.
        if (tip && SendMessageA(tip, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text)) > 0) {
            printf("%s\n", text);
            return 0;
        }
        Sleep(kPollMs);
    }
    return 1;
}

int WaitTipGone(int seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        VisibleWindow wanted = {"tooltips_class32", nullptr};
        EnumWindows(TakeVisible, reinterpret_cast<LPARAM>(&wanted));
        if (!wanted.found) return 0;
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) return 1;
        Sleep(kPollMs);
    }
}

int PrintMenu(int seconds) {
    HWND menu = WaitForVisible("#32768", seconds);
    RECT rect = {};
    if (!menu || !GetWindowRect(menu, &rect)) return 1;
    printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

// A key pressed with Ctrl and Alt held, as the keyboard would: the system's
// hotkeys see it.
int PressWithCtrlAlt(BYTE key) {
    const BYTE keys[] = {VK_CONTROL, VK_MENU, key};
    INPUT inputs[6] = {};
    for (int i = 0; i < 3; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[5 - i].type = INPUT_KEYBOARD;
        inputs[5 - i].ki.wVk = keys[i];
        inputs[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    return SendInput(6, inputs, sizeof(INPUT)) == 6 ? 0 : 1;
}

constexpr int kFsChangeSeconds = 60;

BOOL CALLBACK PrintOfClass(HWND window, LPARAM lParam) {
    char name[64];
    if (!GetClassNameA(window, name, sizeof(name)) || lstrcmpiA(name, reinterpret_cast<const char*>(lParam)) != 0)
        return TRUE;
    char title[512] = {};
    GetWindowTextA(window, title, sizeof(title));
    RECT rect = {};
    GetWindowRect(window, &rect);
    printf("%s\t%ld\t%ld\t%ld\t%ld\t%d\n", title, rect.left, rect.top, rect.right, rect.bottom,
           IsWindowVisible(window) ? 1 : 0);
    return TRUE;
}

bool WaitForFile(const char* path, int seconds) {
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) return false;
        Sleep(kPollMs);
    }
    return true;
}

// Hands a request to velwin_rec's receiver and waits for its answer file.
// 0 once the answer is there.
int AskVelwinRec(WPARAM kind, const std::string& fields, const char* answerFile, int seconds) {
    if (!WaitFor(kProbeReceiverClass, nullptr, true, seconds)) {
        fprintf(stderr, "app_window_probe: velwin_rec's probe receiver never came\n");
        return 1;
    }
    // A stale answer would pass for this one.
    DeleteFileA(answerFile);
    const std::string text = fields.empty() ? answerFile : answerFile + std::string(1, kProbeFieldSeparator) + fields;
    const ATOM atom = GlobalAddAtomA(text.c_str());
    if (!atom) {
        fprintf(stderr, "app_window_probe: the request does not fit an atom: %s\n", text.c_str());
        return 1;
    }
    DWORD_PTR taken = 0;
    const bool sent = SendMessageTimeoutA(FindWindowA(kProbeReceiverClass, nullptr),
                                          RegisterWindowMessageA(kProbeMessageName), kind, atom, SMTO_NORMAL,
                                          static_cast<UINT>(seconds) * 1000u, &taken) != 0;
    GlobalDeleteAtom(atom);
    if (!sent || taken != static_cast<DWORD_PTR>(kProbeRequestTaken)) {
        fprintf(stderr, "app_window_probe: velwin_rec did not take the request %s\n", text.c_str());
        return 1;
    }
    if (!WaitForFile(answerFile, seconds)) {
        fprintf(stderr, "app_window_probe: no answer in %s\n", answerFile);
        return 1;
    }
    return 0;
}

// Reads the answer file, prints it and deletes it.
bool TakeAnswer(const std::string& answerFile, std::string* answer) {
    FILE* in = fopen(answerFile.c_str(), "rb");
    if (!in) return false;
    char block[4096];
    for (size_t read; (read = fread(block, 1, sizeof(block), in)) > 0;) answer->append(block, read);
    fclose(in);
    DeleteFileA(answerFile.c_str());
    printf("%s", answer->c_str());
    return true;
}

// Asks velwin_rec for a request whose answer goes to a file of the
// temporary folder named after the request and this process; true with the
// answer once it is there.
bool AskForAnswer(int kind, const char* name, const std::string& fields, int seconds, std::string* answer) {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    if (length == 0 || length >= sizeof(folder)) return false;
    const std::string answerFile = std::string(folder) + "velwin-" + name + "-" +
                                   std::to_string(GetCurrentProcessId()) + ".txt";
    if (AskVelwinRec(kind, fields, answerFile.c_str(), seconds) != 0) return false;
    return TakeAnswer(answerFile, answer);
}

int AskForChange(int argc, char** argv) {
    const std::string fields = std::string(argv[2]) + kProbeFieldSeparator + argv[3] + kProbeFieldSeparator +
                               (argc == 5 ? argv[4] : "");
    std::string answer;
    if (!AskForAnswer(kProbeFsChange, "probe", fields, kFsChangeSeconds, &answer)) return 1;
    return answer.compare(0, 3, "ok\n") == 0 ? 0 : 1;
}

// The answer comes once the user has closed the chooser.
int AskForFileDialog(char** argv) {
    std::string fields;
    for (int i = 2; i <= 6; ++i) fields += (i > 2 ? std::string(1, kProbeFieldSeparator) : std::string()) + argv[i];
    std::string answer;
    return AskForAnswer(kProbeFileDialog, "dialog", fields, atoi(argv[7]), &answer) ? 0 : 1;
}

// The answer comes once the window is built (or failed).
int AskForSearchResult(char** argv) {
    const std::string fields = std::string(argv[2]) + kProbeFieldSeparator + argv[3];
    std::string answer;
    if (!AskForAnswer(kProbeSearchResult, "search", fields, atoi(argv[4]), &answer)) return 1;
    return answer.compare(0, 7, "opened\n") == 0 ? 0 : 1;
}

// The answer comes once the Command has started.
int AskForShortcut(char** argv) {
    const std::string fields = std::string(argv[2]) + kProbeFieldSeparator + argv[3];
    std::string answer;
    if (!AskForAnswer(kProbeShortcutCommand, "shortcut", fields, atoi(argv[4]), &answer)) return 1;
    return answer.compare(0, 7, "started") == 0 ? 0 : 1;
}

// The answer comes once the Command has started.
int AskForCommand(char** argv) {
    const std::string fields =
        std::string(argv[2]) + kProbeFieldSeparator + argv[3] + kProbeFieldSeparator + argv[4];
    std::string answer;
    if (!AskForAnswer(kProbeCommand, "command", fields, atoi(argv[5]), &answer)) return 1;
    return answer.compare(0, 7, "started") == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "taskbar") == 0) {
        HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
        RECT rect = {};
        if (!taskbar || !GetWindowRect(taskbar, &rect)) return 1;
        printf("%ld %ld %ld %ld %d\n", rect.left, rect.top, rect.right, rect.bottom, IsWindowVisible(taskbar) ? 1 : 0);
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "answer-box") == 0) return AnswerBox(argv[2], atoi(argv[3]));
    if (argc == 3 && strcmp(argv[1], "run-line") == 0) return RunLine(argv[2]);
    if (argc == 5 && strcmp(argv[1], "wait") == 0) return WaitFor(argv[2], argv[3], true, atoi(argv[4])) ? 0 : 1;
    if (argc == 5 && strcmp(argv[1], "gone") == 0) return WaitFor(argv[2], argv[3], false, atoi(argv[4])) ? 0 : 1;
    if (argc == 5 && strcmp(argv[1], "answers") == 0) return WaitForAnswer(argv[2], argv[3], atoi(argv[4]));
    if (argc == 4 && strcmp(argv[1], "focused") == 0) return WaitForFocus(argv[2], atoi(argv[3]));
    if (argc == 3 && strcmp(argv[1], "tip") == 0) return PrintTip(atoi(argv[2]));
    if (argc == 3 && strcmp(argv[1], "tip-gone") == 0) return WaitTipGone(atoi(argv[2]));
    if (argc == 3 && strcmp(argv[1], "menu") == 0) return PrintMenu(atoi(argv[2]));
    if (argc == 3 && strcmp(argv[1], "list") == 0) return EnumWindows(PrintOfClass, reinterpret_cast<LPARAM>(argv[2])) ? 0 : 1;
    if (argc == 4 && strcmp(argv[1], "windows") == 0) return AskVelwinRec(kProbeWindows, "", argv[2], atoi(argv[3]));
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "fs-change") == 0) return AskForChange(argc, argv);
    if (argc == 8 && strcmp(argv[1], "file-dialog") == 0) return AskForFileDialog(argv);
    if (argc == 5 && strcmp(argv[1], "search-result") == 0) return AskForSearchResult(argv);
    if (argc == 5 && strcmp(argv[1], "shortcut") == 0) return AskForShortcut(argv);
    if (argc == 6 && strcmp(argv[1], "command") == 0) return AskForCommand(argv);
    if (argc == 3 && strcmp(argv[1], "ctrl-alt-key") == 0) return PressWithCtrlAlt(static_cast<BYTE>(strtoul(argv[2], nullptr, 0)));
    if (argc == 3 && strcmp(argv[1], "key") == 0) {
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = inputs[1].ki.wVk = static_cast<WORD>(strtoul(argv[2], nullptr, 0));
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        return SendInput(2, inputs, sizeof(INPUT)) == 2 ? 0 : 1;
    }
    if ((argc == 6 || argc == 7) && strcmp(argv[1], "post") == 0) {
        HWND window = FindWindowA(argv[2], argv[3]);
        if (!window) return 1;
        const UINT message = static_cast<UINT>(strtoul(argv[4], nullptr, 0));
        const WPARAM first = argc == 7 ? static_cast<WPARAM>(strtoul(argv[6], nullptr, 0)) : 0;
        return PostMessageA(window, message, first, static_cast<LPARAM>(strtol(argv[5], nullptr, 0))) ? 0 : 1;
    }
    fprintf(stderr, "usage: app_window_probe wait|gone|post|key|taskbar|answer-box|run-line|tip|menu|windows|fs-change|file-dialog|search-result|shortcut|command ...\n");
    return 2;
}
