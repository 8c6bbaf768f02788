#!/usr/bin/env python3
"""The shell-hook library's capture in the taskbar of the shell desktop: the
driver holds the right button on its tray cell (xdotool), asks for the
capture (DesktopDragDrop to its own window) once the taskbar has the press,
and the pointer is released elsewhere:

- released over a window or over the tray cell itself, DesktopDropMessage
  comes once with the release's screen point and the value; the taskbar
  never sees the release: the tray icon, which gets a plain right click's
  release as its mouse message, gets none, and no popup menu shows;
- a right press during the capture ends it without a message (shown by the
  next capture, whose message is the only one).

Screenshots of each step stay in test-scratch/hook-capture/."""

import sys

import hook_session as hs

CHECK = "check_hook_capture"
TASKBAR_CLASS = "Shell_TrayWnd"
RIGHT_DOWN, RIGHT_UP = "0x204", "0x205"


def taskbar_has_capture(driver):
    return driver.ask("capture-holder") == TASKBAR_CLASS


def start_capture_with_press(desk, driver, cell, value):
    """Holds the right button on the tray cell, then asks for the capture;
    true once the taskbar holds the mouse."""
    presses = len(driver.events("tray " + RIGHT_DOWN))
    desk.xdo("mousemove", *cell, "mousedown", 3)
    if not driver.wait_event("tray " + RIGHT_DOWN, presses + 1):
        return False
    return driver.ask("capture", value) == "1" and hs.wait_until(lambda: taskbar_has_capture(driver))


def check_release(desk, driver, cell, name, value, point, failures):
    shot = name.replace(" ", "-")
    drops = len(driver.events(r"drop .*"))
    releases = len(driver.events("tray " + RIGHT_UP))
    if not start_capture_with_press(desk, driver, cell, value):
        desk.screenshot(shot + "-no-capture")
        desk.xdo("mouseup", 3)
        failures.append("%s: the taskbar never took the capture" % name)
        return
    desk.xdo("mousemove", *point)
    desk.screenshot(shot + "-held")
    desk.xdo("mouseup", 3)
    got = driver.wait_event(r"drop .*", drops + 1)
    desk.screenshot(shot + "-released")
    events = hs.settled_events(driver, driver)
    drop_events = [e for e in (events or []) if e.startswith("drop ")][drops:]
    print(name, "->", drop_events)
    if not got or drop_events != ["drop %d %d %d" % (point[0], point[1], value)]:
        failures.append("%s: the release at %s gave %s, not one DesktopDropMessage with that point and %d"
                        % (name, point, drop_events, value))
    if len(driver.events("tray " + RIGHT_UP)) != releases:
        failures.append("%s: the release reached the taskbar (the tray icon got a right-button release)" % name)
    popups = driver.ask("popups")
    if popups != "0":
        desk.xdo("key", "Escape")
        failures.append("%s: %s popup menus showed after the release" % (name, popups))
    if taskbar_has_capture(driver):
        failures.append("%s: the taskbar still holds the mouse after the release" % name)


def check_right_press_ends(desk, driver, cell, target, failures):
    """A capture ended by a right press posts nothing; the next capture's
    release is the one message."""
    drops = len(driver.events(r"drop .*"))
    desk.xdo("mousemove", *target.target_only_point())
    if driver.ask("capture", 3) != "1" or not hs.wait_until(lambda: taskbar_has_capture(driver)):
        failures.append("right press: the taskbar never took the capture")
        return
    desk.xdo("mousedown", 3)
    desk.screenshot("right-press")
    desk.xdo("mouseup", 3)
    point = target.overlap_point()
    check_release(desk, driver, cell, "after the right press", 4, point, failures)
    ended = [e for e in driver.events(r"drop .*")][drops:]
    if any(e.endswith(" 3") for e in ended):
        failures.append("the capture ended by a right press posted %s" % ended)


def main():
    failures = []
    with hs.HookDesk(CHECK, "hook-capture") as desk:
        driver = desk.driver()
        cell = hs.tray_cell(desk, driver)
        target = desk.target()
        releases = [("over a window", 1, target.target_only_point()), ("over the tray cell", 2, cell)]
        for name, value, point in releases:
            check_release(desk, driver, cell, name, value, point, failures)
        check_right_press_ends(desk, driver, cell, target, failures)
        if driver.quit() is None:
            failures.append("the driver did not end")
    return hs.report(CHECK, failures, "releases post their point once, a right press ends the capture silently")


if __name__ == "__main__":
    sys.exit(main())
