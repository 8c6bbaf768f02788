#pragma once
#include <cstdint>

// The decisions of the tree-with-directory window that need no window:
// where a path lies against the tree's root, which half hears a listing
// event, what a menu code or key does and where the splitter may stand.
// Free of windows (host-tested).

// --- Paths ------------------------------------------------------------------

// The path is the root or lies below it ("T:" holds "T:\A"; "T:\A" holds
// "T:\A" and "T:\A\B" but not "T:\AB"); letters compare without case.
bool LiesInTree(const char* root, const char* path);
// The path lies strictly below the ancestor.
bool LiesStrictlyBelow(const char* ancestor, const char* path);
// The first component of the descendant after the ancestor and its '\'
// (a container's name without its ':'): its start, and its length in
// *length; -1 when the descendant does not lie below.
int32_t ComponentAfter(const char* ancestor, const char* descendant, int32_t* length);
// The end of the path's next component after position start (a '\' at
// start belongs to it): the next '\' or the end.
int32_t NextComponentEnd(const char* path, int32_t start);
// The two paths lie on the same drive (their first two characters match
// without case).
bool SameDrive(const char* a, const char* b);

// --- Listing events ---------------------------------------------------------

// Who reacts to a listing event the window's one listener receives.
enum ListingRoute : uint32_t {
    kRouteNone = 0,
    kRouteTree = 1,          // the tree's listener
    kRoutePane = 2,          // the directory pane's listener
    kRouteWindowLock = 4,    // update begun / ended / may update: the window lock
    kRouteDirectoryGone = 8, // the listing's directory vanished
    kRouteSerial = 16,       // answer the window's serial id
    kRouteRenamed = 32,      // re-sort the tree and follow the pane's path
};
// fromHolder: the listing is the pane's (the holder's); currentOpen: the
// tree's current node is open. The bits of the reactions, in the order
// tree first, then pane.
uint32_t RouteListingEvent(int32_t code, bool fromHolder, bool currentOpen);

// --- The splitter -----------------------------------------------------------

// The tree width kept between the frame metric + the holder's left inset + 4
// and the width - the frame metric - 4.
int32_t ClampTreeWidth(int32_t treeWidth, int32_t width, int32_t frame, int32_t leftInset);

// --- Commands ---------------------------------------------------------------

enum class TreeDirectoryAction {
    kPathMenu,        // entry code / 100 of the pane's path menu
    kTreeCommand,     // the tree's copy, editor or print (code in treeCode)
    kPaneCommand,     // the pane's handler
    kPaneViewCommand, // the pane's handler, then its filter copied into the own description
    kInformation,     // the window's information
    kUpdateTree,      // Update Directory on the tree's drive
    kParent,          // the parent of the pane's directory
};
struct TreeDirectoryMenuCommand {
    TreeDirectoryAction action;
    int32_t value;  // the path-menu entry, or the tree's own menu code
};
TreeDirectoryMenuCommand ClassifyTreeDirectoryMenuCode(int32_t code);

// What a key does in the window before the tree's and the pane's own
// handlers see it.
enum class TreeDirectoryKeyAction {
    kNone,
    kForwardToPane,  // the pane's keys that also work while the tree has the focus
    kParent,         // Backspace in the tree
    kCloseView,      // Esc in the pane
    kShowLikeThis,   // another tree-with-directory window like this one
    kBrowse,         // the directory browser
};
TreeDirectoryKeyAction ClassifyTreeDirectoryKey(int32_t key, bool inTree);
