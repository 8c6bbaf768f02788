#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The layout the drive dialogs share: a one-line field at the top, an
// optional check box below it, and OK at the bottom left and Cancel at the
// bottom right, in the window font's measures.

class WindowBase;
class EditField;

struct SmallDialogLayout {
    int32_t width, height;  // client area
    int32_t margin;
    int32_t fieldY, fieldWidth, fieldHeight;
    int32_t checkY;  // meaningful with a check box
    int32_t buttonY, buttonWidth, buttonHeight;
};

// checkLabel: the check box's label, or null for a dialog without one.
SmallDialogLayout LayOutSmallDialog(const RcString* checkLabel);

// The field (id fieldId) with its text, which has the focus; the controls
// made after it follow it in the Tab order.
EditField* AddDialogField(WindowBase* dialog, const SmallDialogLayout& layout, int32_t fieldId,
                          const RcString& text);
// The two buttons, OK's and Cancel's ids.
void AddDialogButtons(WindowBase* dialog, const SmallDialogLayout& layout, int32_t okId, int32_t cancelId);

// The task's activity while it waits for a dialog, so that the end
// sequence sees the open dialog; put back when the dialog has closed.
class DialogWaitActivity {
public:
    DialogWaitActivity();
    ~DialogWaitActivity();
    DialogWaitActivity(const DialogWaitActivity&) = delete;
    DialogWaitActivity& operator=(const DialogWaitActivity&) = delete;
    void Set(int32_t dialogSerial, int nameTextId);

private:
    uint32_t kind_;
    int32_t owner_;
    RcString* name_;
};
