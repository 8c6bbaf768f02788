#pragma once
#include <cstdint>
// The one table of item commands: for each key code, the Command kind it
// makes, where the Command's path comes from and which mode it takes, and
// on which fact about the item the choice between two such rules turns.
// Free of windows and strings, so the table can be read case by case.

// What a key does with the item.
enum class ItemAction : uint8_t {
    kNotItemCommand,  // the caller handles the key itself
    kSwallow,         // handled, nothing happens
    kRun,             // a Command run as a task
    kCopyToOther,     // a copy whose target is the other window's path
    kMoveToOther,     // the same as a move
    kPackOrUnpack,    // packed into or unpacked beside the other window
    kCdDoor,          // the CD door opens or closes; no Command
};

// Where the Command's path comes from.
enum class ItemPathSource : uint8_t {
    kItem,                // the item itself
    kDirectory,           // the item's directory part
    kNewFileInDirectory,  // the directory part and a backslash: a new file there
    kItemAsContainer,     // the item and ':' (a file searched as a container)
    kItemWithBackslash,   // the item and a backslash (a directory's content)
    kCurrentFile,         // the file under the cursor
    kMenuOfItemType,      // the name of the menu of directories or of files
    kNone,                // no path
};

// Which mode the Command takes.
enum class ItemModeSource : uint8_t {
    kItemMode,  // the item's own mode
    kNoMode,    // -1
    kFileMode,  // -3
};

struct ItemRule {
    ItemAction action;
    int32_t kind;
    ItemPathSource path;
    ItemModeSource mode;
};

// The fact that chooses between a row's two rules.
enum class ItemCondition : uint8_t {
    kAlways,              // the first rule only
    kOnFile,              // the item is a file (first) or not (second)
    kOnCurrentFile,       // a current file is given and the item is not to be used
    kOnCurrentProgram,    // the same, and the current file is a program
    kOnPlainDrive,        // the item's container part is a drive such as C:
};

// What the conditions read.
struct ItemFacts {
    bool isFile;
    bool hasCurrentFile;
    bool useItem;
    bool currentIsProgram;
    bool onPlainDrive;
};

// The rule for a key and an item; kNotItemCommand for every key the table
// does not name (characters, Alt+F4 and the rest).
ItemRule ChooseItemRule(int32_t keyCode, const ItemFacts& facts);

