/*
 * Runs a one-line text box inside a window: the model holds text, caret, selection and scroll,
 * while the field turns keys, mouse actions and menu choices into model calls, redraws and events
 * for the owner. A path kind pointer adds an icon to the right of the frame and, unless the filter
 * forbids it, an invisible button over it whose clicks come back through OnEvent and open a
 * chooser. User edits post a change event, while the plain setters stay silent. After a chooser
 * returns, the field first asks whether its window was closed meanwhile, and touches itself only
 * if not.
 */
#include "ui/fields/edit_field.h"

#include <algorithm>
#include <cstring>

#include "foundation/config/numeric_settings.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/system/clipboard.h"
#include "foundation/text/char_tables.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_event.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCopyFailed = 1820;
constexpr int kTextPasteFailed = 1821;
constexpr int kTextCutFailed = 1822;
constexpr int kTextTipMasks = 1921;
constexpr int kTextTipDrives = 1922;
constexpr int kTextTipPath = 1923;
// The entries of the context menu, in the order of its item codes.
constexpr int kMenuEntryTexts[] = {1847, 1848, 1849, 1308, 1303, 1850};
constexpr int kTextMenuGreyed = 527;
enum MenuChoice : int32_t { kMenuUndo, kMenuCut, kMenuCopy, kMenuPaste, kMenuDelete, kMenuSelectAll };
// What each menu choice does, as the key that does it.
constexpr int32_t kMenuChoiceKeys[] = {kKeyCtrlZ, kKeyCtrlX, kKeyCtrlC, kKeyCtrlV, kKeyCtrlDelete};

constexpr int32_t kBrowseHelpContext = int32_t(0xAAD38E02u);
// Word 0 of the numeric settings: no tool tips over browse buttons.
constexpr int32_t kNoBrowseTipsBit = 0x200000;
// A browse button takes left clicks; the caller's own kinds take right
// clicks too (the other chooser).
constexpr uint32_t kBrowseChooserFlags = kActionClick;
constexpr uint32_t kBrowseOwnKindFlags = kActionClick | kAcceptsRightClick;
// The same value serves as an action in HitTest and TrackMouse and as the event code of a right
// click on the browse button in OnEvent.
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;
// Control ids with any of these bits set give their sub-controls the wide shift.
constexpr int32_t kWideIdBits = 0xF00;
constexpr int32_t kNarrowSubShift = 8;
constexpr int32_t kWideSubShift = 12;
constexpr uint32_t kFieldActions = kActionClick | kActionDoubleClick | kActionDrag | kRightClick;
// The sunken frame is two pixels; the text starts one further in.
constexpr int32_t kFrameInset = 2;
constexpr int32_t kTextInset = 3;
constexpr int32_t kPasteTabWidth = 8;

// ContextMenu calls the menu through this pointer, so a test can answer with a choice of its own;
// setting null puts the real menu back.
TextMenuFunction g_TrackMenu = TrackTextPopupMenu;

// The system's caret width: the user's setting where the system has one
// (it answers false on older systems), else a window border's width.
int32_t CaretWidth() {
    DWORD width = 0;
    if (SystemParametersInfoA(SPI_GETCARETWIDTH, 0, &width, 0) && width > 0) return static_cast<int32_t>(width);
    return GetSystemMetrics(SM_CXBORDER);
}

// Must agree with the right edge computed in the constructor, which sets aside the same icon width
// plus 2. For width 200 and 16-pixel icons, a path field gets 200 - 1 - 18 - 5 = 176 pixels for
// text, a plain one 194.
int32_t InnerWidthOf(int32_t width, const int32_t* pathKind) {
    const int32_t right = width - 1 - (pathKind ? g_SmallIconWidth + 2 : 0);
    return right - 5;
}

}  // namespace

void SetEditMenuFunctionForTesting(TextMenuFunction track) { g_TrackMenu = track ? track : TrackTextPopupMenu; }

// The flags, kMenuEntryTexts and MenuChoice share one order; a new entry has to go into each at
// the same position, or a choice runs the wrong command. A masked field greys Cut and Copy but
// keeps Delete, which does not reveal the text.
RcString EditMenuText(const EditModel& model, bool clipboardHasText, bool masked) {
    const bool canCopy = model.HasSelection() && !masked;
    const bool available[] = {model.HasUndo(),  canCopy, canCopy,
                              clipboardHasText, model.HasSelection(), !model.WholeTextSelected()};
    RcString text;
    text.InitCStr("");
    for (int entry = 0; entry < kMenuSelectAll + 1; ++entry) {
        // The greying mark is a prefix, so it has to be appended before the entry's own text.
        if (!available[entry]) AppendStr(text, GetText(kTextMenuGreyed));
        AppendStr(text, GetText(kMenuEntryTexts[entry]));
        AppendStr(text, GetText(kTextEntryEnd));
    }
    return text;
}

int32_t EditField::WindowFontMeasure::Width(const char* characters, int32_t count) const {
    HDC dc = owner_->GetDc();
    // The extent is that of the font currently selected in the DC, so the window font goes in for
    // the measurement and the previous object goes back afterwards.
    HGDIOBJ previous = SelectObject(dc, g_WindowFont);
    SIZE size = {0, 0};
    if (mask) {
        // Every shown character is the mask: one's width times the count.
        GetTextExtentPoint32A(dc, &mask, 1, &size);
        size.cx *= count;
    } else {
        GetTextExtentPoint32A(dc, characters, count, &size);
    }
    SelectObject(dc, previous);
    return size.cx;
}

// The control's own rectangle leaves out the icon, though width includes it. At x 10, width 200
// and icon width 16 the frame ends at 10 + 199 - 18 = 191; IconPlace starts the icon at 194, and
// it ends at 209, the last column of the requested width.
EditField::EditField(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
                     const RcString& text, int32_t helpContext, int32_t enterMode, int32_t* pathKind,
                     const EditBrowseTexts* browse, bool noSelect)
    : Control(x, y, x + width - 1 - (pathKind ? g_SmallIconWidth + 2 : 0), y + height - 1, id, owner, true, false,
              helpContext),
      measure_(owner),
      model_(measure_, IsWordSeparator, InnerWidthOf(width, pathKind), g_FontMetrics.blankWidth),
      browseShift_(0),
      enterMode_(enterMode),
      shownIcon_(kNoBrowseIcon),
      pathKind_(pathKind) {
    // The browse texts and either of their parts may be null; an empty text then stands in, so the
    // later comparison and the choosers get a real string.
    browseFilter_.InitCopy(browse && browse->filter.text ? *browse->filter.text : SharedEmptyText());
    browseTitle_.InitCopy(browse && browse->title.text ? *browse->title.text : SharedEmptyText());
    Setup(text, noSelect);
}

// The tool tip and the button are registered with the window under the button's id, so they have
// to be taken out here or they would outlive the field. Without an owner there is nothing to take
// them out of.
EditField::~EditField() {
    if (GetOwner() && CanBrowse()) {
        GetOwner()->RemoveToolTip(static_cast<uintptr_t>(GetBrowseButtonId()));
        GetOwner()->RemoveControlById(GetBrowseButtonId());
    }
    browseFilter_.Release();
    browseTitle_.Release();
}

void EditField::Setup(const RcString& text, bool noSelect) {
    // No icon counts as drawn, so UpdateBrowseIcon below draws even if the kind's icon was shown
    // before.
    shownIcon_ = kNoBrowseIcon;
    model_.Setup(text.CStr(), text.GetLength(), noSelect);
    UpdateBrowseIcon();
    // A filter equal to this special text leaves the path field with its icon but without a button
    // to click.
    if (pathKind_ && !browseFilter_.Equals(::GetText(kTextNoBrowseFilter))) AddBrowseButton();
    WindowBase* owner = GetOwner();
    owner->SelectFont(kFontWindow, kPaneWindow);
    const int32_t left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
    // Two nested one-pixel frames make the sunken border; together they take up kFrameInset, which
    // Redraw stays inside.
    owner->DrawTwoToneFrame(left, top, right, bottom, kColourButtonShadow, kColourButtonHighlight, kPaneWindow);
    owner->DrawTwoToneFrame(left + 1, top + 1, right - 1, bottom - 1, kColour3dDarkShadow, kColour3dLight,
                            kPaneWindow);
    Redraw(false);
}

void EditField::AddBrowseButton() {
    // An id of 0x25 has none of the wide bits and shifts by 8; 0x125 has one and shifts by 12, as
    // its third hex digit would otherwise collide with a sub-control number placed at bit 8.
    browseShift_ = (GetId() & kWideIdBits) ? kWideSubShift : kNarrowSubShift;
    const bool chooser = IsBrowseKind(pathKind_);
    int32_t x = 0, y = 0;
    IconPlace(&x, &y);
    const int32_t buttonId = GetBrowseButtonId();
    // The button draws nothing itself and lies exactly over the icon, because both take their
    // place from IconPlace. Chooser kinds get no right click, as BrowseAlternate refuses them.
    PushButton::NewInvisible(x, y, g_SmallIconWidth, g_SmallIconHeight, GetOwner(), buttonId,
                             chooser ? kBrowseChooserFlags : kBrowseOwnKindFlags, 0, kBrowseHelpContext);
    // The setting is read when the button is made, so changing it later leaves existing fields as
    // they are.
    if (g_NumericSettings[0] & kNoBrowseTipsBit) return;
    int tip = kTextTipPath;
    // Compared by address: a caller's own variable that merely holds the same number still gets
    // the path tip.
    if (pathKind_ == &BrowseKindMaskList || pathKind_ == &BrowseKindMask) tip = kTextTipMasks;
    if (pathKind_ == &BrowseKindDrives) tip = kTextTipDrives;
    GetOwner()->AddControlToolTip(static_cast<uintptr_t>(buttonId), ::GetText(tip), buttonId, kPaneWindow);
}

// Centres the icon on the frame's height. With top 10, bottom 31 and icon height 16, y is (31 + 10
// - 16 + 1) / 2 = 13, which leaves three rows free above and three below.
void EditField::IconPlace(int32_t* x, int32_t* y) const {
    *x = GetRight() + 3;
    *y = (GetBottom() + GetTop() - g_SmallIconHeight + 1) / 2;
}

void EditField::UpdateBrowseIcon() {
    if (!pathKind_) return;
    const int32_t icon = BrowseIconOf(*pathKind_);
    // Called after many edits, so an unchanged icon ends here without any drawing.
    if (icon == shownIcon_) return;
    shownIcon_ = icon;
    int32_t x = 0, y = 0;
    IconPlace(&x, &y);
    WindowBase* owner = GetOwner();
    // An icon may have transparent pixels, through which the previous one would show if the area
    // were not cleared first.
    owner->ClearArea(x, y, x + g_SmallIconWidth - 1, y + g_SmallIconHeight - 1, kPaneWindow);
    owner->DrawIconById(x, y, g_SmallIconWidth, g_SmallIconHeight, icon, kPaneWindow);
}

// Writes into the caller's variable, not a private copy. Values below kFixedIconKindLimit are left
// alone, which also keeps the three shared browse kind variables constant: a file dropped on a
// mask field changes its text but not BrowseKindMask.
void EditField::SetBrowseKind(int32_t kind) {
    if (!pathKind_ || IsFixedIconKind(*pathKind_)) return;
    *pathKind_ = kind;
    UpdateBrowseIcon();
}

// Draws the characters from up to but not including to, and moves x past them so the next piece
// joins on. An empty range leaves x where it is, so callers need not check for one.
void EditField::DrawPiece(int32_t* x, int32_t from, int32_t to, int32_t background) {
    if (to <= from) return;
    WindowBase* owner = GetOwner();
    AutoString piece(RcString{});
    if (IsMasked()) {
        piece->InitBlanks(to - from);
        // The blanks only provide a buffer of the right length; overwriting them with the mask
        // keeps the real characters out of the draw call.
        memset(piece->text, measure_.mask, size_t(to - from));
    } else {
        piece->InitBuffer(model_.Text() + from, to - from);
    }
    owner->SetColors(background, kColourWindowText, kPaneWindow);
    owner->DrawText(*x, GetTop() + kFrameInset, piece, -1, kPaneWindow);
    *x += measure_.Width(model_.Text() + from, to - from);
}

// With caretOnly the text on screen is kept and just the caret is placed again. The selection is
// marked only while the field has the focus, so both focus handlers need a full redraw.
void EditField::Redraw(bool caretOnly) {
    WindowBase* owner = GetOwner();
    const int32_t left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
    const int32_t scroll = model_.Scroll();
    if (IsFocused()) {
        owner->SetCaretShown(true);
        // CreateCaret replaces any earlier caret and starts hidden, so the drawing below cannot
        // leave traces of it; the ShowCaret at the end is needed to bring it back.
        CreateCaret(owner->GetHandle(), nullptr, CaretWidth(), g_FontMetrics.lineHeight);
    }
    if (!caretOnly) {
        const int32_t end = scroll + model_.VisibleCount();
        owner->RemoveRecordsInside(left + kFrameInset, top + kFrameInset, right - kFrameInset, bottom - kFrameInset,
                                   kPaneWindow);
        // The whole inside, also below the text's line and left of it: the
        // text's own background covers only its cells.
        owner->SetColors(kNoColour, kColourWindow, kPaneWindow);
        owner->FillRect(left + kFrameInset, top + kFrameInset, right - kFrameInset, bottom - kFrameInset, kPaneWindow);
        owner->SelectFont(kFontWindow, kPaneWindow);
        int32_t x = left + kTextInset;
        if (IsFocused() && model_.HasSelection()) {
            // Clamps the selection to the visible part, so the three pieces always cover it
            // exactly once. With scroll 5 and end 15, a selection of 2 to 8 gives an empty first
            // piece, 5 to 8 marked and 8 to 15 plain; one of 20 to 25 clamps to 15 and 15, and
            // nothing is marked.
            const int32_t start = std::max(scroll, std::min(model_.SelectionStart(), end));
            const int32_t stop = std::max(scroll, std::min(model_.SelectionEnd(), end));
            DrawPiece(&x, scroll, start, kColourWindow);
            DrawPiece(&x, start, stop, kColourMarkedBackground);
            DrawPiece(&x, stop, end, kColourWindow);
        } else {
            DrawPiece(&x, scroll, end, kColourWindow);
        }
    }
    if (IsFocused()) {
        // A caret at or left of the first visible character is put at the start of the text area.
        const int32_t before = model_.Caret() - scroll;
        SetCaretPos(left + kTextInset + (before > 0 ? measure_.Width(model_.Text() + scroll, before) : 0),
                    top + kFrameInset);
        ShowCaret(owner->GetHandle());
    }
}

void EditField::RedrawAs(EditRedraw redraw) {
    if (redraw != kRedrawNone) Redraw(redraw == kRedrawCaret);
}

// Gives the real characters even when the field shows a mask.
RcString EditField::GetText() const {
    RcString text;
    text.InitBuffer(model_.Text(), model_.Length());
    return text;
}

// Posts no event and leaves the path kind alone; callers that need either do it themselves, as
// SetFromDrop and TakeChosenText show.
void EditField::SetText(const RcString& text, bool noSelect) {
    model_.SetText(text.CStr(), text.GetLength(), noSelect);
    Redraw(false);
}

void EditField::SetTextWithCaret(const RcString& text, int32_t caret) {
    model_.SetText(text.CStr(), text.GetLength(), true);
    // The caret is clamped to the text: in four characters, 9 becomes 4 and -1 becomes 0.
    model_.MoveCaret(std::min(std::max(caret, 0), model_.Length()), false, false);
    Redraw(false);
}

// A selection is replaced by the text, the behaviour Cut uses with an empty one. No change event
// is posted.
void EditField::InsertAtCaret(const RcString& text) {
    model_.InsertText(text.CStr(), text.GetLength());
    Redraw(false);
}

// A zero character makes the measuring use the real text again. The full redraw is needed because
// both the shown characters and their widths change.
void EditField::SetMasked(char maskCharacter) {
    measure_.mask = maskCharacter;
    Redraw(false);
}

// The item's kind decides the type behind its data pointer: a list of lines for a file list, a
// single string for a file or directory. Other kinds are ignored. The text is set without a change
// event.
void EditField::SetFromDrop(const DragItem& item) {
    if (item.kind == kDragFileList) {
        AutoString joined(JoinLines(static_cast<const CountedList*>(item.data)));
        SetText(joined, false);
        SetBrowseKind(kPathIsFileList);
        return;
    }
    if (item.kind != kDragFile && item.kind != kDragDirectory) return;
    SetText(*static_cast<const RcString*>(item.data), false);
    SetBrowseKind(item.mode);
}

void EditField::Post(int32_t value, int32_t code) { GetOwner()->DispatchEvent(ControlEvent{value, 0, GetId(), code}); }

void EditField::PostChanged(int32_t code) {
    // Edited text is no longer known to name a file or a list, so the kind falls back to
    // directory, and this happens before the owner hears of the change.
    SetBrowseKind(kPathIsDirectory);
    Post(kEditTextChanged, code);
}

void EditField::HitTest(ControlHit* hit) {
    hit->part = 0;
    hit->actions = kFieldActions;
    // Without a left press, held or pending, this merely reports the possible actions; the caret
    // must not follow a mouse that just passes over.
    if (g_HeldButton != kHeldLeft && !(g_PendingInput.kind & kInputLeft)) return;
    // Turns a window position into one within the text: x 50 in a control at 20 is 50 - 20 - 3 =
    // 27 pixels from the first visible character.
    const int32_t p = model_.PositionAt(hit->x - hit->controlLeft - kTextInset);
    // Nothing would change on screen, so repeated hit tests at one spot do not flicker.
    if (p == model_.Caret() && !model_.HasSelection()) return;
    model_.MoveCaret(p, false, false);
    Redraw(false);
}

// The selection runs from the press; the hit tests of the moves that came
// before the drag was decided have moved the caret already. Every move and
// the release itself place the caret: a quick drag may bring its release as
// the first event the field sees.
void EditField::TrackDrag(ControlHit* hit) {
    const int32_t anchor = model_.PositionAt(hit->x - hit->controlLeft - kTextInset);
    for (;;) {
        InputEvent input;
        if (!PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1)) {
            // Lets other tasks run while the button is held without moving.
            YieldTask();
            continue;
        }
        // Taken before DragTo, which may alter the selection; the comparison below then redraws
        // only when the caret or an end really moved.
        const int32_t start = model_.SelectionStart(), end = model_.SelectionEnd();
        const bool moved = model_.DragTo(input.x - hit->controlLeft - kTextInset);
        // The selection is always rebuilt from the fixed anchor, so dragging back across it flips
        // the side that is selected.
        model_.SetSelection(anchor, model_.Caret());
        if (moved || start != model_.SelectionStart() || end != model_.SelectionEnd()) Redraw(false);
        if (input.kind & kInputRelease) break;
    }
    ReleaseInputLoop();
}

// The text stays; a double click only selects, so it posts nothing.
void EditField::SelectWordByDoubleClick(const ControlHit& hit) {
    ReleaseInputLoop();
    model_.SelectWordAt(model_.PositionAt(hit.x - hit.controlLeft - kTextInset));
    Redraw(false);
}

// Each branch has to end the input loop. The drag and the double click do so themselves, the
// context menu does it by way of RunMenuChoice, and a plain click needs nothing more, as HitTest
// has already placed the caret.
void EditField::TrackMouse(ControlHit* hit) {
    switch (hit->actions) {
    case kActionDrag:
        TrackDrag(hit);
        return;
    case kActionDoubleClick:
        SelectWordByDoubleClick(*hit);
        return;
    case kRightClick:
        ContextMenu();
        return;
    default:
        ReleaseInputLoop();
        return;
    }
}

// Expects a selection, which the callers check. A masked field reports success without writing, so
// Copy stays quiet instead of showing an error.
bool EditField::PutSelectionOnClipboard() {
    if (IsMasked()) return true;
    CountedList* lines = NewCountedList();
    RcString selected;
    selected.InitBuffer(model_.Text() + model_.SelectionStart(), model_.SelectionEnd() - model_.SelectionStart());
    lines->InsertAt(NewStringCopy(selected), 0);
    selected.Release();
    const bool written = WriteClipboardLines(lines, false, nullptr);
    // The list and its string copy are freed whether or not the write succeeded.
    DeleteStringList(lines);
    return written;
}

void EditField::Copy() {
    if (!model_.HasSelection()) return;
    if (!PutSelectionOnClipboard()) ShowErrorBox1(kTextCopyFailed, kTextOk);
}

void EditField::Cut() {
    // The mask has to be checked here too: PutSelectionOnClipboard answers true for a masked
    // field, and the text would be deleted without having been copied.
    if (!model_.HasSelection() || IsMasked()) return;
    // The clipboard comes first, so a failed write leaves the text in place.
    if (!PutSelectionOnClipboard()) {
        ShowErrorBox1(kTextCutFailed, kTextOk);
        return;
    }
    // Inserting nothing over the selection removes it.
    model_.InsertText("", 0);
    Redraw(false);
    PostChanged(kEditEventCode);
}

// Takes just the first clipboard line, since the field has a single one. A missing or empty list
// shows an error and changes nothing.
void EditField::Paste() {
    CountedList* lines = ReadClipboardLines(false, 0, kMaxTypedLength, kPasteTabWidth);
    if (!lines || lines->Count() == 0) {
        DeleteLineListIfAny(lines);
        ShowErrorBox1(kTextPasteFailed, kTextOk);
        return;
    }
    const auto* first = static_cast<const RcString*>(lines->GetAt(0));
    model_.InsertText(first->CStr(), first->GetLength());
    // The inserted string belongs to the list, so the list may go only after the insertion.
    DeleteStringList(lines);
    Redraw(false);
    PostChanged(kEditEventCode);
}

void EditField::ContextMenu() {
    AutoString lines(EditMenuText(model_, ClipboardHasFormat(CF_TEXT), IsMasked()));
    RunMenuChoice(g_TrackMenu(lines, false));
}

// Undo to Delete run as their keys, so menu and keyboard share one path: choice 1 becomes Ctrl+X
// and ends in Cut. Select All has no entry in the key table and is handled here; any other value,
// such as one outside the menu, just ends the input loop.
void EditField::RunMenuChoice(int32_t choice) {
    if (choice >= kMenuUndo && choice <= kMenuDelete) {
        OnKey(kMenuChoiceKeys[choice]);
        return;
    }
    ReleaseInputLoop();
    if (choice != kMenuSelectAll) return;
    model_.SelectAll();
    Redraw(false);
}

// Enter and the menu keys return before the input loop is released: Enter is passed on through
// Deliver, and the menu's choice releases the loop itself. The other keys release it first, then
// go to focus moves, clipboard or choosers, and what is left goes to the model.
void EditField::OnKey(int32_t key) {
    if (key == kKeyEnter) {
        Deliver(ControlEvent{kEditEnterPressed, 0, GetId(), kEditEventCode}, true);
        return;
    }
    if (key == kKeyApps || key == kKeyShiftF10) {
        ContextMenu();
        return;
    }
    ReleaseInputLoop();
    switch (key) {
    case kKeyTab:
    case kKeyDown:
        GetOwner()->FocusNextControl();
        return;
    case kKeyShiftTab:
    case kKeyUp:
        GetOwner()->FocusPreviousControl();
        return;
    case kKeyShiftDelete:
    case kKeyCtrlX:
        Cut();
        return;
    case kKeyShiftInsert:
    case kKeyCtrlV:
        Paste();
        return;
    case kKeyCtrlInsert:
    case kKeyCtrlC:
        Copy();
        return;
    case kKeyCtrlS:
    case kKeyCtrlEnter:
        if (CanBrowse()) Browse();
        return;
    case kKeyCtrlG:
    case kKeyAltF10:
        if (CanBrowse()) BrowseAlternate();
        return;
    default:
        break;
    }
    // Stands if the model does not set a smaller redraw.
    EditRedraw redraw = kRedrawFull;
    // A changed text is redrawn in full and announced; a mere caret or selection move redraws as
    // much as the model asked for and posts nothing.
    switch (model_.ApplyKey(key, &redraw)) {
    case kEditKeyChanged:
        Redraw(false);
        PostChanged(kEditEventCode);
        return;
    case kEditKeyMoved:
        RedrawAs(redraw);
        return;
    default:
        return;
    }
}

// Claims Enter alone, depending on the enter mode. In the unless-blank mode an empty text or one
// of spaces gives Enter up, while " a" keeps it.
bool EditField::WantsKey(int32_t key) {
    if (key != kKeyEnter) return false;
    if (enterMode_ == kEnterKept) return true;
    if (enterMode_ != kEnterKeptUnlessBlank) return false;
    for (int32_t i = 0; i < model_.Length(); ++i)
        if (model_.Text()[i] != ' ') return true;
    return false;
}

void EditField::OnGotFocus() {
    // Has to come before Redraw, which creates the caret and marks the selection only for a
    // focused field.
    SetFocused(true);
    GetOwner()->ActivateDefaultButton();
    Redraw(false);
}

void EditField::OnLostFocus() {
    // Cleared first, or the Redraw below would create the caret again right after it was
    // destroyed. The selection stays in the model and is merely no longer marked.
    SetFocused(false);
    GetOwner()->SetCaretShown(false);
    DestroyCaret();
    Redraw(false);
}

// The browse button reports its clicks with the action flag as the event code.
void EditField::OnEvent(const ControlEvent& event) {
    if (event.code == static_cast<int32_t>(kActionClick)) {
        Browse();
    } else if (event.code == static_cast<int32_t>(kRightClick)) {
        BrowseAlternate();
    }
}

// Each chooser's caller asks this first in its condition, so it also runs when the user cancelled.
bool EditField::WindowClosedDuringChooser() { return GetOwner()->AfterNestedDialog(0) != 0; }

void EditField::TakeChosenText(const RcString& text, bool post) {
    SetText(text, false);
    // The chooser was given the kind pointer and may have written a new kind through it, so only
    // the icon needs to catch up.
    UpdateBrowseIcon();
    if (post) Post(kEditTextChosen, kEditEventCode);
}

// The list the chooser hands back is freed here on each path. Picking the same masks again leaves
// text and caret untouched but still posts the event.
int EditField::BrowseMasks() {
    CountedList* masks = nullptr;
    AutoString current(GetText());
    const int chosen =
        g_UiUpcalls.chooseFileMasks(GetOwner(), current, pathKind_ == &BrowseKindMaskList, &masks);
    if (WindowClosedDuringChooser() || !chosen || !masks) {
        DeleteLineListIfAny(masks);
        return 0;
    }
    AutoString joined(JoinLines(masks));
    DeleteStringList(masks);
    if (!joined->Equals(current)) SetText(joined, false);
    Post(kEditTextChosen, kEditEventCode);
    return 1;
}

int EditField::BrowseDrives() {
    AutoString text(GetText());
    const int chosen = g_UiUpcalls.chooseDrives(GetOwner(), &text.Get(), pathKind_);
    // An empty answer counts as a cancel, so the old text stays.
    if (WindowClosedDuringChooser() || !chosen || text->IsEmpty()) return 0;
    TakeChosenText(text, true);
    return 1;
}

int EditField::BrowsePath(const RcString& start, bool post) {
    AutoString path(RcString{});
    // The chooser writes its answer into the string it gets, so it works on a separate string and
    // not on the caller's start.
    path->InitCopy(start);
    const int chosen = g_UiUpcalls.browseForPath(GetOwner(), &path.Get(), pathKind_, browseFilter_, browseTitle_);
    if (WindowClosedDuringChooser() || !chosen) return 0;
    TakeChosenText(path, post);
    return 1;
}

// Picks the chooser by the address of the kind, not its value. Returns 1 when a choice was taken
// and 0 otherwise.
int EditField::Browse() {
    if (!CanBrowse()) return 0;
    if (pathKind_ == &BrowseKindMaskList || pathKind_ == &BrowseKindMask) return BrowseMasks();
    if (pathKind_ == &BrowseKindDrives) return BrowseDrives();
    AutoString start(GetText());
    return BrowsePath(start, true);
}

int EditField::BrowseAlternate() {
    if (!CanBrowse() || IsBrowseKind(pathKind_)) return 0;
    AutoString trimmed(GetText());
    // Leading blanks would push the drive out of the first two characters: " c:\docs" has to
    // become "c:\docs" before "c:" is cut out and raised to "C:".
    TrimBlanks(trimmed.Get());
    // The drive of the text.
    AutoString start(trimmed->Mid(0, 2));
    start->ToUpper();
    // Text that does not begin with a usable drive starts the directory chooser at the default
    // drive instead.
    if (!IsValidCompositePath(start)) start.Reset(GetDefaultDriveRoot());
    const int chosen =
        g_UiUpcalls.browseForDirectory(GetOwner(), &start.Get(), pathKind_, browseFilter_, browseTitle_);
    if (WindowClosedDuringChooser() || !chosen || start->IsEmpty()) return 0;
    TakeChosenText(start, true);
    return 1;
}

// Needs only a path kind and posts no event, so the caller has to act on the returned 1 itself.
int EditField::BrowseFrom(const RcString& start) {
    if (!pathKind_) return 0;
    return BrowsePath(start, false);
}
