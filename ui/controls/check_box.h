#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/controls/control.h"
// A check box: a sunken 13-pixel box with the bitmap strip's check mark,
// and a label whose focus frame surrounds the label only. It covers box,
// gap and label, so a click on the label toggles it too.

constexpr int32_t kCheckBoxSize = 13;

// Everything a check box is made from; a record, so that two ints or two
// texts cannot be passed the wrong way round.
struct CheckBoxSetup {
    int32_t x, y;
    WindowBase* owner;
    int32_t id;
    bool checked;
    const RcString* label;  // null: the box alone
    int32_t helpContext;
};

// Keeps the state (SetLabel, SetControlLabelById).
constexpr int32_t kKeepCheckState = -1;

// The height of a check box's row: the line height + 4, at least 13.
int32_t CheckBoxRowHeight();

class CheckBox : public Control {
public:
    explicit CheckBox(const CheckBoxSetup& setup);
    ~CheckBox() override;

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    // value: the new state, or kKeepCheckState.
    void SetLabel(const RcString& text, int32_t value) override;
    // The box alone; state kControlDrawnPressed while the mouse holds it.
    void DrawState(int32_t state, int32_t part) override;

    int32_t GetChecked() const { return checked_; }
    // Redraws only when the state changes.
    void SetChecked(int32_t state);

private:
    // Splits the accelerator off, draws the label and sets the right edge.
    void PlaceLabel(const RcString& text);
    void ShowLabelFrame();
    void HideLabelFrame();
    void ToggleAndPost();
    int32_t LabelLeft() const;

    int32_t checked_;
    RcString label_;
    bool frameShown_;
};
