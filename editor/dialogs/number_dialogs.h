#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "editor/dialogs/modal_dialog.h"
// The two number dialogs: the picker for a value 1 to 16 on a slider (the
// tab width) and the entry of a number within a range (go to line, go to
// offset, line width). Each runs modally over its owner; Run returns once it
// has closed, with the caller's variables written on OK.

enum NumberPickerControl : int32_t {
    kPickerCancelButton = 0,
    kPickerBar = 1,
    kPickerOkButton = 2,
};

class NumberPickerDialog : public ModalDialog {
public:
    // *value (1..16) is replaced on OK; okOnly: one OK button, no Cancel.
    // Returns true when OK closed the dialog.
    static bool Run(int32_t* value, WindowBase* owner, bool okOnly);

    int OnEvent(const ControlEvent& event) override;

    int32_t CurrentValue() const { return value_; }

private:
    NumberPickerDialog(int32_t* value, WindowBase* owner, bool okOnly, bool* accepted, TaskLock* creatorLock);

    int32_t* valueOut_;
    bool* acceptedOut_;
    int32_t value_;
};

enum NumberEntryControl : int32_t {
    kEntryCancelButton = 0,
    kEntryField = 1,
    kEntryOkButton = 2,
};

class NumberEntryDialog : public ModalDialog {
public:
    // *text presets the field and receives the accepted text, *value the
    // number, *ok 1 after an accepted number and 0 after Cancel.
    static void Run(int32_t minimum, int32_t maximum, RcString* text, int32_t* value, int32_t* ok,
                    const RcString& label, const RcString& caption, WindowBase* owner);

    int OnEvent(const ControlEvent& event) override;

private:
    NumberEntryDialog(int32_t minimum, int32_t maximum, RcString* text, int32_t* value, int32_t* ok,
                      const RcString& label, const RcString& caption, WindowBase* owner, TaskLock* creatorLock);
    void Accept();

    int32_t minimum_, maximum_;
    RcString* textOut_;
    int32_t* valueOut_;
    int32_t* okOut_;
};

// "Enter a number from" + minimum + " and " + maximum + "." (a new string).
[[nodiscard]] RcString NumberRangeMessage(int32_t minimum, int32_t maximum);

constexpr int kTextPickerTitle = 1751;
constexpr int kTextPickerMemoryLow = 1752;
constexpr int kTextPickerActivity = 1753;
constexpr int kTextNumberOutOfRange = 1754;
constexpr int kTextNumberActivityStart = 1563;
constexpr int kTextNumberActivityEnd = 1564;
