/*
 * Edits the recent-directory lists in OptionsDriveState and works out the directory and letter a
 * path belongs to. Each letter's ten slots are kept without gaps, because the first empty string
 * ends the list. A directory is filed under its own letter, so an insertion can change another
 * list than the shown one and then switches recentDrive to it.
 */
#include "menus/settings/drive_lists/recent_directory_edit.h"

#include "foundation/paths/paths.h"

namespace {

// Where a composite path's first container part ends: its ':' after the
// drive's own.
constexpr int32_t kFirstContainerSearch = 2;

bool SameDirectory(const RcString& a, const RcString& b) {
    return a.GetLength() == b.GetLength() && CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0;
}

}  // namespace

// Needs a colon as the second character: "c:\x" gives 2, while "C" or a path starting with two
// backslashes gives -1.
int32_t RecentLetterOfPath(const RcString& path) {
    if (path.GetLength() < 2 || path.CStr()[1] != ':') return -1;
    const char letter = path.CStr()[0];
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
}

RcString RecentDirectoryOf(const RcString& path) {
    // Starting at index 2 skips the drive's colon. In "C:\a\b.zip:dir" the colon found is at 10,
    // so the container file is "C:\a\b.zip".
    const int32_t colon = path.Find(kFirstContainerSearch, ':');
    if (colon < 0) {
        RcString copy;
        copy.InitCopy(path);
        return copy;
    }
    AutoString containerFile(path.Mid(0, colon));
    RcString directory = GetDirPart(containerFile);
    // A container file in the drive's root stands for the root itself.
    if (directory.IsEmpty()) {
        directory.Release();
        directory = path.Mid(0, 2);
    }
    return directory;
}

int32_t CountRecentEntries(const OptionsDriveState& state, int32_t letter) {
    if (letter < 0 || letter >= kDriveLetterCount) return 0;
    int32_t count = 0;
    while (count < kRecentEntrySlots && !state.recent[letter][count].IsEmpty()) ++count;
    return count;
}

int32_t DriveListIndexOfLetter(const OptionsDriveState& state, int32_t letter) {
    for (int32_t i = 0; i < state.driveCount; ++i)
        if (RecentLetterOfPath(state.driveNames[i]) == letter) return i;
    return -1;
}

int32_t ShownRecentLetter(const OptionsDriveState& state) {
    if (state.recentDrive < 0 || state.recentDrive >= state.driveCount) return -1;
    return RecentLetterOfPath(state.driveNames[state.recentDrive]);
}

RecentInsertResult InsertRecentEntry(OptionsDriveState* state, int32_t listLetter, const RcString& directory,
                                     int32_t* row) {
    const int32_t letter = RecentLetterOfPath(directory);
    if (letter < 0) return RecentInsertResult::kNoDrive;
    // For another letter than the shown one the row means nothing, so the entry goes to the end
    // through the clamp below.
    int32_t at = letter == listLetter ? *row : kRecentEntrySlots;
    RcString* slots = state->recent[letter];
    int32_t count = CountRecentEntries(*state, letter);
    int32_t listed = -1;
    for (int32_t slot = 0; slot < count; ++slot)
        if (SameDirectory(slots[slot], directory)) listed = slot;
    // A full list refuses only new directories; one already listed is moved, since its deletion
    // frees a slot.
    if (listed < 0 && count == kRecentEntrySlots) return RecentInsertResult::kFull;
    if (listed >= 0) {
        DeleteRecentEntry(state, letter, listed);
        --count;
    }
    // Clamped after the deletion: moving a to row 3 in a, b, c leaves b, c, so it lands at 2 and
    // gives b, c, a.
    if (at > count) at = count;
    if (at < 0) at = 0;
    // Runs from the end down so that each entry is copied before it is overwritten.
    for (int32_t slot = kRecentEntrySlots - 1; slot > at; --slot) slots[slot].Assign(slots[slot - 1]);
    slots[at].Assign(directory);
    const int32_t listIndex = DriveListIndexOfLetter(*state, letter);
    if (listIndex >= 0) state->recentDrive = listIndex;
    *row = at;
    return RecentInsertResult::kInserted;
}

void DeleteRecentEntry(OptionsDriveState* state, int32_t letter, int32_t slot) {
    if (letter < 0 || letter >= kDriveLetterCount || slot < 0 || slot >= kRecentEntrySlots) return;
    RcString* slots = state->recent[letter];
    // Moving the later entries up and emptying the last slot keeps the list without gaps.
    for (int32_t i = slot; i < kRecentEntrySlots - 1; ++i) slots[i].Assign(slots[i + 1]);
    slots[kRecentEntrySlots - 1].Assign(SharedEmptyText());
}
