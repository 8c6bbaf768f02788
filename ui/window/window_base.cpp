/*
 * Carries a program window from construction through layouts to deletion. The constructor fills
 * the fields, works out styles and position, creates the system window and links the object into
 * the window list; it returns with the lock and the no-switch state held, which FinishConstruction
 * gives back. Resize clears controls, panes and drawing records, places the frame, stores the
 * client size and calls Layout, while Relayout does this at the present size. Delete waits for
 * other lock holders before the destructor tears things down. A system window may be missing, so a
 * null handle_ is a state the methods must expect.
 */
#include "ui/window/window_base.h"

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/controls/control.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/menus/settings_menu.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_arrangement.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextEmpty = 0;
// Between the drive and the last component of a shortened directory title.
constexpr int kTextShortTitleGap = 1946;
// Windows uses the low four bits of a system menu command itself; they are zero in 128, which also
// lies below the system's own commands from 0xF000 up.
constexpr int kSystemMenuHelpId = 128;
constexpr int kInitialBackground = kColourButtonFace;
constexpr int kInitialForeground = kColourWindowText;

bool IsResizable(uint32_t style) { return (style & kStyleResizable) != 0; }

// WS_VISIBLE is left out, so the window appears only through the ShowWindow call that ends
// CreateSystemWindow.
DWORD SystemWindowStyle(uint32_t style) {
    DWORD windowStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION;
    if (!(style & kStyleNoMinimizeBox)) windowStyle |= WS_MINIMIZEBOX;
    if (!(style & kStyleNoSystemMenu)) windowStyle |= WS_SYSMENU;
    if (IsResizable(style)) windowStyle |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return windowStyle;
}

// After keyboard input the cursor may be far from the user's attention, so the centre of the
// active window serves: a frame from 100 to 500 gives 300. Without a normally shown program window
// the cursor decides after all.
POINT PlacementAnchor() {
    POINT anchor;
    HWND active = GetActiveWindow();
    WindowBase* activeWindow = active ? FindWindowObject(active) : nullptr;
    if (LastInputWasKeyboard && activeWindow && activeWindow->GetShowState() == kShowNormal) {
        RECT frame;
        GetWindowRect(active, &frame);
        anchor.x = (frame.left + frame.right) / 2;
        anchor.y = (frame.top + frame.bottom) / 2;
        return anchor;
    }
    GetCursorPos(&anchor);
    return anchor;
}

// The upper bound first, so that a frame larger than the area starts at its
// near edge.
int32_t ClampInto(int32_t value, int32_t start, int32_t length, int32_t size) {
    // With start 0 and length 1000, a frame of 300 at 900 moves to 700. A frame of 1200 would get
    // -200, which the second test raises to 0.
    if (value > start + length - size) value = start + length - size;
    if (value < start) value = start;
    return value;
}

void TrimSystemMenu(HWND handle, uint32_t style) {
    // FALSE yields this window's own copy of the menu, so the deletions do not touch other
    // windows; the destructor resets it with TRUE.
    HMENU menu = GetSystemMenu(handle, FALSE);
    if (!menu) return;
    // By command: Wine's system menu carries an item of its own.
    if (style & kStyleNoMinimizeBox) DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
    if (!IsResizable(style)) {
        DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
        // Restore goes only when the window can be neither minimised nor maximised, as there is
        // then no state to return from.
        if (style & kStyleNoMinimizeBox) DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    }
    if (style & (kStyleHelpItem | kStyleMainProgram)) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    if (style & kStyleHelpItem) AppendMenuA(menu, MF_STRING, kSystemMenuHelpId, "&Help");
    if (style & kStyleMainProgram) AppendSettingsMenuItems(menu, kModeMenuSlotProgramWindows, 0);
}

}  // namespace

WindowBase::WindowBase(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight, const RcString* title,
                       uint32_t style, int32_t iconId, int32_t helpContext, int32_t desktop) {
    link_ = {nullptr, nullptr, this};
    lock_.Init(0);
    displayList_.Init();
    title_.InitCopy(SharedEmptyText());
    shortTitle_.InitCopy(SharedEmptyText());
    setTitle_.InitCopy(SharedEmptyText());
    optionsSection_.InitCopy(SharedEmptyText());
    optionsPrefix_.InitCopy(SharedEmptyText());
    optionsSaved_ = false;
    contextHelp_ = false;
    // The lock and the no-switch state outlast the constructor, so that derived constructors can
    // finish before another task gets at the window. FinishConstruction must follow and releases
    // them in reverse order.
    lock_.Lock();
    EnterNoSwitch();

    for (SubWindow*& slot : subWindows_) slot = nullptr;
    desktop_ = desktop < 0 || desktop >= kDesktopCount ? g_CurrentDesktop : desktop;
    handle_ = nullptr;
    dc_ = nullptr;
    modalChild_ = modalOwner_ = nullptr;
    caret_ = false;
    menuBarWidth_ = 0;
    menuDefinition_ = nullptr;
    changeBits_ = 0;
    zoomRect_ = {0, 0, 0, 0};
    dockedRect_ = {0, 0, 0, 0};
    internalResize_ = false;
    sizeTaskPending_ = false;
    pendingSize_ = 0;
    layoutPending_ = false;
    expectedSizes_ = 0;
    clickedInto_ = false;
    defaultButton_ = -1;
    focusFrame_ = {-1, 0, 0, 0};
    commandKind_ = -1;
    movable_ = true;
    controls_ = nullptr;
    controlCount_ = 0;
    controlCapacity_ = 0;
    focusControl_ = nullptr;
    tabStrip_ = nullptr;
    dropAreas_.Init();
    toolTips_.Init();
    background_ = kInitialBackground;
    foreground_ = kInitialForeground;
    font_ = kFontWindow;
    iconId_ = iconId;
    helpContext_ = helpContext;

    // Hidden wins when a style asks for both hidden and minimised creation.
    showState_ = style & kStyleCreatedHidden      ? kShowHidden
                 : style & kStyleCreatedMinimized ? kShowMinimized
                                                  : kShowNormal;
    style_ = style;
    // SetTitle reads style_ and showState_, so both are set before it. With handle_ still null it
    // only stores the texts, which CreateSystemWindow then uses; the empty short title makes it
    // derive one.
    SetTitle(title ? *title : SharedEmptyText(), GetText(kTextEmpty));

    serialId_ = g_NextWindowSerial++;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;

    const DWORD windowStyle = SystemWindowStyle(style);
    DWORD extendedStyle = helpContext != kNoHelpContext ? WS_EX_CONTEXTHELP : 0;
    if (WantsTaskbarButton(style, (style & kStyleCreatedMinimized) != 0)) extendedStyle |= WS_EX_APPWINDOW;
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, windowStyle, (style & kStyleMenuBar) != 0, extendedStyle);
    // The adjusted rectangle starts at negative coordinates: with borders of 4 a client width of
    // 300 runs from -4 to 304, a frame of 308.
    const int32_t frameWidth = frame.right - frame.left;
    const int32_t frameHeight = frame.bottom - frame.top;
    ComputePosition(&x, &y, frameWidth, frameHeight);
    CreateSystemWindow(x, y, frameWidth, frameHeight, windowStyle, extendedStyle);
    LinkWindow(this);
}

void WindowBase::AdoptSystemWindow(HWND handle, HDC dc) {
    // The drop target moves with the window to its new system window.
    g_UiUpcalls.revokeDropTarget(this);
    // The handle changes between the two upcalls, so that the revoking one still finds the old
    // system window in the object.
    handle_ = handle, dc_ = dc;
    g_UiUpcalls.registerDropTarget(this);
}

void WindowBase::FinishConstruction() {
    LeaveNoSwitch();
    lock_.Unlock();
}

// Each axis is centred on its own, and explicit coordinates are clamped into the work area as
// well. The result is kept in normalRect_, whose last two values are width and height rather than
// right and bottom.
void WindowBase::ComputePosition(int32_t* x, int32_t* y, int32_t frameWidth, int32_t frameHeight) {
    EnterNoSwitch();
    const bool centreX = *x == kCentredPosition;
    const bool centreY = *y == kCentredPosition;
    if (centreX || centreY) {
        const POINT anchor = PlacementAnchor();
        if (centreX) *x = anchor.x - frameWidth / 2;
        if (centreY) *y = anchor.y - frameHeight / 2;
    }
    *x = ClampInto(*x, g_WorkArea.left, g_WorkArea.width, frameWidth);
    *y = ClampInto(*y, g_WorkArea.top, g_WorkArea.height, frameHeight);
    // PlaceFrame later pulls only windows centred on both axes back into the work area.
    centred_ = centreX && centreY;
    normalRect_ = {*x, *y, frameWidth, frameHeight};
    LeaveNoSwitch();
}

void WindowBase::CreateSystemWindow(int32_t x, int32_t y, int32_t frameWidth, int32_t frameHeight,
                                    DWORD windowStyle, DWORD extendedStyle) {
    // Set only for the duration of CreateWindowExA, whose first messages arrive while handle_ is
    // still null.
    g_WindowUnderConstruction = this;
    const RcString& text = showState_ == kShowMinimized ? shortTitle_ : title_;
    HWND handle = CreateWindowExA(extendedStyle, ChildWindowClassName(), text.CStr(), windowStyle, x, y, frameWidth,
                                  frameHeight, g_MainWindow, nullptr, GetModuleHandleA(nullptr), this);
    g_WindowUnderConstruction = nullptr;
    // The object lives on without a system window; the constructor still links it into the list.
    if (!handle) return;
    handle_ = handle;
    g_UiUpcalls.registerDropTarget(this);
    if (helpContext_ != kNoHelpContext) SetWindowContextHelpId(handle, 1);
    TrimSystemMenu(handle, style_);

    HDC dc = GetDC(handle);
    if (!dc) return;
    // SelectObject returns null on failure. The device context is then given back, so that dc_ is
    // either null or has the window font selected.
    if (!g_WindowFont || !SelectObject(dc, g_WindowFont)) {
        ReleaseDC(handle, dc);
        return;
    }
    dc_ = dc;
    SetIconId(iconId_);
    font_ = kFontWindow;
    const bool onThisDesktop = desktop_ == g_CurrentDesktop || (style_ & kStyleAllDesktops);
    if (g_ProgramShown && g_UiUpcalls.mainMenuWindowShown() && onThisDesktop) {
        ShowWindow(handle, showState_ == kShowHidden      ? SW_HIDE
                           : showState_ == kShowMinimized ? SW_SHOWMINNOACTIVE
                                                          : SW_SHOW);
        return;
    }
    // Windows of a single desktop and the main program window are entered in the hidden-window
    // list with their desktop; other all-desktop windows are hidden without an entry.
    const bool everywhere = (style_ & kStyleAllDesktops) && !(style_ & kStyleMainProgram);
    if (!everywhere) AppendHiddenWindow(desktop_, handle, this);
    ShowWindow(handle, SW_HIDE);
}

WindowBase::~WindowBase() {
    // Freeing passes switch points, where a task waiting with work for this
    // window would otherwise find it half destroyed and call its handlers.
    UnlinkWindow(this);
    // A modal relation ends with either side: the other side's pointer is
    // cleared, so that a dialog closing after its owner went (another task
    // may delete an owner, which its dialog leaves unlocked) reads nothing
    // of it, and an owner never waits on a child that is gone.
    EnterNoSwitch();
    // The back pointer is compared first, since the other window may by now be in a modal relation
    // with someone else.
    if (modalChild_ && modalChild_->modalOwner_ == this) modalChild_->modalOwner_ = nullptr;
    if (modalOwner_ && modalOwner_->modalChild_ == this) modalOwner_->modalChild_ = nullptr;
    modalChild_ = modalOwner_ = nullptr;
    LeaveNoSwitch();
    FreeDropAreas();
    RemoveAllToolTips();
    DeleteControls();
    if (handle_ && GetCapture() == handle_) ReleaseCapture();
    displayList_.FreeAll();
    DestroySubWindows();
    DropMenuBar();
    // The order matters: the drop target and the device context go while the window exists, and
    // the menu items' data is freed before GetSystemMenu with TRUE throws the changed menu away.
    if (handle_) {
        g_UiUpcalls.revokeDropTarget(this);
        if (dc_) ReleaseDC(handle_, dc_);
        g_UiUpcalls.freeMenuItemData(GetSystemMenu(handle_, FALSE));
        GetSystemMenu(handle_, TRUE);
        // The procedure must not find this object once the destructor ran.
        SetWindowLongPtrA(handle_, 0, 0);
        DestroyWindow(handle_);
    }
    dc_ = nullptr;
    handle_ = nullptr;
    title_.Release();
    shortTitle_.Release();
    setTitle_.Release();
    optionsSection_.Release();
    optionsPrefix_.Release();
}

void WindowBase::Delete(int flags) {
    // A task amid a handler holds the lock and its pointer across switch
    // points: it finishes first, and may destroy the window itself.
    const WindowSerialId id = serialId_;
    // The id was read before the first yield, because the object may be gone after it. Looking the
    // id up and comparing pointers touches nothing of a deleted window.
    while (lock_.IsHeldByOther()) {
        YieldWaiting();
        if (FindWindowBySerial(id) != this) return;
    }
    // Before the derived destructors, which may pass switch points too.
    UnlinkWindow(this);
    // Bit 0 also frees the memory; without it only the destructors run and the storage stays with
    // the caller.
    if (flags & 1)
        delete this;
    else
        this->~WindowBase();
}

// There are no options to read at this level, but a config lock the caller reports as held is
// released here all the same.
int WindowBase::LoadOptions(const RcString&, int configLocked) {
    if (configLocked) UnlockConfig();
    return 1;
}

// Keeps three texts: the title as given, the full one for the frame, and a short one for the
// minimised state. Ampersands are removed unless the style marks a path title, where they can be
// part of a file name.
void WindowBase::SetTitle(const RcString& title, const RcString& shortTitle) {
    EnterNoSwitch();
    setTitle_.Assign(title);
    AutoString full(RcString{});
    full.Get().InitCopy(title);
    if (!(style_ & kStylePathTitle)) full->RemoveAmpersands();

    AutoString brief(RcString{});
    brief.Get().InitCopy(shortTitle);
    if (shortTitle.IsEmpty()) {
        if ((style_ & kStylePathTitle) && !title.Equals(GetText(kTextNoPathTitle))) {
            AutoString path(ExtractPathFromTitle(title));
            AutoString dir(GetDirPart(path));
            if (style_ & kStyleDirectoryPath) {
                if (dir->GetLength() > 2) {
                    // For C:/work/src the short title is the drive C: followed by the gap text and
                    // the last component; a path with hardly any directory part is kept whole.
                    brief.Reset(path->Mid(0, 2));
                    AppendStr(brief.Get(), GetText(kTextShortTitleGap));
                    AppendOwned(brief.Get(), GetNamePart(path));
                } else {
                    brief.Reset(path.Detach());
                }
            } else {
                brief.Reset(GetNamePart(path));
            }
        } else {
            brief.Get().Assign(full);
        }
    } else if (!(style_ & kStylePathTitle)) {
        brief->RemoveAmpersands();
    }

    // The comparison needs the previous texts, so title_ and shortTitle_ are replaced only
    // afterwards. An unchanged text is not set again, which spares a redraw of the caption.
    if (handle_) {
        const RcString& shown = showState_ == kShowMinimized ? brief.Get() : full.Get();
        const RcString& stored = showState_ == kShowMinimized ? shortTitle_ : title_;
        if (!shown.Equals(stored)) SetWindowTextA(handle_, shown.CStr());
    }
    title_.Assign(full);
    shortTitle_.Assign(brief);
    LeaveNoSwitch();
}

// Returns the title as it was passed to SetTitle, ampersands included, in a copy the caller owns.
RcString WindowBase::GetTitleText() const {
    RcString copy;
    copy.InitCopy(setTitle_);
    return copy;
}

// Strips the decorations around a path. From "[2] C:/a.txt <3>" the part from the first '<' goes,
// then the leading part up to the first ']', and TrimPathText gets what remains. A bracketed
// suffix is cut only if the title contains a slash.
RcString ExtractPathFromTitle(const RcString& title) {
    RcString path;
    path.InitCopy(title);
    const int32_t length = path.GetLength();
    if (length > 0 && path.text[length - 1] == '>') {
        const int32_t open = path.Find(0, '<');
        if (open >= 0) path.Assign(AutoString(path.Mid(0, open)));
    } else if (length > 0 && path.text[length - 1] == ']' && path.Find(0, '/') >= 0) {
        int32_t open = -1;
        // Searching backwards finds the last '[', so brackets within the path survive: "a[1]/b
        // [x]" loses only "[x]".
        for (int32_t i = length - 1; i >= 0; --i)
            if (path.text[i] == '[') {
                open = i;
                break;
            }
        if (open >= 0) path.Assign(AutoString(path.Mid(0, open)));
    }
    if (path.GetLength() > 0 && path.text[0] == '[') {
        const int32_t close = path.Find(0, ']');
        if (close >= 0) path.Assign(AutoString(path.Mid(close + 1, path.GetLength())));
    }
    TrimPathText(path);
    return path;
}

RcString TitlePathOf(const WindowBase& window, bool* isDirectory) {
    RcString path = ExtractPathFromTitle(window.GetTitle());
    *isDirectory = (window.GetStyle() & kStyleDirectoryPath) != 0;
    const int32_t length = path.GetLength();
    // A directory title such as "C:/lib/pack:" loses its colon and is reported as no directory,
    // while a bare "C:" is too short for this and stays one.
    if (*isDirectory && length > 2 && path.text[length - 1] == ':') {
        path.Assign(AutoString(path.Mid(0, length - 1)));
        *isDirectory = false;
    }
    return path;
}

void WindowBase::SetIconId(int32_t iconId) {
    // The id is stored even without a system window; CreateSystemWindow calls this again with it
    // once the handle exists.
    iconId_ = iconId;
    const IconRecord* icon = g_UiUpcalls.findIcon(iconId);
    if (!icon) icon = g_UiUpcalls.findIcon(kIconDialog);
    if (!handle_) return;
    HICON big = icon ? g_UiUpcalls.bigIconOf(icon) : nullptr;
    if (big) SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    HICON small = icon ? g_UiUpcalls.smallIconOf(icon) : nullptr;
    constexpr int kLargestCaptionForSmallIcon = 24;
    if (small && GetSystemMetrics(SM_CYCAPTION) < kLargestCaptionForSmallIcon)
        SendMessageA(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// The caller must hold the owner's lock, which is given up here so that other tasks can use the
// owner while its dialog is open. ReleaseModalOwner takes it again.
void WindowBase::SetModalOwner(WindowBase* owner) {
    if (!owner) return;
    EnterNoSwitch();
    modalOwner_ = owner;
    owner->modalChild_ = this;
    owner->lock_.Unlock();
    LeaveNoSwitch();
}

void WindowBase::ReleaseModalOwner() {
    if (!modalOwner_) return;
    // A pending task error is set aside, so that the work here starts without one, and put back at
    // the end.
    const int32_t savedError = TakeTaskError(1);
    const WindowSerialId ownerId = modalOwner_->GetId();
    // The owner may be deleted while its lock is awaited, so it is looked up by serial id and
    // every use below allows for null.
    WindowBase* owner = LockWindowBySerial(ownerId);
    EnterNoSwitch();
    if (owner) owner->modalChild_ = nullptr;
    modalOwner_ = nullptr;
    LeaveNoSwitch();
    // Activation passes to the owner only if this window still has it; a user who has moved on to
    // another window is not pulled back.
    if (owner && owner->showState_ == kShowNormal && handle_ && GetActiveWindow() == handle_) {
        SetForegroundWindow(owner->handle_);
        owner->NotifyActivated();
    }
    SetTaskError(savedError);
}

void WindowBase::DestroyCaretIfShown() {
    // A message queue has a single caret, so the flag makes sure that only a caret this window put
    // up is destroyed.
    if (!caret_) return;
    DestroyCaret();
    caret_ = false;
}

void WindowBase::StoreNormalRect() {
    RECT frame;
    if (!handle_ || !GetWindowRect(handle_, &frame)) return;
    normalRect_ = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

// Resize calls this before it stores the new size, so the erased area is the old client area.
// Controls are deleted here, which is why Resize reads the focused control's id beforehand.
void WindowBase::ClearForLayout() {
    FreeDropAreas();
    RemoveAllToolTips();
    DeleteControls();
    DestroyCaretIfShown();
    DestroySubWindows();
    displayList_.FreeAll();
    focusFrame_.left = -1;
    EraseArea(0, 0, clientWidth_ - 1, clientHeight_ - 1, kPaneWindow, kNoColour);
}

void WindowBase::LimitClientSize(int32_t* width, int32_t* height) const {
    if (IsMainMenuWindow() && g_UiUpcalls.mainMenuIsAppBar()) {
        *width = std::min<int32_t>(*width, GetSystemMetrics(SM_CXSCREEN));
        *height = std::min<int32_t>(*height, GetSystemMetrics(SM_CYSCREEN));
        return;
    }
    *width = std::min<int32_t>(*width, g_WorkArea.width - 2 * GetSystemMetrics(SM_CXFRAME));
    // The difference between frame and client height is what the frame itself needs: with a client
    // of 400, a frame of 440 and a work area of 1000, the height is limited to 960.
    RECT frame;
    if (!handle_ || !GetWindowRect(handle_, &frame)) return;
    // The whole frame stays within the work area's height.
    *height = std::min<int32_t>(*height, clientHeight_ + g_WorkArea.height - (frame.bottom - frame.top));
}

bool WindowBase::IsMainMenuWindow() const { return g_UiUpcalls.mainMenuWindow() == this; }

// Needs a live system window. The frame's extra size is measured on the present window: a frame of
// 308 around a client of 300 makes 408 for a new width of 400.
void WindowBase::PlaceFrame(int32_t width, int32_t height, int32_t placement) {
    RECT frame, client;
    GetWindowRect(handle_, &frame);
    GetClientRect(handle_, &client);
    const int32_t frameWidth = width + (frame.right - frame.left) - client.right;
    const int32_t frameHeight = height + (frame.bottom - frame.top) - client.bottom;
    RECT target = {frame.left, frame.top, frame.left + frameWidth, frame.top + frameHeight};
    if (placement == kResizeKeepCentre) {
        // Half the difference moves the edge: a frame at 100 growing from 308 to 408 starts at 50.
        // Positions never fall below 0.
        const int32_t left = std::max<int32_t>(0, frame.left + ((frame.right - frame.left) - frameWidth) / 2);
        const int32_t top = std::max<int32_t>(0, frame.top + ((frame.bottom - frame.top) - frameHeight) / 2);
        OffsetRect(&target, left - target.left, top - target.top);
    }
    const bool fits = frameWidth <= g_WorkArea.width && frameHeight <= g_WorkArea.height;
    // A frame larger than the work area is not shifted, nor is a window that was placed by
    // explicit coordinates. A docked main menu is avoided last, after the clamping.
    if (fits && centred_) {
        const int32_t left = ClampInto(target.left, g_WorkArea.left, g_WorkArea.width, frameWidth);
        const int32_t top = ClampInto(target.top, g_WorkArea.top, g_WorkArea.height, frameHeight);
        OffsetRect(&target, left - target.left, top - target.top);
        const WindowBase* menu = g_UiUpcalls.mainMenuWindow();
        if (menu && menu != this && g_UiUpcalls.mainMenuIsDocked()) {
            RECT menuFrame;
            menu->GetFrameRect(&menuFrame);
            MoveRectOutOf(&target, menuFrame);
        }
    }
    // SetWindowPos sends its size messages before it returns, so the flag has to be up first;
    // Resize lowers it afterwards.
    internalResize_ = true;
    SetWindowPos(handle_, nullptr, target.left, target.top, frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    normalRect_ = {target.left, target.top, frameWidth, frameHeight};
}

// Runs before Resize stores the new size, as it compares with the old one. Dragging the left edge
// from 100 to 80 sets only the left-edge bit although the width changes too; dragging the right
// edge leaves the left at 100 and sets the width bit.
void WindowBase::NoteUserResize(int32_t width, int32_t height) {
    RECT frame;
    if (!handle_ || !GetWindowRect(handle_, &frame)) return;
    // Which edges the user dragged: the layout may keep the far side still.
    changeBits_ = frame.left != normalRect_.left ? kChangedLeftEdge
                  : width != clientWidth_         ? kChangedWidth
                                                  : 0;
    changeBits_ |= frame.top != normalRect_.top ? kChangedTopEdge
                   : height != clientHeight_     ? kChangedHeight
                                                 : 0;
    normalRect_ = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

int WindowBase::Resize(int32_t width, int32_t height, int32_t mode) {
    const int32_t placement = mode & kResizePlacementMask;
    bool sameSize = false;
    if (style_ & kStyleMenuBar) width = std::max(width, menuBarWidth_);
    // When the frame is to be kept it already has its size, so the limits are skipped and a layout
    // follows even at an unchanged size.
    if (placement != kResizeKeepFrame) {
        LimitClientSize(&width, &height);
        AdjustClientSize(&width, &height);
        if (width == clientWidth_ && height == clientHeight_) {
            if (!(mode & kResizeEvenUnchanged)) return 0;
            // A forced layout at the same size leaves the frame where it is.
            sameSize = true;
        }
    }
    BeforeLayout();
    // Controls are made anew by the layout; the focus follows the id.
    const Control* focus = GetFocusControl();
    const int32_t focusId = focus ? focus->GetId() : kNoFocusId;
    ClearForLayout();
    if (placement == kResizeKeepFrame)
        NoteUserResize(width, height);
    else if (handle_ && !sameSize)
        PlaceFrame(width, height, placement);
    internalResize_ = false;
    layoutPending_ = false;
    clientWidth_ = width;
    clientHeight_ = height;
    Layout(width, height);
    // The error is read twice, so argument 0 leaves it pending for the caller. The change bits and
    // the focus are then not touched.
    if (TakeTaskError(0) != 0) return TakeTaskError(0);
    // Layout may read the bits, so they are cleared only after it.
    changeBits_ = 0;
    if (focusId != kNoFocusId) FocusControlById(focusId);
    return 0;
}

void WindowBase::ApplyPreferredSize() {
    int32_t width = g_WorkArea.width - 2 * GetSystemMetrics(SM_CXFRAME);
    // The largest client size that fits is handed in as a starting value. If either value comes
    // back as -1, the window keeps its size.
    int32_t height = g_WorkArea.height - GetTopFrameHeight();
    GetPreferredSize(&width, &height);
    if (width != -1 && height != -1) Resize(width, height, kResizeKeepCentre);
}

// Leaves the frame alone and, unlike Resize, does not bring the focus back to a control by its id.
void WindowBase::Relayout() {
    BeforeLayout();
    ClearForLayout();
    Layout(clientWidth_, clientHeight_);
}

void WindowBase::NotifyActivated() {
    // The pending error is hidden from the two handlers and restored after them, replacing
    // whatever they leave. The focused control hears of the activation before the window does.
    const int32_t saved = TakeTaskError(1);
    if (focusControl_ && focusControl_->TakesFocus()) focusControl_->OnGotFocus();
    ControlEvent event = {0, 0, kEventActivated, 0};
    OnEvent(event);
    SetTaskError(saved);
}
