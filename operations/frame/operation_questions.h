#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Every question a running operation asks goes through one replaceable
// entry: the composed text with the id of its leading text, the buttons by
// text id and the place. By default the framework's message boxes answer;
// tests answer by text id, and the recording program records each question
// and answers it from its rules.

class WindowBase;

constexpr int32_t kMaxOperationButtons = 5;

struct OperationQuestion {
    const RcString& text;
    int32_t textId;  // the question's leading text
    const int32_t* buttonTextIds;
    int32_t buttonCount;  // 1 to kMaxOperationButtons; the last is what Esc chooses
    // Where the box opens and where its last position is written back (the
    // operation's message position pair; 0x80000000 = default). The asker
    // holds the owner's lock (a progress window's) while it asks.
    WindowBase* owner;
    int32_t* centreX;
    int32_t* centreY;
    int32_t helpContext;
};

// The chosen button's number, 1 to buttonCount.
typedef int32_t (*OperationQuestionFunction)(const OperationQuestion& question);
extern OperationQuestionFunction g_AskOperationQuestion;
int32_t AskOperationQuestion(const OperationQuestion& question);
// Puts back the framework's boxes.
void ResetOperationQuestion();
