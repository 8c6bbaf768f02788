#pragma once
#include <cstdint>
// Which dropped items a drop area takes: each kind of dragged item needs
// its own bit in the area's accepted mask.

enum DragKind : int32_t {
    kDragFile = 0,
    kDragDirectory = 1,
    kDragTextLines = 2,
    kDragCommands = 3,
    kDragFileList = 5,
    // Commands dragged from another window: taken as commands.
    kDragForeignCommands = 6,
};

enum DropAccept : uint32_t {
    kDropFile = 0x1,
    kDropDirectory = 0x2,
    kDropTextLines = 0x4,
    kDropCommands = 0x8,
    // A single command that names no target of its own.
    kDropBareCommand = 0x10,
    // File lists whose paths are normalised first; those that fail are left out.
    kDropNormalizedFileList = 0x20,
    kDropFileList = 0x40,
};

// What the caller knows of the item besides its kind.
struct DropItemFacts {
    bool singleCommandWithoutTarget;
    // For a file list under kDropNormalizedFileList: the paths left after
    // normalising.
    int32_t normalizedPathsLeft;
};

bool DropKindAccepted(int32_t kind, uint32_t accepted, const DropItemFacts& facts);
