#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/frame/item_walk_report.h"
#include "operations/frame/progress_gate.h"
#include "ui/window/window_base.h"
// The progress window of the operations that work on one item at a time
// (delete, rename, attributes, dates, printing files): up to four lines
// naming the run at the top, the current item below them, the main button
// (start, pause, continue) at the left and Cancel at the right. While
// minimised its short title shows the finished share.

constexpr int32_t kProgressMainButton = 1;
constexpr int32_t kProgressCancelButton = 0;

// The texts an operation gives its progress window, by id.
struct ProgressTexts {
    int32_t startLabel;      // the main button before the start
    int32_t itemLead;        // before the item's number ("Deleting file ")
    int32_t cancelQuestion;  // asked on Cancel without quick start
};

// The lines naming the run; lines 3 and 4 may be empty (not shown).
struct ProgressLines {
    const RcString* lines[4];
};

class OperationProgressDialog : public WindowBase {
public:
    // gate belongs to the window's report and outlives the window. Created
    // minimised when quick start and minimising progress windows are both
    // set; owned modally by owner (the operation's dialog).
    OperationProgressDialog(const ProgressTexts& texts, const ProgressLines& lines, ProgressGate* gate,
                            WindowBase* owner, const RcString& title, int32_t iconId);
    ~OperationProgressDialog() override;
    int OnEvent(const ControlEvent& event) override;

    void ShowItem(const RcString& fullPath, int32_t finished, int32_t total);
    int32_t PathWidth() const;
    int32_t MainButtonLabel() const { return mainLabel_; }
    void SetMainButtonLabel(int32_t textId);
    int32_t CancelQuestion() const { return texts_.cancelQuestion; }
    ProgressGate* Gate() { return gate_; }

private:
    int32_t ItemTop() const;

    ProgressTexts texts_;
    ProgressGate* gate_;
    int32_t mainLabel_;
    int32_t lineCount_;
    RcString savedTitle_;
    RcString currentPath_;
};

// The report of a walk to its progress window, found by serial id at each
// call: a window that has gone counts as cancelled.
class OperationProgressReport final : public ItemWalkReport {
public:
    // Takes the QuickStartOperations setting as it is now.
    OperationProgressReport();
    // Opens the window over owner; its serial id.
    WindowSerialId Open(const ProgressTexts& texts, const ProgressLines& lines, WindowBase* owner,
                        const RcString& title, int32_t iconId);
    WindowSerialId Window() const { return window_; }
    int32_t State() const { return gate_.State(); }

    int CheckContinue() override;
    void ShowItem(const RcString& fullPath, int32_t finished, int32_t total) override;
    int32_t PathWidth() override;
    int32_t AskQuestion(const RcString& text, int32_t textId, const int32_t* buttonTextIds, int32_t buttonCount,
                        int32_t helpContext) override;
    // The same with the window locked by the caller.
    int32_t AskLockedQuestion(const RcString& text, int32_t textId, const int32_t* buttonTextIds,
                              int32_t buttonCount, int32_t helpContext);
    // Minimises the window (not hidden) when progress windows are minimised.
    void OnWalkStarted() override;

protected:
    WindowBase* QuestionOwner() override;

private:
    OperationProgressDialog* Locked();
    void Unlock(OperationProgressDialog* window);

    ProgressGate gate_;
    WindowSerialId window_ = kNoWindow;
    OperationProgressDialog* owner_ = nullptr;
};
