#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// A small window of centred lines: a please-wait notice, with a Cancel
// button the creator polls, or without a button a hidden window that only
// keeps input away from its owner while a system dialog runs. The creator
// deletes it.

class InfoWindow : public WindowBase {
public:
    // Centred over the owner's client area (null: the default place).
    InfoWindow(const RcString& lines, WindowBase* owner, bool withButton);
    // Without owner and button, centred in the rectangle (screen).
    static InfoWindow* NewInRect(const RcString& lines, int32_t x, int32_t y, int32_t width, int32_t height);
    ~InfoWindow() override;
    int OnEvent(const ControlEvent& event) override;

    bool IsCancelled() const { return cancelled_; }

private:
    struct Frame {
        int32_t x, y, width, height;
        uint32_t style;
        int32_t desktop;
    };
    InfoWindow(const RcString& lines, const Frame& frame, WindowBase* owner, bool withButton);
    static Frame FrameOver(const RcString& lines, WindowBase* owner, bool withButton);

    bool lockReturned_;
    bool cancelled_;
};

constexpr int32_t kCancelLabelGroup = 39;
