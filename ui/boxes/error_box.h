#pragma once
#include <windows.h>

#include "foundation/tasks/user_question.h"
// The program's error box: a small modal dialog of its own class, shown
// without the task system and while every program window is disabled. It is
// what questions become once the user interface runs.

// Text, button count 1 to 3 and the button texts joined by text 98 ('\b'
// marks an accelerator); returns the chosen button's number, 1 to count.
int ShowErrorBox(const char* text, int buttonCount, const char* buttonTexts);
// The same box of a named class. When that class cannot be registered (its
// name is taken by another procedure) the system box asks with the same
// buttons instead.
int ShowErrorBoxOfClass(const char* className, const char* text, int buttonCount, const char* buttonTexts);

// Through the question seam (AskUser), text and buttons by text id; the answer
// is the button number.
int ShowErrorBox1(int textId, int buttonTextId);
int ShowErrorBox2(int textId, int button1TextId, int button2TextId);
int ShowErrorBox3(int textId, int button1TextId, int button2TextId, int button3TextId);
// A text put together from texts and names; the question carries the id of
// its leading text so scripted answers can tell the questions apart.
int ShowComposedErrorBox(int leadingTextId, const char* text, const int* buttonTextIds, int count);

// The buttons a question shows: its own (the answer is the button's
// number) or the usual set of its style, whose answers are IDOK, IDYES, ...
struct QuestionButtonSet {
    int count;
    int textIds[kMaxQuestionButtons];
    const int* answers;  // by button number - 1; null: the number itself
};
// False when the style names no usual set.
bool GetQuestionButtons(const UserQuestion& question, QuestionButtonSet* set);
int AnswerOfButton(const QuestionButtonSet& set, int number);

// Answers a question with the error box: own buttons give their number,
// the usual button sets of style their IDOK, IDYES, ... answers.
int AskWithErrorBox(const UserQuestion& question, void* context);
// Makes the error box the answer to every question (start-up calls it).
void UseErrorBoxForQuestions();

// While set, the box's loop first offers every thread message here; one
// it takes (true) is neither dispatched nor kept for after the box.
extern bool (*g_ErrorBoxThreadMessageFilter)(const MSG& message);

constexpr const char* kErrorBoxClassName = "VEL_ERRORBOX";
constexpr int kFirstErrorBoxButtonId = 101;
