#!/usr/bin/env python3
"""The directory browser by real input: velwin_rec.exe in the shell-desktop
prefix on a private display, drive T: a host folder with 2,000 directories
(names with and without "WIN" at several depths), text files, A.ZIP made by
zip, F.VEL made by mkfs.fat and mcopy, and T:\\LOOP holding two host
symlinks to itself. The configuration restores one directory window on T:.
Every key and click goes through xdotool; where to click comes from the
window probe's records, and every wait is for the probe to report the
state looked for.

- Ctrl+G in the directory window opens the browser on T:; its tree is read
  to the end although LOOP links back to itself (the probe: loaded), and
  its current row shows in the current-row colour (a sampled pixel);
- typing "WIN" leaves exactly the rows whose names begin with WIN at any
  depth, as many as `find -iname 'win*'` names;
- "*.TXT" leaves the names `find -iname '*.txt'` gives;
- "T:\\SUB" and Enter reads the tree there;
- a click on the directories-only box leaves no file row;
- a right click on a row opens the item context menu (the transcript's
  popup), which a click beside it closes;
- Cancel closes the browser and `reg query` shows the option as "1";
- browsing T:\\LOOP alone ends loaded too.

Root screenshots of each step stay in the build folder
(test-scratch/directory-browser/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, os.path.join(HERE, "..", "menus"))
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_directory_browser"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "find", "zip", "mkfs.fat", "mcopy"]
SAVED = {"Type": fwi.DIRECTORY_WINDOW, "Path": "T:", "X": "40", "Y": "40", "Width": "520", "Height": "400"}
# Control ids of the browser.
CANCEL_ID, OPTION_BOX_ID, LIST_ID = "0", "3", "5"
OPTION_VALUE = "BrowseDirectoriesOnly"
# 40 directories at the top, 49 below each: 2,000 in all; every seventh
# name begins with WIN.
TOP_DIRECTORIES, SUBDIRECTORIES, WIN_EVERY = 40, 49, 7


class Browser:
    """The probe's lines of one open directory browser."""

    def __init__(self, lines):
        fields = {}
        self.rows, self.controls = [], {}
        for line in lines:
            key, values = line[0], line[1:]
            if key == "browser-row":
                self.rows.append((int(values[0]), values[1]))
            elif key == "control":
                self.controls[values[0]] = values
            else:
                fields[key] = values
        loaded, shown, directories, files, _, current, start_path = fields["browser"][:7]
        self.loaded = loaded == "1"
        self.shown, self.directories, self.files = int(shown), int(directories), int(files)
        self.current = int(current)
        self.start = start_path
        self.edits = fields.get("browser-edits", [])
        self.status = (fields.get("browser-status") or [""])[0]
        self.rect = tuple(int(v) for v in fields["rect"])

    def paths(self):
        return sorted(path for _, path in self.rows)

    def names(self):
        return [path.rsplit("\\", 1)[-1] for _, path in self.rows]

    def control_rect(self, control_id):
        if control_id not in self.controls:
            raise fwi.Failed("the browser has no control %s: %s" % (control_id, sorted(self.controls)))
        return tuple(int(v) for v in self.controls[control_id][1:5])


class Session(fwi.Session):
    """velwin_rec with a directory window on T:."""

    def __init__(self, shell, args, folder, display):
        probe_check.Rec.__init__(self, shell, args, folder,
                                 start.section("Window 1", dict(start.SAVED_OPTIONS, **SAVED)),
                                 {"VELWIN_REC_CELLS": "1"})
        self.display = display
        self.palette = fwi.palette(self.config)
        self.shots = 0
        self.last_click = 0

    def browsers(self):
        """The open browsers' records; None when no well-formed answer came."""
        text = self.window_answer()
        if text is None:
            return None
        found, record = [], None
        for line in text.split("\n"):
            fields = line.split("\t")
            if fields[0] == "window":
                record = [fields]
            elif fields[0] == "end":
                if record and any(r[0] == "browser" for r in record):
                    found.append(Browser(record))
                record = None
            elif record is not None:
                record.append(fields)
        return found

    def wait_browser(self, what, test):
        """The one open browser once test holds for it."""
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            browsers = self.browsers()
            if browsers is not None:
                last = browsers
                if len(browsers) == 1 and test(browsers[0]):
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return browsers[0]
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never came; the browsers: %s" % (what, [
            (b.loaded, b.start, b.shown, b.edits, b.status, b.paths()[:20]) for b in last or []]))

    def wait_no_browser(self, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            if self.browsers() == []:
                self.screenshot(re.sub(r"\W+", "-", what))
                return
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s: the browser stayed open" % what)

    def wait_lines(self, before, pattern):
        """The transcript lines after the first `before` that match, once
        one is there (or the time is up)."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            found = [line for line in self.lines()[before:] if re.fullmatch(pattern, line)]
            if found or time.time() > deadline or self.process.poll() is not None:
                return found
            time.sleep(0.1)

    def type_text(self, text):
        self.xdo("type", "--delay", "60", text)


def make_drive(folder):
    drive = os.path.join(folder, "bdrive")
    for top in range(TOP_DIRECTORIES):
        top_name = ("WINTOP%02d" if top % WIN_EVERY == 0 else "TOP%02d") % top
        for sub in range(SUBDIRECTORIES):
            number = top * SUBDIRECTORIES + sub
            name = ("WIN%04d" if number % WIN_EVERY == 0 else "DIR%04d") % number
            os.makedirs(os.path.join(drive, top_name, name))
    for path in ("SUB\\DEEP", "LOOP"):
        os.makedirs(os.path.join(drive, *path.split("\\")))
    for path, data in (("README.TXT", b"the browser's drive\r\n"), ("WINNOTES.TXT", b"win\r\n"),
                       ("SUB\\NOTE.TXT", b"below\r\n"), ("SUB\\DEEP\\WINDEEP.DOC", b"deep\r\n"),
                       ("TOP01\\DIR0050\\INSIDE.TXT", b"inside\r\n")):
        with open(os.path.join(drive, *path.split("\\")), "wb") as f:
            f.write(data)
    loop = os.path.join(drive, "LOOP")
    for name in ("ONE", "TWO"):
        os.symlink(loop, os.path.join(loop, name))
    sources = os.path.join(folder, "zip-sources")
    os.makedirs(os.path.join(sources, "DIR"))
    with open(os.path.join(sources, "DIR", "X.TXT"), "wb") as f:
        f.write(b"in the archive\r\n")
    subprocess.run(["zip", "-q", "-r", os.path.join(drive, "A.ZIP"), "DIR"], cwd=sources, check=True)
    image = os.path.join(drive, "F.VEL")
    fwi.host(["mkfs.fat", "-C", image, "1440"])
    fwi.host(["mcopy", "-i", image, os.path.join(sources, "DIR", "X.TXT"), "::X.TXT"])
    return drive


def found_names(drive, pattern):
    """The names below the drive find gives for the pattern (no link
    followed), as paths on T:."""
    out = fwi.host(["find", drive, "-mindepth", "1", "-iname", pattern])
    return sorted("T:" + line[len(drive):].replace("/", "\\") for line in out.splitlines() if line)


def open_browser(session, what):
    window = session.window_titled("T:", what="the directory window on T:")
    left, top = window.screen(window.list_pane, 10, 10)
    session.click((left, top))
    session.xdo("key", "ctrl+g")
    return session.wait_browser(what, lambda b: b.loaded)


def clear_filter(session, browser):
    typed = browser.edits[2] if len(browser.edits) > 2 else ""
    if typed:
        session.xdo("key", "--repeat", len(typed), "BackSpace")


def check_current_row_colour(session, browser, failures):
    left, top, right, _ = browser.control_rect(LIST_ID)
    shot = session.screenshot("current-row")
    # Right of the first row's text, inside the list's frame.
    colour = session.pixel(shot, right - 8, top + 6)
    wanted = session.palette.get(fwi.CURRENT_COLOUR)
    if colour != wanted:
        failures.append("the current row shows %s, not the current-row colour %s" % (colour, wanted))


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    browser = open_browser(session, "the browser on T: read to the end")
    if browser.start != "T:":
        failures.append("the browser starts at %s, not at T:" % browser.start)
    check_current_row_colour(session, browser, failures)

    win = found_names(drive, "win*")
    session.type_text("WIN")
    browser = session.wait_browser("the rows beginning with WIN", lambda b: b.edits[2] == "WIN")
    print("WIN: %d rows, find names %d" % (browser.shown, len(win)))
    if browser.paths() != win:
        failures.append("typing WIN shows %d rows, find names %d: %s" % (
            browser.shown, len(win), sorted(set(browser.paths()) ^ set(win))[:10]))

    clear_filter(session, browser)
    txt = found_names(drive, "*.txt")
    session.type_text("*.TXT")
    browser = session.wait_browser("the rows matching *.TXT", lambda b: b.edits[2] == "*.TXT")
    if browser.paths() != txt:
        failures.append("*.TXT shows %s, find names %s" % (browser.paths(), txt))

    clear_filter(session, browser)
    session.type_text("T:\\SUB")
    session.xdo("key", "Return")
    browser = session.wait_browser("the tree of T:\\SUB", lambda b: b.loaded and b.start == "T:\\SUB")
    wanted = ["T:\\SUB", "T:\\SUB\\DEEP", "T:\\SUB\\DEEP\\WINDEEP.DOC", "T:\\SUB\\NOTE.TXT"]
    if browser.paths() != wanted or browser.edits[0] != "T:\\SUB" or browser.edits[2] != "":
        failures.append("Enter on T:\\SUB shows %s with the edits %s" % (browser.paths(), browser.edits))

    session.click(oc.centre(browser.control_rect(OPTION_BOX_ID)))
    browser = session.wait_browser("directories only", lambda b: b.loaded and b.edits[3] == "1")
    if browser.files != 0 or [p for k, p in browser.rows if k == -3]:
        failures.append("with directories only the browser shows files: %s" % browser.paths())

    left, top, _, _ = browser.control_rect(LIST_ID)
    before = len(session.lines())
    session.click((left + 30, top + 8), button=3)
    popups = session.wait_lines(before, r"context-popup .*")
    if not popups:
        failures.append("a right click on a row opened no item context menu")
    # Closed by a click beside it, on the browser's caption, once it shows.
    session.wait_lines(before, r"menu-popup-item .*")
    session.screenshot("item-context-menu")
    session.click(((browser.rect[0] + browser.rect[2]) // 2, browser.rect[1] + 8))
    if not session.wait_lines(before, r"context-chosen -1"):
        failures.append("a click beside the item context menu did not close it")

    session.click(oc.centre(browser.control_rect(CANCEL_ID)))
    session.wait_no_browser("the browser closed by Cancel")
    stored = oc.reg_query(session.shell, oc.USER_KEY, OPTION_VALUE)
    print("the option in the registry:", stored)
    if stored != "1":
        failures.append("reg query shows the option as %r, not 1" % stored)

    browser = open_browser(session, "the browser again")
    if browser.edits[3] != "1":
        failures.append("the option did not come back on: %s" % browser.edits)
    session.type_text("T:\\LOOP")
    session.xdo("key", "Return")
    browser = session.wait_browser("T:\\LOOP read to the end", lambda b: b.loaded and b.start == "T:\\LOOP")
    print("LOOP:", browser.paths())
    session.click(oc.centre(browser.control_rect(CANCEL_ID)))
    session.wait_no_browser("the browser on LOOP closed")


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "directory-browser"))
    drive = make_drive(folder)
    failures = []
    link = None
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            oc.reg_delete(shell, oc.USER_KEY, OPTION_VALUE)
            session = Session(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
            oc.reg_delete(shell, oc.USER_KEY, OPTION_VALUE)
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the directory browser answers real keys and clicks")


if __name__ == "__main__":
    sys.exit(main())
