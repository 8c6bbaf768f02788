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
- the probe removes T:\\LEAF, the start of its window: the window closes;
- after the program ends `unzip -t` passes on A.ZIP and `fsck.fat -n`
  finds F.VEL clean.

Second run (a window on T:\\BIG, 10,000 directories, restored at start):
an xdotool click on the Cancel button of the notice the walk shows leaves
no window on T:\\BIG and no message box once the start-up has ended.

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
# The walk's notice: the title of the program's boxes (text 1451), and
# how far above its frame's bottom its Cancel button's middle lies.
NOTICE_TITLE = "Velmora"
NOTICE_BUTTON_ABOVE_BOTTOM = 14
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

def sections(paths):
    return "".join(start.section("Window %d" % (n + 1), dict(
        start.SAVED_OPTIONS, Type=MULTI_DIRECTORY_WINDOW, Path=path, X=str(8 + n * PLACE_STEP),
        Y=str(8 + n * PLACE_STEP // 2))) for n, path in enumerate(paths))


def multi_windows(windows):
    return [w for w in windows if w.get("type", ["-"])[0] == MULTI_DIRECTORY_WINDOW]


def shown_path(window):
    """The title's path: without the instance number and the '\\' a window
    over a whole tree ends its title with."""
    return re.sub(r"^\[\d+\] ?", "", window["title"][0]).rstrip("\\")


def same_path(title_path, path):
    """Titles drop the ':' after a container's root."""
    return title_path.rstrip(":").upper() == path.rstrip(":").upper()


def windows_on(windows, path):
    return [w for w in multi_windows(windows) if same_path(shown_path(w), path)]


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


class Rec(probe.Rec):
    def __init__(self, shell, args, folder, paths, display):
        super().__init__(shell, args, folder, sections(paths))
        self.display = display
        self.steps = 0

    def records(self):
        text = probe.Rec.window_answer(self)
        return None if text is None else probe.parse_records(text, ("held", "entry"))

    def screenshot(self, step):
        self.steps += 1
        start.screenshot(self.args, self.folder, "%02d-%s" % (self.steps, step))

    def wait_for_state(self, fault_of, what, seconds=WAIT_SECONDS):
        """Polls the records until fault_of finds nothing wrong: (records,
        None), or (None, the last fault)."""
        deadline = time.time() + seconds
        fault = "no window records came"
        while time.time() < deadline:
            windows = self.records()
            if windows is not None:
                fault = fault_of(windows)
                if fault is None:
                    return windows, None
            if self.process.poll() is not None:
                return None, "velwin_rec ended while waiting for %s: %s" % (what, fault)
            time.sleep(0.2)
        return None, "%s did not come within %d s: %s" % (what, seconds, fault)

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                       env=dict(os.environ, DISPLAY=self.display))


def end(rec, failures):
    if not rec.end():
        rec.screenshot("not-ended")
        failures.append("velwin_rec did not end on Close: %s" % rec.lines()[-3:])
    failures.extend("velwin_rec could not answer: " + line for line in rec.lines()
                    if line.startswith("probe-failure"))


def first_run(shell, args, folder, drive, display, failures):
    rec = Rec(shell, args, folder, FIRST_RUN, display)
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
        end(rec, failures)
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
            end(rec, failures)
            return

    for change, path, argument in ZIP_CHANGES:
        code, answer = rec.probe("fs-change", change, path, *([argument] if argument else []))
        outcome = probe.parse_change_answer(answer)[0]
        if code != 0 or outcome != "ok":
            failures.append("%s %s answered %r (exit %d)" % (change, path, outcome, code))
            end(rec, failures)
            return
    wanted["T:\\A.ZIP:"] = sorted(wanted["T:\\A.ZIP:"] + ["MADE\\ONE.TXT", "MADE\\TWO.TXT"])
    windows = rec.records()
    rec.screenshot("zip-made")
    fault = "no window records came" if windows is None else rows_fault(windows, "T:\\A.ZIP:", wanted["T:\\A.ZIP:"])
    if fault:
        failures.append("right after the probe's changes: " + fault)

    code, answer = rec.probe("fs-change", "delete", "T:\\LEAF")
    if code != 0 or probe.parse_change_answer(answer)[0] != "ok":
        failures.append("removing T:\\LEAF answered %r" % answer)
    else:
        _, fault = rec.wait_for_state(lambda w: windows_on(w, "T:\\LEAF") and "the window on T:\\LEAF stays",
                                      "the window on T:\\LEAF closing")
        rec.screenshot("leaf-removed")
        if fault:
            failures.append(fault)
    probe.wait_for_write_back(drive, [(lambda d: zip_files(d), wanted["T:\\A.ZIP:"])], failures, WAIT_SECONDS)
    end(rec, failures)


def outside_notice(rec):
    """The walk's notice as the system lists the program's windows (the
    probe's records come only once the start-up, which restores the window,
    has ended): its rectangle, or None."""
    code, out = rec.probe("list", probe.PROGRAM_WINDOW_CLASS)
    if code != 0:
        return None
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) == 6 and fields[0] == NOTICE_TITLE and fields[5] == "1":
            return tuple(int(v) for v in fields[1:5])
    return None


def second_run(shell, args, folder, drive, display, failures):
    big = os.path.join(drive, "BIG")
    for n in range(BIG_DIRECTORIES):
        os.makedirs(os.path.join(big, "D%03d" % (n // 100), "E%02d" % (n % 100)))
    rec = Rec(shell, args, folder, SECOND_RUN, display)
    notice = None
    deadline = time.time() + WAIT_SECONDS
    while time.time() < deadline and notice is None and rec.process.poll() is None:
        notice = outside_notice(rec)
    rec.screenshot("notice")
    if notice is None:
        failures.append("the walk of T:\\BIG showed no notice: %s" % rec.lines())
        end(rec, failures)
        return
    # The Cancel button sits centred on the notice's bottom edge.
    left, top, right, bottom = notice
    rec.click((left + right) // 2, bottom - NOTICE_BUTTON_ABOVE_BOTTOM)
    if not rec.wait_for("ready", WAIT_SECONDS):
        failures.append("velwin_rec never became ready: %s" % rec.lines())
        return

    def gone_fault(windows):
        if multi_windows(windows):
            return "windows stay: %s" % [w["title"] for w in multi_windows(windows)]
        boxes = [w["title"] for w in windows if w.get("title") == [NOTICE_TITLE]]
        return "the notice or a box stays: %s" % boxes if boxes else None
    _, fault = rec.wait_for_state(gone_fault, "the cancelled walk's end")
    rec.screenshot("cancelled")
    if fault:
        failures.append(fault)
    end(rec, failures)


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
