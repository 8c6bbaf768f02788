// windrive: drives a Win32 program the way a user would, for host checks
// under Wine. It starts the program, runs a script of steps against its
// dialogs (wait for a dialog by caption, set a control's text, press a
// button), answers every message box by the first unused rule that matches
// its title and text, records each box (title, text, default button), and
// exits with the program's exit code.
//
//   windrive [--hold] [--timeout SECONDS] SCRIPT LOG PROGRAM [ARGUMENTS...]
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   wait CAPTION            a visible dialog of the program with this caption
//   waitfor ID CAPTION      such a dialog that has a control ID
//   waitgone CAPTION        until no visible dialog of the program has it
//   set ID TEXT             sets the text of control ID of the current dialog
//   press ID                presses button ID of the current dialog
//   read ID                 writes "text<TAB>ID<TAB>TEXT" (the control's
//                           text in the current dialog) to the log
//   waittext ID TEXT        until control ID of the current dialog shows TEXT
//   lines ID                writes "line<TAB>ID<TAB>TEXT" for each line of
//                           list box ID of the current dialog
//   pick ID N               selects line N (from 0) of list box ID
//   dblclick ID N           selects line N and double-clicks it (the list
//                           box's notification to the dialog)
//   sleep MS
//   waitbox N               until N boxes have been answered in all
//   note TEXT               writes "note<TAB>TEXT" to the log at once
//   waitfile PATH           until the file PATH exists (a host check's cue)
//   hold                    opens the program's file for writing and keeps
//                           it open (Wine starts no program held so before)
//   answer BUTTON TITLE|TEXT   a box whose title is TITLE and whose text
//                           contains TEXT gets BUTTON (yes, no, cancel, ok);
//                           each rule answers one box
// LOG receives one line per box: "box<TAB>title<TAB>text<TAB>default id"
// (line breaks in the text as \n), and a last line "exit<TAB>code<TAB>time".
// A box that no rule answers is recorded as "unanswered", the program is
// ended and windrive exits with 98; a time-out ends it with 97.
// --hold keeps the program's file open for writing while it runs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitUnanswered = 98;
constexpr int kExitTimeout = 97;
constexpr int kExitUsage = 96;
constexpr int kMessageBoxStaticId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x0440;
constexpr int kLastStandardButton = 11;
constexpr DWORD kPollMs = 15;
constexpr UINT kSendTimeoutMs = 2000;

struct Step {
    std::string verb;
    int id = 0;
    std::string text;
};

struct Rule {
    int button = 0;
    std::string title;
    std::string text;
    bool used = false;
};

struct Found {
    DWORD process;
    const char* caption;
    int control;
    HWND result;
};

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') continue;
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// The window's text; false when the window did not answer in time.
bool TextOf(HWND window, std::string* text) {
    char buffer[4096];
    DWORD_PTR length = 0;
    text->clear();
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &length)) {
        return false;
    }
    buffer[length < sizeof buffer ? length : sizeof buffer - 1] = '\0';
    *text = buffer;
    return true;
}

std::string TextOf(HWND window) {
    std::string text;
    TextOf(window, &text);
    return text;
}

bool IsDialogOf(HWND window, DWORD process) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != process || !IsWindowVisible(window)) return false;
    char className[64];
    GetClassNameA(window, className, sizeof className);
    return std::strcmp(className, "#32770") == 0;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
    Found* found = reinterpret_cast<Found*>(parameter);
    if (!IsDialogOf(window, found->process)) return TRUE;
    if (found->caption != nullptr && TextOf(window) != found->caption) return TRUE;
    if (found->control != 0 && GetDlgItem(window, found->control) == nullptr) return TRUE;
    found->result = window;
    return FALSE;
}

HWND FindWindowOf(DWORD process, const char* caption, int control) {
    Found found = {process, caption, control, nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&found));
    return found.result;
}

int ButtonOf(const std::string& word) {
    if (word == "yes") return IDYES;
    if (word == "no") return IDNO;
    if (word == "cancel") return IDCANCEL;
    if (word == "ok") return IDOK;
    return 0;
}

bool ReadScript(const char* path, std::vector<Step>* steps, std::vector<Rule>* rules) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char line[8192];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        const size_t space = text.find(' ');
        const std::string verb = text.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : text.substr(space + 1);
        if (verb == "answer") {
            const size_t split = rest.find(' ');
            const size_t bar = rest.find('|');
            Rule rule;
            rule.button = ButtonOf(rest.substr(0, split));
            if (rule.button == 0 || split == std::string::npos || bar == std::string::npos) return false;
            rule.title = rest.substr(split + 1, bar - split - 1);
            rule.text = rest.substr(bar + 1);
            rules->push_back(rule);
            continue;
        }
        Step step;
        step.verb = verb;
        if (verb == "set" || verb == "press" || verb == "read" || verb == "waitfor" || verb == "sleep" ||
            verb == "waitbox" || verb == "waittext" || verb == "lines" || verb == "pick" || verb == "dblclick") {
            const size_t split = rest.find(' ');
            step.id = std::atoi(rest.substr(0, split).c_str());
            step.text = split == std::string::npos ? std::string() : rest.substr(split + 1);
        } else if (verb == "hold") {
        } else if (verb == "wait" || verb == "waitgone" || verb == "note" || verb == "waitfile") {
            step.text = rest;
        } else {
            return false;
        }
        steps->push_back(step);
    }
    std::fclose(file);
    return true;
}

// Unescapes \n in a rule's text so that rules can match line breaks.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

class Driver {
public:
    Driver(DWORD process, FILE* log, std::vector<Step> steps, std::vector<Rule> rules)
        : process_(process), log_(log), steps_(std::move(steps)), rules_(std::move(rules)) {}

    // One round: answers a waiting box or runs the next step. false when a
    // box found no rule.
    bool Poll() {
        HWND box = FindBox();
        if (box != nullptr) return AnswerBox(box);
        if (next_ < steps_.size()) RunStep(steps_[next_]);
        return true;
    }

private:
    // A message box holds its text (0xFFFF), its icon and buttons with the
    // standard ids only; the program's own dialogs have controls of their own.
    // A dialog being built or torn down may show only some of its
    // children: a box must have a standard button as well.
    struct BoxChildren {
        bool others = false;
        bool button = false;
    };

    static BOOL CALLBACK CheckBoxChild(HWND child, LPARAM parameter) {
        BoxChildren* children = reinterpret_cast<BoxChildren*>(parameter);
        const int id = GetDlgCtrlID(child);
        if (id >= IDOK && id <= kLastStandardButton) {
            children->button = true;
        } else if (id != kMessageBoxStaticId && id != kMessageBoxIconId) {
            children->others = true;
        }
        return TRUE;
    }

    static bool IsMessageBox(HWND window) {
        if (GetDlgItem(window, kMessageBoxStaticId) == nullptr) return false;
        BoxChildren children;
        EnumChildWindows(window, CheckBoxChild, reinterpret_cast<LPARAM>(&children));
        return children.button && !children.others;
    }

    HWND FindBox() {
        HWND window = nullptr;
        while ((window = FindWindowExA(nullptr, window, "#32770", nullptr)) != nullptr) {
            if (!IsDialogOf(window, process_) || !IsMessageBox(window)) continue;
            if (window == lastBox_ && IsWindow(window)) continue;
            return window;
        }
        return nullptr;
    }

    static BOOL CALLBACK FindDefaultButton(HWND child, LPARAM parameter) {
        if ((GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            *reinterpret_cast<int*>(parameter) = GetDlgCtrlID(child);
            return FALSE;
        }
        return TRUE;
    }

    // The button Enter presses: DM_GETDEFID's answer when that button is
    // drawn as the default, else the button that is (Wine answers IDOK for
    // boxes that have none).
    static int DefaultButtonOf(HWND box) {
        DWORD_PTR def = 0;
        SendMessageTimeoutA(box, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &def);
        const int asked = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
        HWND button = asked != 0 ? GetDlgItem(box, asked) : nullptr;
        if (button != nullptr && (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return asked;
        int drawn = 0;
        EnumChildWindows(box, FindDefaultButton, reinterpret_cast<LPARAM>(&drawn));
        return drawn != 0 ? drawn : asked;
    }

    bool AnswerBox(HWND box) {
        std::string title;
        // A box that does not answer yet (still being built) is read again
        // at the next round.
        if (!TextOf(box, &title)) return true;
        const std::string text = TextOf(GetDlgItem(box, kMessageBoxStaticId));
        const int defaultId = DefaultButtonOf(box);
        std::fprintf(log_, "box\t%s\t%s\t%d\n", Escape(title).c_str(), Escape(text).c_str(), defaultId);
        std::fflush(log_);
        lastBox_ = box;
        for (Rule& rule : rules_) {
            if (rule.used || rule.title != title || text.find(Unescape(rule.text)) == std::string::npos) continue;
            rule.used = true;
            ++answered_;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(rule.button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, rule.button)));
            return true;
        }
        std::fprintf(log_, "unanswered\t%s\t%s\n", Escape(title).c_str(), Escape(text).c_str());
        return false;
    }

    void RunStep(const Step& step) {
        if (step.verb == "wait" || step.verb == "waitfor") {
            HWND dialog = FindWindowOf(process_, step.text.c_str(), step.verb == "waitfor" ? step.id : 0);
            if (dialog == nullptr) return;
            dialog_ = dialog;
        } else if (step.verb == "waitgone") {
            if (FindWindowOf(process_, step.text.c_str(), 0) != nullptr) return;
        } else if (step.verb == "read") {
            std::fprintf(log_, "text\t%d\t%s\n", step.id, Escape(TextOf(GetDlgItem(dialog_, step.id))).c_str());
            std::fflush(log_);
        } else if (step.verb == "waittext") {
            if (TextOf(GetDlgItem(dialog_, step.id)) != step.text) return;
        } else if (step.verb == "lines") {
            WriteLines(GetDlgItem(dialog_, step.id), step.id);
        } else if (step.verb == "pick" || step.verb == "dblclick") {
            HWND list = GetDlgItem(dialog_, step.id);
            SendMessageTimeoutA(list, LB_SETCURSEL, std::atoi(step.text.c_str()), 0, SMTO_ABORTIFHUNG,
                                kSendTimeoutMs, nullptr);
            if (step.verb == "dblclick")
                PostMessageA(dialog_, WM_COMMAND, MAKEWPARAM(step.id, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
        } else if (step.verb == "set") {
            SendMessageTimeoutA(GetDlgItem(dialog_, step.id), WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>(step.text.c_str()), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                                nullptr);
        } else if (step.verb == "press") {
            PostMessageA(dialog_, WM_COMMAND, MAKEWPARAM(step.id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog_, step.id)));
        } else if (step.verb == "note") {
            std::fprintf(log_, "note\t%s\n", step.text.c_str());
            std::fflush(log_);
        } else if (step.verb == "waitfile") {
            if (GetFileAttributesA(step.text.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        } else if (step.verb == "hold") {
            held_ = CreateFileA(program_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            std::fprintf(log_, "held\t%s\n", held_ == INVALID_HANDLE_VALUE ? "failed" : "open");
        } else if (step.verb == "waitbox") {
            if (answered_ < step.id) return;
        } else if (step.verb == "sleep") {
            Sleep(static_cast<DWORD>(step.id));
        }
        ++next_;
    }

    // Wine hands a list box's text to another process only as wide
    // characters: the lines are read so and written in the ANSI code page.
    void WriteLines(HWND list, int id) {
        DWORD_PTR count = 0;
        SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count);
        for (DWORD_PTR line = 0; line < count; ++line) {
            wchar_t wide[4096];
            DWORD_PTR length = 0;
            SendMessageTimeoutW(list, LB_GETTEXTLEN, line, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
            if (length >= sizeof wide / sizeof wide[0]) continue;
            SendMessageTimeoutW(list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG,
                                kSendTimeoutMs, &length);
            wide[length < sizeof wide / sizeof wide[0] ? length : 0] = L'\0';
            char text[4 * 4096];
            if (WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr) == 0) text[0] = '\0';
            std::fprintf(log_, "line\t%d\t%s\n", id, Escape(text).c_str());
        }
        std::fflush(log_);
    }

    DWORD process_;
    FILE* log_;
    std::vector<Step> steps_;
    std::vector<Rule> rules_;
    size_t next_ = 0;
    HWND dialog_ = nullptr;
    HWND lastBox_ = nullptr;
    int answered_ = 0;

public:
    std::string program_;
    HANDLE held_ = INVALID_HANDLE_VALUE;
};

std::string CommandLineOf(int argc, char** argv, int first) {
    std::string line;
    for (int i = first; i < argc; ++i) {
        if (!line.empty()) line += ' ';
        line += '"';
        line += argv[i];
        line += '"';
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool hold = false;
    DWORD timeoutMs = 60000;
    while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
        if (std::strcmp(argv[first], "--hold") == 0) {
            hold = true;
            ++first;
        } else if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
            timeoutMs = static_cast<DWORD>(std::atoi(argv[first + 1])) * 1000;
            first += 2;
        } else {
            break;
        }
    }
    if (argc - first < 3) {
        std::fprintf(stderr, "usage: windrive [--hold] [--timeout S] SCRIPT LOG PROGRAM [ARGUMENTS...]\n");
        return kExitUsage;
    }
    std::vector<Step> steps;
    std::vector<Rule> rules;
    if (!ReadScript(argv[first], &steps, &rules)) {
        std::fprintf(stderr, "windrive: cannot read the script %s\n", argv[first]);
        return kExitUsage;
    }
    FILE* log = std::fopen(argv[first + 1], "wb");
    if (log == nullptr) {
        std::fprintf(stderr, "windrive: cannot write the log %s: error %lu\n", argv[first + 1], GetLastError());
        return kExitUsage;
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (hold) {
        held = CreateFileA(argv[first + 2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    std::string command = CommandLineOf(argc, argv, first + 2);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::fprintf(log, "start-failed\t%lu\n", GetLastError());
        std::fclose(log);
        return kExitUsage;
    }
    Driver driver(info.dwProcessId, log, steps, rules);
    driver.program_ = argv[first + 2];
    const DWORD start = GetTickCount();
    int result = -1;
    for (;;) {
        if (WaitForSingleObject(info.hProcess, kPollMs) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(info.hProcess, &code);
            result = static_cast<int>(code);
            break;
        }
        if (!driver.Poll()) {
            TerminateProcess(info.hProcess, kExitUnanswered);
            result = kExitUnanswered;
            break;
        }
        if (GetTickCount() - start > timeoutMs) {
            std::fprintf(log, "timeout\n");
            TerminateProcess(info.hProcess, kExitTimeout);
            result = kExitTimeout;
            break;
        }
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (driver.held_ != INVALID_HANDLE_VALUE) CloseHandle(driver.held_);
    std::fprintf(log, "exit\t%d\t%lu ms\n", result, GetTickCount() - start);
    std::fclose(log);
    return result;
}
