/*
 * Computes the positions of a small dialog from the window font's measures and creates its field
 * and buttons from them. LayOutSmallDialog comes first, since the two Add functions only read its
 * result; calling AddDialogField before AddDialogButtons puts the field first in the Tab order.
 * DialogWaitActivity stands apart and keeps a waiting task's activity correct.
 */
#include "app/drives/small_dialog_layout.h"

#include <algorithm>

#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_base.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
// The field holds about this many average characters.
constexpr int32_t kFieldCharacters = 32;
constexpr int32_t kCheckBoxSide = 13;

}  // namespace

// Stacks the rows downwards while y moves on, and widens the inner width to the broadest row. With
// line height 16, blank width 4 and buttons of 75 by 24, the field wants 32 * 4 * 2 = 256 and the
// buttons 166, so the width is 288; without a check box the buttons sit at y 56 and the height is
// 96.
SmallDialogLayout LayOutSmallDialog(const RcString* checkLabel) {
    const BoxMetrics metrics = CurrentBoxMetrics();
    SmallDialogLayout layout = {};
    layout.margin = metrics.lineHeight;
    layout.fieldY = layout.margin;
    layout.fieldWidth = kFieldCharacters * metrics.blankWidth * 2;
    layout.fieldHeight = metrics.buttonHeight;
    layout.buttonWidth = metrics.standardButtonWidth;
    layout.buttonHeight = metrics.buttonHeight;
    int32_t y = layout.fieldY + layout.fieldHeight + layout.margin;
    int32_t inner = std::max(layout.fieldWidth, 2 * layout.buttonWidth + layout.margin);
    // Without a label checkY stays 0 and must not be used.
    if (checkLabel) {
        layout.checkY = y;
        y += CheckBoxRowHeight() + layout.margin;
        inner = std::max(inner, kCheckBoxSide + 2 * metrics.blankWidth + TextWidth(*checkLabel));
    }
    layout.buttonY = y;
    layout.width = 2 * layout.margin + inner;
    // The field is stretched to the final inner width, which a long check box label or wide
    // buttons may have made larger than its first value.
    layout.fieldWidth = layout.width - 2 * layout.margin;
    layout.height = layout.buttonY + layout.buttonHeight + layout.margin;
    return layout;
}

EditField* AddDialogField(WindowBase* dialog, const SmallDialogLayout& layout, int32_t fieldId,
                          const RcString& text) {
    auto* field = new EditField(layout.margin, layout.fieldY, layout.fieldWidth, layout.fieldHeight, dialog, fieldId,
                                text, kNoHelpContext, kEnterToWindow, nullptr, nullptr, false);
    dialog->FocusControlById(fieldId);
    return field;
}

void AddDialogButtons(WindowBase* dialog, const SmallDialogLayout& layout, int32_t okId, int32_t cancelId) {
    new PushButton(layout.margin, layout.buttonY, layout.buttonWidth, layout.buttonHeight, dialog, okId,
                   GetText(kTextOk), kButtonTakesFocus, kNoHelpContext);
    // Placed from the right edge, so Cancel keeps to the margin however wide the dialog became.
    new PushButton(layout.width - layout.margin - layout.buttonWidth, layout.buttonY, layout.buttonWidth,
                   layout.buttonHeight, dialog, cancelId, GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
}

// Reads the current activity at once, so the destructor has something valid to put back even if
// Set was not called.
DialogWaitActivity::DialogWaitActivity() { GetTaskActivity(&kind_, &owner_, &name_); }

DialogWaitActivity::~DialogWaitActivity() { SetTaskActivity(TaskKind(kind_), owner_, name_); }

void DialogWaitActivity::Set(int32_t dialogSerial, int nameTextId) {
    SetTaskActivity(kTaskOperation, dialogSerial, NewStringCopy(GetText(nameTextId)));
}
