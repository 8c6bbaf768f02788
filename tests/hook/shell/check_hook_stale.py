#!/usr/bin/env python3
"""The shell-hook library's hook in the taskbar of the shell desktop across
the ends of the programs that set it (all drivers run one copy of the
library, so they share its section):

- after a normal end (RemoveShellHook), a request another program posts by
  hand does nothing: no capture, no property sheet; a library request
  behind it is carried out;
- after a driver is killed with its hook set (Wine keeps such a hook
  running), a new driver's capture posts exactly one DesktopDropMessage and
  its menu request opens exactly one property sheet.

Screenshots stay in test-scratch/hook-stale/."""

import sys

import hook_session as hs

CHECK = "check_hook_stale"
SHEET = hs.SHEET
RIGHT_DOWN = "tray 0x204"
RELEASE_POINT = (760, 140)


def capture_drops(desk, keeper, driver, cell, value):
    """Holds the right button on the keeper's tray cell, asks the driver
    for a capture and releases it: the driver's DesktopDropMessages once
    everything the taskbar was handed is done (None when the capture never
    began)."""
    presses = len(keeper.events(RIGHT_DOWN))
    desk.xdo("mousemove", *cell, "mousedown", 3)
    began = keeper.wait_event(RIGHT_DOWN, presses + 1) and driver.ask("capture", value) == "1" and hs.wait_until(
        lambda: driver.ask("capture-holder") == "Shell_TrayWnd")
    desk.xdo("mousemove", *RELEASE_POINT, "mouseup", 3)
    if not began:
        return None
    driver.wait_event(r"drop .* %d" % value)
    return [e for e in hs.settled_events(driver, driver) or [] if e.startswith("drop ") and e.endswith(" %d" % value)]


def close_sheets(desk, driver):
    """Closes every sheet by its button; true once none shows."""
    while hs.sheets(driver):
        if not hs.close_sheet(desk, driver):
            return False
    return True


def check_after_normal_end(desk, keeper, cell, files, failures):
    first = desk.driver("first")
    drops = capture_drops(desk, keeper, first, cell, 1)
    if drops != ["drop %d %d 1" % RELEASE_POINT]:
        failures.append("the first driver's capture gave %s" % drops)
    if first.quit() is None or not first.wait_event("ended"):
        failures.append("the first driver did not end normally")
    helper = desk.driver("helper")
    if helper.ask("post-menu", hs.CSIDL_DRIVES, "properties", hs.menu_items(files[0]).hex()) != "1":
        failures.append("the helper could not post its request")
    events = hs.settled_events(helper, helper)
    if events is None or hs.sheets(helper):
        failures.append("after the normal end the helper's own request was carried out: %s" % hs.sheets(helper))
    helper.menu(hs.CSIDL_DRIVES, "properties", hs.menu_items(files[1]))
    shown = hs.wait_until(lambda: hs.sheets(helper))
    desk.screenshot("after-normal-end")
    print("hand-made request, then the library's ->", shown)
    if shown != [SHEET + files[1].rsplit("\\", 1)[1]]:
        failures.append("after the normal end, a hand-made and a library request opened %s" % shown)
    if not close_sheets(desk, helper):
        failures.append("the sheets did not close")
    return helper


def check_after_kill(desk, keeper, cell, killed, files, failures):
    killed.kill()
    after = desk.driver("after-kill")
    drops = capture_drops(desk, keeper, after, cell, 7)
    desk.screenshot("after-kill-capture")
    print("capture after the kill ->", drops)
    if drops != ["drop %d %d 7" % RELEASE_POINT]:
        failures.append("after a killed driver a new driver's capture gave %s, not one message" % drops)
    after.menu(hs.CSIDL_DRIVES, "properties", hs.menu_items(files[2]))
    shown = hs.wait_until(lambda: hs.sheets(after))
    hs.settled_events(after, after)
    shown = hs.sheets(after)
    desk.screenshot("after-kill-menu")
    print("menu request after the kill ->", shown)
    if shown != [SHEET + files[2].rsplit("\\", 1)[1]]:
        failures.append("after a killed driver a menu request opened %s, not one sheet" % shown)
    close_sheets(desk, after)
    if after.quit() is None:
        failures.append("the last driver did not end")


def main():
    failures = []
    with hs.HookDesk(CHECK, "hook-stale") as desk:
        files = [desk.make_file("stale/%s.txt" % name) for name in ("a", "b", "c")]
        keeper = desk.driver("tray")
        cell = hs.tray_cell(desk, keeper)
        helper = check_after_normal_end(desk, keeper, cell, files, failures)
        check_after_kill(desk, keeper, cell, helper, files, failures)
    return hs.report(CHECK, failures, "a removed hook does nothing and a killed one runs a request once")


if __name__ == "__main__":
    sys.exit(main())
