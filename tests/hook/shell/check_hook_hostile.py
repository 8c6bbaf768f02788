#!/usr/bin/env python3
"""Requests of a stray or hostile program reach the taskbar of the shell
desktop once the shell-hook library's hook runs there: the driver posts the
request message with handles it duplicated into explorer that fit no
request (an event, a file, a value that is no handle, sections smaller than
their declared size, a menu request without any NUL, one whose item never
ends, huge, negative and wrapping sizes). Afterwards:

- explorer still answers a sent message;
- the driver's tray icon still shows (sampled pixels);
- the event and the file handles are still open in explorer: duplicated
  back out, they name the objects they were made from;
- no property sheet opened;
- the hook still carries out a capture, before and after.

Screenshots stay in test-scratch/hook-hostile/."""

import sys

import hook_session as hs

CHECK = "check_hook_hostile"
HOSTILE = ["event-menu", "event-drag", "file-menu", "file-drag", "bogus-handle", "small-section-menu",
           "small-section-drag", "no-nul-menu", "item-without-end", "huge-menu", "huge-stream", "wrapping-stream"]
KEPT_OPEN = ["event-menu", "event-drag", "file-menu", "file-drag"]
RIGHT_DOWN = "tray 0x204"


def capture_works(desk, driver, cell, value):
    """A capture asked for with the right button held on the tray cell and
    released over the desktop posts its one message."""
    presses = len(driver.events(RIGHT_DOWN))
    drops = len(driver.events(r"drop .*"))
    desk.xdo("mousemove", *cell, "mousedown", 3)
    pressed = driver.wait_event(RIGHT_DOWN, presses + 1)
    taken = pressed and driver.ask("capture", value) == "1" and hs.wait_until(
        lambda: driver.ask("capture-holder") == "Shell_TrayWnd")
    desk.xdo("mousemove", 800, 120, "mouseup", 3)
    return taken and driver.wait_event(r"drop 800 120 %d" % value) and len(driver.events(r"drop .*")) == drops + 1


def main():
    failures = []
    with hs.HookDesk(CHECK, "hook-hostile") as desk:
        driver = desk.driver()
        cell = hs.tray_cell(desk, driver)
        if not capture_works(desk, driver, cell, 1):
            desk.screenshot("no-hook")
            failures.append("the hook did not carry out a capture before the hostile requests")
        for name in HOSTILE:
            if driver.ask("hostile", name) != "1":
                failures.append("the hostile request %s could not be posted" % name)
        if hs.settled_events(driver, driver) is None:
            failures.append("explorer stopped answering after the hostile requests")
        shot = desk.screenshot("after-hostile")
        if desk.pixel(shot, *cell) != hs.TRAY_COLOUR:
            failures.append("the tray icon is gone after the hostile requests: %s at %s"
                            % (desk.pixel(shot, *cell), cell))
        driver.ask("handles-open")
        opened = [event.split()[1:] for event in driver.events(r"open .*")]
        wanted = [[name, "1"] for name in KEPT_OPEN]
        print("handles after the requests:", opened)
        if opened != wanted:
            failures.append("the handles that are no sections are not all open in explorer: %s" % opened)
        sheets = driver.ask("windows", "Properties for ")
        if sheets:
            failures.append("a hostile request opened a property sheet: %s" % sheets)
        if not capture_works(desk, driver, cell, 2):
            desk.screenshot("hook-lost")
            failures.append("the hook did not carry out a capture after the hostile requests")
        if driver.quit() is None:
            failures.append("the driver did not end")
    return hs.report(CHECK, failures, "explorer outlived the hostile requests with its icons and foreign handles")


if __name__ == "__main__":
    sys.exit(main())
