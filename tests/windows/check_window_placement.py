#!/usr/bin/env python3
"""Where new directory windows go: velwin_rec.exe in the shell-desktop
prefix on a private display, drive T: a scratch folder, one run per case
with the placement mode of its configuration. Windows open through the
command-line hand-over of a second process (as a user starts the program
again with a directory); where they stand comes from the window probe's
records, and every wait is for the probe or the transcript to report the
state looked for.

- the free-area mode on an empty desktop centres the window on the cursor
  that xdotool moved before the hand-over;
- the edge mode puts four windows at the top, right, bottom and left edge
  of the work area in turn;
- the halves mode puts two windows in the left and the right half; a third
  closes the lower one and takes its half;
- Alt+F1 (its global hotkey) without a window offers the drives in a popup
  menu; with windows Alt+F1 in a window brings the leftmost forward;
- the remembered mode reopens windows at the positions of the
  configuration; a damaged record shows the box of text 465 at start while
  the good records stay, and the configuration written at exit holds them.

Root screenshots of each step stay in the build folder
(test-scratch/window-placement/)."""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_window_placement"
TOOLS = ["Xvfb", "xdotool", "import", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir"]
DIRECTORY_WINDOW = "1"
# The shell desktop's work area: the screen less the taskbar.
WORK_WIDTH, WORK_HEIGHT = 1024, 748
FREE_AREA, EDGES, HALVES, REMEMBERED = 0, 1, 2, 3
PLACEMENT_SHIFT = 22
VK_F1 = "0x70"
# A window at a remembered place may differ from it by the frame the
# system adds; its left and top are the place's own.
SUMMARY = "WindowPositions"
PREFIX = "DirectoryPosition"
GOOD_PLACES = [(40, 30, 420, 300), (300, 260, 440, 320)]


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


def with_mode(config, mode):
    """The configuration with the placement mode set and saving at exit on."""
    def set_mode(match):
        word = int(match.group(1)) & ~(3 << PLACEMENT_SHIFT) | mode << PLACEMENT_SHIFT
        return "Flags=%d" % (word | start.SAVE_AT_EXIT)
    return re.sub(r"Flags=(-?\d+)", set_mode, config, count=1)


def remembered_sections(records):
    """The summary and one section per directory record (a record is a
    dict of its keys)."""
    text = start.section(SUMMARY, {"T": "0", "D": str(len(records)), "TD": "0"})
    for index, keys in enumerate(records):
        text += start.section("%s%d" % (PREFIX, index), keys)
    return text


def place_keys(place):
    return {"X": str(place[0]), "Y": str(place[1]), "Width": str(place[2]), "Height": str(place[3])}


class Window:
    def __init__(self, record):
        self.serial = record["window"][0]
        self.title = record["title"][0]
        self.rect = tuple(int(v) for v in record["rect"])
        self.texts = [t[-1] for t in record["text"]]

    def __repr__(self):
        return "%s%s" % (self.title, self.rect)


class Session(start.OnDisplay):
    """velwin_rec in a folder of its own with the mode's configuration, its
    transcript, the probe and the display."""

    def __init__(self, shell, args, folder, display, name, mode, sections="", env=None):
        self.shell, self.args, self.display = shell, args, display
        self.folder = os.path.join(folder, name)
        self.shots = 0
        home = os.path.join(self.folder, "rec")
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        shutil.copy(winerun.built_program(args, start.REC), self.program)
        self.config_path = os.path.join(home, "VELWIN.INI")
        config = with_mode(start.run_config_without_saved_windows(args.source_dir), mode)
        with open(self.config_path, "w", encoding="latin-1", newline="") as f:
            f.write(start.with_sections(config, sections))
        self.transcript = os.path.join(self.folder, "transcript.txt")
        self.env = dict(env or {}, VELWIN_REC_TRANSCRIPT=winerun.windows_path(args.build_dir, self.transcript))
        self.process = shell.start(self.program, name=name, env=self.env)
        self.answers = 0
        self.handovers = 0

    def lines(self):
        return start.transcript_lines(self.transcript)

    def recorded(self, word):
        """The texts of the transcript's lines of a kind, in order."""
        rows = [line.split(" ", 1) for line in self.lines()]
        return [r[1] if len(r) == 2 else "" for r in rows if r[0] == word]

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.process, word, seconds)

    def probe(self, *arguments):
        return self.shell.probe_output(*arguments, timeout=start.SETTLE_SECONDS * 2)

    # The probe's records of the program windows, or None.
    records = probe_check.Rec.window_records

    def file_windows(self):
        records = self.records()
        if records is None:
            return None
        return [Window(r) for r in records if r["type"][0] == DIRECTORY_WINDOW]

    def wait_until(self, what, test):
        deadline = time.time() + start.SETTLE_SECONDS
        last = None
        while time.time() < deadline:
            windows = self.file_windows()
            if windows is not None:
                last = windows
                value = test(windows)
                if value:
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return value
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; the file windows: %s" % (what, last))

    def hand_over(self, arguments):
        """A second process started with the command line hands it over."""
        self.handovers += 1
        line_file = os.path.join(self.folder, "line-%d.txt" % self.handovers)
        with open(line_file, "w", encoding="latin-1", newline="") as f:
            f.write('"%s" %s' % (winerun.windows_path(self.args.build_dir, self.program), arguments))
        second = self.shell.start(winerun.built_program(self.args, start.PROBE),
                                  ["run-line", winerun.windows_path(self.args.build_dir, line_file)],
                                  "handover-%d" % self.handovers, self.env)
        if start.wait_exit(second, 60) != 0:
            raise Failed("the second process did not hand over its command line")

    def open_window(self, count_before):
        """Opens one more window on T: and answers the windows once it
        stands (newest first)."""
        self.hand_over("/DIR=T:\\")
        return self.wait_until("window %d open" % (count_before + 1),
                               lambda windows: windows if len(windows) == count_before + 1 else None)

    def end(self):
        self.shell.probe("post", start.REC_CLASS, start.REC_TITLE, probe_check.WM_SYSCOMMAND, "0",
                         probe_check.SC_CLOSE)
        return start.wait_exit(self.process) is not None


def newest(before, after):
    """The window of after that before did not have."""
    known = {w.serial for w in before}
    fresh = [w for w in after if w.serial not in known]
    if len(fresh) != 1:
        raise Failed("not one new window: %s after %s" % (after, before))
    return fresh[0]


def check_free_area(session, failures):
    cursor = (600, 420)
    session.xdo("mousemove", *cursor)
    window = session.open_window(0)[0]
    left, top, right, bottom = window.rect
    centre = ((left + right) // 2, (top + bottom) // 2)
    if abs(centre[0] - cursor[0]) > 1 or abs(centre[1] - cursor[1]) > 1:
        failures.append("free area: the window %s is not centred on the cursor %s" % (window.rect, cursor))


def check_edges(session, failures):
    windows = []
    sides = [("top", lambda r: r[1] == 0), ("right", lambda r: r[2] == WORK_WIDTH),
             ("bottom", lambda r: r[3] == WORK_HEIGHT), ("left", lambda r: r[0] == 0)]
    for count, (side, flush) in enumerate(sides):
        after = session.open_window(count)
        window = newest(windows, after)
        windows = after
        if not flush(window.rect):
            failures.append("edges: window %d %s is not flush with the %s edge" % (count + 1, window.rect, side))


def check_halves(session, failures):
    first = session.open_window(0)
    second = session.open_window(1)
    left, right = first[0], newest(first, second)
    if left.rect[0] > 40 or right.rect[2] < WORK_WIDTH - 40 or right.rect[0] <= left.rect[2] - 1:
        failures.append("halves: the first two windows stand at %s and %s" % (left.rect, right.rect))
    session.hand_over("/DIR=T:\\")

    def third_in_place(windows):
        serials = {w.serial for w in windows}
        return windows if len(windows) == 2 and left.serial not in serials and right.serial in serials else None
    after = session.wait_until("the third window in the lower one's half", third_in_place)
    third = newest([right], after)
    if third.rect[:2] != left.rect[:2]:
        failures.append("halves: the third window stands at %s, not in the left half %s" % (third.rect, left.rect))


def main_menu_window(session):
    """The main menu window's probe record: the shown program window that is
    no file window."""
    def found(_):
        records = session.records() or []
        menus = [r for r in records if r["type"][0] == "-" and r["shown"][0] == "1"]
        return menus[0] if len(menus) == 1 else None
    return session.wait_until("the main menu window", found)


def check_side_keys(session, failures):
    # Without a file window Alt+F1 in the main menu window offers the drives.
    menu = main_menu_window(session)
    left, top, right, _ = (int(v) for v in menu["rect"])
    session.xdo("mousemove", (left + right) // 2, top + 8, "click", 1)
    session.xdo("key", "alt+F1")
    code, shown = session.shell.probe_output("menu", str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
    session.screenshot("drive-popup")
    if code != 0 or session.recorded("drive-popup") != [""]:
        failures.append("no drive popup without windows (probe %s %r, transcript %s)" % (code, shown, session.lines()))
    session.xdo("key", "Escape")
    session.shell.probe("gone", "#32768", "", str(start.SETTLE_SECONDS))
    session.xdo("mousemove", 200, 200)
    first = session.open_window(0)
    session.xdo("mousemove", 800, 500)
    both = session.open_window(1)
    leftmost = min(both, key=lambda w: w.rect[0])
    if leftmost.serial == newest(first, both).serial:
        raise Failed("the newest window is the leftmost: %s" % both)
    # The newest window has the focus; Alt+F1 in it brings the leftmost.
    session.xdo("key", "alt+F1")
    deadline = time.time() + start.SETTLE_SECONDS
    while time.time() < deadline and not session.recorded("side-activated"):
        time.sleep(0.2)
    session.screenshot("alt-f1-with-windows")
    if session.recorded("side-activated") != [leftmost.serial]:
        failures.append("Alt+F1 brought %s forward, not the leftmost window %s (%s)" %
                        (session.recorded("side-activated"), leftmost.serial, both))


def check_remembered(session, failures):
    # The damaged record's box (noted in the transcript just before it
    # shows) comes first, before the start is complete.
    if session.shell.probe("focused", "VEL_ERRORBOX", str(start.SETTLE_SECONDS)) != 0:
        session.screenshot("no-box")
        raise Failed("no box at start for the damaged record")
    session.screenshot("damaged-record-box")
    session.xdo("key", "Return")
    if not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready after the box")
    if len(session.recorded("damaged-positions")) != 1:
        failures.append("remembered: the damaged record was reported %d times, not once" %
                        len(session.recorded("damaged-positions")))
    windows = []
    for count, place in enumerate(GOOD_PLACES):
        after = session.open_window(count)
        window = newest(windows, after)
        windows = after
        if window.rect[:2] != place[:2]:
            failures.append("remembered: window %d stands at %s, not at %s" % (count + 1, window.rect, place))


def written_places(config_path):
    with open(config_path, encoding="latin-1") as f:
        text = f.read()
    sections = {m.group(1): dict(line.split("=", 1) for line in m.group(2).splitlines() if "=" in line)
                for m in re.finditer(r"^\[([^\]]+)\]\r?\n((?:[^\[\r\n][^\r\n]*\r?\n?)*)", text, re.M)}
    count = int(sections.get(SUMMARY, {}).get("D", "-1"))
    return [tuple(int(sections.get("%s%d" % (PREFIX, i), {}).get(k, "-1")) for k in ("X", "Y", "Width", "Height"))
            for i in range(count)] if count >= 0 else None


def run_case(shell, args, folder, display, name, mode, steps, failures, sections="", env=None):
    only = os.environ.get("VEL_PLACEMENT_CASES")
    if only and name not in only.split(","):
        return None
    session = Session(shell, args, folder, display, name, mode, sections, env)
    try:
        # A box at start holds the start up: that case waits for it first.
        if steps is not check_remembered and not session.wait_for("ready"):
            raise Failed("velwin_rec never became ready: %s" % session.lines())
        steps(session, failures)
    except Failed as failed:
        failures.append("%s: %s" % (name, failed))
    if not session.end():
        failures.append("%s: velwin_rec did not end on Close" % name)
    return session


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "window-placement"))
    drive = probe_check.make_drive(folder)
    failures = []
    damaged = {"X": "10", "Y": "ten", "Width": "400", "Height": "300"}
    remembered = remembered_sections([place_keys(GOOD_PLACES[0]), damaged, place_keys(GOOD_PLACES[1])])
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            try:
                run_case(shell, args, folder, display, "free-area", FREE_AREA, check_free_area, failures)
                run_case(shell, args, folder, display, "edges", EDGES, check_edges, failures)
                run_case(shell, args, folder, display, "halves", HALVES, check_halves, failures)
                run_case(shell, args, folder, display, "side-keys", FREE_AREA, check_side_keys, failures,
                         env={"VELWIN_REC_MAIN_MENU_WINDOW": "1"})
                session = run_case(shell, args, folder, display, "remembered", REMEMBERED, check_remembered,
                                   failures, remembered)
                written = written_places(session.config_path) if session else GOOD_PLACES
                wanted = sorted(GOOD_PLACES, key=lambda p: (p[0] + p[1], p[0]))
                if written is None or sorted(written) != sorted(wanted):
                    failures.append("remembered: the configuration written at exit holds %s, not %s" %
                                    (written, wanted))
            finally:
                os.unlink(link)
        finally:
            shell.close()
    return start.report(CHECK, failures, "new windows go where their placement mode puts them")


if __name__ == "__main__":
    sys.exit(main())
