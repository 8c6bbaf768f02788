/*
 * Decides what a key leads to without carrying it out: a key code goes in, the window is asked
 * through a KeyRoutingView, and a KeyRoute comes out. RouteKey first settles the keys that work
 * whatever state the window is in, then drops keys for a missing or modally blocked window,
 * handles Ctrl+Tab and the wheel, and leaves the rest to RouteWindowKey. The order of these tests
 * is the priority of the keys. No state is kept here: the unfinished turn of the wheel stays with
 * the caller of WheelKeyFor, whose nonzero answers are key codes that RouteKey understands.
 */
#include "ui/input/key_routing.h"

namespace {

constexpr int32_t kCancelControlId = 0;
constexpr int32_t kNoControl = -1;

char UpperCase(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

KeyRoute Route(KeyRouteKind kind, int32_t value = 0) { return KeyRoute{kind, kNoControl, value, false}; }

KeyRoute ClickControl(int32_t id) { return KeyRoute{kRouteClickControl, id, 0, true}; }

// The control with the highest id that passes the test, or -1.
template <typename Test>
int32_t FindHighest(KeyRoutingView& view, Test test) {
    // Holds a position, not an id. The comparison below is strict, so of two controls with the
    // same id the one at the lower position stays.
    int32_t found = -1;
    for (int32_t index = 0; index < view.ControlCount(); ++index) {
        if (!test(index)) continue;
        if (found < 0 || view.ControlId(index) > view.ControlId(found)) found = index;
    }
    return found;
}

bool InRange(int32_t key, int32_t first, int32_t last) { return key >= first && key <= last; }

KeyRoute RouteWindowKey(int32_t key, KeyRoutingView& view) {
    KeyRoute route = Route(kRouteNothing);
    route.notifyWindow = true;
    // HasFocusControl is asked first, so the question about the key is not put when no control has
    // the focus.
    const bool focusWants = view.HasFocusControl() && view.FocusControlWants(key);
    if (key == kKeyEnter || key == kKeyEscape) {
        if (focusWants) {
            route.kind = kRouteFocusControl;
            return route;
        }
        // Enter looks for a default button, Escape for the control with id 0. Without a match the
        // window still gets its notice.
        const int32_t target = key == kKeyEnter
                                   ? FindHighest(view, [&](int32_t i) { return view.ControlIsDefault(i); })
                                   : FindHighest(view, [&](int32_t i) { return view.ControlId(i) == kCancelControlId; });
        if (target >= 0) return ClickControl(view.ControlId(target));
        return route;
    }
    if (key == kKeyF1) {
        if (view.HasFocusControl()) {
            route.kind = kRouteControlHelp;
        } else if (view.HasHelpItem()) {
            route.kind = kRouteWindowHelp;
        }
        return route;
    }
    const bool altKey = key == kKeyAltLeft || key == kKeyAltRight || InRange(key, kKeyAltDigitFirst, kKeyAltDigitLast) ||
                        InRange(key, kKeyAltLetterFirst, kKeyShiftAltLetterLast);
    if (altKey) {
        if (view.TabStripWants(key)) {
            route.kind = kRouteTabStrip;
            return route;
        }
        if (focusWants) {
            route.kind = kRouteFocusControl;
            return route;
        }
        // Alt+Left, Alt+Right and the Shift+Alt letters give 0 here and end with the window's
        // notice alone. Code 414 gives 'A' + 2, which is 'C'.
        const char character = AcceleratorCharacterOf(key);
        if (character == 0) return route;
        const int32_t target = FindAcceleratorControl(character, view);
        if (target >= 0) return ClickControl(view.ControlId(target));
        if (character != kUnpostedAccelerator) {
            route.kind = kRoutePostSysChar;
            route.value = character;
        }
        return route;
    }
    // The control's wishes are not consulted here: keys outside the groups above reach it whether
    // it wants them or not.
    if (view.HasFocusControl()) route.kind = kRouteFocusControl;
    return route;
}

}  // namespace

char AcceleratorCharacterOf(int32_t key) {
    if (InRange(key, kKeyAltLetterFirst, kKeyAltLetterLast)) return static_cast<char>('A' + (key - kKeyAltLetterFirst));
    if (InRange(key, kKeyAltDigitFirst, kKeyAltDigitLast)) return static_cast<char>('0' + (key - kKeyAltDigitFirst));
    return 0;
}

int32_t FindAcceleratorControl(char character, KeyRoutingView& view) {
    const char wanted = UpperCase(character);
    return FindHighest(view, [&](int32_t i) {
        const char accelerator = view.ControlAccelerator(i);
        return accelerator != 0 && UpperCase(accelerator) == wanted;
    });
}

int32_t WheelKeyFor(int32_t* pending, int32_t delta, uint32_t linesSetting) {
    // A turn against the one that is adding up starts anew.
    if ((delta > 0 && *pending < 0) || (delta < 0 && *pending > 0)) *pending = 0;
    *pending += delta;
    if (linesSetting == kWheelScrollsPages) {
        // A page needs a full notch, and one call answers one page at most: a delta of 240 still
        // gives a single page and the rest is dropped.
        if (*pending > -kWheelNotch && *pending < kWheelNotch) return 0;
        const int32_t pages = *pending > 0 ? -kWheelPage : kWheelPage;
        *pending = 0;
        return WheelKey(pages);
    }
    if (linesSetting == 0) {
        *pending = 0;
        return 0;
    }
    // Capped below kWheelPage so that a row count cannot read as a page code. Zero has already
    // returned, so the division by lines further down is valid.
    const int64_t lines = linesSetting < static_cast<uint32_t>(kWheelPage) ? linesSetting : kWheelPage - 1;
    // Away from the user scrolls toward the top.
    int64_t rows = -static_cast<int64_t>(*pending) * lines / kWheelNotch;
    // With 3 lines a notch, a delta of 30 gives -90 / 120 = 0 and stays in *pending. The next 30
    // gives -180 / 120 = -1, which uses up 40 units and leaves 20.
    if (rows == 0) return 0;
    *pending += static_cast<int32_t>(rows * kWheelNotch / lines);
    // Several notches in one delta can still exceed the cap on lines, and a result of exactly
    // kWheelPage either way would mean a page.
    if (rows >= kWheelPage) rows = kWheelPage - 1;
    if (rows <= -kWheelPage) rows = 1 - kWheelPage;
    return WheelKey(static_cast<int32_t>(rows));
}

KeyRoute RouteKey(int32_t key, KeyRoutingView& view) {
    switch (key) {
    case 0:
        return Route(kRouteNothing);
    case kKeyCtrlAltSpace:
        return Route(view.WindowFound() ? kRouteTitleContextMenu : kRouteNothing);
    case kKeyCtrlAltF4:
        return Route(kRouteExit);
    case kKeyAltF1:
    case kKeyAltF2:
        return Route(kRouteScreenSide, key - kKeyAltF1);
    default:
        break;
    }
    // This stands before the Ctrl+Tab test, so a window with a modal child does not cycle windows
    // either.
    if (!view.WindowFound() || view.HasModalChild()) return Route(kRouteNothing);
    const bool ctrlTab = key == kKeyCtrlTab || key == kKeyShiftCtrlTab;
    // A window with tabs turns its pages with Ctrl+Tab; others cycle windows.
    if (ctrlTab && (view.IsMinimizedOrHidden() || !view.TabStripWants(key)))
        return Route(kRouteCycleWindows, key == kKeyShiftCtrlTab);
    if (view.IsMinimizedOrHidden()) return Route(kRouteNothing);
    if (ctrlTab) {
        KeyRoute route = Route(kRouteTabStrip);
        route.notifyWindow = true;
        return route;
    }
    // The wheel scrolls the focus control when it is a list; nothing else
    // hears it.
    if (IsWheelKey(key)) {
        // An unwanted wheel turn ends without even the notice to the window, unlike the other keys
        // that find no taker.
        if (!view.HasFocusControl() || !view.FocusControlWants(key)) return Route(kRouteNothing);
        KeyRoute route = Route(kRouteFocusControl);
        route.notifyWindow = true;
        return route;
    }
    return RouteWindowKey(key, view);
}
