#!/usr/bin/env python3
"""Programs started from the command-line window by real keys: velwin_rec
with the real program entries in the shell-desktop prefix on a private
display, a folder of the build's drive W: with the echo test program as
"My Tools (x)\\x&mark.exe" (a console program: it runs through the
interpreter) next to a mark.bat that would leave marked.txt behind, and as
the windowed "window_echo.exe" (started directly). The echo program appends
what it was given to echo.txt there.

- Shift+Enter on a typed line naming the console program without quotes,
  with quoted arguments holding a blank, '&', '^' and parentheses: every
  argument arrives as typed and mark.bat never runs;
- "cd" into a directory, then Enter on the windowed program: it runs in
  that directory;
- "echo x> ...\\out.txt" with Shift+Enter: the interpreter writes the file;
- Alt+Enter on the windowed program told to wait for a file: the window
  closes while the program runs, and opens again (xwininfo) once the
  watched program has ended.

Root screenshots of each step stay in the build folder
(test-scratch/command-line-starts/)."""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_command_line_starts"
TOOLS = ["Xvfb", "xdotool", "xwininfo", "import"]
COMMAND_LINE_KIND = "27"
MODE_DIRECTORY = "-1"
WAIT_SECONDS = 30
# The line's edit field among the window's controls.
EDIT_ID = "2"
ECHO_CONSOLE = "tests/app/cmdline/arg_echo.exe"
ECHO_WINDOW = "tests/app/cmdline/arg_echo_window.exe"


class Failed(Exception):
    pass


class Session(probe_check.Rec, start.OnDisplay):
    """velwin_rec with the real program entries and no saved windows."""

    def __init__(self, shell, args, folder, display, root):
        super().__init__(shell, args, folder, "", {
            "VELWIN_REC_REAL_PROGRAMS": "1",
            "ARG_ECHO_OUT": root + "\\echo.txt",
        })
        self.display = display
        self.root = root
        self.shots = 0

    def screenshot(self, what):
        return start.OnDisplay.screenshot(self, re.sub(r"\W+", "-", what))

    def command_windows(self):
        """The records of windows with the command line's edit field; None
        when the probe gave no answer."""
        records = self.window_records()
        if records is None:
            return None
        return [r for r in records if EDIT_ID in {c[0] for c in r["control"]} and r.get("title")]

    def wait(self, what, test):
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline:
            value = test()
            if value:
                self.screenshot(what)
                return value
            time.sleep(0.3)
        self.screenshot("never-" + what)
        raise Failed("%s never came" % what)

    def open_window(self):
        code, out = self.probe("command", COMMAND_LINE_KIND, self.root, MODE_DIRECTORY,
                               str(start.SETTLE_SECONDS))
        if code != 0:
            raise Failed("the probe's command-line Command failed: %s" % out)
        return self.wait("the command-line window", lambda: (self.command_windows() or [None])[0])

    def shown_titles(self):
        """The titles of the display's windows (xwininfo), those inside the
        shell desktop's window included."""
        out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                             env=dict(os.environ, DISPLAY=self.display)).stdout
        titles = []
        for match in re.finditer(r'^\s+0x[0-9a-f]+ "(.*)":', out, re.M):
            titles.append(match.group(1))
        return titles

    def type_line(self, window, line, keys):
        """Focuses the line, types it and presses the Enter variant."""
        control = {c[0]: c for c in window["control"]}[EDIT_ID]
        left, top, right, bottom = (int(v) for v in control[1:5])
        # The X input focus may still sit on a window of the program that
        # was started last: the keys go to the line only once it holds it.
        self.xdo("search", "--name", "^%s$" % re.escape(window["title"][0]), "windowfocus", "--sync")
        self.xdo("mousemove", (left + right) // 2, (top + bottom) // 2, "click", "1")
        self.xdo("key", "End", "shift+Home", "BackSpace")
        self.xdo("type", "--delay", "40", line)
        self.screenshot("typed " + line)
        self.xdo("key", keys)


def make_drive(args, folder):
    drive = os.path.join(folder, "tdrive")
    tools = os.path.join(drive, "My Tools (x)")
    os.makedirs(tools)
    os.makedirs(os.path.join(drive, "sub dir"))
    shutil.copy(winerun.built_program(args, ECHO_CONSOLE), os.path.join(tools, "x&mark.exe"))
    shutil.copy(winerun.built_program(args, ECHO_WINDOW), os.path.join(drive, "window_echo.exe"))
    with open(os.path.join(tools, "mark.bat"), "w", newline="\r\n") as f:
        f.write("@echo marked> ..\\marked.txt\n")
    return drive


def echo_records(drive):
    """The echo program's records so far: (arguments, directory, released)."""
    path = os.path.join(drive, "echo.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1", newline="") as f:
        text = f.read()
    records, current = [], None
    for line in text.split("\r\n"):
        key, _, value = line.partition("\t")
        if key == "line":
            current = {"args": [], "cwd": None, "released": False}
        elif key == "arg" and current is not None:
            current["args"].append(value)
        elif key == "cwd" and current is not None:
            current["cwd"] = value
        elif key == "end" and current is not None:
            records.append(current)
        elif key == "released" and records:
            records[-1]["released"] = True
    return records


def wait_echo(session, drive, before, what):
    """The first echo record after the `before` ones, once it is there."""
    return session.wait(what, lambda: echo_records(drive)[before] if len(echo_records(drive)) > before else None)


def check_interpreter_arguments(session, drive, failures):
    window = session.open_window()
    before = len(echo_records(drive))
    session.type_line(window, 'My Tools (x)\\x&mark "a b" "c&d" "e^f" "(g)"', "shift+Return")
    record = wait_echo(session, drive, before, "the console program's arguments")
    wanted = ["a b", "c&d", "e^f", "(g)"]
    if record["args"] != wanted:
        failures.append("the console program got %s, not %s" % (record["args"], wanted))
    if os.path.exists(os.path.join(drive, "marked.txt")):
        failures.append("mark.bat ran: the program's name ended the command at '&'")


def check_directory_change(session, drive, failures):
    window = session.open_window()
    session.type_line(window, 'cd "sub dir"', "Return")
    before = len(echo_records(drive))
    session.type_line(window, "..\\window_echo one", "Return")
    record = wait_echo(session, drive, before, "the windowed program in the new directory")
    wanted = session.root + "\\sub dir"
    if record["args"] != ["one"] or record["cwd"].lower() != wanted.lower():
        failures.append("the windowed program got %s in %s, not [one] in %s" % (record["args"], record["cwd"], wanted))


def check_internal_command(session, drive, failures):
    window = session.open_window()
    out = os.path.join(drive, "out.txt")
    session.type_line(window, "echo x> %s\\out.txt" % session.root, "shift+Return")
    session.wait("the interpreter's file", lambda: os.path.exists(out) and os.path.getsize(out) > 0)
    with open(out, encoding="latin-1") as f:
        text = f.read()
    if not text.startswith("x"):
        failures.append("echo x> wrote %r" % text)


def check_watched_program(session, drive, failures):
    window = session.open_window()
    title = window["title"][0]
    if title not in session.shown_titles():
        raise Failed("xwininfo does not show the window %r: %s" % (title, session.shown_titles()))
    go = os.path.join(drive, "go.txt")
    before = len(echo_records(drive))
    session.type_line(window, "window_echo --wait-for=%s\\go.txt watched" % session.root, "alt+Return")
    wait_echo(session, drive, before, "the watched program running")
    session.wait("the window closed while the program runs", lambda: title not in session.shown_titles())
    with open(go, "w") as f:
        f.write("go")
    session.wait("the window open again after the program ended", lambda: title in session.shown_titles())
    if not echo_records(drive)[before]["released"]:
        failures.append("the window opened again before the watched program ended")


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    for step in (check_interpreter_arguments, check_directory_change, check_internal_command,
                 check_watched_program):
        try:
            step(session, drive, failures)
        except Failed as failed:
            failures.append(str(failed))


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "command-line-starts"))
    drive = make_drive(args, folder)
    root = winerun.windows_path(args.build_dir, drive)
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            session = Session(shell, args, folder, display, root)
            try:
                run(session, drive, failures)
            except Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
    return start.report(CHECK, failures, "programs typed in the command-line window start with their arguments intact")


if __name__ == "__main__":
    sys.exit(main())
