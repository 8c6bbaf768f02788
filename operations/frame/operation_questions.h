#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Every question a running operation asks goes through one replaceable
// entry: the question's text id (the first text of its wording, by which
// scripts and recorders know it), its whole text, its buttons by text id,
// the owner and the place where it opens. By default the framework's
// message boxes answer; tests answer by text id, and the recording program
// records each question and answers it from its rules.

class WindowBase;

constexpr int32_t kMaxOperationButtons = 5;
// A position that means "where the system puts it".
constexpr int32_t kDefaultQuestionPlace = static_cast<int32_t>(0x80000000u);

struct OperationQuestion {
    int32_t textId;
    const RcString* text;  // the whole text
    // Button text ids, ended by 0; a message has one button, and the last
    // button is what Esc and the close box choose.
    int32_t buttons[kMaxOperationButtons];
    WindowBase* owner;
    // The remembered position, written back when the box moves; null for
    // the default place.
    int32_t* centreX;
    int32_t* centreY;
    uint32_t helpContext;
};

int32_t OperationQuestionButtonCount(const OperationQuestion& question);

// Returns the chosen button's number, 1 to the count of buttons.
typedef int32_t (*OperationQuestionFunction)(const OperationQuestion& question);
extern OperationQuestionFunction g_AskOperationQuestion;
int32_t AskOperationQuestion(const OperationQuestion& question);
// Puts back the framework's boxes.
void ResetOperationQuestion();
// Asks through the program's question seam (foundation/tasks/user_question.h)
// instead of a box: for runs without windows, whose questions a script
// answers.
int32_t AskOperationQuestionThroughUserSeam(const OperationQuestion& question);

// Builds a question of parts: text ids and strings, in order.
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

// Asks a question with the buttons given (text ids ended by 0); place is an
// (x, y) pair or null. Returns the button's number.
int32_t AskQuestionWithButtons(int32_t textId, const RcString& text, const int32_t* buttons, uint32_t helpContext,
                               int32_t* place, WindowBase* owner = nullptr);
// A message with an OK button.
void ShowOperationMessage(int32_t textId, const RcString& text, WindowBase* owner = nullptr);
