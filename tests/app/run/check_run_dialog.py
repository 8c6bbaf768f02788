#!/usr/bin/env python3
"""The run-program dialog starting real programs: velwin_rec with
VELWIN_REC_REAL_PROGRAMS set, in the shell-desktop prefix on a private
display, drive T: a host folder. T:\\BIN\\ECHO.EXE is the arg_echo test
program, which appends its command line, arguments and working directory to
T:\\ECHO.TXT (ARG_ECHO_OUT); T:\\BIN\\PASS.BAT hands its parameters on to
it; T:\\D holds the items, among them "x&mark" beside a MARK.BAT that
would leave T:\\MARKED.TXT behind if the interpreter ever ran "mark" as a
command of its own; T:\\PACK.ZIP holds a copy of ECHO.EXE in SUB.

The Execute command's default options tick the first parameter row, name
ECHO.EXE as the program and T:\\D as the working directory. For each start
the probe runs an Execute command on one item (as the command runner would),
xdotool types the program and a second parameter row with names the user
quotes himself, and clicks Run:
- ECHO.EXE with an item holding blanks, '&', '^' and parentheses and a
  typed quoted name: both arguments arrive exactly, in T:\\D;
- PASS.BAT with the items "x&mark" and "p(1)^2.txt": the batch file passes
  both on as they are and no second command runs;
- ECHO.EXE inside PACK.ZIP with the working directory inside the archive:
  the local copy starts, in the temporary directory where the copy lies.
Root screenshots of each step stay in the build folder
(test-scratch/run-dialog/)."""

import os
import shutil
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "windows"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "menus"))
import check_file_window_input as fwi  # noqa: E402
import check_folder_tree_window as ftw  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_run_dialog"
TOOLS = ["Xvfb", "xdotool", "import", "convert"]
REAL_PROGRAMS = "VELWIN_REC_REAL_PROGRAMS"
ECHO = os.path.join("tests", "app", "cmdline", "arg_echo.exe")
EXECUTE = "14"
MODE_FILE = "-3"
DIALOG_TITLE = "Execute"
PROGRAM_ID, DIRECTORY_ID, FIRST_PARAMETER_ID, SECOND_PARAMETER_ID, RUN_ID = "1", "3", "5", "7", "16"
# The Execute command's defaults: the first parameter row filled from the
# item, the program and the working directory.
EXECUTE_OPTIONS = {"!Flags": "FFTFFFFFF", "!Program": "T:\\BIN\\ECHO.EXE", "!Directory": "T:\\D",
                   "Icon": "9015", "Kind": "14", "Name": "&Execute"}
SPECIAL = "T:\\D\\a b&c (1)^2.txt"
TYPED = "T:\\D\\typed x&y (z)^w.txt"


def make_drive(folder, echo):
    drive = os.path.join(folder, "rdrive")
    for path in ("BIN", "D"):
        os.makedirs(os.path.join(drive, path))
    shutil.copy(echo, os.path.join(drive, "BIN", "ECHO.EXE"))
    with open(os.path.join(drive, "BIN", "PASS.BAT"), "w", newline="\r\n") as f:
        f.write('@"%~dp0ECHO.EXE" %*\n')
    with open(os.path.join(drive, "D", "MARK.BAT"), "w", newline="\r\n") as f:
        f.write("@echo marked> T:\\MARKED.TXT\n")
    for name in ("a b&c (1)^2.txt", "typed x&y (z)^w.txt", "x&mark", "p(1)^2.txt", "in put.txt"):
        with open(os.path.join(drive, "D", name), "w") as f:
            f.write(name)
    with zipfile.ZipFile(os.path.join(drive, "PACK.ZIP"), "w", zipfile.ZIP_STORED) as pack:
        pack.write(echo, "SUB/ECHO.EXE")
    return drive


def with_execute_defaults(config):
    """make run's configuration with the Execute command's defaults
    replaced by the check's options."""
    blocks = [b for b in config.split("\r\n\r\n") if b.strip() and not b.startswith("[Command 14]")]
    return start.with_sections("\r\n\r\n".join(blocks) + "\r\n\r\n", start.section("Command 14", EXECUTE_OPTIONS))


def echo_runs(path):
    """The runs arg_echo wrote: each a dict of its line, args and cwd."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1", newline="") as f:
        text = f.read().replace("\r\n", "\n")
    runs, current = [], None
    for line in text.split("\n"):
        key, _, value = line.partition("\t")
        if key == "line":
            current = {"line": value, "args": [], "cwd": None}
        elif current is not None and key == "arg":
            current["args"].append(value)
        elif current is not None and key == "cwd":
            current["cwd"] = value
        elif current is not None and key == "end":
            runs.append(current)
            current = None
    return runs


class Dialog:
    """The run dialog's record: its controls and their texts and states."""

    def __init__(self, record):
        self.title = record["title"][0]
        self.controls = ftw.controls_of(record)

    def text(self, control_id):
        control = self.controls.get(control_id)
        return control[6] if control and len(control) > 6 else None

    def rect(self, control_id):
        return tuple(int(v) for v in self.controls[control_id][1:5])


def dialogs(session):
    records = session.records()
    if records is None:
        return None
    return [Dialog(r) for r in records if r["title"][0].startswith(DIALOG_TITLE)]


def wait_dialog(session, what, test):
    deadline = time.time() + fwi.WAIT_SECONDS
    last = None
    while time.time() < deadline:
        found = dialogs(session)
        if found is not None:
            last = found
            if len(found) == 1 and test(found[0]):
                session.screenshot(what.replace(" ", "-"))
                return found[0]
        time.sleep(0.3)
    session.screenshot("never-" + what.replace(" ", "-"))
    raise fwi.Failed("%s never came; the dialogs: %s" % (what, [(d.title, d.controls) for d in last or []]))


def wait_no_dialog(session, what):
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline:
        if dialogs(session) == []:
            session.screenshot(what.replace(" ", "-"))
            return
        time.sleep(0.3)
    session.screenshot("never-" + what.replace(" ", "-"))
    raise fwi.Failed("%s: the run dialog stayed open" % what)


def wait_runs(path, count, session):
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline and session.process.poll() is None:
        runs = echo_runs(path)
        if len(runs) >= count:
            return runs
        time.sleep(0.2)
    return echo_runs(path)


def quoted(path):
    return '"%s"' % path if any(c in path for c in ' &|<>^(),;=') else path


def start_once(session, item, typed, what):
    """An Execute command on the item; the fields typed (by control id);
    Run."""
    code, out = session.probe("command", EXECUTE, item, MODE_FILE, str(start.SETTLE_SECONDS))
    if code != 0:
        raise fwi.Failed("the probe's Execute on %s failed: %s" % (item, out))
    dialog = wait_dialog(session, what + " opened", lambda d: d.text(FIRST_PARAMETER_ID) == quoted(item))
    for control_id, text in typed.items():
        session.click(oc.centre(dialog.rect(control_id)))
        session.xdo("key", "End", "shift+Home")
        session.type_text(text)
    dialog = wait_dialog(session, what + " typed", lambda d: all(d.text(c) == t for c, t in typed.items()))
    session.click(oc.centre(dialog.rect(RUN_ID)))


def started_program(run):
    """The program path at the start of a command line."""
    line = run["line"]
    return line.split('"')[1] if line.startswith('"') else line.split(" ")[0]


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    out = os.path.join(drive, "ECHO.TXT")

    start_once(session, SPECIAL, {SECOND_PARAMETER_ID: quoted(TYPED)}, "special names")
    runs = wait_runs(out, 1, session)
    wait_no_dialog(session, "the dialog closed after its one item")
    if len(runs) != 1:
        raise fwi.Failed("ECHO.EXE did not run once: %s" % runs)
    if runs[0]["args"] != [SPECIAL, TYPED] or (runs[0]["cwd"] or "").upper() != "T:\\D":
        failures.append("ECHO.EXE got %s in %s, expected %s in T:\\D" % (runs[0]["args"], runs[0]["cwd"],
                                                                        [SPECIAL, TYPED]))

    start_once(session, "T:\\D\\x&mark",
               {PROGRAM_ID: "T:\\BIN\\PASS.BAT", SECOND_PARAMETER_ID: quoted("T:\\D\\p(1)^2.txt")}, "a batch file")
    runs = wait_runs(out, 2, session)
    wait_no_dialog(session, "the batch file's dialog closed")
    if len(runs) != 2:
        raise fwi.Failed("PASS.BAT did not start ECHO.EXE: %s" % runs)
    # A batch file is no 32-bit program: its parameters come in their short
    # forms, which these names (valid short names already) keep but for case.
    wanted = ["T:\\D\\X&MARK", "T:\\D\\P(1)^2.TXT"]
    if [a.upper() for a in runs[1]["args"]] != wanted:
        failures.append("PASS.BAT handed on %s, expected %s" % (runs[1]["args"], wanted))
    if os.path.exists(os.path.join(drive, "MARKED.TXT")):
        failures.append("the interpreter ran MARK.BAT as a second command")

    start_once(session, "T:\\D\\in put.txt",
               {PROGRAM_ID: "T:\\PACK.ZIP\\SUB\\ECHO.EXE", DIRECTORY_ID: "T:\\PACK.ZIP\\SUB"},
               "a program inside an archive")
    runs = wait_runs(out, 3, session)
    wait_no_dialog(session, "the archive program's dialog closed")
    if len(runs) != 3:
        raise fwi.Failed("the copy of ECHO.EXE from PACK.ZIP did not run: %s" % runs)
    copy = started_program(runs[2])
    if runs[2]["args"] != ["T:\\D\\in put.txt"]:
        failures.append("the archive's program got %s" % runs[2]["args"])
    if copy.upper().startswith("T:\\PACK.ZIP") or not copy.upper().endswith("\\ECHO.EXE"):
        failures.append("the archive's program started as %r, not from a local copy" % copy)
    elif (runs[2]["cwd"] or "").upper().rstrip("\\") != copy.upper().rsplit("\\", 1)[0]:
        failures.append("the archive's program ran in %r, not in the temporary directory of its copy %r" % (
            runs[2]["cwd"], copy))


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "run-dialog"))
    drive = make_drive(folder, winerun.built_program(args, ECHO))
    failures = []
    link = None
    plain_config = start.run_config_without_saved_windows
    # The session writes make run's configuration: with the check's
    # defaults of the Execute command.
    start.run_config_without_saved_windows = lambda source_dir: with_execute_defaults(plain_config(source_dir))
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            session = ftw.Session(shell, args, folder, display, {REAL_PROGRAMS: "1", "ARG_ECHO_OUT": "T:\\ECHO.TXT"})
            try:
                run(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            start.run_config_without_saved_windows = plain_config
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the run dialog starts programs with every argument as it was named")


if __name__ == "__main__":
    sys.exit(main())
