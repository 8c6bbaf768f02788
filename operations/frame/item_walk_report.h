#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What a walk over a file set (delete, and the operations that show one
// item at a time) reports to its progress window and asks of the user. The
// questions that follow a failed item live here once: the error question
// with its "skip all" (after which no error is asked about and the file
// system's own report is off), the retry question, and the place where the
// user last moved the walk's questions. The window's report implements the
// rest on screen; probes and benchmarks implement it headless.

class WindowBase;

class ItemWalkReport {
public:
    // 1 go on, 0 stop (may wait while paused and ask the cancel question).
    virtual int CheckContinue() = 0;
    // The item the walk now works on, with its full path; finished items
    // before it of total.
    virtual void ShowItem(const RcString& fullPath, int32_t finished, int32_t total) = 0;
    // The width paths are fitted to in questions; 0 leaves them whole.
    virtual int32_t PathWidth() = 0;
    // A question of the walk at the place the user last moved one to: the
    // chosen button's number, from 1.
    virtual int32_t AskQuestion(const RcString& text, int32_t textId, const int32_t* buttonTextIds,
                                int32_t buttonCount, int32_t helpContext);

    // After the walk's first continue check: the window steps out of the
    // way when the settings ask for it. Default: nothing.
    virtual void OnWalkStarted() {}

    // The path as the walk's questions show it. New string.
    [[nodiscard]] RcString FittedPath(const RcString& path);
    // After an item failed: 1 go on (skip it; "skip all" also stops all
    // further error questions), 0 stop the walk.
    int AskContinueAfterError(const RcString& fullPath);
    // After the file system failed on an item: true to try again. Never
    // asked with quick start or while errors are ignored.
    bool AskRetryAfterFailure(const RcString& fullPath);
    bool IgnoresErrors() const { return ignoreErrors_; }
    bool QuickStart() const { return quickStart_; }
    // A new walk's questions open at the default place.
    void ResetMessagePosition();

protected:
    // quickStart: the QuickStartOperations copy of the run.
    explicit ItemWalkReport(bool quickStart);
    ~ItemWalkReport() = default;
    // The owner of the walk's questions, or null.
    virtual WindowBase* QuestionOwner() = 0;

private:
    bool quickStart_;
    bool ignoreErrors_;
    int32_t messageX_;
    int32_t messageY_;
};
