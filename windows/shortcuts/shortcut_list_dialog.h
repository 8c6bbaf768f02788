#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// Makes one shell shortcut in a folder for each path of a list, one after
// the other, as the operation progress windows work: for each it proposes
// a name (the program's description), lets the user change name and
// arguments and makes the shortcut when told to, or at once for every
// entry when all are to be made without asking.

struct CountedList;
class FileSystem;

// What the dialog does next.
enum ShortcutState : int32_t {
    kShortcutsCancelled = 0,
    kShortcutWaiting = 1,
    kShortcutCreate = 2,
    kShortcutSkip = 3,
};

// The dialog's controls.
enum ShortcutControl : int32_t {
    kShortcutCancelButton = 0,
    kShortcutNameField = 1,
    kShortcutArgumentsField = 2,
    kShortcutGoButton = 3,
    kShortcutAllButton = 4,
    kShortcutSkipButton = 5,
};

class ShortcutListDialog : public WindowBase {
public:
    // Takes the entries (full paths) over. Modal over the owner; releases
    // its lock when built.
    ShortcutListDialog(CountedList* entries, const RcString& targetFolder, const RcString& arguments,
                       int32_t allWithoutAsking, WindowBase* owner, const RcString& title, int32_t iconId);
    ~ShortcutListDialog() override;

    int OnEvent(const ControlEvent& event) override;

    // The first decision and the target folder made ready; false when the
    // user cancelled or the folder cannot be used.
    bool PrepareShortcuts();
    // One shortcut per entry; false when the user stopped.
    bool CreateShortcuts();
    // 0 cancelled, 2 create, 3 skip.
    int32_t WaitForDecision();

    int32_t State() const { return state_; }
    int32_t EntryIndex() const { return entryIndex_; }
    bool AllWithoutAsking() const { return allWithoutAsking_ != 0; }

private:
    int32_t entryCount_;
    int32_t entryIndex_;
    int32_t state_;
    int32_t startAtOnce_;
    int32_t allWithoutAsking_;
    CountedList* entries_;
    RcString targetFolder_;
    RcString arguments_;
    RcString title_;
};

// Makes the directory and its missing parents on the file system (which
// it releases); true when a directory stands there afterwards, false when
// a file is in the way or a directory could not be made.
bool EnsureDirectory(FileSystem* fileSystem, const RcString& path);
