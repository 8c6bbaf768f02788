/*
 * Loads an INI-style settings file into the store, marks the sections its index names, upgrades
 * older versions, and takes the numeric settings and drive directories; saving runs the other way
 * and writes the store through a temporary file. LoadConfig has to run before SaveConfig, which
 * frees the store. Questions, path changes and drive directories go through g_ConfigUpcalls, whose
 * defaults keep the directories in a local table. Later load steps rest on earlier ones: the
 * upgrades need the listed flags and the version, and the directory step reads a bit of the
 * numeric settings.
 */
#include "foundation/config/config_file.h"

#include <windows.h>

#include <cstring>

#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/file_filter.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/system/later_calls.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/tasks/user_question.h"

RcString g_ConfigPath = SharedEmptyText();
RcString g_LoadedConfigPath = SharedEmptyText();
int32_t g_ConfigVersion = kConfigFormatVersion;
int32_t SaveConfigChosen = 0;

namespace {

// Texts of the upgrade steps (ids of the text table).
enum UpgradeText {
    kTextOldShortLayout = 45,
    kTextShortLayout = 46,
    kTextLayoutKey = 47,
    kTextShortWord = 48,
    kTextMultiShortLayout = 49,
    kTextOldLongLayout = 50,
    kTextLongLayout = 51,
    kTextLongWord = 52,
    kTextMultiLongLayout = 53,
    kTextSelectionSection = 54,
    kTextOldMaskSection = 55,
    kTextMaskSection = 56,
    kTextSelectionSetPrefix = 57,
    kTextSelectionKey = 58,
    kTextDefaultSetSuffix = 59,
};
constexpr int kTextYesButton = 3;
constexpr int kTextNoButton = 4;
constexpr int kTextOkButton = 1;

// Window-type names of the files before version 170.
const char* const kOldWindowTypeNames[] = {"Verzeichnis", "MultiVerzeichnis", "SuchErgebnis", "Baum",
                                           "Baum-Verzeichnis"};

void NoUpdate() {}

void TakeConfigPath(const RcString& path) { g_ConfigPath.Assign(path); }

// Cuts the executable's path at its last backslash and drops that too: C:\vel\a.exe gives C:\vel.
// LoadConfig appends the file-name text directly, so the separator has to come from that text. A
// failed call gives an empty string.
RcString ModuleDirectory() {
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    RcString directory;
    // A length equal to the buffer size means the path was cut off, so it is treated like a
    // failure instead of yielding a wrong directory.
    if (length == 0 || length >= MAX_PATH) {
        directory.InitBlanks(0);
        return directory;
    }
    int32_t end = int32_t(length);
    while (end > 0 && buffer[end - 1] != '\\') --end;
    directory.InitBuffer(buffer, end > 0 ? end - 1 : 0);
    return directory;
}

bool IsPlainFile(const RcString& path) {
    DWORD attributes = GetFileAttributesA(path.CStr());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Answers 1 for yes and 2 for anything else, the numbering LoadConfig expects from showErrorBox2,
// where everything but 1 gives up the file.
int AskYesNo(int textId, int /*firstButtonTextId*/, int /*secondButtonTextId*/) {
    const RcString& text = GetText(textId);
    UserQuestion question = {QuestionKind::Confirm, textId, "Velwin", text.CStr(),
                             MB_YESNO | MB_ICONQUESTION};
    return AskUser(question) == IDYES ? 1 : 2;
}

// The configured directories while the file-system layer keeps none.
struct DriveDirectoryTable {
    RcString paths[26][kDriveDirectorySlots];
    int counts[26];
    // False until PrepareDriveDirectories has given each slot a string; before that the paths must
    // not be read or assigned.
    bool ready;
};
DriveDirectoryTable g_DriveDirectories;

void PrepareDriveDirectories() {
    if (g_DriveDirectories.ready) return;
    for (int drive = 0; drive < 26; ++drive) {
        for (int slot = 0; slot < kDriveDirectorySlots; ++slot) g_DriveDirectories.paths[drive][slot].InitBlanks(0);
        g_DriveDirectories.counts[drive] = 0;
    }
    g_DriveDirectories.ready = true;
}

// Replaces a drive's whole list. Surplus entries are cut off, and a count of zero or less clears
// the list without touching paths, so ResetConfigUpcalls may pass null.
void StoreTableDirectories(int drive, const RcString* paths, int count) {
    if (drive < 0 || drive >= 26) return;
    PrepareDriveDirectories();
    if (count > kDriveDirectorySlots) count = kDriveDirectorySlots;
    for (int slot = 0; slot < kDriveDirectorySlots; ++slot) {
        if (slot < count) {
            g_DriveDirectories.paths[drive][slot].Assign(paths[slot]);
        } else {
            g_DriveDirectories.paths[drive][slot].Assign(SharedEmptyText());
        }
    }
    g_DriveDirectories.counts[drive] = count < 0 ? 0 : count;
}

int ReadTableDirectory(int drive, int slot, RcString* path) {
    if (drive < 0 || drive >= 26 || slot < 0 || !g_DriveDirectories.ready ||
        slot >= g_DriveDirectories.counts[drive])
        return 0;
    path->Assign(g_DriveDirectories.paths[drive][slot]);
    return 1;
}

int NoStartDirectory(int, RcString*) { return 0; }

// Filled by position, so the order has to follow the members of ConfigUpcalls.
const ConfigUpcalls kDefaultConfigUpcalls = {NoUpdate,   NoUpdate,  TakeConfigPath,        ModuleDirectory,
                                             IsPlainFile, AskYesNo, ReadTableDirectory,    StoreTableDirectories,
                                             NoStartDirectory};

bool IsBlank(char c) { return c == ' '; }
// The cast matters where char is signed: bytes from 128 up, such as umlauts, would be negative and
// count as control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

bool HasControlByte(const RcString& text) {
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (IsControl(text.CStr()[i])) return true;
    }
    return false;
}

RcString DriveSectionName(int drive) {
    char suffix[3] = {char('A' + drive), ':', 0};
    return ConcatStrCStr(GetText(kTextDriveDirectoriesPrefix), suffix);
}

// The key is a single digit, which holds for slots 0 to 9 only; more slots would need longer keys
// here.
RcString SlotKey(int slot) {
    char key[2] = {char('0' + slot), 0};
    RcString text;
    text.InitCStr(key);
    return text;
}

// A header line, trimmed: its section name, or false when malformed.
bool ParseHeader(const RcString& line, RcString* name) {
    if (line.GetLength() < 2 || line.CStr()[line.GetLength() - 1] != ']') return false;
    // The caller has already seen the opening bracket; taking length minus 2 from position 1
    // strips both, so [Ab] gives Ab.
    RcString inner = line.Mid(1, line.GetLength() - 2);
    TrimBlanks(inner);
    bool valid = IsValidSectionName(inner.CStr(), inner.GetLength());
    if (valid) {
        name->Assign(inner);
    }
    inner.Release();
    return valid;
}

// A key line, trimmed, into the section; false when malformed or repeated.
bool TakeKeyLine(const RcString& line, ConfigSection* section) {
    const char* text = line.CStr();
    int32_t length = line.GetLength();
    int32_t keyEnd = 0;
    while (keyEnd < length && !IsBlank(text[keyEnd]) && text[keyEnd] != '=') ++keyEnd;
    if (keyEnd == 0) return false;
    // The first '=' from the end of the key splits the line, so later ones stay in the value:
    // A=b=c gives key A and value b=c. In "Size = 5" the key ends at 4, the '=' is at 5 and the
    // value starts at 7.
    int32_t equals = line.Find(keyEnd, '=');
    int32_t valueStart = length;
    if (equals >= 0) {
        // An '=' with nothing after it is refused, as an empty value is written as the bare key.
        // Trimming beforehand makes this catch trailing blanks too.
        if (equals == length - 1) return false;
        valueStart = equals + 1;
        while (valueStart < length && IsBlank(text[valueStart])) ++valueStart;
    }
    RcString key = line.Mid(0, keyEnd);
    // The first occurrence of a key wins; a repeated one leaves the stored value alone and is
    // reported as an error.
    bool fresh = FindConfigPair(&section->pairs, key) == nullptr;
    if (fresh) {
        RcString value = line.Mid(valueStart, length - valueStart);
        SetConfigPair(&section->pairs, key, value);
        value.Release();
    }
    key.Release();
    return fresh;
}

// Sets the listed flag of each section the index names; a name that is
// missing counts as an error, and so does a missing index.
int32_t MarkListedSections() {
    ConfigSection* index = FindNamedConfigSection(GetText(kTextIndexSection));
    if (!index) return 1;
    int32_t errors = 0;
    for (int32_t i = index->pairs.LastIndex(); i >= 0; --i) {
        ConfigPair* pair = static_cast<ConfigPair*>(index->pairs.GetAt(i));
        RcString joined = ConcatStr(pair->key, GetText(kTextSetNameJoin));
        RcString name = ConcatStr(joined, pair->value);
        ConfigSection* section = FindNamedConfigSection(name);
        if (section) {
            section->listed = 1;
        } else {
            ++errors;
        }
        name.Release();
        joined.Release();
    }
    return errors;
}

// Does nothing when the old section cannot be renamed. The layout word is written before the copy
// so that both sections carry it.
void UpgradeLayoutSection(int oldName, int newName, int wordText, int copyName) {
    if (!RenameConfigSection(GetText(oldName), GetText(newName))) return;
    WriteConfigString(GetText(newName), GetText(kTextLayoutKey), GetText(wordText));
    CopyConfigSection(GetText(newName), GetText(copyName));
}

void UpgradeBefore120() {
    UpgradeLayoutSection(kTextOldShortLayout, kTextShortLayout, kTextShortWord, kTextMultiShortLayout);
    UpgradeLayoutSection(kTextOldLongLayout, kTextLongLayout, kTextLongWord, kTextMultiLongLayout);
    const RcString& selection = GetText(kTextSelectionSection);
    if (!FindNamedConfigSection(selection)) {
        CreateConfigSection(selection);
        FileFilter filter;
        filter.Init();
        filter.Save(selection);
        filter.Destroy();
    }
    RenameConfigSection(GetText(kTextOldMaskSection), GetText(kTextMaskSection));
    // Selection sets name themselves: the section name after the prefix.
    const RcString& prefix = GetText(kTextSelectionSetPrefix);
    SortedVector* sets = ListConfigSectionsByPrefix(prefix);
    for (int32_t i = 0; i < sets->Count(); ++i) {
        ConfigSection* section = static_cast<ConfigSection*>(sets->GetAt(i));
        RcString setName = section->name.Mid(prefix.GetLength(), section->name.GetLength() - prefix.GetLength());
        WriteConfigString(section->name, GetText(kTextSelectionKey), setName);
        setName.Release();
    }
    ClearConfigSectionVector(sets);
    delete sets;
}

// Gives the listed set of each window type the bare type name, which UpgradeBefore170 then extends
// with the default suffix. It relies on the listed flags from MarkListedSections.
void UpgradeBefore160() {
    for (const char* typeName : kOldWindowTypeNames) {
        RcString name;
        name.InitCStr(typeName);
        // With the join text appended, Baum does not also match Baum-Verzeichnis.
        RcString prefix = ConcatStr(name, GetText(kTextSetNameJoin));
        RcString listed = FindListedSectionByPrefix(prefix);
        if (!listed.IsEmpty()) RenameConfigSection(listed, name);
        listed.Release();
        prefix.Release();
        name.Release();
    }
}

void UpgradeBefore170() {
    for (const char* typeName : kOldWindowTypeNames) {
        RcString name;
        name.InitCStr(typeName);
        RcString newName = ConcatStr(name, GetText(kTextDefaultSetSuffix));
        RenameConfigSection(name, newName);
        newName.Release();
        name.Release();
    }
}

// The steps build on each other and run oldest first: version 110 passes through all three, 165
// only through the last. g_ConfigVersion itself stays as read.
void UpgradeOldVersions() {
    if (g_ConfigVersion < 120) {
        int32_t tracking = g_ConfigTrackChanges;
        SetConfigChangeTracking(0);
        UpgradeBefore120();
        SetConfigChangeTracking(tracking);
    }
    if (g_ConfigVersion < 160) UpgradeBefore160();
    if (g_ConfigVersion < 170) UpgradeBefore170();
}

void LoadNumericSettings() {
    const RcString& section = GetText(kTextGeneralSection);
    const RcString& key = GetText(kTextNumericSettingsKey);
    int32_t words[kNumericSettingsCount];
    // Work on a copy, seeded with the current settings, so that refused input leaves
    // g_NumericSettings untouched.
    memcpy(words, g_NumericSettings, sizeof words);
    SetTaskError(kErrNone);
    ReadConfigInts(section, key, words, kNumericSettingsCount, 0, INT32_MAX);
    if (TakeTaskError(1) != kErrNone) {
        // Older layouts held fewer words; each starts at its own completion
        // step. Any other count falls to the four-word read, whose error
        // stays pending.
        static const int kOlderCounts[] = {9, 8, 7, 5};
        int layout = 0;
        for (int count : kOlderCounts) {
            ReadConfigInts(section, key, words, count, 0, INT32_MAX);
            if (TakeTaskError(1) == kErrNone) {
                layout = count;
                break;
            }
        }
        if (layout == 0) {
            layout = 4;
            ReadConfigInts(section, key, words, 4, 0, INT32_MAX);
        }
        CompleteOldNumericSettings(words, layout);
    }
    // Here the four-word read's error is picked up; values that were read but do not pass the
    // validity check end the same way, with the current settings kept.
    if (TakeTaskError(1) != kErrNone || !AreNumericSettingsValid(words)) {
        g_Upcalls.showErrorBox1(kTextBadNumericSettings, kTextOkButton);
        return;
    }
    memcpy(g_NumericSettings, words, sizeof words);
    RefreshNumericSettingFlags();
    g_ConfigUpcalls.updateDefaultWindowType();
    g_ConfigUpcalls.applyDriveSettings();
}

bool IsOnDrive(const RcString& path, int drive) {
    return path.GetLength() >= 2 && path.CStr()[0] == char('A' + drive) && path.CStr()[1] == ':';
}

void LoadDriveDirectories() {
    bool loadedAny = false;
    for (int drive = 0; drive < 26; ++drive) {
        RcString paths[kDriveDirectorySlots];
        int count = 0;
        RcString section = DriveSectionName(drive);
        for (; count < kDriveDirectorySlots; ++count) {
            RcString key = SlotKey(count);
            const RcString* value = FindConfigValue(section, key);
            key.Release();
            // The first missing, invalid or foreign entry ends the list, so stored slots have no
            // gaps and later keys are not looked at.
            if (!value || !IsValidCompositePath(*value) || !IsOnDrive(*value, drive)) break;
            paths[count].InitCopy(*value);
        }
        section.Release();
        g_ConfigUpcalls.storeDriveDirectories(drive, paths, count);
        if (count > 0) loadedAny = true;
        for (int i = 0; i < count; ++i) paths[i].Release();
    }
    if (loadedAny || (g_NumericSettings[8] & kSaveRecentDirectoriesBit)) return;
    // Nothing stored: the directories recorded at start lead their drive's
    // list, as long as they follow one another on the same drive.
    RcString paths[3];
    int count = 0;
    for (; count < 3; ++count) {
        paths[count].InitBlanks(0);
        // Each test relies on the one before: the length check guards the two characters, and from
        // the second directory on the drive has to equal that of the first. D:\a, D:\b, C:\c gives
        // two entries for drive 3.
        bool usable = g_ConfigUpcalls.startDirectory(count, &paths[count]) && paths[count].GetLength() >= 2 &&
                      paths[count].CStr()[0] >= 'A' && paths[count].CStr()[0] <= 'Z' &&
                      paths[count].CStr()[1] == ':' &&
                      (count == 0 || paths[count].CStr()[0] == paths[0].CStr()[0]);
        if (!usable) {
            paths[count].Release();
            break;
        }
    }
    if (count > 0) g_ConfigUpcalls.storeDriveDirectories(paths[0].CStr()[0] - 'A', paths, count);
    for (int i = 0; i < count; ++i) paths[i].Release();
}

// Mirrors each drive's list into its section, stopping at the first empty slot. A drive without a
// first directory loses its section, so an old list does not return on the next load.
void SaveDriveDirectories() {
    for (int drive = 0; drive < 26; ++drive) {
        RcString section = DriveSectionName(drive);
        RcString path;
        path.InitBlanks(0);
        if (g_ConfigUpcalls.readDriveDirectory(drive, 0, &path) && !path.IsEmpty()) {
            CreateConfigSection(section);
            for (int slot = 0; slot < kDriveDirectorySlots; ++slot) {
                if (!g_ConfigUpcalls.readDriveDirectory(drive, slot, &path) || path.IsEmpty()) break;
                RcString key = SlotKey(slot);
                WriteConfigString(section, key, path);
                key.Release();
            }
        } else {
            DeleteConfigSection(section);
        }
        path.Release();
        section.Release();
    }
}

// Every listed two-word section into the index, as family = set name. Two listed
// sets of one family share a key; the first in name order keeps it, as it is
// the one FindListedSectionByPrefix finds.
void WriteIndexSection() {
    SortedVector* index = CreateConfigSection(GetText(kTextIndexSection));
    for (int32_t i = 0; i < g_ConfigSections.Count(); ++i) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(i));
        // Splits at the first blank: "Baum X Y" has it at 4, giving key Baum and value "X Y" (from
        // 5, length 8 - 4 - 1 = 3). Listed one-word names have no blank and are passed over.
        int32_t blank = section->name.Find(0, ' ');
        if (!section->listed || blank < 0) continue;
        RcString key = section->name.Mid(0, blank);
        if (!FindConfigPair(index, key)) {
            RcString value = section->name.Mid(blank + 1, section->name.GetLength() - blank - 1);
            SetConfigPair(index, key, value);
            value.Release();
        }
        key.Release();
    }
}

// A fresh file in the configuration's directory, for the new content.
bool MakeTemporaryPathBeside(const RcString& path, RcString* temporary) {
    int32_t end = path.GetLength();
    while (end > 0 && path.CStr()[end - 1] != '\\') --end;
    if (end >= MAX_PATH) return false;
    char directory[MAX_PATH];
    memcpy(directory, path.CStr(), size_t(end));
    directory[end] = 0;
    // A bare file name (given on the command line) lies in the current
    // directory; a drive-relative one has no directory we could name.
    if (end == 0) {
        if (path.GetLength() >= 2 && path.CStr()[1] == ':') return false;
        directory[0] = '.';
        directory[1] = 0;
    }
    char name[MAX_PATH];
    // With 0 as its number argument the call picks an unused name and creates the empty file, so
    // the caller has to replace or delete it.
    if (GetTempFileNameA(directory, "vel", 0, name) == 0) return false;
    temporary->AssignCStr(name);
    return true;
}

bool WriteConfigFile(const RcString& path) {
    // A write-protected configuration stays as it is (replacing it by a
    // rename would get past the protection on some systems).
    DWORD attributes = GetFileAttributesA(path.CStr());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    RcString temporary;
    temporary.InitBlanks(0);
    if (!MakeTemporaryPathBeside(path, &temporary)) {
        temporary.Release();
        return false;
    }
    ConfigFileStream file;
    bool written = file.OpenPath(temporary, ConfigFileStream::kModeWrite) != 0;
    if (written) {
        written = WriteConfigSections(file) != 0;
        // Closing comes before the replacement and runs after a failed write too; an error on
        // closing spoils the result just as a short write does.
        if (!file.Close()) written = false;
    }
    if (written) {
        written = ReplaceFileWithNew(temporary.CStr(), path.CStr());
    }
    // The temporary file exists from the moment its name was made, so it has to go after a failed
    // open, write, close or replacement.
    if (!written) DeleteFileA(temporary.CStr());
    temporary.Release();
    return written;
}

bool WriteText(ConfigFileStream& file, const char* text, int32_t length) {
    return file.Write(text, length) == length;
}

bool WriteString(ConfigFileStream& file, const RcString& text) {
    return WriteText(file, text.CStr(), text.GetLength());
}

}  // namespace

ConfigUpcalls g_ConfigUpcalls = kDefaultConfigUpcalls;

// Puts back the defaults and empties the directory table, which would otherwise carry its lists
// over.
void ResetConfigUpcalls() {
    g_ConfigUpcalls = kDefaultConfigUpcalls;
    for (int drive = 0; drive < 26; ++drive) StoreTableDirectories(drive, nullptr, 0);
}

bool IsValidSectionName(const char* text, int32_t length) {
    if (length < 1 || text[0] == '!' || IsBlank(text[0]) || IsBlank(text[length - 1])) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (IsControl(text[i])) return false;
    }
    const char* blank = static_cast<const char*>(memchr(text, ' ', size_t(length)));
    if (!blank) return true;
    // "Baum X" has length 6 and its blank at 4, so the tail is 6 - 4 - 1 = 1. Further blanks are
    // allowed inside the tail but not at its start; a tail of 60 passes, 61 does not.
    int32_t tail = length - int32_t(blank - text) - 1;
    return tail >= 1 && tail <= kMaxSectionNameTail && !IsBlank(blank[1]);
}

bool IsWritableSectionName(const RcString& name) {
    return name.GetLength() + 2 <= ConfigFileStream::kMaxLineBytes &&
           IsValidSectionName(name.CStr(), name.GetLength());
}

bool IsWritablePair(const RcString& key, const RcString& value) {
    if (key.IsEmpty() || key.CStr()[0] == '[') return false;
    for (int32_t i = 0; i < key.GetLength(); ++i) {
        char c = key.CStr()[i];
        // A blank or '=' would end the key early in TakeKeyLine.
        if (IsControl(c) || IsBlank(c) || c == '=') return false;
    }
    // The reader trims blanks around values, so these would come back changed.
    if (!value.IsEmpty() && (IsBlank(value.CStr()[0]) || IsBlank(value.CStr()[value.GetLength() - 1])))
        return false;
    // Among the control bytes are CR and LF, which would split the line in two.
    return !HasControlByte(value) && key.GetLength() + 1 + value.GetLength() <= ConfigFileStream::kMaxLineBytes;
}

int32_t ReadConfigLines(ConfigFileStream& file) {
    int32_t errors = 0;
    ConfigSection* current = nullptr;
    RcString line;
    line.InitBlanks(0);
    RcString name;
    name.InitBlanks(0);
    // A negative result ends the loop at the end of the file as well as on a read failure; the
    // task error checked below tells them apart.
    while (file.ReadLine(&line) >= 0) {
        bool tooLong = file.LastLineTooLong();
        TrimBlanks(line);
        if (line.IsEmpty()) continue;
        if (line.CStr()[0] == '[') {
            // A refused header leaves no current section, so its keys are
            // refused too rather than landing in the section before it.
            current = !tooLong && ParseHeader(line, &name) ? AddNamedConfigSection(name) : nullptr;
            if (!current) ++errors;
        } else if (tooLong || !current || !TakeKeyLine(line, current)) {
            ++errors;
        }
    }
    name.Release();
    line.Release();
    if (TakeTaskError(1) != kErrNone) ++errors;
    return errors;
}

int WriteConfigSections(ConfigFileStream& file) {
    static const char kLineEnd[] = "\r\n";
    for (int32_t i = 0; i < g_ConfigSections.Count(); ++i) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(i));
        // Entries that would not load back are skipped and do not count as a failed write; 0 is
        // returned for write errors only.
        if (!IsWritableSectionName(section->name)) continue;
        if (!WriteText(file, "[", 1) || !WriteString(file, section->name) || !WriteText(file, "]\r\n", 3))
            return 0;
        for (int32_t j = 0; j < section->pairs.Count(); ++j) {
            ConfigPair* pair = static_cast<ConfigPair*>(section->pairs.GetAt(j));
            if (!IsWritablePair(pair->key, pair->value)) continue;
            if (!WriteString(file, pair->key)) return 0;
            // An empty value gets no '=', because TakeKeyLine refuses a line that ends in one.
            if (!pair->value.IsEmpty() && (!WriteText(file, "=", 1) || !WriteString(file, pair->value))) return 0;
            if (!WriteText(file, kLineEnd, 2)) return 0;
        }
        if (!WriteText(file, kLineEnd, 2)) return 0;
    }
    return 1;
}

void LoadConfig() {
    CreateConfigStore();
    g_ConfigVersion = kConfigFormatVersion;
    g_LoadedConfigPath.Assign(g_ConfigPath);
    if (!g_StartWithoutConfig) {
        if (!g_ConfigUpcalls.isExistingFile(g_ConfigPath)) {
            RcString directory = g_ConfigUpcalls.programDirectory();
            RcString path = ConcatStr(directory, GetText(kTextConfigFileName));
            // The upcall is expected to change g_ConfigPath, as the default does, because the open
            // below uses it.
            g_ConfigUpcalls.setConfigFilePath(path);
            path.Release();
            directory.Release();
        }
        ConfigFileStream file;
        if (!file.OpenPath(g_ConfigPath, ConfigFileStream::kModeRead)) {
            g_StartWithoutConfig = 1;
        } else {
            int32_t errors = ReadConfigLines(file);
            if (!file.Close()) ++errors;
            // Waits until every line is read, since the index may name sections that come after it
            // in the file.
            errors += MarkListedSections();
            if (errors > 0 &&
                g_ConfigUpcalls.showErrorBox2(kTextDamagedConfigQuestion, kTextYesButton, kTextNoButton) != 1) {
                // Declining throws away everything read so far, and the flag skips the version,
                // upgrade and settings steps below.
                FreeConfigStore();
                g_StartWithoutConfig = 1;
            }
        }
        if (!g_StartWithoutConfig) {
            SetTaskError(kErrNone);
            g_ConfigVersion = ReadConfigInt(GetText(kTextGeneralSection), GetText(kTextVersionKey), 100, 999);
            // A missing or bad version becomes 110, below all three limits, so each upgrade step
            // runs.
            if (TakeTaskError(1) != kErrNone) g_ConfigVersion = 110;
            UpgradeOldVersions();
            LoadNumericSettings();
        }
    }
    SetTaskError(kErrNone);
    // Comes after the numeric settings, whose recent-directories bit it tests, and runs without a
    // file too.
    LoadDriveDirectories();
}

void SaveConfig() {
    if (SaveConfigChosen) {
        if (g_NumericSettings[8] & kSaveRecentDirectoriesBit) SaveDriveDirectories();
        const RcString& general = GetText(kTextGeneralSection);
        CreateConfigSection(general);
        RcString numbers = FormatNumericSettings(g_NumericSettings);
        WriteConfigString(general, GetText(kTextNumericSettingsKey), numbers);
        numbers.Release();
        // The current format version is written whatever was loaded, so the upgrades do not run
        // again on the next start.
        WriteConfigInt(general, GetText(kTextVersionKey), kConfigFormatVersion);
        // The index has to match the sections as they are now, because the next load sets the
        // listed flags from it.
        WriteIndexSection();
        if (!WriteConfigFile(g_ConfigPath)) {
            SetTaskError(kErrNone);
            g_Upcalls.showErrorBox1(kTextConfigSaveFailed, kTextOkButton);
        }
    }
    // Runs whether or not the file was saved; changes not written are gone after this.
    FreeConfigStore();
    g_ConfigLock.Init(0);
    g_LoadedConfigPath.Assign(SharedEmptyText());
}
