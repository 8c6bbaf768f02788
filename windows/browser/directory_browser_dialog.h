#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/name_lists.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/fields/edit_field.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
// A modal dialog that reads the whole directory tree below a start
// directory in a background task and lets the user find an entry by typing:
// every subdirectory (and, by mode, every container file and every file the
// mask admits) is a row, narrowed to the names that begin with the typed
// text, or that match it when it holds wildcards. Like the file-selection
// dialog it runs inside its constructor: the calling task (never the main
// task) waits until the dialog has closed.

class DirectoryBrowserDialog;
struct BrowserItem;

// What the caller hands in and reads back.
struct DirectoryBrowserRequest {
    RcString* startPath;  // in; a new start directory is written back
    RcString* result;     // out: the chosen path, empty when nothing was chosen
    int32_t* pathKind;    // in/out: the request's path kind, the kind chosen
    RcString maskText;
    RcString title;
    WindowBase* owner;
};

// Control ids.
constexpr int32_t kBrowserCancelId = 0;
constexpr int32_t kBrowserStartEditId = 1;
constexpr int32_t kBrowserMaskEditId = 2;
constexpr int32_t kBrowserDirectoriesOnlyId = 3;
constexpr int32_t kBrowserFilterEditId = 4;
constexpr int32_t kBrowserListId = 5;
constexpr int32_t kBrowserOkId = 6;

// The icon of a row, worked out once and kept in the row: directories the
// folder (or on a plain drive the shell's icon of the directory), programs
// the program icon, other files the icon of their type.
int32_t BrowserItemIcon(BrowserItem* item, const RcString& startPath);

// The rows of the browser.
class BrowserList : public ListBox {
public:
    BrowserList(int32_t left, int32_t top, int32_t right, int32_t bottom, DirectoryBrowserDialog* dialog, int32_t id);

    void DrawRows(int32_t firstRow, int32_t lastRow) override;
    void GetItem(int32_t item, ListItem* out) override;
    int32_t ItemWidth(int32_t item) override;

    // The keys that move the current row, which the filter edit hands on.
    static bool IsMoveKey(int32_t key);
    // One row down, from the last row to the first.
    void MoveToNextRowWrapping();
    // A new set of rows: the first one current and at the top.
    void ShowRowsFromTop(int32_t count);

private:
    DirectoryBrowserDialog* dialog_;
};

// The filter edit: editing keys stay in the edit, moving keys go to the
// list, every other key acts on the list's current row.
class FilterEdit : public EditField {
public:
    FilterEdit(int32_t x, int32_t y, int32_t width, int32_t height, DirectoryBrowserDialog* dialog, int32_t id,
               const RcString& text);
    void OnKey(int32_t key) override;

private:
    DirectoryBrowserDialog* dialog_;
};

// The open browser that is this window, or null (probes and tests).
DirectoryBrowserDialog* FindDirectoryBrowser(const WindowBase* window);

class DirectoryBrowserDialog : public WindowBase {
public:
    // Opens the dialog, runs it and returns when it has closed.
    explicit DirectoryBrowserDialog(const DirectoryBrowserRequest& request);
    ~DirectoryBrowserDialog() override;

    // WindowBase.
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // Reads the tree again below path.
    void RestartBrowse(const RcString& path);
    // The mask text parsed into the include patterns; false (and nothing
    // changed) when a part was bad.
    bool SetBrowserMask(const RcString& text);
    // Narrows the shown rows to the filter text.
    void ApplyFilter();
    // Closes the dialog with a row as result.
    void AcceptRow(int32_t row);
    // The status line between the list and the buttons drawn again from
    // the counts; only cleared while the tree is being read.
    void ShowStatusLine();
    // What the filter edit does with a key that is not its own: moves in the
    // list, or acts on the current row.
    void OnFilterKey(int32_t key);

    // What the list, the filter edit and the loader read.
    bool IsLoaded() const { return loaded_; }
    int32_t ShownCount() const { return shownCount_; }
    BrowserItem* ShownItem(int32_t row) const;
    const RcString& StartPath() const { return *startPath_; }
    BrowserList* GetList() const { return list_; }
    bool ListsFiles() const { return listFiles_; }
    // The status line as drawn (empty while the tree is being read).
    [[nodiscard]] RcString StatusText() const;

    // Fields, in the order the dialog keeps them; public for the loader,
    // which takes its parameters from them and hands its rows back.
    NameLists nameLists_;
    RcString filterText_;
    RcString startText_;
    RcString maskText_;
    int32_t listState_[3] = {0, 0, 0};  // current row, top row, horizontal offset
    int32_t directoryCount_ = 0;
    int32_t fileCount_ = 0;
    uint64_t fileBytes_ = 0;
    bool loaded_ = false;
    TaskLock handOverLock_;
    bool* loaderRestart_ = nullptr;
    TaskLock* waitLock_ = nullptr;
    RcString* startPath_;
    RcString* result_;
    int32_t* pathKind_;
    bool listContainers_ = false;
    bool listFiles_ = false;
    bool listDirectories_ = false;
    bool directoriesOnly_ = false;
    int32_t first_ = -1;
    int32_t shownCount_ = 0;
    BrowserList* list_ = nullptr;
    SortedVector allItems_;    // owning, by key
    SortedVector shownItems_;  // not owning, by path

private:
    void OnListEvent(const ControlEvent& event);
    void OnFilterEnter();
    void ToggleDirectoriesOnly(bool on);
    void AcceptCurrentRow();
    // The context menu of the current row, and the key's item command on it.
    void ShowCurrentRowMenu();
    void RunKeyOnCurrentRow(int32_t key);
    void StartRowDrag(int32_t row);
    // The text of an edit, or the kept text while the edit does not exist.
    [[nodiscard]] RcString EditText(int32_t id, const RcString& kept) const;
    void StartFirstLoader();

    int32_t requestKind_ = 0;  // the path kind asked for
    bool hasMaskEdit_ = false;
    bool hasOptionBox_ = false;
    int32_t statusTop_ = 0;  // the status line's band, client coordinates
    int32_t statusBottom_ = -1;
    RcString title_;
};
