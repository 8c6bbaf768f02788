#!/usr/bin/env python3
"""The icon chooser for real: velwin_rec.exe in the shell-desktop prefix on
a private display, the chooser opened from the command palette's row popup
(Change Icon), driven by xdotool and read from sampled pixels of root
screenshots.

- Opened on the Copy row, it shows the program's own icons with Copy's
  icon selected: exactly one cell of the row wears the selection frame.
- A click on another cell moves the frame there (the row's pixels change),
  and the scroll bar's right arrow moves the row on by one icon.
- A program inside an archive, typed with Enter, shows a message and the
  store's icons again.
- The test program with three icons (drawn at build time: red, green and
  blue), typed into the file field with Enter, fills three cells with its
  three icons and leaves the fourth empty.
- Opened on the Delete row, a shortcut typed into the file field shows the
  icons of the file its icon location names (velwin_rec's stand-in for
  the shortcut reader: a text file ending in .lnk naming that file), and
  the field then shows that file.
- Its green icon chosen with OK for two rows (Copy and Delete) becomes
  both rows' icon; at the end of the session the configuration names one
  id for both and the icon cache file holds that id once.

The cells are found from the chooser's own labels (the window probe's text
records) by the chooser's layout: the name label at field height + 9, the
row at twice the field height + 10, cells of the icon size 4 pixels apart,
centred. Root screenshots of each step stay in the build folder
(test-scratch/icon-chooser/)."""

import os
import re
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
APP_TESTS = os.path.join(HERE, "..", "app")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, APP_TESTS)
import check_velwin_palette as palettes  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
TITLE = "Choose Icon"
ICON = 32
PITCH = ICON + 4
# The three icons' fill colours and how close a sample must come.
FILLS = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
NEAR = 60
FIRST_FILE_ICON = 10000
ARCHIVE_PATH = "C:\\Velwin\\tools.zip:\\tool.exe"
PACE = 0.4


def near(pixel, colour):
    return all(abs(a - b) <= NEAR for a, b in zip(pixel, colour))


class Chooser:
    """The open chooser's geometry on the screen, from its record."""

    def __init__(self, record):
        client = [p for p in record["pane"] if p[0] == "-1"][0]
        self.left, self.top, right = int(client[1]), int(client[2]), int(client[3])
        width = right - self.left
        # The first of texts that repeat: the file field's label comes before
        # the File source box's.
        labels = {}
        for t in record["text"]:
            if t[0] == "-1":
                labels.setdefault(t[8], t)
        self.labels = labels
        field_height = int(labels["Name"][2]) - 9
        self.cells_top = 2 * field_height + 10
        self.cells = (width - 4) // PITCH
        self.grid_left = (width - (self.cells * PITCH - 4)) // 2
        self.field_x = max(int(labels["File"][3]), int(labels["Name"][3])) + 24
        self.file_y = (int(labels["File"][2]) + int(labels["File"][4])) // 2

    def centre(self, cell):
        return (self.left + self.grid_left + cell * PITCH + ICON // 2, self.top + self.cells_top + ICON // 2)

    def frame_point(self, cell):
        """A point of the cell's selection frame, left of the icon."""
        return (self.left + self.grid_left + cell * PITCH - 1, self.top + self.cells_top + ICON // 2)

    def right_arrow(self):
        """A point of the scroll bar's right arrow, below the last cell."""
        return (self.left + self.grid_left + self.cells * PITCH - 4 - 6, self.top + self.cells_top + ICON + 4 + 6)

    def label_centre(self, text):
        t = self.labels[text]
        return (self.left + (int(t[1]) + int(t[3])) // 2, self.top + (int(t[2]) + int(t[4])) // 2)


class Run(palettes.Palette):
    def find(self, title, seconds=start.SETTLE_SECONDS):
        """The record of the one shown window of that title, or None."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            self.answers = getattr(self, "answers", 0) + 1
            answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
            code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                              str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
            if code == 0 and os.path.exists(answer):
                with open(answer, encoding="latin-1", newline="") as f:
                    windows = probe.parse_records(f.read()) or []
                found = [w for w in windows if w.get("title") == [title] and w.get("shown") == ["1"]]
                if len(found) == 1:
                    return found[0]
            time.sleep(0.3)
        return None

    def pixels(self, shot, points):
        return [palettes.crop_pixels(shot, 1, 1, x, y)[0] for x, y in points]

    def frames(self, chooser, what):
        shot = self.screenshot(what)
        return self.pixels(shot, [chooser.frame_point(i) for i in range(chooser.cells)])

    def wait_pixels(self, what, points, wanted):
        """Screenshots until the pixels at the points pass the test (or the
        time is up); the last pixels."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            got = self.pixels(self.screenshot(what), points)
            if wanted(got) or time.time() > deadline:
                return got
            time.sleep(0.3)


def odd_one(pixels):
    """The index of the one pixel unlike all others, or None."""
    for i, pixel in enumerate(pixels):
        others = pixels[:i] + pixels[i + 1:]
        if others and all(p == others[0] for p in others) and pixel != others[0]:
            return i
    return None


def open_chooser(run, rows, row, failures):
    before = len(run.lines())
    run.xdo("mousemove", *palettes.row_point(rows, 0, row), "click", "3")
    if not run.wait_lines(before, r"palette-popup .*"):
        failures.append("no row popup on row %d" % row)
        return None
    run.probe_output("menu", str(start.SETTLE_SECONDS))
    run.xdo("key", "i")
    record = run.find(TITLE)
    if record is None:
        failures.append("Change Icon on row %d opened no chooser" % row)
        run.screenshot("no-chooser")
        return None
    return Chooser(record)


def check_store(run, chooser, failures):
    frames = run.frames(chooser, "store")
    selected = odd_one(frames)
    if selected is None:
        failures.append("no one cell of the store's row is framed: %s" % frames)
        return
    other = (selected + 2) % chooser.cells
    run.xdo("mousemove", *chooser.centre(other), "click", "1", "sleep", PACE)
    points = [chooser.frame_point(i) for i in range(chooser.cells)]
    after = run.wait_pixels("store-clicked", points, lambda got: odd_one(got) == other)
    if odd_one(after) != other or after[selected] != frames[other]:
        failures.append("a click on cell %d left the frames %s (before %s)" % (other, after, frames))


def type_path(run, chooser, path, what):
    run.xdo("mousemove", chooser.left + chooser.field_x, chooser.top + chooser.file_y, "click", "1",
            "sleep", PACE, "key", "End", "shift+Home", "BackSpace", "type", "--delay", "20", path)
    run.screenshot("typed-" + what)
    run.xdo("key", "Return")


def check_scrolling(run, chooser, failures):
    """The scroll bar's right arrow moves the row on by one icon."""
    points = [chooser.centre(i) for i in range(chooser.cells)]
    before = run.pixels(run.screenshot("before-scroll"), points)
    run.xdo("mousemove", *chooser.right_arrow(), "click", "1")
    after = run.wait_pixels("scrolled", points, lambda got: got[:-1] == before[1:])
    if after[:-1] != before[1:]:
        failures.append("the right arrow did not move the row on by one: %s, then %s" % (before, after))


def check_archive_path(run, chooser, failures):
    """A program inside an archive gives no icons: the message, then the
    store's icons again."""
    type_path(run, chooser, ARCHIVE_PATH, "archive")
    if not run.wait_windows(3):
        failures.append("an archive path showed no message")
        return
    run.screenshot("archive-message")
    run.xdo("key", "Return")
    if not run.wait_windows(2):
        failures.append("Enter did not close the archive path's message")
    if odd_one(run.frames(chooser, "archive-store")) is None:
        failures.append("after an archive path the store's row has no one framed cell")


def load_three_icons(run, chooser, path, failures):
    type_path(run, chooser, path, "three-icons")
    points = [chooser.centre(i) for i in range(4)]
    got = run.wait_pixels("three-icons", points, lambda got: all(near(p, c) for p, c in zip(got, FILLS)))
    if not all(near(p, c) for p, c in zip(got, FILLS)):
        failures.append("the three cells show %s, not the red, green and blue icons" % got[:3])
        return False
    if any(near(got[3], c) for c in FILLS) or got[3] != run.frames(chooser, "three-icons-frames")[3]:
        failures.append("the fourth cell is not empty: %s" % got[3])
    return True


def check_field_shows(run, wanted, failures):
    record = run.find(TITLE)
    texts = [t[8].lower() for t in record["text"]] if record else []
    if wanted.lower() not in texts:
        failures.append("the file field does not show %s: %s" % (wanted, texts))


def choose_green(run, chooser, failures, what):
    run.xdo("mousemove", *chooser.centre(1), "click", "1", "sleep", PACE)
    points = [chooser.frame_point(i) for i in range(chooser.cells)]
    frames = run.wait_pixels("green-" + what, points, lambda got: odd_one(got) == 1)
    if odd_one(frames) != 1:
        failures.append("%s: the green icon's cell did not take the frame: %s" % (what, frames))
    run.xdo("mousemove", *chooser.label_centre("OK"), "click", "1")
    if run.find(TITLE, seconds=0.5) is not None:
        deadline = time.time() + start.SETTLE_SECONDS
        while time.time() < deadline and run.find(TITLE, seconds=0.5) is not None:
            time.sleep(0.2)
    run.screenshot("chosen-" + what)


def row_is_green(run, rows, row):
    rect, texts = rows[0]
    _, top, bottom = texts[row]
    middle = rect[1] + (top + bottom) // 2
    box = palettes.crop_pixels(run.screenshot("row-%d" % row), palettes.ICON_SIZE, palettes.ICON_SIZE,
                               rect[0] + palettes.ICON_LEFT, middle - palettes.ICON_SIZE // 2)
    return sum(1 for p in box if near(p, FILLS[1])) >= palettes.ICON_PIXELS


def cache_ids(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<I", data, 0)[0]
    return [struct.unpack_from("<i", data, 4 + 12 * i)[0] for i in range(count)]


def check_saved(run, failures):
    config = start.read(os.path.join(run.folder, "icons", "VELWIN.INI"))
    ids = [int(v) for v in re.findall(r"^Icon=(-?\d+)\r?$", config, flags=re.M) if int(v) >= FIRST_FILE_ICON]
    if len(ids) != 2 or ids[0] != ids[1]:
        failures.append("the configuration names the file icons %s, not one id for both rows" % ids)
        return
    cache = os.path.join(run.folder, "icons", "VELWIN.ICS")
    if not os.path.exists(cache):
        failures.append("no icon cache file was written")
        return
    stored = [i for i in cache_ids(cache) if i >= FIRST_FILE_ICON]
    if stored != [ids[0]]:
        failures.append("the icon cache file holds the file icons %s, not %d once" % (stored, ids[0]))


def main():
    args = winerun.parse_args()
    host_tools.require("check_icon_chooser", *TOOLS)
    three_icons = os.path.join(args.build_dir, "tests", "menus", "three_icons.exe")
    if not os.path.exists(three_icons):
        print("FAIL: the test program with three icons is not built: %s" % three_icons)
        return 1
    folder = winerun.scratch_dir(args.build_dir, "icon-chooser")
    path = winerun.windows_path(args.build_dir, three_icons)
    shortcut = os.path.join(folder, "three icons.lnk")
    with open(shortcut, "w", encoding="latin-1", newline="") as f:
        f.write(path + "\r\n")
    failures = []
    # The configuration is saved at the end of the session, with the rows'
    # new icons.
    plain_config = start.run_config_without_saved_windows
    start.run_config_without_saved_windows = lambda source: start.with_save_at_exit(plain_config(source))
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            run = Run(shell, args, folder, display, "icons")
            if not run.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % run.lines())
            else:
                before = len(run.lines())
                run.request()
                run.wait_lines(before, r"palette-shown \d+")
                record = run.find(palettes.TITLE)
                rows = palettes.list_rows(record) if record else []
                if len(rows) != 2:
                    failures.append("the palette's lists are %s" % rows)
                else:
                    for row, what in ((0, "copy"), (1, "delete")):
                        chooser = open_chooser(run, rows, row, failures)
                        if chooser is None:
                            break
                        if row == 0:
                            check_store(run, chooser, failures)
                            check_scrolling(run, chooser, failures)
                            check_archive_path(run, chooser, failures)
                        typed = path if row == 0 else winerun.windows_path(args.build_dir, shortcut)
                        if not load_three_icons(run, chooser, typed, failures):
                            break
                        if row == 1:
                            check_field_shows(run, path, failures)
                        choose_green(run, chooser, failures, what)
                        if not row_is_green(run, rows, row):
                            failures.append("the %s row does not show the green icon" % what)
                code = shell.end_session()
                if code != 0:
                    failures.append("wineboot --end-session gave %s" % code)
                if start.ended_with_session(run.process) is None:
                    failures.append("velwin_rec did not end with the session")
                if not failures:
                    check_saved(run, failures)
        finally:
            shell.close()
    return start.report("check_icon_chooser", failures,
                        "the chooser shows the store's and a program's icons, and one file icon keeps one id")


if __name__ == "__main__":
    sys.exit(main())
