/*
 * Passes each question to the installed handler, at first the system message box. A question with
 * its own buttons gets a system box with as many buttons, which a thread hook relabels on
 * activation; the system's answer is then turned back into a button number. The hook finds its
 * labels through a global that is set only while such a box is opening.
 */
#include "foundation/tasks/user_question.h"

#include <windows.h>

#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"

namespace {

// The system box offers its own button sets only; the one with as many
// buttons is shown and its buttons are relabelled as soon as it activates.
struct SystemButtonSet {
    unsigned int style;
    int ids[3];
};
constexpr SystemButtonSet kSystemButtonSets[3] = {
    {MB_OK, {IDOK, 0, 0}},
    {MB_YESNO, {IDYES, IDNO, 0}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
};

struct PendingLabels {
    const SystemButtonSet* set;
    int count;
    const char* const* texts;
    HHOOK hook;
};
PendingLabels* g_PendingLabels = nullptr;

LRESULT CALLBACK RelabelOnActivate(int code, WPARAM wParam, LPARAM lParam) {
    PendingLabels* pending = g_PendingLabels;
    if (code == HCBT_ACTIVATE && pending != nullptr) {
        HWND box = reinterpret_cast<HWND>(wParam);
        for (int i = 0; i < pending->count; ++i) {
            RcString copy;
            copy.InitCStr(pending->texts[i]);
            AutoString label(copy);
            label->AccelMarkToAmpersand();
            SetDlgItemTextA(box, pending->set->ids[i], label.CStr());
        }
        // Only the first activation relabels; later ones, of this box or another window, pass
        // straight through.
        g_PendingLabels = nullptr;
    }
    return CallNextHookEx(pending ? pending->hook : nullptr, code, wParam, lParam);
}

// Maps a system id to its place in the set: with two buttons IDNO gives 2. An id outside the set
// gives the last button for IDCANCEL, otherwise the first.
int ButtonNumberOf(const SystemButtonSet& set, int count, int answer) {
    for (int i = 0; i < count; ++i) {
        if (set.ids[i] == answer) return i + 1;
    }
    return answer == IDCANCEL ? count : 1;
}

int AskWithOwnButtons(const UserQuestion& question) {
    const char* texts[kMaxQuestionButtons];
    const int count = QuestionButtonCount(question);
    for (int i = 0; i < count; ++i) texts[i] = GetText(question.buttonTextIds[i]).CStr();
    // Only the icon bits of style go on, because the button set brings its own button bits.
    return AskWithSystemBox(question.caption, question.text, question.style & MB_ICONMASK, count, texts);
}

int AskWithMessageBox(const UserQuestion& question, void*) {
    if (QuestionButtonCount(question) > 0) return AskWithOwnButtons(question);
    return MessageBoxA(nullptr, question.text, question.caption, question.style);
}

UserQuestionHandler g_Handler = AskWithMessageBox;
void* g_HandlerContext = nullptr;

}  // namespace

int QuestionButtonCount(const UserQuestion& question) {
    int count = 0;
    while (count < kMaxQuestionButtons && question.buttonTextIds[count] != 0) ++count;
    return count;
}

int AskWithSystemBox(const char* caption, const char* text, unsigned int icon, int count,
                     const char* const* buttonTexts) {
    if (count < 1) count = 1;
    if (count > 3) count = 3;
    const SystemButtonSet& set = kSystemButtonSets[count - 1];
    PendingLabels pending = {&set, count, buttonTexts, nullptr};
    // The hook must be in place before MessageBoxA, which returns only after the answer. It covers
    // this thread alone.
    pending.hook = SetWindowsHookExA(WH_CBT, RelabelOnActivate, nullptr, GetCurrentThreadId());
    // Without a hook the box keeps the system's labels, and the answer still maps to a button
    // number.
    g_PendingLabels = pending.hook ? &pending : nullptr;
    const int answer = MessageBoxA(nullptr, text, caption, set.style | icon | MB_TASKMODAL);
    g_PendingLabels = nullptr;
    if (pending.hook) UnhookWindowsHookEx(pending.hook);
    return ButtonNumberOf(set, count, answer);
}

int AskUser(const UserQuestion& question) { return g_Handler(question, g_HandlerContext); }

// A null handler also drops the context, so the default never runs with a stale one.
void SetUserQuestionHandler(UserQuestionHandler handler, void* context) {
    g_Handler = handler ? handler : AskWithMessageBox;
    g_HandlerContext = handler ? context : nullptr;
}
