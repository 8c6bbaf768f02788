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
};

// Answers a question; returns the chosen button as MessageBoxA does (IDOK,
// IDCANCEL, IDYES, IDNO, IDRETRY, ...).
typedef int (*UserQuestionHandler)(const UserQuestion& question, void* context);

int AskUser(const UserQuestion& question);

// Installs a handler; null restores the system message box.
void SetUserQuestionHandler(UserQuestionHandler handler, void* context);
