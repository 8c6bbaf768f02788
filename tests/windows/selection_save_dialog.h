#pragma once
#include "ui/controls/check_box.h"
#include "windows/selection/file_selection_dialog.h"
// A small dialog derived from the file-selection dialog as a save dialog
// derives from it: its own field is set before the run starts, its Layout
// lays the base out first and puts a check box into the room it keeps
// below the lists, events of its own box stay with it and the others go to
// the base, and its AcceptSelection refuses a set number of times.

constexpr int32_t kSaveDialogExtraHeight = 40;
constexpr int32_t kSaveDialogBoxId = 70;
constexpr int32_t kSaveDialogFieldValue = 7;

class SelectionSaveDialog : public FileSelectionDialog {
public:
    SelectionSaveDialog(RcString* path, int32_t* kind, const RcString& mask, const RcString& title, int32_t* flag,
                        int32_t refusals)
        : FileSelectionDialog(path, kind, mask, title, flag, nullptr, kSaveDialogExtraHeight,
                              kDefaultSelectionHelp),
          refusalsLeft_(refusals) {
        ownField_ = kSaveDialogFieldValue;
        Init();
    }

    void Layout(int32_t width, int32_t height) override {
        FileSelectionDialog::Layout(width, height);
        if (ownField_ == kSaveDialogFieldValue) ++layoutsWithField;
        const CheckBoxSetup setup = {8, ExtraAreaTop(height), this, kSaveDialogBoxId, false, nullptr,
                                     GetHelpContext()};
        new CheckBox(setup);
    }

    int OnEvent(const ControlEvent& event) override {
        if (event.id == kSaveDialogBoxId) {
            ++ownEvents;
            return 0;
        }
        return FileSelectionDialog::OnEvent(event);
    }

    bool AcceptSelection() override {
        if (refusalsLeft_ == 0) return true;
        --refusalsLeft_;
        ++refused;
        return false;
    }

    int32_t layoutsWithField = 0;
    int32_t ownEvents = 0;
    int32_t refused = 0;

private:
    int32_t ownField_ = 0;
    int32_t refusalsLeft_;
};
