#!/usr/bin/env python3
"""The directory windows' menu bar by real input: velwin_rec.exe in the
shell-desktop prefix on a private display, the probe drive as T: (see
check_file_window_input.py). Bar items are clicked where the probe's menu
records put them, popup items where velwin_rec's transcript records them
as the popup shows (a menu runs its own loop, in which the program answers
no probe); every wait is for the probe or the transcript to report the
state looked for.

- the bar of a window on T:\\SUB lists Path, List, View, Window and Up, Up
  not greyed; the Path menu's first level ("T:") takes the window to T:;
- on the bare drive T: the Up entry is greyed;
- View's named layout "BySize" (a section of the configuration) sorts the
  files by size, the largest first;
- List's "Unmark All" takes the marks of the clicks before away, and
  "Listing to Clipboard" then puts the listing text of every row on the
  clipboard (`xclip -o`): a header, a line per row and an empty line, the
  sizes ending in one column ("<DIR>" one before) and the column after
  them aligned;
- the window menu's Directory command replaces the window by a new
  directory window on T: (the entry is greyed in a directory window, so
  its command is posted as the menu would send it).

Root screenshots of each step stay in the build folder
(test-scratch/file-window-menus/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402
import x_clipboard  # noqa: E402

CHECK = "check_file_window_menus"
TOOLS = ["Xvfb", "xdotool", "xclip", "import", "convert", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir"]
# Menu item ids: the item code (menu k, entry j: k + 100 j) + 512.
MENU_ID_OFFSET = 512
PATH_MENU, LIST_MENU, VIEW_MENU, WINDOW_MENU, UP_MENU = 1, 2, 3, 4, 5
TOP_TEXTS = ["Path", "List", "View", "Window", "Up"]
CLIPBOARD_ENTRY = 1
UNMARK_ALL_ENTRY = 6
# View: Save as Default, Information, Update Directory, Columns..., then
# the named layouts.
FIRST_LAYOUT_ENTRY = 5
DIRECTORY_TYPE_ENTRY = 3
WM_COMMAND = 0x0111
FILE_WINDOW_CLASS = "VEL_CHILD"
# A named layout that sorts by size, largest first (SortWord1's first
# entry 0xA: the size key, descending), other words as the defaults.
LAYOUT_SECTION = "ListViewLayout BySize"
BY_SIZE = {"SortWord1": str(0x1753401A), "SortWord2": "1985167873", "Columns1": "1484010000",
           "Columns2": "130026134", "Columns3": "1484010000", "Columns4": "130071190",
           "Switch1": "Yes", "Switch2": "Yes", "Switch3": "No", "Layout": "BySize"}


class MenuSession(fwi.Session):
    """fwi's session with the named layout in the configuration."""

    def __init__(self, shell, args, folder, display):
        probe_check.Rec.__init__(self, shell, args, folder,
                                 start.section(fwi.DEFAULT_SECTION, dict(start.SAVED_OPTIONS, **fwi.WIDE)) +
                                 start.section(LAYOUT_SECTION, BY_SIZE), {"VELWIN_REC_CELLS": "1"})
        self.display = display
        self.palette = fwi.palette(self.config)
        self.shots = 0
        self.last_click = 0

    def menu_records(self, title):
        """The menu records of the one file window with the title: code ->
        (rect, states, text); None while there is no such window."""
        records = self.window_records() or []
        chosen = [r for r in records if r["type"][0] == fwi.DIRECTORY_WINDOW and r["title"][0] == title]
        if len(chosen) != 1 or not chosen[0]["menu"]:
            return None
        return {int(m[0]): (tuple(int(v) for v in m[1:5]), m[5].split(","), m[6] if len(m) > 6 else "")
                for m in chosen[0]["menu"]}

    def wait_menus(self, title, test, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            menus = self.menu_records(title)
            if menus and test(menus):
                self.screenshot(re.sub(r"\W+", "-", what))
                return menus
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never came: %s" % (what, self.menu_records(title)))

    def popups(self):
        """The popups velwin_rec recorded, oldest first: each a list of
        (id, rect, state)."""
        shown = []
        for line in self.lines():
            fields = line.split(" ")
            if fields[0] == "menu-popup":
                shown.append([])
            elif fields[0] == "menu-popup-item" and shown:
                shown[-1].append((int(fields[6]), tuple(int(v) for v in fields[2:6]), fields[7]))
        return shown

    def choose(self, menus, menu, entry, what):
        """Opens a bar menu by a click on its item and clicks its entry in
        the popup that shows."""
        before = len(self.popups())
        rect = menus[menu][0]
        self.click(((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2))
        wanted = menu + 100 * entry + MENU_ID_OFFSET
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            shown = self.popups()[before:]
            items = [item for popup in shown for item in popup if item[0] == wanted]
            if items:
                self.screenshot("popup-" + re.sub(r"\W+", "-", what))
                left, top, right, bottom = items[-1][1]
                self.click(((left + right) // 2, (top + bottom) // 2))
                return
            time.sleep(0.2)
        self.screenshot("never-popup-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("the popup for %s never showed its entry %d: %s" % (what, entry, self.popups()[before:]))


def top_texts(menus):
    return [menus[code][2] for code in sorted(c for c in menus if c < 100)]


def check_path_menu(session, window, failures):
    """Into SUB, then the Path menu's first level goes back to T:."""
    fwi.open_by_enter(session, window, "SUB")
    session.window_titled("T:\\SUB", lambda w: w.names() == ["NOTE.TXT"], "T:\\SUB's rows")
    menus = session.wait_menus("T:\\SUB", lambda m: top_texts(m) == TOP_TEXTS, "the bar of T:\\SUB")
    if "greyed" in menus[UP_MENU][1]:
        failures.append("Up is greyed on T:\\SUB: %s" % (menus[UP_MENU],))
    session.choose(menus, PATH_MENU, 1, "path level T:")
    return session.window_titled("T:", lambda w: "SUB" in w.names(), "T: by the path menu")


def check_up_greyed(session, failures):
    menus = session.wait_menus("T:", lambda m: top_texts(m) == TOP_TEXTS, "the bar of T:")
    if "greyed" not in menus[UP_MENU][1]:
        failures.append("Up is not greyed on the bare drive T:: %s" % (menus[UP_MENU],))
    return menus


def extension(name):
    return name.rsplit(".", 1)[1] if "." in name else ""


def check_layout_sort(session, menus):
    """The named layout sorts the files by size, the largest first (one
    size by extension, then name); the directory stays first."""
    session.choose(menus, VIEW_MENU, FIRST_LAYOUT_ENTRY, "layout BySize")

    def by_size(w):
        rows = fwi.file_rows(w)
        wanted = sorted(rows, key=lambda r: (-r[1], extension(r[0]), r[0]))
        return rows == wanted and len({r[1] for r in rows}) > 2 and w.names()[0] == "SUB"
    return session.window_titled("T:", by_size, "rows by size, largest first")


def clipboard_bytes(display):
    """What xclip reads from the clipboard of the program's display, None
    when nobody serves it (yet)."""
    try:
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                env=dict(os.environ, DISPLAY=display), timeout=x_clipboard.XCLIP_SECONDS)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout if result.returncode == 0 else None


def listing_lines(text):
    """The lines, separated by CR LF (LF once X has the text): the last,
    empty line leaves the text ending in one."""
    return text.replace("\r\n", "\n").split("\n")


def size_column_ends(lines, drive, names):
    """Where each entry's size (its byte count, "<DIR>" for a directory)
    ends on its line, by name; None for an entry without a line."""
    ends = {}
    for name in names:
        path = os.path.join(drive, name)
        size = "<DIR>" if os.path.isdir(path) else str(os.path.getsize(path))
        base = name.split(".")[0]
        for line in lines[1:]:
            match = re.search(r"(?<!\S)%s(?!\S)" % re.escape(size), line)
            if line.split()[:1] == [base] and match:
                ends[name] = match.end()
                break
        else:
            ends[name] = None
    return ends


def check_clipboard(session, menus, window, drive, failures):
    """The clicks before marked rows: List's Unmark All takes the marks
    away. With nothing marked the listing holds every row: a header line,
    a line per row and an empty line, each size ending in the one column."""
    session.choose(menus, LIST_MENU, UNMARK_ALL_ENTRY, "unmark all")
    window = session.window_titled("T:", lambda w: w.marks == [] and w.counters[4:6] == [0, 0], "no marks")
    session.choose(menus, LIST_MENU, CLIPBOARD_ENTRY, "listing to clipboard")
    names = window.names()
    deadline = time.time() + x_clipboard.SETTLE_SECONDS
    lines = []
    while time.time() < deadline:
        data = clipboard_bytes(session.display)
        lines = listing_lines(data.decode("latin-1")) if data else []
        if len(lines) == len(names) + 2:
            break
        time.sleep(0.5)
    session.screenshot("clipboard")
    with open(os.path.join(session.folder, "clipboard.txt"), "w", encoding="latin-1") as f:
        f.write("\n".join(lines))
    print("clipboard listing:", lines)
    if len(lines) != len(names) + 2 or lines[-1] != "":
        failures.append("the clipboard holds no listing of %d rows with its header and empty line: %s" %
                        (len(names), lines))
        return
    # A directory's "<DIR>" ends one before the sizes, as in the window.
    ends = {name: end + (1 if end is not None and os.path.isdir(os.path.join(drive, name)) else 0)
            for name, end in size_column_ends(lines, drive, names).items()}
    if None in ends.values() or len(set(ends.values())) != 1:
        failures.append("the sizes do not end in one column: %s in %s" % (ends, lines))
        return
    # The column after the sizes starts in one place on every line.
    starts = {re.search(r"\S", line[max(ends.values()):]).start() for line in lines[1:-1]}
    if len(starts) != 1:
        failures.append("the column after the sizes is not aligned: %s" % lines)


def check_type_switch(session, failures):
    """The Directory entry's command opens a new directory window on T:
    and the old one goes."""
    before = session.window_records() or []
    old = [r["window"][0] for r in before if r["type"][0] == fwi.DIRECTORY_WINDOW]
    code = WINDOW_MENU + 100 * DIRECTORY_TYPE_ENTRY + MENU_ID_OFFSET
    if session.shell.probe("post", FILE_WINDOW_CLASS, "T:", str(WM_COMMAND), "0", str(code)) != 0:
        failures.append("no window of class %s titled T: to post the command to" % FILE_WINDOW_CLASS)
        return

    def replaced(windows):
        records = session.window_records() or []
        now = [r["window"][0] for r in records if r["type"][0] == fwi.DIRECTORY_WINDOW]
        return len(now) == 1 and now != old and [w.title for w in windows] == ["T:"] and windows[0].rows
    session.wait_until("a new directory window in place of the old one", replaced)


def run(session, drive, failures):
    if not session.wait_for("cells-done") or not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    window = fwi.check_taskbar_opens(session, drive, failures)
    window = check_path_menu(session, window, failures)
    menus = check_up_greyed(session, failures)
    window = check_layout_sort(session, menus)
    check_clipboard(session, session.menu_records("T:"), window, drive, failures)
    check_type_switch(session, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "file-window-menus"))
    drive = probe_check.make_drive(folder)
    failures = []
    links = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            session = MenuSession(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    return start.report(CHECK, failures, "the directory windows' menus answer real clicks")


if __name__ == "__main__":
    sys.exit(main())
