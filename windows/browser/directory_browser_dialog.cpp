#include "windows/browser/directory_browser_dialog.h"

#include <algorithm>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/check_box.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"
#include "windows/browser/browser_filter.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/browser_modes.h"
#include "windows/browser/browser_option.h"
#include "windows/browser/browser_status.h"
#include "windows/browser/directory_tree_loader.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/items/item_commands.h"

namespace {

constexpr uint32_t kBrowserStyle =
    kStyleResizable | kStyleNoMinimizeBox | kStyleCreatedHidden | kStyleHelpItem;
constexpr int32_t kBrowserIcon = 9037;
constexpr int32_t kBrowserHelpContext = static_cast<int32_t>(0x8D789E4Au);
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextFilterLabel = 104;
constexpr int kTextMaskLabel = 314;
constexpr int kTextStartLabel = 369;
constexpr int kTextActivityOpen = 646;
constexpr int kTextActivityClose = 647;
constexpr int kTextDirectoriesOnly = 650;

constexpr int32_t kMargin = 8;
constexpr int32_t kRowGap = 4;
constexpr int32_t kListFrame = 4;
constexpr int32_t kRowSlack = 2;
constexpr int32_t kMinimumRows = 4;
constexpr int32_t kPreferredRows = 16;
// The preferred width gives the rows this many line heights beyond the
// least width.
constexpr int32_t kExtraWidthLines = 16;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr uint32_t kListActions = kActionClick | kActionDoubleClick | kRightClick | kRightDrag;
// The key that opens a directory window on the current row.
constexpr int32_t kKeyOpenWindow = 281;

int32_t BrowserRowHeight() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + kRowSlack; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t ButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }
int32_t FieldPitch() { return g_FontMetrics.controlHeight + kRowGap; }
int32_t StatusHeight() { return g_FontMetrics.lineHeight + kRowGap; }

int32_t LabelColumnWidth() {
    const int ids[] = {kTextStartLabel, kTextMaskLabel, kTextFilterLabel};
    int32_t widest = 0;
    for (int id : ids) widest = std::max(widest, TextWidth(GetText(id)));
    return widest + g_FontMetrics.blankWidth;
}

int32_t MinimumWidth() {
    return std::max(g_MinListWidth + 2 * kMargin, 2 * ButtonWidth() + 3 * kMargin + LabelColumnWidth());
}

// The rows above the list: the start path and the filter, and by mode the
// mask and the option box.
int32_t HeightAboveList(const BrowserModes& modes) {
    int32_t height = kMargin + 2 * FieldPitch();
    if (modes.maskEdit) height += FieldPitch();
    if (modes.directoriesOnlyBox) height += CheckBoxRowHeight() + kRowGap;
    return height;
}

int32_t HeightBelowList() { return kRowGap + StatusHeight() + ButtonHeight() + kMargin; }

int32_t HeightFor(const BrowserModes& modes, int32_t rows) {
    return HeightAboveList(modes) + rows * BrowserRowHeight() + kListFrame + HeightBelowList();
}

// The keys the filter edit keeps for itself: editing, the caret and the
// clipboard.
bool IsFilterEditKey(int32_t key) {
    if (key >= kFirstTypedCharacter && key <= kLastTypedCharacter) return true;
    switch (key) {
    case kKeyBackspace:
    case kKeyTab:
    case kKeyEnter:
    case kKeyAltBackspace:
    case kKeyShiftTab:
    case kKeyApps:
    case kKeyDelete:
    case kKeyShiftDelete:
    case kKeyCtrlDelete:
    case kKeyShiftInsert:
    case kKeyCtrlInsert:
    case kKeyLeft:
    case kKeyShiftLeft:
    case kKeyCtrlLeft:
    case kKeyShiftCtrlLeft:
    case kKeyRight:
    case kKeyShiftRight:
    case kKeyCtrlRight:
    case kKeyShiftCtrlRight:
    case kKeyHome:
    case kKeyShiftHome:
    case kKeyEnd:
    case kKeyShiftEnd:
    case kKeyCtrlC:
    case kKeyCtrlV:
    case kKeyCtrlX:
    case kKeyCtrlY:
    case kKeyCtrlZ:
    case kKeyShiftF10:
    case kKeyAltF10:
        return true;
    default:
        return false;
    }
}

bool HasColon(const RcString& text) { return text.Find(0, ':') >= 0; }

// Every open browser, for FindDirectoryBrowser.
SortedVector g_OpenBrowsers = {nullptr, 0, 0, kVectorNotOwning, 0, nullptr};

}  // namespace

DirectoryBrowserDialog* FindDirectoryBrowser(const WindowBase* window) {
    for (int32_t index = 0; index < g_OpenBrowsers.Count(); ++index)
        if (g_OpenBrowsers.GetAt(index) == window) return static_cast<DirectoryBrowserDialog*>(g_OpenBrowsers.GetAt(index));
    return nullptr;
}

DirectoryBrowserDialog::DirectoryBrowserDialog(const DirectoryBrowserRequest& request)
    : WindowBase(kCentredPosition, kCentredPosition, MinimumWidth(),
                 HeightFor(BrowserModesFor(*request.pathKind), kPreferredRows), &request.title, kBrowserStyle,
                 kBrowserIcon, kBrowserHelpContext, -1),
      startPath_(request.startPath),
      result_(request.result),
      pathKind_(request.pathKind) {
    // The dialog's wait yields to the input loop, which the main task runs.
    VEL_ASSERT(CurrentTask() != MainTask());
    g_OpenBrowsers.Append(this);
    DialogWait wait;
    waitLock_ = wait.GetLock();
    InitNameLists(&nameLists_);
    filterText_.InitCStr("");
    startText_.InitCopy(*startPath_);
    maskText_.InitCopy(request.maskText);
    title_.InitCopy(request.title);
    handOverLock_.Init(1);
    requestKind_ = *pathKind_;
    const BrowserModes modes = BrowserModesFor(requestKind_);
    listDirectories_ = modes.directories;
    listContainers_ = modes.containers;
    listFiles_ = modes.files;
    hasMaskEdit_ = modes.maskEdit;
    hasOptionBox_ = modes.directoriesOnlyBox;
    if (hasOptionBox_ && maskText_.IsEmpty()) directoriesOnly_ = ReadDirectoriesOnlyOption();
    allItems_.Init(0, CompareBrowserItems, kBrowserItemsByKey);
    shownItems_.Init(kVectorNotOwning, CompareBrowserItems, kBrowserItemsByPath);
    first_ = -1;
    result_->Assign(SharedEmptyText());
    SetModalOwner(request.owner);
    int32_t width = g_WorkArea.width, height = g_WorkArea.height;
    GetPreferredSize(&width, &height);
    Resize(std::max(width, MinimumWidth()), std::max(height, HeightFor(modes, kMinimumRows)),
           kResizeKeepCentre | kResizeEvenUnchanged);
    Restore();
    SetDefaultButton(kBrowserOkId);
    FocusControlById(kBrowserFilterEditId);

    // A bad mask is reported and the loader's hand-over waits: both yield,
    // so they run outside the construction's no-switch region, with the
    // window still locked until the loader holds its parameters.
    LeaveNoSwitch();
    if (listFiles_) SetBrowserMask(maskText_);
    StartFirstLoader();
    EnterNoSwitch();
    RcString* activity = NewStringCopy(GetText(kTextActivityOpen));
    AppendStr(*activity, title_);
    AppendStr(*activity, GetText(kTextActivityClose));
    // Returns once the destructor released the wait: the dialog is gone.
    wait.Wait(this, activity, request.owner);
}

void DirectoryBrowserDialog::StartFirstLoader() {
    CreateTask(DirectoryTreeLoader, this, kTaskOrdinary);
    handOverLock_.Lock();
}

DirectoryBrowserDialog::~DirectoryBrowserDialog() {
    for (int32_t index = 0; index < g_OpenBrowsers.Count(); ++index)
        if (g_OpenBrowsers.GetAt(index) == this) g_OpenBrowsers.RemoveAt(index);
    if (loaderRestart_) {
        *loaderRestart_ = true;
        loaderRestart_ = nullptr;
    }
    if (hasOptionBox_) WriteDirectoriesOnlyOption(directoriesOnly_);
    ReleaseModalOwner();
    list_ = nullptr;
    shownItems_.FreeArray();
    ClearBrowserItems(&allItems_);
    ReleaseNameLists(&nameLists_);
    filterText_.Release();
    startText_.Release();
    maskText_.Release();
    title_.Release();
    TaskLock* lock = waitLock_;
    waitLock_ = nullptr;
    ReleaseDialogWait(lock);
}

BrowserItem* DirectoryBrowserDialog::ShownItem(int32_t row) const {
    if (!loaded_ || row < 0 || row >= shownCount_) return nullptr;
    return static_cast<BrowserItem*>(shownItems_.GetAt(row));
}

// --- size and layout

void DirectoryBrowserDialog::GetPreferredSize(int32_t* width, int32_t* height) {
    const BrowserModes modes = BrowserModesFor(requestKind_);
    *width = std::min(*width, MinimumWidth() + kExtraWidthLines * g_FontMetrics.lineHeight);
    *height = std::min(*height, HeightFor(modes, kPreferredRows));
    if (!list_) return;
    const int32_t restWidth = 2 * kMargin;
    const int32_t restHeight = HeightAboveList(modes) + kListFrame + HeightBelowList();
    list_->AdjustWindowSize(width, height, restWidth, restHeight, MinimumWidth(), HeightFor(modes, kMinimumRows));
}

void DirectoryBrowserDialog::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = MinimumWidth();
    *height = HeightFor(BrowserModesFor(requestKind_), kMinimumRows);
}

RcString DirectoryBrowserDialog::EditText(int32_t id, const RcString& kept) const {
    if (FindControlById(id)) return GetEditTextById(id);
    RcString copy;
    copy.InitCopy(kept);
    return copy;
}

void DirectoryBrowserDialog::BeforeLayout() {
    RcString* kept[] = {&startText_, &maskText_, &filterText_};
    const int32_t ids[] = {kBrowserStartEditId, kBrowserMaskEditId, kBrowserFilterEditId};
    for (int32_t i = 0; i < 3; ++i) {
        if (!FindControlById(ids[i])) continue;
        kept[i]->Release();
        *kept[i] = GetEditTextById(ids[i]);
    }
    if (list_) {
        listState_[0] = list_->GetCurrent();
        listState_[1] = list_->GetTopItem();
        listState_[2] = list_->GetOffset();
        list_ = nullptr;
    }
}

void DirectoryBrowserDialog::Layout(int32_t width, int32_t height) {
    const int32_t labelWidth = LabelColumnWidth();
    const int32_t fieldLeft = kMargin + labelWidth;
    const int32_t fieldWidth = std::max<int32_t>(width - fieldLeft - kMargin, 1);
    const int32_t textDrop = (g_FontMetrics.controlHeight - g_FontMetrics.lineHeight) / 2;
    int32_t top = kMargin;
    auto label = [&](int textId) {
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        SelectFont(kFontWindow, kPaneWindow);
        DrawText(kMargin, top + textDrop, GetText(textId), -1, kPaneWindow);
    };

    label(kTextStartLabel);
    new EditField(fieldLeft, top, fieldWidth, g_FontMetrics.controlHeight, this, kBrowserStartEditId, startText_,
                  GetHelpContext(), kEnterKept, &BrowseKindDrives, nullptr, false);
    AddControlDropArea(kBrowserStartEditId, kDropDirectory, kBrowserStartEditId);
    top += FieldPitch();
    if (hasMaskEdit_) {
        label(kTextMaskLabel);
        new EditField(fieldLeft, top, fieldWidth, g_FontMetrics.controlHeight, this, kBrowserMaskEditId, maskText_,
                      GetHelpContext(), kEnterKept, &BrowseKindMask, nullptr, false);
        AddControlDropArea(kBrowserMaskEditId, kDropFile | kDropDirectory, kBrowserMaskEditId);
        top += FieldPitch();
    }
    if (hasOptionBox_) {
        const CheckBoxSetup box = {fieldLeft, top, this, kBrowserDirectoriesOnlyId, directoriesOnly_,
                                   &GetText(kTextDirectoriesOnly), GetHelpContext()};
        new CheckBox(box);
        top += CheckBoxRowHeight() + kRowGap;
    }
    label(kTextFilterLabel);
    new FilterEdit(fieldLeft, top, fieldWidth, g_FontMetrics.controlHeight, this, kBrowserFilterEditId, filterText_);
    top += FieldPitch();

    const int32_t buttonTop = height - kMargin - ButtonHeight();
    new PushButton(kMargin, buttonTop, ButtonWidth(), ButtonHeight(), this, kBrowserOkId, GetText(kTextOk),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - ButtonWidth(), buttonTop, ButtonWidth(), ButtonHeight(), this, kBrowserCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
    statusBottom_ = buttonTop - kRowGap;
    statusTop_ = statusBottom_ - StatusHeight() + 1;

    const int32_t listBottom = std::max(top + BrowserRowHeight(), statusTop_ - kRowGap - 1);
    list_ = new BrowserList(kMargin, top, width - kMargin - 1, listBottom, this, kBrowserListId);
    const int32_t count = loaded_ ? shownCount_ : 0;
    const int32_t current = count == 0 ? -1 : std::min(std::max(listState_[0], 0), count - 1);
    const ::ListSetup setup = {BrowserRowHeight(), 0, count, true, kListActions, current, listState_[1], listState_[2]};
    list_->Configure(setup);
    ShowStatusLine();
}

void DirectoryBrowserDialog::ShowStatusLine() {
    if (statusBottom_ < statusTop_) return;
    const int32_t right = GetClientWidth() - kMargin;
    RemoveRecordsInside(kMargin, statusTop_, right, statusBottom_, kPaneWindow);
    EraseArea(kMargin, statusTop_, right, statusBottom_, kPaneWindow, kNoColour);
    AutoString text(StatusText());
    if (text->IsEmpty()) return;
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, statusTop_, text, -1, kPaneWindow);
}

RcString DirectoryBrowserDialog::StatusText() const {
    if (!loaded_) {
        RcString empty;
        empty.InitCStr("");
        return empty;
    }
    return BrowserStatusText(directoryCount_, fileCount_, fileBytes_);
}

// --- the mask and the option

bool DirectoryBrowserDialog::SetBrowserMask(const RcString& text) {
    SortedVector* parts = ParsePathList(text, this, 1);
    if (!parts) return false;
    ClearStringVector(&nameLists_.include);
    for (int32_t index = 0; index < parts->Count(); ++index) nameLists_.include.Insert(parts->GetAt(index));
    parts->FreeArray();
    delete parts;
    maskText_.Assign(text);
    if (FindControlById(kBrowserMaskEditId)) SetEditTextById(kBrowserMaskEditId, text);
    if (nameLists_.include.Count() > 0 && directoriesOnly_) {
        directoriesOnly_ = false;
        if (FindControlById(kBrowserDirectoriesOnlyId)) SetCheckById(kBrowserDirectoriesOnlyId, 0);
    }
    FocusControlById(kBrowserFilterEditId);
    return true;
}

void DirectoryBrowserDialog::ToggleDirectoriesOnly(bool on) {
    directoriesOnly_ = on;
    if (on && nameLists_.include.Count() > 0) {
        ClearStringVector(&nameLists_.include);
        maskText_.Assign(SharedEmptyText());
        if (FindControlById(kBrowserMaskEditId)) SetEditTextById(kBrowserMaskEditId, SharedEmptyText());
    }
    FocusControlById(kBrowserFilterEditId);
    RestartBrowse(*startPath_);
}

// --- accepting

void DirectoryBrowserDialog::AcceptRow(int32_t row) {
    BrowserItem* item = ShownItem(row);
    if (!item) return;
    AutoString path(BrowserItemPath(*item, *startPath_));
    result_->Assign(path);
    if (ReportsChosenKind(requestKind_)) *pathKind_ = BrowserItemPathKind(*item);
    Delete(1);
    SetTaskError(kErrCancelled);
}

void DirectoryBrowserDialog::AcceptCurrentRow() {
    if (!loaded_ || shownCount_ == 0 || !list_) return;
    AcceptRow(list_->GetCurrent());
}

// --- the current row's menu, keys and drag

void DirectoryBrowserDialog::ShowCurrentRowMenu() {
    BrowserItem* item = list_ ? ShownItem(list_->GetCurrent()) : nullptr;
    if (!item) return;
    AutoString path(BrowserItemPath(*item, *startPath_));
    ShowItemContextMenu(path, BrowserItemPathKind(*item), GetId());
}

void DirectoryBrowserDialog::RunKeyOnCurrentRow(int32_t key) {
    BrowserItem* item = list_ ? ShownItem(list_->GetCurrent()) : nullptr;
    if (!item) return;
    AutoString path(BrowserItemPath(*item, *startPath_));
    const int32_t kind = BrowserItemPathKind(*item);
    if (key == kKeyOpenWindow) {
        // A file opens as a container.
        if (kind == kPathIsFile) AppendCStr(path.Get(), ":");
        RunNewCommand(kCommandShowDirectory, path, g_DefaultWindowType, SharedEmptyText());
        return;
    }
    const ItemRef ref = {path.Get(), item->isDirectory ? kItemIsDirectory : kItemIsFile, kind, &SharedEmptyText(), 0};
    DispatchItemCommand(GetId(), key, ref);
}

void DirectoryBrowserDialog::StartRowDrag(int32_t row) {
    BrowserItem* item = ShownItem(row);
    if (!item) return;
    AutoString path(BrowserItemPath(*item, *startPath_));
    const int32_t length = path->GetLength();
    if (!item->isDirectory && length > 0 && path->CStr()[length - 1] == ':') {
        // A container row drags its file.
        AutoString file(path->Mid(0, length - 1));
        g_DriveBarServices.startDrag(file, kDragFile, kPathIsFile);
        return;
    }
    if (item->isDirectory) {
        g_DriveBarServices.startDrag(path, kDragDirectory, kPathIsDirectory);
    } else {
        g_DriveBarServices.startDrag(path, kDragFile, kPathIsFile);
    }
}

void DirectoryBrowserDialog::OnFilterKey(int32_t key) {
    if (!list_) {
        ReleaseInputLoop();
        return;
    }
    if (BrowserList::IsMoveKey(key)) {
        list_->OnKey(key);
        return;
    }
    if (key == kKeyCtrlEnter) {
        list_->MoveToNextRowWrapping();
        return;
    }
    ReleaseInputLoop();
    if (loaded_) RunKeyOnCurrentRow(key);
}

// --- events

void DirectoryBrowserDialog::OnFilterEnter() {
    ReleaseInputLoop();
    AutoString text(GetEditTextById(kBrowserFilterEditId));
    if (HasColon(text)) {
        AutoString path(NormalizePath(text, kNormalizeThroughContainers, this));
        if (IsValidCompositePath(path)) {
            SetEditTextById(kBrowserFilterEditId, SharedEmptyText());
            RestartBrowse(path);
        }
    } else if (HasWildcard(text->CStr()) && listFiles_ && loaded_ && shownCount_ == 0) {
        if (SetBrowserMask(text)) {
            SetEditTextById(kBrowserFilterEditId, SharedEmptyText());
            RestartBrowse(*startPath_);
        }
    } else {
        AcceptCurrentRow();
    }
    SetTaskError(kErrHandled);
}

void DirectoryBrowserDialog::OnListEvent(const ControlEvent& event) {
    const int32_t row = list_->GetTopItem() + event.value2;
    if (event.code == kActionDoubleClick) {
        AcceptRow(row);
        return;
    }
    if (event.code == kRightClick) {
        if (!ShownItem(row)) return;
        list_->SetCurrentNoScroll(row);
        ReleaseInputLoop();
        ShowCurrentRowMenu();
        SetTaskError(kErrHandled);
        return;
    }
    if (event.code == kRightDrag) {
        StartRowDrag(row);
        SetTaskError(kErrCancelled);
        return;
    }
    if (event.code <= kKeyEventCode) return;
    const int32_t key = event.code - kKeyEventCode;
    if (key == kKeySpace || key == kKeyApps || key == kKeyShiftF10) {
        ReleaseInputLoop();
        ShowCurrentRowMenu();
        SetTaskError(kErrHandled);
        return;
    }
    // The accelerators come first; it releases the input loop either way.
    const WindowSerialId id = GetId();
    if (!HandleAcceleratorKey(key) && FindWindowBySerial(id) == this) RunKeyOnCurrentRow(key);
    SetTaskError(kErrHandled);
}

int DirectoryBrowserDialog::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kBrowserCancelId:
    case kEventCloseRequest:
        result_->Assign(SharedEmptyText());
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    case kBrowserOkId:
        AcceptCurrentRow();
        return 0;
    case kBrowserStartEditId: {
        if (event.code != kEditEventCode) return 0;
        if (event.value != kEditEnterPressed && event.value != kEditTextChosen) return 0;
        const bool enter = event.value == kEditEnterPressed;
        if (enter) ReleaseInputLoop();
        AutoString text(GetEditTextById(kBrowserStartEditId));
        AutoString path(NormalizePath(text, kNormalizeThroughContainers, this));
        if (IsValidCompositePath(path)) RestartBrowse(path);
        if (enter) SetTaskError(kErrHandled);
        return 0;
    }
    case kBrowserMaskEditId: {
        if (event.code != kEditEventCode) return 0;
        if (event.value != kEditEnterPressed && event.value != kEditTextChosen) return 0;
        const bool enter = event.value == kEditEnterPressed;
        if (enter) ReleaseInputLoop();
        AutoString text(GetEditTextById(kBrowserMaskEditId));
        if (SetBrowserMask(text)) RestartBrowse(*startPath_);
        if (enter) SetTaskError(kErrHandled);
        return 0;
    }
    case kBrowserDirectoriesOnlyId:
        ToggleDirectoriesOnly(event.code != 0);
        return 0;
    case kBrowserFilterEditId:
        if (event.code != kEditEventCode) return 0;
        if (event.value == kEditTextChanged) {
            if (loaded_) ApplyFilter();
        } else if (event.value == kEditEnterPressed) {
            OnFilterEnter();
        }
        return 0;
    case kBrowserListId:
        if (list_) OnListEvent(event);
        return 0;
    default:
        return 0;
    }
}

void DirectoryBrowserDialog::OnDrop(DragItem* item) {
    if (!item || !item->data || (item->kind != kDragFile && item->kind != kDragDirectory)) return;
    const RcString& dropped = *static_cast<const RcString*>(item->data);
    if (item->target == kBrowserStartEditId) {
        DropIntoEditById(kBrowserStartEditId, *item);
        RestartBrowse(dropped);
        return;
    }
    if (item->target == kBrowserMaskEditId && FindControlById(kBrowserMaskEditId)) {
        AutoString inner(GetInnerPart(dropped));
        AutoString name(GetNamePart(inner));
        SetEditTextById(kBrowserMaskEditId, name);
    }
}

void FilterEdit::OnKey(int32_t key) {
    if (IsFilterEditKey(key)) {
        EditField::OnKey(key);
        return;
    }
    dialog_->OnFilterKey(key);
}
