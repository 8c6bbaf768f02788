#!/usr/bin/env python3
"""The compare dialog for real: velwin_rec in the shell-desktop prefix on a
private display, drive T: a host folder holding two directory trees a and
b (compare_check's) and two files p1 and p2 that differ past their first
block. The probe runs Compare Commands (kind 26) as a menu entry would;
the second field's chooser answers T:\\a (VELWIN_REC_BROWSE_PATH), and the
second operand is typed into it with xdotool, and a click on Compare
starts the compare.

- T:\\a with T:\\b: the compare window stops at each difference; the
  check reads what it shows (the window records of velwin_rec's probe),
  clicks Continue with the mouse, and at the end the closing message says
  that differences were shown (Enter closes it, and the dialog with it).
  What it showed is what `diff -rq a b` lists (diff names a directory on
  one side once, the compare each of its nested directories too: those are
  folded into the topmost).
- T:\\p1 with T:\\p2: the offset shown is cmp's first differing byte less
  one; Close (clicked) ends the run and the dialog.

Root screenshots of each step stay in the build folder
(test-scratch/compare-dialog/)."""

import os
import random
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import compare_check  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "compare_dialog_check"
TOOLS = ["Xvfb", "xdotool", "import", "cmp", "diff"]
COMPARE_KIND = "26"
DIRECTORY_MODE = "-1"
WAIT_SECONDS = 60
# The texts the compare window and its closing box show (the accelerator
# mark and line ends left out, as the window records give them).
CONTINUE, CLOSE = "Continue", "Close"
HEADINGS = {"Result of the comparison", "The file", "The directory"}
RESULTS = {
    "is only in the first directory tree.": "only-a",
    "is only in the second directory tree.": "only-b",
}
OFFSET_LEAD = "The contents differ from byte offset "
SAME = "No difference was found."
DIFFERENCES_SHOWN = "The differences found were shown one by one."
START_LABEL = "Compare"


class Failed(Exception):
    pass


def clean(text):
    return text.replace("?", "").strip()


class Session(probe_check.Rec):
    def __init__(self, shell, args, folder, display):
        super().__init__(shell, args, folder, "", {"VELWIN_REC_BROWSE_PATH": "T:\\a"})
        self.display = display
        self.shots = 0

    def xdo(self, *steps):
        subprocess.run(["xdotool"] + [str(step) for step in steps], check=True, capture_output=True,
                       env=dict(os.environ, DISPLAY=self.display))

    def screenshot(self, what):
        self.shots += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.shots, re.sub(r"\W+", "-", what)))
        subprocess.run(["import", "-window", "root", path], check=True, env=dict(os.environ, DISPLAY=self.display))

    def windows(self):
        records = self.window_records()
        if records is None:
            raise Failed("the probe gave no window records")
        return records

    def wait(self, what, find, seconds=WAIT_SECONDS):
        """Polls the window records until find(records) gives something."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = find(self.windows())
            if found:
                return found
            time.sleep(0.2)
        self.screenshot("never-" + what)
        raise Failed("%s never came" % what)

    def click(self, control):
        left, top, right, bottom = (int(v) for v in control[1:5])
        self.xdo("mousemove", (left + right) // 2, (top + bottom) // 2, "click", "1")

    def compare(self, first):
        code, out = self.probe("command", COMPARE_KIND, first, DIRECTORY_MODE, str(start.SETTLE_SECONDS))
        if code != 0:
            raise Failed("the probe's Compare Command on %s failed: %s" % (first, out))


def controls(window):
    return {int(c[0]): c for c in window["control"]}


def dialog_of(records):
    """The compare dialog: fields 1 and 2 and the start button 11."""
    for window in records:
        ids = controls(window)
        if 11 in ids and 1 in ids and 2 in ids and ids[11][-1] == START_LABEL:
            return window
    return None


def compare_window_of(records):
    """The compare window: its continue (1), Cancel (0) and view (2) buttons
    and no start button."""
    for window in records:
        ids = controls(window)
        if set(ids) == {0, 1, 2}:
            return window
    return None


def box_of(records, text):
    """The window whose drawn lines, joined, hold the text."""
    for window in records:
        if text in " ".join(" ".join(clean(t[-1]) for t in window["text"]).split()):
            return window
    return None


def shown_result(window):
    """What the window shows: (heading, result line, paths below the roots)."""
    texts = [clean(t[-1]) for t in window["text"]]
    heading = next((t for t in texts if t in HEADINGS), None)
    line = next((t for t in texts if t in RESULTS or t.startswith(OFFSET_LEAD) or t == SAME), None)
    paths = [t for t in texts if re.match(r"^T:\\[ab]\\", t) or re.match(r"^T:\\p[12]$", t)]
    return heading, line, tuple(paths)


def stable_dialog(session):
    """The dialog once two reads show it at the same place."""
    previous = None
    deadline = time.time() + WAIT_SECONDS
    while time.time() < deadline:
        dialog = session.wait("the compare dialog", dialog_of)
        if previous is not None and dialog["rect"] == previous["rect"]:
            return dialog
        previous = dialog
        time.sleep(0.3)
    raise Failed("the compare dialog kept moving")


def type_second_operand(session, text):
    """The second field holds the chooser's T:\\a: clicked, its text is cut
    back to T:\\ with BackSpace and the rest typed; a click on Compare
    starts the compare. A dialog opened after an earlier run takes the keys
    at once, as the first does."""
    wanted = "T:\\" + text
    dialog = stable_dialog(session)
    field = controls(dialog)[2]
    if field[-1] != "T:\\a":
        raise Failed("the second field holds %r, not the chooser's T:\\a" % field[-1])
    session.click(field)
    session.xdo("key", "--clearmodifiers", "End", *["BackSpace"] * (len(field[-1]) - len("T:\\")))
    session.xdo("type", "--delay", "60", text)
    try:
        session.wait("the typed operand", lambda r: dialog_of(r) if dialog_of(r) and
                     controls(dialog_of(r))[2][-1] == wanted else None)
    except Failed:
        focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True,
                               env=dict(os.environ, DISPLAY=session.display)).stdout.strip()
        raise Failed("%s typed, the second field holds %r (the X focus on %r)" %
                     (wanted, controls(stable_dialog(session))[2][-1], focus))
    session.screenshot("typed " + text)
    session.click(controls(dialog_of(session.windows()))[11])


def tree_run(session, failures):
    session.compare("T:\\a")
    type_second_operand(session, "b")
    found, last = set(), None
    while True:
        def stop_or_end(records):
            box = box_of(records, DIFFERENCES_SHOWN)
            if box:
                return ("end", box)
            window = compare_window_of(records)
            if window and controls(window)[1][-1] == CONTINUE:
                result = shown_result(window)
                if result[1] and result != last:
                    return ("stop", window)
            return None
        kind, window = session.wait("the next difference or the end", stop_or_end)
        if kind == "end":
            session.screenshot("tree end")
            session.xdo("key", "--clearmodifiers", "Return")
            break
        last = shown_result(window)
        heading, line, paths = last
        session.screenshot("difference %d" % (len(found) + 1))
        if line.startswith(OFFSET_LEAD):
            relatives = {p[5:].replace("\\", "/") for p in paths}
            if len(relatives) != 1:
                failures.append("a contents difference shows paths %s" % (paths,))
            found.add(("differ", relatives.pop() if relatives else ""))
        elif line in RESULTS and len(paths) == 1:
            found.add((RESULTS[line], paths[0][5:].replace("\\", "/")))
        else:
            failures.append("the compare window shows %s" % (last,))
        session.click(controls(window)[1])
        if len(found) > 40:
            raise Failed("the compare window keeps stopping: %s" % sorted(found))
    session.wait("the dialog closed after the tree compare", lambda r: dialog_of(r) is None and
                 compare_window_of(r) is None or None)
    folded = {(side, path) for side, path in found
              if not any(o_side == side and path.startswith(o + "/") for o_side, o in found)}
    expected = compare_check.diff_rq(session.drive)
    if {(s, p.lower()) for s, p in folded} != {(s, p.lower()) for s, p in expected}:
        failures.append("the dialog's tree compare showed %s, diff -rq lists %s" % (sorted(folded), sorted(expected)))


def file_run(session, failures):
    session.compare("T:\\p1")
    type_second_operand(session, "p2")
    window = session.wait("the result of p1 with p2", lambda r: compare_window_of(r) if compare_window_of(r) and
                          controls(compare_window_of(r))[1][-1] == CLOSE else None)
    session.screenshot("file result")
    _, line, _ = shown_result(window)
    expected = compare_check.cmp_offset(os.path.join(session.drive, "p1"), os.path.join(session.drive, "p2"))
    if line != OFFSET_LEAD + str(expected):
        failures.append("p1 with p2 shows %r, cmp says the offset is %d" % (line, expected))
    session.click(controls(window)[1])
    session.wait("the dialog closed after Close", lambda r: dialog_of(r) is None and
                 compare_window_of(r) is None or None)


def make_drive(folder):
    drive = os.path.join(folder, "tdrive")
    rng = random.Random(44)
    compare_check.make_trees(drive, rng)
    data = bytes(rng.getrandbits(8) for _ in range(3 * compare_check.BLOCK))
    compare_check.write(os.path.join(drive, "p1"), data)
    compare_check.write(os.path.join(drive, "p2"), compare_check.changed(data, compare_check.BLOCK + 77))
    return drive


def main():
    args = winerun.parse_args()
    host_tools.require_or_fail(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "compare-dialog"))
    drive = make_drive(folder)
    failures = []
    with private_display.start() as display, probe_check.shell_with_drive(args, folder, display, drive) as shell:
        session = Session(shell, args, folder, display)
        session.drive = drive
        try:
            if not session.wait_for("ready"):
                raise Failed("velwin_rec never became ready: %s" % session.lines())
            tree_run(session, failures)
            file_run(session, failures)
        except Failed as failed:
            failures.append(str(failed))
        if not session.end():
            failures.append("velwin_rec did not end on Close")
    return start.report(CHECK, failures, "the compare dialog's runs agree with diff -rq and cmp")


if __name__ == "__main__":
    sys.exit(main())
