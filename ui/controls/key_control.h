#pragma once
#include <cstdint>

#include "ui/controls/control.h"
// An invisible control that takes the focus and turns every key into an
// event {key, 0, id, kKeyEventCode} for its window; gaining and losing the
// focus post the values kKeyControlGotFocus and kKeyControlLostFocus.

constexpr int32_t kKeyEventCode = 0x1000;
constexpr int32_t kKeyControlGotFocus = -1;
constexpr int32_t kKeyControlLostFocus = -2;
// The delivery mode that posts a key before the input loop is released;
// any other mode releases it first.
constexpr int32_t kKeyPostFirst = 65;

class KeyControl : public Control {
public:
    KeyControl(WindowBase* owner, int32_t id, int32_t deliveryMode, int32_t helpContext);

    void OnKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;

private:
    int32_t deliveryMode_;
};
