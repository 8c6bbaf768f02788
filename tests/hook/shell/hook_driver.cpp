// Plays Velwin's side of the shell-hook library for the host checks: it
// binds VELWIN32.DLL as Velwin does and hands the taskbar the requests the
// check asks for, one command per line on its standard input. Every answer
// goes to the log file as "= N TEXT" (N the command's number); what happens
// meanwhile as "! TEXT" (a DesktopDropMessage, a call on the dragged data
// object, a mouse message of its tray icon). The main thread keeps taking
// messages all the time: a drag calls the data object back on it.
//
//   hook_driver LOG
//
// Commands (N first, then):
//   menu CSIDL VERB HEX        InvokeMenuCommand with the item bytes in hex
//   post-menu CSIDL VERB HEX   the same request built and posted by hand,
//                              without the library
//   drag KIND MODE PATHS       a recording data object of the paths ('|'
//                              between them), marshalled for another
//                              process, then ShellDoDragDrop: "posted 1|0"
//   drag-empty                 ShellDoDragDrop with empty stream memory
//   register-target            a drop target of the driver's, logging as
//                              path_drop_target.h says, marshalled for
//                              another process (table-strong), then
//                              RegisterTaskbarDropTarget: "posted 1|0"
//   revoke-target              RevokeTaskbarDropTarget, then its marshal
//                              data released
//   capture VALUE              DesktopDragDrop to the driver's window
//   capture-holder             the class holding the taskbar thread's capture
//   taskbar-rect               the taskbar's rectangle on the screen
//   answers                    whether the taskbar answers a sent message
//   hostile NAME               posts a hostile request (hostile_requests.cpp)
//   handles-open               checks the hostile non-section handles
//   tray                       puts up the driver's tray icon (magenta)
//   windows PREFIX             the visible windows titled PREFIX...
//   buttons PREFIX             the push buttons of such a window
//   front-taskbar              brings the taskbar to the foreground
//   foreground                 the class of the foreground window
//   z-order                    the visible top-level windows from the top
//   popups                     the number of popup menus showing
//   sync                       answers once everything before it is done
//   quit                       RemoveShellHook and end (also at end of input)
#include <ole2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hook/velwin32_import.h"
#include "tests/hook/shell/driver_log.h"
#include "tests/hook/shell/hostile_requests.h"
#include "tests/hook/shell/path_drop_target.h"
#include "tests/hook/shell/recording_data_object.h"
#include "tests/hook/shell/split_text.h"
#include "tests/hook/shell/taskbar_windows.h"
#include "ui/startup/shell_hook_library.h"

namespace {

constexpr UINT kCommandMessage = WM_APP + 1;
constexpr UINT kInputEndedMessage = WM_APP + 2;
constexpr UINT kTrayMessage = WM_APP + 3;
constexpr UINT kDesktopDropMessage = 0x508;
constexpr UINT kTrayIconId = 1;
constexpr int kCursorCount = 12;
constexpr UINT kAnswerMs = 5000;
const char kWindowClass[] = "VelHookDriver";

HWND g_window = nullptr;
std::string g_scratchFile;
HCURSOR g_cursors[kCursorCount];

struct Command {
    std::string number;
    std::string verb;
    std::string rest;  // everything behind the verb
};

Command ParseCommand(const std::string& line) {
    Command command;
    const size_t first = line.find(' ');
    command.number = line.substr(0, first);
    if (first == std::string::npos) return command;
    const size_t second = line.find(' ', first + 1);
    command.verb = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos) command.rest = line.substr(second + 1);
    return command;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

struct MenuArguments {
    int32_t csidl;
    std::string verb;
    std::string items;
};

bool ParseMenuArguments(const std::string& rest, MenuArguments* out) {
    const std::vector<std::string> parts = SplitText(rest, ' ');
    if (parts.size() != 3) return false;
    out->csidl = atoi(parts[0].c_str());
    out->verb = parts[1];
    out->items = FromHex(parts[2]);
    return true;
}

// A menu request as the library lays it out, posted without the library.
bool PostMenuByHand(const MenuArguments& menu) {
    TaskbarTarget target;
    if (!FindTaskbarTarget(&target)) return false;
    const std::string body = std::string(reinterpret_cast<const char*>(&menu.csidl), 4) + menu.verb +
                             std::string(1, '\0') + menu.items;
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(body.size()), nullptr);
    bool posted = false;
    if (section) {
        void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, body.size());
        HANDLE remote = nullptr;
        if (view) {
            memcpy(view, body.data(), body.size());
            UnmapViewOfFile(view);
            if (DuplicateHandle(GetCurrentProcess(), section, target.process, &remote, 0, FALSE,
                                DUPLICATE_SAME_ACCESS)) {
                const WPARAM size = static_cast<WPARAM>(-static_cast<INT_PTR>(body.size()));
                posted = PostMessageA(target.window, target.message, size, reinterpret_cast<LPARAM>(remote)) != FALSE;
            }
        }
        CloseHandle(section);
    }
    CloseHandle(target.process);
    return posted;
}

// Marshals a recording data object of the paths for another process into a
// stream on global memory, as Velwin's drag start does, and asks for the
// drag; on 0 the marshalled reference is released here.
int32_t StartDrag(int32_t kind, int32_t mode, const std::vector<std::string>& paths) {
    IDataObject* data = NewRecordingDataObject(paths);
    IStream* stream = nullptr;
    int32_t posted = 0;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, FALSE, &stream))) {
        HGLOBAL memory = nullptr;
        if (SUCCEEDED(CoMarshalInterface(stream, IID_IDataObject, data, MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL)) &&
            SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
            posted = g_ShellHookLibrary.shellDoDragDrop(memory, g_cursors, kind, mode);
            if (!posted) {
                LARGE_INTEGER start = {};
                stream->Seek(start, STREAM_SEEK_SET, nullptr);
                CoReleaseMarshalData(stream);
            }
        }
        stream->Release();
        if (memory) GlobalFree(memory);
    }
    data->Release();
    return posted;
}

// The driver's drop target, marshalled for the taskbar's process and kept in
// the marshal table until it is revoked, as Velwin's taskbar target is.
PathDropTarget g_taskbarTarget;
IStream* g_taskbarTargetStream = nullptr;

int32_t RegisterTargetOnTaskbar() {
    IStream* stream = nullptr;
    HGLOBAL memory = nullptr;
    if (g_taskbarTargetStream || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return 0;
    int32_t posted = 0;
    if (SUCCEEDED(CoMarshalInterface(stream, IID_IDropTarget, &g_taskbarTarget, MSHCTX_LOCAL, nullptr,
                                     MSHLFLAGS_TABLESTRONG)) &&
        SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
        posted = g_ShellHookLibrary.registerTaskbarDropTarget(memory);
        if (posted) {
            g_taskbarTargetStream = stream;
            return posted;
        }
        LARGE_INTEGER start = {};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        CoReleaseMarshalData(stream);
    }
    stream->Release();
    return posted;
}

void RevokeTargetOnTaskbar() {
    g_ShellHookLibrary.revokeTaskbarDropTarget();
    if (!g_taskbarTargetStream) return;
    LARGE_INTEGER start = {};
    g_taskbarTargetStream->Seek(start, STREAM_SEEK_SET, nullptr);
    CoReleaseMarshalData(g_taskbarTargetStream);
    g_taskbarTargetStream->Release();
    g_taskbarTargetStream = nullptr;
}

int32_t StartEmptyDrag() {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    const int32_t posted = g_ShellHookLibrary.shellDoDragDrop(memory, g_cursors, 0, -3);
    GlobalFree(memory);
    return posted;
}

// A 16-pixel icon of one colour, easy to find in a screenshot.
HICON MakeSolidIcon(COLORREF colour) {
    constexpr int kSize = 16;
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, kSize, kSize);
    HDC paint = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(paint, picture);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, kSize, kSize};
    FillRect(paint, &all, brush);
    DeleteObject(brush);
    SelectObject(paint, old);
    DeleteDC(paint);
    ReleaseDC(nullptr, screen);
    std::vector<BYTE> maskBits(kSize * kSize / 8, 0);
    HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, maskBits.data());
    ICONINFO info = {TRUE, 0, 0, mask, picture};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(picture);
    return icon;
}

bool AddTrayIcon() {
    NOTIFYICONDATAA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = g_window;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = MakeSolidIcon(RGB(255, 0, 255));
    strcpy(data.szTip, "Hook driver");
    return Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

void RemoveTrayIcon() {
    NOTIFYICONDATAA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = g_window;
    data.uID = kTrayIconId;
    Shell_NotifyIconA(NIM_DELETE, &data);
}

void Answer(const Command& command, const std::string& text) {
    LogLine("= %s %s", command.number.c_str(), text.c_str());
}

void Answer(const Command& command, bool done) { Answer(command, std::string(done ? "1" : "0")); }

HWND Taskbar() { return FindWindowA("Shell_TrayWnd", nullptr); }

void RunHostile(const Command& command) {
    TaskbarTarget target;
    if (!FindTaskbarTarget(&target)) return Answer(command, false);
    Answer(command, PostHostileRequest(target, command.rest.c_str(), g_scratchFile.c_str()));
    CloseHandle(target.process);
}

void CheckHandlesOpen(const Command& command) {
    TaskbarTarget target;
    if (!FindTaskbarTarget(&target)) return Answer(command, false);
    CheckHostileHandlesOpen(target);
    CloseHandle(target.process);
    Answer(command, true);
}

void RunDrag(const Command& command) {
    // Kind and mode, then the paths, which may hold blanks.
    const size_t first = command.rest.find(' ');
    const size_t second = first == std::string::npos ? first : command.rest.find(' ', first + 1);
    if (second == std::string::npos) return Answer(command, false);
    const int32_t posted = StartDrag(atoi(command.rest.c_str()), atoi(command.rest.c_str() + first + 1),
                                     SplitText(command.rest.substr(second + 1), '|'));
    Answer(command, "posted " + std::to_string(posted));
}

// Runs one command; false when the driver is to end.
bool RunCommand(const Command& command) {
    const std::string& verb = command.verb;
    MenuArguments menu;
    if (verb == "menu" && ParseMenuArguments(command.rest, &menu)) {
        g_ShellHookLibrary.invokeMenuCommand(menu.csidl, menu.verb.c_str(), menu.items.data(),
                                             static_cast<int32_t>(menu.items.size()));
        Answer(command, true);
    } else if (verb == "post-menu" && ParseMenuArguments(command.rest, &menu)) {
        Answer(command, PostMenuByHand(menu));
    } else if (verb == "drag") {
        RunDrag(command);
    } else if (verb == "drag-empty") {
        Answer(command, "posted " + std::to_string(StartEmptyDrag()));
    } else if (verb == "register-target") {
        Answer(command, "posted " + std::to_string(RegisterTargetOnTaskbar()));
    } else if (verb == "revoke-target") {
        RevokeTargetOnTaskbar();
        Answer(command, true);
    } else if (verb == "capture") {
        g_ShellHookLibrary.desktopDragDrop(g_window, atoi(command.rest.c_str()), g_cursors, nullptr, 0);
        Answer(command, true);
    } else if (verb == "capture-holder") {
        Answer(command, CaptureHolderOfThreadOf(Taskbar()));
    } else if (verb == "taskbar-rect") {
        RECT rect = {};
        GetWindowRect(Taskbar(), &rect);
        char text[64];
        snprintf(text, sizeof(text), "%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
        Answer(command, std::string(text));
    } else if (verb == "answers") {
        Answer(command, WindowAnswers(Taskbar(), kAnswerMs));
    } else if (verb == "hostile") {
        RunHostile(command);
    } else if (verb == "handles-open") {
        CheckHandlesOpen(command);
    } else if (verb == "tray") {
        Answer(command, AddTrayIcon());
    } else if (verb == "windows") {
        Answer(command, DescribeWindowsTitled(command.rest.c_str()));
    } else if (verb == "buttons") {
        Answer(command, DescribeButtonsOf(command.rest.c_str()));
    } else if (verb == "front-taskbar") {
        Answer(command, SetForegroundWindow(Taskbar()) != FALSE);
    } else if (verb == "foreground") {
        char name[128] = "none";
        HWND front = GetForegroundWindow();
        if (front) GetClassNameA(front, name, sizeof(name));
        Answer(command, std::string(name));
    } else if (verb == "z-order") {
        Answer(command, DescribeVisibleWindowsInOrder());
    } else if (verb == "popups") {
        Answer(command, std::to_string(CountVisiblePopupMenus()));
    } else if (verb == "sync") {
        Answer(command, true);
    } else if (verb == "quit") {
        Answer(command, true);
        return false;
    } else {
        Answer(command, std::string("unknown"));
    }
    return true;
}

void LogTrayMouse(LPARAM mouseMessage) {
    if (mouseMessage == WM_MOUSEMOVE) return;
    LogLine("! tray 0x%lx", static_cast<unsigned long>(mouseMessage));
}

LRESULT CALLBACK DriverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kCommandMessage: {
            auto* line = reinterpret_cast<std::string*>(lParam);
            const bool goOn = RunCommand(ParseCommand(*line));
            delete line;
            if (!goOn) PostQuitMessage(0);
            return 0;
        }
        case kInputEndedMessage:
            PostQuitMessage(0);
            return 0;
        case kTrayMessage:
            LogTrayMouse(lParam);
            return 0;
        case kDesktopDropMessage:
            LogLine("! drop %d %d %ld", static_cast<int16_t>(wParam & 0xFFFF),
                    static_cast<int16_t>((wParam >> 16) & 0xFFFF), static_cast<long>(lParam));
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Reads the commands from standard input and hands each line to the main
// thread, which runs it between the messages it dispatches.
DWORD WINAPI ReadCommands(LPVOID) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending.erase(0, end + 1);
            if (!line.empty())
                PostMessageA(g_window, kCommandMessage, 0, reinterpret_cast<LPARAM>(new std::string(line)));
        }
    }
    PostMessageA(g_window, kInputEndedMessage, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !OpenDriverLog(argv[1])) return 2;
    g_scratchFile = std::string(argv[1]) + ".hostile";
    if (FAILED(OleInitialize(nullptr))) return 3;
    BindImportedShellHookLibrary();
    for (HCURSOR& cursor : g_cursors) cursor = LoadCursorA(nullptr, IDC_ARROW);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DriverWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    g_window = CreateWindowA(kWindowClass, "Hook driver", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    if (!g_window) return 4;
    HANDLE reader = CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr);
    LogLine("! ready %lu", GetCurrentProcessId());
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    RemoveTrayIcon();
    g_ShellHookLibrary.removeShellHook();
    LogLine("! ended");
    OleUninitialize();
    // The reader may still wait for input that never comes.
    if (reader) CloseHandle(reader);
    ExitProcess(0);
}
