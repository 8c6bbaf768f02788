/*
 * Tells the request forms apart, testing -1 before the other negatives because those are menu
 * sizes: -19 with a mapping is a menu request, -19 without one is none.
 */
#include "hook/requests/request_forms.h"

ShellRequestForm ClassifyShellRequest(int32_t value, bool hasMapping) {
    if (!hasMapping) {
        if (value >= 0) return kShellRequestCapture;
        return value == kRevokeDropTargetValue ? kShellRequestRevokeDropTarget : kShellRequestNone;
    }
    if (value == kRegisterDropTargetValue) return kShellRequestRegisterDropTarget;
    if (value < 0) return kShellRequestMenu;
    // A mapping with value 0 fits no form.
    return value > 0 ? kShellRequestDrag : kShellRequestNone;
}
