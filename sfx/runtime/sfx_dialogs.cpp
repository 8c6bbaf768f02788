#include "sfx/runtime/sfx_dialogs.h"

#include <commctrl.h>
#include <shlobj.h>

#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"

namespace {

constexpr char kPathSeparator = '\\';
constexpr char kExtensionDot = '.';
constexpr DWORD kProgressIntervalMs = 50;

void CentreOn(HWND dialog, const RECT& area) {
    RECT own;
    GetWindowRect(dialog, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void ShowTargetInEdit(HWND dialog) {
    SetDlgItemTextA(dialog, SFX_CONTROL_TARGET_EDIT, g_Sfx->targetDir);
}

bool AskShellForFolder(HWND owner, char* path) {
    char title[64];
    char displayName[kSfxPathBytes];
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = SfxLoadText(SFX_TEXT_BROWSE_TITLE, title, sizeof title);
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    if (list == nullptr) return false;
    // A folder the shell cannot name as a path (one too long for it) was
    // still chosen: the empty answer makes it a refused path.
    if (!SHGetPathFromIDListA(list, path)) path[0] = '\0';
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
        allocator->Free(list);
        allocator->Release();
    }
    return true;
}

INT_PTR CALLBACK TargetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageA(dialog, SFX_CONTROL_TARGET_EDIT, EM_LIMITTEXT, kSfxPathMaxLength, 0);
        // A current directory that leaves no room for '\' and the NUL (or
        // whose length is the size it would need) is no proposal.
        const DWORD length = GetCurrentDirectoryA(kSfxPathBytes, g_Sfx->targetDir);
        if (length == 0 || length + 2 > static_cast<DWORD>(kSfxPathBytes)) g_Sfx->targetDir[0] = '\0';
        g_Sfx->targetLen = SfxStrLen(g_Sfx->targetDir);
        SfxTargetFromExeName();
        ShowTargetInEdit(dialog);
        RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        CentreOn(dialog, screen);
        return TRUE;
    }
    if (message != WM_COMMAND || wParam > 0xFFFF) return FALSE;
    switch (LOWORD(wParam)) {
    case SFX_CONTROL_CANCEL:
    case IDCANCEL:
        g_Sfx->stop = 1;
        PostQuitMessage(0);
        return TRUE;
    case SFX_CONTROL_EXTRACT:
    case IDOK:
        PostQuitMessage(0);
        return TRUE;
    case SFX_CONTROL_BROWSE:
        SfxBrowseForTarget(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageA(dialog, SFX_CONTROL_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, kSfxProgressRange));
        RECT area;
        if (g_Sfx->targetDialog != nullptr && GetWindowRect(g_Sfx->targetDialog, &area)) CentreOn(dialog, area);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == SFX_CONTROL_CANCEL || LOWORD(wParam) == IDCANCEL)) {
        if (SfxQuestionId(SFX_TEXT_REALLY_CANCEL, MB_YESNO) == IDYES) {
            g_Sfx->stop = 1;
            g_Sfx->userCancelled = 1;
        }
        return TRUE;
    }
    return FALSE;
}

void Dispatch(MSG& message) {
    if (g_Sfx->owner != nullptr && IsDialogMessageA(g_Sfx->owner, &message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

// Reads the edit and makes it a full path ending with '\'; false when it is
// no usable path.
bool AcceptTarget(HWND dialog) {
    char typed[kSfxPathBytes];
    GetDlgItemTextA(dialog, SFX_CONTROL_TARGET_EDIT, typed, kSfxPathBytes);
    char full[kSfxPathBytes];
    const DWORD length = GetFullPathNameA(typed, kSfxPathBytes, full, nullptr);
    // A result that does not fit comes back as the size it needs, with the
    // buffer undefined; one that fits must leave room for '\' and the NUL.
    if (length == 0 || length >= static_cast<DWORD>(kSfxPathBytes)) return false;
    int32_t n = static_cast<int32_t>(length);
    if (full[n - 1] != kPathSeparator) {
        if (n + 2 > kSfxPathBytes) return false;
        full[n++] = kPathSeparator;
        full[n] = '\0';
    }
    SfxCopyText(g_Sfx->targetDir, kSfxPathBytes, full);
    g_Sfx->targetLen = n;
    return true;
}

}  // namespace

SfxFolderQuestion g_SfxAskForFolder = AskShellForFolder;

void SfxBrowseForTarget(HWND dialog) {
    char chosen[kSfxPathBytes];
    chosen[0] = '\0';
    if (!g_SfxAskForFolder(dialog, chosen)) return;
    // The target must still take the '\' that ends it and its NUL: a folder
    // that leaves no room for both (or no folder at all) is refused before
    // it replaces what the edit shows.
    const int32_t length = SfxStrLen(chosen);
    if (length == 0 || length + 2 > kSfxPathBytes) {
        SfxErrorBox(SFX_TEXT_INCORRECT_PATH);
        return;
    }
    SfxCopyText(g_Sfx->targetDir, kSfxPathBytes, chosen);
    g_Sfx->targetLen = length;
    SfxTargetFromExeName();
    ShowTargetInEdit(dialog);
}

void SfxTargetFromExeName() {
    char module[kSfxPathBytes];
    const DWORD moduleLength = GetModuleFileNameA(nullptr, module, kSfxPathBytes);
    if (moduleLength == 0 || moduleLength >= static_cast<DWORD>(kSfxPathBytes)) return;
    int32_t baseStart = static_cast<int32_t>(moduleLength);
    while (baseStart > 0 && module[baseStart - 1] != kPathSeparator && module[baseStart - 1] != ':') --baseStart;
    int32_t baseEnd = static_cast<int32_t>(moduleLength);
    for (int32_t i = baseEnd - 1; i > baseStart; --i) {
        if (module[i] == kExtensionDot) {
            baseEnd = i;
            break;
        }
    }
    const int32_t baseLength = baseEnd - baseStart;
    char* target = g_Sfx->targetDir;
    int32_t length = SfxStrLen(target);
    int32_t lastEnd = length > 0 && target[length - 1] == kPathSeparator ? length - 1 : length;
    int32_t lastStart = lastEnd;
    while (lastStart > 0 && target[lastStart - 1] != kPathSeparator) --lastStart;
    bool same = lastEnd - lastStart == baseLength;
    for (int32_t i = 0; same && i < baseLength; ++i) same = target[lastStart + i] == module[baseStart + i];
    if (same || baseLength == 0) return;
    const bool needSeparator = lastEnd == length;
    // Appended only when the result still fits with room for the '\' the
    // dialog adds.
    if (length + (needSeparator ? 1 : 0) + baseLength + 2 > kSfxPathBytes) return;
    if (needSeparator) target[length++] = kPathSeparator;
    for (int32_t i = 0; i < baseLength; ++i) target[length++] = module[baseStart + i];
    target[length] = '\0';
    g_Sfx->targetLen = length;
}

int32_t SfxTargetDialogLoop() {
    g_Sfx->targetDialog = CreateDialogParamA(g_Sfx->instance, MAKEINTRESOURCEA(SFX_DIALOG_TARGET), nullptr,
                                             TargetDialogProc, 0);
    g_Sfx->owner = g_Sfx->targetDialog;
    if (g_Sfx->owner == nullptr) {
        g_Sfx->stop = 1;
        return 0;
    }
    ShowWindow(g_Sfx->owner, SW_SHOWNORMAL);
    MSG message;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) {
            g_Sfx->stop = 1;
            return 0;
        }
        if (got != 0) {
            Dispatch(message);
            continue;
        }
        if (g_Sfx->stop != 0) return 0;
        if (AcceptTarget(g_Sfx->owner)) return g_Sfx->targetLen;
        SfxErrorBox(SFX_TEXT_INCORRECT_PATH);
    }
}

void SfxOpenProgressDialog() {
    HWND progress = CreateDialogParamA(g_Sfx->instance, MAKEINTRESOURCEA(SFX_DIALOG_PROGRESS), nullptr,
                                       ProgressDialogProc, 0);
    if (g_Sfx->targetDialog != nullptr) DestroyWindow(g_Sfx->targetDialog);
    g_Sfx->targetDialog = nullptr;
    g_Sfx->owner = progress;
    g_Sfx->shownPosition = 0;
    if (progress != nullptr) ShowWindow(progress, SW_SHOWNORMAL);
}

void SfxShowMemberPath(const char* path) {
    if (g_Sfx->owner != nullptr) SetDlgItemTextA(g_Sfx->owner, SFX_CONTROL_MEMBER_PATH, path);
}

int32_t SfxProgressPosition(int64_t done, int64_t total) {
    if (total <= 0) return 0;
    if (done > total) return kSfxProgressRange;
    return static_cast<int32_t>(done * kSfxProgressRange / total);
}

void SfxShowProgress() {
    if (g_Sfx->owner == nullptr) return;
    // Every repaint of the bar costs more than decoding a part: the bar
    // moves only when its position changed, and at most every
    // kProgressIntervalMs unless it reaches an end.
    const int32_t position = SfxProgressPosition(g_Sfx->doneBytes, g_Sfx->totalBytes);
    const DWORD now = GetTickCount();
    if (position == g_Sfx->shownPosition) return;
    if (position != 0 && position != kSfxProgressRange && now - g_Sfx->shownTick < kProgressIntervalMs) return;
    g_Sfx->shownPosition = position;
    g_Sfx->shownTick = now;
    SendDlgItemMessageA(g_Sfx->owner, SFX_CONTROL_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

bool SfxPumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) break;
        Dispatch(message);
    }
    return g_Sfx->stop == 0;
}
