// The menus a new configuration starts with, and the built-in menus a stored
// one lacks.
#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_definitions_module.h"

namespace {

// The text ids, modes and icon values that the tables and builders below refer to.
constexpr int kTextFlagsKey = 60;
constexpr int kTextProgramKey = 77;
constexpr int kTextFalseWord = 65;
constexpr int kTextTrueWord = 66;
constexpr int32_t kDirectoryWindowType = 5;
constexpr int32_t kExitWithoutQuestion = 0;
constexpr int32_t kNoText = 0;
constexpr int32_t kDefaultIcon = 0;

// One entry of a default menu: a kind with its defaults, and what differs.
struct DefaultEntry {
    int32_t kind;
    int nameText;      // kNoText: the kind's name
    int32_t iconId;    // kDefaultIcon: the kind's icon
    int32_t mode;      // kNoMode: the kind's
    int flagsText;     // Execute: the option letters; kNoText for other kinds
    int programText;   // Execute: the program to run; kNoText runs the item
};

// An entry that takes everything from its kind: name, icon, mode and parameters all hold their "no
// override" value, so the matching steps in MakeDefaultCommand are passed over.
constexpr DefaultEntry Kind(int32_t kind) { return {kind, kNoText, kDefaultIcon, kNoMode, kNoText, kNoText}; }

constexpr int32_t kDeleteKind = 4;
constexpr int32_t kAttributesKind = 9;
constexpr int32_t kDateTimeKind = 10;
constexpr int32_t kCreateDirectoryKind = 13;
constexpr int32_t kDiskCopyKind = 16;
constexpr int32_t kMultiVolumeZipKind = 21;
constexpr int32_t kRestoreMultiVolumeKind = 22;
constexpr int32_t kFindKind = 23;
constexpr int32_t kSelfExtractingKind = 24;
constexpr int32_t kCompareKind = 26;

const DefaultEntry kFilesEntries[] = {
    Kind(kDeleteKind),    Kind(kCommandRename),  Kind(kAttributesKind), Kind(kDateTimeKind),
    Kind(kFindKind),      Kind(kCompareKind),    Kind(kCommandSeparator), Kind(kCommandViewer),
    Kind(kCommandEditor), Kind(kCommandPrint),   Kind(kCommandFileTypes),
};
const DefaultEntry kDirectoriesEntries[] = {
    Kind(kDeleteKind),
    Kind(kCommandRename),
    Kind(kAttributesKind),
    Kind(kDateTimeKind),
    Kind(kFindKind),
    Kind(kCompareKind),
    Kind(kCommandSeparator),
    Kind(kCommandViewer),
    Kind(kCommandPrint),
    Kind(kCommandSeparator),
    {kCommandExecute, 1259, 9022, kNoMode, 1260, kNoText},
    Kind(kCreateDirectoryKind),
    Kind(kCommandUpdateDirectory),
};
const DefaultEntry kMainMenuEntries[] = {{kCommandExit, 1262, kDefaultIcon, kExitWithoutQuestion, kNoText, kNoText}};
const DefaultEntry kTaskbarEntries[] = {{kCommandExecute, 1264, 9032, kNoMode, 1265, 1266}};
const DefaultEntry kSixthMenuEntries[] = {Kind(kCommandUpdateDirectory)};
const DefaultEntry kArchiveEntries[] = {
    {kCommandShowDirectory, 1269, kDefaultIcon, kDirectoryWindowType, kNoText, kNoText}};
const DefaultEntry kZipEntries[] = {Kind(kMultiVolumeZipKind), Kind(kRestoreMultiVolumeKind),
                                    Kind(kSelfExtractingKind)};
const DefaultEntry kSelfExtractingEntries[] = {Kind(kSelfExtractingKind)};
// The disk copy entry comes with its own options (below).
const DefaultEntry kDiskImageEntries[] = {
    {kCommandShowDirectory, 1286, kDefaultIcon, kDirectoryWindowType, kNoText, kNoText},
    {kDiskCopyKind, 1287, 9018, kNoMode, kNoText, kNoText}};

// Stands in for maskTexts in rows without masks, since C++ has no arrays of length zero. Those
// rows give a maskCount of 0, so its element is never looked up as a text id.
const int kNoMasks[] = {0};
const int kArchiveMasks[] = {1270, 1271, 1272, 1273, 1274, 1275, 1276, 1277, 1278, 1279, 1280};
const int kZipMasks[] = {1273};
const int kArjMasks[] = {1270};
const int kRarMasks[] = {1272};
const int kLhaMasks[] = {1274, 1275, 1276};
const int kDiskImageMasks[] = {955, 1298};

// The disk copy options: ten booleans.
const int kDiskCopyKeyTexts[] = {1288, 1289, 1290, 1291, 1292, 1293, 1294, 1295, 1296, 1297};
// Paired by index with kDiskCopyKeyTexts. The loop in MakeDefaultCommand is bounded by the key
// array alone, so both must keep the same length and order; index 2, for example, stores the true
// word under text 1290.
const bool kDiskCopyValues[] = {false, false, true, false, true, false, false, true, true, false};

struct DefaultMenu {
    int nameText;
    const int* maskTexts;
    int32_t maskCount;
    const DefaultEntry* entries;
    int32_t entryCount;
    // For a built-in menu, bit builtin - 1 of the mask given to AddDefaultBuiltinMenus selects the
    // row.
    int32_t builtin;  // its built-in number, 0 for a user menu
};

// Takes the array by reference, so the length comes from its type and a plain pointer does not
// compile. The counts in kDefaultMenus thus follow their arrays when entries are added or removed.
template <size_t N>
constexpr int32_t CountOf(const DefaultEntry (&)[N]) {
    return int32_t(N);
}
template <size_t N>
constexpr int32_t CountOf(const int (&)[N]) {
    return int32_t(N);
}

// The nameText of a built-in row must give the same name as defaultNameText in kBuiltinMenus,
// because FindBuiltinMenuDefinition looks the menu up by that name. The control window row has no
// entries: with a count of 0 its null pointer is never read. Row order does not decide the order
// in g_MenuDefinitions, which is sorted by name.
const DefaultMenu kDefaultMenus[] = {
    {467, kNoMasks, 0, kFilesEntries, CountOf(kFilesEntries), kBuiltinFiles},
    {466, kNoMasks, 0, kDirectoriesEntries, CountOf(kDirectoriesEntries), kBuiltinDirectories},
    {1261, kNoMasks, 0, kMainMenuEntries, CountOf(kMainMenuEntries), kBuiltinMainMenu},
    {1263, kNoMasks, 0, nullptr, 0, kBuiltinControlWindow},
    {1186, kNoMasks, 0, kTaskbarEntries, CountOf(kTaskbarEntries), kBuiltinTaskbar},
    {1267, kNoMasks, 0, kSixthMenuEntries, CountOf(kSixthMenuEntries), kBuiltinSixthMenu},
    {1268, kArchiveMasks, CountOf(kArchiveMasks), kArchiveEntries, CountOf(kArchiveEntries), 0},
    {1281, kZipMasks, CountOf(kZipMasks), kZipEntries, CountOf(kZipEntries), 0},
    {1282, kArjMasks, CountOf(kArjMasks), kSelfExtractingEntries, CountOf(kSelfExtractingEntries), 0},
    {1283, kRarMasks, CountOf(kRarMasks), kSelfExtractingEntries, CountOf(kSelfExtractingEntries), 0},
    {1284, kLhaMasks, CountOf(kLhaMasks), kSelfExtractingEntries, CountOf(kSelfExtractingEntries), 0},
    {1285, kDiskImageMasks, CountOf(kDiskImageMasks), kDiskImageEntries, CountOf(kDiskImageEntries), 0},
};

// A text of the table with its accelerator mark as '&': the configuration
// file keeps no control bytes, so a '\b' would not survive a save.
RcString MenuText(int textId) {
    RcString text = ConcatStr(GetText(textId), SharedEmptyText());
    // The mark is replaced in place, so the string needs its own buffer first; a buffer shared
    // with the text table would change the table's text too.
    text.MakeUnique();
    text.AccelMarkToAmpersand();
    return text;
}

// Starts from a Command of the entry's kind with empty path and arguments, then lays the fields
// that differ over it. The caller owns the result; MakeDefaultMenu passes it on to AddCommand.
Command* MakeDefaultCommand(const DefaultEntry& entry) {
    auto* command = new Command(entry.kind, CommandPath{SharedEmptyText()}, CommandMode{entry.mode},
                                CommandArguments{SharedEmptyText()});
    if (entry.nameText != kNoText) {
        AutoString name(MenuText(entry.nameText));
        command->name.Assign(name);
    }
    if (entry.iconId != kDefaultIcon) command->iconId = entry.iconId;
    if (entry.mode != kNoMode) command->mode = entry.mode;
    // The parameters are replaced as a whole, not merged with those already there. programText is
    // read only inside this branch, so an entry that names a program must have a flagsText as
    // well. The taskbar entry stores texts 1265 and 1266 under keys 60 and 77, while the Execute
    // entry of the directories menu stores only text 1260 under key 60.
    if (entry.flagsText != kNoText) {
        ClearConfigPairVector(&command->parameters);
        SetConfigPair(&command->parameters, GetText(kTextFlagsKey), GetText(entry.flagsText));
        if (entry.programText != kNoText)
            SetConfigPair(&command->parameters, GetText(kTextProgramKey), GetText(entry.programText));
    }
    // Chosen by the kind and not by a field of DefaultEntry, so every disk copy entry gets the
    // same ten pairs. Each boolean is stored as the word of text 66 or 65.
    if (entry.kind == kDiskCopyKind) {
        ClearConfigPairVector(&command->parameters);
        for (int32_t i = 0; i < CountOf(kDiskCopyKeyTexts); ++i) {
            SetConfigPair(&command->parameters, GetText(kDiskCopyKeyTexts[i]),
                          GetText(kDiskCopyValues[i] ? kTextTrueWord : kTextFalseWord));
        }
    }
    return command;
}

// Builds a flat menu: AddCommand puts each entry at the end of the first level, so the array order
// becomes the menu order. The definition belongs to the caller until it is inserted in the list.
MenuDefinition* MakeDefaultMenu(const DefaultMenu& menu) {
    auto* definition = new MenuDefinition(GetText(menu.nameText));
    // AddMask inserts in sorted order, so the masks need not keep the order of the array.
    for (int32_t i = 0; i < menu.maskCount; ++i) definition->AddMask(GetText(menu.maskTexts[i]));
    for (int32_t i = 0; i < menu.entryCount; ++i) definition->AddCommand(MakeDefaultCommand(menu.entries[i]));
    return definition;
}

}  // namespace

// Needs the definition list to exist and takes no lock itself. A menu whose name is already in the
// list is left as it is, so a second call adds nothing.
void AddDefaultMenus() {
    for (const DefaultMenu& menu : kDefaultMenus) {
        if (FindMenuDefinition(GetText(menu.nameText))) continue;
        // The list owns the new definition from here on.
        InsertMenuDefinition(MakeDefaultMenu(menu));
    }
}

// Bit n - 1 of numbers asks for built-in menu n, the same layout as
// LoadedDefinitions::missingBuiltins. For example, 0x11 asks for menus 1 and 5, the files and the
// taskbar menu.
void AddDefaultBuiltinMenus(uint32_t numbers) {
    for (const DefaultMenu& menu : kDefaultMenus) {
        // The test for 0 has to come first: for a user menu the shift count would be -1, which is
        // undefined.
        if (menu.builtin == 0 || (numbers & (1u << (menu.builtin - 1))) == 0) continue;
        if (FindMenuDefinition(GetText(menu.nameText))) continue;
        InsertMenuDefinition(MakeDefaultMenu(menu));
    }
}
