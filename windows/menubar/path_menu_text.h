#pragma once
#include <cstdint>
// The text of the path menu: one line per level above the shown directory
// (its drive, each directory, a container file), then one line per present
// drive; and the path a chosen line stands for. Free of windows: the texts,
// the icons of the drives and the drive list come from the caller, so the
// host build tests it.

// Icon-store ids of the path menu's lines.
constexpr int32_t kPathMenuFolderIcon = 9038;
constexpr int32_t kPathMenuArchiveIcon = 9069;
constexpr int32_t kPathMenuDiskImageIcon = 9071;
// A level's text is padded with blanks to at least this many characters.
constexpr int32_t kPathMenuMinimumWidth = 9;

struct PathMenuTexts {
    const char* lineEnd;      // ends a menu-definition line (and its items)
    const char* separator;    // flag prefix: separator before the line
    const char* accelerator;  // makes the next character the accelerator
};

struct PathMenuIcons {
    // The icon id of a drive ('A' to 'Z').
    int32_t (*driveIcon)(void* context, char letter);
    void* context;
    // The upper-case last letter of the disk-image extension: a container
    // whose name ends in it is an image.
    char imageLastLetter;
};

// The present drives, each by its display text: a kind character, then
// "X:" and whatever the drive list shows after it.
struct PathMenuDrives {
    const char* const* names;
    int32_t count;
};

// The number of levels the menu lists for a path: its backslashes.
int32_t CountPathMenuLevels(const char* path);

// Writes the menu-definition lines of the path menu into buffer (a
// separator between levels and drives, when both are there), at most
// room - 1 characters and a terminating zero, and returns the full text's
// length (a caller with too small a buffer asks again with that size).
int32_t ComposePathMenuText(const char* path, const PathMenuTexts& texts, const PathMenuIcons& icons,
                            const PathMenuDrives& drives, char* buffer, int32_t room);

// The path entry (from 1) stands for, written like ComposePathMenuText:
// for a level, the path up to (without) its entry-th backslash; beyond the
// levels, the drive ("X:") of that drive-list entry, or the path's first two
// characters when the list has no such entry.
int32_t ComposePathMenuEntryPath(const char* path, int32_t entry, const PathMenuDrives& drives, char* buffer,
                                 int32_t room);
