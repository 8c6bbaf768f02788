#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/tasks/task_lock.h"
#include "ui/drawing/display_record.h"
#include "ui/window/window_types.h"
#include "ui/controls/drop_areas.h"
#include "ui/controls/tool_tips.h"
// The base of every top-level window and dialog of the program. A window
// owns one system window of the class VEL_CHILD, paints it from its own
// display list, and lays itself out again whenever its client size changes.
// Every handler runs as a cooperative task: code keeps a window's serial id
// across switch points and finds it again with LockWindowBySerial.

struct DragItem;
class WindowBase;
class Control;
class TabStrip;
struct BitmapCell;
struct IconRecord;
struct MenuTextItem;

// A child pane of a window with a display of its own (a list, a viewer).
struct SubWindow {
    WindowBase* owner;
    int32_t index;
    HWND handle;
    HDC dc;
    int32_t x, y, width, height;
    int32_t background, foreground, font;
    int32_t eraseColour;
};

class WindowBase {
public:
    // Returns with the window locked by the calling task and inside one
    // no-switch region; the most-derived constructor ends with
    // FinishConstruction.
    WindowBase(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight, const RcString* title,
               uint32_t style, int32_t iconId, int32_t helpContext, int32_t desktop);
    void FinishConstruction();

    virtual void OnUnzoom() {}
    virtual void OnZoom() {}
    virtual void OnZoomRect(int32_t, int32_t, int32_t, int32_t) {}
    virtual ~WindowBase();
    virtual void AdjustClientSize(int32_t* width, int32_t* height) { (void)width, (void)height; }
    virtual void GetPreferredSize(int32_t* width, int32_t* height) { (void)width, (void)height; }
    virtual void GetMinimumSize(int32_t* width, int32_t* height) { *width = *height = 0; }
    virtual void BeforeLayout() {}
    virtual void Layout(int32_t width, int32_t height) { (void)width, (void)height; }
    virtual int LoadOptions(const RcString& section, int configLocked);
    virtual void SaveOptions(const RcString&) {}
    virtual int SaveState(const RcString&) { return 0; }
    virtual int AfterNestedDialog(intptr_t) { return 0; }
    // Data dropped on one of the window's drop areas (the item's target is
    // the area's id, its point relative to the area); the item stays the
    // caller's.
    virtual void OnDrop(DragItem* item) { (void)item; }
    virtual int OnEvent(const ControlEvent& event) = 0;
    virtual int DockAppBar() { return 0; }
    virtual void UndockAppBar(intptr_t, intptr_t) {}
    virtual void UpdateAppBar() {}

    // Destroys the window; frees the object when bit 0 is set. A task that
    // holds the window's lock finishes with it first (nothing more happens
    // when it destroys the window meanwhile); from then on no lookup finds
    // the window, so handlers still pending for it never reach it. A plain
    // delete has neither guard before the base's destructor: use it only
    // where no other task can hold the window.
    void Delete(int flags);

    void SetTitle(const RcString& title, const RcString& shortTitle);
    [[nodiscard]] RcString GetTitleText() const;
    const RcString& GetTitle() const { return title_; }
    const RcString& GetShortTitle() const { return shortTitle_; }
    int32_t GetIconId() const { return iconId_; }
    void SetIconId(int32_t iconId);

    WindowSerialId GetId() const { return serialId_; }
    HWND GetHandle() const { return handle_; }
    HDC GetDc() const { return dc_; }
    uint32_t GetStyle() const { return style_; }
    int32_t GetShowState() const { return showState_; }
    int32_t GetDesktop() const { return desktop_; }
    void SetDesktop(int32_t desktop) { desktop_ = desktop; }
    int32_t GetClientWidth() const { return clientWidth_; }
    int32_t GetClientHeight() const { return clientHeight_; }
    bool IsLayoutPending() const { return layoutPending_; }
    bool IsCentred() const { return centred_; }
    RECT GetNormalRect() const { return normalRect_; }
    TaskLock& Lock() { return lock_; }
    WindowBase* GetModalChild() const { return modalChild_; }
    WindowBase* GetModalOwner() const { return modalOwner_; }
    // The main menu window: docked at a screen edge, other windows keep off it.
    bool IsMainMenuWindow() const;
    // The main menu window moves between system windows of its own (its
    // floating forms and its docked form): the one it shows and draws into
    // from now on. The previous one stays the caller's.
    void AdoptSystemWindow(HWND handle, HDC dc);
    // The width the window's own menu bar needs (a menu bar built without
    // SetMenuBar); Resize keeps the client at least that wide.
    void SetMenuBarWidth(int32_t width) { menuBarWidth_ = width; }

    // Loads the window's options through LoadOptions; a section that cannot
    // be read is reported and the defaults are loaded instead.
    void LoadOptionsFromSection(const RcString& name);
    // Lets the modal child (an options dialog) write this window's section.
    void SaveModalChildOptions();
    void SavePosition(const RcString& section);
    int32_t GetLeft() const;
    int32_t GetTop() const;
    void SetCommandKind(int32_t kind) { commandKind_ = kind; }
    void SetOptionsSection(const RcString& name) { optionsSection_.Assign(name); }
    const RcString& GetOptionsSection() const { return optionsSection_; }
    void SetOptionsPrefix(const RcString& prefix) { optionsPrefix_.Assign(prefix); }
    bool OptionsSaved() const { return optionsSaved_; }
    int32_t GetHelpContext() const { return helpContext_; }
    void SetHelpContext(int32_t context) { helpContext_ = context; }
    // Set by a control whose help differs from the window's: the system's
    // context-help mode is then offered.
    void SetContextHelpOffered(bool offered) { contextHelp_ = offered; }
    bool OffersContextHelp() const { return contextHelp_; }

    void SetModalOwner(WindowBase* owner);
    // The caret the focus control shows; destroyed when the window loses
    // the activation or is resized.
    void SetCaretShown(bool shown) { caret_ = shown; }
    void DestroyCaretIfShown();
    // The frame as the user left it (after a move by the system).
    void StoreNormalRect();
    // Takes the owner's lock back (the caller then holds it as before the
    // dialog was made) and clears both links; keeps the task error.
    void ReleaseModalOwner();

    // Placement, in screen coordinates. The whole vertical frame (frame
    // height - client height).
    int32_t GetTopFrameHeight() const;
    // Moves the frame; an iconic window gets the normal position instead.
    int MoveTo(int32_t x, int32_t y, int32_t width, int32_t height);
    // The normal (restored) frame rectangle, right and bottom exclusive.
    void GetFrameRect(RECT* frame) const;
    // Moves the window off another one when that fits in the work area;
    // answers what MoveTo answered, or 0 when it stayed.
    int MoveOutOf(const WindowBase& other);
    // Zooms to the preferred size, or back when zoomed to it already.
    void Zoom();
    bool IsZoomed() const { return zoomRect_.right != 0; }
    // While zoomed, the frame the window goes back to: left, top, and its
    // width and height in right and bottom.
    RECT GetZoomRect() const { return zoomRect_; }
    // Shows and activates a normal window on its desktop, first centred on
    // the cursor (inside the work area) when asked.
    void BringForward(bool centreOnCursor);

    // Minimised (hide 0) or hidden (hide 1); Restore returns to normal.
    void Minimize(int hide);
    void Restore();

    // Lays out at a client size: with mode kResizeKeepFrame the system has
    // already sized the frame; the other modes move it there, and change
    // nothing for an unchanged size unless kResizeEvenUnchanged is added.
    // Answers the task error the layout left (then the change bits stay).
    int Resize(int32_t width, int32_t height, int32_t mode);
    // During a layout after the user sized the frame: which edges moved
    // (kChangedLeftEdge and the others).
    uint32_t GetChangeBits() const { return changeBits_; }
    void Relayout();
    // Resizes to the preferred size (GetPreferredSize of the largest that
    // fits), keeping the centre; nothing when the window states none.
    void ApplyPreferredSize();
    void NotifyActivated();

    // Drawing: every call appends a record and draws it at once unless the
    // window is minimised, hidden or waiting for its layout.
    void SetColors(int32_t background, int32_t foreground, int32_t pane);
    void SelectFont(int32_t fontIndex, int32_t pane);
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane);
    void DrawText(int32_t x, int32_t y, const RcString& text, int32_t accelPosition, int32_t pane);
    // Takes over a text the caller allocated (freed with the record).
    void DrawTextOwned(int32_t x, int32_t y, RcString* text, int32_t pane);
    void DrawColoredText(int32_t x, int32_t y, const char* characters, const uint8_t* textColours,
                         const uint8_t* backgroundColours, int32_t pane);
    void DrawTextBlock(int32_t x, int32_t y, const RcString& text, int32_t accelPosition);
    void DrawImageListIcon(int32_t imageIndex, int32_t x, int32_t y, int32_t pane);
    void DrawBitmapCell(int32_t x, int32_t y, const BitmapCell* cell, int32_t pane, intptr_t rasterMode);
    void DrawIconSized(int32_t x, int32_t y, int32_t width, int32_t height, const IconRecord* icon, int32_t pane);
    void DrawIconById(int32_t x, int32_t y, int32_t width, int32_t height, int32_t iconId, int32_t pane);
    // False when DrawIconById would draw nothing: neither the icon nor the
    // store's stand-in for a missing one is there.
    static bool CanDrawIconById(int32_t iconId);
    void RemoveRecordsInside(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane);
    void RemoveRecordsOutside(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t keepLeft,
                              int32_t keepTop, int32_t keepRight, int32_t keepBottom, int32_t pane);
    void EraseArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane, int32_t colour);
    void ClearArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane);
    void ScrollArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dy, int32_t pane);
    // Replays the pane's records that meet the area; a null dc means the
    // pane's own device context.
    void PaintArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane, HDC dc);
    void ShowFocusFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void HideFocusFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawFrameBands(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sideWidth,
                        int32_t bandHeight, int32_t pane);
    void DrawBevel(int32_t left, int32_t top, int32_t right, int32_t bottom, int sunken, int32_t pane);
    void DrawTwoToneFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t topLeftColour,
                          int32_t bottomRightColour, int32_t pane);
    DisplayList& GetDisplayList() { return displayList_; }
    const RECT& GetFocusFrame() const { return focusFrame_; }

    // Controls, kept sorted by id; a control adds itself when made and
    // removes itself when deleted. The window deletes the remaining ones.
    void AddControl(Control* control);
    void RemoveControl(Control* control);
    int32_t ControlCount() const { return controlCount_; }
    Control* ControlAt(int32_t index) const { return controls_[index]; }
    Control* FindControlById(int32_t id) const;
    Control* FindControlAt(int32_t x, int32_t y) const;
    Control* FindActiveControl() const;
    Control* GetFocusControl() const { return focusControl_; }
    // The window's one tab strip, which sees Alt+Left and Alt+Right before
    // the focus control; null when none. A strip registers itself when made.
    TabStrip* GetTabStrip() const { return tabStrip_; }
    void SetTabStrip(TabStrip* strip) { tabStrip_ = strip; }
    // Moves the focus; a control that refuses to lose it (task error
    // kErrFocusRefused) keeps it and the error stays set.
    void SetFocusControl(Control* control);
    void FocusControlById(int32_t id);
    // Tab and Shift+Tab: the next or previous control that takes the
    // focus, wrapping around.
    void FocusNextControl();
    void FocusPreviousControl();
    // Sends a control's event to the window or to the control it names.
    void DispatchEvent(const ControlEvent& event);
    // Removes and deletes the control; a focused one first passes the
    // focus on. 0 when no control has the id.
    int RemoveControlById(int32_t id);

    // Tool tips, by tool id; pane kPaneWindow or a sub window's index.
    // Texts lose their '&' marks. A callback tip's text is asked for when
    // it shows.
    void AddToolTip(uintptr_t toolId, const RcString& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t pane);
    void AddCallbackToolTip(uintptr_t toolId, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane);
    // The control's rectangle (relative to the pane for a pane); nothing
    // when the control is absent.
    void AddControlToolTip(uintptr_t toolId, const RcString& text, int32_t controlId, int32_t pane);
    void RemoveToolTip(uintptr_t toolId);
    bool HasToolTips() const { return !toolTips_.IsEmpty(); }
    const ToolTipRing& ToolTips() const { return toolTips_; }

    // Drop areas (client coordinates, edges included), newest first.
    void AddDropArea(int32_t areaId, uint32_t kinds, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The control's rectangle, or with control id -1 the whole-window area;
    // nothing when the control is absent.
    void AddControlDropArea(int32_t areaId, uint32_t kinds, int32_t controlId);
    void RemoveDropArea(int32_t areaId);
    const HitAreaRing& DropAreas() const { return dropAreas_; }

    // The default button: the one Enter operates, made active again when
    // another control takes the focus. kNoDefaultButton for none.
    int32_t GetDefaultButton() const { return defaultButton_; }
    void SetDefaultButton(int32_t id) { defaultButton_ = id; }
    void ActivateDefaultButton();
    // A plain letter or digit for a control's key slot: focuses the control
    // (highest id) whose accelerator it is and clicks it. Releases the input
    // loop exactly once on every path; 1 when a control took the key.
    int HandleAcceleratorKey(int32_t key);

    // One push button per line of a text list ('\n' between lines): button
    // i has id firstId + i, the line as label, the flags and help context;
    // direction kButtonRowAcross puts them side by side 2 pixels apart, any
    // other direction one below the other.
    void CreateButtonRow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t firstId, int32_t direction,
                         uint32_t flags, const RcString& lines, int32_t helpContext);

    // Dialog code reaches controls by id; the control must exist and be of
    // the class named (a push button, a check box).
    [[nodiscard]] RcString GetButtonLabelById(int32_t id) const;
    void SetControlLabelById(int32_t id, const RcString& text, int32_t value);
    int32_t GetCheckById(int32_t id) const;
    void SetCheckById(int32_t id, int32_t state);
    // Edit fields by id (EditField).
    [[nodiscard]] RcString GetEditTextById(int32_t id) const;
    void SetEditTextById(int32_t id, const RcString& text);
    void DropIntoEditById(int32_t id, const DragItem& item);
    int BrowseEditById(int32_t id);
    int BrowseEditFromById(int32_t id, const RcString& start);
    void SetEditBrowseKindById(int32_t id, int32_t kind);
    // A scroll bar's positions (clamped, no event) and its ranges and pages.
    void SetScrollPositionById(int32_t id, int32_t horizontal, int32_t vertical);
    void SetScrollRangeById(int32_t id, int32_t horizontalRange, int32_t horizontalPage, int32_t verticalRange,
                            int32_t verticalPage);

    // The menu bar from menu-definition text: its commands arrive as menu
    // item events with code id - kMenuBarCodeOffset. Returns the
    // MenuTextStatus bits of the text (0 well formed); a damaged text still
    // gives the items read before the damage.
    int32_t SetMenuBar(const RcString& text);
    const MenuTextItem* GetMenuDefinition() const { return menuDefinition_; }
    int32_t GetMenuBarWidth() const { return menuBarWidth_; }
    // After the menu font changed: the width the bar needs, measured again.
    void RemeasureMenuBar();

    // Sub windows: panes inside the client area with displays of their own.
    SubWindow* CreateSubWindow(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t eraseColour);
    SubWindow* GetSubWindow(int32_t index) const;
    // Moves a pane; the records it drew in its old area go (it draws anew).
    // Nothing for an empty slot.
    void MoveSubWindow(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height);
    void DestroySubWindows();

    // For the window procedures, which own the size and activation protocol.
    WindowLink link_;
    bool sizeTaskPending_;
    uint32_t pendingSize_;  // width in the low 16 bits, height in the high 16 bits
    bool layoutPending_;
    int32_t expectedSizes_;
    bool clickedInto_;
    bool internalResize_;
    RECT dockedRect_;  // width in right; 0 = not docked
    int32_t clientWidth_;   // as last laid out
    int32_t clientHeight_;

private:
    void DeleteControls();
    // Takes the menu bar off the system window and frees it and its text.
    void DropMenuBar();
    bool IsOnShownDesktop() const;
    // The main menu window's minimising and restoring, which take the whole
    // program to the taskbar button and back.
    void MinimizeProgram();
    void RestoreProgram();
    bool DrawsAtOnce() const { return showState_ == kShowNormal && !layoutPending_; }
    HDC PaneDc(int32_t pane) const;
    void PaneState(int32_t pane, int32_t** background, int32_t** foreground, int32_t** font);
    DisplayRecord* NewRecord(int32_t kind, int32_t pane, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void AppendAndDraw(DisplayRecord* record);
    void DrawRecord(const DisplayRecord& record, HDC dc, int32_t pane);
    void XorFocusFrame();
    void ClearForLayout();
    void LimitClientSize(int32_t* width, int32_t* height) const;
    void PlaceFrame(int32_t width, int32_t height, int32_t placement);
    void NoteUserResize(int32_t width, int32_t height);
    void FreeDropAreas();
    void RemoveAllToolTips();
    void AddToolTipEntry(uintptr_t toolId, const RcString& text, const char* shown, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, int32_t pane);
    void ComputePosition(int32_t* x, int32_t* y, int32_t frameWidth, int32_t frameHeight);
    void CreateSystemWindow(int32_t x, int32_t y, int32_t frameWidth, int32_t frameHeight, DWORD windowStyle,
                            DWORD extendedStyle);

    TaskLock lock_;
    DisplayList displayList_;
    RcString title_;
    RcString shortTitle_;
    RcString setTitle_;
    int32_t menuBarWidth_;
    MenuTextItem* menuDefinition_;
    WindowSerialId serialId_;
    RECT normalRect_;  // left, top, and the frame's width and height in right, bottom
    int32_t background_;
    int32_t foreground_;
    int32_t iconId_;
    int32_t font_;
    RECT focusFrame_;  // right and bottom exclusive; left -1 = none
    uint32_t changeBits_;
    bool centred_;
    int32_t commandKind_;
    RcString optionsSection_;
    RcString optionsPrefix_;
    bool optionsSaved_;
    bool contextHelp_;
    RECT zoomRect_;
    int32_t defaultButton_;
    int32_t showState_;
    uint32_t style_;
    int32_t desktop_;
    HWND handle_;
    HDC dc_;
    int32_t helpContext_;
    bool caret_;
    SubWindow* subWindows_[kSubWindowSlots];
    WindowBase* modalChild_;
    WindowBase* modalOwner_;
    bool movable_;
    Control** controls_;
    int32_t controlCount_;
    int32_t controlCapacity_;
    Control* focusControl_;
    TabStrip* tabStrip_;
    HitAreaRing dropAreas_;
    ToolTipRing toolTips_;
};

constexpr int32_t kNoDefaultButton = -1;
// CreateButtonRow's direction of a row side by side.
constexpr int32_t kButtonRowAcross = 1;

// Resize modes: where the frame goes, and a flag.
constexpr int32_t kResizeMoveTo = 0;
constexpr int32_t kResizeKeepCentre = 1;
constexpr int32_t kResizeKeepFrame = 2;
constexpr int32_t kResizePlacementMask = 3;
constexpr int32_t kResizeEvenUnchanged = 4;

// Change bits of a user's resize: the left edge moved, else the width
// changed; the top edge moved, else the height changed.
constexpr uint32_t kChangedLeftEdge = 1;
constexpr uint32_t kChangedWidth = 2;
constexpr uint32_t kChangedTopEdge = 4;
constexpr uint32_t kChangedHeight = 8;

// The path part of a window title: a bracketed prefix, a count in angle
// brackets and a trailing backslash are dropped.
[[nodiscard]] RcString ExtractPathFromTitle(const RcString& title);

// The path a path window's title names, and whether it is a directory: with
// the directory style a path ending in ':' (a container) longer than a drive
// loses the ':' and names a file. New string.
[[nodiscard]] RcString TitlePathOf(const WindowBase& window, bool* isDirectory);

// The title of a path window that names no path (a new document).
constexpr int kTextNoPathTitle = 1772;

// Moves rect (screen coordinates, right and bottom exclusive) off other by
// the smallest shift that keeps it inside the work area (ties: right, down,
// left, up); 1 when it moved, 0 when they do not overlap or nothing fits.
int MoveRectOutOf(RECT* rect, const RECT& other);
// Brings a window forward through the chain of its modal dialogs: the last
// one is restored and brought forward. Nothing when one of them is gone.
void ActivateWindowBySerial(WindowSerialId id, bool centreOnCursor);
// A system window's normal (restored) rectangle in screen coordinates.
void GetNormalWindowRect(HWND handle, RECT* rect);

// The pixel width that WindowBase::DrawTextBlock needs for a text.
int32_t GetTextBlockWidth(const RcString& text);
