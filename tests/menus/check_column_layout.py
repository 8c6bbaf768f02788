#!/usr/bin/env python3
"""The column and sort layout dialog in velwin_rec.exe (Velwin under names
of its own, recording what it hands on) in the shell-desktop prefix on a
private display, opened as a file window's menu command opens it: velwin_rec's
set request window starts one dialog task per message the check posts, over
a filter of the task's own, and records the filter's words when it closed.

- Multi-directory layout (layout 2), sort page: the descending box of the
  third key (Size) clicked, then Size chosen in the first key's popup by
  its letter: the first and third buttons exchange their keys, and the
  descending mark goes along to the first row.
- Columns page (Alt+U): position 4 (Size) hidden by its box, then Size
  chosen in the first column's popup: the first button shows Size with its
  box unchecked, the fourth shows Icon, checked. Choosing Name for the
  second button, which shows Name, changes nothing.
- The layout saved under a name through the naming dialog; OK hands the
  caller the exchanged words, and after the end of the session the saved
  configuration (configparser) holds the named layout's section with the
  same words.
- Directory layout (layout 1): the first key's popup has one entry less
  than layout 2's (its rectangle is one entry shorter) and its P selects
  nothing, since Path is not a key of directory windows; layout 2's P
  chooses Path. Cancel hands back nothing.

Root screenshots of each step stay in the build folder
(test-scratch/column-layout/)."""

import configparser
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_masks as masks  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "Xvfb"]
REQUEST_CLASS = "VEL_SETS_rec"
REQUEST_MESSAGE = "0x8001"
DIRECTORY_LAYOUT, MULTI_DIRECTORY_LAYOUT = "1", "2"
TITLE, NAMING_TITLE = "Layout", "Save Layout"
OK_ID, CANCEL_ID, SAVE_ID = "81", "0", "2"
NAME_FIELD_ID = "2"
FIRST_KEY, FIRST_DESCENDING, FIRST_VISIBLE, FIRST_COLUMN = 21, 30, 42, 61
LAYOUT_NAME = "Sized first"
SECTION = "MultiViewLayout " + LAYOUT_NAME
PACE = 0.4
# The words OK hands back for layout 2: Size, descending, first, Extension
# third; Size first and hidden, Icon fourth and shown.
SORT_WORD_2 = 0x7653410A
COLUMN_WORDS_2 = (0x58740213, 0x07C1BA96)


class Layouts(masks.Masks):
    """velwin_rec with its set dialogs read through the window probe (the
    mask check's transcript waits)."""

    def request(self, layout):
        if self.shell.probe("post", REQUEST_CLASS, REQUEST_CLASS, REQUEST_MESSAGE, "0", layout) != 0:
            raise SystemExit("check_column_layout: the request could not be posted")

    def windows(self, title):
        self.answers = getattr(self, "answers", 0) + 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                          str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
        if code != 0 or not os.path.exists(answer):
            return []
        with open(answer, encoding="latin-1", newline="") as f:
            windows = probe.parse_records(f.read()) or []
        return [w for w in windows if w.get("title") == [title]]

    def wait_dialog(self, test, title=TITLE):
        """The newest dialog of the title once test holds for it (the last
        one read, or None, when the time is up)."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            dialogs = self.windows(title)
            if dialogs and test(dialogs[0]):
                return dialogs[0]
            if time.time() > deadline or self.process.poll() is not None:
                return dialogs[0] if dialogs else None
            time.sleep(0.2)

    def click(self, dialog, control_id):
        self.xdo("mousemove", *masks.centre(masks.control(dialog, str(control_id))[0]), "click", "1",
                 "sleep", PACE)

    def popup_height(self):
        """The open popup menu's height, None when none opens."""
        code, out = self.probe_output("menu", str(start.SETTLE_SECONDS))
        if code != 0:
            return None
        left, top, right, bottom = (int(v) for v in out.split()[:4])
        return bottom - top

    def choose(self, dialog, control_id, letter):
        """A button's popup opened by a click and an entry chosen by its
        letter; the popup's height."""
        self.click(dialog, control_id)
        height = self.popup_height()
        self.xdo("key", letter, "sleep", PACE)
        return height


def caption(dialog, control_id):
    found = masks.control(dialog, str(control_id))
    return found[2] if found else None


def checked(dialog, control_id):
    found = masks.control(dialog, str(control_id))
    return found is not None and "checked" in found[1]


def captions(dialog, first, count):
    return [caption(dialog, first + i) for i in range(count)]


def check_sort_exchange(rec, failures):
    rec.request(MULTI_DIRECTORY_LAYOUT)
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_KEY) is not None)
    if dialog is None:
        failures.append("no column layout dialog opened")
        return None
    keys = captions(dialog, FIRST_KEY, 8)
    if keys != ["Extension", "Name", "Size", "Last Modification", "Creation", "Last Access", "Path", "Attributes"]:
        failures.append("the default sort keys read %s" % keys)
    rec.click(dialog, FIRST_DESCENDING + 2)
    dialog = rec.wait_dialog(lambda d: checked(d, FIRST_DESCENDING + 2))
    height = rec.choose(dialog, FIRST_KEY, "s")
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_KEY) == "Size")
    rec.screenshot("size-first")
    if height is None:
        failures.append("the first key's button popped up no menu")
    got = (captions(dialog, FIRST_KEY, 3), checked(dialog, FIRST_DESCENDING), checked(dialog, FIRST_DESCENDING + 2))
    if got != (["Size", "Name", "Extension"], True, False):
        failures.append("Size chosen for the first key shows %s, descending %s and %s" % got)
    return height


def check_column_exchange(rec, failures):
    rec.xdo("key", "alt+u", "sleep", PACE)
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_COLUMN) is not None)
    if caption(dialog, FIRST_COLUMN) is None:
        failures.append("Alt+U showed no columns page")
        return False
    columns = captions(dialog, FIRST_COLUMN, 12)
    if columns[:5] != ["Icon", "Name", "Extension", "Size", "Attributes"] or columns[11] != "Path":
        failures.append("the default columns read %s" % columns)
    rec.click(dialog, FIRST_VISIBLE + 3)
    dialog = rec.wait_dialog(lambda d: not checked(d, FIRST_VISIBLE + 3))
    rec.choose(dialog, FIRST_COLUMN, "s")
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_COLUMN) == "Size")
    rec.screenshot("size-column-first")
    got = (caption(dialog, FIRST_COLUMN), checked(dialog, FIRST_VISIBLE),
           caption(dialog, FIRST_COLUMN + 3), checked(dialog, FIRST_VISIBLE + 3))
    if got != ("Size", False, "Icon", True):
        failures.append("Size chosen for the first column shows %s" % (got,))
    # Name chosen where Name stands: nothing moves.
    rec.choose(dialog, FIRST_COLUMN + 1, "n")
    dialog = rec.wait_dialog(lambda d: True)
    if captions(dialog, FIRST_COLUMN, 4) != ["Size", "Name", "Extension", "Icon"]:
        failures.append("Name chosen for Name's own button gave %s" % captions(dialog, FIRST_COLUMN, 4))
    return True


def check_save_and_ok(rec, failures):
    dialog = rec.wait_dialog(lambda d: True)
    rec.click(dialog, SAVE_ID)
    naming = rec.wait_dialog(lambda d: masks.control(d, NAME_FIELD_ID) is not None, NAMING_TITLE)
    if naming is None:
        failures.append("Save opened no naming dialog")
        return
    rec.xdo("type", "--delay", "60", LAYOUT_NAME)
    rec.xdo("key", "Return", "sleep", PACE)
    rec.screenshot("saved")
    before = len(rec.lines())
    dialog = rec.wait_dialog(lambda d: True)
    rec.click(dialog, OK_ID)
    got = rec.wait_line(before, "column-layout-result")
    words = "%08X %08X %08X %08X|%08X %08X" % (0x58743210, 0x07C00A96, COLUMN_WORDS_2[0], COLUMN_WORDS_2[1],
                                              0x17534201, SORT_WORD_2)
    wanted = "column-layout-result 1|%s|%s|1 1 0" % (LAYOUT_NAME, words)
    if got != wanted:
        failures.append("OK gave %s, not %s" % (got, wanted))


def check_directory_layout(rec, height_2, failures):
    rec.request(DIRECTORY_LAYOUT)
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_KEY) is not None and caption(d, FIRST_DESCENDING + 7) is None)
    if dialog is None:
        failures.append("no directory layout dialog opened")
        return
    if caption(dialog, 28) != "First" or caption(dialog, 29) != "Like Files":
        failures.append("the placements read %s and %s" % (caption(dialog, 28), caption(dialog, 29)))
    height_1 = rec.choose(dialog, FIRST_KEY, "p")
    rec.screenshot("no-path-key")
    # A letter no entry has leaves the popup open.
    code, _ = rec.probe_output("menu", "2")
    if code != 0:
        failures.append("P closed the directory layout's key popup")
    else:
        rec.xdo("key", "Escape", "sleep", PACE)
    dialog = rec.wait_dialog(lambda d: True)
    if caption(dialog, FIRST_KEY) != "Extension":
        failures.append("P in the directory layout's key popup chose %s" % caption(dialog, FIRST_KEY))
    # Seven entries against eight: one entry shorter.
    if height_1 is None or height_2 is None or not (0 < height_2 - height_1 < height_1 / 6):
        failures.append("the key popups are %s and %s pixels high (7 and 8 entries)" % (height_1, height_2))
    before = len(rec.lines())
    rec.click(dialog, CANCEL_ID)
    got = rec.wait_line(before, "column-layout-result")
    if not (got or "").startswith("column-layout-result -1|"):
        failures.append("Cancel gave %s" % got)

    # Layout 2's P chooses Path.
    rec.request(MULTI_DIRECTORY_LAYOUT)
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_DESCENDING + 7) is not None)
    rec.choose(dialog, FIRST_KEY, "p")
    dialog = rec.wait_dialog(lambda d: caption(d, FIRST_KEY) == "Path")
    if caption(dialog, FIRST_KEY) != "Path" or caption(dialog, FIRST_KEY + 6) != "Extension":
        failures.append("P in layout 2's key popup gave %s" % captions(dialog, FIRST_KEY, 8))
    before = len(rec.lines())
    rec.xdo("key", "Escape")
    rec.wait_line(before, "column-layout-result")


def check_saved(rec, failures):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",), strict=True, allow_no_value=True)
    parser.optionxform = str
    with open(rec.config_path, encoding="cp1252") as f:
        parser.read_file(f)
    if not parser.has_section(SECTION):
        failures.append("the saved configuration has no section %s: %s" % (SECTION, parser.sections()))
        return
    keys = parser[SECTION]

    def word(key):
        value = keys.get(key)
        return None if value is None else int(value) & 0xFFFFFFFF
    got = (word("SortWord2"), word("Columns3"), word("Columns4"), keys.get("Layout"))
    wanted = (SORT_WORD_2, COLUMN_WORDS_2[0], COLUMN_WORDS_2[1], LAYOUT_NAME)
    if got != wanted:
        failures.append("the named layout was saved as %s, not %s" % (got, wanted))


def main():
    args = winerun.parse_args()
    host_tools.require("check_column_layout", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "column-layout")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            rec = Layouts(shell, args, folder, display, "layout", edit_config=start.with_save_at_exit)
            if not rec.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % rec.lines())
            else:
                height_2 = check_sort_exchange(rec, failures)
                if height_2 is not None and check_column_exchange(rec, failures):
                    check_save_and_ok(rec, failures)
                check_directory_layout(rec, height_2, failures)
                rec.shell.probe("post", probe.REC_CLASS, probe.REC_TITLE, probe.WM_SYSCOMMAND, "0", probe.SC_CLOSE)
                if start.wait_exit(rec.process) is None:
                    failures.append("velwin_rec did not end on Close")
                else:
                    check_saved(rec, failures)
        finally:
            shell.close()
    return start.report("check_column_layout", failures,
                        "popups exchange sort keys and columns with their flags, and a named layout is saved")


if __name__ == "__main__":
    sys.exit(main())
