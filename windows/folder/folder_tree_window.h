#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "windows/tree/window/tree_window.h"
// Window type 4, the window of the Create Shortcut command: a tree of
// folders (never of archives or disk images) in which the user picks the
// folder that receives the shortcuts, with fields for what they point to,
// that folder, their arguments and whether to make them all without
// asking. OK hands the work to the shortcut-creation dialog.

struct CountedList;

// The seven texts a folder tree is opened with, by index.
enum FolderTreeText : int32_t {
    kFolderSourceText = 0,      // the path to link to; empty: none yet
    kFolderTargetText = 1,      // the folder that receives the shortcuts
    kFolderArgumentsText = 2,   // the shortcuts' arguments
    kFolderTitleText = 3,       // the window title
    kFolderIconText = 4,        // the window icon id, decimal
    kFolderAllText = 5,         // all without asking: on when it equals text 123
    kFolderSourceKindText = 6,  // the source's path kind, decimal
    kFolderTextCount = 7,
};
// The fields with texts of their own: source, target and arguments.
constexpr int32_t kFolderFieldTexts = 3;

// The controls below the tree.
enum FolderTreeControl : int32_t {
    kFolderCancelButton = 0,
    kFolderSourceField = 95,
    kFolderTargetField = 96,
    kFolderArgumentsField = 97,
    kFolderAllBox = 98,
    kFolderOkButton = 99,
};

class FolderTreeWindow : public TreeWindow {
public:
    // Takes the seven texts over (the description's entries) and frees
    // them. A failed tree load leaves task error 3002.
    FolderTreeWindow(const WindowDescription& description, CountedList* texts);
    ~FolderTreeWindow() override;

    // WindowBase.
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    int SaveState(const RcString& section) override;
    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;

    // PathNavigator. Another folder: this window is replaced by one on it
    // that keeps the fields.
    void RebuildMenus() override;
    void GoToPath(const RcString& path) override;

    // The tree's current node changed: its path goes into the target field.
    void OpenPath(const RcString& path, int32_t mode, const RcString& currentName) override;
    void OnTreePath(const RcString& path);

    // The OK button's work.
    void CreateShortcutsFor(const RcString& source, const RcString& targetFolder);

    // The seven texts as the controls hold them now (an empty source as
    // text 23). New list.
    [[nodiscard]] CountedList* NewKeptTexts() const;
    int32_t SourceKind() const { return sourceKind_; }

private:
    // OK: both paths checked, then the shortcuts made.
    void Accept();
    // The entries CreateShortcutsFor links: the marked entries of the
    // chosen window, or the source alone. Null when there are none
    // (cancelled, or nothing marked: then told).
    [[nodiscard]] CountedList* EntriesToLink(const RcString& source, WindowBase* notice);

    int32_t sourceKind_;
    int32_t targetKind_;
    RcString sourcePath_;
    RcString targetFolder_;
    RcString arguments_;
    int32_t allWithoutAsking_;
};
