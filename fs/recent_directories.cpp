/*
 * Keeps two lists of directories per drive in memory, the recently visited and the configured
 * ones, loads and saves the recent ones in the registry, and offers both in popup menus. The
 * tables are set up on first use by EnsureReady. A list stays packed, filled slots first, and the
 * counting, menu and saving code depend on that. Each menu has a builder that writes the lines and
 * a decoder that counts in the same order to turn the answer back into a drive or an entry, so the
 * two must change together.
 */
#include "fs/recent_directories.h"

#include <windows.h>

#include "foundation/text/char_tables.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/ticks.h"
#include "fs/drives/drive_table.h"

namespace {

struct DirectoryTables {
    // Newest first; slot 0 starts as the bare root of the drive.
    RcString recent[kRecentDriveCount][kRecentDirectorySlots];
    // Written by SetConfigured and emptied by Reset; visits do not change it.
    RcString configured[kRecentDriveCount][kRecentDirectorySlots];
    // Tick count of the last push. One value serves the whole table, so a push on D: also affects
    // whether the next one on C: counts as quick.
    uint32_t lastPush;
    // False until the strings are initialised; Free clears it so that the next use initialises
    // them again.
    bool ready;
};
DirectoryTables g_Tables;

// Separators and frames of the menu-definition text.
constexpr int kTextLineEnd = 98;         // ends a line (and closes an item)
constexpr int kTextLeafEnd = 266;        // ends a line and closes its item
constexpr int kTextAcceleratorMark = 452;
constexpr int kTextSeparatorFlag = 482;  // the next item has a separator before it
constexpr int kTextCommandsLine = 734;   // "Commands" and its line end
constexpr int kTextCommandsEnd = 735;    // closes the commands submenu

// Subkeys and values read from the registry at most; the key comes from
// outside and must not keep the start busy for ever.
constexpr DWORD kMaxRegistryItems = 1024;

void EnsureReady() {
    if (g_Tables.ready) return;
    // Each string needs a first value here, because the rest of the code replaces values with
    // Assign.
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        for (int slot = 0; slot < kRecentDirectorySlots; ++slot) {
            g_Tables.recent[drive][slot].InitBlanks(0);
            g_Tables.configured[drive][slot].InitBlanks(0);
        }
        const char root[3] = {char('A' + drive), ':', 0};
        g_Tables.recent[drive][0].AssignCStr(root);
    }
    // Set back by the whole window, so that the first push does not count as quick: the difference
    // is then kRecentReplaceMs plus the time passed. Unsigned arithmetic keeps this right when the
    // tick count is still smaller than the window.
    g_Tables.lastPush = CurrentTicks() - kRecentReplaceMs;
    g_Tables.ready = true;
}

// The live recent list of a drive (made ready first).
RcString* EnsureSlots(int drive) {
    EnsureReady();
    return g_Tables.recent[drive];
}

bool IsDrive(int drive) { return drive >= 0 && drive < kRecentDriveCount; }
bool IsSlot(int slot) { return slot >= 0 && slot < kRecentDirectorySlots; }

RcString DriveRoot(int drive) {
    char root[3] = {char('A' + drive), ':', 0};
    RcString text;
    text.InitCStr(root);
    return text;
}

// The drive of a path that begins with a letter and ':'; -1 otherwise.
int DriveOfPath(const RcString& path) {
    // The length is tested first because both characters are read directly. "c:\x" gives 2, the
    // same as "C:".
    if (path.GetLength() < 2 || path.CStr()[1] != ':') return -1;
    const unsigned char letter = g_UpperCase[static_cast<unsigned char>(path.CStr()[0])];
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

bool SamePath(const RcString& a, const RcString& b) { return CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0; }

// Stops at the first empty slot, so the count is right only while the filled slots stand in front;
// StoreSlots and DropSlot keep them so.
int CountFilled(const RcString* slots) {
    int count = 0;
    while (count < kRecentDirectorySlots && !slots[count].IsEmpty()) ++count;
    return count;
}

// Later entries move up by one and the last slot is emptied: {A, B, C} without slot 1 becomes {A,
// C}. Dropping the only entry leaves slot 0 empty, which GetLatest answers with the drive root.
void DropSlot(RcString* slots, int slot) {
    for (int i = slot; i < kRecentDirectorySlots - 1; ++i) slots[i].Assign(slots[i + 1]);
    slots[kRecentDirectorySlots - 1].Assign(SharedEmptyText());
}

// Drops the first slot that holds path (compared without case).
void DropEntry(RcString* slots, const RcString& path) {
    for (int slot = 0; slot < kRecentDirectorySlots; ++slot) {
        if (!slots[slot].IsEmpty() && SamePath(slots[slot], path)) {
            DropSlot(slots, slot);
            return;
        }
    }
}

// Replaces the whole list. Empty entries are skipped and those beyond the last slot ignored, so
// {A, empty, B} is stored as A, B with the rest emptied. A count of 0 clears the list, and paths
// may then be null.
void StoreSlots(RcString* slots, const RcString* paths, int count) {
    int stored = 0;
    for (int i = 0; i < count && stored < kRecentDirectorySlots; ++i) {
        if (!paths[i].IsEmpty()) slots[stored++].Assign(paths[i]);
    }
    while (stored < kRecentDirectorySlots) slots[stored++].Assign(SharedEmptyText());
}

// A path inside a container stands for the directory that holds the
// outermost container file.
RcString OutsideContainers(const RcString& path) {
    // Starting at index 2 passes over the drive's ':'. In C:\d\a.zip:\b the next one is at index
    // 10, so the container file is C:\d\a.zip and the result its directory C:\d.
    const int32_t colon = path.Find(2, ':');
    if (colon < 0) {
        RcString copy;
        copy.InitCopy(path);
        return copy;
    }
    RcString containerFile = path.Mid(0, colon);
    RcString directory = GetDirPart(containerFile);
    containerFile.Release();
    return directory;
}

// The path cut back to its nearest existing directory (at most to the
// drive root). *cut tells whether an existing parent had to be taken; a
// drive whose root does not answer either (no medium) counts as not cut,
// since nothing was learnt about the directory.
RcString ExistingDirectoryOf(const RcString& path, bool* cut) {
    RcString current;
    current.InitCopy(path);
    *cut = false;
    bool shortened = false;
    // With C:\a\b gone but C:\a present, one parent is taken and C:\a comes back with *cut set. If
    // even C: does not answer, the result is C: with *cut clear, and the callers leave the list as
    // it is.
    while (!IsExistingDirectory(current)) {
        if (current.GetLength() <= 2) {
            shortened = false;
            break;
        }
        RcString parent = GetDirPart(current);
        current.Release();
        current = parent;
        shortened = true;
        if (current.IsEmpty()) break;
    }
    *cut = shortened;
    return current;
}

void AppendIcon(RcString* text, int32_t iconId) {
    RcString prefix = MenuIconPrefix(iconId);
    AppendStr(*text, prefix);
    prefix.Release();
}

// The display texts of the present drives, looked up by letter.
struct DisplayNames {
    SortedVector* names;

    // The object owns the vector and its strings and frees them in the destructor, so a copy would
    // free them twice; copying is deleted for that reason. A null vector is accepted, and For then
    // returns plain roots.
    DisplayNames() : names(GetDriveDisplayNames()) {}
    ~DisplayNames() {
        if (names) {
            ClearStringVector(names);
            delete names;
        }
    }
    DisplayNames(const DisplayNames&) = delete;
    DisplayNames& operator=(const DisplayNames&) = delete;

    // The drive's display name without its kind character, or "X:".
    RcString For(int drive) const {
        // Entries are matched by the letter in their text, not by position, so the vector may
        // leave drives out or order them otherwise. Fewer than 3 characters cannot hold the kind
        // character and "X:".
        for (int32_t i = 0; names && i < names->Count(); ++i) {
            const RcString* name = static_cast<const RcString*>(names->GetAt(i));
            if (!name || name->GetLength() < 3) continue;
            RcString shown = name->Mid(1, name->GetLength() - 1);
            if (DriveOfPath(shown) == drive) return shown;
            shown.Release();
        }
        return DriveRoot(drive);
    }
};

// One line of the menu: the drive's icon for a bare root, else the folder.
void AppendDirectoryLine(RcString* text, int drive, const RcString& path, bool separatorBefore) {
    if (separatorBefore) AppendStr(*text, GetText(kTextSeparatorFlag));
    AppendIcon(text, path.GetLength() <= 2 ? GetDriveIconId(drive) : kFolderIconId);
    AppendStr(*text, path);
    AppendStr(*text, GetText(kTextLeafEnd));
}

// The lines of one drive's part below its head line.
void AppendDrivePart(RcString* text, int drive, RecentMenuPart* part) {
    part->drive = drive;
    part->recentCount = 0;
    part->configuredCount = RecentDirectories::ConfiguredCount(drive);

    AppendIcon(text, kFolderIconId);
    AppendStr(*text, GetText(kTextCommandsLine));
    RcString root = DriveRoot(drive);
    RcString commands = g_DriveMenuServices.buildDriveCommandMenu(root);
    AppendStr(*text, commands);
    commands.Release();
    root.Release();
    AppendStr(*text, GetText(kTextCommandsEnd));

    // Configured directories have first claim on the places, so a part never shows more
    // directories than one list has slots.
    const int room = kRecentDirectorySlots - part->configuredCount;
    for (int slot = 0; slot < kRecentDirectorySlots && part->recentCount < room; ++slot) {
        const RcString& path = g_Tables.recent[drive][slot];
        if (path.IsEmpty()) continue;
        bool configured = false;
        for (int c = 0; c < part->configuredCount && !configured; ++c) {
            configured = SamePath(path, g_Tables.configured[drive][c]);
        }
        if (configured) continue;
        // Entries that are also configured were skipped, so line numbers and slots can differ. If
        // slot 1 is configured too, slots 0, 2 and 3 are recorded here, and the second recent line
        // leads back to slot 2.
        part->recentSlots[part->recentCount++] = slot;
        AppendDirectoryLine(text, drive, path, false);
    }
    for (int c = 0; c < part->configuredCount; ++c) {
        // The separator goes before the first configured line, and only when recent lines stand
        // above it.
        AppendDirectoryLine(text, drive, g_Tables.configured[drive][c], c == 0 && part->recentCount > 0);
    }
}

// -1 is decoded as no choice, so with these defaults both menus end in the empty text.
int NoPopupChoice(const RcString&, int) { return -1; }
RcString NoDriveCommands(const RcString&) {
    RcString empty;
    empty.InitBlanks(0);
    return empty;
}
void NoDriveCommand(int, const RcString&) {}

// The configuration store keeps its per-drive directories here.
int ReadConfiguredDirectory(int drive, int slot, RcString* path) {
    // An empty slot lies at or beyond ConfiguredCount, so it returns 0 and leaves *path as it was.
    // *path must be initialised, since it is assigned.
    if (!IsDrive(drive) || !IsSlot(slot) || slot >= RecentDirectories::ConfiguredCount(drive)) return 0;
    path->Assign(g_Tables.configured[drive][slot]);
    return 1;
}

void StoreConfiguredDirectories(int drive, const RcString* paths, int count) {
    RecentDirectories::SetConfigured(drive, paths, count);
}

RcString SlotValueName(int slot) {
    RcString name;
    name.InitNumber(slot, 1);
    return name;
}

RcString DriveKeyPath(int drive) {
    char suffix[4] = {'\\', char('A' + drive), ':', 0};
    return ConcatStrCStr(GetText(kTextRecentDirectoriesKey), suffix);
}

// Subkeys "X:" with values "0" to "9" holding the paths below the drive.
void LoadCurrentKey(HKEY key) {
    for (DWORD index = 0; index < kMaxRegistryItems; ++index) {
        RcString name;
        name.InitBlanks(0);
        const bool more = RegEnumSubkeyName(key, index, &name) && !name.IsEmpty();
        // The name must be exactly a capital letter and ':'. DriveOfPath alone would also accept
        // lower case and longer names. Other subkeys are passed over and the enumeration goes on.
        const int drive = name.GetLength() == 2 && name.CStr()[0] >= 'A' && name.CStr()[0] <= 'Z'
                              ? DriveOfPath(name)
                              : -1;
        if (more && drive >= 0) {
            RcString paths[kRecentDirectorySlots];
            int count = 0;
            // Values are read in order until one is missing or does not form a valid path, so a
            // gap ends the list. The subkey's name supplies the drive: C: with the value "\dir"
            // gives C:\dir.
            for (; count < kRecentDirectorySlots; ++count) {
                RcString valueName = SlotValueName(count);
                RcString value;
                value.InitBlanks(0);
                const int found = RegQueryString(key, name, &value, valueName.CStr(), nullptr);
                valueName.Release();
                RcString path = ConcatStr(name, value);
                value.Release();
                if (!found || !IsValidCompositePath(path)) {
                    path.Release();
                    break;
                }
                paths[count] = path;
            }
            // With nothing read the list keeps the root that Reset put there; Set with a count of
            // 0 would empty it.
            if (count > 0) RecentDirectories::Set(drive, paths, count);
            for (int i = 0; i < count; ++i) paths[i].Release();
        }
        name.Release();
        // Tested after the release, so that the name of the last, unsuccessful round is freed too.
        if (!more) break;
    }
}

// The older form: one value "X:" per drive holding its newest directory.
void LoadOldKey(HKEY key) {
    RcString empty;
    empty.InitBlanks(0);
    for (DWORD index = 0; index < kMaxRegistryItems; ++index) {
        RcString name;
        name.InitBlanks(0);
        const bool more = RegEnumValueName(key, index, &name) && !name.IsEmpty();
        const int drive = name.GetLength() == 2 && name.CStr()[0] >= 'A' && name.CStr()[0] <= 'Z'
                              ? DriveOfPath(name)
                              : -1;
        if (more && drive >= 0) {
            RcString value;
            value.InitBlanks(0);
            if (RegQueryString(key, empty, &value, name.CStr(), nullptr)) {
                // The value holds the whole path, or the part below the drive.
                RcString path;
                if (DriveOfPath(value) == drive) {
                    path.InitCopy(value);
                } else {
                    path = ConcatStr(name, value);
                }
                // Replaces the root in slot 0; the slots after it stay empty as Reset left them.
                // An invalid path leaves the root in place.
                if (IsValidCompositePath(path)) g_Tables.recent[drive][0].Assign(path);
                path.Release();
            }
            value.Release();
        }
        name.Release();
        if (!more) break;
    }
    empty.Release();
}

}  // namespace

DriveMenuServices g_DriveMenuServices = {NoPopupChoice, NoDriveCommands, NoDriveCommand};

void ResetDriveMenuServices() { g_DriveMenuServices = {NoPopupChoice, NoDriveCommands, NoDriveCommand}; }

void RecentDirectories::Push(const RcString& source) {
    EnsureReady();
    RcString path = OutsideContainers(source);
    const int drive = DriveOfPath(path);
    if (drive < 0) {
        path.Release();
        return;
    }
    RcString* slots = g_Tables.recent[drive];
    // One past the last slot stands for "not in the list" in the tests below.
    int position = kRecentDirectorySlots;
    for (int slot = 0; slot < kRecentDirectorySlots; ++slot) {
        if (!slots[slot].IsEmpty() && SamePath(slots[slot], path)) {
            position = slot;
            break;
        }
    }
    const uint32_t now = CurrentTicks();
    // The unsigned difference stays right when the tick counter wraps between two pushes.
    const bool quick = now - g_Tables.lastPush < kRecentReplaceMs;
    // Tested both ways, so that C:\a and C:\a\b are related whether the step goes in or out.
    const bool related = IsPathPrefix(path, slots[0]) || IsPathPrefix(slots[0], path);
    if (!quick || !related) {
        // A new visit: the entries before it move down one place.
        for (int i = position < kRecentDirectorySlots ? position : kRecentDirectorySlots - 1; i > 0; --i) {
            // Runs from the back so that an entry is copied before it is overwritten. Pushing C
            // onto {A, B, C} starts at its old place 2 and gives {C, A, B}; an unlisted path on a
            // full list pushes the last entry out.
            slots[i].Assign(slots[i - 1]);
        }
    } else if (position > 0 && position < kRecentDirectorySlots) {
        // A quick step into or out of the newest directory replaces it; its
        // old place goes. The newest itself (position 0) stays where it is.
        DropSlot(slots, position);
    }
    // The old value of slot 0 is not lost by mistake: it has moved down, is the one being
    // replaced, or equals path apart from case.
    slots[0].Assign(path);
    // A path that was listed already is never replaced by the next push.
    g_Tables.lastPush = position < kRecentDirectorySlots ? now - kRecentReplaceMs : now;
    path.Release();
}

RcString RecentDirectories::GetLatest(const RcString& path) {
    EnsureReady();
    const int drive = DriveOfPath(path);
    // With the option on, only the letter of path counts: any path on C: gives the newest
    // directory of C:. Otherwise, or without a drive letter, the caller gets path itself back.
    if (!(g_NumericSettings[8] & kOpenAtLatestDirectoryBit) || drive < 0) {
        RcString copy;
        copy.InitCopy(path);
        return copy;
    }
    RcString newest;
    // A copy, because the slot may change while the directory is tested; it is also the text by
    // which the entry is found again for dropping.
    newest.InitCopy(g_Tables.recent[drive][0]);
    if (newest.IsEmpty()) {
        newest.Release();
        newest = DriveRoot(drive);
    }
    bool cut = false;
    RcString directory = ExistingDirectoryOf(newest, &cut);
    // Other tasks may have pushed meanwhile: the entry that was looked at
    // goes, wherever it stands now.
    if (cut) DropEntry(g_Tables.recent[drive], newest);
    newest.Release();
    return directory;
}

void RecentDirectories::Reset() {
    EnsureReady();
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        RcString root = DriveRoot(drive);
        // Gives the recent list the same state as EnsureReady does: the root in slot 0, the others
        // empty.
        StoreSlots(g_Tables.recent[drive], &root, 1);
        StoreSlots(g_Tables.configured[drive], nullptr, 0);
        root.Release();
    }
    g_Tables.lastPush = CurrentTicks() - kRecentReplaceMs;
}

// Releases the strings of both lists. A later call that goes through EnsureReady starts again from
// the bare roots, without what was loaded or pushed before.
void RecentDirectories::Free() {
    if (!g_Tables.ready) return;
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        for (int slot = 0; slot < kRecentDirectorySlots; ++slot) {
            g_Tables.recent[drive][slot].Release();
            g_Tables.configured[drive][slot].Release();
        }
    }
    g_Tables.ready = false;
}

// Returns a new string for the caller to release. A drive or slot out of range gives the empty
// text, the same as an unused slot.
RcString RecentDirectories::Get(int drive, int slot) {
    EnsureReady();
    RcString copy;
    copy.InitCopy(IsDrive(drive) && IsSlot(slot) ? g_Tables.recent[drive][slot] : SharedEmptyText());
    return copy;
}

int RecentDirectories::Count(int drive) {
    EnsureReady();
    return IsDrive(drive) ? CountFilled(g_Tables.recent[drive]) : 0;
}

// Replaces the drive's list, with paths[0] as the newest; a drive out of range is ignored. The
// time of the last push is not changed.
void RecentDirectories::Set(int drive, const RcString* paths, int count) {
    EnsureReady();
    if (IsDrive(drive)) StoreSlots(g_Tables.recent[drive], paths, count);
}

void RecentDirectories::Drop(int drive, int slot) {
    EnsureReady();
    if (IsDrive(drive) && IsSlot(slot)) DropSlot(g_Tables.recent[drive], slot);
}

// Leaves the recent list alone: a directory found in both is sorted out when the menu is built.
void RecentDirectories::SetConfigured(int drive, const RcString* paths, int count) {
    EnsureReady();
    if (IsDrive(drive)) StoreSlots(g_Tables.configured[drive], paths, count);
}

RcString RecentDirectories::GetConfigured(int drive, int slot) {
    EnsureReady();
    RcString copy;
    copy.InitCopy(IsDrive(drive) && IsSlot(slot) ? g_Tables.configured[drive][slot] : SharedEmptyText());
    return copy;
}

int RecentDirectories::ConfiguredCount(int drive) {
    EnsureReady();
    return IsDrive(drive) ? CountFilled(g_Tables.configured[drive]) : 0;
}

void LoadRecentDirectoriesFrom(HKEY root) {
    // Also empties the configured lists, so directories stored before this call are lost; the
    // configuration store has to deliver its own afterwards.
    RecentDirectories::Reset();
    g_ConfigUpcalls.readDriveDirectory = ReadConfiguredDirectory;
    g_ConfigUpcalls.storeDriveDirectories = StoreConfiguredDirectories;
    HKEY key = nullptr;
    // The old key is tried only when the current one cannot be opened, so the two forms are not
    // mixed.
    if (RegOpenKeyPath(root, GetText(kTextRecentDirectoriesKey), KEY_READ, &key)) {
        LoadCurrentKey(key);
        RegCloseKey(key);
    } else if (RegOpenKeyPath(root, GetText(kTextOldRecentDirectoriesKey), KEY_READ, &key)) {
        LoadOldKey(key);
        RegCloseKey(key);
    }
}

void SaveRecentDirectoriesTo(HKEY root) {
    EnsureReady();
    // The old key is removed as well. A drive that has just its root writes no key below, so an
    // old key left in place could be picked up by the next load.
    RcString oldKey = ConcatStrCStr(GetText(kTextProductKey), "\\");
    AppendStr(oldKey, GetText(kTextOldRecentDirectoriesName));
    RegDeleteKeyTree(root, oldKey);
    oldKey.Release();
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        const RcString* slots = g_Tables.recent[drive];
        const int count = CountFilled(slots);
        RcString keyPath = DriveKeyPath(drive);
        // Values of an earlier, longer list must not come back at the next start.
        RegDeleteKeyTree(root, keyPath);
        // A lone root is what Reset sets up anyway, so it needs no key. An empty list is not
        // written either and comes back as the root.
        if (count > 1 || (count == 1 && slots[0].GetLength() > 2)) {
            for (int slot = 0; slot < count; ++slot) {
                // Cuts off the drive: C:\dir is saved as "\dir" and the root as the empty text.
                // LoadCurrentKey puts the subkey's name back in front.
                RcString below = slots[slot].Mid(2, slots[slot].GetLength() - 2);
                RcString valueName = SlotValueName(slot);
                RegSetString(root, keyPath, below, valueName.CStr(), kRegKindString);
                valueName.Release();
                below.Release();
            }
        }
        keyPath.Release();
    }
}

void LoadRecentDirectories() { LoadRecentDirectoriesFrom(HKEY_CURRENT_USER); }

void SaveRecentDirectories() { SaveRecentDirectoriesTo(HKEY_CURRENT_USER); }

// Writes '\r' and eight hex digits, highest first: id 26 gives '\r' and then 0000001A. The shifts
// work on an unsigned copy, so a negative id has well-defined digits too. The buffer holds 1 + 8
// characters and the terminator.
RcString MenuIconPrefix(int32_t iconId) {
    static const char kHex[] = "0123456789ABCDEF";
    char prefix[10];
    prefix[0] = '\r';
    const uint32_t value = static_cast<uint32_t>(iconId);
    for (int i = 0; i < 8; ++i) prefix[1 + i] = kHex[(value >> (28 - 4 * i)) & 0xF];
    prefix[9] = 0;
    RcString text;
    text.InitCStr(prefix);
    return text;
}

// One line for each set bit in letter order, bit 0 being A:. DecodeDriveMenuAnswer counts lines
// the same way, so a line added here must be counted there. The caller releases the text.
RcString BuildDriveMenuText(uint32_t driveMask) {
    DisplayNames names;
    RcString text;
    text.InitBlanks(0);
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        if (!(driveMask & (1u << drive))) continue;
        AppendIcon(&text, GetDriveIconId(drive));
        AppendStr(text, GetText(kTextAcceleratorMark));
        RcString name = names.For(drive);
        AppendStr(text, name);
        name.Release();
        AppendStr(text, GetText(kTextLeafEnd));
    }
    return text;
}

int DecodeDriveMenuAnswer(uint32_t driveMask, int answer) {
    if (answer < 0) return -1;
    int line = 0;
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        if (!(driveMask & (1u << drive))) continue;
        if (line++ == answer) return drive;
    }
    return -1;
}

// A dismissed menu gives the empty text. A chosen drive goes through GetLatest, so the result is
// its newest existing directory, or the bare root when that option is off.
RcString ChooseDriveFromMenu(uint32_t driveMask) {
    RcString text = BuildDriveMenuText(driveMask);
    const int answer = g_DriveMenuServices.trackTextPopupMenu(text, 0);
    text.Release();
    const int drive = DecodeDriveMenuAnswer(driveMask, answer);
    if (drive < 0) {
        RcString empty;
        empty.InitBlanks(0);
        return empty;
    }
    RcString root = DriveRoot(drive);
    RcString latest = RecentDirectories::GetLatest(root);
    root.Release();
    return latest;
}

// The drives are counted first because the form depends on it: a single drive puts its lines at
// the top level, several get a head line each with their part below. Parts are recorded in letter
// order, and the decoder's part index refers to that order.
RcString BuildRecentDirectoryMenuText(uint32_t driveMask, RecentMenuLayout* layout) {
    EnsureReady();
    layout->partCount = 0;
    int drives = 0;
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        if (driveMask & (1u << drive)) ++drives;
    }
    layout->singleDrive = drives == 1 ? 1 : 0;
    DisplayNames names;
    RcString text;
    text.InitBlanks(0);
    for (int drive = 0; drive < kRecentDriveCount; ++drive) {
        if (!(driveMask & (1u << drive))) continue;
        RecentMenuPart* part = &layout->parts[layout->partCount++];
        if (layout->singleDrive) {
            AppendDrivePart(&text, drive, part);
            continue;
        }
        AppendIcon(&text, GetDriveIconId(drive));
        AppendStr(text, GetText(kTextAcceleratorMark));
        RcString name = names.For(drive);
        AppendStr(text, name);
        name.Release();
        AppendStr(text, GetText(kTextLineEnd));
        AppendDrivePart(&text, drive, part);
        // Closes the item that the drive's head line opened, so that the next drive starts at the
        // top level again.
        AppendStr(text, GetText(kTextLineEnd));
    }
    return text;
}

RecentMenuChoice DecodeRecentDirectoryMenuAnswer(const RecentMenuLayout& layout, int answer) {
    RecentMenuChoice choice = {kRecentChoiceNone, -1, -1};
    if (answer < 0) return choice;
    int code = answer;
    // A single drive's lines stand at the top level: line n becomes the
    // line n of the first drive's part.
    if (layout.singleDrive) code = 100 * (answer % 100 + 1) + 10000 * (answer / 100);
    const int partIndex = code % 100;
    const int line = (code / 100) % 100 - 1;
    const int command = code / 10000 - 1;
    if (partIndex >= layout.partCount || line < 0) return choice;
    const RecentMenuPart& part = layout.parts[partIndex];
    // The drive is filled in even where kind stays none, so callers must test kind.
    choice.drive = part.drive;
    if (line == 0) {
        if (command >= 0) {
            choice.kind = kRecentChoiceCommand;
            choice.index = command;
        }
        return choice;
    }
    if (command >= 0) return choice;
    const int directory = line - 1;
    if (directory < part.recentCount) {
        choice.kind = kRecentChoiceRecent;
        // Taken from recentSlots because the lines shown may skip slots; the index is the slot,
        // not the line.
        choice.index = part.recentSlots[directory];
    } else if (directory - part.recentCount < part.configuredCount) {
        choice.kind = kRecentChoiceConfigured;
        choice.index = directory - part.recentCount;
    }
    return choice;
}

RcString ChooseRecentDirectoryFromMenu(uint32_t driveMask) {
    RecentMenuLayout layout;
    RcString text = BuildRecentDirectoryMenuText(driveMask, &layout);
    // The answer means the lines as they were shown; other tasks may change
    // the lists while the menu is open.
    RcString shown[kRecentDriveCount][2][kRecentDirectorySlots];
    // Copies exist for the parts in use only, indexed by part and not by drive. The other strings
    // stay uninitialised, so the releasing loop at the end must keep the same bound.
    for (int i = 0; i < layout.partCount; ++i) {
        for (int slot = 0; slot < kRecentDirectorySlots; ++slot) {
            shown[i][0][slot].InitCopy(g_Tables.recent[layout.parts[i].drive][slot]);
            shown[i][1][slot].InitCopy(g_Tables.configured[layout.parts[i].drive][slot]);
        }
    }
    const int answer = g_DriveMenuServices.trackTextPopupMenu(text, 0);
    text.Release();
    const RecentMenuChoice choice = DecodeRecentDirectoryMenuAnswer(layout, answer);

    RcString result;
    result.InitBlanks(0);
    if (choice.kind == kRecentChoiceCommand) {
        RcString root = DriveRoot(choice.drive);
        // The command does its work here; the function then returns the empty text, as for a
        // dismissed menu.
        g_DriveMenuServices.runDriveCommand(choice.index, root);
        root.Release();
    } else if (choice.kind == kRecentChoiceRecent || choice.kind == kRecentChoiceConfigured) {
        // The search ends because the decoder took choice.drive from one of these parts.
        int part = 0;
        while (layout.parts[part].drive != choice.drive) ++part;
        const RcString& path = shown[part][choice.kind == kRecentChoiceRecent ? 0 : 1][choice.index];
        if (!path.IsEmpty()) {
            bool cut = false;
            result.Release();
            result = ExistingDirectoryOf(path, &cut);
            // The entry is dropped by its text, not by choice.index, since the list may have
            // shifted while the menu was open. A configured directory that is gone stays in its
            // list; just the result is cut back.
            if (cut && choice.kind == kRecentChoiceRecent) DropEntry(EnsureSlots(choice.drive), path);
        }
    }
    for (int i = 0; i < layout.partCount; ++i) {
        for (int slot = 0; slot < kRecentDirectorySlots; ++slot) {
            shown[i][0][slot].Release();
            shown[i][1][slot].Release();
        }
    }
    return result;
}
