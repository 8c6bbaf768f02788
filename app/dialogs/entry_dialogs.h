#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The small modal dialogs of the property editor and the menu editors: one
// field, OK and Cancel. Each opens over its owner (whose lock the caller
// holds), shows its activity while the caller waits, and returns when it has
// closed.

struct DragItem;

class EntryDialog : public WindowBase {
public:
    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;
    ~EntryDialog() override;

protected:
    // title: the window's; pathField: a path field with its browse button
    // that takes dropped files (as containers) and directories.
    EntryDialog(const RcString& title, const RcString& text, bool pathField, WindowBase* owner, RcString* result,
                TaskLock* creatorLock);
    // Runs the dialog made by the caller: its activity shown until it closes.
    static void Wait(EntryDialog* dialog, RcString* activity, WindowBase* owner, class DialogWait* wait);
    // OK: the field's text checked; true puts it into the result and closes.
    virtual bool Accept(const RcString& text) = 0;
    // Cancel: what the result becomes.
    virtual void Cancelled() = 0;
    RcString* Result() const { return result_; }

private:
    void Close();

    RcString* result_;
    TaskLock* creatorLock_;
    int32_t pathKind_;
};

// One path field: OK normalises it (an invalid composite path is refused
// with a message); Cancel empties the path.
class PathDialog : public EntryDialog {
public:
    static void Run(RcString* path, WindowBase* owner);

private:
    PathDialog(RcString* path, WindowBase* owner, TaskLock* creatorLock);
    bool Accept(const RcString& text) override;
    void Cancelled() override;
};

// A name of at most 64 characters, blanks trimmed; Cancel gives the cancel
// marker (text 23).
class NameEntryDialog : public EntryDialog {
public:
    static void Run(RcString* name, const RcString& title, WindowBase* owner);

protected:
    NameEntryDialog(RcString* name, const RcString& title, WindowBase* owner, TaskLock* creatorLock);
    bool Accept(const RcString& text) override;
    void Cancelled() override;
};

// A menu's name: like NameEntryDialog, and neither empty nor the name of a
// built-in menu.
class MenuNameDialog : public NameEntryDialog {
public:
    static void Run(RcString* name, WindowBase* owner);

private:
    MenuNameDialog(RcString* name, WindowBase* owner, TaskLock* creatorLock);
    bool Accept(const RcString& text) override;
};

// Until the menu definitions exist: 1 to 6 for the name of a built-in menu,
// else 0. Default: the English names the text table holds.
extern int32_t (*g_FindBuiltinMenuName)(const RcString& name);
int32_t FindBuiltinMenuNameByTexts(const RcString& name);

// What a path field takes from a drop: a dropped file followed by ':' (it
// opens as a container), a directory as it is; false for other drags.
bool DroppedPathText(const DragItem& item, RcString* text);

// Whether a text is the cancel marker of the name dialogs.
bool IsCancelMarker(const RcString& text);

constexpr int32_t kMaxEntryNameLength = 64;
constexpr int32_t kEntryFieldId = 1;
constexpr int32_t kEntryOkId = 2;
constexpr int32_t kEntryCancelId = 0;
constexpr int kTextCancelMarker = 23;
constexpr int kTextPathDialogTitle = 133;
constexpr int kTextInvalidPath = 375;
constexpr int kTextNameDialogActivityEnd = 647;
constexpr int kTextPathDialogActivity = 1576;
constexpr int kTextNameDialogTitle = 1584;
constexpr int kTextNameDialogActivity = 1585;
constexpr int kTextNameTooLong = 1586;
constexpr int kTextMenuNameTitle = 1587;
constexpr int kTextMenuNameActivity = 1588;
constexpr int kTextMenuNameEmpty = 1589;
constexpr int kTextBuiltinMenuStart = 1590;
constexpr int kTextBuiltinMenuEnd = 1591;
