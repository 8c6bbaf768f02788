// help_files_probe: opens CORVEX32's help file as the wizard's Help does,
// for help_files_check.py. It must lie beside CORVEX.HLP and CORVEXD.HLP.
//
//   help_files_probe english|german CUEFILE
// shows the help file's index (the help viewer starts), and once CUEFILE
// exists ends the viewer as closing the wizard does, and exits.
#include <windows.h>

#include <cstring>

#include "corvex/program/converter_help.h"

namespace {

constexpr int kExitUsage = 2;
constexpr UINT_PTR kCueTimer = 1;
constexpr UINT kCuePollMs = 50;

const char* g_cue = nullptr;
bool g_german = false;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && GetFileAttributesA(g_cue) != INVALID_FILE_ATTRIBUTES) {
        KillTimer(window, kCueTimer);
        EndConverterHelp(window, g_german);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "english") != 0 && strcmp(argv[1], "german") != 0)) return kExitUsage;
    g_german = strcmp(argv[1], "german") == 0;
    g_cue = argv[2];
    WNDCLASSA owner = {};
    owner.lpfnWndProc = OwnerProc;
    owner.hInstance = GetModuleHandleA(nullptr);
    owner.lpszClassName = "HelpFilesProbe";
    RegisterClassA(&owner);
    HWND window = CreateWindowA("HelpFilesProbe", "help files probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, owner.hInstance, nullptr);
    if (!window) return 1;
    ShowConverterHelp(window, g_german);
    // The cue is a host file: a timer looks for it while the loop runs.
    SetTimer(window, kCueTimer, kCuePollMs, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(window);
    return 0;
}
