#!/usr/bin/env python3
"""Directory windows by real input: velwin_rec.exe (Velwin's start-up with
its file windows, under names of its own) in the shell-desktop prefix on a
private display, with a scratch folder as drive T: (files of several sizes,
one sparse 5 GB, a subdirectory, A.ZIP made by Info-ZIP zip, F.VEL made by
mkfs.fat and mcopy) and a second folder as drive U:. Every click and key
goes through xdotool; where to click comes from the window probe's records
(the shell desktop's windows share one X window), and every wait is for the
probe to report the state looked for.

- T:'s taskbar icon opens a window whose rows are the host's listing, names
  and sizes;
- Enter on A.ZIP shows its top level as `unzip -Z1` lists it; with the
  ratio display on (the options of the configuration's directory-window
  section), the size column gives each packed member its saving from the
  sizes `unzip -Zl` lists, a stored one its size alone; Backspace comes
  back with A.ZIP current;
- a double click on F.VEL shows what `mdir` lists;
- a right double click on a directory opens it in a second window;
- a click on the Size header sorts the files by size, smallest first, a
  second one turns the sizes round (files of one size in name order), and
  Name sorts them by name again;
- Ctrl clicks mark rows one by one, a Shift click marks the range up to
  it: the probe's marks and the second status line follow;
- typing "rea" makes README.TXT current;
- a click on the U: tab and Alt+T change the drive;
- a second window on T: numbers the titles of both, "[1]" and "[2]" (the
  program's texts 506 and 507) before "T:"; closing it leaves "T:";
- sampled pixels: a marked row shows colour 0 of the configuration's
  palette, the current row colour 2.

Root screenshots of each step stay in the build folder
(test-scratch/file-window-input/)."""

import os
import re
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

CHECK = "check_file_window_input"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir"]
DIRECTORY_WINDOW = "1"
# The taskbar's letter icon of a drive: two cells per drive from A:.
T_LETTER_ICON = 2 * (ord("T") - ord("A")) + 1
PANE_WINDOW = "-1"
# Row colours: the marked and the current row's background, indices of the
# program's brush table whose colours the configuration's [Colours] give.
MARKED_COLOUR, CURRENT_COLOUR = 0, 2
# Longer than the system's double-click time: it only spaces clicks.
PACE_SECONDS = 0.7
WAIT_SECONDS = start.SETTLE_SECONDS
STATUS_LABELS = ("Directories", "Files")
# The directory windows' default options.
DEFAULT_SECTION = "Directory Default"
WIDE = {"Width": "520", "Height": "420", "NameWidth": "110", "ExtWidth": "30"}


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


def host(command):
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit("%s: %s failed: %s%s" % (CHECK, " ".join(command), result.stdout, result.stderr))
    return result.stdout


def grouped(number):
    return "{:,}".format(number)


def palette(config):
    """The configuration's colours by index: (r, g, b)."""
    colours = {}
    for match in re.finditer(r"^Colour(\d+)=\s*(\d+)\s+(\d+)\s+(\d+)", config, re.M):
        colours[int(match.group(1))] = tuple(int(v) for v in match.group(2, 3, 4))
    return colours


class Window:
    """One window's probe record with its geometry worked out."""

    def __init__(self, record):
        self.title = record["title"][0]
        self.serial = int(record["window"][0])
        self.instance = int(record["instance"][0])
        self.panes = {p[0]: tuple(int(v) for v in p[1:]) for p in record.get("pane", [])}
        self.texts = [(t[0], int(t[1]), int(t[2]), int(t[3]), int(t[4]), int(t[5]), int(t[6]), t[8])
                      for t in record["text"]]
        self.current = int(record["current"][0]) if "current" in record else -1
        self.marks = [int(v) for v in record.get("marks", [])]
        self.counters = [int(v) for v in record.get("counters", [])]
        self.status = {int(s[0]): s[1] if len(s) > 1 else "" for s in record["status"]}
        self.rows = [self._row(r) for r in record["row"]]
        self.list_pane = self._list_pane()

    @staticmethod
    def _row(fields):
        top, rest = int(fields[0]), fields[1:]
        cells = [(int(rest[i]), int(rest[i + 1]), int(rest[i + 2]), rest[i + 3]) for i in range(0, len(rest), 4)]
        return top, cells

    def _list_pane(self):
        """The pane whose texts are the rows."""
        if not self.rows:
            return None
        top, cells = self.rows[0]
        for pane, left, text_top, _, _, _, _, text in self.texts:
            if text_top == top and left == cells[0][0] and text == cells[0][3]:
                return pane
        return None

    def header(self, name):
        """The header text record (pane, left, top, right, bottom) of a
        column: in the pane above the list's."""
        for pane, left, top, right, bottom, _, _, text in self.texts:
            if text == name and pane not in (PANE_WINDOW, self.list_pane):
                return pane, left, top, right, bottom
        raise Failed("%s has no header %r" % (self.title, name))

    def text_right(self, top, left):
        for pane, l, t, right, _, _, _, _ in self.texts:
            if pane == self.list_pane and t == top and l == left:
                return right
        return None

    def entries(self):
        """Each row as (name, size text, background): the name put back
        together from its name and extension columns; the size column's text
        is the one ending where the Size header ends."""
        size_right = self.header("Size")[3]
        out = []
        for top, cells in self.rows:
            rights = [self.text_right(top, left) for left, _, _, _ in cells]
            size_at = min(range(len(cells)), key=lambda i: abs((rights[i] or 0) - size_right))
            if abs((rights[size_at] or 0) - size_right) > 6:
                size_at = None
            parts = [cells[i][3] for i in range(len(cells)) if size_at is None or i < size_at]
            name = parts[0] + ("." + parts[1] if len(parts) > 1 else "")
            out.append((name, cells[size_at][3] if size_at is not None else None, cells[0][2]))
        return out

    def names(self):
        return [e[0] for e in self.entries()]

    def row_of(self, name):
        names = self.names()
        if name not in names:
            raise Failed("%s shows no row %s: %s" % (self.title, name, names))
        return names.index(name)

    def screen(self, pane, x, y):
        left, top = self.panes[pane][:2]
        return left + x, top + y

    def row_point(self, name):
        """A point on the row's name on the screen."""
        top, cells = self.rows[self.row_of(name)]
        return self.screen(self.list_pane, cells[0][0] + 4, top + 6)

    def row_sample_point(self, index):
        """A point of the row's background right of every text of it."""
        top, cells = self.rows[index]
        rights = [self.text_right(top, left) or left for left, _, _, _ in cells]
        width = self.panes[self.list_pane][2] - self.panes[self.list_pane][0]
        x = max(rights) + 3 if max(rights) + 3 < width - 2 else cells[0][0] - 3
        return self.screen(self.list_pane, x, top + 2)

    def header_point(self, name):
        pane, left, top, right, bottom = self.header(name)
        return self.screen(pane, (left + right) // 2, (top + bottom) // 2)

    def window_text_point(self, text):
        for pane, left, top, right, bottom, _, _, t in self.texts:
            if pane == PANE_WINDOW and t == text:
                return self.screen(pane, (left + right) // 2, (top + bottom) // 2)
        raise Failed("%s shows no text %r" % (self.title, text))

    def marked_status_drawn(self):
        """The texts drawn on the second status line, left to right,
        without its labels."""
        label_tops = sorted({t[2] for t in self.texts if t[0] == PANE_WINDOW and t[7] == STATUS_LABELS[0]})
        if len(label_tops) != 2:
            return None
        line = sorted((t[1], t[7]) for t in self.texts if t[0] == PANE_WINDOW and t[2] == label_tops[1])
        return [text for _, text in line if text not in STATUS_LABELS]


class Session(probe_check.Rec):
    """velwin_rec on the shell desktop with directory windows wide enough
    for every name and size in full, its taskbar cells recorded; its
    transcript, the probe and the display."""

    def __init__(self, shell, args, folder, display):
        super().__init__(shell, args, folder, start.section(DEFAULT_SECTION, dict(start.SAVED_OPTIONS, **WIDE)),
                         {"VELWIN_REC_CELLS": "1"})
        self.display = display
        self.palette = palette(self.config)
        self.shots = 0
        self.last_click = 0

    def cells(self):
        return {int(f[1]): (int(f[2]), int(f[3])) for f in (line.split() for line in self.lines())
                if f and f[0] == "cell"}

    def xdo(self, *steps):
        subprocess.run(["xdotool"] + [str(step) for step in steps], check=True,
                       env=dict(os.environ, DISPLAY=self.display))

    def screenshot(self, what):
        self.shots += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.shots, what))
        subprocess.run(["import", "-window", "root", path], check=True, env=dict(os.environ, DISPLAY=self.display))
        return path

    @staticmethod
    def pixel(shot, x, y):
        out = subprocess.run(["convert", shot, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                             capture_output=True, text=True, check=True)
        return tuple(int(n) for n in re.findall(r"\d+", out.stdout)[:3])

    def file_windows(self):
        """The file windows of the probe's records, newest first; None when
        no well-formed answer came."""
        records = self.window_records()
        if records is None:
            return None
        return [Window(r) for r in records if r["type"][0] == DIRECTORY_WINDOW]

    def wait_until(self, what, test):
        """The value test gives the file windows once it is true; polled
        until the time-out, which fails the step with a screenshot."""
        deadline = time.time() + WAIT_SECONDS
        last = None
        while time.time() < deadline:
            windows = self.file_windows()
            if windows is not None:
                last = windows
                try:
                    value = test(windows)
                except Failed:
                    value = None
                if value:
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return value
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; the file windows: %s" % (
            what, [(w.title, w.names(), w.current, w.marks) for w in last or []]))

    def window_titled(self, title, test=lambda w: True, what=None):
        def found(windows):
            chosen = [w for w in windows if w.title == title and w.rows and test(w)]
            return chosen[0] if len(chosen) == 1 else None
        return self.wait_until(what or "a window titled " + title, found)

    def click(self, point, button=1, modifiers=None, repeat=1):
        """Clicks spaced by more than the double-click time, so that two
        clicks on one place stay two clicks."""
        pause = self.last_click + PACE_SECONDS - time.time()
        if pause > 0:
            time.sleep(pause)
        steps = ["mousemove", point[0], point[1]]
        if modifiers:
            steps += ["keydown", modifiers]
        steps += ["click", "--repeat", repeat, "--delay", 80, button] if repeat > 1 else ["click", button]
        if modifiers:
            steps += ["keyup", modifiers]
        self.xdo(*steps)
        self.last_click = time.time()


def host_rows(drive):
    """The host's listing of the folder: name and the size text of the full
    form with digit grouping (directories show <DIR>)."""
    rows = {}
    for name in os.listdir(drive):
        path = os.path.join(drive, name)
        rows[name] = "<DIR>" if os.path.isdir(path) else grouped(os.path.getsize(path))
    return rows


def zip_top_level(archive):
    return sorted({name.split("/")[0] for name in host(["unzip", "-Z1", archive]).split()})


def zip_sizes(archive):
    """Size and packed size of each top-level file as `unzip -Zl` lists
    them (the packed size without an encryption header)."""
    sizes = {}
    for line in host(["unzip", "-Zl", archive]).splitlines():
        match = re.match(r"^-\S{9}\s+\S+\s+\S+\s+(\d+)\s+\S+\s+(\d+)\s.*\s(\S+)$", line)
        if match and "/" not in match.group(3):
            sizes[match.group(3)] = (int(match.group(1)), int(match.group(2)))
    return sizes


def size_with_ratio(size, packed):
    """The size column with the ratio display on: the saving in whole per
    cent after the size of a member packed below its size; a member that
    is not (stored) shows its size alone."""
    if packed >= size:
        return grouped(size)
    return "%s (%d%%)" % (grouped(size), (size - packed) * 100 // size)


def image_top_level(image):
    names = host(["mdir", "-b", "-i", image, "::"]).split()
    return sorted(name.rstrip("/").split("/")[-1] for name in names)


def sizes_shown(window):
    return {name: size for name, size, _ in window.entries()}


def check_taskbar_opens(session, drive, failures):
    """T:'s letter icon on the taskbar opens a window on T:."""
    cells = session.cells()
    if T_LETTER_ICON not in cells:
        raise Failed("the taskbar has no icon for T: %s" % sorted(cells))
    session.click(cells[T_LETTER_ICON])
    wanted = host_rows(drive)
    window = session.window_titled("T:", lambda w: sorted(w.names()) == sorted(wanted), "T:'s rows")
    shown = sizes_shown(window)
    if shown != wanted:
        failures.append("T:'s rows show the sizes %s, the host lists %s" % (shown, wanted))
    return window


def open_by_enter(session, window, name):
    """Makes the row current with a click and opens it with Enter."""
    session.click(window.row_point(name))
    session.window_titled(window.title, lambda w: w.current == w.row_of(name), name + " current")
    session.xdo("key", "Return")


def check_archive(session, window, drive, failures):
    archive = os.path.join(drive, "A.ZIP")
    open_by_enter(session, window, "A.ZIP")
    wanted = zip_top_level(archive)
    inside = session.window_titled("T:\\A.ZIP:", lambda w: sorted(w.names()) == wanted, "A.ZIP's top level")
    wanted_sizes = {name: size_with_ratio(*sizes) for name, sizes in zip_sizes(archive).items()}
    shown = {name: size for name, size, _ in inside.entries() if size != "<DIR>"}
    if shown != wanted_sizes or not any("%" in size for size in shown.values()):
        failures.append("A.ZIP's size column shows %s; from unzip -Zl: %s" % (shown, wanted_sizes))
    session.xdo("key", "BackSpace")
    back = session.window_titled("T:", lambda w: w.current == w.row_of("A.ZIP"), "T: with A.ZIP current")
    return back


def check_image(session, window, drive):
    session.click(window.row_point("F.VEL"), repeat=2)
    wanted = image_top_level(os.path.join(drive, "F.VEL"))
    session.window_titled("T:\\F.VEL:", lambda w: sorted(w.names()) == wanted, "F.VEL's top level")
    session.xdo("key", "BackSpace")
    return session.window_titled("T:", lambda w: w.current == w.row_of("F.VEL"), "T: with F.VEL current")


def check_second_window(session, window, failures):
    """A right double click on SUB opens it in a window of its own; the
    first stays on T:."""
    session.click(window.row_point("SUB"), button=3, repeat=2)

    def both(windows):
        titles = sorted(w.title for w in windows)
        return titles == ["T:", "T:\\SUB"] and all(w.rows for w in windows)
    session.wait_until("a second window on T:\\SUB", both)
    sub = session.window_titled("T:\\SUB")
    if sub.names() != ["NOTE.TXT"]:
        failures.append("T:\\SUB shows %s" % sub.names())
    session.xdo("key", "alt+F4")
    session.wait_until("T:\\SUB closed", lambda windows: [w.title for w in windows] == ["T:"])


def file_rows(window):
    """The names and sizes of the rows that are files, in row order."""
    return [(name, int(size.replace(",", ""))) for name, size, _ in window.entries() if size != "<DIR>"]


def check_sorting(session, window):
    """Size sorts the files by size, the smallest first; a second click turns
    the sizes round; files of one size stay in name order; Name sorts them
    by name again. The directory stays first."""
    rows = file_rows(window)
    orders = [("rows by size", "Size", sorted(rows, key=lambda r: (r[1], r[0]))),
              ("rows by size turned", "Size", sorted(rows, key=lambda r: (-r[1], r[0]))),
              ("rows by name", "Name", sorted(rows))]
    for what, header, wanted in orders:
        session.click(window.header_point(header))
        window = session.window_titled("T:", lambda w: file_rows(w) == wanted and w.names()[0] == "SUB", what)
    return window


def marked_line_matches(window, marked):
    """The probe's marks are the rows asked for, and the marked counters and
    the second status line, as drawn and as the window has it, count them."""
    if window.marks != marked:
        return False
    entries = window.entries()
    directories = sum(1 for i in marked if entries[i][1] == "<DIR>")
    files = len(marked) - directories
    drawn = window.marked_status_drawn()
    return (window.counters[4:6] == [directories, files] and drawn is not None and
            drawn[:2] == [str(directories), str(files)] and " ".join(drawn) == window.status.get(2))


def check_marks(session, window, palette_rgb, failures):
    """Ctrl clicks mark two rows, a Shift click the range from the current
    row; the marked rows are drawn in colour 0, the current one in 2."""
    # The clicks before made marks of their own.
    session.xdo("key", "ctrl+KP_Subtract")
    window = session.window_titled("T:", lambda w: marked_line_matches(w, []), "no marks")
    names = window.names()
    first, second, last = names.index("A.ZIP"), names.index("F.VEL"), names.index("README.TXT")
    session.click(window.row_point("A.ZIP"), modifiers="ctrl")
    session.window_titled("T:", lambda w: marked_line_matches(w, [first]), "A.ZIP marked")
    session.click(window.row_point("F.VEL"), modifiers="ctrl")
    session.window_titled("T:", lambda w: marked_line_matches(w, [first, second]), "F.VEL marked too")
    session.click(window.row_point("README.TXT"), modifiers="shift")
    wanted = list(range(second, last + 1))
    session.window_titled("T:", lambda w: marked_line_matches(w, [first] + wanted) and w.current == last,
                          "the range marked")
    # The current row moves to an unmarked row, so that both colours show.
    session.xdo("key", "Home")
    marked = session.window_titled("T:", lambda w: w.current == 0 and w.marks == [first] + wanted, "SUB current")
    check_row_colours(session, marked, palette_rgb, failures)
    return marked


def check_row_colours(session, window, palette_rgb, failures):
    shot = session.screenshot("row-colours")
    samples = []
    for index, (name, _, background) in enumerate(window.entries()):
        if index == window.current:
            wanted_index = CURRENT_COLOUR if index not in window.marks else None
        elif index in window.marks:
            wanted_index = MARKED_COLOUR
        else:
            continue
        if wanted_index is None:
            continue
        if background != wanted_index:
            failures.append("row %s has the background %d, not %d" % (name, background, wanted_index))
        point = window.row_sample_point(index)
        got = session.pixel(shot, *point)
        samples.append((name, wanted_index, got))
        if got != palette_rgb[wanted_index]:
            failures.append("row %s shows %s at %s, not colour %d %s" % (name, got, point, wanted_index,
                                                                        palette_rgb[wanted_index]))
    if not any(s[1] == CURRENT_COLOUR for s in samples) or not any(s[1] == MARKED_COLOUR for s in samples):
        failures.append("no unmarked current row or no marked row to sample: %s" % samples)
    print("row samples:", samples)


def check_type_ahead(session, window):
    session.click(window.row_point("A.ZIP"))
    session.window_titled("T:", lambda w: w.current == w.row_of("A.ZIP"), "A.ZIP current again")
    session.xdo("type", "--delay", 120, "rea")
    return session.window_titled("T:", lambda w: w.current == w.row_of("README.TXT"), "README.TXT current")


def check_drives(session, window, u_drive):
    session.click(window.window_text_point("U:"))
    names = sorted(os.listdir(u_drive))
    session.window_titled("U:", lambda w: sorted(w.names()) == names, "U: by its tab")
    session.xdo("key", "alt+t")
    return session.window_titled("T:", lambda w: "README.TXT" in w.names(), "T: by Alt+T")


def title_texts(source_dir):
    """The program's texts 506 and 507, which put the instance number
    before the path in a title."""
    with open(os.path.join(source_dir, "foundation", "text", "builtin_texts.inc"), encoding="latin-1") as f:
        texts = dict(re.findall(r'^VEL_TEXT\((50[67]), "([^"]*)"\)', f.read(), re.M))
    return texts["506"], texts["507"]


def check_instance_titles(session, source_dir):
    """A second window on T: numbers both; closing it leaves the plain
    title."""
    number_open, number_close = title_texts(source_dir)
    numbered = sorted("%s%d%sT:" % (number_open, n, number_close) for n in (1, 2))
    session.click(session.cells()[T_LETTER_ICON])
    session.wait_until(" and ".join(numbered), lambda windows: sorted((w.title, w.instance) for w in windows) ==
                       list(zip(numbered, (1, 2))))
    session.xdo("key", "alt+F4")
    session.wait_until("T: alone", lambda windows: [(w.title, w.instance) for w in windows] == [("T:", 0)])


def make_second_drive(folder):
    drive = os.path.join(folder, "udrive")
    os.makedirs(os.path.join(drive, "OTHER"))
    with open(os.path.join(drive, "U.TXT"), "wb") as f:
        f.write(b"on U:\r\n")
    return drive


def run(session, drive, u_drive, failures):
    if not session.wait_for("cells-done") or not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    window = check_taskbar_opens(session, drive, failures)
    window = check_archive(session, window, drive, failures)
    window = check_image(session, window, drive)
    check_second_window(session, window, failures)
    window = session.window_titled("T:")
    window = check_sorting(session, window)
    window = check_marks(session, window, session.palette, failures)
    window = check_type_ahead(session, window)
    check_drives(session, window, u_drive)
    check_instance_titles(session, session.args.source_dir)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "file-window-input"))
    drive = probe_check.make_drive(folder)
    u_drive = make_second_drive(folder)
    failures = []
    links = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            links.append(probe_check.link_drive(shell, u_drive, "u"))
            session = Session(shell, args, folder, display)
            try:
                run(session, drive, u_drive, failures)
            except Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    return start.report(CHECK, failures, "directory windows answer real clicks and keys")


if __name__ == "__main__":
    sys.exit(main())
