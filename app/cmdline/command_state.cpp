/*
 * Holds the current directory of each drive, the current drive, and the window's place between
 * starts of the window. InitCommandWindowState fills them from the registry once, and
 * SaveCommandWindowState writes them back and empties them, with g_StateLoaded guarding both. In
 * between, SetCommandDirectory changes the directories and ResolveCommandPath builds full paths
 * from them. Directories are held as "X:" or "X:\dir" without a closing backslash, and both
 * functions depend on that form.
 */
#include "app/cmdline/command_state.h"

#include <windows.h>

#include "app/cmdline/command_history.h"
#include "app/cmdline/command_window.h"
#include "app/cmdline/process_watcher.h"
#include "foundation/config/registry.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextDirectoriesKey = 1434;
constexpr int kTextCurrentDriveValue = 1435;
constexpr int kTextWindowKey = 1437;
constexpr int kTextWidthValue = 1438;
constexpr int kTextLeftValue = 453;
constexpr int kTextTopValue = 454;

bool g_StateLoaded = false;

// "A:" to "Z:", the form of drive value names and of the current drive.
bool IsDriveName(const RcString& name) {
    return name.GetLength() == 2 && name.CStr()[0] >= 'A' && name.CStr()[0] <= 'Z' && name.CStr()[1] == ':';
}

RcString DriveName(int32_t drive) {
    const char name[3] = {static_cast<char>('A' + drive), ':', '\0'};
    RcString text;
    text.InitCStr(name);
    return text;
}

// Each value named exactly by a capital letter and ':' whose joined path is
// valid; the registry matches names in any case, so they are enumerated.
void LoadDriveDirectories() {
    HKEY key = nullptr;
    // Without the key the drives keep the bare "X:" that InitCommandWindowState gave them before
    // this call, as does a drive whose value is refused below.
    if (!RegOpenKeyPath(HKEY_CURRENT_USER, GetText(kTextDirectoriesKey), KEY_READ, &key)) return;
    for (DWORD position = 0;; ++position) {
        AutoString name;
        if (!RegEnumValueName(key, position, &name.Get())) break;
        if (!IsDriveName(name)) continue;
        AutoString rest;
        if (!RegQueryString(key, SharedEmptyText(), &rest.Get(), name.CStr(), nullptr)) continue;
        // The value holds only the part after the drive: name "C:" and value "\src" give "C:\src".
        AutoString joined(ConcatStr(name, rest));
        if (IsValidCompositePath(joined)) g_DriveDirectories[name.CStr()[0] - 'A'].Assign(joined);
    }
    RegCloseKey(key);
}

// Only "A:" to "Z:" name a drive; anything else leaves C: current.
void LoadCurrentDrive() {
    g_CurrentDrive = kDefaultCurrentDrive;
    AutoString value;
    if (!RegQueryString(HKEY_CURRENT_USER, GetText(kTextDirectoriesKey), &value.Get(),
                        GetText(kTextCurrentDriveValue).CStr(), nullptr))
        return;
    if (IsDriveName(value)) g_CurrentDrive = value->CStr()[0] - 'A';
}

int32_t ReadNumber(int valueTextId) {
    AutoString value;
    if (!RegQueryString(HKEY_CURRENT_USER, GetText(kTextWindowKey), &value.Get(), GetText(valueTextId).CStr(),
                        nullptr) ||
        value->IsEmpty())
        return kPlaceUnset;
    // A missing or empty value is reported as unset, so it is not mistaken for the position 0.
    return value->ToInt();
}

void WriteNumber(int valueTextId, int32_t number) {
    AutoString text(DecimalText(number));
    RegSetString(HKEY_CURRENT_USER, GetText(kTextWindowKey), text, GetText(valueTextId).CStr(), kRegKindString);
}

void SaveDriveDirectories() {
    for (int32_t drive = 0; drive < kDriveCount; ++drive) {
        const RcString& directory = g_DriveDirectories[drive];
        AutoString name(DriveName(drive));
        // Cuts off the drive, which the value's name already carries: "C:\src" is stored as "\src"
        // and a root "D:" as an empty text. Roots are written too, so they replace an older
        // directory.
        AutoString rest(directory.Mid(2, directory.GetLength()));
        RegSetString(HKEY_CURRENT_USER, GetText(kTextDirectoriesKey), rest, name.CStr(), kRegKindString);
    }
    AutoString current(DriveName(g_CurrentDrive));
    RegSetString(HKEY_CURRENT_USER, GetText(kTextDirectoriesKey), current, GetText(kTextCurrentDriveValue).CStr(),
                 kRegKindString);
}

}  // namespace

RcString g_DriveDirectories[kDriveCount];
int32_t g_CurrentDrive = kDefaultCurrentDrive;
int32_t g_HistoryPosition;
CommandWindowPlace g_CommandWindowPlace = {kPlaceUnset, kPlaceUnset, kPlaceUnset};

bool CommandWindowStateLoaded() { return g_StateLoaded; }

void InitCommandWindowState() {
    if (g_StateLoaded) return;
    g_StateLoaded = true;
    // Plain assignment takes over the new string without releasing an old one. The slots are empty
    // here, at the program's start as well as after SaveCommandWindowState.
    for (int32_t drive = 0; drive < kDriveCount; ++drive) g_DriveDirectories[drive] = DriveName(drive);
    LoadDriveDirectories();
    LoadCurrentDrive();
    LoadCommandHistory();
    // Must follow the loading, as it points one past the newest line.
    g_HistoryPosition = CommandHistoryCount();
    g_CommandWindowPlace.width = ReadNumber(kTextWidthValue);
    g_CommandWindowPlace.left = ReadNumber(kTextLeftValue);
    g_CommandWindowPlace.top = ReadNumber(kTextTopValue);
    CreateProcessWatcherSemaphores();
}

void SaveCommandWindowState() {
    if (!g_StateLoaded) return;
    // Runs first so that the place written below is the latest one.
    NoteCommandWindowPlace();
    SaveDriveDirectories();
    SaveCommandHistory();
    // An unset number is not written, so a value already in the registry stays.
    if (g_CommandWindowPlace.width != kPlaceUnset) WriteNumber(kTextWidthValue, g_CommandWindowPlace.width);
    if (g_CommandWindowPlace.left != kPlaceUnset) WriteNumber(kTextLeftValue, g_CommandWindowPlace.left);
    if (g_CommandWindowPlace.top != kPlaceUnset) WriteNumber(kTextTopValue, g_CommandWindowPlace.top);
    // Everything is released only after it was written. With the flag cleared, a second call does
    // nothing and InitCommandWindowState can load again.
    for (RcString& directory : g_DriveDirectories) directory.Release();
    ClearCommandHistory();
    g_StateLoaded = false;
    StopProcessWatcher();
}

int32_t DriveIndexOf(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
}

const RcString& CurrentCommandDirectory() {
    // Before loading and after saving there is no directory, and callers have to expect the empty
    // text.
    if (!g_StateLoaded) return SharedEmptyText();
    return g_DriveDirectories[g_CurrentDrive];
}

RcString ResolveCommandPath(const RcString& text) {
    // With "C:\src" current, "\x" gives "C:\x", and "D:y" is joined to the directory kept for D:,
    // not to its root. Dots are not resolved here; the result still needs normalising.
    int32_t drive = g_CurrentDrive;
    int32_t restStart = 0;
    if (text.GetLength() >= 2 && text.CStr()[1] == ':' && DriveIndexOf(text.CStr()[0]) >= 0) {
        drive = DriveIndexOf(text.CStr()[0]);
        restStart = 2;
    }
    const RcString& base = g_StateLoaded ? g_DriveDirectories[drive] : SharedEmptyText();
    AutoString rest(text.Mid(restStart, text.GetLength()));
    if (!rest->IsEmpty() && rest->CStr()[0] == '\\') {
        AutoString root(base.Mid(0, 2));
        return ConcatStr(root, rest);
    }
    RcString joined = ConcatStr(base, GetText(9));
    AppendStr(joined, rest);
    return joined;
}

RcString OutsideArchives(const RcString& path) {
    // The search from index 2 passes over the drive's own colon. For "C:\a\b.zip:\c" the part
    // before the next colon is "C:\a\b.zip", and its directory part is returned. The first such
    // colon counts, so nested archives are left all at once.
    const int32_t colon = path.Find(2, ':');
    if (colon < 0) {
        RcString same;
        same.InitCopy(path);
        return same;
    }
    AutoString container(path.Mid(0, colon));
    return GetDirPart(container);
}

void SetCommandDirectory(CommandWindow* window, const RcString& path) {
    // A path without a drive letter, such as a network path, has no slot and is ignored.
    if (path.GetLength() < 2 || DriveIndexOf(path.CStr()[0]) < 0) return;
    // Loading has to come first, because a later load would overwrite the directory set here.
    if (!g_StateLoaded) InitCommandWindowState();
    const int32_t drive = DriveIndexOf(path.CStr()[0]);
    g_CurrentDrive = drive;
    AutoString directory(OutsideArchives(path));
    // Kept in the normalised form ("X:" for a root, no closing backslash),
    // which ResolveCommandPath joins names to.
    int32_t kept = directory->GetLength();
    while (kept > 2 && directory->CStr()[kept - 1] == '\\') --kept;
    // "C:\src\" is cut from 7 characters to 6, and "C:\" to the 2 of "C:", where the loop stops.
    if (kept < directory->GetLength()) directory.Reset(directory->Mid(0, kept));
    g_DriveDirectories[drive].Assign(directory);
    if (window) window->DirectoryChanged();
}
