#pragma once
#include <cstdint>

#include "ui/lists/multi_select_list.h"
#include "windows/entrylist/entry_list_owner.h"
// The list in which a file window shows its entries: one row per DirEntry,
// drawn column by column after the window's column geometry, below a header
// band of column buttons and the width grips of the name and extension
// columns. Marks live in the entries' mark bytes, so every window on one
// listing shows the same marks; the window keeps their bookkeeping.
//
// Header buttons reach the window as events of ids kFirstHeaderButtonId +
// ColumnCode (a click, or a right click for the column popup); the grips'
// events (ids kNameGripId, kExtensionGripId) the window hands back to
// OnGripEvent. After the window lays its columns out again it calls
// OnLayoutChanged (the header band) and SetItemCount (the rows).
//
// A column's text starts kListItemMargin pixels into it and ends before the
// gap that closes it; the gap is the window font's blank width, which the
// window's ColumnMetrics must use too.

struct DirEntry;

constexpr int32_t kEntryListId = 1;
constexpr int32_t kEntryListHelpContext = static_cast<int32_t>(0x8DA36C7C);
constexpr int32_t kFirstHeaderButtonId = 6;
constexpr int32_t kHeaderHelpContext = static_cast<int32_t>(0x8C512901);
constexpr int32_t kNameGripId = 18;
constexpr int32_t kExtensionGripId = 19;
// The drop areas of the list and of the two grips.
constexpr int32_t kEntryListDropArea = 4;
constexpr int32_t kNameGripDropArea = 7;
constexpr int32_t kExtensionGripDropArea = 8;
constexpr uint32_t kEntryListDropKinds = 0x33;
constexpr uint32_t kGripDropKinds = 0x133;  // with the sizing cursor
// Every mouse action of a multi-select list.
constexpr uint32_t kEntryListMouseActions = 0x2FFF;
// The in-use count of an entry a running operation holds exclusively.
constexpr int32_t kHeldExclusively = -1;
// The icon GetItem gives every entry (the type-ahead search reads only the
// text).
constexpr int32_t kEntryItemIcon = 9040;

// The text id of a column's header label (ColumnCode); 0 for the icon
// column, whose header shows a bitmap. The window measures the labels for
// the columns' minimum widths.
int ColumnHeaderTextId(int32_t code);

// Where the list goes in its window (client coordinates of the rows) and the
// view the window restores.
struct EntryListPlace {
    int32_t left, top, right, bottom;
    int32_t current, topItem, offset;
};

class EntryListBox : public MultiSelectListBox {
public:
    EntryListBox(EntryListOwner* owner, const EntryListPlace& place);

    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    // A right click below the last entry goes to the window too (the shown
    // directory's context menu); the list passes on only clicks on entries.
    void OnEvent(const ControlEvent& event) override;
    void DrawItem(int32_t item, int32_t y) override;
    void GetItem(int32_t item, ListItem* out) override;
    int32_t MeasureWidest() override;
    void OnRowsRedrawn() override;
    void OnLayoutChanged() override;
    bool IsMarked(int32_t item) override;
    int32_t ItemWidth(int32_t item) override;
    void SetMarks(int32_t first, int32_t last, bool state) override;
    void OnMarksChanged(int32_t first, int32_t last, bool state) override;

    // A width grip's double click or hold, as the window received it.
    void OnGripEvent(const ControlEvent& event);
    // The widest text of the name (without its extension; a directory's
    // whole name) or extension column over all entries, in pixels.
    int32_t WidestColumnText(int32_t code);

    // The header band's height: one text line and 4 pixels.
    static int32_t HeaderBandHeight();

private:
    DirEntry* EntryAt(int32_t item) const;
    // The pixels a column right of the path column moves right by.
    int32_t PathShift();
    // A column's x in the rows' pane (after the horizontal offset).
    int32_t ColumnPaneX(int32_t code);
    bool ShowsPathColumnWidths();
    // Text in a width: cut with the ellipsis text when wider.
    void DrawFitted(const RcString& text, int32_t x, int32_t y, int32_t width);
    void DrawIcon(DirEntry* entry, int32_t x, int32_t y);
    void DrawSize(const DirEntry& entry, int32_t right, int32_t y);
    void DrawAttributes(const DirEntry& entry, int32_t x, int32_t width, int32_t y);
    void DrawPath(const DirEntry& entry, int32_t x, int32_t y);
    // The header band: its buttons, tool tips, grips and their drop areas.
    void RemoveHeaderBand();
    void MakeHeaderButton(int32_t code, int32_t spanLeft, int32_t spanRight);
    void MakeGrip(int32_t code, const GripRange& grip);
    // A grip's list x range moved with the path column and the offset.
    GripRange ShownGrip(int32_t code);
    void BeginGripDrag(int32_t code);
    void MoveGripLine(int32_t code, int32_t distance);
    void EndGripDrag(int32_t code, int32_t distance);

    EntryListOwner* owner_;
    // Client x of the grip line while a grip is held; kColumnHidden when none.
    int32_t gripLineX_;
};
