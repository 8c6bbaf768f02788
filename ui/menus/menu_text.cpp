#include "ui/menus/menu_text.h"

#include <cstring>

namespace {

constexpr char kLineEnd = '\n';
constexpr char kAccelMark = '\b';
constexpr char kWindowsAccelMark = '&';
constexpr int32_t kHexLetterBase = 10;
// Ids and steps saturate here, far above any id a command can carry, so deep
// levels never overflow.
constexpr int64_t kMenuIdCeiling = int64_t(1) << 40;

int64_t SaturatingId(int64_t value) { return value > kMenuIdCeiling ? kMenuIdCeiling : value; }

uint8_t UpperOf(const MenuTextEnv& env, uint8_t c) {
    if (env.upperCase) return env.upperCase[c];
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

// The characters of one line and where the next begins.
struct LineSpan {
    const char* start;
    int32_t length;
    bool ended;  // by '\n' (not by the end of the text)
};

LineSpan NextLine(const char* source, int32_t length, int32_t* position) {
    LineSpan line = {source + *position, 0, false};
    const void* end = memchr(line.start, kLineEnd, size_t(length - *position));
    if (end) {
        line.length = int32_t(static_cast<const char*>(end) - line.start);
        line.ended = true;
        *position += line.length + 1;
    } else {
        line.length = length - *position;
        *position = length;
    }
    return line;
}

// Upper-case 'A' to 'F' are letters; every other character counts as the
// digit it gives after subtracting '0', as the text has always been read.
int32_t IconDigitValue(char c) {
    if (c >= 'A' && c <= 'F') return c - 'A' + kHexLetterBase;
    return c - '0';
}

char* CopyText(const char* text, int32_t length) {
    char* copy = new char[size_t(length) + 1];
    memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

// The flag characters that open a line; returns where they end.
int32_t ReadFlags(MenuTextItem* item, LineSpan line) {
    int32_t at = 0;
    for (; at < line.length; ++at) {
        const char c = line.start[at];
        if (c == kMenuFlagCharGrayed) {
            item->flags |= kMenuItemGrayed;
        } else if (c == kMenuFlagCharSeparator) {
            item->flags |= kMenuItemSeparatorBefore;
        } else if (c == kMenuFlagCharChecked) {
            item->flags |= kMenuItemChecked;
        } else if (c == kMenuFlagCharIcon) {
            item->flags |= kMenuItemHasIcon;
        } else {
            break;
        }
    }
    return at;
}

// The icon id after the flags; returns status bits and moves *at past it.
int32_t ReadIconId(MenuTextItem* item, LineSpan line, int32_t* at) {
    if (!(item->flags & kMenuItemHasIcon)) return kMenuTextWellFormed;
    if (line.length - *at < kMenuIconDigits) {
        // The line ends inside the icon id: no icon, and the rest is text.
        item->flags &= uint8_t(~kMenuItemHasIcon);
        return kMenuTextShortIcon;
    }
    uint32_t icon = 0;
    for (int32_t i = 0; i < kMenuIconDigits; ++i) icon = icon * 16 + uint32_t(IconDigitValue(line.start[*at + i]));
    item->iconId = int32_t(icon);
    *at += kMenuIconDigits;
    return kMenuTextWellFormed;
}

// Both texts, the accelerator and its widths from the raw item text.
void ReadItemText(MenuTextItem* item, const char* raw, int32_t rawLength, const MenuTextEnv& env) {
    item->menuText = CopyText(raw, rawLength);
    for (int32_t i = 0; i < rawLength; ++i)
        if (item->menuText[i] == kAccelMark) item->menuText[i] = kWindowsAccelMark;
    const void* mark = memchr(raw, kAccelMark, size_t(rawLength));
    if (!mark) {
        item->text = CopyText(raw, rawLength);
        item->textLength = rawLength;
        return;
    }
    const int32_t position = int32_t(static_cast<const char*>(mark) - raw);
    item->accelPosition = position;
    item->textLength = rawLength - 1;
    item->text = new char[size_t(item->textLength) + 1];
    memcpy(item->text, raw, size_t(position));
    memcpy(item->text + position, raw + position + 1, size_t(rawLength - position - 1));
    item->text[item->textLength] = 0;
    item->accelKey = position < item->textLength ? UpperOf(env, uint8_t(item->text[position])) : 0;
    if (position > 0 && env.measure) {
        item->widthBeforeAccel = env.measure(env.context, item->text, position);
        const int32_t through = position < item->textLength ? position + 1 : position;
        item->widthThroughAccel = env.measure(env.context, item->text, through);
    }
}

// Reads the line's flags, icon and text into the item; returns status bits.
int32_t ParseItemLine(MenuTextItem* item, LineSpan line, const MenuTextEnv& env) {
    int32_t status = line.ended ? kMenuTextWellFormed : kMenuTextTruncated;
    int32_t at = ReadFlags(item, line);
    status |= ReadIconId(item, line, &at);
    ReadItemText(item, line.start + at, line.length > at ? line.length - at : 0, env);
    return status;
}

void InitEmpty(MenuTextItem* item) {
    memset(item, 0, sizeof *item);
    item->accelPosition = -1;
    item->iconId = kNoMenuIcon;
}

void AppendChild(MenuTextItem* parent, MenuTextItem* child) {
    if (parent->childCount == parent->childCapacity) {
        const int32_t capacity = parent->childCapacity ? parent->childCapacity * 2 : 4;
        auto** grown = new MenuTextItem*[size_t(capacity)];
        if (parent->childCount) memcpy(grown, parent->children, sizeof(MenuTextItem*) * size_t(parent->childCount));
        delete[] parent->children;
        parent->children = grown;
        parent->childCapacity = capacity;
    }
    parent->children[parent->childCount++] = child;
}

}  // namespace

int32_t MenuTextItem::Parse(const char* source, int32_t length, const MenuTextEnv& env) {
    InitEmpty(this);
    if (!source || length < 0) {
        source = "";
        length = 0;
    }
    int32_t position = 0;
    int32_t status = ParseItemLine(this, NextLine(source, length, &position), env);
    // Items open on the path from the root; nesting past the bound is only
    // counted, so its closing lines still match up.
    MenuTextItem* open[kMaxMenuDepth + 1];
    open[0] = this;
    int32_t depth = 0;
    int32_t droppedDepth = 0;
    while (true) {
        if (position >= length) {
            status |= kMenuTextTruncated;
            break;
        }
        const LineSpan line = NextLine(source, length, &position);
        if (line.length == 0) {
            if (droppedDepth > 0) {
                --droppedDepth;
            } else if (depth-- == 0) {
                break;
            }
            continue;
        }
        if (depth == kMaxMenuDepth || droppedDepth > 0) {
            ++droppedDepth;
            status |= kMenuTextTooDeep;
            continue;
        }
        auto* child = new MenuTextItem;
        InitEmpty(child);
        status |= ParseItemLine(child, line, env);
        AppendChild(open[depth], child);
        open[++depth] = child;
    }
    return status;
}

void MenuTextItem::Free() {
    // The depth is bounded by the parser, so the recursion stays shallow.
    for (int32_t i = 0; i < childCount; ++i) {
        children[i]->Free();
        delete children[i];
    }
    delete[] children;
    delete[] text;
    delete[] menuText;
    InitEmpty(this);
}

int64_t SubmenuFirstId(int64_t firstId, int64_t step) {
    return SaturatingId(firstId + kMenuCodeRadix * SaturatingId(step));
}

int64_t SubmenuStep(int64_t step) { return SaturatingId(kMenuCodeRadix * step); }

int64_t NextMenuId(int64_t id, int64_t step) { return SaturatingId(id + (step != 0 ? step : 1)); }

bool MenuIdUsable(int64_t id, int64_t step, int32_t index) {
    if (id < 0 || id > kMaxMenuId) return false;
    return step == 0 || index < kMaxItemsPerMenuLevel;
}

namespace {

// The same walk as the menu builder: returns the next free id; *found is set
// once the leaf is reached.
int64_t WalkLeaves(const MenuTextItem& tree, int64_t id, int64_t step, int32_t* counter, int32_t* leafNumber,
                   bool* found) {
    for (int32_t i = 0; i < tree.childCount && !*found; ++i) {
        const MenuTextItem& child = *tree.children[i];
        if (child.HasChildren()) {
            if (step != 0) {
                WalkLeaves(child, SubmenuFirstId(id, step), SubmenuStep(step), counter, leafNumber, found);
            } else {
                id = WalkLeaves(child, id, 0, counter, leafNumber, found);
            }
        } else if (++*counter == *leafNumber) {
            *leafNumber = int32_t(id);
            *found = true;
        }
        id = NextMenuId(id, step);
    }
    return id;
}

}  // namespace

int32_t LeafNumberToMenuId(const MenuTextItem& tree, int64_t firstId, int64_t step, int32_t counter,
                           int32_t* leafNumber) {
    bool found = false;
    WalkLeaves(tree, firstId, step, &counter, leafNumber, &found);
    return found ? 0 : counter;
}

const MenuTextItem* MenuItemOfCode(const MenuTextItem& tree, int32_t code) {
    if (code <= 0) return nullptr;
    const MenuTextItem* item = &tree;
    while (code != 0) {
        const int32_t index = code % kMenuCodeRadix - 1;
        code /= kMenuCodeRadix;
        if (index < 0 || index >= item->childCount) return nullptr;
        item = item->children[index];
    }
    return item;
}

void WriteMenuIconPrefix(int32_t iconId, char* prefix) {
    constexpr int32_t kBitsPerDigit = 4;
    prefix[0] = kMenuFlagCharIcon;
    const auto value = static_cast<uint32_t>(iconId);
    for (int32_t i = 0; i < kMenuIconDigits; ++i) {
        const uint32_t digit = (value >> (kBitsPerDigit * (kMenuIconDigits - 1 - i))) & 0xF;
        prefix[1 + i] = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
    }
}
