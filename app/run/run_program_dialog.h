#pragma once
#include <cstdint>

#include "app/commands/command_runner.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_base.h"
// The Execute command's dialog: a program line, a working directory, four
// parameter lines that may be filled from the selected items, and the
// start options; it runs the program once or for each item in turn.

struct CountedList;
struct DragItem;

// Opens the dialog for a Command of kind 14 (the command runner's entry);
// with an owner it edits the Command's options.
void OpenRunProgramDialog(const CommandOperands& operands);

// The rows: the program, the directory and four parameter lines, each with
// a box that fills it from the selected items.
constexpr int32_t kRunRowCount = 6;
constexpr int32_t kRunProgramField = 1;
constexpr int32_t kRunDirectoryField = 3;
constexpr int32_t kRunFirstParameterField = 5;
// The field of a row, and the box beside it.
constexpr int32_t RunRowField(int32_t row) { return 2 * row + 1; }
constexpr int32_t RunRowBox(int32_t row) { return 2 * row + 2; }
constexpr int32_t kRunMinimisedBox = 13;
constexpr int32_t kRunMaximisedBox = 14;
constexpr int32_t kRunForAllBox = 15;
constexpr int32_t kRunButton = 16;
constexpr int32_t kRunCancelButton = 0;
// More items than this are run one after another only when the user agrees.
constexpr int32_t kRunItemsWithoutQuestion = 10;

class RunProgramDialog : public WindowBase {
public:
    // The dialog of a Command being run, its options loaded from section;
    // Start or StartWithOperands then shows it or runs the program.
    static RunProgramDialog* NewForCommand(const RcString& section, const RcString& title, int32_t iconId);
    // The options of section edited as the owner's modal child; returns
    // when the dialog has closed (OK has written them into the owner's
    // section).
    static void EditOptions(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId);
    ~RunProgramDialog() override;

    // What the command does once the dialog stands: shows it (an owner's
    // child, or one that waits for the user), fills it from the operands of
    // operandText and mode, or runs at once. Called by the creating task
    // after the construction; the dialog may be gone afterwards.
    void Start(const RcString& operandText, int32_t mode);
    // The same with the operand list made already (taken over; null for
    // none); withItems: there were items to take it from.
    void StartWithOperands(CountedList* operands, bool withItems);

    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // The next operand into the rows whose box is set.
    void FillFromNextOperand();
    // Runs the program for the operand shown, and with box 15 for every
    // later one; closes the dialog when all have run.
    void RunForOperands();
    // One start with the rows as they stand; false when it failed (the
    // dialog is shown again).
    bool RunProgramOnce();

    int32_t OperandCount() const;
    int32_t NextOperand() const { return current_; }

private:
    // Builds the window and loads the options; the caller finishes the
    // construction. creatorLock: the editing creator's wait, or null.
    RunProgramDialog(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId,
                     TaskLock* creatorLock);
    void AddControls();
    void DrawLabels();
    // The boxes of the six rows as bits, row 0 in bit 0.
    uint32_t RowBoxBits() const;
    bool IsChecked(int32_t id) const { return GetCheckById(id) != 0; }
    void ShowDialog();
    void Close();
    // A field's text, environment variables expanded unless the row holds
    // a path taken from an item.
    [[nodiscard]] RcString RowText(int32_t row) const;
    // The working directory of a start: false after the message on an
    // invalid one; *directory empty when the program's own is used.
    bool ChooseDirectory(const RcString& fullPath, RcString* directory);
    [[nodiscard]] RcString ParameterText(bool win32) const;
    bool AskRunForAll(int32_t remaining);
    // A box over the dialog that this task closes, so that the dialog's
    // lock comes back to it.
    BoxPlace OverDialog(int32_t helpContext);

    CountedList* operands_;
    int32_t current_;
    RcString baseTitle_;
    RcString verb_;
    WindowBase* owner_;
    TaskLock* creatorLock_;
    char programAccelerator_;
    // Rows whose text is a path taken from an item (filled or dropped) and
    // not edited since: never expanded.
    bool itemRow_[kRunRowCount];
    int32_t pathKinds_[kRunRowCount];
};
