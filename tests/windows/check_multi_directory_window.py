#!/usr/bin/env python3
"""Multi-directory windows (window type 2) in velwin_rec (Velwin's start-up
with its file windows, and the window probe) in the shell-desktop prefix,
on a scratch folder that is drive T: (linked before the prefix's
wineserver starts, so the drive is watched). The windows are restored from
saved sections of type 2, as every other window type comes back.

First run (windows on T:\\TREE, a three-level host tree of 50 files,
T:\\A.ZIP: made by Info-ZIP zip with directories, T:\\F.VEL: made by
mkfs.fat, mmd and mcopy, the whole drive T:, T:\\LOOP, which holds two
host symlinks to itself, and the empty T:\\LEAF):
- each window lists exactly the files below its start with their
  relative paths: what `find -type f`, `unzip -Z1` and `mdir -/` list, and
  on T:\\LOOP only its one file: the walk does not follow the links back
  up the tree, so it ends and its rows are finite;
- a file a host shell writes into T:\\ and one written into a directory
  two levels down appear in the window on T: (and the second also in the
  one on T:\\TREE);
- the probe makes a directory in A.ZIP and writes two files into it: both
  rows appear in the window on A.ZIP: in the very next records;
- the window on T: closes on its Close command, then the probe removes
  T:\\LEAF, the start of its window: the window closes;
- after the program ends `unzip -t` passes on A.ZIP and `fsck.fat -n`
  finds F.VEL clean.

Second run (a directory window on T:\\BIG, 10,000 directories): its Window
menu's Multi-Directory command opens a multi-directory window on T:\\BIG;
an xdotool click on the Cancel button of the notice its walk shows leaves
no multi-directory window and no message box, and the directory window
stays.

Every wait is for the window records showing the state wanted (a
generous time-out only catches a hang). Transcripts, window records and
root screenshots of every step stay in the build folder
(test-scratch/multi-directory-window/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_file_window_changes as changes  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_multi_directory_window"
TOOLS = ["Xvfb", "xwd", "convert", "xdotool", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir", "fsck.fat"]
MULTI_DIRECTORY_WINDOW = "2"
# Only catches a hang: the waits end as soon as the records show the state.
WAIT_SECONDS = 120
# The walk's notice (the program's text 575) with its Cancel button (id 0),
# titled as the program's boxes are (text 1451).
NOTICE_TEXT = "Reading the directory..."
CANCEL_BUTTON = "0"
NOTICE_TITLE = "Velmora"
# The directory window's Window menu entry that opens a multi-directory
# window on its path (text 529, its accelerator mark shown as '?'), and
# the offset of menu item codes in command ids.
DIRECTORY_WINDOW = "1"
MULTI_DIRECTORY_ENTRY = "Multi-Directory"
MENU_ID_OFFSET = 512
WM_COMMAND = 0x0111
BIG_DIRECTORIES = 10000

FIRST_RUN = ["T:\\TREE", "T:\\A.ZIP:", "T:\\F.VEL:", "T:", "T:\\LOOP", "T:\\LEAF"]
SECOND_RUN = ["T:\\BIG"]
PLACE_STEP = 40
# The probe's changes in the archive: a directory, then two files in it.
ZIP_CHANGES = [("mkdir", "T:\\A.ZIP:\\MADE", ""), ("write", "T:\\A.ZIP:\\MADE\\ONE.TXT", probe.PROBE_TEXT),
               ("write", "T:\\A.ZIP:\\MADE\\TWO.TXT", probe.PROBE_TEXT)]
HOST_WRITES = ["HOSTNEW.TXT", os.path.join("TREE", "L1A", "L2A", "HOSTDEEP.TXT")]


def write(path, text):
    with open(path, "w", newline="") as f:
        f.write(text)


def make_drive(folder):
    """The folder that becomes T:, the containers made by their tools."""
    drive = os.path.join(folder, "drive")
    tree = os.path.join(drive, "TREE")
    # Three levels, 50 files: ten at the top, ten in each of two
    # directories below it and ten in one directory below each of those.
    levels = {"": 10, "L1A": 10, "L1B": 10, os.path.join("L1A", "L2A"): 10, os.path.join("L1B", "L2B"): 10}
    for directory, count in levels.items():
        os.makedirs(os.path.join(tree, directory), exist_ok=True)
        for n in range(count):
            write(os.path.join(tree, directory, "F%02d.TXT" % n), "file %d of %s\n" % (n, directory or "TREE"))

    sources = os.path.join(folder, "zip-sources")
    os.makedirs(os.path.join(sources, "DOCS", "SUB"))
    write(os.path.join(sources, "TOP.TXT"), "top " * 300)
    write(os.path.join(sources, "DOCS", "INNER.TXT"), "inner\n")
    write(os.path.join(sources, "DOCS", "SUB", "DEEP.TXT"), "deep\n")
    probe.host(["zip", "-q", "-r", os.path.join(drive, "A.ZIP"), "TOP.TXT", "DOCS"], cwd=sources)

    image = os.path.join(drive, "F.VEL")
    probe.host(["mkfs.fat", "-C", image, "1440"])
    probe.host(["mmd", "-i", image, "::DIR", "::DIR/SUB"])
    probe.host(["mcopy", "-i", image, os.path.join(sources, "TOP.TXT"), "::TOP.TXT"])
    probe.host(["mcopy", "-i", image, os.path.join(sources, "DOCS", "INNER.TXT"), "::DIR/INNER.TXT"])
    probe.host(["mcopy", "-i", image, os.path.join(sources, "DOCS", "SUB", "DEEP.TXT"), "::DIR/SUB/DEEP.TXT"])

    loop = os.path.join(drive, "LOOP")
    os.makedirs(loop)
    write(os.path.join(loop, "ONLY.TXT"), "the one file\n")
    for name in ("SELF1", "SELF2"):
        os.symlink(loop, os.path.join(loop, name))
    os.makedirs(os.path.join(drive, "LEAF"))
    return drive


# What the host's tools list, as relative paths in upper case with '\'.

def found_files(top):
    out = probe.host(["find", ".", "-type", "f"], cwd=top)
    return sorted(line[2:].replace("/", "\\").upper() for line in out.splitlines() if line.startswith("./"))


def zip_files(drive):
    out = probe.host(["unzip", "-Z1", os.path.join(drive, "A.ZIP")])
    return sorted(name.replace("/", "\\").upper() for name in out.split() if not name.endswith("/"))


def image_files(drive):
    out = probe.host(["mdir", "-/", "-b", "-i", os.path.join(drive, "F.VEL"), "::"])
    return sorted(name[len("::/"):].replace("/", "\\").upper() for name in out.split()
                  if name.startswith("::/") and not name.endswith("/"))


# The window records.

def sections(paths, window_type=MULTI_DIRECTORY_WINDOW):
    return "".join(start.section("Window %d" % (n + 1), dict(
        start.SAVED_OPTIONS, Type=window_type, Path=path, X=str(8 + n * PLACE_STEP),
        Y=str(8 + n * PLACE_STEP // 2))) for n, path in enumerate(paths))


def multi_windows(windows):
    return [w for w in windows if w.get("type", ["-"])[0] == MULTI_DIRECTORY_WINDOW]


def shown_path(window):
    """The title's path: without the instance number and the '\\' a window
    over a whole tree ends its title with."""
    return re.sub(r"^\[\d+\] ?", "", window["title"][0]).rstrip("\\")


def windows_on(windows, path):
    return [w for w in multi_windows(windows) if changes.same_path(shown_path(w), path)]


def relative_rows(window, path):
    """The rows' paths below the window's start, upper case."""
    start_path = path.rstrip("\\").upper()
    rows = []
    for (full,) in window["entry"]:
        full = full.upper()
        rows.append(full[len(start_path) + 1:] if full.startswith(start_path + "\\") else "(outside) " + full)
    return sorted(rows)


def rows_fault(windows, path, wanted):
    shown = windows_on(windows, path)
    if len(shown) != 1:
        return "%d windows on %s: %s" % (len(shown), path, [w["title"] for w in multi_windows(windows)])
    rows = relative_rows(shown[0], path)
    if rows != wanted:
        return "the window on %s lists %s, not %s" % (path, rows, wanted)
    counters = [int(c) for c in shown[0].get("counters", [])]
    if len(counters) != 8 or counters[1] != len(wanted) or counters[0] != len(shown[0]["held"]) - 1:
        return "the window on %s counts %s for %d files and %d held listings" % (
            path, counters, len(wanted), len(shown[0]["held"]))
    return None


class Rec(changes.Rec):
    """velwin_rec with saved multi-directory windows; its records hold the
    held listings and the rows' paths."""

    def __init__(self, shell, args, folder, saved, display):
        probe.Rec.__init__(self, shell, args, folder, saved)
        self.display = display
        self.steps = 0

    def window_records(self):
        text = probe.Rec.window_answer(self)
        return None if text is None else probe.parse_records(text, ("held", "entry"))

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                       env=dict(os.environ, DISPLAY=self.display))


def first_run(shell, args, folder, drive, display, failures):
    rec = Rec(shell, args, folder, sections(FIRST_RUN), display)
    if not rec.wait_for("ready"):
        failures.append("velwin_rec never became ready: %s" % rec.lines())
        return
    wanted = {"T:\\TREE": found_files(os.path.join(drive, "TREE")), "T:\\A.ZIP:": zip_files(drive),
              "T:\\F.VEL:": image_files(drive), "T:": found_files(drive), "T:\\LOOP": ["ONLY.TXT"],
              "T:\\LEAF": []}

    def all_fault(windows):
        for path in FIRST_RUN:
            fault = rows_fault(windows, path, wanted[path])
            if fault:
                return fault
        return None
    _, fault = rec.wait_for_state(all_fault, "the restored windows")
    rec.screenshot("restored")
    if fault:
        failures.append(fault)
        changes.end(rec, failures)
        return

    for name in HOST_WRITES:
        probe.write(os.path.join(drive, name), b"written by the host\r\n")
        wanted["T:"] = found_files(drive)
        wanted["T:\\TREE"] = found_files(os.path.join(drive, "TREE"))
        _, fault = rec.wait_for_state(lambda w: rows_fault(w, "T:", wanted["T:"]) or
                                      rows_fault(w, "T:\\TREE", wanted["T:\\TREE"]), "the host's " + name)
        rec.screenshot("host-" + os.path.basename(name))
        if fault:
            failures.append(fault)
            changes.end(rec, failures)
            return

    for change, path, argument in ZIP_CHANGES:
        code, answer = rec.probe("fs-change", change, path, *([argument] if argument else []))
        outcome = probe.parse_change_answer(answer)[0]
        if code != 0 or outcome != "ok":
            failures.append("%s %s answered %r (exit %d)" % (change, path, outcome, code))
            changes.end(rec, failures)
            return
    wanted["T:\\A.ZIP:"] = sorted(wanted["T:\\A.ZIP:"] + ["MADE\\ONE.TXT", "MADE\\TWO.TXT"])
    windows = rec.window_records()
    rec.screenshot("zip-made")
    fault = "no window records came" if windows is None else rows_fault(windows, "T:\\A.ZIP:", wanted["T:\\A.ZIP:"])
    if fault:
        failures.append("right after the probe's changes: " + fault)

    # The removal waits until one user alone holds the directory's listing
    # (a delete operation closes the windows below first): the window over
    # the whole drive closes as its Close command closes it.
    rec.probe("post", probe.PROGRAM_WINDOW_CLASS, "T:\\", probe.WM_SYSCOMMAND, "0", probe.SC_CLOSE)
    _, fault = rec.wait_for_state(lambda w: "the window on T: stays" if windows_on(w, "T:") else None, "T: closing")
    if fault:
        failures.append(fault)
        changes.end(rec, failures)
        return
    code, answer = rec.probe("fs-change", "delete", "T:\\LEAF")
    if code != 0 or probe.parse_change_answer(answer)[0] != "ok":
        failures.append("removing T:\\LEAF answered %r" % answer)
    else:
        _, fault = rec.wait_for_state(lambda w: "the window on T:\\LEAF stays" if windows_on(w, "T:\\LEAF") else None,
                                      "the window on T:\\LEAF closing")
        rec.screenshot("leaf-removed")
        if fault:
            failures.append(fault)
    probe.wait_for_write_back(drive, [(lambda d: zip_files(d), wanted["T:\\A.ZIP:"])], failures, WAIT_SECONDS)
    changes.end(rec, failures)


def notice_cancel(windows):
    """The centre of the Cancel button of the walk's notice, or None."""
    for w in windows:
        if w.get("type", ["-"])[0] != "-" or not any(NOTICE_TEXT in field for text in w["text"] for field in text):
            continue
        for control in w["control"]:
            if control[0] == CANCEL_BUTTON:
                left, top, right, bottom = (int(v) for v in control[1:5])
                return (left + right) // 2, (top + bottom) // 2
    return None


def multi_directory_command(windows, path):
    """The menu command of the Window menu's multi-directory entry in the
    directory window on the path, or None."""
    for w in windows:
        if w.get("type", ["-"])[0] == DIRECTORY_WINDOW and changes.same_path(shown_path(w), path):
            for item in w["menu"]:
                if any(field.lstrip("?") == MULTI_DIRECTORY_ENTRY for field in item[6:]):
                    return int(item[0]) + MENU_ID_OFFSET
    return None


def second_run(shell, args, folder, drive, display, failures):
    big = os.path.join(drive, "BIG")
    for n in range(BIG_DIRECTORIES):
        os.makedirs(os.path.join(big, "D%03d" % (n // 100), "E%02d" % (n % 100)))
    rec = Rec(shell, args, folder, sections(SECOND_RUN, DIRECTORY_WINDOW), display)
    if not rec.wait_for("ready", WAIT_SECONDS):
        failures.append("velwin_rec never became ready: %s" % rec.lines())
        return
    windows, fault = rec.wait_for_state(
        lambda w: None if multi_directory_command(w, "T:\\BIG") else "no Multi-Directory entry on T:\\BIG",
        "the directory window on T:\\BIG")
    if fault:
        failures.append(fault)
        changes.end(rec, failures)
        return
    # The Window menu's entry opens a multi-directory window in its place.
    code = multi_directory_command(windows, "T:\\BIG")
    rec.probe("post", probe.PROGRAM_WINDOW_CLASS, "T:\\BIG", str(WM_COMMAND), "0", str(code))
    point, deadline = None, time.time() + WAIT_SECONDS
    while point is None and time.time() < deadline:
        windows = rec.window_records()
        point = windows and notice_cancel(windows)
    if point is not None:
        # The notice once it has had its turn to draw itself.
        point = notice_cancel(rec.window_records() or []) or point
    rec.screenshot("notice")
    if point is None:
        failures.append("the walk of T:\\BIG showed no notice with a Cancel button")
        changes.end(rec, failures)
        return
    rec.click(*point)

    def gone_fault(windows):
        if multi_windows(windows):
            return "windows stay: %s" % [w["title"] for w in multi_windows(windows)]
        if not [w for w in windows if w.get("type", ["-"])[0] == DIRECTORY_WINDOW]:
            return "the directory window the command came from went"
        boxes = [w["title"] for w in windows if w.get("type", ["-"])[0] == "-" and w["title"] == [NOTICE_TITLE]]
        return "the notice or a box stays: %s" % boxes if boxes else None
    _, fault = rec.wait_for_state(gone_fault, "the cancelled walk's end")
    rec.screenshot("cancelled")
    if fault:
        failures.append(fault)
    changes.end(rec, failures)


def check_containers_after(drive, failures):
    test = subprocess.run(["unzip", "-t", os.path.join(drive, "A.ZIP")], capture_output=True, text=True)
    if test.returncode != 0:
        failures.append("unzip -t finds A.ZIP damaged: %s" % test.stdout)
    fsck = subprocess.run(["fsck.fat", "-n", os.path.join(drive, "F.VEL")], capture_output=True, text=True)
    if fsck.returncode != 0:
        failures.append("fsck.fat -n finds F.VEL faulty: %s" % fsck.stdout)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "multi-directory-window"))
    drive = make_drive(folder)
    failures = []
    with private_display.start() as display:
        os.environ["DISPLAY"] = display
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = probe.link_drive(shell, drive)
        try:
            for run, name in [(first_run, "first-run"), (second_run, "second-run")]:
                run_folder = os.path.join(folder, name)
                os.makedirs(run_folder)
                run(shell, args, run_folder, drive, display, failures)
                if failures:
                    break
                if run is first_run:
                    check_containers_after(drive, failures)
        finally:
            shell.close()
            os.unlink(link)
    return start.report(CHECK, failures, "multi-directory windows list, follow and end their walks")


if __name__ == "__main__":
    sys.exit(main())
