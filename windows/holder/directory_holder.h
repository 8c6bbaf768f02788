#pragma once
#include <cstdint>
#include "fs/listing/dir_listing_cache.h"
// What every window that navigates directories holds: the open file system
// and the shared listing of the shown directory, the window's registration
// with that listing, and the strip of drive tabs (the drive bar) with the
// drive keys. File windows, tree windows and the file-selection dialog own
// one each.

class FileSystem;
class WindowBase;
class DriveBar;
class RcString;
struct DragItem;

// Navigation as the drive bar and the drive keys ask for it; the owner
// implements it.
class PathNavigator {
public:
    // Nothing by default; file windows rebuild their menu bar.
    virtual void RebuildMenus() {}
    virtual void GoToPath(const RcString& path) = 0;

protected:
    ~PathNavigator() = default;
};

// Whether the settings hide the drive bars of windows that do not insist.
bool SettingsHideDriveBars();

// No settings generation noted yet.
constexpr int32_t kNoSettingsGeneration = -1;
// The drive bar's control id.
constexpr int32_t kDriveBarControlId = 66;
// Tab indexes the owner's OnDriveTab receives: the drive bar's tab index,
// plus one of these for the mouse action that chose it.
constexpr int32_t kDriveTabRightClick = 26;
constexpr int32_t kDriveTabDrag = 52;

class DirectoryHolder : public PathNavigator {
public:
    // owner: the window the bar lives in and whose GoToPath the bar calls.
    DirectoryHolder(WindowBase* owner, PathNavigator* navigator);
    // Releases the listing (dropped from the file system's cache when nobody
    // uses it) and the file system.
    ~DirectoryHolder();
    DirectoryHolder(const DirectoryHolder&) = delete;
    DirectoryHolder& operator=(const DirectoryHolder&) = delete;

    // Lays the drive bar out in the owner's pane (pane width and the drive
    // 0-25 of the shown path; the pane's left edge in the window when it
    // does not start there); sets the insets, or clears them when no bar
    // is shown. The pane reaches down to the window's bottom less paneTop.
    void CreateDriveBar(int32_t paneWidth, int32_t currentDrive, int32_t paneLeft = 0);
    // Alt+letter and Alt+Shift+letter of a present drive; true when used.
    bool HandleDriveKey(int32_t key);
    // A chosen tab: its index, plus kDriveTabRightClick or kDriveTabDrag.
    void OnDriveTab(int32_t tab);
    // Something dropped on the drive bar's drop area (kDriveBarControlId):
    // the owner's OnDrop hands it on. Nothing when the bar is gone.
    void OnDriveBarDrop(DragItem* item);
    // Something dropped on a tab of the bar: commands run on the drive,
    // files and directories are copied there.
    void DropOnDriveTab(int32_t tab, DragItem* item);
    // Runs an Update Directory command on the path (on "X:" for the root of
    // a removable, CD-ROM or network drive) as a task.
    void GoToPath(const RcString& path) override;
    // Leaves the listing: the listener goes, the reference is given back and
    // the cache drops the listing when nobody else uses it. The file system
    // stays held.
    void ReleaseListing();

    // Whether the present-drive mask has the letter of an Alt+letter or
    // Alt+Shift+letter key.
    bool IsPresentDriveKey(int32_t key) const;

    WindowBase* owner;
    PathNavigator* navigator;
    int32_t settingsGeneration = kNoSettingsGeneration;
    // The space the drive bar takes from the owner's list area; 0 without bar.
    int32_t leftInset = 0;
    int32_t topInset = 0;
    int32_t bottomInset = 0;
    uint32_t barDriveMask = 0;      // drives the settings put in drive bars, bit 0 = A
    uint32_t presentDriveMask = 0;  // drives present
    uint32_t shownDriveMask = 0;    // drives that have a tab
    int32_t paneTop = 0;
    bool showBar = false;
    bool neverShow = false;         // the owner never shows a drive bar
    bool alwaysShow = false;        // shown even when the settings hide drive bars
    bool overflow = false;          // some present drive has no tab (an overflow tab is shown)
    FileSystem* fileSystem = nullptr;  // counted reference, or none
    DirListingCache* listing = nullptr;  // the shown directory's shared listing, or none
    ListingListener listener = {nullptr, 0};  // the owner's registration with the listing
    DriveBar* driveBar = nullptr;   // the control (owned by the owner window), or none
};
