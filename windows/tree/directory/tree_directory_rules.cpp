/*
 * Answers questions about paths, listing events, widths, menu codes and keys from the arguments
 * alone; no state is kept, so the calls need no order. The path tests build on one another:
 * ComponentAfter asks LiesStrictlyBelow, which asks LiesInTree, which compares prefixes without
 * case. The event, menu and key functions only classify: they return route bits or an action, and
 * carrying it out is left to the caller.
 */
#include "windows/tree/directory/tree_directory_rules.h"

#include <algorithm>

namespace {

// Codes of the item-code table: top menu k, entry j, sub-entry m as
// k + 100 j + 10000 m.
constexpr int32_t kEntryFactor = 100;
constexpr int32_t kMenuOfPath = 1;
constexpr int32_t kMenuOfList = 2;
constexpr int32_t kMenuOfView = 3;
constexpr int32_t kMenuOfUp = 5;
// The list menu's tree submenu: copy, editor and print of the tree rows.
constexpr int32_t kTreeCopyCode = 10202;
constexpr int32_t kTreeEditorCode = 20202;
constexpr int32_t kTreePrintCode = 30202;
// The tree's own codes of those three.
constexpr int32_t kTreeOwnCopy = 102;
constexpr int32_t kTreeOwnEditor = 202;
constexpr int32_t kTreeOwnPrint = 302;
constexpr int32_t kInformationCode = 203;
constexpr int32_t kUpdateCode = 303;

// Keys of the program's key table.
enum Key : int32_t {
    kKeyBackspace = 8,
    kKeyEscape = 27,
    kKeySlash = '/',
    kKeyCtrlMinus = 281,
    kKeyAltNumSlash = 371,
    kKeyCtrlG = 392,
    kKeyCtrlF3 = 490,
    kKeyCtrlF8 = 495,
    kKeyAltF10 = 509,
};

// Folds a to z only; any other character, an accented letter included, has to match exactly.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

int32_t Length(const char* text) {
    int32_t length = 0;
    while (text[length]) ++length;
    return length;
}

// The first length characters match without case (both are that long).
bool SamePrefix(const char* a, const char* b, int32_t length) {
    // A terminator in either string ends the comparison before anything behind it is read, so
    // LiesInTree may pass a path shorter than the root.
    for (int32_t i = 0; i < length; ++i)
        if (!a[i] || !b[i] || Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

}  // namespace

bool LiesInTree(const char* root, const char* path) {
    const int32_t length = Length(root);
    if (!SamePrefix(root, path, length)) return false;
    // The root has to come without a trailing '\': "T:\" would not hold "T:\A", because the
    // character tested here would be the 'A'.
    return path[length] == '\0' || path[length] == '\\';
}

bool LiesStrictlyBelow(const char* ancestor, const char* path) {
    // The + 1 asks for at least one character after the separator, so "T:\" does not count as
    // below "T:".
    return Length(path) > Length(ancestor) + 1 && LiesInTree(ancestor, path);
}

int32_t ComponentAfter(const char* ancestor, const char* descendant, int32_t* length) {
    *length = 0;
    if (!LiesStrictlyBelow(ancestor, descendant)) return -1;
    // For "T:\A" and "T:\A\Bc\D" the start is 5 and the scan stops at 7, which gives the length 2.
    const int32_t start = Length(ancestor) + 1;
    int32_t end = start;
    while (descendant[end] && descendant[end] != '\\' && descendant[end] != ':') ++end;
    *length = end - start;
    return start;
}

int32_t NextComponentEnd(const char* path, int32_t start) {
    int32_t end = start;
    if (path[end] == '\\') ++end;
    while (path[end] && path[end] != '\\') ++end;
    return end;
}

bool SameDrive(const char* a, const char* b) { return SamePrefix(a, b, 2); }

uint32_t RouteListingEvent(int32_t code, bool fromHolder, bool currentOpen) {
    switch (code) {
    case 0:  // removed
    case 1:  // added
    case 2:  // changed
    case 3:  // redraw
        if (!fromHolder) return kRouteTree;
        // While the current node is open it shares the pane's listing, so one event has to reach
        // both halves: 1 | 2 = 3. With the node closed only the pane hears it.
        return (currentOpen ? kRouteTree : kRouteNone) | kRoutePane;
    case 4:  // update begun
    case 5:  // update ended
    case 6:  // may update
        return kRouteWindowLock;
    case 7: return kRouteDirectoryGone;
    case 8:   // marks changed
    case 9:   // in use changed
    case 10:  // marks run ended
        return fromHolder ? kRoutePane : kRouteNone;
    case 11: return kRouteSerial;
    case 12: return kRouteRenamed;
    case 13:  // subdirectory state
        return !fromHolder || currentOpen ? kRouteTree : kRouteNone;
    default: return kRouteNone;
    }
}

int32_t ClampTreeWidth(int32_t treeWidth, int32_t width, int32_t frame, int32_t leftInset) {
    // With width 100, frame 4 and inset 10 the limits are 18 and 92; at width 20 they cross (18
    // and 12) and the result is 18.
    const int32_t least = frame + leftInset + 4;
    const int32_t most = width - frame - 4;
    // A window narrower than both stops at the least.
    return std::max(least, std::min(treeWidth, most));
}

TreeDirectoryMenuCommand ClassifyTreeDirectoryMenuCode(int32_t code) {
    // Whole codes are tested before the remainder, since 203 and 303 both leave 3 and would
    // otherwise be taken for view commands.
    switch (code) {
    case kTreeCopyCode: return {TreeDirectoryAction::kTreeCommand, kTreeOwnCopy};
    case kTreeEditorCode: return {TreeDirectoryAction::kTreeCommand, kTreeOwnEditor};
    case kTreePrintCode: return {TreeDirectoryAction::kTreeCommand, kTreeOwnPrint};
    case kInformationCode: return {TreeDirectoryAction::kInformation, 0};
    case kUpdateCode: return {TreeDirectoryAction::kUpdateTree, 0};
    default: break;
    }
    switch (code % kEntryFactor) {
    case kMenuOfPath: return {TreeDirectoryAction::kPathMenu, code / kEntryFactor};
    case kMenuOfView: return {TreeDirectoryAction::kPaneViewCommand, 0};
    case kMenuOfUp: return {TreeDirectoryAction::kParent, 0};
    case kMenuOfList:
    default: return {TreeDirectoryAction::kPaneCommand, 0};
    }
}

TreeDirectoryKeyAction ClassifyTreeDirectoryKey(int32_t key, bool inTree) {
    switch (key) {
    case kKeySlash:
    case kKeyAltNumSlash: return inTree ? TreeDirectoryKeyAction::kForwardToPane : TreeDirectoryKeyAction::kNone;
    case kKeyBackspace: return inTree ? TreeDirectoryKeyAction::kParent : TreeDirectoryKeyAction::kNone;
    case kKeyEscape: return inTree ? TreeDirectoryKeyAction::kNone : TreeDirectoryKeyAction::kCloseView;
    case kKeyCtrlMinus: return TreeDirectoryKeyAction::kShowLikeThis;
    case kKeyAltF10:
    case kKeyCtrlG: return TreeDirectoryKeyAction::kBrowse;
    default:
        // Both ends of the range count. With the focus in the pane these keys give kNone.
        if (inTree && key >= kKeyCtrlF3 && key <= kKeyCtrlF8) return TreeDirectoryKeyAction::kForwardToPane;
        return TreeDirectoryKeyAction::kNone;
    }
}
