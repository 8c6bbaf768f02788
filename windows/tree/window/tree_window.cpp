/*
 * Runs a tree window: it joins the window base, a holder for the surrounding view with its drive
 * bar, and the tree part that owns the nodes and the list. Construction registers the window and
 * then loads the tree, either at once or, for the variant built from a frame, in a separate
 * LoadOwnTree call. Each layout builds a new list control from the position saved just before it.
 * The tree's description is the shared state: layout, menus, saving and the opening of further
 * windows all read or update it. Closing happens in two stages when a modal child is open.
 */
#include "windows/tree/window/tree_window.h"

#include <windows.h>

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/listing/file_set.h"
#include "ui/input/drag_item.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_metrics.h"
#include "windows/filewindow/saved_state_section.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/window/tree_menus.h"
#include "windows/tree/window/tree_window_list.h"
#include "windows/tree/window/tree_window_services.h"

namespace {

// Width and height resizable, path title, menu bar, created hidden, no ':'
// after a title path, Help, keeps its place while hidden.
constexpr uint32_t kTreeWindowStyle = 0x469E;
constexpr int32_t kTreeWindowIcon = 9060;
constexpr int32_t kTreeWindowHelp = int32_t(0xE600E33F);
constexpr int32_t kTreeListHelp = int32_t(0xBC3BEEB5);
constexpr int kTextTreeSection = 492;

// The keys of a saved window's section.
constexpr int kTextWindowTypeKey = 76;
constexpr int kTextMinimisedKey = 73;
constexpr int kTextDesktopKey = 567;
constexpr int kTextPathKey = 74;

// The whole client area and the list take the drops of file windows.
constexpr int32_t kWindowDropArea = 1;
constexpr int32_t kTreeListDropArea = 5;
constexpr uint32_t kFileWindowDropKinds = 0x33;

RcString RootPathOf(const WindowDescription& description) {
    return ConcatStr(description.rootPart, description.innerPath);
}

}  // namespace

// Copies the settings of an existing tree for a window on another root. What belongs to the source
// alone is reset: the selected name, the opener's done flag, the minimised state and the
// ready-made entries. The result is allocated with new, and the callers adjust its position before
// handing it to a service that opens or replaces a window.
WindowDescription* NewTreeDescriptionOn(const WindowDescription& from, const RcString& container,
                                        const RcString& inner) {
    auto* description = new WindowDescription(from);
    description->rootPart.Assign(container);
    description->innerPath.Assign(inner);
    description->currentName.Assign(SharedEmptyText());
    description->doneFlag = nullptr;
    description->minimised = 0;
    description->reportMissing = 1;
    description->settingsSource = kSettingsAlreadyLoaded;
    description->entries = nullptr;
    return description;
}

TreeWindow::TreeWindow(const WindowDescription& description)
    : WindowBase(description.x, description.y, description.width, description.height, nullptr, kTreeWindowStyle,
                 kTreeWindowIcon, kTreeWindowHelp, description.desktop),
      holder_(this, this),
      tree_(this, description) {
    SetOptionsSection(GetText(kTextTreeSection));
    // The window base has already been given the real desktop; the tree's own copy holds the
    // current-desktop index instead.
    tree_.description.desktop = kCurrentDesktopIndex;
    tree_.description.doneFlag = description.doneFlag;
    RetitleTree();
    Relayout();
    // The style creates the window hidden, so it is shown here, after title and layout are in
    // place.
    if (description.minimised)
        Minimize(0);
    else
        Restore();
    AddTreeWindow(this);
    // The factory's no-switch level and the window base's: the window is in
    // the list before any other task runs.
    LeaveNoSwitch();
    LeaveNoSwitch();
    if (tree_.LoadTree(tree_.description)) Lock().Unlock();
    // What the opener hands over stays its own.
    tree_.description.doneFlag = nullptr;
}

// Builds the window from a given frame with no drive bar and no insets, and neither lays it out
// nor loads it. LoadOwnTree has to follow: until then the opener's done flag stays in the
// description and the no-switch levels remain held.
TreeWindow::TreeWindow(const WindowDescription& description, const Frame& frame)
    : WindowBase(frame.x, frame.y, frame.width, frame.height, frame.title, frame.style, frame.iconId,
                 frame.helpContext, frame.desktop),
      holder_(this, this),
      tree_(this, description) {
    holder_.neverShow = true;
    holder_.showBar = false;
    holder_.leftInset = holder_.topInset = holder_.bottomInset = 0;
    tree_.description.entries = nullptr;
    tree_.description.entriesRelease = nullptr;
    tree_.description.desktop = kCurrentDesktopIndex;
    tree_.description.doneFlag = description.doneFlag;
    AddTreeWindow(this);
}

// Second half of the frame constructor. It leaves the same two no-switch levels as the other
// constructor, loads the tree, and then drops the opener's done flag whether or not loading
// succeeded.
bool TreeWindow::LoadOwnTree() {
    LeaveNoSwitch();
    LeaveNoSwitch();
    const bool loaded = tree_.LoadTree(tree_.description);
    tree_.description.doneFlag = nullptr;
    return loaded;
}

void TreeWindow::RetitleTree() { SetTitle(AutoString(RootPathOf(tree_.description)), SharedEmptyText()); }

void TreeWindow::RefreshTreeCaption() { tree_.UpdateCaptionTexts(); }

TreeWindow::~TreeWindow() {
    // Leaving the list comes first, so that a search of the tree windows no longer finds one that
    // is being taken down.
    RemoveTreeWindow(this);
    tree_.StopBackgroundTask();
}

void TreeWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    const WindowSize least = MinimumWindowSize(CurrentDescriptionMetrics(), kTreeOnlyType);
    *width = least.width;
    *height = least.height;
}

void TreeWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    int32_t leastWidth = 0, leastHeight = 0;
    GetMinimumSize(&leastWidth, &leastHeight);
    if (!tree_.list) return;
    // The width allowance mirrors the margins in Layout: with a left inset of 10 and a window
    // width of 300, the list runs from 12 to 287, which is 276 pixels, or 300 less 2 * 10 + 4.
    tree_.list->AdjustWindowSize(width, height, 2 * holder_.leftInset + 4,
                                 holder_.topInset + holder_.bottomInset + TextLineHeight() + 9, leastWidth,
                                 leastHeight);
}

// Layout creates a fresh list control, so current row, top row and offset are kept here and passed
// to its constructor. Without a list, the values saved earlier stand.
void TreeWindow::BeforeLayout() {
    if (!tree_.list) return;
    tree_.savedCurrent = tree_.list->GetCurrent();
    tree_.savedTop = tree_.list->GetTopItem();
    tree_.savedOffset = tree_.list->GetOffset();
}

void TreeWindow::Layout(int32_t width, int32_t height) {
    // Keeps the description at the actual size, which SaveOptions and windows derived from this
    // one then take over.
    tree_.description.width = width;
    tree_.description.height = height;
    AddControlDropArea(-1, kFileWindowDropKinds, -1);
    AddDropArea(kWindowDropArea, kFileWindowDropKinds, 0, 0, width - 1, height - 1);
    holder_.CreateDriveBar(width, DriveIndexOfRoot(tree_.description.rootPart));
    const int32_t left = holder_.leftInset + 2;
    const int32_t top = holder_.topInset + 6 + TextLineHeight();
    const int32_t right = width - holder_.leftInset - 3;
    const int32_t bottom = height - holder_.bottomInset - 3;
    tree_.list = new TreeListControl(left, top, right, bottom, &tree_, kTreeListId, tree_.savedCurrent,
                                     tree_.savedTop, tree_.savedOffset, kTreeListHelp);
    AddControlDropArea(kTreeListDropArea, kFileWindowDropKinds, kTreeListId);
    // The list takes the keys, also when the drive bar, laid out first,
    // took the focus.
    Control* focus = GetFocusControl();
    if (!focus || focus == reinterpret_cast<Control*>(holder_.driveBar)) SetFocusControl(tree_.list);
}

void TreeWindow::RebuildMenus() {
    holder_.settingsGeneration = g_SettingsGeneration;
    AutoString root(RootPathOf(tree_.description));
    // The facts only point at the root string, so that string must be held in a local until the
    // menu text is built.
    const TreeMenuFacts facts = {&root.Get(), &GetOptionsSection(), &tree_.description.setName};
    AutoString text(BuildTreeMenuText(facts));
    SetMenuBar(text);
    if (tree_.list) tree_.list->DrawRows(0, tree_.list->GetVisibleRows());
    SetIconId(TreeWindowIconId(tree_.description));
}

// Returns 0 with nothing changed in menus or size if the section can't be loaded, and the
// configuration lock then stays with the caller. On success the lock is released before the menus
// are rebuilt, since building them reads the configuration again.
int TreeWindow::LoadOptions(const RcString& section, int configLocked) {
    if (!tree_.description.Load(section)) return 0;
    if (configLocked) UnlockConfig();
    RebuildMenus();
    Resize(tree_.description.width, tree_.description.height, kResizeMoveTo);
    return 1;
}

void TreeWindow::SaveOptions(const RcString& section) { tree_.description.Save(section); }

int TreeWindow::SaveState(const RcString& section) {
    const SavedStateSection saving(section);
    SaveOptions(section);
    WriteConfigInt(section, GetText(kTextWindowTypeKey), tree_.description.type);
    // Every show state other than normal is saved as minimised.
    WriteConfigBool(section, GetText(kTextMinimisedKey), GetShowState() != kShowNormal);
    WriteConfigInt(section, GetText(kTextDesktopKey), GetDesktop());
    SavePosition(section);
    WriteConfigString(section, GetText(kTextPathKey), AutoString(RootPathOf(tree_.description)));
    return 1;
}

// Completes a close that CloseView put off while a modal child was open. A result of 1 tells the
// caller that the window is being deleted and must not be used further; the configuration lock is
// given back before that.
int TreeWindow::AfterNestedDialog(intptr_t configLocked) {
    if (!tree_.closed) return 0;
    if (configLocked) UnlockConfig();
    Delete(1);
    SetTaskError(kErrCancelled);
    return 1;
}

// Without a modal child the window is deleted and the result is 0. With one, code of this window
// is still waiting for the dialog, so only the tree is released and 1 is returned;
// AfterNestedDialog does the deletion later.
int TreeWindow::CloseView() {
    if (!GetModalChild()) {
        tree_.StopBackgroundTask();
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (!tree_.closed) tree_.ReleaseAll();
    return 1;
}

// The caption is refreshed for any mode, but a window is opened only for the new-window mode.
void TreeWindow::OpenPath(const RcString& path, int32_t mode, const RcString& currentName) {
    tree_.UpdateCaptionTexts();
    if (mode != kOpenInNewWindow) return;
    WindowDescription* opened = NewTreeDescriptionOn(tree_.description, AutoString(GetContainerPart(path)),
                                                     AutoString(GetInnerPart(path)));
    PlaceOneCascadeStep(*this, opened);
    opened->currentName.Assign(currentName);
    g_TreeWindowServices.openWindow(opened);
}

void TreeWindow::OnPathGone(const RcString& path) { tree_.OnTreePathGone(path); }

// If the current node already shows this path, ignoring case, the holder deals with it. Otherwise,
// also when there is no current node, this window is replaced by one rooted at the path, at the
// same position and height.
void TreeWindow::GoToPath(const RcString& path) {
    TreeNode* current = tree_.CurrentNode();
    if (current) {
        AutoString shown(current->GetPath());
        if (CompareNamesNoCase(shown.CStr(), path.CStr(), false) == 0) {
            holder_.GoToPath(path);
            return;
        }
    }
    WindowDescription* opened = NewTreeDescriptionOn(tree_.description, AutoString(GetContainerPart(path)),
                                                     AutoString(GetInnerPart(path)));
    opened->x = GetLeft();
    opened->y = GetTop();
    opened->height = GetClientHeight();
    g_TreeWindowServices.replaceWindow(opened, GetId());
}

int TreeWindow::OnEvent(const ControlEvent& event) {
    if (event.id == kEventCloseRequest) {
        CloseView();
        return 0;
    }
    tree_.HandleTreeEvent(event);
    return 0;
}

void TreeWindow::OnDrop(DragItem* item) {
    if (!item) return;
    if (item->target == kDriveBarControlId) {
        holder_.OnDriveBarDrop(item);
        return;
    }
    // The tree part returns 0 only for drops it leaves to the window, so ignored drops end here
    // too and just the remaining ones can re-root the tree.
    if (tree_.HandleTreeDrop(item)) return;
    ReRootByDrop(*item);
}
