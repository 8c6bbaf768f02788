#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/controls/control.h"
// A push button: a text button that takes part in the default-button rule,
// a bitmap button (scroll arrows) or an invisible button that only its
// accelerator letter operates (tabs, browse buttons). Held buttons post
// repeats on the coarse tick clock, so tests step time instead of sleeping.

struct BitmapCell;

constexpr uint32_t kButtonTakesFocus = 1;

// Time units of GetCoarseTicks from the press of a held button to its first
// repeat; after it one repeat per unit.
constexpr uint32_t kFirstRepeatUnits = 4;

class PushButton : public Control {
public:
    // A text button; a '\b' in the label marks its accelerator letter.
    PushButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
               const RcString& label, uint32_t flags, int32_t helpContext);
    // A button showing a bitmap cell centred; it takes no focus.
    static PushButton* NewBitmapButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner,
                                       int32_t id, const BitmapCell* cell, uint32_t flags, int32_t helpContext);
    // A button that draws nothing; with right < left only its letter works.
    static PushButton* NewInvisible(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner,
                                    int32_t id, uint32_t flags, char accelerator, int32_t helpContext);
    ~PushButton() override;

    void DrawFocusState() override { DrawFrame(); }
    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    // value: the enabled flag.
    void SetLabel(const RcString& text, int32_t value) override;
    void DrawState(int32_t state, int32_t part) override;

    [[nodiscard]] RcString GetLabel() const;
    bool IsEnabled() const { return enabled_; }
    uint32_t GetFlags() const { return flags_; }

protected:
    // A button that takes no focus and whose DrawState the derived class
    // gives: the base draws nothing of it.
    PushButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id, uint32_t flags,
               int32_t helpContext);

private:
    enum Look : int32_t { kLookText, kLookBitmap, kLookInvisible };

    PushButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id, uint32_t flags,
               int32_t helpContext, bool takesFocus, Look look);
    void DrawFrame();
    // The label (its accelerator split off) centred on the face, moved by
    // offset pixels right and down.
    void DrawLabel(int32_t offset);
    void DrawFocusDots();
    void RedrawFace();
    void TakeLabel(const RcString& text);
    void DrawFace(int32_t inset);
    void DrawRing(int32_t inset, int32_t colour);
    void DrawCell(int32_t offset);
    // The rule of the final redraw: a click delivered on the press or
    // before a double click leaves the button pressed.
    bool StaysPressedAfter(uint32_t action) const;
    // Posts the hold's press, repeats and release; false when a handler
    // error ended the hold (the loop then released as it must be).
    bool TrackHold(ControlHit* hit, ControlEvent* event);

    uint32_t flags_;
    bool enabled_;
    int32_t accelPosition_;
    const BitmapCell* cell_;
    RcString label_;
    Look look_;
};
