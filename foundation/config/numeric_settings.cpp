/*
 * Keeps the ten-word settings block: its defaults, its limits, the upgrade of shorter layouts and
 * its text form. g_NumericSettings is the shared state, and RefreshNumericSettingFlags derives the
 * seven flag variables from its word 0, so they go stale if that word changes without the call.
 * The checking, upgrading and formatting functions work on the words passed in and leave the
 * globals alone.
 */
#include "foundation/config/numeric_settings.h"

#include <cstring>

const int32_t kNumericSettingsDefaults[kNumericSettingsCount] = {
    0x040888DD, 256, 50, 2, kDriveSetWithSecondList, kDriveSetWithSecondList,
    kDriveSetWithSecondList, kDriveSetPlain, 0, 4};

const int32_t kNumericSettingsWidths[kNumericSettingsCount] = {10, 7, 7, 7, 10, 10, 10, 10, 10, 3};

int32_t g_NumericSettings[kNumericSettingsCount] = {
    0x040888DD, 256, 50, 2, kDriveSetWithSecondList, kDriveSetWithSecondList,
    kDriveSetWithSecondList, kDriveSetPlain, 0, 4};

int32_t UseRecycleBinDefault = 1;
int32_t QuickStartOperations = 1;
int32_t MinimizeProgressWindows = 1;
int32_t DeleteIncompleteCopies = 1;
int32_t TaskbarButtonsForMinimized = 1;
int32_t TaskbarButtonsForAll = 0;
int32_t TaskbarButtonsWithMinimizeBox = 0;

// The flag copies are not touched, so RefreshNumericSettingFlags has to follow.
void ResetNumericSettings() {
    memcpy(g_NumericSettings, kNumericSettingsDefaults, sizeof g_NumericSettings);
}

void RefreshNumericSettingFlags() {
    int32_t word = g_NumericSettings[0];
    UseRecycleBinDefault = word & 1;
    QuickStartOperations = (word >> 2) & 1;
    MinimizeProgressWindows = (word >> 3) & 1;
    DeleteIncompleteCopies = (word >> 7) & 1;
    int32_t buttonMode = (word >> 26) & 3;
    TaskbarButtonsForMinimized = buttonMode == 1;
    TaskbarButtonsForAll = buttonMode == 2;
    TaskbarButtonsWithMinimizeBox = buttonMode == 3;
}

ModeChecks ModeMenuChecks(int32_t word0) {
    const uint32_t field = (static_cast<uint32_t>(word0) & kModeFieldMask) >> kModeFieldShift;
    return ModeChecks{field == kModeFieldAutomatic, field == kModeFieldHalves};
}

bool AreNumericSettingsValid(const int32_t words[kNumericSettingsCount]) {
    for (int i = 0; i < kNumericSettingsCount; ++i) {
        if (words[i] < 0) return false;
    }
    // The field is compared unshifted: drive Z is 25 << 14 and passes, while 26 to 31 also fit the
    // five bits and are refused.
    if ((words[0] & kTempDriveMask) >= kTempDriveLimit) return false;
    for (int i = 1; i <= 3; ++i) {
        if (words[i] < kLargeDeleteMin || words[i] > kLargeDeleteMax) return false;
    }
    for (int i = 4; i <= 6; ++i) {
        // The limit is an unbroken run of one bits, so for a non-negative word this also proves
        // that no higher bit is set.
        if (words[i] > kDriveSetWithSecondList) return false;
    }
    return words[7] <= kDriveSetPlain && words[9] <= kWindowMarginMax;
}

int CompleteOldNumericSettings(int32_t words[kNumericSettingsCount], int count) {
    // Each older layout lacks the words of the newer ones; a layout starts at
    // its own step and takes every later step too.
    switch (count) {
    case 4:
        // Bit 0x200 moves out of word 0 into word 4. When it is clear, word 4 ends as 0x4000000,
        // because the last step adds bit 26.
        if (words[0] & 0x200) {
            words[4] = kDriveSetWithSecondList;
            words[0] &= ~0x200;
        } else {
            words[4] = 0;
        }
        [[fallthrough]];
    case 5:
        words[5] = kDriveSetWithSecondList;
        words[6] = kDriveSetWithSecondList;
        [[fallthrough]];
    case 7:
        // This 4 is the window margin, which sits in word 7 until the last step moves it to word
        // 9.
        words[7] = 4;
        [[fallthrough]];
    case 8:
        words[8] = 0;
        [[fallthrough]];
    case 9:
        words[4] |= 0x4000000;
        words[5] |= 0x4000000;
        words[6] |= 0x4000000;
        words[9] = words[7];
        words[7] = kDriveSetPlain;
        return 1;
    default:
        return 0;
    }
}

namespace {

int32_t DecimalWidth(int32_t value) {
    // Widened before negating, since the negative of -2147483648 does not fit in 32 bits.
    int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    int32_t width = value < 0 ? 2 : 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++width;
    }
    return width;
}

}  // namespace

RcString FormatNumericSettings(const int32_t words[kNumericSettingsCount]) {
    // The longest word, -2147483648, takes 11 characters plus a separating blank, hence 12 per
    // word.
    char text[kNumericSettingsCount * 12 + 1];
    int32_t length = 0;
    for (int i = 0; i < kNumericSettingsCount; ++i) {
        int32_t width = kNumericSettingsWidths[i];
        // The extra column guarantees a blank before every word but the first: 1073741824 in word
        // 4 has ten digits, so its field grows from 10 to 11.
        int32_t needed = DecimalWidth(words[i]) + (i > 0 ? 1 : 0);
        if (needed > width) width = needed;
        RcString field;
        field.InitNumber(words[i], width);
        memcpy(text + length, field.CStr(), size_t(field.GetLength()));
        length += field.GetLength();
        field.Release();
    }
    RcString result;
    result.InitBuffer(text, length);
    return result;
}
