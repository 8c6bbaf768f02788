#!/usr/bin/env python3
"""Real drags out of velwin_rec's main menu window onto another program,
in a private copy of the shell-desktop prefix: velwin_rec.exe with its
real main menu window docked at the top and its real drags (the recorder's
stand-ins for drive and entry drags left out), and the drag helper (a drop
target logging the CF_HDROP paths that reach it), driven by xdotool:

- the test drive's button, held with the left button past the click time
  and dragged onto the helper's target window, reaches the other program
  as the drive's root in CF_HDROP.

Where the buttons lie comes from velwin_rec's map request; the helper's
DragOver events show the drag loop running before the release, and its
drop line is the event the case waits for. Root screenshots of each step
stay in the build folder (test-scratch/drag-main-menu/)."""

import os
import sys

import dragdrop_session as ds

sys.path.insert(0, os.path.join(ds.HERE, "..", "..", "..", "menus"))
import main_menu_check_support as mm  # noqa: E402
from check_drop_main_menu import Failed, MenuBar  # noqa: E402

CHECK = "check_drag_main_menu"
ROOT = "\\"
ENTRIES = [mm.folder(ROOT, 0), mm.show_directory("Show Root", 1, "C:\\")]
DRIVE = ds.TEST_DRIVE.upper()
# A left press held this long (longer than the click time) on a drive
# button starts its drag: input timing; what the drag does is waited for
# as events.
HOLD_SECONDS = 1.5


def drag_drive_onto_helper(session, helper, shown, failures):
    span = shown.drive(DRIVE)
    if span is None:
        raise Failed("the main menu window has no button of drive %s: %s" % (DRIVE, shown.describe()))
    source, target = span.centre(), helper.middle("target")
    drops = len(helper.events(r"drop .*"))
    session.xdo("mousemove", *source, "mousedown", 1, "sleep", HOLD_SECONDS)
    try:
        for step in range(1, ds.DRAG_STEPS + 1):
            session.xdo("mousemove", source[0] + (target[0] - source[0]) * step // ds.DRAG_STEPS,
                        source[1] + (target[1] - source[1]) * step // ds.DRAG_STEPS)
        running = ds.hs.creep_until(session, target, lambda: helper.events(r"over .*"))
        session.screenshot("drive-over-helper")
    finally:
        session.xdo("mouseup", 1)
    if not running:
        raise Failed("drive %s's button held and moved onto the helper started no drag: %s" %
                     (DRIVE, helper.lines()))
    dropped = helper.wait_event(r"drop .*", drops + 1)
    session.screenshot("drive-onto-helper")
    print("drive %s onto the helper ->" % DRIVE, dropped)
    wanted = "drop %s:\\" % DRIVE
    if not dropped or dropped[-1] != wanted:
        failures.append("drive %s's button dropped on the helper gave %s, not %s" % (DRIVE, dropped, wanted))


def main():
    failures = []
    ds.start.with_main_menu_window()
    os.environ["VELWIN_REC_REAL_DRAGS"] = "1"
    with ds.Session(CHECK, "drag-main-menu") as session:
        texts = mm.Texts(session.args.source_dir)
        velwin = session.velwin(edit_config=mm.make_config(texts, mm.DOCKED_TOP | mm.ALWAYS_ON_TOP, ENTRIES))
        bar = MenuBar(session, velwin, texts)
        try:
            shown = bar.wait_map(lambda m: not m.hidden and m.drive(DRIVE) is not None)
            session.screenshot("start")
            if shown.hidden or shown.drive(DRIVE) is None:
                raise Failed("the main menu window shows no button of drive %s: %s" % (DRIVE, shown.describe()))
            helper = session.helper(name="helper")
            drag_drive_onto_helper(session, helper, shown, failures)
        except (Failed, mm.RunBroken) as failed:
            failures.append(str(failed))
    return ds.report(CHECK, failures, "a main menu window's drive button dragged onto another program gives it the drive's root")


if __name__ == "__main__":
    sys.exit(main())
