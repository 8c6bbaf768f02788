/*
 * Runs a modeless dialog as if it were modal: the owner is disabled, a search of the current drive
 * fills the list, and a message loop then runs until the dialog is closed. All parts share one
 * ListState on the stack of ShowHelpFileList, which the dialog procedure reaches through DWLP_USER
 * and the search through its context pointer. The dialog's handlers only change flags in it, and
 * the window is destroyed in one place, after the search and the loop have ended.
 */
#include "corvex/program/help_file_list.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "corvex/program/converter_texts.h"
#include "corvex/program/help_file_search.h"
#include "corvex/program/help_list_ids.h"
#include "corvex/program/help_probe.h"

namespace {

// The drive's root: the first three characters of the current directory.
constexpr int kRootLength = 3;
// Where the copyright and the path columns start, in dialog units.
constexpr int kTabStops[] = {120, 200};
// Room for two columns of 256 bytes, a path and the two tabs between them.
constexpr int kLineCapacity = 2 * 256 + MAX_PATH + 2;

struct ListState {
    HWND dialog;
    // Cleared by OK, a double click, Cancel or WM_QUIT. It ends the search as well as the message
    // loop.
    bool open;
    bool chosen;
    // The caller's buffer, written only when chosen is set.
    char* fileName;
};

HWND Lines(const ListState& state) {
    return GetDlgItem(state.dialog, CORVEX_CONTROL_HELP_LINES);
}

// The path of the selected line: the text after its last tab.
bool SelectedPath(const ListState& state, char* path) {
    HWND lines = Lines(state);
    LRESULT selected = SendMessageA(lines, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return false;
    LRESULT length = SendMessageA(lines, LB_GETTEXTLEN, selected, 0);
    // LB_GETTEXT takes no buffer size, so the length has to be checked first. It does not count
    // the NUL, hence the >=.
    if (length == LB_ERR || length >= kLineCapacity) return false;
    char line[kLineCapacity];
    SendMessageA(lines, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(line));
    // Searching from the end finds the path even if a title holds a tab, since Windows file names
    // cannot contain one.
    const char* tab = strrchr(line, '\t');
    lstrcpynA(path, tab ? tab + 1 : line, MAX_PATH);
    return path[0] != '\0';
}

// Closes the dialog even when no line is selected. In that case chosen stays false and the
// caller's buffer is left alone.
void Choose(ListState* state) {
    char path[MAX_PATH];
    if (SelectedPath(*state, path)) {
        lstrcpynA(state->fileName, path, MAX_PATH);
        state->chosen = true;
    }
    state->open = false;
}

void View(const ListState& state) {
    char path[MAX_PATH];
    if (SelectedPath(state, path)) ShellExecuteA(state.dialog, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
}

void Prepare(HWND dialog) {
    HWND lines = GetDlgItem(dialog, CORVEX_CONTROL_HELP_LINES);
    SendMessageA(lines, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
    SendMessageA(lines, LB_SETTABSTOPS, sizeof kTabStops / sizeof kTabStops[0],
                 reinterpret_cast<LPARAM>(kTabStops));
}

INT_PTR CALLBACK ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* state = reinterpret_cast<ListState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Prepare(dialog);
        return TRUE;
    case WM_COMMAND:
        // Messages can arrive before WM_INITDIALOG has stored the state.
        if (!state) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            Choose(state);
            return TRUE;
        case IDCANCEL:
            // The window must not be destroyed here, because this can run from inside the search,
            // which goes on using the dialog until its callback returns.
            state->open = false;
            return TRUE;
        case CORVEX_CONTROL_HELP_VIEW:
            View(*state);
            return TRUE;
        case CORVEX_CONTROL_HELP_LINES:
            if (HIWORD(wParam) == LBN_DBLCLK) Choose(state);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void AddHelpFile(void* context, const char* path) {
    ListState* state = static_cast<ListState*>(context);
    SystemTexts texts;
    if (!ProbeHelpFileTexts(path, &texts)) return;
    char line[kLineCapacity];
    snprintf(line, sizeof line, "%s\t%s\t%s", texts.hasTitle ? texts.title : path,
             texts.hasCopyright ? texts.copyright : "", path);
    SendMessageA(Lines(*state), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
}

void ShowFinished(void* context, const char* directory) {
    SetDlgItemTextA(static_cast<ListState*>(context)->dialog, CORVEX_CONTROL_HELP_DIRECTORY, directory);
}

// Handles one message of the queue; a WM_QUIT is put back for the
// program's own loop and ends the dialog.
void HandleOneMessage(ListState* state, MSG* message) {
    if (message->message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message->wParam));
        state->open = false;
        return;
    }
    // Gives the dialog its keyboard handling, such as Tab, Enter as OK and Esc as Cancel, which a
    // modeless dialog gets only through this call.
    if (IsDialogMessageA(state->dialog, message)) return;
    TranslateMessage(message);
    DispatchMessageA(message);
}

// The search calls this after each entry. PeekMessageA does not wait, so an empty queue does not
// hold up the walk, and a cleared open flag stops it.
bool HandleWaitingMessage(void* context) {
    ListState* state = static_cast<ListState*>(context);
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) HandleOneMessage(state, &message);
    return state->open;
}

void SearchCurrentDrive(ListState* state) {
    char current[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    // When the buffer is too small the call returns the size it needs, which the second test
    // catches. A directory such as C:\HELP is then cut to C:\.
    if (length < kRootLength || length >= sizeof current) return;
    current[kRootLength] = '\0';
    HelpFileSearchCalls calls = {state, AddHelpFile, ShowFinished, HandleWaitingMessage};
    SearchHelpFiles(current, calls);
}

}  // namespace

bool ShowHelpFileList(HWND owner, char* fileName) {
    ListState state = {nullptr, true, false, fileName};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // WM_INITDIALOG runs inside this call, while state.dialog is still null, so Prepare is given
    // the window handle instead of the state.
    state.dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(LocalId(CORVEX_DIALOG_HELP_LIST)), owner, ListProc,
                                      reinterpret_cast<LPARAM>(&state));
    if (!state.dialog) return false;
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(state.dialog, SW_SHOW);
    SearchCurrentDrive(&state);
    MSG message;
    // If the dialog was already closed during the search, this loop does not run at all.
    while (state.open) {
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) message.message = WM_QUIT;
        HandleOneMessage(&state, &message);
    }
    // The owner comes back before the dialog goes, so it gets the activation.
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(state.dialog);
    return state.chosen;
}
