#!/usr/bin/env python3
"""The shell-hook library's drag requests carried out in the taskbar of the
shell desktop: xdotool holds the right button on the driver's tray cell,
the driver marshals a recording data object of paths on the test drive
and asks for the drag (ShellDoDragDrop), and the pointer moves to the
target program's windows:

- released over the target, the target receives the paths (CF_HDROP); the
  data object was asked for them and is released at the end;
- left clicks while the right button holds the drag bring the target's
  second window forward and the target back (WM_ACTIVATE, the z-order and
  sampled pixels of the part they share);
- Esc cancels: the target sees the drag leave and no drop, and the data
  object is released;
- a stream of size 0 is refused: ShellDoDragDrop answers 0 and the taskbar
  takes no capture.

Screenshots of each step stay in test-scratch/hook-drag/."""

import sys

import hook_session as hs

CHECK = "check_hook_drag"
RIGHT_DOWN = "tray 0x204"
FILE_KIND, FILE_LIST_MODE = 0, -4
TARGET_RGB, SECOND_RGB = (220, 0, 0), (0, 160, 0)
TARGET_CLASS, SECOND_CLASS, TASKBAR_CLASS = "VelHookDropTarget", "VelHookSecondWindow", "Shell_TrayWnd"
PIXEL_SECONDS, PIXEL_STEP = 10, 0.5


def start_drag(desk, driver, cell, paths):
    """Holds the right button on the tray cell and asks for the drag of the
    paths: true when it was posted."""
    presses = len(driver.events(RIGHT_DOWN))
    desk.xdo("mousemove", *cell, "mousedown", 3)
    if not driver.wait_event(RIGHT_DOWN, presses + 1):
        return False
    return driver.ask("drag", FILE_KIND, FILE_LIST_MODE, "|".join(paths)) == "posted 1"


def over_target(desk, target, point):
    """Brings the drag over the target: true once it entered."""
    entered = len(target.events(r"enter .*"))
    return hs.creep_until(desk, point, lambda: len(target.events(r"enter .*")) > entered) is not None


def check_drop(desk, driver, target, cell, paths, failures):
    released = len(driver.events("data-object released"))
    if not start_drag(desk, driver, cell, paths):
        desk.xdo("mouseup", 3)
        failures.append("the drag was not posted")
        return
    if not over_target(desk, target, target.target_only_point()):
        desk.screenshot("drop-not-entered")
        desk.xdo("mouseup", 3)
        failures.append("the drag never came over the target: %s" % target.events())
        return
    desk.screenshot("drop-over-target")
    desk.xdo("mouseup", 3)
    got = target.wait_event(r"drop .*")
    print("dropped ->", got)
    if got != ["drop " + "|".join(paths)]:
        failures.append("the target received %s, not the paths %s" % (got, paths))
    if not driver.wait_event("data-object released", released + 1):
        failures.append("the data object was not released after the drop")
    asked = set(driver.events(r"asked .*"))
    if "asked GetData 15 1" not in asked:
        failures.append("the data object was never asked for its paths: %s" % sorted(asked))


def front_colour(desk, target, what):
    shot = desk.screenshot(what)
    return desk.pixel(shot, *target.overlap_point())


def target_above_second(driver):
    order = [entry.split("|")[0] for entry in (driver.ask("z-order") or "").split("\t")]
    return TARGET_CLASS in order and SECOND_CLASS in order and order.index(TARGET_CLASS) < order.index(SECOND_CLASS)


def comes_to_front(desk, target, name, colour, before):
    """Whether the window became the active one and shows in the part the
    two windows share."""
    came = target.wait_event("active " + name, before + 1)
    seen = hs.wait_until(lambda: front_colour(desk, target, "left-click-" + name) == colour, PIXEL_SECONDS,
                         step=PIXEL_STEP)
    return bool(came and seen)


def check_left_clicks_cycle(desk, driver, target, cell, paths, failures):
    """Each left click cycles the two top windows: when the window under
    the pointer is the first of them, it goes to the bottom and the second
    comes to the foreground, else the window under the pointer does. Wine's
    taskbar is no topmost window, so it is one of the top two once the
    target went down: the clicks bring the second window forward, send it
    back behind the target (the taskbar takes the foreground), and bring
    the target forward again."""
    desk.xdo("mousemove", *target.target_only_point(), "click", 1)
    if not hs.wait_until(lambda: driver.ask("foreground") == TARGET_CLASS):
        failures.append("the target did not come to the foreground before the left clicks")
        return
    if not start_drag(desk, driver, cell, paths) or not over_target(desk, target, target.overlap_point()):
        desk.xdo("mouseup", 3)
        failures.append("the drag for the left clicks never came over the target")
        return
    before = len(target.events("active second"))
    desk.xdo("click", 1)
    if not comes_to_front(desk, target, "second", SECOND_RGB, before):
        failures.append("a left click during the drag did not bring the second window forward (%s)"
                        % target.events(r"active .*")[-3:])
    desk.xdo("click", 1)
    # Wine does not repaint the target where the second window uncovered
    # it until the target is activated: the order tells.
    if not hs.wait_until(lambda: target_above_second(driver)) or driver.ask("foreground") != TASKBAR_CLASS:
        failures.append("a second left click did not send the second window behind the target: %s"
                        % driver.ask("z-order"))
    before = len(target.events("active target"))
    desk.xdo("click", 1)
    if not comes_to_front(desk, target, "target", TARGET_RGB, before):
        failures.append("a third left click during the drag did not bring the target forward (%s)"
                        % target.events(r"active .*")[-3:])
    # The release drops on the target, which is in front again.
    released = len(driver.events("data-object released"))
    desk.xdo("mouseup", 3)
    driver.wait_event("data-object released", released + 1)


def cancel_with_escape(desk, driver, target, name, failures):
    """Esc ends the held drag without a drop; the pointer is released after."""
    drops = len(target.events(r"drop .*"))
    leaves = len(target.events("leave"))
    released = len(driver.events("data-object released"))
    desk.xdo("key", "Escape")
    left = target.wait_event("leave", leaves + 1)
    desk.xdo("mouseup", 3)
    ended = driver.wait_event("data-object released", released + 1)
    desk.screenshot("escape-" + name.replace(" ", "-"))
    if not left or not ended or len(target.events(r"drop .*")) != drops:
        failures.append("%s: Esc did not cancel the drag (leave %s, ended %s, drops %s)"
                        % (name, bool(left), bool(ended), target.events(r"drop .*")[drops:]))


def check_escape(desk, driver, target, cell, paths, failures):
    """Wine hands keys to the thread of the foreground window, so the drag's
    loop in the taskbar's thread sees Esc only when the taskbar is in front
    (a press on a tray icon does not bring it there)."""
    if driver.ask("front-taskbar") != "1" or not hs.wait_until(lambda: driver.ask("foreground") == TASKBAR_CLASS):
        failures.append("the taskbar could not be brought to the foreground")
        return
    if not start_drag(desk, driver, cell, paths) or not over_target(desk, target, target.target_only_point()):
        desk.xdo("mouseup", 3)
        failures.append("the drag for Esc never came over the target")
        return
    cancel_with_escape(desk, driver, target, "over the target", failures)


def check_empty_stream(driver, failures):
    answer = driver.ask("drag-empty")
    holder = driver.ask("capture-holder")
    if answer != "posted 0" or holder != "none":
        failures.append("a stream of size 0 gave %s and the taskbar's capture %s" % (answer, holder))


def main():
    failures = []
    with hs.HookDesk(CHECK, "hook-drag") as desk:
        paths = [desk.make_file("drag/one.txt"), desk.make_file("drag/two words.txt")]
        driver = desk.driver()
        cell = hs.tray_cell(desk, driver)
        target = desk.target()
        check_empty_stream(driver, failures)
        check_drop(desk, driver, target, cell, paths, failures)
        check_left_clicks_cycle(desk, driver, target, cell, paths, failures)
        check_escape(desk, driver, target, cell, paths, failures)
        if driver.quit() is None:
            failures.append("the driver did not end")
    return hs.report(CHECK, failures, "drags from the taskbar drop paths, cycle windows and cancel")


if __name__ == "__main__":
    sys.exit(main())
