#pragma once
#include <cstdint>
// Menu-definition text and its tree. One line per item: flag characters, an
// optional icon id of 8 hexadecimal digits, then the item text with '\b'
// before its accelerator character. The items nested under an item follow
// its line, and an empty line closes it. The text is editable by the user,
// so the parser never reads past the length it is given, keeps its nesting
// bounded and says when the text was damaged. Free of windows: pixel widths
// come through a callback, so the host build tests and fuzzes it.

// Flag characters that may open a line, and the flag bits they set.
constexpr char kMenuFlagCharGrayed = 7;
constexpr char kMenuFlagCharSeparator = 11;
constexpr char kMenuFlagCharChecked = 12;
constexpr char kMenuFlagCharIcon = 13;
enum MenuItemFlags : uint8_t {
    kMenuItemGrayed = 1,
    kMenuItemSeparatorBefore = 2,
    kMenuItemChecked = 4,
    kMenuItemHasIcon = 8,
};
constexpr int32_t kMenuIconDigits = 8;
// The icon flag character and the id as upper-case hexadecimal digits.
constexpr int32_t kMenuIconPrefixLength = 1 + kMenuIconDigits;
void WriteMenuIconPrefix(int32_t iconId, char* prefix);
constexpr int32_t kNoMenuIcon = -1;

// Levels below the root that are kept; deeper items are dropped (and the text
// reported as damaged), which keeps every walk of the tree shallow.
constexpr int32_t kMaxMenuDepth = 16;
// Two decimal digits per level in an item code: item 100 of a level would
// run another item, so it is grayed.
constexpr int32_t kMenuCodeRadix = 100;
constexpr int32_t kMaxItemsPerMenuLevel = kMenuCodeRadix - 1;
// Commands carry 16 bits of a menu id.
constexpr int64_t kMaxMenuId = 0xFFFF;

enum MenuTextStatus : int32_t {
    kMenuTextWellFormed = 0,
    kMenuTextTruncated = 1,    // a line without '\n' or an item never closed
    kMenuTextShortIcon = 2,    // fewer than 8 icon digits on a line
    kMenuTextTooDeep = 4,      // items nested deeper than kMaxMenuDepth
};

// The width in pixels of the first count characters of text.
typedef int32_t (*MenuTextMeasure)(void* context, const char* text, int32_t count);

struct MenuTextEnv {
    MenuTextMeasure measure;    // null: widths stay 0
    void* context;
    const uint8_t* upperCase;   // 256 entries; null: ASCII upper case
};

struct MenuTextItem {
    char* text;                 // without the accelerator mark, NUL-terminated
    int32_t textLength;
    char* menuText;             // for Windows menus: every mark made '&'
    int32_t accelPosition;      // in text; -1 none
    int32_t iconId;             // kNoMenuIcon none
    uint8_t accelKey;           // upper case; 0 none
    uint8_t flags;              // MenuItemFlags
    int32_t widthBeforeAccel;   // text up to the accelerator position
    int32_t widthThroughAccel;  // and through the accelerator character
    MenuTextItem** children;
    int32_t childCount;
    int32_t childCapacity;

    // Parses the root line and everything nested under it from the first
    // length bytes; returns the MenuTextStatus bits (0 well formed). A
    // damaged text still gives the items read before the damage.
    int32_t Parse(const char* source, int32_t length, const MenuTextEnv& env);
    // Frees the subtree and the texts; the item can be parsed again.
    void Free();
    bool HasChildren() const { return childCount > 0; }
};

// Menu ids of a built menu: each child of a level takes the next id, and a
// submenu starts at first + kMenuCodeRadix * step with step kMenuCodeRadix *
// step; with step 0 the ids run on through the whole tree. Computed in 64
// bits: deep levels leave the 16-bit range instead of wrapping into it.
int64_t SubmenuFirstId(int64_t firstId, int64_t step);
int64_t SubmenuStep(int64_t step);
// The id of the next child of a level after the child with id.
int64_t NextMenuId(int64_t id, int64_t step);
// True when the child at index (from 0) with that id can be picked: its id
// fits a command and, with a step, its code stays within two digits.
bool MenuIdUsable(int64_t id, int64_t step, int32_t index);

// Walks the leaves (items without children) in menu order with the ids of a
// menu built from firstId with step, counting them on from counter (the first
// leaf is counter + 1); when the count reaches *leafNumber, the leaf number
// becomes that leaf's id and 0 is returned, else the count reached.
int32_t LeafNumberToMenuId(const MenuTextItem& tree, int64_t firstId, int64_t step, int32_t counter,
                           int32_t* leafNumber);

// The item an item code names (two digits per level, 1-based), or null when
// a step does not exist.
const MenuTextItem* MenuItemOfCode(const MenuTextItem& tree, int32_t code);
