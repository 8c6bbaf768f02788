#!/usr/bin/env python3
"""The command palette in velwin_rec.exe (Velwin under names of its own,
recording what it hands on) in the shell-desktop prefix on a private
display. Nothing in Velwin opens the palette yet: velwin_rec's palette
request window does, once for each message the check posts to it.

- Asked for three times, one palette opens: each request finds one window
  with the palette's title, and the system lists one.
- Its two lists, under their labels, show their 14 rows each in the palette order (the text
  records of the probe), and each row's icon is drawn (pixel samples of
  the icon box against the row's own background, in a root screenshot).
- A mouse double click on a row and Enter on the current row open the
  kind's properties (the palette-properties lines of the transcript); a
  kind without properties gives its message.
- A right click on a row shows the row popup: on the separator Run and
  Properties are greyed, on Settings only Properties; Escape closes it,
  R on the Copy row runs Copy through the runner.
- Right and Left move the focus to the other list at the same row: Enter
  there opens that list's kind.

Everything is driven by xdotool. Root screenshots of each step stay in the
build folder (test-scratch/velwin-palette/)."""

import os
import re
import subprocess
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

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
REQUEST_CLASS = "VEL_PALETTE_rec"
REQUEST_MESSAGE = "0x8001"
TITLE = "Command Palette"
REQUESTS = 3
LEFT_ROWS = ["Copy", "Delete", "Rename", "Attributes", "Date and Time", "Find", "Execute", "Viewer", "Editor",
             "Print", "Compare", "Create Multi-Volume ZIP", "Restore Multi-Volume ZIP", "Command Line"]
# The labels above the lists, drawn in the window text colour (index 9).
LABELS = [("File commands", "9"), ("Available", "9")]
RIGHT_ROWS = ["Create Self-Extracting Archive", "Create Shortcut", "Create Directory", "Show Directory",
              "Update Directory", "Format", "Disk Copy", "Separator", "Exit V.E.L.", "Settings", "Menus",
              "Info about V.E.L.", "Registered File Types", "Help"]
# The kinds of the rows, in the same order.
LEFT_KINDS = [3, 4, 8, 9, 10, 23, 14, 7, 5, 11, 26, 21, 22, 27]
RIGHT_KINDS = [24, 25, 13, 1, 6, 15, 16, 0, 19, 17, 18, 2, 12, 20]
ICON_SIZE = 16
ICON_LEFT = 2
# An icon draws at least this many pixels unlike its row's background.
ICON_PIXELS = 24
NO_PROPERTIES = "palette-message This command has no properties to set."
# The popup as recorded: '~' the grey mark, '_' before the accelerator,
# '/' a line end.
RUN, PROPERTIES = "_Run//", "_Properties...//"
CLICK_PACE = 0.4


class Palette(taskbar.Tray):
    """velwin_rec with the palette's rows located from the probe's records."""

    def request(self):
        code = self.shell.probe("post", REQUEST_CLASS, REQUEST_CLASS, REQUEST_MESSAGE, "0")
        if code != 0:
            raise SystemExit("check_velwin_palette: the request could not be posted (%s)" % code)

    def wait_lines(self, before, pattern, count=1, seconds=start.SETTLE_SECONDS):
        """The transcript lines after the first `before` that match, once
        there are count of them (or the time is up)."""
        deadline = time.time() + seconds
        while True:
            found = [line for line in self.lines()[before:] if re.fullmatch(pattern, line)]
            if len(found) >= count or time.time() > deadline or self.process.poll() is not None:
                return found
            time.sleep(0.1)

    def wait_windows(self, count):
        """Whether the program shows that many windows before the time is
        up."""
        deadline = time.time() + start.SETTLE_SECONDS
        while time.time() < deadline:
            _, out = self.probe_output("list", probe.PROGRAM_WINDOW_CLASS)
            if sum(1 for line in out.splitlines() if line.endswith("\t1")) == count:
                return True
            time.sleep(0.2)
        return False

    def record(self):
        self.answers = getattr(self, "answers", 0) + 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                          str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
        if code != 0 or not os.path.exists(answer):
            return None
        with open(answer, encoding="latin-1", newline="") as f:
            windows = probe.parse_records(f.read())
        found = [w for w in windows or [] if w.get("title") == [TITLE]]
        return found[0] if len(found) == 1 else None


def list_rows(record):
    """Each list pane's rows: (pane rectangle, [(text, top, bottom)] by top),
    left pane first."""
    panes = {int(p[0]): tuple(int(v) for v in p[1:]) for p in record["pane"] if int(p[0]) >= 0}
    lists = []
    for index, rect in sorted(panes.items(), key=lambda item: item[1][0]):
        texts = sorted(((t[8], int(t[2]), int(t[4])) for t in record["text"] if int(t[0]) == index),
                       key=lambda t: t[1])
        if texts:
            lists.append((rect, texts))
    return sorted(lists, key=lambda l: l[0][0])


def row_point(rows, side, row):
    """The screen point of a row's text: a click there hits the row."""
    rect, texts = rows[side]
    _, top, bottom = texts[row]
    return rect[0] + 40, rect[1] + (top + bottom) // 2


def crop_pixels(shot, width, height, x, y):
    """The pixels of a rectangle of a screenshot, row by row."""
    out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    return [tuple(int(v) for v in re.findall(r"\d+", m)[:3]) for m in re.findall(r": \(([\d.,%\s]+)\)", out)]


def icon_pixels(shot, rect, top, bottom):
    """How many pixels of a row's icon box differ from the row's own
    background at the pane's right edge."""
    middle = rect[1] + (top + bottom) // 2
    background = crop_pixels(shot, 1, 1, rect[2] - 3, middle)
    box = crop_pixels(shot, ICON_SIZE, ICON_SIZE, rect[0] + ICON_LEFT, middle - ICON_SIZE // 2)
    return sum(1 for p in box if p not in background) if len(box) == ICON_SIZE * ICON_SIZE else 0


def check_one_palette(palette, failures):
    before = len(palette.lines())
    for _ in range(REQUESTS):
        palette.request()
    shown = palette.wait_lines(before, r"palette-shown \d+", REQUESTS)
    if shown != ["palette-shown 1"] * REQUESTS:
        failures.append("the requests found %s, not one palette each time" % shown)
    code, out = palette.probe_output("list", probe.PROGRAM_WINDOW_CLASS)
    listed = [line for line in out.splitlines() if line.split("\t")[0] == TITLE]
    if len(listed) != 1 or not listed[0].endswith("\t1"):
        failures.append("the system lists %s as palettes, not one shown window" % listed)


def check_rows(palette, record, rows, failures):
    labels = [(t[8], t[5]) for t in record["text"] if t[0] == "-1"]
    if labels != LABELS:
        failures.append("the labels are %s, not %s" % (labels, LABELS))
    names = [[text for text, _, _ in texts] for _, texts in rows]
    if names != [LEFT_ROWS, RIGHT_ROWS]:
        failures.append("the lists show %s, not the palette order" % names)
        return
    shot = palette.screenshot("rows")
    for side, (rect, texts) in enumerate(rows):
        for text, top, bottom in texts:
            drawn = icon_pixels(shot, rect, top, bottom)
            if drawn < ICON_PIXELS:
                failures.append("the row %s shows %d icon pixels" % (text, drawn))


def check_activation(palette, rows, failures):
    """Double clicks and Enter open the kind's properties."""
    cases = [(["mousemove", *row_point(rows, 0, 0), "click", "--repeat", "2", "--delay", "80", "1"],
              "palette-properties 3"),
             (["mousemove", *row_point(rows, 1, 3), "click", "--repeat", "2", "--delay", "80", "1"],
              "palette-properties 1"),
             (["mousemove", *row_point(rows, 0, 2), "click", "1", "sleep", CLICK_PACE, "key", "Return"],
              "palette-properties 8"),
             (["mousemove", *row_point(rows, 1, 9), "click", "1", "sleep", CLICK_PACE, "key", "Return"],
              NO_PROPERTIES)]
    for steps, wanted in cases:
        before = len(palette.lines())
        palette.xdo(*steps)
        got = palette.wait_lines(before, r"palette-(properties|message) .*")
        palette.screenshot("activated")
        if got[:1] != [wanted]:
            failures.append("%s gave %s, not %s" % (steps, got, wanted))
        if wanted == NO_PROPERTIES:
            # The message box, once it shows, takes Enter.
            if not palette.wait_windows(2):
                failures.append("the message box of %s never showed" % steps)
            palette.xdo("key", "Return")
            if not palette.wait_windows(1):
                failures.append("Enter did not close the message box")
        palette.xdo("sleep", CLICK_PACE)


def open_popup(palette, rows, side, row):
    before = len(palette.lines())
    palette.xdo("mousemove", *row_point(rows, side, row), "click", "3")
    popup = palette.wait_lines(before, r"palette-popup .*")
    code, _ = palette.probe_output("menu", str(start.SETTLE_SECONDS))
    palette.screenshot("popup-%s" % (LEFT_ROWS if side == 0 else RIGHT_ROWS)[row].split()[0])
    return before, popup[0][len("palette-popup "):] if popup and code == 0 else None


def check_popups(palette, rows, failures):
    cases = [(1, 7, True, True), (1, 9, False, True), (0, 0, False, False)]
    for side, row, run_grey, properties_grey in cases:
        name = (LEFT_ROWS if side == 0 else RIGHT_ROWS)[row]
        before, popup = open_popup(palette, rows, side, row)
        if popup is None:
            failures.append("no popup showed on %s" % name)
            continue
        greyed = (("~" + RUN) in popup, ("~" + PROPERTIES) in popup)
        if greyed != (run_grey, properties_grey) or RUN not in popup or PROPERTIES not in popup:
            failures.append("the popup of %s is %r: Run and Properties greyed %s, not %s" %
                            (name, popup, greyed, (run_grey, properties_grey)))
        palette.xdo("key", "Escape")
        if palette.wait_lines(before, r"palette-chosen .*") != ["palette-chosen -1"]:
            failures.append("Escape did not close the popup of %s" % name)
    # R chooses Run on the Copy row: the runner gets a Copy Command.
    before, popup = open_popup(palette, rows, 0, 0)
    palette.xdo("key", "r")
    got = palette.wait_lines(before, r"command 3 .*")
    if palette.wait_lines(before, r"palette-chosen .*") != ["palette-chosen 0"] or not got:
        failures.append("R in the Copy row's popup ran %s" % palette.lines()[before:])


def check_across(palette, rows, failures):
    """Right and Left keep the row: Enter opens the other list's kind."""
    palette.xdo("mousemove", *row_point(rows, 0, 3), "click", "1", "sleep", CLICK_PACE)
    for key, side in (("Right", 1), ("Left", 0)):
        before = len(palette.lines())
        palette.xdo("key", key, "sleep", CLICK_PACE, "key", "Return")
        wanted = "palette-properties %d" % (LEFT_KINDS if side == 0 else RIGHT_KINDS)[3]
        got = palette.wait_lines(before, r"palette-properties .*")
        palette.screenshot("across-%s" % key)
        if got[:1] != [wanted]:
            failures.append("%s then Enter opened %s, not %s" % (key, got, wanted))


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_palette", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "velwin-palette")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            palette = Palette(shell, args, folder, display, "palette")
            if not palette.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % palette.lines())
            else:
                check_one_palette(palette, failures)
                record = palette.record()
                rows = list_rows(record) if record else []
                if len(rows) != 2 or any(len(texts) != 14 for _, texts in rows):
                    failures.append("the palette's lists are %s" % rows)
                    palette.screenshot("no-rows")
                else:
                    check_rows(palette, record, rows, failures)
                    check_activation(palette, rows, failures)
                    check_popups(palette, rows, failures)
                    check_across(palette, rows, failures)
                palette.shell.probe("post", probe.REC_CLASS, probe.REC_TITLE, probe.WM_SYSCOMMAND, "0",
                                    probe.SC_CLOSE)
                if start.wait_exit(palette.process) is None:
                    failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
    return start.report("check_velwin_palette", failures,
                        "one palette shows both lists with icons, and its rows answer the mouse and the keys")


if __name__ == "__main__":
    sys.exit(main())
