/*
 * Fills the window probe's facts about a file window, and passes a window that is not one on to
 * the tree window probe. The entry point is a hook, set once by the install function and called by
 * the probe for a window. It copies the plain facts first, then adds one line per menu item, then,
 * for windows over several directories, lines for the held listings and the entries. All results
 * are collected in the one facts object.
 */
#include "tests/app/file_window_probe.h"

#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "tests/app/tree_probe.h"
#include "tests/app/window_probe.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/recursive/recursive_file_window.h"
#include "windows/status/entry_counters.h"
#include "ui/menus/menu_build.h"
#include "ui/menus/menu_text.h"

#include <string>

namespace {

void FillCounters(const EntryCounters& counters, FileWindowFacts* facts) {
    // The position in this array is the counter's index in the facts: the four totals come first,
    // then the same four for marked entries, so the marked size is index 6.
    const int64_t values[kFileWindowCounterCount] = {
        counters.directories,       counters.files,       counters.size,       counters.packedSize,
        counters.markedDirectories, counters.markedFiles, counters.markedSize, counters.markedPackedSize};
    for (int i = 0; i < kFileWindowCounterCount; ++i) facts->counters[i] = values[i];
}

// Two decimal digits per menu level in an item code.
constexpr int32_t kCodeStep = 100;

// A null text becomes an empty field. Control characters, tab and line end among them, become '?',
// because they would otherwise split the record into extra fields or lines. The unsigned cast
// keeps characters from 0x80 up from counting as negative and being replaced too.
std::string MenuField(const char* text) {
    std::string field = text ? text : "";
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return field;
}

// The items of one level of the bar: texts from the definition, states as
// the built menu has them.
void AddMenuLines(HWND window, HMENU bar, const MenuTextItem& level, int32_t firstCode, int32_t step, bool top,
                  std::vector<std::string>* lines) {
    for (int32_t i = 0; i < level.childCount; ++i) {
        const MenuTextItem& item = *level.children[i];
        // A code grows by one digit pair per level. Counted from a first code of 0, the fourth top
        // item is 3, its second child is 3 + 100 + 100 = 203, and that child's first child is 203
        // + 10000 = 10203.
        const int32_t code = firstCode + i * step;
        std::string state;
        auto add = [&state](const char* word) { state += (state.empty() ? "" : ",") + std::string(word); };
        // An item with a submenu is not looked up by command, so its greyed state comes from the
        // definition; the other items are asked for in the built menu. MF_BYCOMMAND also searches
        // submenus, which is why the bar itself serves at every depth.
        UINT menuState = item.flags & kMenuItemGrayed ? MF_GRAYED : 0;
        if (!item.HasChildren()) menuState = GetMenuState(bar, UINT(code + kMenuBarCodeOffset), MF_BYCOMMAND);
        // GetMenuState gives -1 for an item it does not find. All bits are set in that value, so
        // without the test a missing item would read as greyed and checked.
        if (menuState != UINT(-1) && (menuState & MF_GRAYED)) add("greyed");
        if (menuState != UINT(-1) && (menuState & MF_CHECKED)) add("checked");
        if (item.flags & kMenuItemSeparatorBefore) add("separated");
        if (item.HasChildren()) add("submenu");
        // Only items of the bar itself get a rectangle; those in submenus report four zeros.
        RECT rect = {};
        if (top) GetMenuItemRect(window, bar, UINT(i), &rect);
        lines->push_back("menu\t" + std::to_string(code) + "\t" + std::to_string(rect.left) + "\t" +
                         std::to_string(rect.top) + "\t" + std::to_string(rect.right) + "\t" +
                         std::to_string(rect.bottom) + "\t" + (state.empty() ? "-" : state) + "\t" +
                         MenuField(item.text));
        // Going down here puts the items of a submenu right after their parent's line.
        if (item.HasChildren()) AddMenuLines(window, bar, item, code + step * kCodeStep, step * kCodeStep, false, lines);
    }
}

void DescribeMenuBar(FileWindow& window, FileWindowFacts* facts) {
    const MenuTextItem* definition = window.GetMenuDefinition();
    HMENU bar = window.GetHandle() ? GetMenu(window.GetHandle()) : nullptr;
    if (!definition || !bar) return;
    // The offset taken off here is added again for the menu lookup, so the first item of the bar
    // is looked up as kMenuBarFirstId.
    AddMenuLines(window.GetHandle(), bar, *definition, kMenuBarFirstId - kMenuBarCodeOffset, 1, true,
                 &facts->menuLines);
}

// A window over a whole tree adds a line per held listing (its full path)
// and per row (the entry's full path, in row order):
//   held    PATH
//   entry   PATH
void AddRecursiveLines(FileWindow& window, FileWindowFacts* facts) {
    // The cast below relies on this check of the type.
    if (window.GetType() != kMultiDirectoryWindow && window.GetType() != kSearchResultWindow) return;
    auto& recursive = static_cast<RecursiveFileWindow&>(window);
    FileSystem* fileSystem = window.GetFileSystem();
    const SortedVector& held = recursive.HeldListings();
    for (int32_t i = 0; i < held.Count(); ++i) {
        const auto* listing = static_cast<const DirListingCache*>(held.GetAt(i));
        // Without a file system the listing's path stands alone, with no root in front.
        const std::string root = fileSystem ? fileSystem->RootPath().CStr() : "";
        facts->ownLines.push_back(ProbeLine({"held", ProbeField((root + listing->GetPath().CStr()).c_str())}));
    }
    for (int32_t row = 0; row < window.GetEntryCount(); ++row) {
        AutoString path(window.GetEntryAt(row)->GetFullPath(fileSystem));
        facts->ownLines.push_back(ProbeLine({"entry", ProbeField(path.CStr())}));
    }
}

bool DescribeFileWindow(WindowBase& window, FileWindowFacts* facts) {
    FileWindow* fileWindow = FindFileWindowBySerial(window.GetId());
    // A null result differs from the window as well, so both an unknown id and another window's id
    // end up with the tree probe.
    if (fileWindow != &window) return DescribeTreeWindow(window, facts);
    facts->type = fileWindow->GetType();
    facts->instance = fileWindow->GetInstanceNumber();
    if (ListBox* list = fileWindow->GetEntryList()) facts->listPane = list->GetPane();
    facts->currentRow = fileWindow->GetCurrentIndex();
    for (int32_t row = 0; row < fileWindow->GetEntryCount(); ++row)
        if (IsMarkedState(fileWindow->GetEntryAt(row)->stateFlags)) facts->markedRows.push_back(row);
    FillCounters(fileWindow->GetCounters(), facts);
    facts->hiddenCount = fileWindow->GetHiddenCount();
    // The order matters to readers of the facts: index 0 is the plain status text, index 1 the one
    // for marked entries.
    for (bool markedLine : {false, true}) {
        AutoString text(fileWindow->StatusText(markedLine));
        facts->statusTexts.emplace_back(text->CStr());
    }
    DescribeMenuBar(*fileWindow, facts);
    AddRecursiveLines(*fileWindow, facts);
    return true;
}

}  // namespace

void InstallFileWindowProbe() { g_FileWindowProbe.describe = DescribeFileWindow; }
