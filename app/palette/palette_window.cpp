/*
 * Builds the palette window, draws its two lists and routes their events. Names and icons are
 * cached per entry in the window; the lists read them from there and register a drop area for each
 * visible row that accepts drops. A new layout replaces both list controls, so their scroll state
 * is saved beforehand and given to the new ones. OnEvent passes list events to OnListEvent and
 * uses loopReleased_ to learn whether a handler has already let the input loop go on.
 * g_OpenPalette, changed inside no-switch regions, keeps the palette single.
 */
#include "app/palette/palette_window.h"

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_geometry.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

namespace {

constexpr int kTextTitle = 1571;
constexpr int kTextLeftLabel = 1572;
constexpr int kTextRightLabel = 1573;

constexpr int32_t kLeftListId = 1;
constexpr int32_t kRightListId = 2;
constexpr int32_t kCloseControl = 0;
constexpr int32_t kMargin = 6;
constexpr int32_t kLabelGap = 2;
constexpr int32_t kRowGap = 0;
// Room beside the widest row, so that its text never touches the frame.
constexpr int32_t kRowSlack = 8;

// Double clicks, right clicks and right drags post before the input loop
// goes on, so that their handlers decide when it does.
constexpr uint32_t kListActions = kActionClick | kActionDoubleClick | kRightClick | kRightDrag |
                                  ((kActionDoubleClick | kRightClick | kRightDrag) << kPostFirstShift);

CommandPaletteWindow* g_OpenPalette = nullptr;

// Gives -1 for an id that is neither list, which OnEvent ignores.
int32_t SideOfId(int32_t id) { return id == kLeftListId ? 0 : id == kRightListId ? 1 : -1; }

int32_t ListOuterHeight() {
    return ListHeightForRows(RowHeight(CommandPaletteWindow::PaletteRowHeight()), RowGap(kRowGap),
                             RowCount(kPaletteRowsPerList));
}

}  // namespace

WindowBase* OpenCommandPalette() { return g_OpenPalette; }

// The list rectangles hold the frame: two insets wider and higher than the
// rows.
PaletteList::PaletteList(CommandPaletteWindow* palette, int32_t id, int32_t firstEntry, int32_t left, int32_t top,
                         int32_t right, int32_t bottom)
    : ListBox(left, top, right, bottom, palette, id, kNoHelpContext), palette_(palette), first_(firstEntry) {}

void PaletteList::GetItem(int32_t item, ListItem* out) {
    const int32_t entry = EntryOfItem(item);
    out->icon = palette_->EntryIcon(entry);
    out->text.InitCopy(palette_->EntryName(entry));
    // The position is taken while the '&' is still there: in "E&xit" it is 1, and once the '&' is
    // removed, index 1 of "Exit" is the accelerator letter itself.
    out->accelPosition = out->text.Find(0, '&');
    out->text.RemoveAmpersands();
}

void PaletteList::OnKey(int32_t key) {
    if (key == kKeyLeft || key == kKeyRight) {
        ClearTypeAhead();
        // Sent in the form OnListEvent expects, with the key offset by kKeyEventCode and the
        // current item beside it. An empty list sends -1, which the handler drops.
        Deliver(ControlEvent{0, GetCount() ? GetCurrent() : -1, GetId(), key + kKeyEventCode}, true);
        return;
    }
    ListBox::OnKey(key);
}

bool PaletteList::WantsKey(int32_t key) { return key == kKeyEnter || ListBox::WantsKey(key); }

void PaletteList::OnLayoutChanged() { RegisterDropAreas(); }

void PaletteList::OnRowsRedrawn() { RegisterDropAreas(); }

void PaletteList::RegisterDropAreas() {
    WindowBase* owner = GetOwner();
    // All 14 ids of this list are removed first, so that rows scrolled out of view keep no area.
    // The left list uses ids 0 to 13 and the right one 14 to 27, so neither disturbs the other.
    for (int32_t entry = first_; entry < first_ + kPaletteRowsPerList; ++entry) owner->RemoveDropArea(entry);
    const int32_t pitch = GetPitch();
    // The <= takes in one row beyond the whole ones, for a row cut off by the bottom edge. With
    // top 30, bottom 100 and pitch 18, row 3 covers 84 to 101 and is cut to 100; row 4 would start
    // at 102 and ends the loop.
    for (int32_t row = 0; row <= GetVisibleRows(); ++row) {
        const int32_t item = GetTopItem() + row;
        const int32_t top = GetTop() + row * pitch;
        if (item >= GetCount() || top > GetBottom()) break;
        const int32_t entry = EntryOfItem(item);
        const uint32_t kinds = Command::AcceptedDropKinds(kPaletteOrder[entry]);
        if (kinds == 0) continue;
        const int32_t bottom = top + pitch - 1 < GetBottom() ? top + pitch - 1 : GetBottom();
        owner->AddDropArea(entry, kinds, GetLeft(), top, GetRight(), bottom);
    }
}

int32_t CommandPaletteWindow::PaletteRowHeight() {
    const int32_t content = g_FontMetrics.lineHeight > g_SmallIconHeight ? g_FontMetrics.lineHeight : g_SmallIconHeight;
    return content + 2;
}

int32_t CommandPaletteWindow::ListsTop() { return kMargin + g_FontMetrics.lineHeight + kLabelGap; }

CommandPaletteWindow::CommandPaletteWindow()
    : WindowBase(kCentredPosition, kCentredPosition, 2 * MinListWidth() + 3 * kMargin, ListsTop() + ListOuterHeight() + kMargin,
                 &GetText(kTextTitle), kStyleResizable, kIconDialog, kNoHelpContext, -1),
      lists_{nullptr, nullptr},
      states_{{0, 0, 0}, {0, 0, 0}},
      loopReleased_(false) {
    // Still inside the constructor's no-switch region: a second request
    // already finds this palette.
    g_OpenPalette = this;
    // LoadEntry assigns over the stored name, so each string gets a valid empty value first.
    for (int32_t entry = 0; entry < kPaletteEntryCount; ++entry) {
        names_[entry].InitCopy(SharedEmptyText());
        icons_[entry] = 0;
        LoadEntry(entry);
    }
    // The size given to the base class is provisional. GetPreferredSize reads the work area as the
    // upper limit and replaces it with the size wanted, now that the names are known.
    int32_t width = g_WorkArea.width, height = g_WorkArea.height;
    GetPreferredSize(&width, &height);
    Resize(width, height, kResizeKeepCentre | kResizeEvenUnchanged);
    FocusControlById(kLeftListId);
    FinishConstruction();
}

CommandPaletteWindow::~CommandPaletteWindow() {
    EnterNoSwitch();
    // The comparison keeps the destructor from clearing the pointer if it names another palette.
    if (g_OpenPalette == this) g_OpenPalette = nullptr;
    LeaveNoSwitch();
    for (RcString& name : names_) name.Release();
}

// A temporary Command supplies the kind's present defaults, so calling this again after a change
// fetches the new name and icon.
void CommandPaletteWindow::LoadEntry(int32_t entry) {
    EnterNoSwitch();
    Command command(kPaletteOrder[entry], CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                    CommandArguments{SharedEmptyText()});
    LeaveNoSwitch();
    names_[entry].Assign(command.name);
    icons_[entry] = command.iconId;
}

void CommandPaletteWindow::RefreshEntry(int32_t entry) {
    PaletteList* list = lists_[entry < kPaletteRowsPerList ? 0 : 1];
    // Between BeforeLayout and Layout there is no list; the cache is updated alone and the next
    // list reads from it.
    if (!list) {
        LoadEntry(entry);
        return;
    }
    const int32_t item = entry - list->GetFirstEntry();
    // The old width must be measured before LoadEntry replaces the name, as the list takes its
    // text from that cache.
    const int32_t oldWidth = list->ItemWidth(item);
    LoadEntry(entry);
    list->ItemChanged(item, oldWidth, false);
}

int32_t CommandPaletteWindow::WidestEntry() const {
    int32_t widest = 0;
    for (int32_t entry = 0; entry < kPaletteEntryCount; ++entry) {
        AutoString shown(RcString{});
        shown->InitCopy(names_[entry]);
        // The rows are drawn without ampersands, so they must not count in the width.
        shown->RemoveAmpersands();
        const int32_t width = TextWidth(shown);
        if (width > widest) widest = width;
    }
    return kListItemMargin + g_SmallIconWidth + g_FontMetrics.blankWidth + widest + kRowSlack;
}

// Both lists show all their rows and their widest name without a bar.
void CommandPaletteWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    // On entry width and height hold the limits, on return the smaller of limit and need. Lists
    // 150 wide need 3 * 6 + 2 * 150 = 318; a limit of 300 would give 300.
    const int32_t listWidth = WidestEntry() + 2 * kFrameInset;
    const int32_t wanted = 3 * kMargin + 2 * listWidth;
    const int32_t tall = ListsTop() + ListOuterHeight() + kMargin;
    *width = wanted < *width ? wanted : *width;
    *height = tall < *height ? tall : *height;
}

void CommandPaletteWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = 3 * kMargin + 2 * MinListWidth();
    *height = ListsTop() + ListMinHeight(RowHeight(CommandPaletteWindow::PaletteRowHeight()), RowGap(kRowGap)) + kMargin;
}

void CommandPaletteWindow::BeforeLayout() {
    for (int32_t side = 0; side < 2; ++side) {
        if (!lists_[side]) continue;
        states_[side] = {lists_[side]->GetTopItem(), lists_[side]->GetCurrent(), lists_[side]->GetOffset()};
        // Cleared so that events and refreshes arriving before Layout find no list rather than the
        // old one.
        lists_[side] = nullptr;
    }
}

void CommandPaletteWindow::Layout(int32_t width, int32_t height) {
    // For a width of 400 each list gets (400 - 18) / 2 = 191: the left one spans 6 to 196, the
    // right one 203 to 393, which leaves 6 at the right edge. An odd remainder widens that edge by
    // one.
    const int32_t listWidth = (width - 3 * kMargin) / 2;
    const int32_t top = ListsTop();
    const int32_t bottom = height - kMargin - 1;
    const int32_t lefts[2] = {kMargin, 2 * kMargin + listWidth};
    const int labels[2] = {kTextLeftLabel, kTextRightLabel};
    for (int32_t side = 0; side < 2; ++side) {
        // A list's frame leaves colours of its own behind.
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        SelectFont(kFontWindow, kPaneWindow);
        DrawText(lefts[side], kMargin, GetText(labels[side]), -1, kPaneWindow);
        auto* list = new PaletteList(this, side == 0 ? kLeftListId : kRightListId, side * kPaletteRowsPerList,
                                     lefts[side], top, lefts[side] + listWidth - 1, bottom);
        lists_[side] = list;
        const ListState& state = states_[side];
        list->SetTypeAheadMode(kTypeAheadOn);
        // Restores the current item, top item and offset saved by BeforeLayout; in the first
        // layout they are all 0.
        list->Configure(ListSetup{PaletteRowHeight(), kRowGap, kPaletteRowsPerList, false, kListActions, state.current,
                                  state.top, state.offset});
    }
}

void CommandPaletteWindow::LetInputGoOn() {
    // Releases the loop at most once per event, so nested handlers such as ShowRowPopup and
    // EditEntry can both call this.
    if (loopReleased_) return;
    loopReleased_ = true;
    ReleaseInputLoop();
}

void CommandPaletteWindow::SetHighlights(bool on) {
    for (PaletteList* list : lists_)
        if (list) list->SetCurrentHighlight(on);
}

int CommandPaletteWindow::OnEvent(const ControlEvent& event) {
    if (event.id == kEventCloseRequest || event.id == kCloseControl) {
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.id == kEventKey || event.id == kEventMousePressed) {
        // The current row is highlighted after a key press and loses its highlight after a mouse
        // press.
        SetHighlights(event.id == kEventKey);
        return 0;
    }
    const int32_t side = SideOfId(event.id);
    if (side < 0 || !lists_[side]) return 0;
    // The flag describes one event only, so it must be false before the handler runs.
    loopReleased_ = false;
    const int result = OnListEvent(lists_[side], event);
    // A handler that let the input loop go on tells the control so; what
    // the dialogs it waited for left behind is theirs.
    if (loopReleased_) SetTaskError(kErrHandled);
    loopReleased_ = false;
    return result;
}

void ShowCommandPalette(WindowBase* owner) {
    EnterNoSwitch();
    // The serial id is kept instead of a pointer, because the palette may be closed by another
    // task once the region ends; LockWindowBySerial then returns null.
    WindowSerialId id = g_OpenPalette ? g_OpenPalette->GetId() : kNoWindow;
    const bool open = id != kNoWindow;
    // Made inside the region: a request from another task in between
    // finds it.
    if (!open) id = (new CommandPaletteWindow)->GetId();
    LeaveNoSwitch();
    if (open) ActivateWindowBySerial(id, false);
    WindowBase* palette = LockWindowBySerial(id);
    if (!palette) return;
    // A new palette is moved before it is brought forward. The palette itself can be the owner,
    // and is then not moved.
    if (owner && owner != palette) palette->MoveOutOf(*owner);
    if (!open) palette->BringForward(false);
    UnlockWindowBySerial(id);
}
