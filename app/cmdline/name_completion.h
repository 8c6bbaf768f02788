#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// File-name completion of the command line: the word at the end of the line
// is split into its directory and name parts, the directory's entries that
// fit are ordered (directories first), and the next or previous one after
// the last completed name replaces the word. No wrap-around at either end.

struct CompletionState {
    RcString base;      // the line, expanded, when the completion started
    RcString lastName;  // the name completed last; empty at the start
    bool lastIsDirectory;
    bool fresh;         // set by every change of the line
};

void InitCompletionState(CompletionState* state);
void FreeCompletionState(CompletionState* state);

// The word at the end of a line.
struct CompletionWord {
    int32_t start;       // where the word (with its opening quote) begins
    bool quoted;         // the line ended in '"'
    RcString directory;  // as typed, possibly empty
    RcString name;       // as typed, trailing dots included
    bool isPattern;      // the name holds wildcards
    bool argument;       // something other than one opening quote stands before it
};
// Splits the line (a new directory and name in word).
void SplitCompletionWord(const RcString& line, CompletionWord* word);
void FreeCompletionWord(CompletionWord* word);

// The entries of a directory that fit a word, ordered.
struct CompletionCandidate {
    RcString name;
    bool isDirectory;
};
// Directories first, then by name as file names; -1, 0 or 1.
int CompareCandidates(const CompletionCandidate& a, const CompletionCandidate& b);
// The index of the candidate to take after the last one (lastName empty at
// the start), -1 when the move leaves the list.
int32_t ChooseCandidate(const CompletionCandidate* candidates, int32_t count, const RcString& lastName,
                        bool lastIsDirectory, int32_t direction);

// What a completion step gives the window.
struct CompletionOutcome {
    int messageTextId;  // 0: text and caret are set; else the title's text
    RcString message;   // a message of its own (an invalid pattern), else empty
    RcString text;
    int32_t caret;
};
// Text ids of the title messages.
constexpr int kTextNoCandidates = 1430;
constexpr int kTextNoFurtherCandidate = 1431;
constexpr int kTextDirectoryUnreadable = 1432;
constexpr int kTextPathUnreachable = 1433;

// One step; outcome's strings are new (text and message start empty).
void CompleteName(CompletionState* state, const RcString& line, int32_t direction, CompletionOutcome* outcome);
void FreeCompletionOutcome(CompletionOutcome* outcome);
