#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The one entry through which an operation asks the user anything: the
// question's text id (the first text of its wording, by which scripts and
// recorders know it), its whole text, its buttons by text id and the place
// where it opens. The default shows it through the program's question seam
// (foundation/tasks/user_question.h); a recorder or a test installs its own.

constexpr int kOperationQuestionButtons = 5;
// A position pair that means "where the system puts it".
constexpr int32_t kDefaultQuestionPlace = static_cast<int32_t>(0x80000000u);

struct OperationQuestion {
    int32_t textId;
    const RcString* text;  // the whole text
    // Button text ids, ended by 0; a message has one button.
    int32_t buttons[kOperationQuestionButtons];
    uint32_t helpContext;
    // The remembered place (x, y), or null for the default place.
    int32_t* place;
};

// Returns the chosen button's number, 1 to the count of buttons.
typedef int (*OperationQuestionEntry)(const OperationQuestion& question);

// The installed entry (null restores the default).
void SetOperationQuestionEntry(OperationQuestionEntry entry);
int AskOperationQuestion(const OperationQuestion& question);

// Builds a question of parts: text ids (positive) and strings, in order.
class QuestionText {
public:
    QuestionText();
    ~QuestionText();
    QuestionText(const QuestionText&) = delete;
    QuestionText& operator=(const QuestionText&) = delete;

    QuestionText& Id(int32_t textId);
    QuestionText& Str(const RcString& part);
    const RcString& Get() const { return text_; }

private:
    RcString text_;
};

// Asks a question built of text (its first id is the question's id) with
// the buttons given (ended by 0); returns the button's number.
int AskQuestionWithButtons(int32_t textId, const RcString& text, const int32_t* buttons,
                           uint32_t helpContext, int32_t* place);
// A message with an OK button.
void ShowOperationMessage(int32_t textId, const RcString& text);
