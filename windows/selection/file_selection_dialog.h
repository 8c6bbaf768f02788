#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/name_lists.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/fields/browse_kinds.h"
#include "ui/window/window_base.h"
#include "windows/holder/directory_holder.h"
// The program's own modal dialog for choosing a file or a directory on any
// of its file systems: drives, disk images and archives alike, reached
// through composite paths. A drive bar, a directory list (the drive, the
// levels of the shown path, its subdirectories and container files), in
// file mode a file list and a mask edit, a path edit, OK and Cancel.
//
// The dialog runs inside its constructor: the constructing task (never the
// main task) waits until the dialog has closed and then reads its own
// result variables. A derived dialog constructs the base, sets its own
// fields and then calls Init, so that its fields exist before its Layout
// first runs; its Layout calls the base's first, it hands the events it
// does not handle to the base's OnEvent, and its AcceptSelection may keep
// the dialog open.

class DirectoryRowList;
class FileSystem;
struct DirListingCache;
class FileRowList;
struct ListingEvent;

// Path kinds: the drag modes of a path (kPathIsDirectory -1, kPathIsFile -3,
// ...), or a fixed icon id of a browse kind below kFixedIconKindLimit
// (ui/fields/browse_kinds.h), which never changes. kChooseDirectoryKind asks
// for a directory only.
constexpr int32_t kChooseDirectoryKind = -9037;
// The editor's file-name dialog asks for files with this fixed kind.
constexpr int32_t kChooseFileKind = -9040;

// A help context of kDefaultSelectionHelp means the dialog's own.
constexpr int32_t kDefaultSelectionHelp = -1;

// Control ids.
constexpr int32_t kSelectionCancelId = 0;
constexpr int32_t kSelectionDirectoryListId = 1;
constexpr int32_t kSelectionFileListId = 2;
constexpr int32_t kSelectionPathEditId = 3;
constexpr int32_t kSelectionMaskEditId = 4;
constexpr int32_t kSelectionOkId = 41;
// Drop areas beside the controls': the whole window and the client area.
constexpr int32_t kSelectionDropWindow = -1;
constexpr int32_t kSelectionDropClient = 42;

// The current row, top row and horizontal offset of each list, kept across
// a relayout.
struct SelectionListState {
    int32_t current = 0;
    int32_t top = 0;
    int32_t offset = 0;
};

class FileSelectionDialog : public WindowBase, public PathNavigator {
public:
    // Builds the dialog only: resultPath holds the start path and receives
    // the chosen one, pathKind the request and the kind chosen, resultFlag
    // is set to 0 now and to 1 when the dialog is accepted. The most
    // derived constructor calls Init.
    FileSelectionDialog(RcString* resultPath, int32_t* pathKind, const RcString& maskText, const RcString& title,
                        int32_t* resultFlag, WindowBase* owner, int32_t extraHeight, int32_t helpContext);
    ~FileSelectionDialog() override;

    // Shows the start directory and waits until the dialog has closed.
    void Init();

    // WindowBase.
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    int SaveState(const RcString& section) override;
    int AfterNestedDialog(intptr_t configLocked) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // PathNavigator: menus do nothing; GoToPath shows the path.
    void RebuildMenus() override {}
    void GoToPath(const RcString& path) override;

    // Asked before the dialog accepts; false keeps it open.
    virtual bool AcceptSelection() { return true; }

    // The mask text parsed into the include patterns; false when a part
    // was bad or the dialog closed meanwhile.
    bool SetMaskText(const RcString& text);
    // Shows another directory, walking up to a readable one.
    void ChangeDirectory(const RcString& path);
    // Makes a directory-list row current and shows its path.
    void GoToRow(int32_t row);
    // Paths of a directory-list row and of a file-list entry (new strings).
    [[nodiscard]] RcString RowPath(int32_t row) const;
    [[nodiscard]] RcString FilePath(int32_t index) const;
    // Closes the dialog with the path edit's text as result, unless
    // AcceptSelection refuses.
    void Accept();

    // The listing listener's callback (context: the dialog).
    static int OnListingEvent(uintptr_t context, ListingEvent* event);
    // A directory of the shown path took another name: the shown path is
    // the listing's new one.
    void ShowRenamedDirectory(const RcString& shown);
    // The release for an operation: the notice the dialog shows meanwhile
    // and the reload of the directory afterwards. Both are called with the
    // dialog locked once by the caller, who holds it so afterwards unless
    // the dialog closed meanwhile (CloseReleaseNotice answers false then);
    // the destructor closes the notice too.
    bool CloseReleaseNotice();
    void ReloadAfterRelease();
    WindowSerialId NoticeWindowId() const { return noticeWindowId_; }
    // The drive generation the drive bar was last built for.
    uint32_t BarDriveGeneration() const { return barDriveGeneration_; }
    void NoteDriveGeneration(uint32_t generation) { barDriveGeneration_ = generation; }

    // What the lists and the module's operations read.
    const RcString& CurrentDirectory() const { return currentDirectory_; }
    int32_t LevelCount() const { return levelCount_; }
    bool IsDirectoryMode() const { return directoryMode_; }
    bool IsReloadPending() const { return reloadPending_; }
    int32_t CurrentKind() const { return currentKind_; }
    int32_t RequestKind() const { return *pathKind_; }
    DirectoryHolder& Holder() { return holder_; }
    const DirectoryHolder& Holder() const { return holder_; }
    SortedVector& DirectoryEntries() { return directoryEntries_; }
    const SortedVector& DirectoryEntries() const { return directoryEntries_; }
    SortedVector& FileEntries() { return fileEntries_; }
    const SortedVector& FileEntries() const { return fileEntries_; }
    // Directory mode: the path of the directory row last made current.
    const RcString& SelectedDirectory() const { return selectedDirectory_; }
    void SetSelectedDirectory(const RcString& path) { selectedDirectory_.Assign(path); }
    const NameLists& Masks() const { return nameLists_; }
    DirectoryRowList* GetDirectoryList() const { return directoryList_; }
    FileRowList* GetFileList() const { return fileList_; }
    // The extra room a derived dialog keeps below the lists, and where it
    // begins in a client area of that height (above the buttons).
    int32_t ExtraHeight() const { return extraHeight_; }
    int32_t ExtraAreaTop(int32_t height) const;

protected:
    // Fields, in the order the dialog keeps them.
    TaskLock* waitLock_ = nullptr;
    RcString maskText_;
    RcString pathText_;
    RcString selectedDirectory_;
    RcString layoutDrive_;
    SelectionListState listState_[2];
    int32_t lastClickedRow_ = -1;
    RcString* resultPath_;
    int32_t* pathKind_;
    int32_t currentKind_;
    bool directoryMode_;
    DirectoryRowList* directoryList_ = nullptr;
    FileRowList* fileList_ = nullptr;
    SortedVector directoryEntries_;  // DirEntry pointers of the listing, CompareEntriesDirsFirst
    SortedVector fileEntries_;       // DirEntry pointers of the listing, listing order
    bool reloadPending_ = false;
    WindowSerialId noticeWindowId_ = -1;
    int32_t* resultFlag_;
    NameLists nameLists_;
    int32_t levelCount_ = 0;
    RcString currentDirectory_;
    int32_t extraHeight_;
    int32_t helpContext_;
    uint32_t barDriveGeneration_ = 0;
    DirectoryHolder holder_;

private:
    // What the search for the outermost file system of a path found.
    enum class RootSearch { kFound, kNothingOpens };
    // The listing and the entry vectors go; the file system stays.
    void LetGoOfDirectory();
    // The part of path whose file system opens, containers opened from the
    // outermost in; a container that does not open leaves its file's path.
    RootSearch FindOutermostRoot(const RcString& path, AutoString* found);
    // One step up from a directory that cannot be read; false to give up.
    bool StepUp(AutoString* candidate);
    // The read listing becomes the shown directory; path may name the
    // entry to make current.
    void ShowListing(FileSystem* fileSystem, DirListingCache* listing, const RcString& path);
    // No directory can be shown: empty lists while a modal child is open,
    // else the dialog closes.
    void GiveUp(FileSystem* previous);
    // An accepted choice joins the recent directories.
    void RememberChosenDirectory();
    // The events of the lists; OnListKey with the key code (0x1000 off).
    void OnDirectoryListEvent(const ControlEvent& event);
    void OnFileListEvent(const ControlEvent& event);
    void OnListKey(int32_t key, bool directoryList);
    // The directory browser from start; a chosen directory is shown.
    void BrowseForDirectory(const RcString& start);
    // Dropped commands run on the row under the point or the shown
    // directory; CopyTargetUnder: where dropped data is copied to.
    void DropCommands(DragItem* item);
    [[nodiscard]] RcString CopyTargetUnder(const DragItem& item) const;
};

// The dialog the browse buttons of path fields open: the base with no extra
// room and the default help.
class BrowseDialog : public FileSelectionDialog {
public:
    BrowseDialog(RcString* resultPath, int32_t* pathKind, const RcString& maskText, const RcString& title,
                 int32_t* resultFlag, WindowBase* owner);
};
