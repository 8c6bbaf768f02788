#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/file_filter.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
#include "windows/columns/column_geometry.h"
#include "windows/columns/header_popup.h"
#include "windows/description/window_description.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/entrylist/entry_row_texts.h"
#include "windows/holder/directory_holder.h"
#include "windows/status/entry_counters.h"
// The base of every window that lists directory entries. It owns the
// window's description, its rows (the listing's own entries, in display
// order), the counters of its status lines and its instance number among
// the windows showing one path; it navigates (here, in a new window, to the
// parent when the shown directory goes) and answers the window events and
// keys its list hands on. Derived windows fill the rows from their
// listings and keep the marks.

class ListBox;
struct DirEntry;
struct CountedList;

// OpenPath modes.
enum OpenPathMode : int32_t {
    kOpenHere = 0,         // in this window (a directory window navigates in place)
    kOpenInNewWindow = 1,  // a new window, cascaded from this one
    kOpenQuietly = 2,      // a new window over this one; failures are not reported
};

// GetEntryPaths flags.
constexpr uint32_t kPathsNamesOnly = 1;     // file names only: directories skipped, no path
constexpr uint32_t kPathsDirsWithSlash = 2;  // directories end in "\"
constexpr uint32_t kPathsAllEntries = 4;    // every row, not only the marked ones

// MarkAll's state that flips every mark.
constexpr int32_t kInvertMarks = -1;

// The status lines' x positions (set by the layout).
enum StatusPosition : int32_t {
    kStatusDirectoriesX = 0,
    kStatusFilesX = 1,
    kStatusSizeX = 2,
    kStatusRatioX = 3,
    kStatusRightX = 4,
    kStatusPositionCount = 5,
};

// The two status-line controls (the list is kEntryListId).
constexpr int32_t kStatusLineId = 2;
constexpr int32_t kMarkedStatusLineId = 3;

class FileWindow : public WindowBase, public PathNavigator, public EntryListOwner {
public:
    // Called by a derived constructor inside the factory's no-switch region;
    // leaves it and the one WindowBase's constructor opened once the window
    // is in the file-window list, so no task sees it half inserted.
    FileWindow(const WindowDescription& description, int32_t paneInset, int32_t x, int32_t y, uint32_t style,
               int32_t iconId, int32_t helpContext);
    ~FileWindow() override;

    // The own operations of every file window.
    virtual void MarkMatching(uint8_t state) = 0;
    virtual void Reload(const RcString& keepName) = 0;
    virtual void MarkRange(int32_t first, int32_t last, int32_t mode) = 0;
    virtual void MarkAll(int32_t state) = 0;
    // 1 when the window stays (empty), 0 after it deleted itself.
    virtual int CloseView() = 0;
    virtual void OpenPath(const RcString& path, int32_t mode, const RcString& currentName);
    virtual void OnPathGone(const RcString& path);
    virtual void BrowseDirectory();
    // New list of strings in row order; see the kPaths flags.
    [[nodiscard]] virtual CountedList* GetEntryPaths(uint32_t flags) = 0;
    // New vector by name of the rows with mark bit 0 set.
    [[nodiscard]] virtual SortedVector* GetMarkedEntries() = 0;

    // What a file set taken from the window's selection asks of it. The
    // state: -1 while the rows are still being read, 1 when some row is
    // marked, else 0.
    virtual int32_t SelectionMarkState() const;
    // New non-owning vector of the listings the window shows, the first
    // one first; null when it shows none.
    [[nodiscard]] virtual SortedVector* NewShownListings() const;
    // New non-owning vector (by name) of the marked rows of one of those
    // listings; null when the window does not show it.
    [[nodiscard]] virtual SortedVector* NewMarkedEntriesOf(DirListingCache* listing);

    // WindowBase.
    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    int SaveState(const RcString& section) override;
    int AfterNestedDialog(intptr_t configLocked) override;
    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;

    // PathNavigator.
    void RebuildMenus() override;
    void GoToPath(const RcString& path) override;

    void UpdateTitle();
    // Takes a new shown path: instance numbers, recent directories, title.
    void SetPath(const RcString& fullPath);

    // The status lines.
    void DrawStatus(uint32_t fields);
    void ClearStatus();
    // While a listing's update holds the status lines, DrawStatus notes its
    // fields; releasing the last hold draws them once. Dropping the holds
    // forgets them (an update whose end will not reach the window).
    void HoldStatus() { ++statusHolds_; }
    void ReleaseStatus();
    void DropStatusHolds();
    // Keep counters, rows and list in step with one entry of the listing.
    void OnEntryRemoved(DirEntry* oldEntry);
    void OnEntryAdded(DirEntry* newEntry);
    void OnEntryChanged(DirEntry* oldEntry, DirEntry* newEntry);
    void OnEntryMarkChanged(DirEntry* entry);
    void RedrawEntry(DirEntry* entry);
    // The listing events every file window answers alike: a redraw, an
    // update's begin and end (its status changes drawn once at the end),
    // whether another task holds the window, the end of a run of marks and
    // the serial id a subtree release asks for. False for any other code;
    // *answer is what the listener answers.
    bool HandleCommonListingEvent(int32_t code, int* answer);

    // Read access for the list, the file sets, the probes and the tests.
    [[nodiscard]] RcString GetInnerPath() const;
    [[nodiscard]] RcString GetFullPath() const;
    FileSystem* GetFileSystem() const { return holder_.fileSystem; }
    DirListingCache* GetListing() const { return holder_.listing; }
    ListingListener* GetListingListener() { return &holder_.listener; }
    DirectoryHolder& GetHolder() { return holder_; }
    int32_t GetType() const { return description_.type; }
    bool IsViewClosed() const { return viewClosed_; }
    bool IsListShown() const { return listShown_; }
    int32_t GetInstanceNumber() const { return instance_; }
    void SetInstanceNumber(int32_t instance) { instance_ = instance; }
    const WindowDescription& GetDescription() const { return description_; }
    // For the menus, drops and keys that change the display filter or the
    // selection filter.
    WindowDescription& EditDescription() { return description_; }
    FileFilter& GetSelectionFilter() { return selectionFilter_; }
    const SortedVector* GetEntries() const { return entries_; }
    int32_t GetEntryCount() const { return entries_ ? entries_->Count() : 0; }
    DirEntry* GetEntryAt(int32_t index) const;
    const EntryCounters& GetCounters() const { return counters_; }
    int32_t GetHiddenCount() const { return counters_.hidden; }
    const ColumnGeometry& GetColumns() const { return columns_; }
    uint32_t GetDisplayFlags() const;
    int32_t GetPaneInset() const { return paneInset_; }
    int32_t GetPathPixelWidth() const { return pathPixelWidth_; }
    int32_t GetRootPathLength() const { return rootPathLength_; }
    ListBox* GetEntryList() const { return entryList_; }
    // The list's current row, -1 when none.
    int32_t GetCurrentIndex() const;
    const int32_t* GetStatusPositions() const { return statusX_; }
    // The top of the first (all entries) or second (marked) status line.
    int32_t GetStatusLineTop(bool markedLine) const { return statusLineY_[markedLine ? 1 : 0]; }
    // The texts the status lines show now (tests and the probe).
    [[nodiscard]] RcString StatusText(bool markedLine) const;

    // Computes the column geometry from the description (after a change of
    // the filter's column words or of the name and extension widths).
    void ComputeColumns();
    // Sorts the rows by a criterion (SortCriterion): the first key of it
    // becomes primary, or turns round when it is already; the current
    // entry stays current. The layout and the settings set no longer go
    // by their names.
    void SortByColumn(int32_t criterion);
    // The icon column's header: a file mask chosen from the mask list
    // becomes the display filter's only selection.
    void ChooseMask();
    // The column header's popup: columns shown or hidden, the display
    // switches and the placements of directories and containers.
    void ShowHeaderPopup();

    // What the entry list asks of its window.
    WindowBase* ListWindow() override { return this; }
    const SortedVector& ListEntries() override;
    const ColumnGeometry& ListColumns() override { return columns_; }
    const ColumnLayout& ListLayout() override { return layout_; }
    EntryListDisplay ListDisplay() override;
    int32_t ListWindowType() override { return description_.type; }
    bool IsEmbeddedPane() override { return paneInset_ != 0; }
    int32_t WidestRowWidth() override { return columns_.totalWidth; }
    int32_t PathPixelWidth() override { return pathPixelWidth_; }
    int32_t RootPathLength() override { return rootPathLength_; }
    FileSystem* ListFileSystem() override { return holder_.fileSystem; }
    uint32_t PresentDriveMask() override { return holder_.presentDriveMask; }
    void NoteMarksSet(int32_t first, int32_t last) override;
    void CycleFileWindows(bool backward) override;
    void StoreColumnWidth(int32_t code, int32_t width) override;

protected:
    // The directory browser from the window's path, over all kinds of
    // entries: true when something was chosen and the window is still
    // there; path and kind are then the choice.
    bool ChooseInDirectoryBrowser(AutoString* path, int32_t* kind);
    // The list control; the one place that makes it.
    virtual ListBox* CreateEntryList(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The drive bar of a window of its own; insets stay 0 until it is built.
    void LayOutDriveBar(int32_t paneWidth);
    bool HandleDriveKey(int32_t key);
    // The status lines' colours and font in the window's pane.
    void UseStatusColours();
    // Open the current entry (Enter, double clicks, Alt+F11).
    enum class OpenHow { kEnter, kRightDoubleClick, kAltF11 };
    void OpenCurrentEntry(OpenHow how);
    int OnListEvent(const ControlEvent& event);
    int OnHeaderEvent(const ControlEvent& event);
    int OnListKey(int32_t key);
    // Makes a row the current one without scrolling; false below the last.
    bool TakeRowUnderMouse(int32_t row);
    // New non-owning vector (by name) of the rows with mark bit 0 set; only
    // those of one listing when it is given.
    [[nodiscard]] SortedVector* NewMarkedRows(const DirListingCache* listing = nullptr) const;
    // Sorted insertion into the rows.
    int32_t InsertEntry(DirEntry* entry);
    int32_t IndexOfEntry(const DirEntry* entry) const;
    bool ListsSeveralDirectories() const;
    int32_t ItemWidthOf(int32_t index) const;
    // Mode 0 of a directory window: the window itself shows the path.
    void NavigateInPlace(const RcString& path, const RcString& currentName);
    // SetPath with the file system's root and the listing's path.
    void ShowListingPath();
    void ReleaseFileSystem();
    // Takes a new file system and listing (one reference each, the file
    // system locked by the caller) and listens to it.
    void TakeListing(FileSystem* fileSystem, DirListingCache* listing);
    void NoteListingPath();
    // After the user changed the display filter: the settings set no
    // longer goes by its name, the menus and columns follow, and with
    // reload the rows are listed again.
    void TakeFilterChange(bool reload);

    WindowDescription description_;
    DirectoryHolder holder_;
    SortedVector* entries_ = nullptr;
    bool viewClosed_ = false;
    bool listShown_ = false;
    int32_t savedCurrent_ = 0, savedTop_ = 0, savedOffset_ = 0;
    int32_t rootPathLength_ = 0;
    int32_t pathTextWidth_ = 0;
    int32_t pathPixelWidth_ = 0;
    int32_t paneInset_ = 0;
    EntryCounters counters_ = {};
    FileFilter selectionFilter_;
    int32_t instance_ = 0;
    ColumnGeometry columns_ = {};
    ColumnLayout layout_ = {};
    int32_t statusX_[kStatusPositionCount] = {};
    int32_t statusLabels_[2] = {};
    int32_t statusLineY_[2] = {};
    int32_t statusHolds_ = 0;
    uint32_t heldStatusFields_ = kStatusNone;
    ListBox* entryList_ = nullptr;
};

// Shows a popup menu of menu-definition lines and answers its item code
// (TrackTextPopupMenu's numbering), -1 when nothing was chosen.
typedef int32_t (*HeaderMenuFunction)(const RcString& lines, bool bringForward);
// Tests answer the column header's popup themselves; null restores the
// real menu.
void SetHeaderMenuFunctionForTesting(HeaderMenuFunction track);
// The column popup's menu-definition lines for a layout and the state of
// its switches and placements, worded from the text table. New string.
[[nodiscard]] RcString HeaderPopupText(const ColumnLayout& layout, const HeaderPopupState& state);

// The facts of an entry the counters need.
CountedEntry CountedOf(const DirEntry& entry);
// Whether the display filter lets the entry into the rows.
bool PassesDisplayFilter(const FileFilter& filter, const DirEntry& entry);
// The inner path as a name of the file system (upper-cased while its case
// rule is undecided).
[[nodiscard]] FileNameString InnerPathFor(FileSystem* fileSystem, const RcString& inner);
// A container root without its final ':' (a drive root stays).
[[nodiscard]] RcString StripContainerColon(const RcString& path);
