#!/usr/bin/env python3
"""The shell-hook library's stand-in registration of Velwin's taskbar drop
target (Wine refuses a registration on another process's window): the
driver marshals a drop target of its own (table-strong) and hands it to
RegisterTaskbarDropTarget; a third program (the target program) drags
paths with the left button (xdotool) from its window onto the driver's tray
cell:

- the driver's target gets the drag's entry, its moves (at the pointer's
  screen point) and the drop with the paths, on its own thread;
- after RevokeTaskbarDropTarget the same drag over the taskbar reaches the
  driver no more, and ends on the target program's own window.

Screenshots stay in test-scratch/hook-drop-target/."""

import sys

import hook_session as hs

CHECK = "check_hook_drop_target"


def drag_from_second(desk, target):
    """Presses the left button in the target program's second window: true
    once its drag began."""
    started = len(target.events("drag-start"))
    desk.xdo("mousemove", *target.second_only_point(), "mousedown", 1)
    return target.wait_event("drag-start", started + 1) is not None


def check_registered(desk, driver, target, cell, paths, failures):
    if driver.ask("register-target") != "posted 1":
        failures.append("the drop target's registration was not posted")
        return
    if not drag_from_second(desk, target):
        desk.xdo("mouseup", 1)
        failures.append("the target program's drag did not begin")
        return
    entered = hs.creep_until(desk, cell, lambda: driver.events(r"enter .*"))
    desk.screenshot("over-the-tray-cell")
    ended = len(target.events(r"drag-end .*"))
    desk.xdo("mouseup", 1)
    dropped = driver.wait_event(r"drop .*")
    target.wait_event(r"drag-end .*", ended + 1)
    over = driver.events(r"over .*")
    print("registered: entered %s, over %s, dropped %s" % (entered, over, dropped))
    if entered != ["enter 1"]:
        failures.append("the drag over the tray cell did not enter the driver's target: %s" % entered)
    near = [tuple(int(v) for v in o.split()[1:]) for o in over]
    if not near or abs(near[0][0] - cell[0]) > 2 or abs(near[0][1] - cell[1]) > 2:
        failures.append("the driver's target was told the moves at %s, not at the tray cell %s" % (near, cell))
    if dropped != ["drop " + "|".join(paths)]:
        failures.append("the driver's target received %s, not the paths %s" % (dropped, paths))


def check_revoked(desk, driver, target, cell, failures):
    entries = len(driver.events(r"enter .*"))
    driver.ask("revoke-target")
    hs.settled_events(driver, driver)
    if not drag_from_second(desk, target):
        desk.xdo("mouseup", 1)
        failures.append("the target program's second drag did not begin")
        return
    hs.creep_until(desk, cell, lambda: None, seconds=2)
    desk.screenshot("revoked-over-the-tray-cell")
    # The drag goes on to the target program's own window, where it ends.
    reached = len(target.events(r"enter .*"))
    if not hs.creep_until(desk, target.target_only_point(), lambda: len(target.events(r"enter .*")) > reached):
        failures.append("the second drag never reached the target program's own window")
    desk.xdo("mouseup", 1)
    target.wait_event(r"drop .*")
    if len(driver.events(r"enter .*")) != entries:
        failures.append("after the revocation the drag still entered the driver's target: %s" % driver.events())


def main():
    failures = []
    with hs.HookDesk(CHECK, "hook-drop-target") as desk:
        paths = [desk.make_file("dropped/first.txt"), desk.make_file("dropped/second one.txt")]
        driver = desk.driver()
        cell = hs.tray_cell(desk, driver)
        target = desk.target(paths)
        check_registered(desk, driver, target, cell, paths, failures)
        check_revoked(desk, driver, target, cell, failures)
        if driver.quit() is None:
            failures.append("the driver did not end")
    return hs.report(CHECK, failures, "a drag over the taskbar reaches the registered target, and no more once revoked")


if __name__ == "__main__":
    sys.exit(main())
