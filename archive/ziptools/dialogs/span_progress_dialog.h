#pragma once
#include <cstdint>

#include "archive/ziptools/zip_tool_host.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The progress window of a span or join: the source and target, the
// percentage with its bar, a button that starts, pauses and resumes, and
// Cancel. Its buttons only set flags; the run polls them through
// CheckSpanDisk before each piece it copies.

constexpr int32_t kProgressGoButton = 1;
constexpr int32_t kProgressCancelButton = 0;

// The flags the buttons set.
constexpr uint32_t kProgressCancelRequested = 1;
constexpr uint32_t kProgressPaused = 2;

class SpanProgressDialog : public WindowBase {
public:
    SpanProgressDialog(ZipToolMode mode, const RcString& source, const RcString& target, WindowBase* owner,
                       const RcString& title, int32_t iconId);
    ~SpanProgressDialog() override;
    int OnEvent(const ControlEvent& event) override;

    ZipToolMode Mode() const { return mode_; }
    uint32_t Flags() const { return flags_; }
    void ClearFlags() { flags_ = 0; }
    void SetPaused() { flags_ = kProgressPaused; }
    // The go button's label, by text id.
    int GoLabel() const { return goLabel_; }
    void SetGoLabel(int textId);
    // Draws the percentage and its bar and puts it in the short title; 1
    // when it changed.
    int ShowPercentage(int32_t percent);

private:
    void DrawLines(const RcString& source, const RcString& target);

    ZipToolMode mode_;
    uint32_t flags_;
    int goLabel_;
    int32_t percent_;
    int32_t percentTop_;
    RcString title_;
};

// The percentage of done out of total: 0 for no total or done outside it.
int32_t SpanPercentage(int64_t done, int64_t total);

// Shows the progress and handles pause and cancel: 1 go on, 0 the user
// cancelled. Called by the run's task; the window is found again by id, and
// a window that is gone lets the run go on.
int CheckSpanDisk(WindowSerialId progress, int64_t done, int64_t total);
