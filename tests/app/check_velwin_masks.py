#!/usr/bin/env python3
"""The file-mask dialog in velwin_rec.exe (Velwin under names of its own,
recording what it hands on) in the shell-desktop prefix on a private
display, opened as an edit field's mask button opens it: velwin_rec's
mask request window starts one chooser task per message the check posts.

- A fresh configuration lists the 73 built-in masks (the window probe's
  item records of the dialog's list).
- Two dialogs of two tasks: rows marked with the mouse in the first; in
  the second two masks that differ only in case typed into the edit field
  with Enter. The first then lists both, in order and upper case first, and
  its marks stay on the masks they were on. OK in each hands back its own
  marked masks.
- One mask: a mask typed with blanks around it and Enter hands back the
  trimmed mask.
- Space on an unmarked row pops up the list's menu, whose Delete takes
  that row alone; Cancel with a row marked hands back nothing.
- At the end the saved configuration (configparser) holds every mask
  left.

The first dialog is worked with the mouse while it stands alone; the
second, shown at the same place, only with keys (in Wine's shell desktop
the X window of a later window at one place is not raised above the
earlier one). Root screenshots of each step stay in the build folder
(test-scratch/velwin-masks/)."""

import configparser
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import check_velwin_taskbar as taskbar  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "Xvfb"]
REQUEST_CLASS = "VEL_MASKS_rec"
REQUEST_MESSAGE = "0x8001"
SINGLE, MULTIPLE = "0", "1"
TITLE = "File Masks"
BUILTIN_COUNT = 73
LIST_ID, FIELD_ID, OK_ID, CANCEL_ID = "1", "2", "4", "0"
SECTION, COUNT_KEY, MASK_KEY = "FileMasks", "Count", "Mask"
MARKED = ["*.ASM", "*.BAT"]
TYPED = ["*.aaa", "*.AAA"]
PACE = 0.4


class Masks(taskbar.Tray):
    """velwin_rec with its mask dialogs read through the window probe."""

    def request(self, mode):
        if self.shell.probe("post", REQUEST_CLASS, REQUEST_CLASS, REQUEST_MESSAGE, "0", mode) != 0:
            raise SystemExit("check_velwin_masks: the request could not be posted")

    def dialogs(self):
        """The records of the open mask dialogs, newest first."""
        self.answers = getattr(self, "answers", 0) + 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                          str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
        if code != 0 or not os.path.exists(answer):
            return []
        with open(answer, encoding="latin-1", newline="") as f:
            windows = probe.parse_records(f.read()) or []
        return [w for w in windows if w.get("title") == [TITLE]]

    def wait_dialogs(self, test):
        """The dialogs' records once test holds for them (the last ones
        read when the time is up)."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            dialogs = self.dialogs()
            if test(dialogs) or time.time() > deadline or self.process.poll() is not None:
                return dialogs
            time.sleep(0.2)

    def wait_line(self, before, prefix):
        deadline = time.time() + start.SETTLE_SECONDS
        while time.time() < deadline and self.process.poll() is None:
            found = [line for line in self.lines()[before:] if line.startswith(prefix)]
            if found:
                return found[0]
            time.sleep(0.1)
        return None


def items(dialog):
    """The list's items in order: (text, state words)."""
    return [(fields[3], fields[2].split(",")) for fields in dialog["item"] if fields[0] == LIST_ID]


def texts(dialog):
    return [text for text, _ in items(dialog)]


def marked(dialog):
    return [text for text, state in items(dialog) if "marked" in state]


def control(dialog, control_id):
    """A control's screen rectangle (inclusive), state words and text."""
    for fields in dialog["control"]:
        if fields[0] == control_id:
            return tuple(int(v) for v in fields[1:5]), fields[5].split(","), fields[6]
    return None


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def row_point(dialog, mask):
    """The screen point of the row of a mask that the list draws."""
    panes = {p[0]: tuple(int(v) for v in p[1:]) for p in dialog["pane"]}
    for t in dialog["text"]:
        if t[8] == mask and t[0] != "-1" and t[0] in panes:
            return panes[t[0]][0] + 30, panes[t[0]][1] + (int(t[2]) + int(t[4])) // 2
    return None


def check_two_dialogs(rec, failures):
    rec.request(MULTIPLE)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1 and len(items(d[0])) == BUILTIN_COUNT)
    if len(dialogs) != 1 or len(items(dialogs[0])) != BUILTIN_COUNT:
        failures.append("the first dialog lists %s" % [texts(d) for d in dialogs])
        return
    first = dialogs[0]
    builtin = texts(first)
    if builtin[0] != "*" or builtin != sorted(builtin, key=lambda m: (m.upper(), m)):
        failures.append("the built-in masks are not in list order: %s" % builtin)
    for mask in MARKED:
        point = row_point(first, mask)
        if point is None:
            failures.append("no row of %s is drawn" % mask)
            return
        rec.xdo("mousemove", *point, "click", "1", "sleep", PACE)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1 and marked(d[0]) == MARKED)
    rec.screenshot("first-marked")
    if len(dialogs) != 1 or marked(dialogs[0]) != MARKED:
        failures.append("the clicks marked %s, not %s" % ([marked(d) for d in dialogs], MARKED))
        return

    rec.request(MULTIPLE)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 2 and "focused" in (control(d[0], LIST_ID) or ((), [], ""))[1])
    if len(dialogs) != 2:
        failures.append("the second request shows %d dialogs" % len(dialogs))
        return
    # From the list, Tab reaches the edit field; each mask is added by Enter.
    rec.xdo("key", "Tab")
    dialogs = rec.wait_dialogs(lambda d: len(d) == 2 and "focused" in control(d[0], FIELD_ID)[1])
    if len(dialogs) != 2 or "focused" not in control(dialogs[0], FIELD_ID)[1]:
        failures.append("Tab did not focus the second dialog's edit field")
        return
    for mask in TYPED:
        rec.xdo("type", "--delay", "60", mask)
        rec.xdo("key", "Return", "sleep", PACE)
    wanted = ["*", "*.$$$", "*.AAA", "*.aaa"]
    dialogs = rec.wait_dialogs(lambda d: len(d) == 2 and all(texts(x)[:4] == wanted for x in d))
    rec.screenshot("typed-in-second")
    if len(dialogs) != 2 or any(texts(d)[:4] != wanted or len(items(d)) != BUILTIN_COUNT + 2 for d in dialogs):
        failures.append("after typing in the second dialog the lists begin %s, not %s" %
                        ([texts(d)[:4] for d in dialogs], wanted))
        return
    second, first = dialogs
    if marked(first) != MARKED:
        failures.append("the first dialog's marks moved to %s" % marked(first))
    if marked(second) != sorted(TYPED):
        failures.append("the second dialog marked %s, not the typed masks" % marked(second))

    before = len(rec.lines())
    rec.xdo("key", "alt+o")
    got = rec.wait_line(before, "masks-")
    if got != "masks-chosen " + "|".join(sorted(TYPED)):
        failures.append("OK in the second dialog gave %s" % got)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1)
    rec.screenshot("first-again")
    if len(dialogs) != 1:
        failures.append("%d dialogs are left after OK" % len(dialogs))
        return
    ok = control(dialogs[0], OK_ID)
    before = len(rec.lines())
    rec.xdo("mousemove", *centre(ok[0]), "click", "1")
    got = rec.wait_line(before, "masks-")
    if got != "masks-chosen " + "|".join(MARKED):
        failures.append("OK in the first dialog gave %s" % got)


def check_one_mask_and_cancel(rec, failures):
    rec.request(SINGLE)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1 and control(d[0], FIELD_ID) is not None)
    if len(dialogs) != 1:
        failures.append("the one-mask request shows %d dialogs" % len(dialogs))
        return
    field = control(dialogs[0], FIELD_ID)
    if field[2] != "*":
        failures.append("the field starts with %r, not the first mask" % field[2])
    rec.xdo("mousemove", *centre(field[0]), "click", "1", "sleep", PACE, "key", "End", "BackSpace")
    rec.xdo("type", "--delay", "60", "  *.q1  ")
    before = len(rec.lines())
    rec.xdo("key", "Return")
    got = rec.wait_line(before, "masks-")
    rec.screenshot("one-mask")
    if got != "masks-chosen *.q1":
        failures.append("the typed mask gave %s" % got)

    rec.request(MULTIPLE)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1 and row_point(d[0], "*") is not None)
    if len(dialogs) != 1:
        failures.append("the request to cancel shows %d dialogs" % len(dialogs))
        return
    rec.xdo("mousemove", *row_point(dialogs[0], "*"), "click", "1", "sleep", PACE)
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1 and marked(d[0]) == ["*"])
    # Space on the unmarked row below pops up the list's menu: its Delete
    # takes that row alone.
    rec.xdo("key", "Down", "sleep", PACE, "key", "space")
    code, _ = rec.probe_output("menu", str(start.SETTLE_SECONDS))
    rec.screenshot("popup")
    if code != 0:
        failures.append("Space on the list popped up no menu")
    rec.xdo("key", "d")
    count = BUILTIN_COUNT + len(TYPED) - 1
    dialogs = rec.wait_dialogs(lambda d: len(d) == 1 and len(items(d[0])) == count)
    if len(dialogs) != 1 or texts(dialogs[0])[:2] != ["*", "*.AAA"] or marked(dialogs[0]) != ["*"]:
        failures.append("Delete in the popup left %s marked %s" %
                        ([texts(d)[:3] for d in dialogs], [marked(d) for d in dialogs]))
    before = len(rec.lines())
    rec.xdo("mousemove", *centre(control(dialogs[0], CANCEL_ID)[0]), "click", "1")
    got = rec.wait_line(before, "masks-")
    if got != "masks-cancelled multiple":
        failures.append("Cancel with a mark gave %s" % got)


def check_saved(rec, failures):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",), strict=True, allow_no_value=True)
    parser.optionxform = str
    with open(rec.config_path, encoding="cp1252") as f:
        parser.read_file(f)
    if not parser.has_section(SECTION):
        failures.append("the saved configuration has no section %s" % SECTION)
        return
    keys = parser[SECTION]
    masks = [keys.get(MASK_KEY + str(i)) for i in range(len(keys) - 1)]
    count = BUILTIN_COUNT + len(TYPED) - 1
    if keys.get(COUNT_KEY) != str(count) or None in masks or len(masks) != count:
        failures.append("the saved masks are %s (count %s)" % (masks, keys.get(COUNT_KEY)))
    elif masks[:3] != ["*", "*.AAA", "*.aaa"]:
        failures.append("the typed masks were saved as %s" % masks[:3])


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_masks", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "velwin-masks")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            rec = Masks(shell, args, folder, display, "masks", edit_config=start.with_save_at_exit)
            if not rec.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % rec.lines())
            else:
                check_two_dialogs(rec, failures)
                check_one_mask_and_cancel(rec, failures)
                rec.shell.probe("post", probe.REC_CLASS, probe.REC_TITLE, probe.WM_SYSCOMMAND, "0", probe.SC_CLOSE)
                if start.wait_exit(rec.process) is None:
                    failures.append("velwin_rec did not end on Close")
                else:
                    check_saved(rec, failures)
        finally:
            shell.close()
    return start.report("check_velwin_masks", failures,
                        "two mask dialogs stay in step, hand back their own marks, and the masks are saved")


if __name__ == "__main__":
    sys.exit(main())
