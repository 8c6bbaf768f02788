/*
 * Turns the system's open-file dialog into a wizard with several pages. RunWizard starts the
 * dialog with its own template and a hook; on WM_INITDIALOG the hook gathers the template's
 * controls and moves those of the page dialogs into the same window, and from then on a page
 * change only shows one group of controls and hides the rest. Commands pass through the hook
 * first, which reads the option buttons into g_wizard before it acts. The file name comes back
 * through the dialog's own buffer, the options through g_wizard.
 */
#include "corvex/program/wizard.h"

#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "corvex/program/bitmap_button.h"
#include "corvex/program/converter_help.h"
#include "corvex/program/converter_options.h"
#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/help_file_list.h"
#include "corvex/program/help_probe.h"
#include "corvex/program/option_buttons.h"
#include "corvex/program/wizard_pages.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"

namespace {

int ControlId(HWND control) {
    return static_cast<int>(GetWindowLongPtrA(control, GWLP_ID));
}

// The file selection of the template: its first controls.
constexpr int kFileSelectionControls = 14;
// Group k belongs to the dialog with id CORVEX_DIALOG_WIZARD + k, so the ids of the page dialogs
// must be consecutive; group 0 is the wizard's own template.
constexpr int kGroups = CORVEX_DIALOG_LAST_PAGE - CORVEX_DIALOG_WIZARD + 1;
constexpr int kMaxControls = 160;
// The name field takes this many characters.
constexpr int kTypedNameCapacity = 151;
constexpr int kTitleCapacity = 256;
constexpr int kFilterCapacity = 128;
constexpr char kFilterSeparator = '|';
constexpr char kDefaultExtension[] = "HLP";
// The window stands with a third of the free height above it.
constexpr int kFreeHeightShare = 3;
// Any one of these options is enough for ShowPage to show the word note.
constexpr uint32_t kWordNoteOptions = kOptionPageLinks | kOptionToc | kOptionIndex;

// The controls lie in one array, group after group. If groupEnd starts with 14 and 20, group 0
// holds indexes 0 to 13 and group 1 holds 14 to 19.
struct WizardState {
    HWND window;
    int page;
    uint32_t options;
    bool initialised;
    HWND controls[kMaxControls];
    int count;
    int groupEnd[kGroups];  // the index after the last control of group k
    HFONT titleFont;
    HFONT dialogFont;
};

WizardState g_wizard;

bool IsGroupControl(int group, int index) {
    int start = group == 0 ? 0 : g_wizard.groupEnd[group - 1];
    return index >= start && index < g_wizard.groupEnd[group];
}

// The option button of that id among the moved controls (a bitmap button
// may share its id).
HWND OptionButtonWindow(int id) {
    for (int i = g_wizard.groupEnd[0]; i < g_wizard.count; ++i) {
        HWND control = g_wizard.controls[i];
        if (ControlId(control) != id) continue;
        LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
        // The button type is a number within the style, not a set of flags, so it is masked out
        // and compared as a whole.
        if ((style & BS_TYPEMASK) != BS_OWNERDRAW) return control;
    }
    return nullptr;
}

void SetRowButton(const OptionRow& row, int chosen) {
    for (int i = 0; i < row.count; ++i) {
        HWND button = OptionButtonWindow(row.buttons[i].id);
        // BM_SETCHECK changes only the button it is sent to, so the others of the row are
        // unchecked one by one.
        if (button) SendMessageA(button, BM_SETCHECK, row.buttons[i].id == chosen ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void SetButtonsFromOptions() {
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    for (int r = 0; r < count; ++r) SetRowButton(rows[r], ButtonForOptions(rows[r], g_wizard.options));
}

void ReadOptionsFromButtons() {
    // Bits that belong to no button are kept, so options that came from elsewhere survive the
    // wizard.
    uint32_t options = g_wizard.options & ~OptionButtonBits();
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < rows[r].count; ++i) {
            HWND button = OptionButtonWindow(rows[r].buttons[i].id);
            if (button && SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) options |= rows[r].buttons[i].bit;
        }
    g_wizard.options = ApplyForcingRule(options);
}

void MakeFonts() {
    LOGFONTA title = {};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof title, &title);
    title.lfWeight = FW_BOLD;
    title.lfUnderline = TRUE;
    g_wizard.titleFont = CreateFontIndirectA(&title);
    // This font is borrowed from the dialog and must not be deleted here; only titleFont is the
    // wizard's own.
    g_wizard.dialogFont =
        reinterpret_cast<HFONT>(SendDlgItemMessageA(g_wizard.window, CORVEX_HELP_BUTTON, WM_GETFONT, 0, 0));
}

HFONT FontOf(int id) {
    if (id == CORVEX_WIZARD_WELCOME_TEXT) return static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    if (id == CORVEX_WIZARD_PAGE_TITLE) return g_wizard.titleFont;
    return g_wizard.dialogFont;
}

// The page dialogs only hold their controls until the wizard takes them.
INT_PTR CALLBACK HoldingPageProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

void CollectTemplateControls() {
    g_wizard.count = 0;
    for (HWND child = GetWindow(g_wizard.window, GW_CHILD); child && g_wizard.count < kFileSelectionControls;
         child = GetWindow(child, GW_HWNDNEXT))
        g_wizard.controls[g_wizard.count++] = child;
    g_wizard.groupEnd[0] = g_wizard.count;
    if (HWND title = g_wizard.controls[g_wizard.count - 1]; ControlId(title) == CORVEX_WIZARD_PAGE_TITLE)
        SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(g_wizard.titleFont), FALSE);
}

// Creates page dialog 7000 + group hidden, moves its controls behind the
// wizard's own (keeping their order, so tabbing follows the page) and
// destroys the empty dialog.
void MovePageControls(int group) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND page = CreateDialogParamA(instance, MAKEINTRESOURCEA(LocalId(CORVEX_DIALOG_WIZARD + group)),
                                   g_wizard.window, HoldingPageProc, 0);
    if (page) {
        HWND children[kMaxControls];
        int count = 0;
        // The children are listed before any is moved, because SetParent would change the sibling
        // chain this loop follows.
        for (HWND child = GetWindow(page, GW_CHILD); child && count < kMaxControls; child = GetWindow(child, GW_HWNDNEXT))
            children[count++] = child;
        for (int i = 0; i < count && g_wizard.count < kMaxControls; ++i) {
            HWND control = children[i];
            ShowWindow(control, SW_HIDE);
            SetParent(control, g_wizard.window);
            SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // A font that the page dialog created for its controls goes away with that dialog, so
            // each control gets one that outlives it.
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(ControlId(control))), FALSE);
            g_wizard.controls[g_wizard.count++] = control;
        }
        // Controls that now have the wizard as parent survive this; children left over when the
        // array is full are destroyed with the page.
        DestroyWindow(page);
    }
    // Set even when the page could not be created: the group is then empty, and the next group
    // still finds its start.
    g_wizard.groupEnd[group] = g_wizard.count;
}

void Centre() {
    RECT window;
    RECT work;
    GetWindowRect(g_wizard.window, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = work.left + (work.right - work.left - width) / 2;
    // With a work area 1000 high starting at 0 and a window 400 high, the free 600 give y = 200,
    // leaving 400 below. A window too large for the area can give a negative coordinate, which
    // becomes 0 in the call below.
    int y = work.top + (work.bottom - work.top - height) / kFreeHeightShare;
    SetWindowPos(g_wizard.window, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Continue from the input page on needs a name that opens as a help file;
// its title shows either way (empty when there is none).
bool InputAccepted() {
    char typed[kTypedNameCapacity];
    char name[MAX_PATH];
    char title[kTitleCapacity] = "";
    GetDlgItemTextA(g_wizard.window, CORVEX_FILE_NAME, typed, sizeof typed);
    // The title is still empty when the name does not fit, since the file is then not probed;
    // setting it below clears the title of an earlier file.
    bool accepted = HelpFileNameToOpen(typed, name, sizeof name) && ProbeHelpFile(name, title, sizeof title);
    SetDlgItemTextA(g_wizard.window, CORVEX_WIZARD_TITLE_SHOWN, title);
    return accepted;
}

void UpdateContinue() {
    HWND window = g_wizard.window;
    HWND next = GetDlgItem(window, CORVEX_WIZARD_CONTINUE);
    // On pages before the input page the name is not looked at, so no file is opened there and the
    // shown title stays as it was.
    bool enabled = g_wizard.page < kPageInput || InputAccepted();
    // The focus has to move before the button is disabled, or the keyboard would be left on a
    // window that cannot take input.
    if (!enabled && GetFocus() == next) SetFocus(GetDlgItem(window, CORVEX_HELP_BUTTON));
    EnableWindow(next, enabled);
    // Enter goes to Back while Continue is disabled.
    SendMessageA(window, DM_SETDEFID, enabled ? CORVEX_WIZARD_CONTINUE : CORVEX_WIZARD_BACK, 0);
}

void ShowPage(int page) {
    g_wizard.page = page;
    int group = GroupOfPage(page);
    bool wordNote = (g_wizard.options & kWordNoteOptions) != 0;
    for (int i = 0; i < g_wizard.count; ++i) {
        HWND control = g_wizard.controls[i];
        bool shown = IsGroupControl(group, i) && (wordNote || ControlId(control) != CORVEX_WIZARD_WORD_NOTE);
        ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
    }
    EnableWindow(GetDlgItem(g_wizard.window, CORVEX_WIZARD_BACK), page >= kPageInput);
    UpdateContinue();
}

// The order matters: the fonts must exist before controls are given them, and the option buttons
// can be found only after the page controls have been moved. The initialised flag is set after the
// buttons show the options, so a command that arrives during the setup cannot read unfinished
// buttons back into the option word.
void Initialise(HWND window) {
    g_wizard.window = window;
    // The iconised wizard shows the program's icon.
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(CORVEX_ICON_PROGRAM));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    MakeFonts();
    CollectTemplateControls();
    for (int group = 1; group < kGroups; ++group) MovePageControls(group);
    EnableWindow(OptionButtonWindow(CORVEX_OPTION_EW_SNAPSHOT), FALSE);
    // Cleared before the buttons are set, so this row falls to CORVEX_OPTION_EW_CONTROL, its
    // button without a bit, instead of checking the disabled one.
    g_wizard.options &= ~static_cast<uint32_t>(kOptionEwSupport);
    SetButtonsFromOptions();
    g_wizard.initialised = true;
    ShowPage(kPageWelcome);
    Centre();
}

void ChooseOption(int id) {
    const OptionRow* row = RowOfButton(id);
    HWND button = OptionButtonWindow(id);
    // The click may come from a bitmap button with the same id, which can be enabled while its
    // option button is not; such a click changes nothing.
    if (!row || !button || !IsWindowEnabled(button)) return;
    SetRowButton(*row, id);
    ReadOptionsFromButtons();
}

void ScanForHelpFiles() {
    char path[MAX_PATH] = "";
    // Changing the field's text sends EN_CHANGE, so Command checks the chosen file and updates
    // Continue without a call here.
    if (ShowHelpFileList(g_wizard.window, path)) SetDlgItemTextA(g_wizard.window, CORVEX_FILE_NAME, path);
}

// A command the wizard handles itself (true); the dialog handles the rest.
bool Command(int id, int code) {
    if (!g_wizard.initialised) return false;
    // Read before the id is examined, so that the choice of the next or previous page rests on
    // what the buttons show now.
    ReadOptionsFromButtons();
    switch (id) {
    case CORVEX_WIZARD_CONTINUE:
        // On the last page Continue stands for the dialog's own OK. The click is posted, so the
        // dialog handles it after this command has returned.
        if (g_wizard.page == kPageReady)
            PostMessageA(g_wizard.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(g_wizard.window, IDOK)));
        else
            ShowPage(NextPage(g_wizard.page, g_wizard.options));
        return true;
    case CORVEX_WIZARD_BACK:
        ShowPage(PreviousPage(g_wizard.page, g_wizard.options));
        return true;
    case CORVEX_WIZARD_SCAN:
        ScanForHelpFiles();
        return true;
    case CORVEX_HELP_BUTTON:
        ShowConverterHelp(g_wizard.window, LocalId(0) != 0);
        return true;
    case CORVEX_FILE_NAME:
        if (code == EN_CHANGE) UpdateContinue();
        // Reported as not handled, so that the dialog also sees the change in its name field.
        return false;
    default:
        break;
    }
    if (RowOfButton(id) && code == BN_CLICKED) {
        ChooseOption(id);
        return true;
    }
    return false;
}

// Runs while the window is being destroyed. With initialised off, any later command is left to the
// dialog.
void Finish() {
    EndConverterHelp(g_wizard.window, LocalId(0) != 0);
    if (g_wizard.titleFont) DeleteObject(g_wizard.titleFont);
    g_wizard.titleFont = nullptr;
    g_wizard.initialised = false;
}

UINT_PTR CALLBACK WizardHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Initialise(window);
        return TRUE;
    case WM_COMMAND:
        return Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_BUTTON) return FALSE;
        return DrawBitmapButton(GetModuleHandleA(nullptr), *item, item->CtlID != CORVEX_BITMAP_WELCOME);
    }
    case WM_DESTROY:
        Finish();
        return FALSE;
    default:
        return FALSE;
    }
}

// The filter's text with its separators turned into the NULs the dialog
// wants (the text ends with a separator, so the list ends with two NULs).
void LoadFilter(char* filter, size_t capacity) {
    lstrcpynA(filter, LoadText(CORVEX_TEXT_FILTER), static_cast<int>(capacity - 1));
    // A text that is too long is cut to 126 characters with its NUL at index 126; this one at 127
    // supplies the second NUL that ends the list.
    filter[capacity - 1] = '\0';
    for (char* c = filter; *c; ++c)
        if (*c == kFilterSeparator) *c = '\0';
}

}  // namespace

// The path buffer must hold MAX_PATH characters, the size given to the dialog. The options are
// written back on cancel as well, so the result tells only whether a file was chosen.
bool RunWizard(uint32_t* options, char* path) {
    g_wizard = {};
    g_wizard.options = *options;
    char filter[kFilterCapacity + 1] = {};
    LoadFilter(filter, kFilterCapacity);
    char title[kTitleCapacity];
    lstrcpynA(title, LoadText(CORVEX_TEXT_WIZARD_TITLE), sizeof title);
    path[0] = '\0';
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hInstance = GetModuleHandleA(nullptr);
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = kDefaultExtension;
    // Without OFN_EXPLORER the hook receives the dialog's own window rather than a child of it,
    // which is why the controls and the commands can be handled on that window directly.
    dialog.Flags = OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    dialog.lpfnHook = WizardHook;
    dialog.lpTemplateName = MAKEINTRESOURCEA(LocalId(CORVEX_DIALOG_WIZARD));
    bool chosen = GetOpenFileNameA(&dialog) != FALSE;
    *options = g_wizard.options;
    return chosen;
}
