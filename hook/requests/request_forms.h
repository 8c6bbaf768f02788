#pragma once
#include <cstdint>
// The forms of VELShellMessage, told apart by the signed 32-bit value in
// wParam and whether lParam carries a mapping handle. No menu request is
// smaller than 6 bytes, so -1 and -2 are free for the drop-target forms.

enum ShellRequestForm {
    kShellRequestNone,
    kShellRequestMenu,                // -size, mapping
    kShellRequestDrag,                // stream size, mapping
    kShellRequestCapture,             // 0 or positive, no mapping
    kShellRequestRegisterDropTarget,  // -1, mapping
    kShellRequestRevokeDropTarget,    // -2, no mapping
};

constexpr int32_t kRegisterDropTargetValue = -1;
constexpr int32_t kRevokeDropTargetValue = -2;
constexpr int32_t kCaptureValue = 1;

ShellRequestForm ClassifyShellRequest(int32_t value, bool hasMapping);
