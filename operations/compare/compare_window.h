#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/frame/automatic_continue.h"
#include "operations/compare/compare_viewers.h"
#include "operations/compare/compare_walk.h"
#include "ui/window/window_base.h"

// The compare window: the two operands at the top, the pair being compared
// or the last result below, the continue button (start, pause, continue,
// close), Cancel, and the show button that opens a shown difference in two
// file viewers.

constexpr int32_t kCompareCancelButton = 0;
constexpr int32_t kCompareContinueButton = 1;
constexpr int32_t kCompareShowButton = 2;
constexpr int32_t kCompareHelpContext = static_cast<int32_t>(0xbd6ce9ecu);

// The file viewer's entry that opens a file at an offset in the left (0) or
// right (1) half of the work area, reusing the viewer viewerId when it
// still lives; the viewer's serial id, or -1. The default entry opens
// nothing: it writes down its calls and answers -1.
struct CompareViewerEntries {
    int32_t (*showFileAt)(const RcString& path, int32_t viewerId, int64_t offset, int half);
};
extern CompareViewerEntries g_CompareViewerEntries;
void ResetCompareViewerEntries();
// The calls the recording entry saw: how many, and the last one's details.
struct ShowFileAtCall {
    char path[260];
    int32_t viewerId;
    int64_t offset;
    int half;
};
int32_t RecordedShowFileAtCount();
const ShowFileAtCall& RecordedShowFileAt(int32_t index);  // index below 8
void ClearRecordedShowFileAt();

class CompareWindow : public WindowBase {
public:
    // state belongs to the walk's report and outlives the window.
    CompareWindow(const RcString& label1, const RcString& path1, const RcString& label2, const RcString& path2,
                  AutomaticContinueState* state, WindowBase* owner, const RcString& title, int32_t iconId);
    ~CompareWindow() override;
    int OnEvent(const ControlEvent& event) override;

    void ShowPair(const RcString& firstPath, const RcString& secondPath);
    void ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry* first,
                    const DirEntry* second, CompareResult result);
    void ShowPercent(int32_t percent);
    void SetContinueLabel(int textId);
    // The show button: the files and offset it opens, enabled; or disabled.
    void OfferViewers(const RcString& firstPath, const RcString& secondPath, int64_t offset);
    void WithdrawViewers();
    CompareViewerIds GetViewerIds() const { return viewers_; }

private:
    void ClearResultArea();
    void ShowInViewers();

    AutomaticContinueState* state_;
    RcString title_;
    RcString shownPaths_[2];
    int64_t shownOffset_;
    CompareViewerIds viewers_;
    int32_t resultTop_;
};

// The report of a walk to its compare window, found by serial id at each
// call (a window that has gone counts as cancelled).
class CompareWindowReport final : public CompareReport {
public:
    explicit CompareWindowReport(bool quickStart) : state_(quickStart) {}
    void Attach(WindowSerialId window) { window_ = window; }
    AutomaticContinueState* GetState() { return &state_; }

    int CheckContinue(bool wait) override;
    bool IsAutomatic() override { return state_.IsAutomatic(); }
    void ShowPair(const RcString& firstPath, const RcString& secondPath) override;
    void ShowPercent(int32_t percent) override;
    void ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry* first,
                    const DirEntry* second, CompareResult result, Stop stop) override;
    void OfferViewers(const RcString& firstPath, const RcString& secondPath, int64_t offset) override;
    void WithdrawViewers() override;
    bool AskRetryAfterReadError(const RcString& firstPath, const RcString& secondPath) override;
    bool AskStopAfterReadError(const RcString& firstPath, const RcString& secondPath) override;
    void ShowEnd(int textId, const RcString* path, int trailingTextId) override;
    void ShowOutOfMemory() override;

private:
    CompareWindow* Locked();
    void Unlock(CompareWindow* window);
    int32_t AskAboutPaths(int leadText, const RcString& firstPath, const RcString& secondPath, int closingText,
                          int button1Text, int button2Text);

    AutomaticContinueState state_;
    WindowSerialId window_ = kNoWindow;
    bool stopped_ = false;
};
