#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"

// The options of an operation dialog live in the Command's section of the
// configuration: one boolean key per check box, a few texts (source,
// target, pattern) and, while its box is set, the file filter. Every
// operation describes its keys in one table and loads and saves them here.

struct FileFilter;
class WindowBase;

// A key that may be missing or unreadable: it takes the box's default
// instead of failing the whole load.
constexpr uint32_t kOptionKeyOptional = 0x1;

struct OperationOptionBox {
    int32_t controlId;  // the check box
    const char* key;
    uint32_t bits;  // what a set box adds to the operation's options word
    uint32_t flags;  // kOptionKeyOptional
    int32_t defaultState;  // for an empty section and a failed optional key
};

struct OperationOptionText {
    int32_t controlId;  // the edit field it fills
    int32_t keyTextId;  // the key's name, by text id
};

struct OperationOptionTable {
    const OperationOptionBox* boxes;
    int32_t boxCount;
    const OperationOptionText* texts;
    int32_t textCount;
    // The "Apply the file pattern" box: while it is set the section holds a
    // filter too. 0 when the operation has none.
    int32_t filterBoxId;
};

// What a load reads before any control changes.
struct OperationOptionValues {
    static constexpr int32_t kMaxBoxes = 16;
    static constexpr int32_t kMaxTexts = 4;
    int32_t boxes[kMaxBoxes];
    RcString texts[kMaxTexts];
};

// Reads the table's keys from section into values: an empty section name
// gives the defaults; a failed required key, a text that is there but cannot
// be read, or a filter that its set box asks for but cannot be read gives 0.
// A missing text reads as empty. The filter is loaded (or, for an empty
// section, reset) only when everything else read. defaults, when given,
// replaces the boxes' default states (settings read at run time).
int ReadOperationOptions(const OperationOptionTable& table, const RcString& section, const int32_t* defaults,
                         FileFilter* filter, OperationOptionValues* values);
void ReleaseOperationOptionValues(const OperationOptionTable& table, OperationOptionValues* values);

// An operation dialog's LoadOptions: reads as above, releases the
// configuration when the caller holds it, then sets the boxes and fills each
// edit field that is still empty (an operand the Command handed in wins over
// the stored one). 1, or 0 with the controls unchanged.
int LoadOperationOptions(WindowBase* dialog, const OperationOptionTable& table, const RcString& section,
                         int configLocked, FileFilter* filter, const int32_t* defaults = nullptr);
// Writes every box, each non-empty text field and, while its box is set,
// the filter.
void SaveOperationOptions(WindowBase* dialog, const OperationOptionTable& table, const RcString& section,
                          const FileFilter* filter);
// The options word of the boxes that are set.
uint32_t OptionWordFromBoxes(const WindowBase* dialog, const OperationOptionTable& table);
