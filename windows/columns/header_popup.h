#pragma once
#include <cstdint>

#include "windows/columns/column_layout.h"
// The column header's popup menu: what the user's answer changes in the
// display filter's layout. Free of windows; the window builds the menu and
// reacts to the change.
//
// With V the last position (10 or 11) the menu's answers are: 0 to V the
// positions (each flips its visibility), V + 1 to V + 3 the three display
// switches (each flips), and, in 11-position layouts only, two submenus at
// entries V + 4 (directory placement: leave out, first, sorted, last) and
// V + 5 (container files like files or like directories), whose children
// answer entry + 100 * (child + 1).

constexpr int32_t kDisplaySwitchCount = 3;
constexpr int32_t kSubmenuAnswerStep = 100;
constexpr int32_t kDirectoryPlacementCount = 4;
constexpr int32_t kContainerPlacementCount = 2;
// The placements in the first sort word, above its seven keys.
constexpr int32_t kDirectoryPlacementShift = 28;
constexpr uint32_t kDirectoryPlacementMask = uint32_t(3) << kDirectoryPlacementShift;
constexpr int32_t kContainerPlacementShift = 30;
constexpr uint32_t kContainerPlacementMask = uint32_t(1) << kContainerPlacementShift;

// The popup's menu entries past the positions.
constexpr int32_t kFirstSwitchEntryAfterPositions = 1;
constexpr int32_t kDirectoryPlacementEntryAfterPositions = 4;
constexpr int32_t kContainerPlacementEntryAfterPositions = 5;

// The parts of the layout the popup changes.
struct HeaderPopupState {
    uint32_t secondColumnWord;  // of the layout's pair: the hidden bits
    int32_t switches[kDisplaySwitchCount];
    uint32_t sortWord;          // of the layout
};

enum HeaderPopupEffect : int32_t {
    kPopupNoChange = 0,
    // Visibility or a switch: the columns are laid out and measured again.
    kPopupLayoutChanged = 1,
    // A placement: the entries are sorted again, so the list reloads.
    kPopupSortChanged = 2,
};

// Applies answer (of a layout of positionCount positions, 11 or 12) to
// state. A cancelled menu (a negative answer), an answer that is no entry,
// and a placement that is already the current one change nothing.
HeaderPopupEffect ApplyHeaderPopupAnswer(int32_t answer, int32_t positionCount, HeaderPopupState* state);

// The popup's lines, in menu order: one per position, the three display
// switches, and in 11-position layouts the two placement submenus with
// their children. The window words them from the text table.
struct HeaderPopupLine {
    int32_t columnCode;  // a position's line: its ColumnCode, or kNoColumn
    int32_t textId;      // every other line: its wording; 0 on position lines
    bool isPosition;
    bool checked;        // a visible position, a switch that is on, the current placement
};

// The wording of the lines past the positions. A switch's and a placement's
// text ends its own line; the directory placement's head opens its submenu,
// the last directory placement closes it and opens the container one, and
// the last container placement closes that.
constexpr int kDisplaySwitchTexts[kDisplaySwitchCount] = {537, 538, 539};
constexpr int kDirectoryPlacementHeadText = 540;
constexpr int kDirectoryPlacementTexts[kDirectoryPlacementCount] = {541, 542, 543, 544};
constexpr int kContainerPlacementTexts[kContainerPlacementCount] = {545, 546};

constexpr int32_t kMaxHeaderPopupLines =
    kMaxColumnPositions + kDisplaySwitchCount + 1 + kDirectoryPlacementCount + kContainerPlacementCount;

// Fills lines (room for kMaxHeaderPopupLines) for the layout's positions
// and the state's switches and placements; returns how many.
int32_t ListHeaderPopupLines(const ColumnLayout& layout, const HeaderPopupState& state, HeaderPopupLine* lines);
