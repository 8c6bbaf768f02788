/*
 * Runs the icon chooser window: it fills a row of cells with icons from a file or from the icon
 * store and hands one choice back to the caller. The two loaders, ShowStoreIcons and
 * LoadFileIcons, share icons_; storeMode_ tells whose records the list points to, so the list has
 * to be cleared before that flag changes. Clicks reach OnEvent, which selects a cell, scrolls,
 * loads another source or closes. Closing writes the caller's result first, and the destructor
 * then reads it to decide whether the name goes back too. A load that yields no icons falls back
 * to the store's icons.
 */
#include "menus/icon_chooser/icon_chooser_dialog.h"

#include <windows.h>

#include <algorithm>

#include "app/icons/icon_store.h"
#include "foundation/config/file_types.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/icon_chooser/choose_icon.h"
#include "menus/icon_chooser/file_icons.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/lists/scroll_bar.h"

namespace {

constexpr uint32_t kChooserStyle = kStyleNoMinimizeBox | kStyleHelpItem;
constexpr int32_t kChooserIcon = 9031;
constexpr int32_t kAllDesktops = -1;
constexpr int32_t kMargin = 8;
constexpr int32_t kCellGap = 4;
constexpr int32_t kCellsAcross = 10;
// A selected cell's frame reaches half the gap around the icon.
constexpr int32_t kCellFrame = kCellGap / 2;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr int32_t kFileDropArea = kChooserFileFieldId;
// A name from the chooser names menu entries and folders, whose names load
// back only up to this length.
constexpr int32_t kMaxEntryName = 64;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextFileLabel = 182;
constexpr int kTextBrowseFilter = 1646;
// The five source boxes take consecutive texts from here: box ids 4 to 8 give texts 1647 to 1651.
constexpr int kTextFirstSource = 1647;
constexpr int kTextNameLabel = 1652;
constexpr int kTextSourcesLabel = 1653;
constexpr int kTextExplorerFile = 1655;
constexpr int kTextShellLibraryFile = 1656;
constexpr int kTextDosProgramsFile = 1657;

int32_t IconSide() { return std::max(GetSystemMetrics(SM_CXICON), 16); }
int32_t CellPitch() { return IconSide() + kCellGap; }
int32_t FieldHeight() { return g_FontMetrics.controlHeight + 4; }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }
int32_t LabelWidth() {
    return std::max(TextWidth(GetText(kTextFileLabel)), TextWidth(GetText(kTextNameLabel))) + kMargin;
}
// The vertical layout is a chain: cells, scroll bar, lower part and buttons each start from the
// one above, so a changed height moves everything below it and the window height with it.
int32_t CellsTop() { return 2 * FieldHeight() + 10; }
int32_t BarTop() { return CellsTop() + IconSide() + kCellFrame + 2; }
int32_t LowerTop() { return BarTop() + HorizontalBarHeight() + kMargin; }
int32_t SourcesHeight() { return g_FontMetrics.lineHeight + 4 + 5 * CheckBoxRowHeight(); }
int32_t ButtonTop() { return LowerTop() + std::max(SourcesHeight(), IconSide()) + kMargin; }

// The cast keeps characters from 0x80 up: as a signed char they would be negative and compare
// below the blank.
bool IsNameByte(char c) { return static_cast<unsigned char>(c) >= ' '; }

// The name field's text as a menu name may hold it: no control characters,
// no blanks at either end, at most kMaxEntryName characters.
RcString EntryNameOf(const RcString& text) {
    RcString name;
    name.InitCopy(text);
    // The characters are filtered in place: on a block of its own, since
    // the caller's text shares this one.
    name.MakeUnique();
    // kept never runs ahead of i, so the copy overwrites only characters already read. What lies
    // behind kept afterwards is leftover, which Mid cuts off.
    int32_t kept = 0;
    char* characters = name.text;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        if (IsNameByte(characters[i])) characters[kept++] = characters[i];
    }
    RcString cut = name.Mid(0, kept);
    name.Release();
    TrimBlanks(cut);
    if (cut.GetLength() <= kMaxEntryName) return cut;
    RcString limited = cut.Mid(0, kMaxEntryName);
    cut.Release();
    // The cut can fall right behind a blank inside the name, so the end is trimmed a second time.
    TrimBlanks(limited);
    return limited;
}

// A typed name without a folder is looked up as it stands; a path is made
// canonical (an invalid one stays as typed, so the lookup refuses it).
RcString TypedPath(const RcString& text, WindowBase* owner) {
    // The returned text belongs to the caller. On each path the one of typed and normalized that
    // is not returned is released here.
    RcString typed;
    typed.InitCopy(text);
    TrimBlanks(typed);
    bool hasFolder = false;
    for (int32_t i = 0; i < typed.GetLength(); ++i) {
        if (typed.text[i] == '\\' || typed.text[i] == ':' || typed.text[i] == '/') hasFolder = true;
    }
    if (!hasFolder || typed.IsEmpty()) return typed;
    RcString normalized = NormalizePath(typed, 0, owner);
    if (normalized.IsEmpty()) {
        normalized.Release();
        return typed;
    }
    typed.Release();
    return normalized;
}

void ShowNoIconsMessage() { ShowSetMessage(kTextNoIconsInFile, GetText(kTextNoIconsInFile)); }
void NoIconsMessageTask(void*) { ShowNoIconsMessage(); }

// One cell of the row: it only reports clicks; the dialog draws the row.
class IconCell : public PushButton {
public:
    IconCell(int32_t x, int32_t y, int32_t side, WindowBase* owner, int32_t id)
        : PushButton(x, y, side, side, owner, id, kActionClick | kActionDoubleClick, owner->GetHelpContext()) {}
    // Left empty so that the button does not paint over the icon and frame that DrawCells puts at
    // the same place.
    void DrawState(int32_t, int32_t) override {}
};

}  // namespace

// Ten cells or 24 text lines, whichever is wider. With 32-pixel icons the pitch is 36, so ten
// cells need 4 + 360 = 364; a line height of 16 asks for 384 and wins.
int32_t IconChooserWidth() { return std::max(kCellGap + kCellsAcross * CellPitch(), 24 * g_FontMetrics.lineHeight); }
int32_t IconChooserHeight() { return ButtonTop() + ButtonHeight() + kMargin; }

// A remembered centre becomes a left or top edge by taking off half the size; without one the
// window is centred. storeMode_ starts true, so the first ClearGrid has no file records to free.
IconChooserDialog::IconChooserDialog(const IconChooserRequest& request)
    : WindowBase(request.centreX && *request.centreX != kNoChooserCentre ? *request.centreX - IconChooserWidth() / 2
                                                                          : kCentredPosition,
                 request.centreY && *request.centreY != kNoChooserCentre ? *request.centreY - IconChooserHeight() / 2
                                                                          : kCentredPosition,
                 IconChooserWidth(), IconChooserHeight(), &GetText(kTextChooserTitle), kChooserStyle, kChooserIcon,
                 request.owner ? request.owner->GetHelpContext() : kNoHelpContext, kAllDesktops),
      storeMode_(true),
      source_(kSourceStore),
      cells_(1),
      gridLeft_(0),
      firstVisible_(0),
      selected_(-1),
      result_(request.result),
      centreX_(request.centreX),
      centreY_(request.centreY),
      name_(request.name),
      creatorLock_(request.creatorLock),
      pathKind_(kPathIsFile) {
    // The list must not own its records: in store mode they are the store's, and in file mode
    // ClearGrid frees them itself.
    icons_.Init(kVectorNotOwning);
    *result_ = kChooserResultOpen;
    SetModalOwner(request.owner);
    MakeControls();
    if (request.name) {
        AutoString name(EntryNameOf(*request.name));
        SetEditTextById(kChooserNameFieldId, name);
    }
    AutoString file(TypedPath(request.file ? *request.file : SharedEmptyText(), this));
    // A current icon takes precedence over a file; with neither, the store opens at the fallback
    // icon. The file's text goes into the field before loading, so it stays there even if the load
    // fails.
    if (request.currentIcon >= 0) {
        ShowStoreIcons(request.currentIcon);
    } else if (!file->IsEmpty()) {
        SetEditTextById(kChooserFileFieldId, file);
        LoadFileIcons(file, kSourceFileField);
    } else {
        ShowStoreIcons(kFallbackIconId);
    }
    SetDefaultButton(kChooserOkId);
    FocusControlById(kChooserOkId);
}

// The pointers to the new controls are not kept; the other methods reach them by their ids. cells_
// and gridLeft_ are set here and must be known before any icons are shown.
void IconChooserDialog::MakeControls() {
    const int32_t width = IconChooserWidth();
    const int32_t labelWidth = LabelWidth();
    const int32_t fieldLeft = kMargin + labelWidth;
    const int32_t fieldWidth = width - fieldLeft - kMargin;
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, 6, GetText(kTextFileLabel), -1, kPaneWindow);
    DrawText(kMargin, FieldHeight() + 9, GetText(kTextNameLabel), -1, kPaneWindow);
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextFileLabel)}, BrowseFilter{&GetText(kTextBrowseFilter)}};
    // Enter in the file field loads the file instead of pressing OK.
    new EditField(fieldLeft, 4, fieldWidth, g_FontMetrics.controlHeight, this, kChooserFileFieldId,
                  SharedEmptyText(), GetHelpContext(), kEnterKept, &pathKind_, &browse, false);
    AddControlDropArea(kFileDropArea, kDropFile | kDropDirectory, kChooserFileFieldId);
    new EditField(fieldLeft, FieldHeight() + 7, fieldWidth, g_FontMetrics.controlHeight, this, kChooserNameFieldId,
                  SharedEmptyText(), GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);

    // The row uses whatever width there is, with at least one cell. For width 384 and pitch 36
    // that is 380 / 36 = 10 cells, a grid of 356 without the last gap, and a left edge of 14.
    cells_ = std::max<int32_t>(1, (width - kCellGap) / CellPitch());
    const int32_t gridWidth = cells_ * CellPitch() - kCellGap;
    gridLeft_ = (width - gridWidth) / 2;
    for (int32_t i = 0; i < cells_; ++i) {
        // A cell's button is a full pitch wide and starts half a gap before its icon, so
        // neighbouring buttons meet and a click between two icons still hits one.
        new IconCell(gridLeft_ + i * CellPitch() - kCellFrame, CellsTop() - kCellFrame, CellPitch(), this,
                     kChooserFirstCellId + i);
    }
    const ScrollBarSetup bar = {gridLeft_ - kCellFrame, BarTop(), gridWidth + 2 * kCellFrame, HorizontalBarHeight(),
                                this, kChooserScrollBarId, 0, cells_, 0, 0, kScrollBarArrows, GetHelpContext()};
    new ScrollBar(bar);

    const int32_t sourcesLeft = kMargin + IconSide() + 2 * kMargin;
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    DrawText(sourcesLeft, LowerTop(), GetText(kTextSourcesLabel), -1, kPaneWindow);
    // The box id is the IconSource value itself, which lets OnEvent and SetSourceBoxes use it
    // without a table.
    for (int32_t box = kSourceFileField; box <= kSourceDosPrograms; ++box) {
        const CheckBoxSetup setup = {sourcesLeft + kMargin,
                                     LowerTop() + g_FontMetrics.lineHeight + 4 +
                                         (box - kSourceFileField) * CheckBoxRowHeight(),
                                     this,
                                     box,
                                     false,
                                     &GetText(kTextFirstSource + box - kSourceFileField),
                                     GetHelpContext()};
        new CheckBox(setup);
    }
    const int32_t buttonWidth = (width - 3 * kMargin) / 3;
    new PushButton(kMargin, ButtonTop(), buttonWidth, ButtonHeight(), this, kChooserOkId, GetText(kTextOk),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, ButtonTop(), buttonWidth, ButtonHeight(), this, kChooserCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
}

// The caller's variables are filled in before its lock is released, because it may go on from then
// on; what follows in this body no longer touches them.
IconChooserDialog::~IconChooserDialog() {
    if (centreX_ || centreY_) {
        RECT frame;
        GetFrameRect(&frame);
        if (centreX_) *centreX_ = (frame.left + frame.right) / 2;
        if (centreY_) *centreY_ = (frame.top + frame.bottom) / 2;
    }
    ReleaseModalOwner();
    // Both kChooserCancelled and kChooserResultOpen are negative, so a window closed without a
    // choice leaves the caller's name as it was.
    if (*result_ >= 0 && name_ && FindControlById(kChooserNameFieldId)) {
        AutoString typed(GetEditTextById(kChooserNameFieldId));
        AutoString name(EntryNameOf(typed));
        name_->Assign(name);
    }
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
    ClearGrid();
}

// The index is not checked here; the drawing methods compare it with Count() first.
const IconRecord* IconChooserDialog::IconAt(int32_t index) const {
    return static_cast<const IconRecord*>(icons_.GetAt(index));
}

// Relies on storeMode_ still describing the records in the list. If the flag changed first, the
// store's records would be freed or a file's icons would leak.
void IconChooserDialog::ClearGrid() {
    if (storeMode_) {
        icons_.FreeArray();
    } else {
        FreeFileIcons(&icons_);
    }
    selected_ = -1;
    firstVisible_ = 0;
}

// Makes the check boxes act as one choice: the box of source_ is checked and the others are
// cleared, whichever was clicked.
void IconChooserDialog::SetSourceBoxes() {
    for (int32_t box = kSourceFileField; box <= kSourceDosPrograms; ++box) {
        if (FindControlById(box)) SetCheckById(box, box == source_ ? 1 : 0);
    }
}

void IconChooserDialog::DrawCells() {
    const int32_t side = IconSide();
    for (int32_t cell = 0; cell < cells_; ++cell) {
        const int32_t index = firstVisible_ + cell;
        const int32_t x = gridLeft_ + cell * CellPitch();
        const int32_t y = CellsTop();
        const int32_t left = x - kCellFrame, top = y - kCellFrame;
        // Right and bottom are inclusive, hence the -1. With x 14 and side 32 a cell covers 12 to
        // 47, and the next one starts at 48.
        const int32_t right = x + side + kCellFrame - 1, bottom = y + side + kCellFrame - 1;
        RemoveRecordsInside(left, top, right, bottom, kPaneWindow);
        // An index is never negative here, so a selected_ of -1 highlights nothing. Cells past the
        // last icon are still filled, which wipes what an earlier, longer list showed there.
        SetColors(kNoColour, index == selected_ ? kColourHighlight : kColourButtonFace, kPaneWindow);
        FillRect(left, top, right, bottom, kPaneWindow);
        if (index < icons_.Count()) DrawIconSized(x, y, side, side, IconAt(index), kPaneWindow);
    }
}

// Draws from selected_ and not from the visible range, so the preview stays when the selected icon
// is scrolled out of the row.
void IconChooserDialog::DrawPreview() {
    const int32_t side = IconSide();
    const int32_t x = kMargin, y = LowerTop();
    RemoveRecordsInside(x, y, x + side - 1, y + side - 1, kPaneWindow);
    SetColors(kNoColour, kColourButtonFace, kPaneWindow);
    FillRect(x, y, x + side - 1, y + side - 1, kPaneWindow);
    if (selected_ >= 0 && selected_ < icons_.Count()) DrawIconSized(x, y, side, side, IconAt(selected_), kPaneWindow);
}

// An index outside the list, as with an empty list, becomes -1, which clears the highlight and the
// preview.
void IconChooserDialog::Select(int32_t index) {
    selected_ = index >= 0 && index < icons_.Count() ? index : -1;
    DrawCells();
    DrawPreview();
}

void IconChooserDialog::ShowIconsFromIndex(int32_t index) {
    const int32_t count = icons_.Count();
    // The last page stays full: with 50 icons, 10 cells and index 45 the row starts at 40 and the
    // icon sits in the sixth cell. With fewer icons than cells the difference is negative and the
    // outer max gives 0.
    firstVisible_ = std::max(0, std::min(index, count - cells_));
    SetScrollRangeById(kChooserScrollBarId, count, cells_, 0, 0);
    SetScrollPositionById(kChooserScrollBarId, firstVisible_, 0);
    Select(index);
}

void IconChooserDialog::ShowStoreIcons(int32_t iconId) {
    source_ = kSourceStore;
    SetSourceBoxes();
    ClearGrid();
    storeMode_ = true;
    // An id the store does not have leaves this at 0, so the first icon is selected.
    int32_t noted = 0;
    // The lock and the no-switch section cover the whole walk, so that count and positions belong
    // to the same state of the store. They are left in reverse order.
    IconStoreLock().Lock();
    EnterNoSwitch();
    for (int32_t i = 0; i < StoredIconCount(); ++i) {
        IconRecord* record = StoredIconAt(i);
        icons_.Append(record);
        if (record->id == iconId) noted = i;
    }
    LeaveNoSwitch();
    IconStoreLock().Unlock();
    ShowIconsFromIndex(noted);
}

// Looks the path up, follows a shortcut to its icon file, and replaces the grid only once the file
// could be opened.
void IconChooserDialog::LoadFileIcons(const RcString& path, int32_t source) {
    AutoString found;
    if (!path.IsEmpty()) found.Reset(g_FileTypeServices.findProgramPath(path));
    if (!found->IsEmpty()) {
        AutoString iconFile(g_IconChooserNeighbours.shortcutIconFile(found));
        // Detach hands the text over to found, so iconFile does not release it as well.
        if (!iconFile->IsEmpty()) found.Reset(iconFile.Detach());
    }
    AutoString container(GetContainerPart(found->IsEmpty() ? path : found.Get()));
    if (found->IsEmpty() || container->GetLength() > 2) {
        // A box cannot run while the window is still being made.
        if (InNoSwitch()) {
            CreateTask(NoIconsMessageTask, nullptr, kTaskOrdinary);
        } else {
            ShowNoIconsMessage();
        }
        ShowStoreIcons(kFallbackIconId);
        return;
    }
    // The handle stays open until the icons are extracted. Delete sharing is not granted, so the
    // file cannot be deleted or renamed in between.
    HANDLE file = CreateFileA(found.CStr(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetTaskError(0);
        ShowStoreIcons(kFallbackIconId);
        return;
    }
    // The system sources leave both fields alone. The name is filled from the program's
    // description only while it is empty, so a name already there is kept.
    if (source == kSourceFileField) {
        SetEditTextById(kChooserFileFieldId, found);
        AutoString name(GetEditTextById(kChooserNameFieldId));
        if (name->IsEmpty()) {
            AutoString description(g_FileTypeServices.getProgramDescription(found));
            AutoString entryName(EntryNameOf(description));
            SetEditTextById(kChooserNameFieldId, entryName);
        }
    }
    source_ = source;
    SetSourceBoxes();
    // Has to come before storeMode_ turns false, since it still clears the previous source's
    // records.
    ClearGrid();
    storeMode_ = false;
    AppendFileIcons(found.CStr(), &icons_);
    CloseHandle(file);
    if (icons_.Count() > 0) {
        ShowIconsFromIndex(0);
    } else {
        ShowStoreIcons(kFallbackIconId);
    }
}

void IconChooserDialog::LoadFromField(int32_t source) {
    AutoString text(GetEditTextById(kChooserFileFieldId));
    AutoString path(TypedPath(text, this));
    LoadFileIcons(path, source);
}

void IconChooserDialog::LoadSystemFile(bool windowsDirectory, int textId, int32_t source) {
    char folder[MAX_PATH];
    const UINT length = windowsDirectory ? GetWindowsDirectoryA(folder, MAX_PATH) : GetSystemDirectoryA(folder, MAX_PATH);
    // The Windows calls return 0 on failure and the size they need when the buffer is too small,
    // so neither value is a usable length.
    if (length == 0 || length >= MAX_PATH) {
        ShowStoreIcons(kFallbackIconId);
        return;
    }
    RcString directory;
    directory.InitBuffer(folder, int32_t(length));
    AutoString path(ConcatStr(directory, GetText(textId)));
    directory.Release();
    LoadFileIcons(path, source);
}

void IconChooserDialog::TakeSelected() {
    if (selected_ < 0 || selected_ >= icons_.Count()) {
        // OK without a selected icon ends like Cancel.
        Close(kChooserCancelled);
        return;
    }
    IconRecord* record = static_cast<IconRecord*>(icons_.GetAt(selected_));
    // Taken out of the list first, so that the later ClearGrid does not free a file's record that
    // has gone to the store.
    icons_.RemoveAt(selected_);
    selected_ = -1;
    // A store record already carries the id to return. A file record's id is just its index in the
    // file, so AddIcon's answer replaces it below.
    int32_t result = record->id;
    if (!storeMode_) {
        // The store keeps the record (or an equal one it had) from here on.
        record->id = kUnnumberedIconId;
        IconStoreLock().Lock();
        result = AddIcon(record);
        IconStoreLock().Unlock();
    }
    Close(result < 0 ? kChooserCancelled : result);
}

// The result is written before Delete because the destructor reads it. The callers return
// afterwards without using a member.
void IconChooserDialog::Close(int32_t result) {
    *result_ = result;
    Delete(1);
    SetTaskError(kErrCancelled);
}

int IconChooserDialog::OnEvent(const ControlEvent& event) {
    const int32_t id = event.id;
    if (id == kChooserCancelId || id == kEventCloseRequest) {
        Close(kChooserCancelled);
        return 0;
    }
    if (id == kChooserOkId) {
        TakeSelected();
        return 0;
    }
    if (id >= kChooserFirstCellId && id < kChooserFirstCellId + cells_) {
        // Cell ids count from the left edge of the row: with firstVisible_ 40, id 13 is index 43.
        // A click on a blank cell keeps the selection.
        const int32_t index = firstVisible_ + id - kChooserFirstCellId;
        if (index >= icons_.Count()) return 0;
        Select(index);
        if (event.code == kActionDoubleClick) TakeSelected();
        return 0;
    }
    switch (id) {
    case kChooserFileFieldId:
        if (event.code != kEditEventCode) return 0;
        if (event.value == kEditEnterPressed) {
            // The field posts Enter before it releases the input loop.
            ReleaseInputLoop();
            LoadFromField(kSourceFileField);
            // Set after loading, because LoadFileIcons may itself set the task error to 0.
            SetTaskError(kErrHandled);
        } else if (event.value == kEditTextChosen) {
            LoadFromField(kSourceFileField);
        }
        return 0;
    case kChooserScrollBarId:
        if (event.code == kScrollChanging || event.code == kScrollFinal) {
            // Scrolling moves the row but not the selection, so the preview needs no redraw.
            firstVisible_ = std::max(0, std::min(event.value, icons_.Count() - cells_));
            DrawCells();
        }
        return 0;
    case kSourceFileField: LoadFromField(kSourceFileField); return 0;
    case kSourceStore: ShowStoreIcons(kChooserStoreStartIcon); return 0;
    case kSourceExplorer: LoadSystemFile(true, kTextExplorerFile, kSourceExplorer); return 0;
    case kSourceShellLibrary: LoadSystemFile(false, kTextShellLibraryFile, kSourceShellLibrary); return 0;
    case kSourceDosPrograms: LoadSystemFile(false, kTextDosProgramsFile, kSourceDosPrograms); return 0;
    default: return 0;
    }
}

void IconChooserDialog::OnDrop(DragItem* item) {
    if (!item || !item->data || item->target != kFileDropArea) return;
    if (item->kind != kDragFile && item->kind != kDragDirectory) return;
    DropIntoEditById(kChooserFileFieldId, *item);
    // A dropped directory only fills the field; a dropped file is loaded at once, without Enter.
    if (item->kind == kDragFile) LoadFileIcons(*static_cast<const RcString*>(item->data), kSourceFileField);
}
