/*
 * Builds the popup menu of a drive or container root as text and turns the chosen line back into a
 * Command or a task. ShowDrivePopup sends a drive "X:" to the recent-directory menu; another path
 * goes through BuildDrivePopupText, the menu and RunDrivePopupChoice. Hidden entries leave no gap
 * in the menu, so DrivePopupAction converts the line index to a fixed action number, which
 * RunAction carries out. The entry table, the kind masks and that conversion rely on each other
 * and must change together. Commands, tasks and menus are reached through g_DrivePopupServices.
 */
#include "app/drives/drive_popup.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/drives/archive_password_dialog.h"
#include "app/drives/drive_information.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/recent_directories.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_build.h"

namespace {

constexpr int kTextFloppyA = 736;
constexpr int kTextFloppyB = 762;
// The length alone tells a drive root "X:" from the longer root of a container.
constexpr int32_t kDriveRootLength = 2;
// Archive kinds that keep a password, and those without a volume label.
constexpr int32_t kPasswordKinds = kFsKindZip | kFsKindArj | kFsKindRar | kFsKindGzip;
constexpr int32_t kNoLabelKinds = 0xF0;
// These kinds show neither the label nor the password entry, so two actions are skipped in their
// menu.
constexpr int32_t kTwoEntriesMissingKinds = kFsKindLha | kFsKindTar;
// These kinds have no label entry but do have a password entry, so one action is skipped.
constexpr int32_t kOneEntryMissingKinds = kFsKindRar | kFsKindGzip;
// The item mode of a drive root and of a file.
constexpr int32_t kModeDriveRoot = -2;
constexpr int32_t kModeFile = -3;

// The numbers are the line positions in the menu of a floppy root, which shows the first eleven
// rows of kEntries. Other menus are mapped onto them by DrivePopupAction.
enum DrivePopupActionCode : int32_t {
    kActionTreeWithDirectory = 0,
    kActionLastWindowType = 3,
    kActionInformation = 4,
    kActionLabel = 5,
    kActionUpdate = 6,
    kActionPropertiesOrPassword = 7,
    kActionFormatOrExtract = 8,
    kActionDiskCopy = 9,
    kActionOtherFloppy = 10,
};
// The window types of actions 0 to 3.
constexpr int32_t kActionWindowTypes[] = {5, 2, 1, 3};

enum EntryShown : int32_t {
    kShownAlways,
    kShownWithLabel,
    kShownForRoots,  // floppy and other drive roots "X:"
    kShownForFloppies,
    kShownForPasswords,
    kShownForArchives,
    kShownForImageRoots,
};
struct PopupEntry {
    int32_t iconId;
    int textId;
    EntryShown shown;
};
// The order is the order of the menu lines, and the action numbers rest on it. Rows 0 to 10 match
// actions 0 to 10; the last three rows are alternatives that take the place of rows 7 and 8 for
// archives and images. A row added or moved here shifts the index that DrivePopupAction receives.
constexpr PopupEntry kEntries[] = {
    {9035, 528, kShownAlways},       {9036, 529, kShownAlways},         {9034, 530, kShownAlways},
    {9033, 1710, kShownAlways},      {9028, 523, kShownAlways},         {9008, 1711, kShownWithLabel},
    {9024, 580, kShownAlways},       {9030, 1712, kShownForRoots},      {9026, 1713, kShownForFloppies},
    {9025, 1714, kShownForFloppies}, {9019, 1715, kShownForFloppies},   {9030, 1716, kShownForPasswords},
    {9004, 1717, kShownForArchives}, {9018, 1718, kShownForImageRoots},
};

// The preset Commands: a key and value text id each (kValueOwn: the value
// the caller supplies).
constexpr int kValueOwn = -1;
// Holds text ids instead of texts, so the tables stay constant and the words are looked up when a
// Command is made.
struct PresetPair {
    int keyTextId;
    int valueTextId;
};
constexpr int kF = kTextFalseWord;
constexpr int kT = kTextTrueWord;
// A: the disk copy from an image; the image file goes under key 960.
constexpr int kTextImageKey = 960;
constexpr PresetPair kPresetImageCopy[] = {
    {1288, kF}, {1289, kF}, {1290, kT}, {1291, kF}, {1292, kT}, {1293, kF},
    {1294, kF}, {1295, kT}, {1296, kT}, {1297, kF}, {kTextImageKey, kValueOwn},
};
// B: a floppy to the other floppy drive; the drive keys follow.
constexpr PresetPair kPresetOtherFloppy[] = {
    {1288, kF}, {1289, kF}, {1290, kT}, {1291, kF}, {1292, kT}, {1293, kT}, {1294, kF}, {1295, kF},
};
constexpr int kTextDriveKeyStem = 1720;
// X: extracting an archive.
constexpr PresetPair kPresetExtract[] = {
    {471, kF}, {469, kF}, {472, kF}, {473, kF}, {474, kF}, {475, kT},
    {476, kF}, {477, kT}, {478, kF}, {198, 184}, {201, 479},
};
struct Preset {
    int32_t kind;
    int32_t iconId;
    int nameTextId;
};
constexpr Preset kImageCopy = {16, 9018, 1287};
constexpr Preset kOtherFloppy = {16, 9019, 1719};
constexpr Preset kExtract = {kCommandCopy, 9004, 468};
constexpr int32_t kCommandFormat = 15;
constexpr int32_t kCommandDiskCopy = 16;
constexpr int32_t kCommandProperties = 28;

bool IsDriveRoot(const RcString& path) { return path.GetLength() == kDriveRootLength; }
// Disk images share mask 0 with drives, so the longer path is what sets them apart.
bool IsImageRoot(const RcString& path, int32_t kindMask) {
    return kindMask == 0 && path.GetLength() > kDriveRootLength;
}

// RunAction tests the same conditions again before it acts, so a changed condition here needs the
// same change there. For example, mask 0 with "C:" shows the properties entry, while mask 0 with a
// longer path shows the image copy in that place.
bool IsShown(EntryShown shown, const RcString& path, int32_t kindMask) {
    switch (shown) {
    case kShownAlways: return true;
    case kShownWithLabel: return (kindMask & kNoLabelKinds) == 0;
    case kShownForRoots: return kindMask == 0 && IsDriveRoot(path);
    case kShownForFloppies: return IsFloppyRoot(path);
    case kShownForPasswords: return (kindMask & kPasswordKinds) != 0;
    case kShownForArchives: return kindMask != 0;
    case kShownForImageRoots: return IsImageRoot(path, kindMask);
    }
    return false;
}

void StartOnRunner(Command* command) { StartCommand(command); }
void StartPathTask(void (*task)(void*), RcString* path) { CreateTask(task, path, kTaskOrdinary); }
int32_t TrackPopup(const RcString& lines) { return TrackTextPopupMenu(lines, true); }
RcString LatestOf(const RcString& drive) { return RecentDirectories::GetLatest(drive); }

const DrivePopupServices kDefaultServices = {StartOnRunner, StartPathTask, TrackPopup,
                                             ChooseRecentDirectoryFromMenu, LatestOf};

Command* NewCommand(int32_t kind, const RcString& path, int32_t mode) {
    return new Command(kind, CommandPath{path}, CommandMode{mode}, CommandArguments{SharedEmptyText()});
}

void Run(int32_t kind, const RcString& path, int32_t mode) {
    g_DrivePopupServices.runCommand(NewCommand(kind, path, mode));
}

// The path of a container root without its final ':'.
RcString ContainerFileOf(const RcString& root) {
    const int32_t length = root.GetLength();
    // Drops one closing ':' if there is one: "D:\a.zip:" has 9 characters and gives the first 8,
    // "D:\a.zip". The length test keeps an empty root from being read at index -1.
    return root.Mid(0, length > 0 && root.CStr()[length - 1] == ':' ? length - 1 : length);
}

// A Command of the preset's kind, name and icon whose options are the pairs
// (own value: ownValue) instead of the marker.
Command* NewPresetCommand(const Preset& preset, const PresetPair* pairs, int32_t count, const RcString& ownValue) {
    Command* command = NewCommand(preset.kind, SharedEmptyText(), kNoMode);
    command->name.Assign(GetText(preset.nameTextId));
    command->iconId = preset.iconId;
    // Clears what the constructor put into the parameters, so that the Command carries the
    // preset's pairs and nothing else.
    ClearConfigPairVector(&command->parameters);
    for (int32_t i = 0; i < count; ++i) {
        const PresetPair& pair = pairs[i];
        SetConfigPair(&command->parameters, GetText(pair.keyTextId),
                      pair.valueTextId == kValueOwn ? ownValue : GetText(pair.valueTextId));
    }
    return command;
}

// Takes the pair count from the array type, so a table can grow without a count to keep in step.
template <int32_t count>
Command* NewPresetCommand(const Preset& preset, const PresetPair (&pairs)[count], const RcString& ownValue) {
    return NewPresetCommand(preset, pairs, count, ownValue);
}

// Key text 1720 followed by a drive letter.
RcString DriveKey(char letter) {
    const char suffix[] = {letter, 0};
    return ConcatStrCStr(GetText(kTextDriveKeyStem), suffix);
}

// Marks the chosen drive's key true and the other one's false: for "A:" the key ending in A is
// true and the one ending in B false, and for "B:" the reverse. RunAction calls this after
// IsFloppyRoot has matched, so a letter that is not 'A' is taken as B.
Command* NewOtherFloppyCommand(const RcString& floppyRoot) {
    Command* command = NewPresetCommand(kOtherFloppy, kPresetOtherFloppy, SharedEmptyText());
    const char letter = floppyRoot.CStr()[0];
    const char other = letter == 'A' ? 'B' : 'A';
    AutoString thisKey(DriveKey(letter));
    AutoString otherKey(DriveKey(other));
    SetConfigPair(&command->parameters, thisKey, GetText(kTextTrueWord));
    SetConfigPair(&command->parameters, otherKey, GetText(kTextFalseWord));
    return command;
}

// The extraction preset pointed at the archive file, as a Copy of a file.
Command* NewExtractCommand(const RcString& archiveRoot) {
    Command* command = NewPresetCommand(kExtract, kPresetExtract, SharedEmptyText());
    AutoString file(ContainerFileOf(archiveRoot));
    // Replaces the empty path and kNoMode the preset was made with; the archive is named as a
    // file, without the root's ':'.
    command->SetTarget(file, kItemIsFile, kModeFile);
    return command;
}

// A drive opens at its latest remembered directory, a container at its own root. The action is an
// index into kActionWindowTypes and must be 0 to 3; action 0 gives window type 5 and action 3
// gives type 3.
void OpenInWindowType(int32_t action, const RcString& path) {
    AutoString target(IsDriveRoot(path) ? g_DrivePopupServices.latestDirectory(path) : path.Mid(0, path.GetLength()));
    Run(kCommandShowDirectory, target, kActionWindowTypes[action]);
}

void StartPathTaskWith(void (*task)(void*), const RcString& path) {
    // The task gets a heap copy of its own, because the caller's path may be gone by the time the
    // task reads it.
    g_DrivePopupServices.startPathTask(task, NewStringCopy(path));
}

// Tests floppy, archive and image again instead of relying on the menu, so an action that does not
// fit the path does nothing: action 8 on "C:" is neither a format nor an extraction and just
// returns.
void RunAction(int32_t action, int32_t kindMask, const RcString& path) {
    const bool floppy = IsFloppyRoot(path);
    const bool archive = kindMask != 0;
    switch (action) {
    case kActionInformation:
        StartPathTaskWith(ShowDriveInformation, path);
        return;
    case kActionLabel:
        Run(kCommandVolumeLabel, path, kNoMode);
        return;
    case kActionUpdate:
        Run(kCommandUpdateDirectory, path, kNoMode);
        return;
    // One number has three meanings: the password for kinds that keep one, the properties for a
    // drive "X:", and the copy from an image for a longer path with mask 0. At most one of their
    // entries is in a menu, so the path and mask decide.
    case kActionPropertiesOrPassword:
        if (kindMask & kPasswordKinds) {
            StartPathTaskWith(OpenArchivePasswordTask, path);
        } else if (!archive && IsDriveRoot(path)) {
            Run(kCommandProperties, path, kModeDriveRoot);
        } else if (IsImageRoot(path, kindMask)) {
            AutoString image(ContainerFileOf(path));
            g_DrivePopupServices.runCommand(NewPresetCommand(kImageCopy, kPresetImageCopy, image));
        }
        return;
    case kActionFormatOrExtract:
        if (floppy)
            Run(kCommandFormat, path, kNoMode);
        else if (archive)
            g_DrivePopupServices.runCommand(NewExtractCommand(path));
        return;
    case kActionDiskCopy:
        if (floppy) Run(kCommandDiskCopy, path, kNoMode);
        return;
    case kActionOtherFloppy:
        if (floppy) g_DrivePopupServices.runCommand(NewOtherFloppyCommand(path));
        return;
    default:
        if (action >= kActionTreeWithDirectory && action <= kActionLastWindowType) OpenInWindowType(action, path);
        return;
    }
}

}  // namespace

// Starts with the real functions; replaced entries stay in force until ResetDrivePopupServices
// puts the defaults back.
DrivePopupServices g_DrivePopupServices = kDefaultServices;

void ResetDrivePopupServices() { g_DrivePopupServices = kDefaultServices; }

bool IsFloppyRoot(const RcString& path) {
    return path.Equals(GetText(kTextFloppyA)) || path.Equals(GetText(kTextFloppyB));
}

// Appends icon prefix, text and line end for each entry shown. The result holds no action numbers,
// so the choice must be resolved with the same kind mask and path.
RcString BuildDrivePopupText(const RcString& path, int32_t kindMask) {
    RcString text;
    text.InitBlanks(0);
    for (const PopupEntry& entry : kEntries) {
        if (!IsShown(entry.shown, path, kindMask)) continue;
        AppendOwned(text, MakeMenuIconPrefix(entry.iconId));
        AppendStr(text, GetText(entry.textId));
        AppendStr(text, GetText(kTextEntryEnd));
    }
    return text;
}

// Adds back the entries the menu left out before the chosen line. For Lha and Tar the lines after
// 4 are update and extraction: index 5 becomes 6, and index 6 becomes 8. For Rar and Gzip they are
// update, password and extraction: 5, 6 and 7 become 6, 7 and 8. Other masks miss nothing before
// the last entry, so the index is already the action.
int32_t DrivePopupAction(int32_t kindMask, int32_t index) {
    if (kindMask & kTwoEntriesMissingKinds) {
        if (index == kActionLabel) return index + 1;
        if (index > kActionLabel) return index + 2;
    } else if ((kindMask & kOneEntryMissingKinds) && index >= kActionLabel) {
        return index + 1;
    }
    return index;
}

void RunDrivePopupChoice(int32_t kindMask, int32_t index, const RcString& path) {
    // A menu closed without a choice gives -1, which must not reach the index arithmetic.
    if (index < 0) return;
    RunAction(DrivePopupAction(kindMask, index), kindMask, path);
}

void ShowDrivePopup(const RcString& path, int32_t kindMask) {
    if (IsDriveRoot(path)) {
        // Clearing bit 0x20 makes a lower-case letter upper case: 'c' (0x63) becomes 'C' (0x43).
        // The range test then keeps the shift below within 0 to 25.
        const int letter = path.CStr()[0] & ~0x20;
        if (letter < 'A' || letter > 'Z') return;
        // One bit per drive with A at bit 0, so "C:" asks with mask 4.
        AutoString directory(g_DrivePopupServices.chooseRecentDirectory(uint32_t(1) << (letter - 'A')));
        // Empty means there is no directory to open: nothing was chosen, or the menu has already
        // run a drive entry itself.
        if (directory->IsEmpty()) return;
        AutoString drive(directory->Mid(0, kDriveRootLength));
        g_DrivePopupServices.runCommand(new Command(kCommandShowDirectory, CommandPath{directory},
                                                    CommandMode{g_DefaultWindowType}, CommandArguments{drive}));
        return;
    }
    AutoString lines(BuildDrivePopupText(path, kindMask));
    const int32_t chosen = g_DrivePopupServices.trackPopupMenu(lines);
    if (chosen >= 0) RunDrivePopupChoice(kindMask, chosen, path);
}
