/*
 * Shows modal error boxes with up to three buttons of the caller's wording and answers with the
 * number of the chosen button, counted from 1. The calls that take text ids build a UserQuestion
 * for AskUser, while AskWithErrorBox, installed as the question handler, turns a question into
 * joined button texts for ShowErrorBox. ShowErrorBoxOfClass disables the thread's windows, runs a
 * message loop of its own and falls back to the system box if its window cannot be made. A button
 * ends that loop by posting a quit message whose code is the answer.
 */
#include "ui/boxes/error_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/text/rc_string.h"
#include "ui/boxes/box_layout.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/window/window_at_point.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr int kButtonSeparatorText = 98;
constexpr int kCancelText = 2;
// Bounds the array in AskWithSystemBoxOf and must stay within kMaxBoxButtons; otherwise
// LayOutMessageBox would place fewer buttons than there are labels.
constexpr int kMaxErrorBoxButtons = 3;
constexpr int kLastCommandOfButtons = 200;
// The box could not be made.
constexpr int kNoBox = -1;
// Room for the dialog manager's own data behind the window (its size on
// x86_64; the headers' constant is the 32-bit one).
constexpr int kErrorBoxExtraBytes = 48;
constexpr UINT kErrorBoxClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
// With the system menu, so that the caption has a close box (it answers as
// Esc does).
constexpr DWORD kErrorBoxStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | BS_VCENTER;
constexpr const char* kErrorBoxCaption = "Velmora";

// The number of the box's last button: Esc's and the close box's answer.
int LastButtonNumber(HWND box) {
    // AddChildren numbers the buttons without gaps, so the first missing id ends the count.
    int count = 0;
    while (count < kMaxErrorBoxButtons && GetDlgItem(box, kFirstErrorBoxButtonId + count)) ++count;
    // At least 1, so that the posted code is a valid button number even before the buttons exist.
    return count > 0 ? count : 1;
}

LRESULT CALLBACK ErrorBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        // IsDialogMessageA turns Esc into this command, and DefDlgProcA does the same for
        // WM_CLOSE, so both arrive here.
        if (id == IDCANCEL) {
            PostQuitMessage(LastButtonNumber(window));
            return 0;
        }
        if (id >= kFirstErrorBoxButtonId && id <= kLastCommandOfButtons) {
            // The first button's id becomes 1, the next one's 2; RunBoxLoop reads the number from
            // the quit message.
            PostQuitMessage(id - (kFirstErrorBoxButtonId - 1));
            return 0;
        }
        // Esc (and the close command) answers with the last button, as the
        // program's message boxes do; the button count is kept with the box.
        if (id == IDCANCEL) {
            PostQuitMessage(static_cast<int>(GetWindowLongPtrA(window, GWLP_USERDATA)));
            return 0;
        }
    }
    // The dialog procedure, not DefWindowProcA, supplies the default button and focus handling
    // that IsDialogMessageA relies on.
    return DefDlgProcA(window, message, wParam, lParam);
}

// Registered once; a class of that name with another procedure is refused.
bool EnsureErrorBoxClass(const char* className) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA known = {};
    known.cbSize = sizeof(known);
    // The procedure's address tells whether the class is this box's own; on false the caller asks
    // with the system box instead.
    if (GetClassInfoExA(instance, className, &known)) return known.lpfnWndProc == ErrorBoxWndProc;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = kErrorBoxClassStyle;
    wc.lpfnWndProc = ErrorBoxWndProc;
    wc.cbWndExtra = kErrorBoxExtraBytes;
    wc.hInstance = instance;
    wc.hIcon = ProgramIconOfModule();
    // A class background given as a system colour must be the colour's index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    return RegisterClassExA(&wc) != 0;
}

// The enabled top-level windows of this thread, disabled while the box is open.
BOOL CALLBACK DisableOne(HWND window, LPARAM list) {
    // Windows that were already disabled, say by an outer modal box, are not recorded and so stay
    // disabled afterwards.
    if (IsWindowEnabled(window)) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        EnableWindow(window, FALSE);
    }
    return TRUE;
}

std::vector<HWND> DisableThreadWindows() {
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    return disabled;
}

void EnableWindows(const std::vector<HWND>& windows) {
    for (HWND window : windows) {
        // A window may have been destroyed while the box was open, as its messages are still
        // dispatched.
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
}

// The button texts, split at the separator, accelerator marks made '&'.
std::vector<RcString> SplitButtonTexts(const char* joined, int count) {
    // Gives exactly count labels. With "|" as separator, "A|B|C" for two buttons gives "A" and
    // "B|C", since the last label takes the rest; "A" for three gives "A" and two empty labels. A
    // null text gives empty labels throughout.
    std::vector<RcString> texts;
    const RcString& separator = GetText(kButtonSeparatorText);
    const char* at = joined;
    for (int i = 0; i < count; ++i) {
        const char* end = at ? strstr(at, separator.CStr()) : nullptr;
        RcString text;
        if (at == nullptr) text.InitCStr("");
        else if (end == nullptr || i == count - 1) text.InitCStr(at);
        else text.InitBuffer(at, static_cast<int32_t>(end - at));
        texts.push_back(text);
        at = (end != nullptr && i < count - 1) ? end + separator.GetLength() : nullptr;
    }
    return texts;
}

struct BoxMeasures {
    int lineHeight, textWidth, textHeight;
    MessageBoxLayout layout;
};

int TextWidthIn(HDC dc, const char* text, int length) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, length, &size);
    return size.cx;
}

// The box is laid out as the program's message boxes are, in the system
// font: its character width stands for the blank.
BoxMeasures Measure(HWND box, const char* text, int lineCount, const std::vector<RcString>& labels) {
    BoxMeasures m = {};
    HDC dc = GetDC(box);
    SIZE size = {};
    // The length of 1 measures a single 'A', which yields both the blank's width and the line
    // height.
    GetTextExtentPoint32A(dc, "AA", 1, &size);
    const int charWidth = size.cx;
    m.lineHeight = size.cy;
    // Steps over each '\n' but stops at the terminator: "ab\n\ncd" is measured as lengths 2, 0 and
    // 2.
    for (const char* line = text; *line;) {
        const char* end = strchr(line, '\n');
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
        const int width = TextWidthIn(dc, line, length);
        if (width > m.textWidth) m.textWidth = width;
        line += length + (end ? 1 : 0);
    }
    // The Cancel text sets the least label width, so that short labels still get buttons of a
    // usual size.
    int widest = TextWidthIn(dc, GetText(kCancelText).CStr(), GetText(kCancelText).GetLength());
    for (const RcString& label : labels) {
        const int width = TextWidthIn(dc, label.CStr(), label.GetLength());
        if (width > widest) widest = width;
    }
    ReleaseDC(box, dc);
    m.textHeight = m.lineHeight * lineCount;
    // The fields left at zero are not read by LayOutMessageBox.
    BoxMetrics metrics = {};
    metrics.lineHeight = m.lineHeight;
    metrics.blankWidth = charWidth;
    metrics.buttonHeight = m.lineHeight + 8;
    metrics.iconWidth = GetSystemMetrics(SM_CXICON);
    metrics.iconHeight = GetSystemMetrics(SM_CYICON);
    // Every line is a full line in a static text.
    const BoxText measured = {m.textWidth, lineCount, 0};
    LayOutMessageBox(metrics, measured, static_cast<int>(labels.size()), widest, &m.layout);
    return m;
}

int CountLines(const char* text) {
    int lines = 1;
    // An empty text is one line, and a final '\n' adds another: "a\nb\n" gives 3.
    for (const char* at = text; *at; ++at) lines += *at == '\n';
    return lines;
}

void PlaceBox(HWND box, const BoxMeasures& m) {
    // The layout measures the client area, so the rectangle is centred first and then grown by
    // caption and frame. The style must be the one the window was created with, or the client area
    // comes out in the wrong size. On a screen 1920 wide, a 400 wide layout starts at 760.
    RECT frame = {0, 0, m.layout.width, m.layout.height};
    const int left = (GetSystemMetrics(SM_CXSCREEN) - m.layout.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - m.layout.height) / 2;
    OffsetRect(&frame, left, top);
    AdjustWindowRect(&frame, kErrorBoxStyle, FALSE);
    MoveWindow(box, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, FALSE);
}

void AddChildren(HWND box, const char* text, const BoxMeasures& m, std::vector<RcString>& labels) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const MessageBoxLayout& layout = m.layout;
    CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, layout.textX, layout.textY, m.textWidth, m.textHeight,
                    box, nullptr, instance, nullptr);
    HWND icon = CreateWindowExA(0, "STATIC", "VEL_ICON", WS_CHILD | WS_VISIBLE | SS_ICON, layout.iconX, layout.iconY,
                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), box, nullptr, instance,
                                nullptr);
    // Replaces the icon the control was created with by the system's error icon, which is shared
    // and must not be destroyed.
    SendMessageA(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_HAND)));
    for (int i = 0; i < layout.count; ++i) {
        const BoxButtonPlace& place = layout.buttons[i];
        // Changed in place, after Measure has used the labels. The system box still gets the
        // unchanged marks, because it is asked only when this window could not be made.
        labels[i].AccelMarkToAmpersand();
        // The ids run on from kFirstErrorBoxButtonId, as LastButtonNumber and the window procedure
        // expect; the ids in the layout are not used here.
        CreateWindowExA(0, "BUTTON", labels[i].CStr(),
                                      kButtonStyle | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), place.x, place.y,
                                      place.width, place.height, box,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstErrorBoxButtonId + i)),
                                      instance, nullptr);
    }
}

// Runs the box until a button posts the quit message. Hand-over notes for
// the program (thread messages) cannot be dispatched here; they are posted
// again once the box is gone so that the main loop still gets them. A quit
// the program posted meanwhile is kept the same way; the box then answers
// with its last button.
int RunBoxLoop(HWND box, int buttonCount, std::vector<MSG>& keptForLater) {
    MSG message;
    // WM_QUIT makes GetMessageA return 0, which ends the loop with the quit code in wParam.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // The filter is asked before the hand-over check, so a message it takes is neither kept
        // nor dispatched.
        if (message.hwnd == nullptr && g_ErrorBoxThreadMessageFilter && g_ErrorBoxThreadMessageFilter(message))
            continue;
        if (message.hwnd == nullptr && message.message == InstanceCommandLineMessage) {
            keptForLater.push_back(message);
            continue;
        }
        // Keyboard handling of a dialog applies to messages of the box and its children; those of
        // other windows are dispatched normally, so they can still repaint.
        if (TopLevelOf(message.hwnd) == box && IsDialogMessageA(box, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    const int answer = static_cast<int>(message.wParam);
    // With two buttons, 1 and 2 are answers; a quit code of 0 is kept for the program and the box
    // answers 2.
    if (answer >= 1 && answer <= buttonCount) return answer;
    keptForLater.push_back(message);
    return buttonCount;
}

int ShowOwnBox(const char* className, const char* text, std::vector<RcString>& labels) {
    // Made hidden at a provisional size, since Measure needs the window's device context before
    // the real size is known.
    HWND box = CreateWindowExA(0, className, kErrorBoxCaption, kErrorBoxStyle, 0, 0, 100, 100, g_MainWindow,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    // No window exists yet, so the caller can still turn to the system box.
    if (box == nullptr) return kNoBox;
    SetWindowLongPtrA(box, GWLP_USERDATA, static_cast<LONG_PTR>(labels.size()));
    const BoxMeasures measures = Measure(box, text, CountLines(text), labels);
    PlaceBox(box, measures);
    AddChildren(box, text, measures, labels);
    // Shown first and then activated, with the first button focused: a
    // window focused while hidden would show with an inactive caption.
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetActiveWindow(box);
    if (HWND first = GetDlgItem(box, kFirstErrorBoxButtonId)) SetFocus(first);
    std::vector<MSG> kept;
    const int answer = RunBoxLoop(box, static_cast<int>(labels.size()), kept);
    DestroyWindow(box);
    for (const MSG& message : kept) {
        // A quit goes back through PostQuitMessage; the other kept messages have no window and
        // return to the thread's queue in the order they came.
        if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
        else PostThreadMessageA(GetCurrentThreadId(), message.message, message.wParam, message.lParam);
    }
    return answer;
}

int AskWithSystemBoxOf(const char* text, const std::vector<RcString>& labels) {
    const char* texts[kMaxErrorBoxButtons];
    const int count = static_cast<int>(labels.size());
    // The pointers are borrowed from the labels, which must outlive the call; SplitButtonTexts was
    // given a clamped count, so they fit the array.
    for (int i = 0; i < count; ++i) texts[i] = labels[i].CStr();
    return AskWithSystemBox(kErrorBoxCaption, text, MB_ICONHAND, count, texts);
}

int ClampButtonCount(int count) {
    return count < 1 ? 1 : (count > kMaxErrorBoxButtons ? kMaxErrorBoxButtons : count);
}

int AskOwnButtons(int textId, const char* text, const int* buttonTextIds, int count) {
    // One button leaves nothing to choose, so the question is a Message; two or three make it a
    // Confirm.
    UserQuestion question = {count == 1 ? QuestionKind::Message : QuestionKind::Confirm, textId,
                             kErrorBoxCaption, text, MB_ICONHAND};
    for (int i = 0; i < count; ++i) question.buttonTextIds[i] = buttonTextIds[i];
    return AskUser(question);
}

// The usual button sets of a question's style as own buttons and the
// answers they stand for.
struct StyleButtons {
    // The two arrays run in parallel: in the MB_YESNO row the second button shows text 4 and
    // stands for IDNO.
    unsigned int style;
    int count;
    int textIds[3];
    int answers[3];
};
constexpr StyleButtons kStyleButtons[] = {
    {MB_OK, 1, {1, 0, 0}, {IDOK, 0, 0}},
    {MB_OKCANCEL, 2, {1, 2, 0}, {IDOK, IDCANCEL, 0}},
    {MB_YESNO, 2, {3, 4, 0}, {IDYES, IDNO, 0}},
    {MB_YESNOCANCEL, 3, {3, 4, 2}, {IDYES, IDNO, IDCANCEL}},
    {MB_RETRYCANCEL, 2, {5, 2, 0}, {IDRETRY, IDCANCEL, 0}},
};

// The counterpart of SplitButtonTexts, using the same separator text; a label that contained the
// separator would be split in the wrong place. The caller owns the result.
RcString JoinButtonTexts(const int* textIds, int count) {
    RcString joined;
    joined.InitCStr("");
    for (int i = 0; i < count; ++i) {
        if (i > 0) AppendStr(joined, GetText(kButtonSeparatorText));
        AppendStr(joined, GetText(textIds[i]));
    }
    return joined;
}

}  // namespace

// Optional: while it is null, thread messages skip this step. Returning true means the message has
// been dealt with.
bool (*g_ErrorBoxThreadMessageFilter)(const MSG& message);

int ShowErrorBoxOfClass(const char* className, const char* text, int buttonCount, const char* buttonTexts) {
    std::vector<RcString> labels = SplitButtonTexts(buttonTexts, ClampButtonCount(buttonCount));
    EnterNoSwitch();
    // Must come before the box is created, or the box would be disabled along with the rest.
    const std::vector<HWND> disabled = DisableThreadWindows();
    int answer = kNoBox;
    if (EnsureErrorBoxClass(className)) answer = ShowOwnBox(className, text, labels);
    // Reached when the class was refused or the window could not be created; the thread's windows
    // stay disabled for this box too.
    if (answer == kNoBox) answer = AskWithSystemBoxOf(text, labels);
    // Enabled before the main window is brought forward, because a disabled window takes no input.
    EnableWindows(disabled);
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
    LeaveNoSwitchNoYield();
    // Released last, since both kinds of box read the labels.
    for (RcString& label : labels) label.Release();
    return answer;
}

int ShowErrorBox(const char* text, int buttonCount, const char* buttonTexts) {
    return ShowErrorBoxOfClass(kErrorBoxClassName, text, buttonCount, buttonTexts);
}

// Like its two siblings, it does not open the box itself: the question goes to AskUser, whose
// result is returned unchanged.
int ShowErrorBox1(int textId, int buttonTextId) {
    const int buttons[] = {buttonTextId};
    return AskOwnButtons(textId, GetText(textId).CStr(), buttons, 1);
}

int ShowErrorBox2(int textId, int button1TextId, int button2TextId) {
    const int buttons[] = {button1TextId, button2TextId};
    return AskOwnButtons(textId, GetText(textId).CStr(), buttons, 2);
}

int ShowErrorBox3(int textId, int button1TextId, int button2TextId, int button3TextId) {
    const int buttons[] = {button1TextId, button2TextId, button3TextId};
    return AskOwnButtons(textId, GetText(textId).CStr(), buttons, 3);
}

// The id goes along with the question, but the text shown is the composed one. A count below 1 is
// raised to 1, so buttonTextIds needs at least one entry.
int ShowComposedErrorBox(int leadingTextId, const char* text, const int* buttonTextIds, int count) {
    return AskOwnButtons(leadingTextId, text, buttonTextIds, ClampButtonCount(count));
}

bool GetQuestionButtons(const UserQuestion& question, QuestionButtonSet* set) {
    *set = {};
    // Buttons named by the question win over its style. The answers pointer then stays null, and
    // the button's number is itself the answer.
    const int own = QuestionButtonCount(question);
    if (own > 0) {
        set->count = own;
        for (int i = 0; i < own; ++i) set->textIds[i] = question.buttonTextIds[i];
        return true;
    }
    for (const StyleButtons& style : kStyleButtons) {
        // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONHAND matches the
        // MB_YESNO row. A type without a row, such as MB_ABORTRETRYIGNORE, ends in false.
        if ((question.style & MB_TYPEMASK) != style.style) continue;
        set->count = style.count;
        for (int i = 0; i < style.count; ++i) set->textIds[i] = style.textIds[i];
        // Points into the constant table, so it stays valid after the return.
        set->answers = style.answers;
        return true;
    }
    return false;
}

int AnswerOfButton(const QuestionButtonSet& set, int number) {
    // Number 2 of an MB_YESNO set gives IDNO. The number is used as an index unchecked and must
    // lie between 1 and the set's count.
    return set.answers ? set.answers[number - 1] : number;
}

int AskWithErrorBox(const UserQuestion& question, void*) {
    QuestionButtonSet set;
    // A style the table does not cover goes to the plain Windows box, whose result is already in
    // the form the asker expects.
    if (!GetQuestionButtons(question, &set)) return MessageBoxA(nullptr, question.text, question.caption, question.style);
    const int count = ClampButtonCount(set.count);
    // Joined and split again with the same clamped count, so the button numbers match the set's
    // entries.
    AutoString joined(JoinButtonTexts(set.textIds, count));
    return AnswerOfButton(set, ShowErrorBox(question.text, count, joined.CStr()));
}

// From here on AskWithErrorBox is the question handler; its context argument is unused, hence the
// null.
void UseErrorBoxForQuestions() { SetUserQuestionHandler(AskWithErrorBox, nullptr); }
