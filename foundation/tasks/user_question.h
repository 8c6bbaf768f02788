#pragma once
// The one seam through which the program asks the user anything: message
// boxes, confirmations, retry questions and the fatal boxes. Until the
// window framework installs its own boxes, questions become system message
// boxes; tests and the test tools install a scripted handler instead, so that
// no question can block an unattended run.

enum class QuestionKind {
    Message,    // information or error with an OK button
    Confirm,    // yes/no or OK/cancel decision
    Retry,      // a failed operation: retry, skip or cancel
    Fatal,      // the program ends after the box
    Assertion,  // an internal check failed; the program ends after the box
};

struct UserQuestion {
    QuestionKind kind;
    int textId;           // text-table id of the message, -1 when built from plain text
    const char* caption;  // never null
    const char* text;     // never null
    unsigned int style;   // MB_* buttons and icon, as for MessageBoxA
    // The program's own buttons by text id, ended by 0 (none: the buttons of
    // style). With them the answer is the button number, 1 to their count.
    int buttonTextIds[5] = {};
};

constexpr int kMaxQuestionButtons = 5;

// The number of own buttons of a question (0 when style gives the buttons).
int QuestionButtonCount(const UserQuestion& question);

// Answers a question; returns the chosen button as MessageBoxA does (IDOK,
// IDCANCEL, IDYES, IDNO, IDRETRY, ...), or its number for own buttons.
typedef int (*UserQuestionHandler)(const UserQuestion& question, void* context);

int AskUser(const UserQuestion& question);

// Installs a handler; null restores the system message box.
void SetUserQuestionHandler(UserQuestionHandler handler, void* context);

// The system message box with count (1 to 3) buttons labelled with the given
// texts ('\b' marks an accelerator); returns the chosen button's number.
int AskWithSystemBox(const char* caption, const char* text, unsigned int icon, int count,
                     const char* const* buttonTexts);
