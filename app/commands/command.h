#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
// Everything the user can start is a Command: a kind, its operands, a display
// name and icon, and option pairs that the kind's dialog treats as a
// configuration section of its own. Each kind has one default Command that
// new Commands start from and that is stored from run to run.

struct CountedList;
class WindowBase;

constexpr int32_t kCommandKindCount = 33;
constexpr int32_t kNoMode = -1;
// Kinds the program itself names.
enum CommandKindCode : int32_t {
    kCommandSeparator = 0,
    kCommandShowDirectory = 1,
    kCommandInfo = 2,
    kCommandCopy = 3,
    kCommandEditor = 5,
    kCommandUpdateDirectory = 6,
    kCommandViewer = 7,
    kCommandRename = 8,
    kCommandPrint = 11,
    kCommandFileTypes = 12,
    kCommandExecute = 14,
    kCommandSettings = 17,
    kCommandMenus = 18,
    kCommandExit = 19,
    kCommandHelpContents = 20,
    kCommandSpanZip = 21,
    kCommandJoinZip = 22,
    kCommandSfxArchive = 24,
    kCommandCreateShortcut = 25,
    kCommandLine = 27,
    kCommandViewFile = 29,
    kCommandPrintLines = 30,
    kCommandEditLines = 31,
    kCommandVolumeLabel = 32,
};
// The window types a Show Directory Command opens.
constexpr int32_t kFirstWindowType = 1;
constexpr int32_t kLastWindowType = 6;
// The default window type of the settings; the settings set it.
extern int32_t g_DefaultWindowType;

// The constructor's operands, each of its own type, so that a call with two
// of them swapped does not compile.
struct CommandPath {
    const RcString& text;
};
struct CommandArguments {
    const RcString& text;
};
struct CommandMode {
    int32_t value;
};

struct Command {
    int32_t kind;
    SortedVector parameters;  // owning ConfigPairs by key: an anonymous section
    RcString name;
    int32_t iconId;
    RcString path;
    RcString arguments;
    RcString setName;
    int32_t mode;
    intptr_t extra;  // kind 1 keeps an address here
    CountedList* lines;

    // From the kind's default (plain name and icon while the defaults are
    // being built), holding only the default-options marker.
    Command(int32_t kind, CommandPath path, CommandMode mode, CommandArguments arguments);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // A deep copy.
    [[nodiscard]] static Command* NewCopy(const Command& other);
    // Text lines handed over to print or edit (kinds 30 and 31): the name and
    // icon of the kind's default, no operands, mode -1 (kind 1: the default
    // window type); the Command takes over the lines.
    [[nodiscard]] static Command* NewWithLines(int32_t kind, CountedList* lines);
    void ClearTarget();
    void Assign(const Command& other);
    static bool Equals(const Command& a, const Command& b);
    bool IsDefault() const;
    // Whether the only parameter is the default-options marker.
    bool HoldsMarker() const;
    void SetMarker(bool stored);

    void Save(const RcString& section);
    // Accepted (true) or refused as a whole; a refusal leaves it unchanged.
    bool Load(const RcString& section);
    void StoreAsDefault() const;

    // The file whose icons the icon chooser offers: for Execute the program
    // its options name (the default's while it holds the marker), with
    // environment variables expanded and made full; empty when there is none
    // and for every other kind. A new string.
    [[nodiscard]] RcString GetIconSourceFile() const;

    static bool HasProperties(int32_t kind);
    static uint32_t AcceptedDropKinds(int32_t kind);

    // Points the Command at an item (itemKind kItemIsDirectory or
    // kItemIsFile, mode an item mode: -1 directory, -2 drive root, -3 file,
    // -4 file list); some kinds become another kind on the way (Viewer on a
    // file opens the viewer window, Rename on a drive root the label).
    void SetTarget(const RcString& itemPath, int32_t itemKind, int32_t itemMode);
    // Takes over a list of text lines: Editor and Print become their kinds
    // for lines; every other kind frees them.
    void SetTextLines(CountedList* textLines);
};
// The item kinds of Command::SetTarget.
constexpr int32_t kItemIsFile = 0;
constexpr int32_t kItemIsDirectory = 1;

// The plain name and icon of a kind (kinds 29 to 32 borrow those of 7, 11,
// 5 and 8).
const char* PlainCommandName(int32_t kind);
int32_t PlainCommandIcon(int32_t kind);

// The defaults: one Command per kind, from the module start to its end.
extern Command* CommandDefaults[kCommandKindCount];
void LoadCommandDefaults();
void SaveCommandDefaults();
// The anonymous section name of a kind's default (a new string).
[[nodiscard]] RcString GetDefaultSectionName(int32_t kind);
// A window's current options become defaults: kind 0 stores them in the
// window's own options section, any other kind in its default (and in the
// default of the kind that shares it), which then no longer holds the marker.
void StoreOptionsAsDefaults(int32_t kind, WindowBase* window);
// Told of every icon id a saved Command uses, so that the icon survives in
// the icon cache file. Default: nothing (the icon store keeps it).
extern void (*g_KeepCommandIcon)(int32_t iconId);
