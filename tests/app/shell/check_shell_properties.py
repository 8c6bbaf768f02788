#!/usr/bin/env python3
"""The Properties command for real: velwin_rec.exe with the shell's
namespace (VELWIN_REC_REAL_SHELL) and VELWIN32.DLL beside it, in the
shell-desktop prefix on a private display; drive T: a host folder with
report.txt and notes.txt.

- The probe runs the Properties Command (kind 28) on T:\\report.txt: the
  shell-hook library carries it into explorer, which opens its
  "Properties for report.txt" sheet; Esc closes it.
- With a Command on T:\\notes.txt and then one on T:\\report.txt, both
  sheets open side by side and no other: each request runs once.

Root screenshots of each step stay in the build folder
(test-scratch/shell-properties/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, ".."))
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_shell_properties"
TOOLS = ["Xvfb", "xdotool", "import"]
PROPERTIES_KIND = "28"
FILE_MODE = "-3"
SHEET_TITLE = "Properties for "
WAIT_SECONDS = 30
CLOSE_ATTEMPTS, CLOSE_SECONDS = 3, 8


class Failed(Exception):
    pass


def make_drive(folder):
    drive = os.path.join(folder, "tdrive")
    os.makedirs(drive)
    for name in ("report.txt", "notes.txt"):
        with open(os.path.join(drive, name), "wb") as f:
            f.write(b"x\r\n")
    return drive


class Session(probe_check.Rec):
    def __init__(self, shell, args, folder, display):
        super().__init__(shell, args, folder, "", {"VELWIN_REC_REAL_SHELL": "1"}, with_library=True)
        self.display = display
        self.shots = 0

    def xdo(self, *steps, check=True):
        return subprocess.run(["xdotool"] + [str(step) for step in steps], check=check, capture_output=True,
                              text=True, env=dict(os.environ, DISPLAY=self.display))

    def screenshot(self, what):
        self.shots += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.shots, what))
        subprocess.run(["import", "-window", "root", path], check=True, env=dict(os.environ, DISPLAY=self.display))
        return path

    def sheets(self):
        """The property sheets on the display: window id by title."""
        found = self.xdo("search", "--onlyvisible", "--name", "^" + SHEET_TITLE, check=False)
        sheets = {}
        for window in found.stdout.split():
            name = self.xdo("getwindowname", window, check=False).stdout.strip()
            if name.startswith(SHEET_TITLE):
                sheets[window] = name
        return sheets

    def wait_sheets(self, what, test, seconds=WAIT_SECONDS):
        deadline = time.time() + seconds
        sheets = {}
        while time.time() < deadline:
            sheets = self.sheets()
            if test(sheets):
                self.screenshot(re.sub(r"\W+", "-", what))
                return sheets
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; the sheets: %s" % (what, sheets))

    def properties(self, path):
        code, out = self.probe("command", PROPERTIES_KIND, path, FILE_MODE, str(start.SETTLE_SECONDS))
        if code != 0:
            raise Failed("the probe's Properties Command on %s failed: %s" % (path, out))

    def close_sheet(self, window, what):
        """Esc on the sheet; a sheet that had not taken the focus back from
        one closed before it gets the key again."""
        for attempt in range(CLOSE_ATTEMPTS):
            self.xdo("windowactivate", window, check=False)
            self.xdo("windowfocus", window, check=False)
            self.xdo("key", "--clearmodifiers", "Escape")
            try:
                self.wait_sheets(what, lambda sheets: window not in sheets, CLOSE_SECONDS)
                return
            except Failed:
                if attempt == CLOSE_ATTEMPTS - 1:
                    raise


def run(session, failures):
    if not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    session.properties("T:\\report.txt")
    sheets = session.wait_sheets("the sheet of report.txt",
                                 lambda s: list(s.values()) == [SHEET_TITLE + "report.txt"])
    session.close_sheet(next(iter(sheets)), "Esc closed the sheet of report.txt")

    # Each request runs once: with notes.txt's sheet open, a later request's
    # sheet comes after any second sheet of the first would have.
    session.properties("T:\\notes.txt")
    session.wait_sheets("the sheet of notes.txt", lambda s: SHEET_TITLE + "notes.txt" in s.values())
    session.properties("T:\\report.txt")
    sheets = session.wait_sheets("the sheet of report.txt beside it",
                                 lambda s: SHEET_TITLE + "report.txt" in s.values())
    if sorted(sheets.values()) != [SHEET_TITLE + "notes.txt", SHEET_TITLE + "report.txt"]:
        failures.append("two requests opened other sheets: %s" % sorted(sheets.values()))
    # The newer sheet runs inside the older one's modal loop: it closes first.
    for title in ("report.txt", "notes.txt"):
        for window in [w for w, name in sheets.items() if name == SHEET_TITLE + title]:
            session.close_sheet(window, "Esc closed the sheet of " + title)


def main():
    args = winerun.parse_args()
    absent = host_tools.missing(TOOLS)
    if absent:
        print("%s: FAILED: not installed: %s" % (CHECK, " ".join(absent)))
        return 1
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "shell-properties"))
    drive = make_drive(folder)
    failures = []
    link = None
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            session = Session(shell, args, folder, display)
            try:
                run(session, failures)
            except Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the Properties Command opens explorer's sheet of the file")


if __name__ == "__main__":
    sys.exit(main())
