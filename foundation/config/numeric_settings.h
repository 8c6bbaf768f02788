#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The block of numeric settings: ten signed 32-bit words kept in one key of
// the configuration's general section. Word 0 holds the main option bits,
// words 1-3 the large-delete thresholds, words 4-7 drive sets, word 8 the
// second option word, word 9 the window margin.

constexpr int kNumericSettingsCount = 10;

extern int32_t g_NumericSettings[kNumericSettingsCount];
extern const int32_t kNumericSettingsDefaults[kNumericSettingsCount];
// Right-aligned field width of each word in the stored key.
extern const int32_t kNumericSettingsWidths[kNumericSettingsCount];

// Word 0 fields and limits checked when the block is loaded.
constexpr int32_t kTempDriveMask = 0x7C000;         // bits 14-18: temporary drive letter - 'A'
constexpr int32_t kTempDriveLimit = 26 << 14;       // the field must stay below this
constexpr int32_t kLargeDeleteMin = 1;              // words 1-3
constexpr int32_t kLargeDeleteMax = 100000;
constexpr int32_t kDriveSetWithSecondList = 0x7FFFFFF;  // words 4-6: drives A-Z and bit 26
constexpr int32_t kDriveSetPlain = 0x3FFFFFF;       // word 7: drives A-Z only
constexpr int32_t kWindowMarginMax = 30;            // word 9
// Word 8 bit: the recent directories of all drives are saved at exit.
constexpr int32_t kSaveRecentDirectoriesBit = 0x80;

// Word 0 bits 22-25, the placement mode (22-23) with the default window
// type (24-25), as the Mode popup sees them: 0 is automatic placement, 10
// the left and right halves with directory windows.
constexpr uint32_t kModeFieldMask = 0x3C00000;
constexpr int kModeFieldShift = 22;
constexpr uint32_t kModeFieldAutomatic = 0;
constexpr uint32_t kModeFieldHalves = 10;

// Which of the Mode popup's two placement entries are checked for a word 0.
struct ModeChecks {
    bool automaticPlacement;
    bool halvesPlacement;
};
ModeChecks ModeMenuChecks(int32_t word0);

// Flag copies of word 0 (bits 0, 2, 3 and 7), refreshed whenever word 0 is
// loaded or applied; the readers test these.
extern int32_t UseRecycleBinDefault;
extern int32_t QuickStartOperations;
extern int32_t MinimizeProgressWindows;
extern int32_t DeleteIncompleteCopies;
// Bits 26-27 of word 0 as one of three taskbar-button modes (value 1: buttons
// only for minimised windows, 2: for all windows, 3: for windows with a
// minimise box; 0: none of them).
extern int32_t TaskbarButtonsForMinimized;
extern int32_t TaskbarButtonsForAll;
extern int32_t TaskbarButtonsWithMinimizeBox;

// g_NumericSettings back to the built-in defaults.
void ResetNumericSettings();
// Refreshes the flag copies from word 0 of g_NumericSettings.
void RefreshNumericSettingFlags();

// Whether ten words keep every limit of the stored block (all words at least
// 0, the temporary drive below 26, thresholds 1 to 100000, drive sets within
// their bits, margin at most 30).
bool AreNumericSettingsValid(const int32_t words[kNumericSettingsCount]);

// Completes a block read in an older layout of count numbers (4, 5, 7, 8 or
// 9) to ten words, in place. 1 when count is such a layout, else 0.
int CompleteOldNumericSettings(int32_t words[kNumericSettingsCount], int count);

// The stored form: each word right-aligned in its field width (84
// characters). A word that would fill its field to the left edge gets one
// more column, so that neighbouring numbers never run together; a word too
// wide for its field widens it instead of being lost.
[[nodiscard]] RcString FormatNumericSettings(const int32_t words[kNumericSettingsCount]);
