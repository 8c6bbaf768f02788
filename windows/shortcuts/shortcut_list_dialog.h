#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// Makes one shell shortcut in a folder for each path of a list, one after
// the other, as the operation progress windows work: for each it proposes
// a name (the program's description), lets the user change name and
// arguments and makes the shortcut when told to, or at once for every
// entry when all are to be made without asking.
//
// The dialog runs in its creator's task (never the main task): the
// creator builds it over its owner (whose lock it holds), calls
// PrepareShortcuts and then CreateShortcuts, takes the dialog's lock and
// deletes it. Between the steps the dialog's lock is free, so its buttons
// reach OnEvent while the creator waits for a decision.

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

// The dialog's help context.
constexpr int32_t kShortcutHelpContext = static_cast<int32_t>(0xCBAFA05Du);

class ShortcutListDialog : public WindowBase {
public:
    // Takes the entries (full paths, RcString*) over. Modal over the owner,
    // whose lock the caller holds; releases its own lock when built.
    ShortcutListDialog(CountedList* entries, const RcString& targetFolder, const RcString& arguments,
                       int32_t allWithoutAsking, WindowBase* owner, const RcString& title, int32_t iconId);
    ~ShortcutListDialog() override;

    int OnEvent(const ControlEvent& event) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;

    // The first decision and the target folder made ready; false when the
    // user cancelled or the folder cannot be used (a message said why).
    bool PrepareShortcuts();
    // One shortcut per entry; false when the user stopped.
    bool CreateShortcuts();
    // 0 cancelled, 2 create, 3 skip. Called without the dialog's lock.
    int32_t WaitForDecision();

    int32_t State() const { return state_; }
    int32_t EntryIndex() const { return entryIndex_; }
    int32_t EntryCount() const { return entryCount_; }
    bool AllWithoutAsking() const { return allWithoutAsking_ != 0; }
    bool StartsAtOnce() const { return startAtOnce_ != 0; }
    // The text id of button 3's label.
    int GoButtonText() const { return goButtonText_; }
    // The two header lines (the second unshortened).
    const RcString& HeaderLine() const { return headerLine_; }
    const RcString& HeaderPath() const { return headerPath_; }

private:
    // What one attempt at the current entry came to.
    enum EntryOutcome : int32_t {
        kEntryMade,      // the shortcut is there: the next entry
        kEntryOffered,   // the entry is offered again
        kEntryStopped,   // the user stopped the run
    };

    void SetGoButtonText(int textId);
    void DrawHeader();
    void SetHeader(const RcString& line, const RcString& path);
    // Header, title and fields for the current entry.
    void ShowEntry(const RcString& path, const RcString& proposedName);
    EntryOutcome CreateEntry(const RcString& path);
    // Asks before an existing file at linkPath is replaced.
    bool MayReplace(const RcString& linkPath);
    EntryOutcome WriteLink(const RcString& path, const RcString& linkPath, const RcString& name,
                           const RcString& arguments);
    // Refused name or a directory in the way: the entry waits for the user.
    void BackToWaiting();
    // Locks the dialog for the calling task; false when it is gone.
    bool LockSelf();
    int32_t AskOverDialog2(const RcString& text);
    void TellOverDialog(const RcString& text);

    int32_t entryCount_;
    int32_t entryIndex_;
    int32_t state_;
    int32_t startAtOnce_;
    int32_t allWithoutAsking_;
    CountedList* entries_;
    RcString targetFolder_;
    RcString arguments_;
    RcString title_;
    // Kept across layouts.
    bool prepared_;
    int goButtonText_;
    RcString headerLine_;
    RcString headerPath_;
    RcString nameText_;
    RcString argumentsText_;
};

// Makes the directory and its missing parents on the file system (whose
// reference it releases); true when a directory stands there afterwards,
// false when a file is in the way or a directory could not be made.
bool EnsureDirectory(FileSystem* fileSystem, const RcString& path);

// The name proposed for a shortcut to path: the program's description
// without the characters a long name may not hold. New string.
[[nodiscard]] RcString ProposeShortcutName(const RcString& path);
