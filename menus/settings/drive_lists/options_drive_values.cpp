// The options dialog's copies of the drive list, the drive sets, the
// recent directories, the fonts and the colours: taken at opening, written
// back by OK, given back by Cancel.
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/sorted_vector.h"
#include "fs/drives/drive_table.h"
#include "fs/drives/drive_texts.h"
#include "fs/recent_directories.h"
#include "menus/settings/drive_lists/options_drive_values.h"
#include "menus/settings/drive_lists/drive_set_rows.h"
#include "menus/settings/drive_lists/recent_directory_edit.h"
#include "menus/settings/options/options_dialog.h"
#include "ui/startup/colour_brushes.h"
#include "ui/startup/window_services.h"

namespace {

// Colours 0-3 have brushes of their own.
constexpr int32_t kBrushColours = 4;

// A font not read yet (no face string at all) copies as the empty face.
const RcString& FaceOf(const FontSetting& font) { return font.face.text ? font.face : SharedEmptyText(); }

// The target may itself be a font not read yet, so it gets an empty string before Assign replaces
// it.
void CopyFont(FontSetting* to, const FontSetting& from) {
    if (!to->face.text) to->face.InitCopy(SharedEmptyText());
    to->face.Assign(FaceOf(from));
    to->height = from.height;
    to->weight = from.weight;
}

// Goes through FaceOf on both sides, so a font not read yet equals one with an empty face if
// height and weight match.
bool SameFont(const FontSetting& a, const FontSetting& b) {
    return FaceOf(a).Equals(FaceOf(b)) && a.height == b.height && a.weight == b.weight;
}

bool SameColour(const RgbColour& a, const RgbColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The program's drives: display names without their kind character, so
// that each begins with its drive letter.
void TakeDriveList(OptionsDriveState* state) {
    // The vector and its strings belong to this function, which frees them at the end. A null
    // result passes through the loop untouched and leaves an empty drive list.
    SortedVector* names = GetDriveDisplayNames();
    RcString shown[kDriveLetterCount];
    int32_t icons[kDriveLetterCount];
    int32_t count = 0;
    for (int32_t i = 0; names && i < names->Count() && count < kDriveLetterCount; ++i) {
        const RcString* name = static_cast<const RcString*>(names->GetAt(i));
        // Three characters are the least that leave two after the first is dropped, enough for a
        // letter and its colon. Null and shorter entries take no place in shown, so count can fall
        // behind i.
        if (!name || name->GetLength() < 3) continue;
        shown[count] = name->Mid(1, name->GetLength() - 1);
        // Icons are looked up by letter number, not by list position; a name without a letter and
        // colon gets icon 0.
        const int32_t letter = RecentLetterOfPath(shown[count]);
        icons[count] = letter >= 0 ? GetDriveIconId(letter) : 0;
        ++count;
    }
    SetDriveList(state, shown, icons, count);
    // Only the first count entries were given a string, and SetDriveList has finished reading them
    // by now.
    for (int32_t i = 0; i < count; ++i) shown[i].Release();
    if (names) {
        ClearStringVector(names);
        delete names;
    }
}

// The drive of the Windows directory, else the first listed drive.
int32_t WindowsDriveIndex(const OptionsDriveState& state) {
    // Turns a letter number into a position in the list: with drives A, C and D, letter 2 is index
    // 1. An empty list gives 0 as well, which ShownRecentLetter refuses because driveCount is 0.
    const int32_t index = DriveListIndexOfLetter(state, RecentLetterOfPath(GetWindowsDirectoryPath()));
    return index >= 0 ? index : 0;
}

}  // namespace

// The drive list has to come first: both the row flags and the Windows drive index are worked out
// from driveNames and driveCount.
void TakeOptionsDriveValues(OptionsDriveState* state, const int32_t* words) {
    TakeDriveList(state);
    FillDriveSetRows(state, words);
    state->recentDrive = WindowsDriveIndex(*state);
    for (int32_t letter = 0; letter < kDriveLetterCount; ++letter) {
        for (int32_t slot = 0; slot < kRecentEntrySlots; ++slot) {
            AutoString path(RecentDirectories::Get(letter, slot));
            state->recent[letter][slot].Assign(path);
        }
    }
    CopyFont(&state->windowFontAtOpening, g_UiSettings.windowFont);
    CopyFont(&state->fixedFontAtOpening, g_UiSettings.fixedFont);
    for (int32_t i = 0; i < kConfiguredColourCount; ++i) state->coloursAtOpening[i] = g_UiSettings.colours[i];
    // No page is shown yet at opening, so no list pointer may be left set.
    for (DriveSetList*& list : state->setLists) list = nullptr;
    state->recentList = nullptr;
}

void RestoreFontsAndColoursOfOpening(const OptionsDriveState& state) {
    RestoreFontsOfOpening(state);
    bool brushesChanged = false;
    for (int32_t i = 0; i < kConfiguredColourCount; ++i) {
        // The comparison must come before the assignment below, which makes the two colours equal.
        // Colours from index 4 on are restored without counting as a brush change.
        if (i < kBrushColours && !SameColour(g_UiSettings.colours[i], state.coloursAtOpening[i]))
            brushesChanged = true;
        g_UiSettings.colours[i] = state.coloursAtOpening[i];
    }
    if (!brushesChanged) return;
    // One differing colour is enough to remake all four brushes. By now every colour is back in
    // g_UiSettings, and the redraw waits until the last brush is done.
    for (int32_t i = 0; i < kBrushColours; ++i) RecreateColorBrush(i);
    RedrawAllWindows();
}

// Leaves the copies in state as they were, so it can be called repeatedly while the dialog is
// open.
void RestoreFontsOfOpening(const OptionsDriveState& state) {
    CopyFont(&g_UiSettings.windowFont, state.windowFontAtOpening);
    CopyFont(&g_UiSettings.fixedFont, state.fixedFontAtOpening);
}

// Looks at the live settings, so the answer turns false again once the fonts have been put back.
bool FontsDifferFromOpening(const OptionsDriveState& state) {
    return !SameFont(g_UiSettings.windowFont, state.windowFontAtOpening) ||
           !SameFont(g_UiSettings.fixedFont, state.fixedFontAtOpening);
}

bool ColoursDifferFromOpening(const OptionsDriveState& state) {
    for (int32_t i = 0; i < kConfiguredColourCount; ++i)
        if (!SameColour(g_UiSettings.colours[i], state.coloursAtOpening[i])) return true;
    return false;
}

// Compares all ten slots of each letter, empty ones included, so a deletion counts as a change. If
// the stored list is a, b and the copy holds only a, slot 1 differs and the letter is written with
// a count of 1. Letters without a listed drive are compared too.
bool StoreRecentDirectoryCopy(const OptionsDriveState& state) {
    bool changed = false;
    for (int32_t letter = 0; letter < kDriveLetterCount; ++letter) {
        bool differs = false;
        // One difference settles the letter, since Set is given its whole list.
        for (int32_t slot = 0; slot < kRecentEntrySlots && !differs; ++slot) {
            AutoString stored(RecentDirectories::Get(letter, slot));
            differs = !stored->Equals(state.recent[letter][slot]);
        }
        if (!differs) continue;
        RecentDirectories::Set(letter, state.recent[letter], CountRecentEntries(state, letter));
        changed = true;
    }
    return changed;
}

// The dialog's methods hand its own drives record, and at opening its words, to the functions
// above. OpenDriveState must run before the others, as they compare with or restore what it took.
void OptionsDialog::OpenDriveState() { TakeOptionsDriveValues(&drives, words); }
void OptionsDialog::RestoreFontsAndColours() { RestoreFontsAndColoursOfOpening(drives); }
bool OptionsDialog::FontsChanged() const { return FontsDifferFromOpening(drives); }
bool OptionsDialog::ColoursChanged() const { return ColoursDifferFromOpening(drives); }
bool OptionsDialog::StoreRecentDirectories() { return StoreRecentDirectoryCopy(drives); }
bool OptionsDialog::AllDriveRowsAgree(int32_t word, bool* marked) const { return DriveRowsAgree(drives, word, marked); }
