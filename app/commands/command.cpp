/*
 * Keeps the program's commands: creating, copying, comparing, loading and saving them, together
 * with one default command per kind. LoadCommandDefaults fills the shared CommandDefaults array,
 * from which the constructor then takes its starting values, and SaveCommandDefaults writes the
 * entries and deletes them. A command's options are key and value pairs, or a single marker pair
 * in their place. Changes to defaults go to the kind itself and to the partner that shares them,
 * as with the editor and print kinds.
 */
#include "app/commands/command.h"

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "ui/window/window_base.h"

int32_t g_DefaultWindowType = kFirstWindowType;
// Entries are null before LoadCommandDefaults and again after SaveCommandDefaults, so users test
// them first and fall back on the built-in facts.
Command* CommandDefaults[kCommandKindCount];
// Starts as a function that does nothing, so Save can call it without a test.
void (*g_KeepCommandIcon)(int32_t iconId) = [](int32_t) {};

namespace {

constexpr int kTextDefaultSetWord = 41;
constexpr int kTextDefaultsMarkerSection = 67;
constexpr int kTextDefaultsPrefix = 68;
constexpr int kTextDefaultsFaulty = 69;
constexpr int kTextKindKey = 70;
constexpr int kTextParameterPrefix = 71;
constexpr int kTextNameKey = 72;
constexpr int kTextIconKey = 73;
constexpr int kTextPathKey = 74;
constexpr int kTextArgumentsKey = 75;
constexpr int kTextModeKey = 76;
constexpr int kTextProgramKey = 77;
constexpr int kTextOk = 1;

struct KindFacts {
    const char* name;
    int32_t iconId;
    bool hasProperties;
    uint32_t drops;  // 1 files, 2 directories, 4 text lines
};
// Indexed by kind. Saved commands and the default sections carry the kind as a number, so moving
// or inserting a row changes the meaning of stored configurations. A drop value of 3 means files
// and directories, 7 adds text lines. The last four rows have no name because NamingKind sends
// their lookups to another row.
const KindFacts kKinds[kCommandKindCount] = {
    {"Separator", 9060, false, 0},
    {"Show Directory", 9022, true, 3},
    {"Info about &V.E.L.", 9001, false, 0},
    {"&Copy", 9004, true, 3},
    {"&Delete", 9005, true, 3},
    {"&Editor", 9012, true, 7},
    {"&Update Directory", 9024, true, 3},
    {"&Viewer", 9011, true, 3},
    {"&Rename", 9008, true, 3},
    {"&Attributes", 9006, true, 3},
    {"&Date and Time", 9007, true, 3},
    {"&Print", 9010, true, 7},
    {"Registered File Types", 9020, false, 3},
    {"Create Directory", 9023, false, 3},
    {"&Execute", 9015, true, 3},
    {"&Format", 9026, true, 3},
    {"&Disk Copy", 9025, true, 3},
    {"&Settings", 9030, false, 0},
    {"&Menus", 9017, false, 0},
    {"E&xit V.E.L.", 9027, true, 0},
    {"&Help", 9028, false, 0},
    {"Create Multi-Volume ZIP", 9018, true, 3},
    {"Restore Multi-Volume ZIP", 9019, true, 3},
    {"&Find", 9013, true, 3},
    {"Create Self-Extracting Archive", 9016, false, 3},
    {"Create Shortcut", 9042, false, 3},
    {"Compare", 9009, true, 3},
    {"Command &Line", 9041, false, 3},
    {"Properties", 9030, false, 3},
    {nullptr, 0, false, 0},
    {nullptr, 0, false, 0},
    {nullptr, 0, false, 0},
    {nullptr, 0, false, 0},
};
// The kinds 29 to 32 borrow the name and icon of these.
constexpr int32_t kBorrowedFrom[] = {kCommandViewer, kCommandPrint, kCommandEditor, kCommandRename};

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kCommandKindCount; }

// An unknown kind is named like a separator, so the result can index the table and find a name
// there. Kind 31, for example, reads entry 2 of the borrowed list and becomes the editor kind.
int32_t NamingKind(int32_t kind) {
    if (!ValidKind(kind)) return kCommandSeparator;
    return kind >= kCommandViewFile ? kBorrowedFrom[kind - kCommandViewFile] : kind;
}

// The other member of a pair that shares its defaults, or -1.
int32_t PairedKind(int32_t kind) {
    switch (kind) {
    case kCommandEditor: return kCommandEditLines;
    case kCommandEditLines: return kCommandEditor;
    case kCommandPrint: return kCommandPrintLines;
    case kCommandPrintLines: return kCommandPrint;
    default: return -1;
    }
}

// The target is emptied before the source is read, so the two must be different vectors.
void CopyPairs(SortedVector* to, const SortedVector& from) {
    ClearConfigPairVector(to);
    for (int32_t i = 0; i < from.count; ++i) {
        const auto* pair = static_cast<const ConfigPair*>(from.items[i]);
        SetConfigPair(to, pair->key, pair->value);
    }
}

// Makes new strings as well as a new list, so both commands can delete their lines independently.
// Null stays null.
CountedList* CopyLines(const CountedList* lines) {
    if (!lines) return nullptr;
    CountedList* copy = NewCountedList();
    for (int32_t i = 0; i < lines->Count(); ++i)
        copy->InsertAt(NewStringCopy(*static_cast<const RcString*>(lines->GetAt(i))), i);
    return copy;
}

bool SameLines(const CountedList* a, const CountedList* b) {
    // Two missing lists are equal, but a missing list and an empty one are not.
    if (!a || !b) return a == b;
    if (a->Count() != b->Count()) return false;
    for (int32_t i = 0; i < a->Count(); ++i)
        if (!static_cast<const RcString*>(a->GetAt(i))->Equals(*static_cast<const RcString*>(b->GetAt(i)))) return false;
    return true;
}

void WriteKey(const RcString& section, int keyText, const RcString& value) {
    WriteConfigString(section, GetText(keyText), value);
}

void WriteNumber(const RcString& section, int keyText, int32_t value) {
    WriteConfigInt(section, GetText(keyText), value);
}

RcString ReadText(const RcString& section, int keyText) {
    RcString value = ReadConfigString(section, GetText(keyText));
    // A missing text is no failure; its error is taken away here so that it does not count against
    // the next read.
    TakeTaskError(1);
    return value;
}

// A number in the range; false when missing or bad.
bool ReadNumber(const RcString& section, int keyText, int32_t low, int32_t high, int32_t* value) {
    *value = ReadConfigInt(section, GetText(keyText), low, high);
    // The task error is the only sign of a missing or bad number. Taking it also clears the way
    // for the next read.
    return TakeTaskError(1) == 0;
}

RcString DefaultsSectionName(int32_t number) {
    RcString name;
    name.InitCopy(GetText(kTextDefaultsPrefix));
    AppendDecimal(name, number);
    return name;
}

}  // namespace

const char* PlainCommandName(int32_t kind) { return kKinds[NamingKind(kind)].name; }
int32_t PlainCommandIcon(int32_t kind) { return kKinds[NamingKind(kind)].iconId; }

// Starts from the kind's default, or from the built-in facts when there is none, and then lays the
// given values over it. An empty path or argument text therefore keeps the default's text; a
// command without them needs ClearTarget afterwards, as in NewWithLines.
Command::Command(int32_t commandKind, CommandPath commandPath, CommandMode commandMode,
                 CommandArguments commandArguments)
    : kind(commandKind), iconId(0), mode(kNoMode), extra(0), lines(nullptr) {
    InitConfigPairVector(&parameters);
    const Command* fallback = ValidKind(kind) ? CommandDefaults[kind] : nullptr;
    if (fallback) {
        name.InitCopy(fallback->name);
        iconId = fallback->iconId;
        path.InitCopy(fallback->path);
        arguments.InitCopy(fallback->arguments);
        mode = fallback->mode;
    } else {
        name.InitCStr(PlainCommandName(kind));
        iconId = PlainCommandIcon(kind);
        path.InitCopy(SharedEmptyText());
        arguments.InitCopy(SharedEmptyText());
    }
    setName.InitCopy(SharedEmptyText());
    // The default's options are not copied. The marker stands in for them, and GetIconSourceFile,
    // for one, then looks into the default itself.
    SetMarker(true);
    if (commandPath.text.GetLength() > 0) path.Assign(commandPath.text);
    if (commandArguments.text.GetLength() > 0) arguments.Assign(commandArguments.text);
    if (commandMode.value != kNoMode) mode = commandMode.value;
    // A directory command needs a window type as its mode, so a missing or foreign value is
    // replaced.
    if (kind == kCommandShowDirectory && (mode < kFirstWindowType || mode > kLastWindowType))
        mode = g_DefaultWindowType;
}

Command::~Command() {
    DeleteLineListIfAny(lines);
    // The pairs may be registered as an anonymous configuration section, so the registration has
    // to go before the vector does.
    UnregisterAnonymousSection(&parameters);
    ClearConfigPairVector(&parameters);
    parameters.FreeArray();
    name.Release();
    path.Release();
    arguments.Release();
    setName.Release();
}

// The separator is only a carrier; Assign overwrites its kind and the other members.
Command* Command::NewCopy(const Command& other) {
    auto* copy = new Command(kCommandSeparator, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                             CommandArguments{SharedEmptyText()});
    copy->Assign(other);
    return copy;
}

// The command takes over the list and deletes it in its destructor. ClearTarget has to come first:
// it drops the default's path, arguments and mode, and would delete the list if that were already
// set. Name and icon stay those of the default.
Command* Command::NewWithLines(int32_t kind, CountedList* lines) {
    auto* command = new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    command->ClearTarget();
    if (kind == kCommandShowDirectory) command->mode = g_DefaultWindowType;
    command->lines = lines;
    return command;
}

// Throws away all options and leaves one pair, with the true word for stored defaults and the
// false word where LoadCommandDefaults found none.
void Command::SetMarker(bool stored) {
    ClearConfigPairVector(&parameters);
    SetConfigPair(&parameters, GetText(kTextDefaultSetWord), GetText(stored ? kTextTrueWord : kTextFalseWord));
}

bool Command::HoldsMarker() const {
    // Looks at the key alone, so a marker with the false word counts as well.
    return parameters.count == 1 && FindConfigPair(&parameters, GetText(kTextDefaultSetWord)) != nullptr;
}

// Leaves kind, name, icon and options alone; the callers set those themselves where they change.
void Command::ClearTarget() {
    path.Assign(SharedEmptyText());
    arguments.Assign(SharedEmptyText());
    setName.Assign(SharedEmptyText());
    mode = kNoMode;
    extra = 0;
    DeleteLineListIfAny(lines);
    lines = nullptr;
}

void Command::Assign(const Command& other) {
    // Without this test ClearTarget would wipe the source before it is copied.
    if (this == &other) return;
    ClearTarget();
    kind = other.kind;
    CopyPairs(&parameters, other.parameters);
    name.Assign(other.name);
    iconId = other.iconId;
    path.Assign(other.path);
    arguments.Assign(other.arguments);
    setName.Assign(other.setName);
    mode = other.mode;
    extra = other.extra;
    lines = CopyLines(other.lines);
}

bool Command::Equals(const Command& a, const Command& b) {
    if (a.kind != b.kind || a.parameters.count != b.parameters.count || !a.name.Equals(b.name) ||
        a.iconId != b.iconId)
        return false;
    // The counts are equal by now, so one index serves both vectors. Pairs are compared by
    // position, key and value together.
    for (int32_t i = 0; i < a.parameters.count; ++i) {
        const auto* left = static_cast<const ConfigPair*>(a.parameters.items[i]);
        const auto* right = static_cast<const ConfigPair*>(b.parameters.items[i]);
        if (!left->key.Equals(right->key) || !left->value.Equals(right->value)) return false;
    }
    return a.setName.Equals(b.setName) && a.path.Equals(b.path) && a.arguments.Equals(b.arguments) &&
           a.mode == b.mode && a.extra == b.extra && SameLines(a.lines, b.lines);
}

bool Command::IsDefault() const {
    const Command* fallback = ValidKind(kind) ? CommandDefaults[kind] : nullptr;
    return fallback && Equals(*this, *fallback);
}

void Command::Save(const RcString& section) {
    WriteNumber(section, kTextKindKey, kind);
    for (int32_t i = 0; i < parameters.count; ++i) {
        const auto* pair = static_cast<const ConfigPair*>(parameters.items[i]);
        // The prefix sets option keys apart from the fixed keys of the section, so that Load can
        // collect them again.
        AutoString key(ConcatStr(GetText(kTextParameterPrefix), pair->key));
        WriteConfigString(section, key, pair->value);
    }
    WriteKey(section, kTextNameKey, name);
    WriteNumber(section, kTextIconKey, iconId);
    WriteKey(section, kTextPathKey, path);
    // One key serves two members: for a directory command it holds the set name, for other kinds
    // the arguments. Load must divide them the same way.
    WriteKey(section, kTextArgumentsKey, kind == kCommandShowDirectory ? setName : arguments);
    // A missing mode key is how Load recognizes a command without a mode.
    if (mode != kNoMode) WriteNumber(section, kTextModeKey, mode);
    g_KeepCommandIcon(iconId);
}

// Reads and checks the values in local variables first, so a return of false leaves the command as
// it was. Kind and icon must be there, and a directory command also needs a valid window type;
// missing texts or another kind's missing mode are accepted.
bool Command::Load(const RcString& section) {
    AutoString newName(ReadText(section, kTextNameKey));
    AutoString newPath(ReadText(section, kTextPathKey));
    AutoString newArguments(ReadText(section, kTextArgumentsKey));
    int32_t newMode = kNoMode;
    if (!ReadNumber(section, kTextModeKey, INT32_MIN, INT32_MAX, &newMode)) newMode = kNoMode;
    int32_t newKind = 0, newIcon = 0;
    // The range keeps the kind usable as an index into the facts and the defaults.
    if (!ReadNumber(section, kTextKindKey, 0, kCommandKindCount - 1, &newKind)) return false;
    if (!ReadNumber(section, kTextIconKey, INT32_MIN, INT32_MAX, &newIcon)) return false;
    if (newKind == kCommandShowDirectory && (newMode < kFirstWindowType || newMode > kLastWindowType)) return false;
    ClearTarget();
    kind = newKind;
    iconId = newIcon;
    name.Assign(newName);
    ClearConfigPairVector(&parameters);
    CollectMarkedKeys(section, &parameters);
    path.Assign(newPath);
    if (kind == kCommandShowDirectory)
        setName.Assign(newArguments);
    else
        arguments.Assign(newArguments);
    mode = newMode;
    return true;
}

// Writes into the existing default objects of this kind and of its partner. For a kind without a
// partner the second target is -1, which ValidKind turns away.
void Command::StoreAsDefault() const {
    EnterNoSwitch();
    const int32_t targets[] = {kind, PairedKind(kind)};
    for (int32_t target : targets) {
        Command* fallback = ValidKind(target) ? CommandDefaults[target] : nullptr;
        if (!fallback) continue;
        fallback->name.Assign(name);
        fallback->iconId = iconId;
        fallback->path.Assign(path);
        fallback->arguments.Assign(arguments);
        fallback->mode = mode;
        // A marker means the command has no options of its own, so the default's options must not
        // be overwritten with it.
        if (!HoldsMarker()) CopyPairs(&fallback->parameters, parameters);
    }
    LeaveNoSwitch();
}

// Gives a new string, empty unless this is an execute command with a program option. A command
// holding the marker takes that option from the execute kind's default.
RcString Command::GetIconSourceFile() const {
    const Command* fallback = CommandDefaults[kCommandExecute];
    const SortedVector* options = HoldsMarker() && fallback ? &fallback->parameters : &parameters;
    const ConfigPair* program = kind == kCommandExecute ? FindConfigPair(options, GetText(kTextProgramKey)) : nullptr;
    if (!program) {
        RcString none;
        none.InitCopy(SharedEmptyText());
        return none;
    }
    AutoString expanded(ExpandEnvironmentText(program->value));
    return NormalizeValidPath(expanded);
}

// Asks the kind's own row, not the borrowed one, so kinds 29 to 32 give false here and 0 for
// drops.
bool Command::HasProperties(int32_t kind) { return ValidKind(kind) && kKinds[kind].hasProperties; }
uint32_t Command::AcceptedDropKinds(int32_t kind) { return ValidKind(kind) ? kKinds[kind].drops : 0; }

// The name leads to the default's own option pairs, so writing to that section changes the default
// directly. Without a default the result is a new empty string, which the caller releases like the
// other.
RcString GetDefaultSectionName(int32_t kind) {
    Command* fallback = ValidKind(kind) ? CommandDefaults[kind] : nullptr;
    if (!fallback) return ConcatStr(SharedEmptyText(), SharedEmptyText());
    return MakeAnonymousSectionName(&fallback->parameters);
}

// For a separator the options go to the window's own section and no default is touched, since both
// targets are then -1. For other kinds they go to the default and to its partner's.
void StoreOptionsAsDefaults(int32_t kind, WindowBase* window) {
    LockConfig();
    EnterNoSwitch();
    if (kind == kCommandSeparator) {
        CreateConfigSection(window->GetOptionsSection());
        window->SaveOptions(window->GetOptionsSection());
    }
    const int32_t targets[] = {kind == kCommandSeparator ? -1 : kind, PairedKind(kind)};
    for (int32_t target : targets) {
        if (!ValidKind(target) || !CommandDefaults[target]) continue;
        // Emptying the anonymous section drops the marker with the old options.
        AutoString section(GetDefaultSectionName(target));
        CreateConfigSection(section);
        window->SaveOptions(section);
    }
    LeaveNoSwitch();
    UnlockConfig();
}

void LoadCommandDefaults() {
    LockConfig();
    // The marker section tells the two numberings apart; SaveCommandDefaults creates it.
    const bool numberedByKind = ConfigSectionExists(GetText(kTextDefaultsMarkerSection));
    bool failed = false;
    for (int32_t i = 0; i < kCommandKindCount; ++i) {
        // While the array entry is still null, the constructor takes the built-in facts, which
        // then serve as the fallback if loading fails.
        auto* entry = new Command(i, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                  CommandArguments{SharedEmptyText()});
        CommandDefaults[i] = entry;
        // Older configurations have no section for the command-line kind and
        // number the kinds after it one lower.
        if (!numberedByKind && i == kCommandLine) {
            entry->SetMarker(false);
            continue;
        }
        // In the older numbering, kind 28 is read from section 27, while kinds before the command
        // line keep their number.
        AutoString section(DefaultsSectionName(numberedByKind || i < kCommandLine ? i : i - 1));
        if (!entry->Load(section)) {
            // A failed Load changed nothing, so the built-in values stay. The loop goes on, and
            // one message at the end covers all failures.
            entry->SetMarker(false);
            failed = true;
        }
    }
    UnlockConfig();
    // Shown after the configuration is unlocked, so the lock is not held while the box is open.
    // Without a stored configuration missing sections are expected, and nothing is shown.
    if (failed && !g_NoStoredConfig) g_Upcalls.showErrorBox1(kTextDefaultsFaulty, kTextOk);
}

// Belongs at the end of the defaults' use: each entry is deleted once written, and commands made
// later start from the built-in facts.
void SaveCommandDefaults() {
    LockConfig();
    SetConfigChangeTracking(0);
    for (int32_t i = 0; i < kCommandKindCount; ++i) {
        AutoString section(DefaultsSectionName(i));
        // Emptied first, so that options or a mode from an earlier save do not linger beside the
        // new keys.
        CreateConfigSection(section);
        if (CommandDefaults[i]) CommandDefaults[i]->Save(section);
        delete CommandDefaults[i];
        CommandDefaults[i] = nullptr;
    }
    // The sections are numbered by kind from now on.
    CreateConfigSection(GetText(kTextDefaultsMarkerSection));
    // Tracking was off for the whole rewrite and comes back before the configuration is unlocked.
    SetConfigChangeTracking(1);
    UnlockConfig();
}
