/*
 * Shows a modeless dialog while a conversion runs on the same thread, and keeps it responsive by
 * handling messages inside ShowProgress. BeginProgress stores the setup, the first ShowProgress
 * creates the dialog if the options ask for one, and later calls update it. KeepProgressOpen can
 * then wait in a message loop of its own before EndProgress destroys the window. All of them share
 * g_progress, where a null dialog turns warnings, waiting and destruction into no-ops.
 */
#include "corvex/program/progress_dialog.h"

#include <shellapi.h>

#include <cstdio>

#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/progress_bar.h"
#include "corvex/writer/convert_help.h"

namespace {

constexpr int kTitleCapacity = 512;
constexpr char kQuestionCaption[] = "CorVex";

struct ProgressState {
    ProgressSetup setup;
    HWND dialog;
    int lastPhase;
    bool kept;         // the conversion has ended, the dialog waits for the user
    bool closed;       // the user closed the kept dialog
    char viewable[MAX_PATH];
};

ProgressState g_progress = {};

void AskCancel(HWND dialog) {
    int answer = MessageBoxA(dialog, LoadText(CORVEX_TEXT_REALLY_CANCEL), kQuestionCaption,
                             MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES && g_progress.setup.cancelled) g_progress.setup.cancelled();
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // The dialog has two stages. While the conversion runs, Cancel asks for confirmation; once
        // the dialog is kept, IDOK and IDCANCEL both close it, because Escape still sends IDCANCEL
        // after the button has taken the id IDOK.
        if (g_progress.kept) {
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                g_progress.closed = true;
                // A command sent from another thread is handled inside the
                // wait for messages: a posted one makes the loop look again.
                PostMessageA(dialog, WM_NULL, 0, 0);
            }
            if (LOWORD(wParam) == CORVEX_CONTROL_VIEW && g_progress.viewable[0])
                ShellExecuteA(dialog, nullptr, g_progress.viewable, nullptr, nullptr, SW_SHOWNORMAL);
        } else if (LOWORD(wParam) == IDCANCEL) {
            AskCancel(dialog);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void AppendInputToTitle(HWND dialog) {
    char title[kTitleCapacity];
    int length = GetWindowTextA(dialog, title, sizeof title);
    // The length is at most 511 here, so there is room for at least the NUL; a path that does not
    // fit is cut.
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
        // IsDialogMessageA gives the dialog its Tab, Enter and Escape keys and dispatches what it
        // accepts, so such a message must not be dispatched a second time.
        if (g_progress.dialog && IsDialogMessageA(g_progress.dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

// The structure is copied but the inputPath string is not: it must live until the dialog has been
// created. Clearing lastPhase makes the next conversion's first phase set its text even if it is
// the phase shown last.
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

void KeepProgressOpen(const char* viewable) {
    HWND dialog = g_progress.dialog;
    if (!dialog) return;
    g_progress.kept = true;
    g_progress.closed = false;
    lstrcpynA(g_progress.viewable, viewable ? viewable : "", sizeof g_progress.viewable);
    // The button is fetched before its id changes, since IDCANCEL no longer finds it afterwards.
    HWND button = GetDlgItem(dialog, IDCANCEL);
    SetWindowLongPtrA(button, GWLP_ID, IDOK);
    SetWindowTextA(button, LoadText(CORVEX_TEXT_OK));
    SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EnableWindow(GetDlgItem(dialog, CORVEX_CONTROL_VIEW), viewable != nullptr);
    SetFocus(button);
    MSG message;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error; either ends the wait, as does the
    // destruction of the dialog.
    while (!g_progress.closed && IsWindow(dialog) && GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    g_progress.kept = false;
}

void EndProgress() {
    if (g_progress.dialog) DestroyWindow(g_progress.dialog);
    g_progress.dialog = nullptr;
}
