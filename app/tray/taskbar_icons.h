#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
// The program's icons in the taskbar's notification area: the main icon, one
// per desktop, one or two per selected drive, one for the drives without an
// icon of their own, and one per top-level entry of the Taskbar menu. Their
// ids (the notification uID) say what an icon stands for; the order they
// are added in keeps main, desktops, drives, the other drives, entries.

constexpr int32_t kDriveTaskbarIconCount = 52;  // two per letter: even the drive, odd its letter
constexpr int32_t kFirstDesktopTaskbarIcon = 52;
constexpr int32_t kMainTaskbarIcon = 56;
constexpr int32_t kOtherDrivesTaskbarIcon = 57;
// An entry of node index i of the Taskbar menu has id i + this.
constexpr int32_t kEntryTaskbarIconBase = 57;

// What an icon id stands for.
constexpr bool IsDriveTaskbarIcon(int32_t id) { return id >= 0 && id < kDriveTaskbarIconCount; }
constexpr bool IsDesktopTaskbarIcon(int32_t id) { return id >= kFirstDesktopTaskbarIcon && id < kMainTaskbarIcon; }
constexpr bool IsEntryTaskbarIcon(int32_t id) { return id > kOtherDrivesTaskbarIcon; }

constexpr int32_t kDriveLetterCount = 26;
inline int32_t DriveTaskbarIcon(char letter, bool letterIcon) {
    return 2 * ((letter | 0x20) - 'a') + (letterIcon ? 1 : 0);
}

// Settings word 0 bits and the drive sets' bit the icons follow.
constexpr int32_t kMainIconBit = 1 << 20;
constexpr int32_t kLetterIconOnlyBit = 1 << 28;
constexpr int32_t kDesktopCountShift = 11;
constexpr int32_t kDesktopCountMask = 3 << kDesktopCountShift;
constexpr int32_t kOtherDrivesIconBit = 1 << 26;
constexpr int kTaskbarDriveSetWord = 4;

// Notification tips hold 63 characters; longer texts are cut to their first
// 61 characters (drive texts: after their kind character) and the
// continuation text.
constexpr int32_t kTipCapacity = 63;
constexpr int32_t kLongDriveTipLength = 64;
constexpr int32_t kTipKeptCharacters = 61;

struct TaskbarState {
    uint32_t shownDriveMask;
    bool extraDriveIconShown;
    bool letterIconOnly;
    bool mainIconShown;
    int32_t coverCount;
    HWND coverOwner;
    HWND coverWindow;
    SortedVector menuIconIndices;  // plain int32_t values held as pointers
    bool menuIconsShown;
};
extern TaskbarState g_Taskbar;

// What the icons need from the system and from their neighbours; tests
// replace the entries to count calls.
struct TaskbarIconServices {
    BOOL (*notify)(DWORD message, NOTIFYICONDATAA* data);
    // The window the icons belong to (the drop window).
    HWND (*ownerWindow)();
    // The drive display texts (a new owning vector of RcString*).
    SortedVector* (*driveTexts)();
    // The Taskbar menu's nodes (built by the menu definitions): count (0 when
    // none), parent index of a node (0 the root), its name, its icon id
    // (-1 none) and whether it is a submenu.
    void (*rebuildMenu)();
    void (*freeMenu)();
    int32_t (*menuNodeCount)();
    int32_t (*menuNodeParent)(int32_t index);
    RcString (*menuNodeName)(int32_t index);
    int32_t (*menuNodeIcon)(int32_t index);
    bool (*menuNodeIsSubmenu)(int32_t index);
};
extern TaskbarIconServices g_TaskbarIconServices;
void ResetTaskbarIconServices();

// Tips: a drive's display text without its kind character, or an entry's
// name, cut to the notification tip.
[[nodiscard]] RcString DriveTipText(const RcString& driveText);
[[nodiscard]] RcString EntryTipText(const RcString& name);

// The taskbar is covered by a disabled window while its icons are removed
// and added again; nested covers only count.
void CoverTaskbar();
void UncoverTaskbar();
class TaskbarCover {
public:
    TaskbarCover() { CoverTaskbar(); }
    ~TaskbarCover() { UncoverTaskbar(); }
    TaskbarCover(const TaskbarCover&) = delete;
    TaskbarCover& operator=(const TaskbarCover&) = delete;
};

void AddMainAndDesktopIcons();
void RemoveMainAndDesktopIcons();
void UpdateDesktopIcons();
// Makes a desktop current and shows on the icons which one it is.
void SwitchDesktopAndIcons(int32_t desktop);
// Take over and free the list.
void AddDriveIcons(SortedVector* driveTexts, bool withExtraDriveIcon);
void RefreshDriveIcons(SortedVector* driveTexts);
void RemoveDriveIcons();
// Removes the drives whose bit is clear in a drive-set word; true when one
// was removed and the word asks for the other drives' icon.
bool FilterDriveList(SortedVector* driveTexts, SortedVector* otherList, int settingsWordIndex);
void UpdateTaskbarDriveIcons();
void AddTaskbarMenuIcons();
void RemoveTaskbarMenuIcons();
void RebuildTaskbarMenuIcons();
void FreeTaskbarMenu();
void SetDesktopCount(int32_t count);
// Whether a node index has an icon now (its parent is the root and it was
// added).
bool TaskbarMenuIconShown(int32_t nodeIndex);

// Start-up of the icons and their removal at shutdown.
void StartTaskbarIcons();
void CloseTaskbarItems();
