#pragma once
#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The dialog that asks for a new volume label: one field with the current
// label, OK and Cancel. It is modal: the asking task waits until it closed
// (with the activity text 1459 meanwhile).

constexpr int32_t kMaxVolumeLabelLength = 11;
constexpr int kTextVolumeLabelTooLong = 903;
constexpr int kTextVolumeLabelBadCharacter = 904;
constexpr int kTextVolumeLabelCancelled = 1460;

// Makes a typed label what the drive keeps: blanks trimmed, upper case.
// 0 when it is a label, else the message's text id (903 longer than 11
// characters, 904 a character that no short name holds, or a '.').
int CheckVolumeLabel(RcString* label);

class VolumeLabelDialog : public WindowBase {
public:
    // Asks and waits; *result (initialised) receives the new label, or the
    // text 1460 when the dialog was cancelled. Not from the main task.
    static void Ask(RcString* result, WindowBase* owner, const RcString& label, const RcString& title,
                    int32_t iconId);
    int OnEvent(const ControlEvent& event) override;
    ~VolumeLabelDialog() override;

private:
    VolumeLabelDialog(RcString* result, WindowBase* owner, const RcString& label, const RcString& title,
                      int32_t iconId, TaskLock* creatorLock);
    // OK: true when the label was taken and the dialog closes.
    bool Accept();
    void Close();

    RcString* result_;
    RcString text_;
    TaskLock* creatorLock_;
};

// The file-system layer's line input for the label: null when cancelled.
void AskVolumeLabelLine(RcString** result, const RcString& initial, void* owner);
