#pragma once
#include <cstdint>

#include "app/cmdline/name_completion.h"
#include "app/commands/command_runner.h"
#include "foundation/text/rc_string.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_base.h"
// The command-line window: the current directory at the left and a line to
// type commands in, with completion, history and the interpreter's own
// directory commands. At most one is open.

class CommandWindow;

// Control ids: the invisible button over the directory, and the line.
constexpr int32_t kDirectoryLabelId = 1;
constexpr int32_t kCommandEditId = 2;

// Key codes of the key table the line reads besides the edit field's own.
constexpr int32_t kKeyShiftEnter = 273;
constexpr int32_t kKeyAltEnterLine = 276;
constexpr int32_t kKeyShiftAltEnter = 277;
constexpr int32_t kKeyCtrlMinus = 281;
constexpr int32_t kKeyAltF8 = 507;

// The line: Tab completes, Up and Down walk the history, the Enter keys
// execute, Esc closes, and keys of no meaning to an edit field act on the
// typed path as item commands.
class CommandEdit : public EditField {
public:
    CommandEdit(int32_t x, int32_t y, int32_t width, int32_t height, CommandWindow* window, const RcString& text);

    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    int Browse() override;
    int BrowseAlternate() override;

    // Inserts a path at the caret, quoted by the command-line rule.
    void InsertPath(const RcString& path);

private:
    // The chosen path (a new string) goes in at the caret.
    int InsertChosen(int chosen, const RcString& path);

    CommandWindow* window_;
};

class CommandWindow : public WindowBase {
public:
    // A window at the saved place; path (may be empty) becomes the current
    // directory, a file's name (mode kPathIsFile) goes into the line.
    CommandWindow(const RcString& path, int32_t mode, const RcString& title, int32_t iconId);
    ~CommandWindow() override;

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // What the line execution asks of the window.
    // The edit text as typed. A new string.
    [[nodiscard]] RcString TypedText() const;
    // Empties the line, restores the title and starts a new completion.
    void ClearLine();
    // A message (text id) in the title, until the title is restored.
    void ShowTitleText(int textId);
    void RestoreTitle();
    // Hidden while a program starts; shown again after a failed start.
    void HideForStart();
    void ShowAfterFailedStart();
    // Closes the window once a program started.
    void CloseAfterStart();
    // Lays the window out again: the current directory changed.
    void DirectoryChanged();

    // What the line and the opening do.
    // Replaces the line (the caret at its end or at caret when not -1).
    void SetLine(const RcString& text, int32_t caret);
    // A path given to the window: the current directory, and for a file its
    // name quoted by the rule followed by a blank in the line.
    void TakePath(const RcString& path, int32_t mode);
    void SetTitleText(const RcString& title);
    // Tab (direction 1) and Shift+Tab (-1).
    void Complete(int32_t direction);
    void StartNewCompletion() { completion_.fresh = true; }
    void ShowHistoryLine(int32_t position);
    void ChooseHistoryLine();
    void OpenTypedPath();
    // An item command on the typed path; 0 when the key meant nothing.
    int RunItemKey(int32_t key);
    void ShowMessageInTitle(const RcString& message);
    const RcString& TitleText() const { return titleText_; }
    CommandEdit* Edit() const;

private:
    void DirectoryLabelEvent(const ControlEvent& event);

    CompletionState completion_;
    RcString editText_;
    int32_t editCaret_;
    RcString titleText_;
    int32_t labelRight_;
};

// Tests answer the history popup (Alt+F8) themselves; null restores the
// real one.
void SetHistoryMenuForTesting(TextMenuFunction track);

// The open command-line window, or null.
CommandWindow* FindCommandWindow();
// Keeps the open window's width and place in the shared state.
void NoteCommandWindowPlace();

// Command kind 27: opens the window, or brings the open one forward; a path
// becomes the current directory, a file's name goes into the line.
void OpenCommandWindow(const CommandOperands& operands);
