#!/usr/bin/env python3
"""The command-line window by real keys: velwin_rec.exe in the
shell-desktop prefix on a private display, drive T: a host folder with
T:\\WORK (the directories Alpha and "My Dir", the files a&b.txt and
tool.bat). Before the start `reg add` leaves the window's state in the
prefix: the current drive T: with T:\\WORK as its directory, a bad value for
drive Q:, and the history lines 0 to 2 followed by stale lines 5 and 6.

- A Command of kind 27 (the probe runs it as the command runner would)
  opens the window on T:\\WORK, the directory the registry gave;
- Tab and Shift+Tab typed with xdotool complete "type a" in the field
  (Alpha\\ first, then "a&b.txt" in quotation marks, and back); Tab on a
  name nothing fits shows "No name fits here" in the title;
- Up and Down walk the history lines from the newest, Down past the last
  empties the field; cd "My Dir" with Enter changes the window's directory;
  Esc closes the window;
- after the program's end `reg query` shows the history values 0 to 2 and
  nothing above (the cd line the newest), the current drive T:, T:'s new
  directory and an empty value for Q:.

Root screenshots of each step stay in the build folder
(test-scratch/command-window/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "windows"))
sys.path.insert(0, os.path.join(HERE, ".."))
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_command_window"
TOOLS = ["Xvfb", "xdotool", "import"]
PRODUCT_KEY = "HKCU\\Software\\Tessaly\\Velmora f\u00fcr Windows 95\\CurrentVersion"
HISTORY_KEY = PRODUCT_KEY + "\\CommandHistory"
DIRECTORIES_KEY = PRODUCT_KEY + "\\Directories"
COMMAND_LINE_KIND = "27"
LINE_ID = "2"
SEEDED_HISTORY = {"0": "dir", "1": "echo one", "2": "type x", "5": "stale five", "6": "stale six"}
SEEDED_DRIVES = {"CurrentDrive": "T:", "T:": "\\WORK", "Q:": "\\bad|name"}


def make_drive(folder):
    drive = os.path.join(folder, "cdrive")
    for path in ("WORK", "WORK/Alpha", "WORK/My Dir"):
        os.makedirs(os.path.join(drive, *path.split("/")))
    for name in ("a&b.txt", "tool.bat"):
        with open(os.path.join(drive, "WORK", name), "wb") as f:
            f.write(b"x\r\n")
    return drive


def reg(shell, *arguments):
    process = subprocess.run([shell.wine_run, shell.args.build_dir, "reg"] + list(arguments),
                             stdin=subprocess.DEVNULL, capture_output=True, env=shell.env,
                             timeout=start.SETTLE_SECONDS * 2)
    return process.returncode, process.stdout.decode("latin-1")


def seed_registry(shell):
    for key, values in ((HISTORY_KEY, SEEDED_HISTORY), (DIRECTORIES_KEY, SEEDED_DRIVES)):
        reg(shell, "delete", key, "/f")
        for name, data in values.items():
            code, out = reg(shell, "add", key, "/v", name, "/t", "REG_SZ", "/d", data, "/f")
            if code != 0:
                raise fwi.Failed("reg add %s %s failed: %s" % (key, name, out))


def reg_values(shell, key):
    """The string values of a key by name; None when the key is missing."""
    code, out = reg(shell, "query", key)
    if code != 0:
        return None
    values = {}
    for line in out.splitlines():
        match = re.match(r"^\s+(\S+)\s+REG_SZ(?:\s+(.*))?$", line)
        if match:
            values[match.group(1)] = match.group(2) or ""
    return values


class CommandWindow:
    """The command-line window's record: its title, line and drawn texts."""

    def __init__(self, record):
        self.title = record["title"][0] if record.get("title") else ""
        self.controls = {c[0]: c for c in record["control"]}
        line = self.controls.get(LINE_ID)
        self.line = line[6] if line and len(line) > 6 else ""
        self.texts = [t[8] for t in record["text"] if len(t) > 8]


class Session(fwi.Session):
    def command_windows(self):
        records = self.window_records()
        if records is None:
            return None
        return [CommandWindow(r) for r in records
                if {"1", LINE_ID} <= {c[0] for c in r["control"]} and r["type"][0] == "-"]

    def poll(self, what, found):
        """The command windows once found(windows) holds, polled until the
        time-out, which fails the step; a screenshot either way."""
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            windows = self.command_windows()
            if windows is not None:
                last = windows
                if found(windows):
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return windows
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never came; the command windows: %s" % (
            what, [(w.title, w.line, w.texts) for w in last or []]))

    def wait_window(self, what, test):
        return self.poll(what, lambda windows: len(windows) == 1 and test(windows[0]))[0]

    def wait_line(self, what, line):
        return self.wait_window(what, lambda w: w.line == line)

    def wait_closed(self, what):
        self.poll(what, lambda windows: windows == [])


def check_completion(session):
    session.xdo("type", "--delay", "80", "type a")
    session.wait_line("type a typed", "type a")
    session.xdo("key", "Tab")
    session.wait_line("Tab completes the directory first", "type Alpha\\")
    session.xdo("key", "Tab")
    session.wait_line("Tab quotes a&b.txt", 'type "a&b.txt"')
    session.xdo("key", "shift+Tab")
    session.wait_line("Shift+Tab goes back", "type Alpha\\")
    session.xdo("key", "Home", "shift+End", "BackSpace")
    session.wait_line("the line emptied", "")
    session.xdo("type", "--delay", "80", "type zz")
    session.xdo("key", "Tab")
    session.wait_window("nothing fits zz", lambda w: w.title == "No name fits here" and w.line == "type zz")
    session.xdo("key", "Home", "shift+End", "BackSpace")
    session.wait_line("the line emptied again", "")


def check_history(session):
    for key, line in (("Up", "type x"), ("Up", "echo one"), ("Down", "type x"), ("Down", "")):
        session.xdo("key", key)
        session.wait_line("%s shows %r" % (key, line), line)


def check_change_directory(session):
    """A typed cd with Enter: the window changes its directory itself."""
    session.xdo("type", "--delay", "80", 'cd "My Dir"')
    session.wait_line("cd typed", 'cd "My Dir"')
    session.xdo("key", "Return")
    session.wait_window("cd changed the directory", lambda w: w.line == "" and "T:\\WORK\\My Dir" in w.texts)


def run(session, failures):
    if not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    code, out = session.probe("command", COMMAND_LINE_KIND, "", "-1", str(start.SETTLE_SECONDS))
    if code != 0:
        raise fwi.Failed("the probe's kind-27 Command failed: %s" % out)
    window = session.wait_window("the window on T:\\WORK", lambda w: "T:\\WORK" in w.texts)
    print("the window:", window.title, window.texts)
    for step in (check_completion, check_history, check_change_directory):
        try:
            step(session)
        except fwi.Failed as failed:
            failures.append(str(failed))
    session.xdo("key", "Escape")
    session.wait_closed("Esc closed the window")


def check_saved_state(shell, failures):
    history = reg_values(shell, HISTORY_KEY)
    wanted = {"0": "dir", "1": "echo one", "2": "type x", "3": 'cd "My Dir"'}
    print("the history values:", history)
    if history != wanted:
        failures.append("the history values are %s, not %s" % (history, wanted))
    drives = reg_values(shell, DIRECTORIES_KEY) or {}
    print("the drive values:", drives)
    for name, data in (("CurrentDrive", "T:"), ("T:", "\\WORK\\My Dir"), ("Q:", ""), ("C:", "")):
        if drives.get(name) != data:
            failures.append("the drive value %s is %r, not %r" % (name, drives.get(name), data))


def main():
    args = winerun.parse_args()
    absent = host_tools.missing(TOOLS)
    if absent:
        print("%s: FAILED: not installed: %s" % (CHECK, " ".join(absent)))
        return 1
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "command-window"))
    drive = make_drive(folder)
    failures = []
    link = None
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            seed_registry(shell)
            session = Session(shell, args, folder, display)
            try:
                run(session, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
            check_saved_state(shell, failures)
        except fwi.Failed as failed:
            failures.append(str(failed))
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the command-line window completes, recalls and keeps its state")


if __name__ == "__main__":
    sys.exit(main())
