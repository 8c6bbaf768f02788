/*
 * Keeps two forms of a drive set in step: the bits of a settings word and one flag byte per list
 * row. SetDriveList decides which letter each row stands for, so it has to run before
 * FillDriveSetRows, which turns word bits into marks. SetDriveSetRows goes the other way and
 * changes rows and word together. Pending flags of a dragged range live in the row bytes alone and
 * do not reach the word.
 */
#include "menus/settings/drive_lists/drive_set_rows.h"

namespace {

constexpr int32_t kLastSecondListWord = 6;

bool IsDriveSetWord(int32_t word) { return word >= kFirstDriveSetWord && word < kFirstDriveSetWord + kDriveSetCount; }

// Makes no range check: word 4 is index 0 and word 7 is index 3. Callers first test the word, or a
// nonzero DriveSetRowCount, or the pointer would lie outside rowFlags.
uint8_t* RowsOf(OptionsDriveState* state, int32_t word) { return state->rowFlags[word - kFirstDriveSetWord]; }
const uint8_t* RowsOf(const OptionsDriveState& state, int32_t word) {
    return state.rowFlags[word - kFirstDriveSetWord];
}

// Folds case, so 'C' and 'c' both give 2. Only the first character counts; no colon is needed.
int32_t LetterBit(const RcString& name) {
    if (name.IsEmpty()) return -1;
    const char letter = name.CStr()[0];
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
}

}  // namespace

// Gives every string the shared empty text, so that later Assign and Release calls find an
// initialised string.
OptionsDriveState::OptionsDriveState() : driveCount(0), recentDrive(0), recentList(nullptr) {
    for (int32_t i = 0; i < kDriveLetterCount; ++i) {
        driveNames[i].InitCopy(SharedEmptyText());
        driveIcons[i] = 0;
        for (int32_t slot = 0; slot < kRecentEntrySlots; ++slot) recent[i][slot].InitCopy(SharedEmptyText());
    }
    for (int32_t set = 0; set < kDriveSetCount; ++set) {
        for (int32_t row = 0; row < kDriveSetRows; ++row) rowFlags[set][row] = 0;
        setPositions[set] = ListPosition{0, 0, 0};
        setLists[set] = nullptr;
    }
    recentPosition = ListPosition{0, 0, 0};
    windowFontAtOpening.face.InitCopy(SharedEmptyText());
    windowFontAtOpening.height = windowFontAtOpening.weight = 0;
    fixedFontAtOpening.face.InitCopy(SharedEmptyText());
    fixedFontAtOpening.height = fixedFontAtOpening.weight = 0;
    for (RgbColour& colour : coloursAtOpening) colour = RgbColour{0, 0, 0};
}

OptionsDriveState::~OptionsDriveState() {
    for (int32_t i = 0; i < kDriveLetterCount; ++i) {
        driveNames[i].Release();
        for (int32_t slot = 0; slot < kRecentEntrySlots; ++slot) recent[i][slot].Release();
    }
    windowFontAtOpening.face.Release();
    fixedFontAtOpening.face.Release();
}

void SetDriveList(OptionsDriveState* state, const RcString* names, const int32_t* icons, int32_t count) {
    state->driveCount = 0;
    for (int32_t i = 0; i < count && state->driveCount < kDriveLetterCount; ++i) {
        // Names without a letter are skipped rather than stored, so listed rows have no gaps and
        // each maps to a real bit. Icons are read at the source index i, which keeps them paired
        // with their names after a skip.
        if (LetterBit(names[i]) < 0) continue;
        state->driveNames[state->driveCount].Assign(names[i]);
        state->driveIcons[state->driveCount] = icons ? icons[i] : 0;
        ++state->driveCount;
    }
    for (int32_t i = state->driveCount; i < kDriveLetterCount; ++i) state->driveNames[i].Assign(SharedEmptyText());
}

// The array is indexed by the word number itself, so it must reach at least index 7. With drives C
// and D and word 4 holding 0x04000004, row 0 (bit 2) and row 2 (bit 26) are marked and row 1 (bit
// 3) is not.
void FillDriveSetRows(OptionsDriveState* state, const int32_t* words) {
    for (int32_t word = kFirstDriveSetWord; word < kFirstDriveSetWord + kDriveSetCount; ++word) {
        uint8_t* rows = RowsOf(state, word);
        for (int32_t row = 0; row < kDriveSetRows; ++row) rows[row] = 0;
        const uint32_t value = static_cast<uint32_t>(words[word]);
        const int32_t count = DriveSetRowCount(*state, word);
        for (int32_t row = 0; row < count; ++row) {
            const int32_t bit = DriveSetRowBit(*state, word, row);
            if (bit >= 0 && (value & (1u << bit))) rows[row] = kRowMarked;
        }
    }
}

// Three drives give four rows for words 4-6 and three for word 7. Zero for any other word is what
// the functions below rely on to stay inside rowFlags.
int32_t DriveSetRowCount(const OptionsDriveState& state, int32_t word) {
    if (!IsDriveSetWord(word)) return 0;
    return state.driveCount + (word <= kLastSecondListWord ? 1 : 0);
}

int32_t DriveSetRowBit(const OptionsDriveState& state, int32_t word, int32_t row) {
    if (row < 0 || row >= DriveSetRowCount(state, word)) return -1;
    // Only words 4-6 get here with this row number; for word 7 the range check above has already
    // refused it.
    if (row == state.driveCount) return kSecondListBit;
    return LetterBit(state.driveNames[row]);
}

bool IsDriveSetRowShownMarked(const OptionsDriveState& state, int32_t word, int32_t row) {
    if (row < 0 || row >= DriveSetRowCount(state, word)) return false;
    const uint8_t flags = RowsOf(state, word)[row];
    return (flags & (kRowMarked | kRowPendingMark)) != 0 && (flags & kRowPendingUnmark) == 0;
}

void TogglePendingDriveRows(OptionsDriveState* state, int32_t word, int32_t first, int32_t last, bool marked) {
    const int32_t count = DriveSetRowCount(*state, word);
    uint8_t* rows = count > 0 ? RowsOf(state, word) : nullptr;
    const uint8_t pending = marked ? kRowPendingMark : kRowPendingUnmark;
    for (int32_t row = first < 0 ? 0 : first; rows && row <= last && row < count; ++row) {
        const bool undo = (rows[row] & pending) != 0;
        // Both pending bits go before one is set, so a row never leaves here with the two
        // together. Unmarking a marked row takes it from 1 to 3, and the same call again brings it
        // back to 1.
        rows[row] &= uint8_t(~(kRowPendingMark | kRowPendingUnmark));
        if (!undo) rows[row] |= pending;
    }
}

void SetDriveSetRows(OptionsDriveState* state, int32_t* words, int32_t word, int32_t first, int32_t last,
                     bool marked) {
    const int32_t count = DriveSetRowCount(*state, word);
    if (count == 0) return;
    uint8_t* rows = RowsOf(state, word);
    uint32_t value = static_cast<uint32_t>(words[word]);
    for (int32_t row = first < 0 ? 0 : first; row <= last && row < count; ++row) {
        // Replaces the whole byte, so making a range final also drops its pending flags.
        rows[row] = marked ? kRowMarked : 0;
        const int32_t bit = DriveSetRowBit(*state, word, row);
        if (bit < 0) continue;
        // Bits of rows outside the range and of drives not listed keep their value. With drives C,
        // D and E and a word of 0, marking rows 0 to 1 gives 0xC.
        value = marked ? (value | (1u << bit)) : (value & ~(1u << bit));
    }
    words[word] = static_cast<int32_t>(value);
}

// Compares every drive row with row 0 by the final mark alone, ignoring pending flags. *marked is
// left untouched when the result is false.
bool DriveRowsAgree(const OptionsDriveState& state, int32_t word, bool* marked) {
    if (!IsDriveSetWord(word) || state.driveCount == 0) return false;
    const uint8_t* rows = RowsOf(state, word);
    const bool first = (rows[0] & kRowMarked) != 0;
    for (int32_t row = 1; row < state.driveCount; ++row) {
        if (((rows[row] & kRowMarked) != 0) != first) return false;
    }
    *marked = first;
    return true;
}

int32_t ApplyAllDrivesRule(const OptionsDriveState& state, int32_t word, int32_t value) {
    bool marked = false;
    if (!DriveRowsAgree(state, word, &marked)) return value;
    // With C and D the only drives, both marked, 0x0400000C becomes 0x07FFFFFF, which includes
    // letters that have no row. With both unmarked, 0x04000010 becomes 0x04000000.
    const uint32_t kept = static_cast<uint32_t>(value) & ~kAllDriveBits;
    return static_cast<int32_t>(marked ? kept | kAllDriveBits : kept);
}
