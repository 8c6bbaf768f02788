#!/usr/bin/env python3
"""Named file sets shared between two open file-set dialogs, by real input:
velwin_rec in the shell-desktop prefix on a private display, its set
request window (tests/app/sets_rec.h) asked for two file-set dialogs, each
from a task of its own over a filter of its own.

- In the second dialog (on top, worked with keys only): "*.c" typed and
  Enter put it into the include list; Alt+S opens the naming dialog, where
  "Sources" and Enter save the set. Both dialogs' set lists then hold
  "Sources" (velwin_rec reports their combo boxes), selected in the second
  only.
- "*.h", Enter, Alt+S and "Scratch" save a second set: both lists hold
  both. Alt+D and Enter (Yes to the question) delete "Scratch": it leaves
  both lists.
- Alt+O accepts the second dialog: its filter holds both patterns and,
  its set deleted, no set name.
- The first dialog, alone now, is worked with the mouse: a click on its
  combo box and Down load "Sources", whose pattern its include list then
  shows; a click on OK hands the set back, named.
- After Close the configuration file (configparser) holds the section
  "SelectionSet Sources" with its one pattern and no "SelectionSet
  Scratch".

Root screenshots of each step stay in the build folder
(test-scratch/file-sets/)."""

import configparser
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
APP_TESTS = os.path.join(HERE, "..", "app")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, APP_TESTS)
import check_velwin_masks as masks  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_file_sets"
TOOLS = ["xdotool", "import", "Xvfb"]
REQUEST_CLASS = "VEL_SETS_rec"
REQUEST_MESSAGE = "0x8001"
FILE_SET, REPORT_ROWS = "0", "3"
TITLE = "File Set"
NAMING_TITLE = "Save File Set"
# The question box is a window of the program's own class with its title.
CHILD_CLASS, BOX_TITLE = "VEL_CHILD", "VELMORA"
COMBO_LABEL = "Named set"
INCLUDE_LIST, OK_ID = "11", "51"
FAMILY = "SelectionSet "
PACE = 0.4


class Sets(masks.Masks):
    """velwin_rec with its file-set dialogs read through the window probe
    and its set request window."""

    def request(self, kind, mode="0"):
        # The probe takes lParam before wParam.
        if self.shell.probe("post", REQUEST_CLASS, REQUEST_CLASS, REQUEST_MESSAGE, mode, kind) != 0:
            raise SystemExit("%s: the request could not be posted" % CHECK)

    def windows(self):
        self.answers = getattr(self, "answers", 0) + 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                          str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
        if code != 0 or not os.path.exists(answer):
            return []
        with open(answer, encoding="latin-1", newline="") as f:
            return probe.parse_records(f.read()) or []

    def titled(self, title):
        """The records of the open windows of a title, newest first."""
        return [w for w in self.windows() if w.get("title") == [title]]

    def wait_titled(self, title, test):
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            found = self.titled(title)
            if test(found) or time.time() > deadline or self.process.poll() is not None:
                return found
            time.sleep(0.2)

    def wait_box(self, shown):
        """Whether a question box is shown (or gone) within the time."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            code, listed = self.shell.probe_output("list", CHILD_CLASS)
            rows = [line.split("\t") for line in listed.splitlines()] if code == 0 else []
            found = any(len(row) == 6 and row[5] == "1" and row[0].upper() == BOX_TITLE for row in rows)
            if found == shown:
                return True
            if time.time() > deadline or self.process.poll() is not None:
                return False
            time.sleep(0.2)

    def rows(self):
        """Each open file-set dialog's set rows and selected row, oldest
        first: [(names, selected)]."""
        before = len(self.lines())
        self.request(REPORT_ROWS)
        if self.wait_line(before, "file-set-rows-end") is None:
            return None
        report = []
        for line in self.lines()[before:]:
            if line.startswith("file-set-rows "):
                _, names, selected = line.split(" ", 1)[1].split("|")
                report.append((names.split(";") if names else [], int(selected)))
            elif line.startswith("file-set-rows-end"):
                break
        return report

    def wait_rows(self, wanted):
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            got = self.rows()
            if got == wanted or time.time() > deadline or self.process.poll() is not None:
                return got
            time.sleep(0.2)


def items(dialog, list_id):
    return [fields[3] for fields in dialog["item"] if fields[0] == list_id]


control, centre = masks.control, masks.centre


def combo_point(dialog):
    """A point inside the combo box, right of its label (the combo box is a
    system window the probe gives no rectangle of)."""
    panes = {p[0]: tuple(int(v) for v in p[1:]) for p in dialog["pane"]}
    for t in dialog["text"]:
        if t[8] == COMBO_LABEL and t[0] in panes:
            return panes[t[0]][0] + int(t[3]) + 40, panes[t[0]][1] + (int(t[2]) + int(t[4])) // 2
    return None


def save_set(rec, name, failures):
    """Alt+S in the top dialog, the name typed and Enter."""
    rec.xdo("key", "alt+s")
    naming = rec.wait_titled(NAMING_TITLE, lambda d: len(d) == 1)
    if len(naming) != 1:
        failures.append("Alt+S opened %d naming dialogs" % len(naming))
        return False
    rec.xdo("type", "--delay", "60", name)
    rec.screenshot("naming-" + name)
    rec.xdo("key", "Return")
    if rec.wait_titled(NAMING_TITLE, lambda d: not d):
        failures.append("the naming dialog stayed after saving %s" % name)
        return False
    return True


def add_pattern(rec, pattern):
    rec.xdo("type", "--delay", "60", pattern)
    rec.xdo("key", "Return", "sleep", PACE)


def check_two_dialogs(rec, failures):
    rec.request(FILE_SET)
    if len(rec.wait_titled(TITLE, lambda d: len(d) == 1)) != 1:
        failures.append("the first request showed no file-set dialog")
        return
    rec.request(FILE_SET)
    dialogs = rec.wait_titled(TITLE, lambda d: len(d) == 2 and "focused" in control(d[0], "12")[1])
    rec.screenshot("two-dialogs")
    if len(dialogs) != 2:
        failures.append("two requests showed %d file-set dialogs" % len(dialogs))
        return

    add_pattern(rec, "*.c")
    if not save_set(rec, "Sources", failures):
        return
    got = rec.wait_rows([(["Sources"], -1), (["Sources"], 0)])
    rec.screenshot("sources-saved")
    if got != [(["Sources"], -1), (["Sources"], 0)]:
        failures.append("after saving Sources the dialogs list %s" % got)

    add_pattern(rec, "*.h")
    if not save_set(rec, "Scratch", failures):
        return
    both = ["Scratch", "Sources"]
    got = rec.wait_rows([(both, -1), (both, 0)])
    if got != [(both, -1), (both, 0)]:
        failures.append("after saving Scratch the dialogs list %s" % got)

    rec.xdo("key", "alt+d")
    if not rec.wait_box(True):
        failures.append("Alt+D asked no question")
        return
    rec.screenshot("delete-question")
    rec.xdo("key", "Return")
    if not rec.wait_box(False):
        failures.append("Enter left the question open")
    got = rec.wait_rows([(["Sources"], -1), (["Sources"], -1)])
    rec.screenshot("scratch-deleted")
    if got != [(["Sources"], -1), (["Sources"], -1)]:
        failures.append("after deleting Scratch the dialogs list %s" % got)

    before = len(rec.lines())
    rec.xdo("key", "alt+o")
    got = rec.wait_line(before, "file-set-result")
    if got != "file-set-result 1||*.c;*.h||00000000|00000000|FFFFFFFF":
        failures.append("OK in the second dialog gave %s" % got)

    dialogs = rec.wait_titled(TITLE, lambda d: len(d) == 1)
    if len(dialogs) != 1:
        failures.append("%d dialogs are left after OK" % len(dialogs))
        return
    point = combo_point(dialogs[0])
    if point is None:
        failures.append("the first dialog shows no set label")
        return
    # The click drops the list down; Down chooses its first row, which
    # loads the set (the dialog lays itself out anew with it).
    rec.xdo("mousemove", *point, "click", "1", "sleep", PACE, "key", "Down")
    dialogs = rec.wait_titled(TITLE, lambda d: len(d) == 1 and items(d[0], INCLUDE_LIST) == ["*.c"])
    rec.screenshot("sources-loaded")
    if len(dialogs) != 1 or items(dialogs[0], INCLUDE_LIST) != ["*.c"]:
        failures.append("choosing Sources in the first dialog shows %s" %
                        [items(d, INCLUDE_LIST) for d in dialogs])
        return
    ok = control(dialogs[0], OK_ID)
    before = len(rec.lines())
    rec.xdo("mousemove", *centre(ok[0]), "click", "1")
    got = rec.wait_line(before, "file-set-result")
    wanted = "file-set-result 1|Sources|*.c||00000000|00000000|FFFFFFFF"
    if got != wanted:
        failures.append("OK in the first dialog gave %s, not %s" % (got, wanted))


def check_saved(rec, failures):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",), strict=True, allow_no_value=True)
    parser.optionxform = str
    with open(rec.config_path, encoding="cp1252") as f:
        parser.read_file(f)
    if not parser.has_section(FAMILY + "Sources"):
        failures.append("the saved configuration has no section %sSources: %s" % (FAMILY, parser.sections()))
    else:
        keys = parser[FAMILY + "Sources"]
        if keys.get("IncludeCount") != "1" or keys.get("Include0") != "*.c":
            failures.append("the set Sources was saved as %s" % dict(keys))
    if parser.has_section(FAMILY + "Scratch"):
        failures.append("the deleted set Scratch was saved")


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "file-sets")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            rec = Sets(shell, args, folder, display, "sets", edit_config=start.with_save_at_exit)
            if not rec.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % rec.lines())
            else:
                check_two_dialogs(rec, failures)
                rec.shell.probe("post", probe.REC_CLASS, probe.REC_TITLE, probe.WM_SYSCOMMAND, "0", probe.SC_CLOSE)
                if start.wait_exit(rec.process) is None:
                    failures.append("velwin_rec did not end on Close")
                else:
                    check_saved(rec, failures)
        finally:
            shell.close()
    return start.report(CHECK, failures, "two file-set dialogs share their named sets, and the sets are saved")


if __name__ == "__main__":
    sys.exit(main())
