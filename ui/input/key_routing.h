#pragma once
#include <cstdint>
// Where the main input loop sends a key: the answer for one key code and
// one window, decided from what the window's controls say they want. The
// loop carries the answer out (tasks, focus, posted messages); keeping the
// decision apart lets it be checked case by case.

// Key codes of the accelerator table that the loop itself interprets;
// characters from WM_CHAR are 32 to 255.
enum KeyCodeValue : int32_t {
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyShiftTab = 265,
    kKeyCtrlTab = 266,
    kKeyShiftCtrlTab = 267,
    kKeyCtrlAltSpace = 280,
    kKeyCtrlAltF4 = 282,
    kKeyAltLeft = 284,
    kKeyAltRight = 285,
    kKeyLeft = 320,
    kKeyRight = 324,
    kKeyUp = 328,
    kKeyDown = 332,
    kKeyAltDigitFirst = 376,
    kKeyAltDigitLast = 385,
    kKeyAltLetterFirst = 412,
    kKeyAltLetterLast = 437,
    kKeyShiftAltLetterFirst = 438,
    kKeyShiftAltLetterLast = 463,
    kKeyF1 = 464,
    kKeyAltF1 = 500,
    kKeyAltF2 = 501,
};

// The mouse wheel reaches the focus control as a key code that carries the
// rows to scroll (negative toward the top): kKeyWheel + rows. A wheel set
// to scroll by pages carries kWheelPage pages instead of rows.
constexpr int32_t kKeyWheel = 0x40000;
constexpr int32_t kWheelRowsLimit = 0x8000;
constexpr int32_t kWheelPage = 0x4000;
inline bool IsWheelKey(int32_t key) { return key > kKeyWheel - kWheelRowsLimit && key < kKeyWheel + kWheelRowsLimit; }
inline int32_t WheelKey(int32_t rows) { return kKeyWheel + rows; }
// Rows of a wheel key; *pages is set when the wheel scrolls by pages (then
// the sign of the answer gives the direction).
inline int32_t WheelRows(int32_t key, bool* pages) {
    const int32_t rows = key - kKeyWheel;
    *pages = rows == kWheelPage || rows == -kWheelPage;
    return rows;
}

// One turn of the wheel: delta in the system's units (120 a notch, positive
// away from the user), linesSetting the system's rows per notch, with
// kWheelScrollsPages for a wheel that scrolls by pages. Small turns add up
// in *pending until they make a row. Answers the wheel key for the rows,
// or 0 while no row is complete.
constexpr uint32_t kWheelScrollsPages = 0xFFFFFFFF;
constexpr int32_t kWheelNotch = 120;
int32_t WheelKeyFor(int32_t* pending, int32_t delta, uint32_t linesSetting);

// The accelerator that is never offered to the system menu: Alt+X stays
// inside the window when no control claims it.
constexpr char kUnpostedAccelerator = 'X';

enum KeyRouteKind : int32_t {
    kRouteNothing,
    kRouteTitleContextMenu,  // the title path's context menu of the event's window
    kRouteExit,              // the Exit command
    kRouteScreenSide,        // the window at a screen side; value 0 or 1
    kRouteCycleWindows,      // the next program window; value 1 backward
    kRouteFocusControl,      // the focus control's key handler
    kRouteTabStrip,          // the window's tab strip
    kRouteClickControl,      // focus and a synthetic click; control = its id
    kRouteControlHelp,       // the focus control's help
    kRouteWindowHelp,        // the window's help context
    kRoutePostSysChar,       // WM_SYSCHAR with value as the character
};

struct KeyRoute {
    KeyRouteKind kind;
    int32_t control;  // a control id for kRouteClickControl
    int32_t value;
    // The window first hears that a key arrives (WindowBase::OnEvent -5).
    bool notifyWindow;
};

// What the loop knows of the window a key belongs to.
class KeyRoutingView {
public:
    virtual bool WindowFound() = 0;
    virtual bool HasModalChild() = 0;
    // Minimised or hidden.
    virtual bool IsMinimizedOrHidden() = 0;
    virtual bool HasHelpItem() = 0;
    virtual bool HasFocusControl() = 0;
    virtual bool FocusControlWants(int32_t key) = 0;
    virtual bool TabStripWants(int32_t key) = 0;
    // Controls by position: their ids, accelerator characters (0 none,
    // upper case for letters) and whether one is the default button.
    virtual int32_t ControlCount() = 0;
    virtual int32_t ControlId(int32_t index) = 0;
    virtual char ControlAccelerator(int32_t index) = 0;
    virtual bool ControlIsDefault(int32_t index) = 0;
};

KeyRoute RouteKey(int32_t key, KeyRoutingView& view);

// The accelerator character of an Alt+letter or Alt+digit code, else 0.
char AcceleratorCharacterOf(int32_t key);

// The index of the control with the highest id whose accelerator matches
// the character (compared upper-cased), or -1.
int32_t FindAcceleratorControl(char character, KeyRoutingView& view);
