#include "corvex/program/progress_dialog.h"

#include <cstdio>

#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/progress_bar.h"
#include "corvex/program/shell_open.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/output_names.h"

namespace {

constexpr int kTitleCapacity = 512;
constexpr char kQuestionCaption[] = "CorVex";

struct ProgressState {
    ProgressSetup setup;
    HWND dialog;
    int lastPhase;
};

ProgressState g_progress = {};

void AskCancel(HWND dialog) {
    int answer = MessageBoxA(dialog, LoadText(CORVEX_TEXT_REALLY_CANCEL), kQuestionCaption,
                             MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES && g_progress.setup.cancelled) g_progress.setup.cancelled();
}

// Opens the RTF file the conversion wrote in the current directory: the
// input's name with its last extension replaced (View is offered only when
// the output is one file).
void ViewOutput(HWND dialog) {
    OutputNames names;
    MakeOutputNames(g_progress.setup.inputPath, false, (g_progress.setup.options & kOptionForPrint) != 0, &names);
    char rtf[kMaxOutputName];
    RtfFileName(names, false, 1, rtf, sizeof rtf);
    char path[MAX_PATH];
    DWORD length = GetFullPathNameA(rtf, sizeof path, path, nullptr);
    if (length && length < sizeof path) OpenWithShell(dialog, path, nullptr);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) AskCancel(dialog);
        if (LOWORD(wParam) == CORVEX_CONTROL_VIEW) ViewOutput(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

void AppendInputToTitle(HWND dialog) {
    char title[kTitleCapacity];
    int length = GetWindowTextA(dialog, title, sizeof title);
    snprintf(title + length, sizeof title - length, "%s", g_progress.setup.inputPath);
    SetWindowTextA(dialog, title);
}

bool CreateDialogOnce() {
    if (g_progress.dialog) return true;
    if (!(g_progress.setup.options & kOptionProgress)) return false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterProgressBarClass(instance)) return false;
    g_progress.dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(LocalId(CORVEX_DIALOG_PROGRESS)), nullptr,
                                           DialogProc, 0);
    if (!g_progress.dialog) return false;
    AppendInputToTitle(g_progress.dialog);
    ShowWindow(g_progress.dialog, SW_SHOW);
    return true;
}

void DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (g_progress.dialog && IsDialogMessageA(g_progress.dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

void BeginProgress(const ProgressSetup& setup) {
    g_progress.setup = setup;
    g_progress.lastPhase = 0;
}

void ShowProgress(int percent, int phaseTextId) {
    if (!CreateDialogOnce()) return;
    if (phaseTextId != g_progress.lastPhase) {
        SetDlgItemTextA(g_progress.dialog, CORVEX_CONTROL_PHASE, LoadText(phaseTextId));
        g_progress.lastPhase = phaseTextId;
    }
    if (percent != 0) SendDlgItemMessageA(g_progress.dialog, CORVEX_CONTROL_BAR, kBarSetPosition, percent, 0);
    DispatchWaitingMessages();
}

void AddProgressWarning(const char* text) {
    if (!g_progress.dialog) return;
    SendDlgItemMessageA(g_progress.dialog, CORVEX_CONTROL_WARNINGS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

HWND ProgressWindow() {
    return g_progress.dialog;
}

void EndProgress() {
    if (g_progress.dialog) DestroyWindow(g_progress.dialog);
    g_progress.dialog = nullptr;
}
