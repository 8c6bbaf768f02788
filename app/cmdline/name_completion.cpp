#include "app/cmdline/name_completion.h"

#include "foundation/text/text_table.h"

void InitCompletionState(CompletionState* state) {
    state->base.InitCopy(SharedEmptyText());
    state->lastName.InitCopy(SharedEmptyText());
    state->lastIsDirectory = true;
    state->fresh = true;
}

void FreeCompletionState(CompletionState* state) {
    state->base.Release();
    state->lastName.Release();
}

void FreeCompletionWord(CompletionWord* word) {
    word->directory.Release();
    word->name.Release();
}

void SplitCompletionWord(const RcString&, CompletionWord* word) {
    word->start = 0;
    word->quoted = false;
    word->directory.InitCopy(SharedEmptyText());
    word->name.InitCopy(SharedEmptyText());
    word->isPattern = false;
    word->argument = false;
}

int CompareCandidates(const CompletionCandidate&, const CompletionCandidate&) { return 0; }

int32_t ChooseCandidate(const CompletionCandidate*, int32_t, const RcString&, bool, int32_t) { return -1; }

void CompleteName(CompletionState*, const RcString& line, int32_t, CompletionOutcome* outcome) {
    outcome->messageTextId = kTextNoCandidates;
    outcome->message.InitCopy(SharedEmptyText());
    outcome->text.InitCopy(line);
    outcome->caret = line.GetLength();
}

void FreeCompletionOutcome(CompletionOutcome* outcome) {
    outcome->message.Release();
    outcome->text.Release();
}
