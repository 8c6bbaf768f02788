#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// The directories last visited on each drive (ten per drive, newest first)
// and the directories the configuration names for each drive; the drive
// menus offer both. The layer loads the recent lists from the per-user
// registry at start and saves them at stop.

constexpr int kRecentDirectorySlots = 10;
constexpr int kRecentDriveCount = 26;
// A push within this time into or out of the newest directory replaces it.
constexpr uint32_t kRecentReplaceMs = 5000;
// Word 8 bit of the numeric settings: a drive opens at its newest directory.
constexpr int32_t kOpenAtLatestDirectoryBit = 0x8;

// Registry keys (text ids): the per-user key of the lists, the older key it
// replaced (values "X:"), and the old key's name below the product key 37.
constexpr int kTextRecentDirectoriesKey = 744;
constexpr int kTextOldRecentDirectoriesKey = 745;
constexpr int kTextOldRecentDirectoriesName = 751;
constexpr int kTextProductKey = 37;

class RecentDirectories {
public:
    // Remembers a visited directory (a path inside a container counts as the
    // directory holding the outermost container file).
    static void Push(const RcString& path);
    // With word 8 bit 3 set: the newest directory of the path's drive, cut
    // back to its nearest existing parent (an entry that had to be cut is
    // dropped). Otherwise the path itself.
    [[nodiscard]] static RcString GetLatest(const RcString& path);

    // Every drive's list back to "X:" and nine empty slots, the configured
    // directories empty, the last push 5000 ms in the past.
    static void Reset();
    // Frees every string (the layer's stop); Reset makes the lists usable again.
    static void Free();
    // A copy of a slot (the empty text for an empty slot or a bad index).
    [[nodiscard]] static RcString Get(int drive, int slot);
    // Filled slots of a drive (they are always the first ones).
    static int Count(int drive);
    // Replaces a drive's list (tests, loading); at most ten paths are taken.
    static void Set(int drive, const RcString* paths, int count);
    // Removes one slot: the later ones move up and slot 9 empties.
    static void Drop(int drive, int slot);

    // The configured directories of a drive (from the configuration).
    static void SetConfigured(int drive, const RcString* paths, int count);
    [[nodiscard]] static RcString GetConfigured(int drive, int slot);
    static int ConfiguredCount(int drive);
};

// The layer's start: Reset, then the lists from HKEY_CURRENT_USER (key text
// 744; when it is missing the older key text 745). The configuration store
// then reads and writes its drive directories through this unit.
void LoadRecentDirectories();
// The layer's stop: deletes the old key and writes every drive whose list
// holds more than its root below key text 744 (drives without such a list
// lose their subkey).
void SaveRecentDirectories();
// The same below another root key (tests use a scratch key).
void LoadRecentDirectoriesFrom(HKEY root);
void SaveRecentDirectoriesTo(HKEY root);

// Services of the menu code used by the drive menus: replaceable entries
// whose defaults show nothing and answer "nothing chosen", so the menus
// return the empty text.
struct DriveMenuServices {
    // Shows a popup menu of menu-definition lines: the item code (line k of
    // the top level gives k, item j below it k + 100 * (j + 1), item i below
    // that adds 10000 * (i + 1)), or -1 when nothing was chosen.
    int (*trackTextPopupMenu)(const RcString& lines, int bringForward);
    // The menu-definition lines of the commands offered for a drive "X:".
    RcString (*buildDriveCommandMenu)(const RcString& driveRoot);
    // Carries out the command at that index of the drive's command menu.
    void (*runDriveCommand)(int commandIndex, const RcString& driveRoot);
};
extern DriveMenuServices g_DriveMenuServices;
void ResetDriveMenuServices();

// Icon ids of the menus.
constexpr int32_t kFolderIconId = 9038;
// The 9-character icon prefix of a menu line: character 13 and the icon id
// as eight upper-case hexadecimal digits.
[[nodiscard]] RcString MenuIconPrefix(int32_t iconId);

// The drive menu: one line per drive of the mask, in letter order.
[[nodiscard]] RcString BuildDriveMenuText(uint32_t driveMask);
// The drive (0 = A) the answer of that menu means, or -1.
int DecodeDriveMenuAnswer(uint32_t driveMask, int answer);
// Shows the drive menu: the latest directory of the chosen drive, or the
// empty text.
[[nodiscard]] RcString ChooseDriveFromMenu(uint32_t driveMask);

// What the recent-directory menu shows for one drive.
struct RecentMenuPart {
    int32_t drive;
    int32_t recentCount;                          // recent lines shown
    int32_t recentSlots[kRecentDirectorySlots];   // their slots in the list
    int32_t configuredCount;                      // configured lines shown
};
struct RecentMenuLayout {
    int32_t partCount;
    int32_t singleDrive;  // 1: only one drive's part, its answers shifted
    RecentMenuPart parts[kRecentDriveCount];
};

enum RecentMenuChoiceKind : int32_t {
    kRecentChoiceNone = 0,
    kRecentChoiceCommand = 1,     // index: the drive command
    kRecentChoiceRecent = 2,      // index: the slot in the recent list
    kRecentChoiceConfigured = 3,  // index: the configured slot
};
struct RecentMenuChoice {
    int32_t kind;
    int32_t drive;
    int32_t index;
};

// The recent-directory menu of the drives of the mask, and its layout.
[[nodiscard]] RcString BuildRecentDirectoryMenuText(uint32_t driveMask, RecentMenuLayout* layout);
// What an answer of that menu means (single-drive answers are shifted first).
RecentMenuChoice DecodeRecentDirectoryMenuAnswer(const RecentMenuLayout& layout, int answer);
// Shows the recent-directory menu: the chosen directory (cut back to an
// existing parent; a recent entry that had to be cut is dropped), or the
// empty text (nothing chosen, or a drive command was run).
[[nodiscard]] RcString ChooseRecentDirectoryFromMenu(uint32_t driveMask);
