#!/usr/bin/env python3
"""The demo drive of `make run`: the folder the build fills with velfs holds
its text files, its subdirectory, SAMPLE.ZIP and FLOPPY.VEL, and the
containers are what real tools accept (unzip -t, fsck.fat -n) and list as
velfs does (unzip -Z1, mdir). scripts/run-velwin.sh, started as `make run`
starts it but with velwin_rec.exe in Velwin.exe's place (Velwin's start-up
under names of its own, recording what it hands on), maps the folder as a
drive of the shell prefix; the configuration it gives the first run
restores directory windows on the drive's root, its image and its archive,
each at a place of its own; the drive has its pair of taskbar icons, and a
click on its letter icon asks for a window of the product's default type
(a tree with directory) on the drive;
the layer watches the drive, so a file the host writes there shows. Started
the same way, Velwin.exe itself shows the three windows, titled with their
paths, where their sections place them and with no notice before them, and
the click on the drive's letter icon opens a second window on the drive.

Logs, the transcript and a root screenshot stay in the build folder
(test-scratch/make-run-demo/)."""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_velwin_start as start  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["unzip", "fsck.fat", "mdir", "xdotool", "import", "Xvfb"]
VELFS = "tools/velfs/velfs.exe"
DEMO_LETTER = "D"
# Drive icons come in pairs from id 2 * (letter - 'A'): the drive's picture,
# then its letter.
DRIVE_ICON = 2 * (ord(DEMO_LETTER) - ord("A"))
DRIVE_LETTER_ICON = DRIVE_ICON + 1
DIRECTORY_WINDOW = 1
# The product's default window type, which make run's configuration keeps.
TREE_DIRECTORY_WINDOW = 5
# The window classes of a file window and of the error box.
CHILD_CLASS, BOX_CLASS = "VEL_CHILD", "VEL_ERRORBOX"
# What the host writes into the demo folder while velfs watches the drive
# (removed again at once).
WATCHED_FILE = "WATCHED.TXT"
# Settings word 0, bits 24-25: the code of the default window type.
WINDOW_TYPE_SHIFT = 24
WINDOW_TYPE_OF_CODE = {0: 5, 1: 2, 2: DIRECTORY_WINDOW, 3: 3}
# The work area of the shell desktop (1024x768 less the taskbar).
WORK_WIDTH, WORK_HEIGHT = 1024, 748

# What `velfs ls -r` lists in each place of the demo drive (type, path).
DEMO_TREES = [
    ("", [("d", "DOCS"), ("f", "DOCS\\FORMATS.TXT"), ("f", "DOCS\\KEYS.TXT"), ("f", "FLOPPY.VEL"),
          ("f", "NOTES.TXT"), ("f", "NUMBERS.TXT"), ("f", "README.TXT"), ("f", "SAMPLE.ZIP")]),
    ("SAMPLE.ZIP:", [("f", "HELLO.TXT"), ("d", "LETTERS"), ("f", "LETTERS\\FIRST.TXT"),
                     ("f", "LETTERS\\SECOND.TXT"), ("f", "TABLE.TXT")]),
    ("FLOPPY.VEL:", [("f", "DISK.TXT"), ("d", "TOOLS"), ("f", "TOOLS\\LIST.TXT")]),
]

SECTOR, FORMATTED_FILL = 512, b"\xF6"

# The saved windows of the first run's configuration, in the order they are
# restored: section, path on the demo drive (empty: its root).
RESTORES = [("Window 10000", ""), ("Window 10001", "FLOPPY.VEL:"), ("Window 10002", "SAMPLE.ZIP:")]
RESTORE_LINE = re.compile(r"(\d+) path=(\S*) second= options=(Window \d+) list=none result= "
                          r"at=(-?\d+),(-?\d+) min=0 desktop=(-?\d+)")
# The title of a window on the drive's root while another shows it too.
NUMBERED_ON_DEMO_DRIVE = re.compile(r"\[([12])\] ?%s:" % DEMO_LETTER)
# The click on the drive's letter icon: Show Directory (kind 1) on the
# drive's latest directory as a tree with directory, the drive as arguments.
SHOW_DEMO_DRIVE = re.compile(r"command 1 %s:[^|]*\|%d\|%s:\|.*" % (DEMO_LETTER, TREE_DIRECTORY_WINDOW, DEMO_LETTER))


def drive_path(inner):
    return "%s:\\%s" % (DEMO_LETTER, inner) if inner else DEMO_LETTER + ":"


def velfs_tree(args, failures, demo, inner, wanted):
    path = winerun.windows_path(args.build_dir, demo) + ("\\" + inner if inner else "")
    result = winerun.run_windows(args, VELFS, ["ls", "-r", path], check=False)
    lines = result.stdout.decode("latin-1").splitlines()
    got = [(line.split(" ", 1)[0], line.split(" ", 5)[5]) for line in lines if len(line.split(" ", 5)) == 6]
    if result.returncode != 0 or got != wanted:
        failures.append("velfs ls -r %s gave %s (exit %d, %s), not %s" % (
            path, got, result.returncode, result.stderr.decode("latin-1").strip(), wanted))


def host_tool(failures, command):
    result = subprocess.run(command, capture_output=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    if result.returncode != 0:
        failures.append("%s failed (exit %d): %s" % (" ".join(command), result.returncode,
                                                     (result.stdout + result.stderr).decode("latin-1")))
    return result.stdout.decode("latin-1")


def check_demo_folder(args, demo, failures):
    """The files, as velfs lists them and as the real tools read them."""
    if not os.path.isfile(os.path.join(demo, "README.TXT")):
        failures.append("the build made no demo folder at %s" % demo)
        return
    for inner, wanted in DEMO_TREES:
        velfs_tree(args, failures, demo, inner, wanted)
    archive, image = os.path.join(demo, "SAMPLE.ZIP"), os.path.join(demo, "FLOPPY.VEL")
    host_tool(failures, ["unzip", "-t", archive])
    zip_names = sorted(host_tool(failures, ["unzip", "-Z1", archive]).split())
    want_zip = sorted(path.replace("\\", "/") + ("/" if kind == "d" else "") for kind, path in DEMO_TREES[1][1])
    if zip_names != want_zip:
        failures.append("unzip -Z1 lists %s in SAMPLE.ZIP, not %s" % (zip_names, want_zip))
    # Formatted in drive A: after velfs mkimg made it: sectors no file took
    # keep the fill byte of formatted tracks.
    with open(image, "rb") as f:
        last_sector = f.read()[-SECTOR:]
    if last_sector != FORMATTED_FILL * SECTOR:
        failures.append("FLOPPY.VEL was not formatted in drive A: (its last sector begins %r)" % last_sector[:8])
    checked = host_tool(failures, ["fsck.fat", "-n", image])
    print(checked.strip())
    image_names = sorted(line[len("::/"):] for line in
                         host_tool(failures, ["mdir", "-/", "-b", "-i", image, "::"]).split())
    want_image = sorted(path.replace("\\", "/") + ("/" if kind == "d" else "") for kind, path in DEMO_TREES[2][1])
    if image_names != want_image:
        failures.append("mdir lists %s on FLOPPY.VEL, not %s" % (image_names, want_image))


class MakeRun:
    """scripts/run-velwin.sh started as `make run` starts it, with a copy of
    a built program as Velwin.exe in a folder of its own that holds no
    configuration yet."""

    def __init__(self, args, folder, display, program, name, env=None):
        self.args, self.folder, self.display = args, folder, display
        self.run_dir = os.path.join(folder, name)
        os.makedirs(self.run_dir)
        winerun.copy_velwin(args, program, os.path.join(self.run_dir, "Velwin.exe"))
        self.output = open(os.path.join(folder, name + "-run-velwin-output.txt"), "wb")
        env = dict(os.environ, DISPLAY=display, VEL_RUN_DIR=self.run_dir, **(env or {}))
        self.run = subprocess.Popen(["sh", os.path.join(args.source_dir, "scripts", "run-velwin.sh"), args.build_dir],
                                    stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT, env=env)

    def screenshot(self, name):
        subprocess.run(["import", "-window", "root", os.path.join(self.folder, name + ".png")], check=False,
                       env=dict(os.environ, DISPLAY=self.display))

    def close(self):
        if self.run.poll() is None:
            self.run.kill()
            self.run.wait()
        self.output.close()


class Recording(MakeRun):
    """velwin_rec.exe started by run-velwin.sh as Velwin.exe, and its
    transcript (lines "PID WHAT TEXT")."""

    def __init__(self, args, folder, display):
        self.transcript = os.path.join(folder, "transcript.txt")
        super().__init__(args, folder, display, start.REC, "Velwin", {
            "VELWIN_REC_CELLS": "1", "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, self.transcript)})

    def lines(self):
        rows = [line.rstrip().split(" ", 1) for line in start.read(self.transcript).splitlines()]
        return [r[1] for r in rows if len(r) == 2]

    def wait_for(self, wanted, after=0, seconds=start.SETTLE_SECONDS):
        """Whether a line matching `wanted` came behind the first `after`
        lines before the time-out or the end of make run."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            if any(wanted(line) for line in self.lines()[after:]):
                return True
            if self.run.poll() is not None:
                return False
            time.sleep(0.2)
        return False

    def cells(self):
        return {int(line.split()[1]): (int(line.split()[2]), int(line.split()[3]))
                for line in self.lines() if line.startswith("cell ")}


def check_default_window_type(recording, failures):
    """Bits 24-25 of settings word 0 in the configuration run-velwin.sh
    gave pick the window type of directory commands."""
    flags = re.search(r"^Flags=\s*(\d+)", start.read(os.path.join(recording.run_dir, "VELWIN.INI")), re.M)
    code = (int(flags.group(1)) >> WINDOW_TYPE_SHIFT) & 3 if flags else None
    if WINDOW_TYPE_OF_CODE.get(code) != TREE_DIRECTORY_WINDOW:
        failures.append("the first run's configuration makes window type %s the default (code %s), "
                        "not the product's tree with directory" % (WINDOW_TYPE_OF_CODE.get(code), code))


def check_drive_link(args, demo, failures):
    link = os.path.join(args.build_dir, "wineprefix-shell", "dosdevices", DEMO_LETTER.lower() + ":")
    if not os.path.islink(link) or os.path.realpath(link) != os.path.realpath(demo):
        failures.append("the shell prefix's drive %s: is not the demo folder: %s" % (
            DEMO_LETTER, os.readlink(link) if os.path.islink(link) else "no link"))


def check_restores(recording, demo, failures):
    """The saved windows handed on at start; where each is placed, by path."""
    restored = [RESTORE_LINE.fullmatch(line[len("window "):]) for line in recording.lines()
                if line.startswith("window ")]
    if None in restored or len(restored) != len(RESTORES):
        failures.append("the first run restored %s, not %d directory windows" % (
            [line for line in recording.lines() if line.startswith("window ")], len(RESTORES)))
        return {}
    places = []
    for match, (section, inner) in zip(restored, RESTORES):
        kind, path, options, left, top, desktop = match.groups()
        print("restored", match.group(0))
        if (int(kind), path, options) != (DIRECTORY_WINDOW, drive_path(inner), section):
            failures.append("%s restored type %s on %s, not a directory window on %s" % (
                section, kind, path, drive_path(inner)))
        if inner and not os.path.isfile(os.path.join(demo, inner.rstrip(":"))):
            failures.append("%s names %s, which the demo folder lacks" % (section, path))
        places.append((int(left), int(top)))
    # Windows of one type open in one size: at places of their own none
    # covers another wholly.
    if len(set(places)) != len(places) or not all(0 <= x < WORK_WIDTH and 0 <= y < WORK_HEIGHT for x, y in places):
        failures.append("the restored windows do not each stand at a place of their own on the screen: %s" % places)
    return {drive_path(inner): place for (_, inner), place in zip(RESTORES, places)}


def check_drive_icon(recording, failures):
    cells = recording.cells()
    if DRIVE_ICON not in cells or DRIVE_LETTER_ICON not in cells:
        failures.append("the demo drive %s: has no pair of taskbar icons: %s" % (DEMO_LETTER, sorted(cells)))
        return
    before = len(recording.lines())
    subprocess.run(["xdotool", "mousemove", *map(str, cells[DRIVE_LETTER_ICON]), "click", "1"], check=True,
                   env=dict(os.environ, DISPLAY=recording.display))
    if not recording.wait_for(lambda line: line.startswith("command "), before):
        recording.screenshot("no-command")
        failures.append("a click on drive %s:'s letter icon ran no command" % DEMO_LETTER)
        return
    commands = [line for line in recording.lines()[before:] if line.startswith("command ")]
    if len(commands) != 1 or not SHOW_DEMO_DRIVE.fullmatch(commands[0]):
        failures.append("a click on drive %s:'s letter icon gave %s, not a tree with directory on the drive" % (
            DEMO_LETTER, commands))


def check_drive_watched(args, shell, folder, demo, failures):
    """The drive was there when the prefix's server started: the layer
    watches it, and a file written into the folder by the host shows in a
    re-read of its listing."""
    output_path = os.path.join(folder, "watch-output.txt")
    with open(output_path, "wb") as output:
        watch = subprocess.Popen([shell.wine_run, args.build_dir, winerun.built_program(args, VELFS), "watch", "-n",
                                  "1", DEMO_LETTER + ":", str(start.SETTLE_SECONDS)],
                                 stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT, env=shell.env)
    written = os.path.join(demo, WATCHED_FILE)
    try:
        deadline = time.time() + start.SETTLE_SECONDS
        while "watching" not in start.read(output_path) and watch.poll() is None and time.time() < deadline:
            time.sleep(0.2)
        with open(written, "wb") as f:
            f.write(b"written by the host\r\n")
        start.wait_exit(watch, 2 * start.SETTLE_SECONDS)
    finally:
        if os.path.exists(written):
            os.remove(written)
    lines = start.read(output_path).splitlines()
    if lines != ["watching %s:" % DEMO_LETTER, "+ " + WATCHED_FILE, "reread"]:
        failures.append("velfs watch %s: in the shell prefix saw %s, not the host's new file" % (DEMO_LETTER, lines))


def shown_windows(shell, window_class):
    """The windows of the class that show, by upper-cased title: their
    left and top."""
    code, listed = shell.probe_output("list", window_class)
    rows = [line.split("\t") for line in listed.splitlines()] if code == 0 else []
    return {row[0].upper(): (int(row[1]), int(row[2])) for row in rows if len(row) == 6 and row[5] == "1"}


def wait_for_shown(shell, window_class, wanted):
    """The shown windows of the class once `wanted` holds for them, or as
    they are at the time-out."""
    deadline = time.time() + start.SETTLE_SECONDS
    shown = shown_windows(shell, window_class)
    while not wanted(shown) and time.time() < deadline:
        time.sleep(0.2)
        shown = shown_windows(shell, window_class)
    return shown


def two_on_demo_drive(shown):
    """Two windows on the drive: their titles begin with their instance
    numbers in brackets."""
    return sorted(m.group(1) for m in map(NUMBERED_ON_DEMO_DRIVE.fullmatch, shown) if m) == ["1", "2"]


def check_velwin_windows(args, folder, places, cells, failures):
    """Velwin.exe itself under make run: the restored windows show where
    their sections place them, no notice came before them, and the drive's
    letter icon opens a second window on the drive."""
    with private_display.start() as display:
        velwin = MakeRun(args, folder, display, "app/Velwin.exe", "Velwin-exe")
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            if shell.probe("wait", start.MAIN_CLASS, start.MAIN_TITLE, str(start.SETTLE_SECONDS)) != 0:
                failures.append("Velwin.exe started by run-velwin.sh showed no main window")
                return
            shown = wait_for_shown(shell, CHILD_CLASS, lambda shown: all(path.upper() in shown for path in places))
            velwin.screenshot("velwin-restored")
            missing = [path for path in places if path.upper() not in shown]
            if missing:
                failures.append("Velwin.exe shows no window titled %s (error boxes: %s; windows: %s)" % (
                    missing, sorted(shown_windows(shell, BOX_CLASS)), sorted(shown)))
                return
            for path, place in places.items():
                if shown[path.upper()] != place:
                    failures.append("the window on %s stands at %s, not at %s as saved" % (
                        path, shown[path.upper()], place))
            # Every restore is over once the windows stand: a notice about
            # their options would have come before them.
            boxes = shown_windows(shell, BOX_CLASS)
            if boxes:
                failures.append("the start showed an error box: %s" % boxes)
            if DRIVE_LETTER_ICON in cells:
                subprocess.run(["xdotool", "mousemove", *map(str, cells[DRIVE_LETTER_ICON]), "click", "1"],
                               check=True, env=dict(os.environ, DISPLAY=display))
                shown = wait_for_shown(shell, CHILD_CLASS, two_on_demo_drive)
                velwin.screenshot("velwin-second-window")
                if not two_on_demo_drive(shown):
                    failures.append("after a click on drive %s:'s letter icon the windows are %s, not two on the "
                                    "drive numbered 1 and 2" % (DEMO_LETTER, sorted(shown)))
            shell.end_session()
            if start.wait_exit(velwin.run) is None:
                failures.append("run-velwin.sh with Velwin.exe did not end with the session")
        finally:
            velwin.close()
            shell.close()


def check_first_run(args, folder, demo, failures):
    """What the first run hands on: the saved windows' places by path and
    the taskbar cells of the icons."""
    places, cells = {}, {}
    with private_display.start() as display:
        recording = Recording(args, folder, display)
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            if not recording.wait_for(lambda line: line == "cells-done") or \
                    not recording.wait_for(lambda line: line == "ready"):
                recording.screenshot("not-ready")
                failures.append("velwin_rec started by run-velwin.sh never became ready: %s" % recording.lines())
                return places, cells
            recording.screenshot("ready")
            check_drive_link(args, demo, failures)
            check_default_window_type(recording, failures)
            places = check_restores(recording, demo, failures)
            cells = recording.cells()
            check_drive_icon(recording, failures)
            shell.end_session()
            if start.wait_exit(recording.run) is None:
                failures.append("run-velwin.sh did not end with the session")
            check_drive_watched(args, shell, folder, demo, failures)
        finally:
            recording.close()
            shell.close()
    return places, cells


def main():
    args = winerun.parse_args()
    absent = [tool for tool in TOOLS if shutil.which(tool) is None]
    if absent:
        print("FAIL: check_make_run_demo needs %s (scripts/install-deps.sh installs them)" % " ".join(absent))
        return 1
    folder = winerun.scratch_dir(args.build_dir, "make-run-demo")
    demo = os.path.join(args.build_dir, "demo")
    failures = []
    check_demo_folder(args, demo, failures)
    places, cells = check_first_run(args, folder, demo, failures)
    if places:
        check_velwin_windows(args, folder, places, cells, failures)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("check_make_run_demo: make run maps the demo drive and restores its three directory windows, "
              "and the drive's icon opens another")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
