#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/startup/ui_settings.h"
// What the options dialog's drive-set lists, recent-directory list and
// colour buttons work on: copies of the program's values, written back
// only by OK. The record owns its strings: it starts empty and frees them
// when it goes.

// The settings words the four drive-set lists edit (4 to 7), and the bit of
// words 4-6 that sends the drives outside a set to a second list.
constexpr int32_t kFirstDriveSetWord = 4;
constexpr int32_t kDriveSetCount = 4;
constexpr int32_t kSecondListBit = 26;
// Drive bits 0-25 of a drive-set word.
constexpr uint32_t kAllDriveBits = 0x03FFFFFF;
// Rows of a drive-set list at most: one per drive, then the second-list row.
constexpr int32_t kDriveSetRows = 27;
constexpr int32_t kDriveLetterCount = 26;
constexpr int32_t kRecentEntrySlots = 10;

// Row flag bits: the mark, and the pending toggle a dragged range shows
// (a row shows marked when the mark or the pending mark is set and the
// pending unmark is clear).
constexpr uint8_t kRowMarked = 1;
constexpr uint8_t kRowPendingUnmark = 2;
constexpr uint8_t kRowPendingMark = 4;

// Where a list stood when its page was left.
struct ListPosition {
    int32_t top, current, offset;
};

class DriveSetList;
class RecentDirectoryList;

struct OptionsDriveState {
    OptionsDriveState();
    ~OptionsDriveState();
    OptionsDriveState(const OptionsDriveState&) = delete;
    OptionsDriveState& operator=(const OptionsDriveState&) = delete;

    // The program's drives in letter order: display names whose first
    // character is the drive letter, and their icons.
    RcString driveNames[kDriveLetterCount];
    int32_t driveIcons[kDriveLetterCount];
    int32_t driveCount;
    // Per drive set: one flag byte per listed drive, then the second-list row.
    uint8_t rowFlags[kDriveSetCount][kDriveSetRows];
    ListPosition setPositions[kDriveSetCount];

    // The index (into the drive list) of the drive whose recent
    // directories page 5 shows, and ten directories per letter A-Z (empty
    // strings after the last).
    int32_t recentDrive;
    RcString recent[kDriveLetterCount][kRecentEntrySlots];
    ListPosition recentPosition;

    // The lists of pages 4 and 5 while their page is shown, else null.
    DriveSetList* setLists[kDriveSetCount];
    RecentDirectoryList* recentList;

    // Fonts and colours at opening, to compare and to give back.
    FontSetting windowFontAtOpening;
    FontSetting fixedFontAtOpening;
    RgbColour coloursAtOpening[kConfiguredColourCount];
};
