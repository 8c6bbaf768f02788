/*
 * Shows a file window's entries as rows of columns on top of MultiSelectListBox. Entries, column
 * geometry and display settings are read from the owner at each use, so the list holds no copy
 * that could go stale. Marking takes a detour: SetMarks passes the request to the owner, while
 * OnMarksChanged writes the state into the entries, redraws them and reports back. DrawItem paints
 * a row cell by cell, with ColumnPaneX placing each column after the path shift and the scroll
 * offset.
 */
#include "windows/entrylist/entry_list_box.h"

#include <algorithm>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_base.h"
#include "windows/entrylist/entry_row_texts.h"
#include "windows/holder/drive_keys.h"

namespace {

constexpr int kTextEllipsis = 163;
constexpr int kTextDirectorySize = 504;
// The directory mode whose lists show the path column.
constexpr int32_t kDirectoryModeWithPath = 2;
// Window types whose rows may carry a path column.
constexpr int32_t kMultiDirectoryWindowType = 2;
constexpr int32_t kSearchResultWindowType = 6;
// A path-column list is at least this much wider than its columns.
constexpr int32_t kPathRowSpare = 6;
// The mark byte the list writes when it makes a range final.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;

constexpr uint8_t kMarkedState = 1;
constexpr uint8_t kUnmarkedState = 0;

static_assert(kEntryAttrReadOnly == 0x01 && kEntryAttrHidden == 0x02 && kEntryAttrSystem == 0x04 &&
                  kEntryAttrArchive == 0x20,
              "the attribute cells read these bits");

// The gap between text columns, as the column geometry counts it.
int32_t ColumnGap() { return g_FontMetrics.blankWidth; }

// The right end is exclusive: a cell at -20 with width 20 ends at 0 and counts as outside.
bool Overlaps(int32_t left, int32_t width, int32_t paneWidth) { return left < paneWidth && left + width > 0; }

}  // namespace

int32_t EntryListBox::HeaderBandHeight() { return g_FontMetrics.lineHeight + 4; }

// The base class is built before owner_ is set, so its arguments must use the owner parameter.
EntryListBox::EntryListBox(EntryListOwner* owner, const EntryListPlace& place)
    : MultiSelectListBox(place.left, place.top, place.right, place.bottom, owner->ListWindow(), kEntryListId,
                         kEntryListHelpContext),
      owner_(owner),
      gripLineX_(kColumnHidden) {
    SetHeaderHeight(HeaderBandHeight());
    Configure(ListSetup{g_IconRows.rowHeight, g_IconRows.rowGap, owner_->ListEntries().Count(), false,
                        kEntryListMouseActions, place.current, place.topItem, place.offset});
    // Registers the drop area at once instead of waiting for the first redraw.
    OnRowsRedrawn();
}

DirEntry* EntryListBox::EntryAt(int32_t item) const {
    return static_cast<DirEntry*>(owner_->ListEntries().GetAt(item));
}

void EntryListBox::OnKey(int32_t key) {
    // In an embedded pane Tab goes to the base class like other keys. Elsewhere the input loop is
    // released before the switch to another file window.
    if ((key == kKeyTab || key == kKeyShiftTab) && !owner_->IsEmbeddedPane()) {
        ReleaseInputLoop();
        owner_->CycleFileWindows(key == kKeyShiftTab);
        return;
    }
    MultiSelectListBox::OnKey(key);
}

bool EntryListBox::WantsKey(int32_t key) {
    const int32_t drive = DriveOfDriveKey(key);
    // Drive 2 tests mask bit 4. The key of an absent drive is refused here without asking the base
    // class.
    if (drive >= 0) return (owner_->PresentDriveMask() & (uint32_t(1) << drive)) != 0;
    // Enter opens the current entry and Esc closes the window: both reach
    // the window through the list, not the dialog buttons.
    if (key == kKeyEnter || key == kKeyEscape) return true;
    return ListBox::WantsKey(key);
}

bool EntryListBox::IsMarked(int32_t item) {
    const DirEntry* entry = EntryAt(item);
    return entry && IsShownMarked(entry->stateFlags);
}

// Changes no entry itself: the owner decides what the range request does.
void EntryListBox::SetMarks(int32_t first, int32_t last, bool state) {
    owner_->MarkRange(first, last, state ? kMarkRangeSet : kMarkRangeClear);
}

// The range includes last. The whole stateFlags byte is replaced, so any other state kept in it is
// lost. The entries are updated before the redraw so that the rows show the new marks.
void EntryListBox::OnMarksChanged(int32_t first, int32_t last, bool state) {
    for (int32_t item = first; item <= last; ++item) {
        if (DirEntry* entry = EntryAt(item)) entry->stateFlags = state ? kMarkedState : kUnmarkedState;
    }
    RedrawItems(first, last);
    owner_->NoteMarksSet(first, last);
}

void EntryListBox::OnRowsRedrawn() {
    WindowBase* window = GetOwner();
    // Removed first, so that repeated redraws leave one area under this id.
    window->RemoveDropArea(kEntryListDropArea);
    window->AddControlDropArea(kEntryListDropArea, kEntryListDropKinds, kEntryListId);
}

// The text is initialised even without an entry, so the caller gets a valid string in either case.
void EntryListBox::GetItem(int32_t item, ListItem* out) {
    out->icon = kEntryItemIcon;
    out->accelPosition = -1;
    const DirEntry* entry = EntryAt(item);
    if (entry) {
        out->text.InitCopy(entry->name);
    } else {
        out->text.InitCStr("");
    }
}

bool EntryListBox::ShowsPathColumnWidths() {
    const int32_t type = owner_->ListWindowType();
    return (type == kMultiDirectoryWindowType || type == kSearchResultWindowType) && owner_->ListColumns().pathShown;
}

int32_t EntryListBox::MeasureWidest() {
    // Without a path column ItemWidth gives the same width for each row, so there is nothing to
    // measure.
    if (!ShowsPathColumnWidths()) return owner_->WidestRowWidth();
    const int32_t least = owner_->ListColumns().totalWidth + ColumnGap() + g_SmallIconWidth + kPathRowSpare;
    return std::max(least, ListBox::MeasureWidest());
}

int32_t EntryListBox::ItemWidth(int32_t item) {
    const int32_t widest = owner_->WidestRowWidth();
    const DirEntry* entry = EntryAt(item);
    if (!ShowsPathColumnWidths() || !entry || !entry->owner) return widest;
    // A row is charged for the pixels its path has beyond the window's own path: 180 against 60
    // adds 120.
    const int32_t pathWidth = entry->owner->GetPathWidth(), windowPathWidth = owner_->PathPixelWidth();
    if (pathWidth == windowPathWidth) return widest;
    return owner_->ListColumns().totalWidth + (pathWidth - windowPathWidth) + ColumnGap() - g_SmallIconWidth;
}

// How far the columns right of the path move to make room for long paths: a widest row of 520 and
// columns totalling 400 give 120. It is held at 0 when the rows are narrower than the columns.
int32_t EntryListBox::PathShift() {
    return std::max(0, owner_->WidestRowWidth() - owner_->ListColumns().totalWidth);
}

// A column at 200 right of the path, with a shift of 120 and a scroll offset of 50, lands at 270.
// The result may be negative once scrolled. For a hidden column it means nothing, so callers check
// that first.
int32_t EntryListBox::ColumnPaneX(int32_t code) {
    const ColumnGeometry& g = owner_->ListColumns();
    return g.x[code] + (g.rightOfPath[code] ? PathShift() : 0) - GetOffset();
}

void EntryListBox::DrawFitted(const RcString& text, int32_t x, int32_t y, int32_t width) {
    if (text.IsEmpty() || width <= 0) return;
    WindowBase* window = GetOwner();
    if (TextWidth(text) <= width) {
        window->DrawText(x, y, text, -1, GetPane());
        return;
    }
    const RcString& ellipsis = GetText(kTextEllipsis);
    // The ellipsis takes its share first: with 50 pixels and an ellipsis of 9, the prefix gets 41.
    AutoString cut(FitTextPrefix(text, width - TextWidth(ellipsis)));
    AppendStr(cut.Get(), ellipsis);
    window->DrawText(x, y, cut, -1, GetPane());
}

void EntryListBox::DrawIcon(DirEntry* entry, int32_t x, int32_t y) {
    int32_t icon = entry->smallIconId;
    // Zero means that the entry has no icon id yet, so one is worked out from its directory. The
    // quick flag is set for container file systems and when there is no file system at all.
    if (icon == 0) {
        FileSystem* fileSystem = owner_->ListFileSystem();
        const int quick = !fileSystem || fileSystem->GetKind() >= kFsKindFirstContainer;
        AutoString directory;
        if (fileSystem) {
            AutoString full(entry->GetFullPath(fileSystem));
            // Cuts off the name and the separator before it: a full path of 13 characters with a
            // name of 5 leaves a directory of 7. The lower bound of 0 covers a path shorter than
            // that.
            const int32_t length = std::max(0, full->GetLength() - entry->name.GetLength() - 1);
            directory.Reset(full->Mid(0, length));
        }
        icon = entry->GetIconId(directory, quick, 0);
    }
    constexpr int32_t kFirstImageListIcon = -10;
    WindowBase* window = GetOwner();
    const int32_t iconY = y + (GetRowHeight() - g_SmallIconHeight) / 2;
    // Ids from -10 downwards count image list positions: -10 is image 0 and -13 is image 3. Other
    // ids except 0 are drawn by id; 0 draws nothing.
    if (icon <= kFirstImageListIcon) {
        window->DrawImageListIcon(kFirstImageListIcon - icon, x, iconY, GetPane());
    } else if (icon != 0) {
        window->DrawIconById(x, iconY, g_SmallIconWidth, g_SmallIconHeight, icon, GetPane());
    }
}

// The right parameter is where the text ends, so sizes of different lengths line up on their last
// digit.
void EntryListBox::DrawSize(const DirEntry& entry, int32_t right, int32_t y) {
    AutoString text(RcString{});
    if (entry.IsDirectory()) {
        text->InitCopy(GetText(kTextDirectorySize));
    } else {
        const EntryListDisplay display = owner_->ListDisplay();
        FileSystem* fileSystem = owner_->ListFileSystem();
        const bool fileSystemShowsPacked = fileSystem && fileSystem->ShowsPackedSizes();
        const bool compact = UsesCompactSize(display.sizesWithRatio, entry.packedSize, fileSystemShowsPacked);
        char buffer[kEntrySizeTextMax];
        const int32_t length =
            FormatEntrySizeText(entry.size, entry.packedSize, compact, display.digitGrouping, buffer);
        text->InitBuffer(buffer, length);
    }
    GetOwner()->DrawText(right - TextWidth(text), y, text, -1, GetPane());
}

void EntryListBox::DrawAttributes(const DirEntry& entry, int32_t x, int32_t width, int32_t y) {
    const int32_t cell = owner_->ListColumns().attributeCellWidth;
    // Centres the block of cells in the column without its gap: width 60, gap 6 and cells of 40 in
    // all start 7 pixels in. A column too narrow for them starts at its left edge instead of
    // reaching into its neighbour.
    int32_t cellX = x + std::max(0, (width - ColumnGap() - kAttributeCellCount * cell) / 2);
    int32_t ids[kAttributeCellCount];
    AttributeCellTextIds(entry.attributes, ids);
    for (int32_t i = 0; i < kAttributeCellCount; ++i, cellX += cell) {
        const RcString& letter = GetText(ids[i]);
        // Each letter is centred in a cell of fixed width, so the same attribute lines up from row
        // to row whatever the letter widths.
        GetOwner()->DrawText(cellX + (cell - TextWidth(letter)) / 2, y, letter, -1, GetPane());
    }
}

void EntryListBox::DrawPath(const DirEntry& entry, int32_t x, int32_t y) {
    if (!entry.owner) return;
    const FileNameString& path = entry.owner->GetPath();
    // Skips the root path and the separator after it: with a root length of 7, a path of 11
    // characters shows its last 3. An entry lying directly in the root shows nothing.
    const int32_t start = owner_->RootPathLength() + 1;
    if (path.GetLength() <= start) return;
    AutoString shown(path.Mid(start, path.GetLength() - start));
    GetOwner()->DrawText(x, y, shown, -1, GetPane());
}

void EntryListBox::DrawItem(int32_t item, int32_t y) {
    DirEntry* entry = EntryAt(item);
    if (!entry) return;
    WindowBase* window = GetOwner();
    const ColumnGeometry& g = owner_->ListColumns();
    const EntryListDisplay display = owner_->ListDisplay();
    const int32_t paneWidth = PaneWidth(), gap = ColumnGap();
    const int32_t textY = y + (GetRowHeight() - g_FontMetrics.lineHeight) / 2;
    // Set before any text is drawn, so that the whole row of an exclusively held entry appears in
    // the disabled colour.
    if (entry->inUseCount == kHeldExclusively) window->SetColors(kNoColour, kColourDisabledText, GetPane());
    window->SelectFont(kFontWindow, GetPane());

    // The hidden test must come first, as ColumnPaneX would turn the hidden marker into an
    // ordinary position.
    const auto shown = [&](int32_t code) {
        return g.x[code] != kColumnHidden && Overlaps(ColumnPaneX(code), g.width[code], paneWidth);
    };
    const EntryNameParts parts =
        SplitEntryName(entry->name.CStr(), entry->name.GetLength(), entry->IsDirectory(), display.namesWhole);
    const int32_t textInset = kListItemMargin;

    if (shown(kColumnIcon)) DrawIcon(entry, ColumnPaneX(kColumnIcon) + gap / 2, y);
    // Does not use shown(), because a name without a split-off extension may run on into the
    // extension column. Its tail can still be visible when the name column itself has been
    // scrolled out.
    if (g.x[kColumnName] != kColumnHidden) {
        int32_t room = g.width[kColumnName] - gap - textInset;
        const bool whole = parts.extensionStart == kNoExtension;
        // With a name column of 120, a gap of 6, an inset of 2 and an extension column of 40, room
        // grows from 112 to 152.
        if (whole && g.extensionFollowsName) room += g.width[kColumnExtension];
        const int32_t x = ColumnPaneX(kColumnName);
        if (Overlaps(x, room + textInset, paneWidth)) {
            AutoString name(entry->name.Mid(0, parts.nameLength));
            DrawFitted(name, x + textInset, textY, room);
        }
    }
    if (shown(kColumnExtension) && parts.extensionStart != kNoExtension) {
        AutoString extension(
            entry->name.Mid(parts.extensionStart, entry->name.GetLength() - parts.extensionStart));
        DrawFitted(extension, ColumnPaneX(kColumnExtension) + textInset, textY,
                   g.width[kColumnExtension] - gap - textInset);
    }
    if (shown(kColumnSize)) DrawSize(*entry, ColumnPaneX(kColumnSize) + g.width[kColumnSize] - gap, textY);
    if (shown(kColumnAttributes))
        DrawAttributes(*entry, ColumnPaneX(kColumnAttributes), g.width[kColumnAttributes], textY);

    const struct {
        int32_t code;
        const DateTime* time;
        bool date;
    } moments[] = {
        {kColumnCreationDate, &entry->creationTime, true},   {kColumnCreationTime, &entry->creationTime, false},
        {kColumnModificationDate, &entry->lastWriteTime, true}, {kColumnModificationTime, &entry->lastWriteTime, false},
        {kColumnAccessDate, &entry->lastAccessTime, true},   {kColumnAccessTime, &entry->lastAccessTime, false},
    };
    for (const auto& moment : moments) {
        // A time that is not set leaves its cell blank.
        if (!shown(moment.code) || !moment.time->IsSet()) continue;
        AutoString text(moment.date ? moment.time->FormatDate() : moment.time->FormatTime());
        const int32_t x = ColumnPaneX(moment.code) + (g.width[moment.code] - gap - TextWidth(text)) / 2;
        window->DrawText(x, textY, text, -1, GetPane());
    }
    // The path is drawn without an overlap test or ellipsis; the columns to its right make way
    // through PathShift.
    if (g.pathShown && display.directoryMode == kDirectoryModeWithPath)
        DrawPath(*entry, ColumnPaneX(kColumnPath) + textInset, textY);
}

void EntryListBox::OnEvent(const ControlEvent& event) {
    // Here value2 counts rows from the top visible one: with top item 10 and 15 entries, a right
    // click on row 5 lies below the last entry. Such a click goes to the window and bypasses the
    // list's own handling, which would have no entry to work on.
    if (event.id == GetId() && event.code == kRightClick && GetTopItem() + event.value2 >= GetCount()) {
        GetOwner()->DispatchEvent(event);
        return;
    }
    MultiSelectListBox::OnEvent(event);
}
