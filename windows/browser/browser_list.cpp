// The browser's list of rows and its filter edit.
#include <algorithm>

#include "foundation/paths/paths.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_keys.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/directory_browser_dialog.h"
#include "windows/tree/list/path_icon.h"

namespace {

constexpr int kTextReading = 575;
// IsProgramFile's flags: programs, small programs and scripts.
constexpr int kAnyProgram = 7;

// Tells container rows from files by the name alone; the empty name of a directory row gives
// false.
bool EndsInColon(const FileNameString& name) {
    const int32_t length = name.GetLength();
    return length > 0 && name.CStr()[length - 1] == ':';
}

bool HasProgramExtension(const RcString& path) {
    AutoString extension(GetExtension(path));
    return CompareNamesNoCase(extension->CStr(), GetText(kTextCommandProgramExtension).CStr(), false) == 0;
}

// Outside a container the command program extension is tried first, then the shell's icon for the
// path. In both branches an icon id of 0 counts as none found and becomes the plain file icon.
int32_t FileIcon(const BrowserItem& item, const RcString& path) {
    if (item.inContainer) {
        // The shell knows nothing inside a container: programs and the
        // registered icons of the types.
        if (g_EntryIconServices.isProgramFile(path, kAnyProgram))
            return HasProgramExtension(path) ? kIconCommandProgram : kIconPlainFile;
        AutoString extension(GetExtension(path));
        // A name without an extension has no type to look up, so the lookup is skipped and 0 leads
        // to the plain icon.
        const int32_t typeIcon = extension->IsEmpty() ? 0 : g_EntryIconServices.fileTypeIcon(extension);
        return typeIcon != 0 ? typeIcon : kIconPlainFile;
    }
    if (HasProgramExtension(path)) return kIconCommandProgram;
    const int32_t shell = g_EntryIconServices.shellIconId(path, 0);
    return shell != 0 ? shell : kIconPlainFile;
}

// The text of a row: a directory's path below the start, a file's path
// below the start with its name; the start row shows the start path.
RcString RowText(const BrowserItem& item, const RcString& startPath) {
    RcString text;
    if (item.isDirectory) {
        text.InitCopy(item.relativePath.IsEmpty() ? startPath : item.relativePath);
        return text;
    }
    // A file directly in the start directory shows its bare name, with no leading backslash; one
    // in "a\b" shows as "a\b\c.txt".
    if (item.relativePath.IsEmpty()) {
        text.InitBuffer(item.name.CStr(), item.name.GetLength());
        return text;
    }
    text = ConcatStrCStr(item.relativePath, "\\");
    AppendCStr(text, item.name.CStr());
    return text;
}

}  // namespace

// The result is kept in the row, so later draws skip the path building and the lookups. An iconId
// of 0 means not worked out yet, so a lookup that returns 0 is repeated on the next call.
int32_t BrowserItemIcon(BrowserItem* item, const RcString& startPath) {
    if (item->iconId != 0) return item->iconId;
    AutoString path(BrowserItemPath(*item, startPath));
    if (item->isDirectory) {
        item->iconId = GetPathIconId(path, item->inContainer != 0, false);
    } else if (EndsInColon(item->name)) {
        // The container row itself is looked up as a container path, whatever its inContainer flag
        // says.
        item->iconId = GetPathIconId(path, true, false);
    } else {
        item->iconId = FileIcon(*item, path);
    }
    return item->iconId;
}

// --- the list

BrowserList::BrowserList(int32_t left, int32_t top, int32_t right, int32_t bottom, DirectoryBrowserDialog* dialog,
                         int32_t id)
    : ListBox(left, top, right, bottom, dialog, id, dialog->GetHelpContext()), dialog_(dialog) {}

void BrowserList::GetItem(int32_t item, ListItem* out) {
    out->accelPosition = -1;
    BrowserItem* row = dialog_->ShownItem(item);
    // An index without a row still has to fill out, so it gets an empty text and no icon.
    if (!row) {
        out->icon = 0;
        out->text.InitCStr("");
        return;
    }
    out->text = RowText(*row, dialog_->StartPath());
    out->icon = BrowserItemIcon(row, dialog_->StartPath());
}

int32_t BrowserList::ItemWidth(int32_t item) {
    // Measured without working out the icon: every row has one.
    BrowserItem* row = dialog_->ShownItem(item);
    if (!row) return 0;
    AutoString text(RowText(*row, dialog_->StartPath()));
    // Room for the icon is added without asking which icon it is. A text of 100 pixels, an icon of
    // 16 and a blank of 4 make 120 plus the margin.
    return kListItemMargin + TextWidth(text) + g_SmallIconWidth + g_FontMetrics.blankWidth;
}

void BrowserList::DrawRows(int32_t firstRow, int32_t lastRow) {
    // The base class draws the rows once loading is over, and also whenever the list has no pane
    // of its own (a negative number), since the notice below needs one to draw in.
    if (dialog_->IsLoaded() || GetPane() < 0) {
        ListBox::DrawRows(firstRow, lastRow);
        return;
    }
    // While the tree is read the whole pane says so.
    WindowBase* owner = GetOwner();
    const int32_t pane = GetPane();
    const int32_t width = PaneWidth();
    // The bottom edge belongs to the list, hence the 1: top 10 and bottom 109 make a height of
    // 100.
    const int32_t height = GetBottom() - GetTop() + 1;
    // The notice replaces every visible row, so their records go before the pane is erased.
    RemoveRowRecords(0, GetVisibleRows());
    owner->EraseArea(0, 0, width, height, pane, kNoColour);
    const RcString& text = GetText(kTextReading);
    owner->SetColors(kColourWindow, kColourWindowText, pane);
    owner->SelectFont(kFontWindow, pane);
    // Centred, but never starting left of or above the pane: a width of 200 and a text of 80 give
    // x 60, while a width of 50 would give -15 and is held at 0, so the start of the text stays
    // visible.
    owner->DrawText(std::max<int32_t>((width - TextWidth(text)) / 2, 0),
                    std::max<int32_t>((height - g_FontMetrics.lineHeight) / 2, 0), text, -1, pane);
}

// --- the filter edit

FilterEdit::FilterEdit(int32_t x, int32_t y, int32_t width, int32_t height, DirectoryBrowserDialog* dialog,
                       int32_t id, const RcString& text)
    : EditField(x, y, width, height, dialog, id, text, dialog->GetHelpContext(), kEnterKept, nullptr, nullptr, false),
      dialog_(dialog) {}

// Home and End count only with Ctrl; without it they fall to the default and give false.
bool BrowserList::IsMoveKey(int32_t key) {
    switch (key) {
    case kKeyUp:
    case kKeyDown:
    case kKeyCtrlHome:
    case kKeyCtrlEnd:
    case kKeyPageUp:
    case kKeyCtrlPageUp:
    case kKeyPageDown:
    case kKeyCtrlPageDown:
        return true;
    default:
        return false;
    }
}

void BrowserList::MoveToNextRowWrapping() {
    // With 5 rows, current row 4 is the last and wraps to the top, while row 2 just moves down. An
    // empty list is not taken as being at its last row and gets the plain Down key.
    const bool atLast = GetCount() > 0 && GetCurrent() >= GetCount() - 1;
    // Sent through OnKey so that the step takes the same path as a typed key.
    OnKey(atLast ? int32_t(kKeyCtrlHome) : int32_t(kKeyDown));
}
