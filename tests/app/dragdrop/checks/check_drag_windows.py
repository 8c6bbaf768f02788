#!/usr/bin/env python3
"""Real drags across Velwin's windows, in a private copy of the
shell-desktop prefix: velwin_rec.exe (Velwin recording the Commands it
runs) with its test drive T: (README.TXT, SUB, A.ZIP), two file windows
on T: opened by T:'s taskbar icon, and the drag helper (another program's
drop target logging what reaches it), driven by xdotool:

- A's README.TXT row, held with the right button (the left one marks rows
  in the default click mode), dragged onto B's list below its
  rows, onto B's SUB row and onto B's A.ZIP row gives a copy each (the
  file's path, the list's file mode, B's directory, T:\\SUB and the
  archive T:\\A.ZIP: as targets);
- the same row dropped on the helper's target window reaches the other
  program as the file's path in CF_HDROP.

Each drag runs in Velwin's own process while the button is held. On its
way it passes over the helper's target window, whose DragOver events show
that the drag loop runs before the pointer goes on to the target; the
copy's transcript line is the event each case waits for. Root
screenshots of each step stay in the build folder
(test-scratch/drag-windows/)."""

import io
import os
import re
import sys
import zipfile

import dragdrop_session as ds

sys.path.insert(0, os.path.join(ds.HERE, "..", "..", "..", "windows"))
import check_file_window_input as fwi  # noqa: E402

CHECK = "check_drag_windows"
COPY_KIND = 3
PATH_IS_FILE = -3
LIST_SEPARATOR = "|"
DRIVE = ds.TEST_DRIVE.upper() + ":"
LETTER_ICON = 2 * (ord(DRIVE[0]) - ord("A")) + 1
SOURCE_FILE = "README.TXT"
# Window A's caption is dragged up until A's bottom lies this far above the
# middle of the helper's target window, which A hid.
CLEAR_OF_HELPER = 20
# A right press held this long (longer than the double-click time) starts a
# row's drag: input timing; what the drag does is waited for as events.
HOLD_SECONDS = 1.5
# A point of a window's caption below the top of its frame.
CAPTION_DEPTH = 12


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


def make_drive(session):
    """T:'s files: a text file, a directory with a file and a small zip."""
    session.make_file(SOURCE_FILE)
    session.make_file("SUB/NOTE.TXT")
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w") as archive:
        archive.writestr("INSIDE.TXT", "packed\r\n")
    with open(os.path.join(session.drive, "A.ZIP"), "wb") as f:
        f.write(packed.getvalue())


def wide_windows(config):
    """File windows wide enough for every name in full."""
    return ds.start.with_sections(
        config, ds.start.section(fwi.DEFAULT_SECTION, dict(ds.start.SAVED_OPTIONS, **fwi.WIDE)))


class FileWindows(fwi.Session):
    """The probe's file-window records of the recorder, clicks and
    screenshots on the session's display."""

    def __init__(self, session, velwin):
        self.session = session
        self.shell, self.args, self.folder = session.shell, session.args, session.folder
        self.display = session.display
        self.transcript, self.process = velwin.transcript, velwin.process
        self.answers, self.last_click = 0, 0

    def screenshot(self, what):
        return self.session.screenshot(what)


def copy_line(path, target):
    return r"command %d %s\|%d\|%s\|.*" % (COPY_KIND, re.escape(path), PATH_IS_FILE, re.escape(target))


def empty_list_point(window):
    """A point of the list below its last row."""
    left, top, right, bottom = window.panes[window.list_pane][:4]
    pitch = window.rows[1][0] - window.rows[0][0] if len(window.rows) > 1 else 16
    y = top + window.rows[-1][0] + 2 * pitch + pitch // 2
    if y >= bottom - 2:
        raise Failed("%s's list has no room below its rows" % window.title)
    return left + 10, y


def drag_via_helper(session, helper, source, target):
    """Presses at the source, moves onto the helper's target window until
    its DragOver events show the drag loop running, goes on to the target
    (until the helper saw the drag leave) and releases there. True when
    the drag was seen running."""
    overs, leaves = len(helper.events(r"over .*")), len(helper.events("leave"))
    session.xdo("mousemove", *source, "mousedown", 3, "sleep", HOLD_SECONDS)
    try:
        running = drag_steps(session, source, helper.middle("target"),
                                     lambda: len(helper.events(r"over .*")) > overs)
        session.screenshot("over-helper")
        if running:
            drag_steps(session, helper.middle("target"), target, lambda: len(helper.events("leave")) > leaves)
            session.screenshot("over-target")
    finally:
        session.xdo("mouseup", 3)
    return running


def check_row_drags(session, velwin, windows, helper, a_title, b_title, failures):
    for what, point_of, target in (
            ("B's list below its rows", empty_list_point, DRIVE),
            ("B's SUB row", lambda b: b.row_point("SUB"), DRIVE + "\\SUB"),
            ("B's A.ZIP row", lambda b: b.row_point("A.ZIP"), DRIVE + "\\A.ZIP:")):
        a = windows.window_titled(a_title)
        b = windows.window_titled(b_title)
        before = len(velwin.lines())
        path = DRIVE + "\\" + SOURCE_FILE
        if not drag_via_helper(session, helper, a.row_point(SOURCE_FILE), point_of(b)):
            failures.append("A's %s row pressed and moved started no drag onto %s" % (SOURCE_FILE, what))
            continue
        got = velwin.wait_line(copy_line(path, target), before)
        session.screenshot("copy-onto-" + re.sub(r"\W+", "-", what))
        print("%s onto %s ->" % (SOURCE_FILE, what), velwin.lines()[before:])
        if not got:
            failures.append("%s dragged onto %s gave %s, not a copy to %s" %
                            (SOURCE_FILE, what, velwin.lines()[before:], target))


def check_drag_out(session, windows, helper, a_title, failures):
    """A's row dropped on the helper: another program gets the file."""
    a = windows.window_titled(a_title)
    drops = len(helper.events(r"drop .*"))
    source, target = a.row_point(SOURCE_FILE), helper.middle("target")
    session.xdo("mousemove", *source, "mousedown", 3, "sleep", HOLD_SECONDS)
    try:
        drag_steps(session, source, target, lambda: len(helper.events(r"over .*")) > 0)
    finally:
        session.xdo("mouseup", 3)
    dropped = helper.wait_event(r"drop .*", drops + 1)
    session.screenshot("row-onto-helper")
    print("%s onto the helper ->" % SOURCE_FILE, dropped)
    wanted = "drop %s\\%s" % (DRIVE, SOURCE_FILE)
    if not dropped or dropped[-1] != wanted:
        failures.append("A's %s row dropped on the helper gave %s, not %s" % (SOURCE_FILE, dropped, wanted))


def window_rect(windows, title):
    """The rectangle (left, top, right, bottom) of the window with that
    title in the probe's records."""
    records = windows.window_records() or []
    found = [r for r in records if r.get("title") == [title] and len(r.get("rect", [])) == 4]
    return tuple(int(v) for v in found[0]["rect"]) if found else None


def uncover_helper(session, windows, title, helper):
    """Drags the window's caption up until the window's bottom lies above
    the middle of the helper's target window (the probe's rectangle shows
    it moved)."""
    left, top, right, bottom = window_rect(windows, title)
    rise = bottom - (helper.middle("target")[1] - CLEAR_OF_HELPER)
    if rise <= 0:
        return
    caption = ((left + right) // 2, top + CAPTION_DEPTH)
    session.xdo("mousemove", *caption, "mousedown", 1)
    for step in range(1, ds.DRAG_STEPS + 1):
        session.xdo("mousemove", caption[0], caption[1] - rise * step // ds.DRAG_STEPS)
    session.xdo("mouseup", 1)
    moved = ds.hs.wait_until(lambda: (lambda rect: rect and rect[1] <= top - rise + 1 and rect)(
        window_rect(windows, title)))
    session.screenshot("window-moved-up")
    if not moved:
        raise Failed("%s's caption dragged up did not move it: %s" % (title, window_rect(windows, title)))


def open_two_windows(session, velwin, windows):
    """T:'s letter icon clicked twice: windows A and B on T:; their titles."""
    if LETTER_ICON not in velwin.cells:
        raise Failed("the taskbar has no icon for %s: %s" % (DRIVE, sorted(velwin.cells)))
    number_open, number_close = fwi.title_texts(session.args.source_dir)
    titles = ["%s%d%s%s" % (number_open, n, number_close, DRIVE) for n in (1, 2)]
    windows.click(velwin.cells[LETTER_ICON])
    windows.window_titled(DRIVE)
    windows.click(velwin.cells[LETTER_ICON])
    windows.wait_until("windows A and B on T:", lambda found: sorted(w.title for w in found) == titles and
                       all(w.rows for w in found))
    return titles


def main():
    failures = []
    with ds.Session(CHECK, "drag-windows") as session:
        make_drive(session)
        velwin = session.velwin(edit_config=wide_windows)
        windows = FileWindows(session, velwin)
        try:
            a_title, b_title = open_two_windows(session, velwin, windows)
            helper = session.helper(name="helper")
            uncover_helper(session, windows, a_title, helper)
            check_row_drags(session, velwin, windows, helper, a_title, b_title, failures)
            check_drag_out(session, windows, helper, a_title, failures)
        except (Failed, fwi.Failed) as failed:
            failures.append(str(failed))
    return ds.report(CHECK, failures, "rows dragged across Velwin's windows are copied where they land, and reach another program")


def drag_steps(session, start, end, arrived):
    """With the button held: moves in steps from start to end, then creeps
    there until arrived() is true (its value, or None)."""
    for step in range(1, ds.DRAG_STEPS + 1):
        session.xdo("mousemove", start[0] + (end[0] - start[0]) * step // ds.DRAG_STEPS,
                    start[1] + (end[1] - start[1]) * step // ds.DRAG_STEPS)
    return ds.hs.creep_until(session, end, arrived)


if __name__ == "__main__":
    sys.exit(main())
