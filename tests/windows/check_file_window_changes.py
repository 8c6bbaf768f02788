#!/usr/bin/env python3
"""Directory windows follow the changes of what they show: velwin_rec (the
program's start-up with its file windows, and the window probe) in the
shell-desktop prefix, on a scratch folder that is drive T: (linked before
the prefix's wineserver starts, so the drive is watched), with saved
directory windows restored on T:, its archives and its disk images.

First run (windows on T:, T:\\A.ZIP:, T:\\F.VEL: and the only browsed
T:\\B.ZIP:, T:\\G.VEL:):
- A file a host program writes into the folder appears in the T: window's
  rows at its sorted place; its deletion, a rename, a file that grows and a
  directory made and removed follow; each time the counters and the status
  line count what the host holds (the time each took is printed beside
  the goal of 10 s). The window's filter hides *.TMP files: a
  new one only raises the hidden count, renamed to another name it shows,
  renamed back it hides again.
- Changes the program makes through its file-system layer in A.ZIP and
  F.VEL show in those windows' rows, counters and status line in the very
  next window records after the change's answer. After the program ends
  `unzip -t` passes on A.ZIP and `unzip -Z1` lists the changed members,
  `fsck.fat -n` finds F.VEL clean and `mdir` lists the changed entries;
  B.ZIP and G.VEL, only browsed, keep their sha256.

Second run (a saved window on T:\\GONE.ZIP:, which does not exist, then
windows on T:, T:\\A.ZIP:, T:\\F.VEL:\\NEWDIR, T:\\F.VEL:\\FOLDER and
T:\\F.VEL:\\FOLDER\\DEEP):
- The window on the archive that has gone restores to nothing and no
  file is made: no window on it once the windows saved after it show, and
  no T:\\GONE.ZIP when the program has ended.
- The program renames T:\\F.VEL:\\FOLDER while a window shows it and
  another its subdirectory: in the next records both windows show the new
  paths with the same entries.
- The program deletes T:\\A.ZIP while its window shows. Before the file
  goes every file window on it is told: a directory window on the archive
  opens the parent directory in a new window without a failure message
  and, having no modal child, closes. So a second window on T: comes
  (instance numbers 1 and 2, in the titles too), the archive's window is
  gone, and both T: windows list what the host holds.
- The program removes T:\\F.VEL:\\NEWDIR while a window shows it: the
  directory's listing tells the window that it vanished, and as for the
  archive a window on the parent T:\\F.VEL: comes and the one on NEWDIR
  goes; after the end `fsck.fat -n` finds F.VEL clean and `mdir` lists the
  new name and no NEWDIR.

Every wait is for the window records showing the state wanted (a generous
time-out only catches a hang). Transcripts, window records and a root
screenshot of every step stay in the build folder
(test-scratch/file-window-changes/)."""

import fnmatch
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

CHECK = "check_file_window_changes"
TOOLS = ["Xvfb", "xwd", "convert", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir", "fsck.fat"]
# Only catches a hang: the waits end as soon as the records show the state.
WAIT_SECONDS = 90
# What the host's changes should take to show in a window on a watched drive.
HOST_CHANGE_GOAL_SECONDS = 10

# The window list's layout: the text shown for a directory in the size
# column.
DIRECTORY_SIZE_TEXT = "<DIR>"

PROBE_TEXT = probe.PROBE_TEXT
PROBE_SIZE = len(PROBE_TEXT.encode("latin-1"))
HOST_FILE = "MANGO.TXT"
HOST_TEXT = b"written by the host\r\n" * 3
HOST_RENAME = ("README.TXT", "ZEBRA.DAT")
# The empty file the host fills, and the directory it makes and removes.
HOST_GROWN = "EMPTY.DAT"
HOST_DIRECTORY = "ADDED"
# The first run's T: window hides the files of a pattern; a file of it,
# and the name it shows under.
HIDDEN_PATTERN = "*.TMP"
HIDING_OPTIONS = {"ExcludeCount": "1", "Exclude0": HIDDEN_PATTERN}
HOST_HIDDEN = "HIDE.TMP"
HOST_SHOWN = "SHOWN.TXT"

# The directories and files of the containers' top levels; the files are
# the sources their tools were given.
ZIP_BEFORE = {"DEFLATE.TXT": "DEFLATE.TXT", "DOCS": None, "SECRET.TXT": "SECRET.TXT", "STORED.BIN": "STORED.BIN"}
IMAGE_BEFORE = {"DIR": None, "DISK.TXT": "DISK.TXT", "EMPTYDIR": None}
# The member of F.VEL:\DIR (and A.ZIP:\DOCS).
INNER_SOURCE = os.path.join("DOCS", "INNER.TXT")

# (change, path, argument) made inside the program; each answers "ok".
CONTAINER_CHANGES = [
    ("write", "T:\\A.ZIP:\\PROBE.TXT", PROBE_TEXT),
    ("mkdir", "T:\\A.ZIP:\\NEWDIR", ""),
    ("rename", "T:\\A.ZIP:\\DEFLATE.TXT", "ZDEFL.TXT"),
    ("delete", "T:\\A.ZIP:\\STORED.BIN", ""),
    ("rename", "T:\\A.ZIP:\\DOCS", "PAPERS"),
    ("write", "T:\\F.VEL:\\PROBE.TXT", PROBE_TEXT),
    ("mkdir", "T:\\F.VEL:\\NEWDIR", ""),
    ("rename", "T:\\F.VEL:\\DISK.TXT", "DISK2.TXT"),
    ("delete", "T:\\F.VEL:\\EMPTYDIR", ""),
    ("rename", "T:\\F.VEL:\\DIR", "FOLDER"),
]
ZIP_AFTER = ["NEWDIR/", "PAPERS/", "PAPERS/INNER.TXT", "PROBE.TXT", "SECRET.TXT", "ZDEFL.TXT"]
IMAGE_AFTER = ["DISK2.TXT", "FOLDER", "NEWDIR", "PROBE.TXT"]
IMAGE_AFTER_SECOND_RUN = ["DISK2.TXT", "MOVED", "PROBE.TXT"]

FIRST_RUN = ["T:", "T:\\A.ZIP:", "T:\\F.VEL:", "T:\\B.ZIP:", "T:\\G.VEL:"]
BROWSED = ["B.ZIP", "G.VEL"]
GONE = "T:\\GONE.ZIP:"
# The directory the second run renames while a window shows it.
MOVED = ("T:\\F.VEL:\\FOLDER", "MOVED")
# A directory in it (the image's DIR before the first run renames it), and
# the empty directory in that.
DEEP = "DEEP"
# The section of the gone archive comes first: once the windows of the
# sections after it show, its restore has ended. One window shows NEWDIR:
# the probe removes it without the subtree release a delete operation
# makes first (which saves and closes the windows below the directory),
# and the removal waits until at most one user holds the directory's
# listing.
SECOND_RUN = [GONE, "T:", "T:\\A.ZIP:", "T:\\F.VEL:\\NEWDIR", MOVED[0], MOVED[0] + "\\" + DEEP]
# Saved windows stand apart, each at a place of its own.
PLACE_STEP = 60
# Wide enough for every name of the check unshortened (in pixels).
NAME_WIDTH = "100"


def sections(paths, options):
    """Saved windows on the paths, with the options of a path when it has
    any."""
    return "".join(start.section("Window %d" % (n + 1), probe.saved_window(
        path, NameWidth=NAME_WIDTH, X=str(8 + n * PLACE_STEP), Y=str(8 + n * PLACE_STEP // 2),
        **options.get(path, {}))) for n, path in enumerate(paths))


class Rec(probe.Rec):
    """velwin_rec in a folder of its own with the given saved windows."""

    def __init__(self, shell, args, folder, paths, options):
        super().__init__(shell, args, folder, sections(paths, options))
        self.steps = 0

    def screenshot(self, step):
        self.steps += 1
        start.screenshot(self.args, self.folder, "%02d-%s" % (self.steps, step))

    def wait_for_state(self, fault_of, what, seconds=WAIT_SECONDS):
        """Polls the window records until fault_of finds nothing wrong in
        them: (the records, None), or (None, the last fault) when the time
        is up or velwin_rec ended."""
        deadline = time.time() + seconds
        fault = "no window records came"
        while time.time() < deadline:
            windows = self.window_records()
            if windows is not None:
                fault = fault_of(windows)
                if fault is None:
                    return windows, None
            if self.process.poll() is not None:
                return None, "velwin_rec ended while waiting for %s: %s" % (what, fault)
        return None, "%s did not come within %d s: %s" % (what, seconds, fault)


# The window records.

def file_windows(windows):
    return [w for w in windows if w.get("type", ["-"])[0] != "-"]


def shown_path(window):
    """The path of a file window's title, without the instance number."""
    title = window["title"][0]
    return re.sub(r"^\[\d+\] ?", "", title)


def same_path(title_path, path):
    """Titles drop the ':' after a container's root."""
    return title_path.rstrip(":").upper() == path.rstrip(":").upper()


def windows_on(windows, path):
    return [w for w in file_windows(windows) if same_path(shown_path(w), path)]


def row_names(window):
    """The entry names of a window's rows: the name column's text, joined
    by '.' to the extension column's text when the entry has one (the next
    text is then neither the size column's digits nor the directory's
    size text)."""
    names = []
    for row in window["row"]:
        texts = row[4::4]
        if not texts:
            continue
        name = texts[0]
        if len(texts) > 1 and texts[1] != DIRECTORY_SIZE_TEXT and not texts[1][:1].isdigit():
            name += "." + texts[1]
        names.append(name)
    return names


# What the rows and counts should be.

def sorted_names(model):
    """The order of the window's default sort: directories first by their
    whole name, then files by extension (none first) and then base name."""
    def key(name):
        if model[name] is None:
            return (0, name.upper(), "")
        base, dot, extension = name.upper().rpartition(".")
        return (1, extension, base) if dot else (1, "", name.upper())
    return sorted(model, key=key)


def size_text(total):
    """The status line's size: KB below 10 MB, else MB, with one truncated
    tenth while the whole part is below 1000; five '#' above 99,999 MB."""
    kilo, mega = 1024, 1024 * 1024
    if total == 0:
        return "KB 0"
    unit, scale = ("KB", kilo) if total < 10 * mega else ("MB", mega)
    whole = total // scale
    if whole < 1000:
        return "%s %d.%d" % (unit, whole, total * 10 // scale % 10)
    return "%s %d" % (unit, whole) if whole <= 99999 else unit + " #####"


def counts_fault(window, model, packed_unknown, hidden):
    """Counters: directories, files, size; the status line the same."""
    directories = sum(1 for size in model.values() if size is None)
    files = len(model) - directories
    total = sum(size for size in model.values() if size is not None)
    counters = [int(c) for c in window.get("counters", [])]
    if len(counters) != 8 or counters[:3] != [directories, files, total]:
        return "counters %s, not %d directories, %d files, %d bytes" % (counters, directories, files, total)
    if counters[4:7] != [0, 0, 0] or window.get("hidden") != [str(hidden)]:
        return "marked counters %s, hidden %s" % (counters[4:], window.get("hidden"))
    status = [text for _, text in window["status"]]
    wanted = ["%d %d %s" % (directories, files, size_text(total)), "0 0 " + size_text(0)]
    # An archive's line goes on with the ratio its packing saved.
    if len(status) != 2 or status[1] != wanted[1] or not (
            status[0] == wanted[0] or packed_unknown and status[0].startswith(wanted[0] + " ")):
        return "status lines %s, not %s" % (status, wanted)
    return None


def listing_fault(windows, path, model, packed_unknown=False, count=1, hidden=0):
    """None when exactly `count` windows show the path, each listing the
    model's entries in sorted order with its counts, and the number of
    entries its filter hides."""
    shown = windows_on(windows, path)
    if len(shown) != count:
        return "%d windows on %s, not %d: %s" % (len(shown), path, count, [w["title"] for w in file_windows(windows)])
    for window in shown:
        names = row_names(window)
        if names != sorted_names(model):
            return "the window on %s lists %s, not %s" % (path, names, sorted_names(model))
        fault = counts_fault(window, model, packed_unknown, hidden)
        if fault:
            return "the window on %s: %s" % (path, fault)
    return None


def filtered_host_fault(windows, drive):
    """listing_fault of the first run's T: window, whose filter hides the
    files of HIDDEN_PATTERN."""
    model = host_model(drive)
    hidden = [name for name, size in model.items() if size is not None and fnmatch.fnmatch(name, HIDDEN_PATTERN)]
    for name in hidden:
        del model[name]
    return listing_fault(windows, "T:", model, hidden=len(hidden))


def host_model(drive):
    model = {}
    for name in os.listdir(drive):
        full = os.path.join(drive, name)
        model[name] = None if os.path.isdir(full) else os.path.getsize(full)
    return model


def source_model(drive, sources):
    """A model (name: size, None for a directory) of a container's top
    level from the source file of each member."""
    folder = os.path.join(os.path.dirname(drive), "zip-sources")
    return {name: None if source is None else os.path.getsize(os.path.join(folder, source))
            for name, source in sources.items()}


# The first run.

def check_host_changes(rec, drive, failures):
    """Changes a host program makes on the watched drive reach the T:
    window through the system's change notifications: new, changed, renamed
    and removed files and directories."""
    steps = [
        ("host-write", lambda: probe.write(os.path.join(drive, HOST_FILE), HOST_TEXT)),
        ("host-delete", lambda: os.remove(os.path.join(drive, HOST_FILE))),
        ("host-rename", lambda: os.rename(*(os.path.join(drive, n) for n in HOST_RENAME))),
        ("host-grow", lambda: probe.write(os.path.join(drive, HOST_GROWN), HOST_TEXT)),
        ("host-mkdir", lambda: os.mkdir(os.path.join(drive, HOST_DIRECTORY))),
        ("host-rmdir", lambda: os.rmdir(os.path.join(drive, HOST_DIRECTORY))),
        # The window's filter hides the file, then it comes and goes with
        # its name; each time the hidden count tells that it was heard.
        ("host-hidden-write", lambda: probe.write(os.path.join(drive, HOST_HIDDEN), HOST_TEXT)),
        ("host-rename-shown", lambda: os.rename(os.path.join(drive, HOST_HIDDEN), os.path.join(drive, HOST_SHOWN))),
        ("host-rename-hidden", lambda: os.rename(os.path.join(drive, HOST_SHOWN), os.path.join(drive, HOST_HIDDEN))),
        ("host-hidden-delete", lambda: os.remove(os.path.join(drive, HOST_HIDDEN))),
    ]
    for step, change in steps:
        change()
        began = time.time()
        _, fault = rec.wait_for_state(lambda w: filtered_host_fault(w, drive), "the T: window after " + step)
        print("%s: shown after %.1f s (goal %d s)" % (step, time.time() - began, HOST_CHANGE_GOAL_SECONDS))
        rec.screenshot(step)
        if fault:
            failures.append(fault)
            return


def apply_to_model(model, change, name, argument):
    if change == "write":
        model[name] = PROBE_SIZE
    elif change == "mkdir":
        model[name] = None
    elif change == "delete":
        del model[name]
    else:
        model[argument] = model.pop(name)


def check_container_changes(rec, drive, failures):
    """Each change shows in its container's window in the next records."""
    models = {"T:\\A.ZIP:": source_model(drive, ZIP_BEFORE), "T:\\F.VEL:": source_model(drive, IMAGE_BEFORE)}
    for change, path, argument in CONTAINER_CHANGES:
        code, answer = rec.probe("fs-change", change, path, *([argument] if argument else []))
        outcome, events, _ = probe.parse_change_answer(answer)
        print("fs-change", change, path, "->", outcome, events)
        if code != 0 or outcome != "ok":
            failures.append("%s %s answered %r (exit %d)" % (change, path, outcome, code))
            return
        container, name = path.rsplit("\\", 1)
        apply_to_model(models[container], change, name, argument)
        windows = rec.window_records()
        rec.screenshot("%s-%s" % (change, name))
        fault = "no window records came" if windows is None else listing_fault(
            windows, container, models[container], packed_unknown=container.endswith(".ZIP:"))
        if fault:
            failures.append("right after %s %s: %s" % (change, path, fault))
            return


def first_run(shell, args, folder, drive, failures):
    rec = Rec(shell, args, folder, FIRST_RUN, {"T:": HIDING_OPTIONS})
    if not rec.wait_for("ready"):
        failures.append("velwin_rec never became ready: %s" % rec.lines())
        return
    archive, image = source_model(drive, ZIP_BEFORE), source_model(drive, IMAGE_BEFORE)
    befores = {"T:\\A.ZIP:": archive, "T:\\F.VEL:": image, "T:\\B.ZIP:": archive, "T:\\G.VEL:": image}

    def restored_fault(windows):
        for path, model in befores.items():
            fault = listing_fault(windows, path, model, packed_unknown=path.endswith(".ZIP:"))
            if fault:
                return fault
        return filtered_host_fault(windows, drive)
    _, fault = rec.wait_for_state(restored_fault, "the restored windows")
    rec.screenshot("restored")
    if fault:
        failures.append(fault)
    else:
        check_host_changes(rec, drive, failures)
        check_container_changes(rec, drive, failures)
        probe.wait_for_write_back(drive, [(probe.archive_names, ZIP_AFTER), (probe.image_names, IMAGE_AFTER)],
                                  failures, WAIT_SECONDS)
    end(rec, failures)


def end(rec, failures):
    if not rec.end():
        rec.screenshot("not-ended")
        failures.append("velwin_rec did not end on Close: %s" % rec.lines()[-3:])
    failures.extend("velwin_rec could not answer: " + line for line in rec.lines()
                    if line.startswith("probe-failure"))


def check_containers_after(drive, browsed, failures):
    archive = os.path.join(drive, "A.ZIP")
    test = subprocess.run(["unzip", "-t", "-P", probe.PASSWORD, archive], capture_output=True, text=True)
    if test.returncode != 0:
        failures.append("unzip -t finds A.ZIP damaged: %s" % test.stdout)
    names = probe.archive_names(drive)
    if names != ZIP_AFTER:
        failures.append("A.ZIP lists %s, not %s" % (names, ZIP_AFTER))
    check_image(drive, IMAGE_AFTER, failures)
    for name, digest in browsed.items():
        if probe.sha256(os.path.join(drive, name)) != digest:
            failures.append("%s was only browsed, yet it changed" % name)


def check_image(drive, wanted, failures):
    image = os.path.join(drive, "F.VEL")
    fsck = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    if fsck.returncode != 0:
        failures.append("fsck.fat -n finds F.VEL faulty: %s" % fsck.stdout)
    names = probe.image_names(drive)
    if names != wanted:
        failures.append("F.VEL lists %s, not %s" % (names, wanted))


# The second run.

def model_after_first_run(container, model):
    for change, path, argument in CONTAINER_CHANGES:
        directory, name = path.rsplit("\\", 1)
        if directory == container:
            apply_to_model(model, change, name, argument)
    return model


def probe_deletes(rec, path):
    def change():
        code, answer = rec.probe("fs-change", "delete", path)
        print("fs-change delete", path, "->", probe.parse_change_answer(answer)[:2])
        return None if code == 0 else "deleting %s answered %r" % (path, answer)
    return change


def check_vanishing(rec, drive, models, failures):
    """Each window on a path that goes is told; per window the parent
    opens in a window of its own and the window closes."""
    steps = [
        ("archive-deleted", probe_deletes(rec, "T:\\A.ZIP"), "T:\\A.ZIP:", "T:"),
        ("directory-removed", probe_deletes(rec, "T:\\F.VEL:\\NEWDIR"), "T:\\F.VEL:\\NEWDIR", "T:\\F.VEL:"),
    ]
    for step, change, gone, parent in steps:
        windows = rec.window_records()
        if windows is None:
            failures.append("no window records came before " + step)
            return
        # Each window on the path opens a window on the parent.
        parents = len(windows_on(windows, parent)) + len(windows_on(windows, gone))
        fault = change()
        if fault:
            failures.append(fault)
            return
        models["T:"] = host_model(drive)
        models[parent].pop(gone.rsplit("\\", 1)[1].rstrip(":"), None)

        def after_fault(windows):
            if windows_on(windows, gone):
                return "a window still shows %s" % gone
            fault = listing_fault(windows, parent, models[parent], count=parents)
            if fault:
                return fault
            numbers = sorted((w["instance"][0], instance_of_title(w)) for w in windows_on(windows, parent))
            wanted = [(str(n), str(n)) for n in range(1, parents + 1)] if parents > 1 else [("0", None)]
            if numbers != wanted:
                return "the windows on %s have the instance numbers and titles %s" % (parent, [
                    (w["instance"], w["title"]) for w in windows_on(windows, parent)])
            return None
        _, fault = rec.wait_for_state(after_fault, "the windows after %s went" % gone)
        rec.screenshot(step)
        if fault:
            failures.append(fault)
            return


def check_directory_moved(rec, models, failures):
    """A directory shown in a window, and below it the directory another
    window shows, get a new path: in the next records both windows show
    the new paths with the same entries."""
    path, name = MOVED
    code, answer = rec.probe("fs-change", "rename", path, name)
    print("fs-change rename", path, name, "->", probe.parse_change_answer(answer)[:2])
    if code != 0:
        failures.append("renaming %s answered %r" % (path, answer))
        return
    parent, old = path.rsplit("\\", 1)
    models[parent][name] = models[parent].pop(old)
    shown = [path, path + "\\" + DEEP]
    for before in shown:
        models[parent + "\\" + name + before[len(path):]] = models.pop(before)
    windows = rec.window_records()
    rec.screenshot("directory-moved")
    for before in shown:
        after = parent + "\\" + name + before[len(path):]
        fault = "no window records came" if windows is None else (
            windows_on(windows, before) and "a window still shows " + before or
            listing_fault(windows, after, models[after]))
        if fault:
            failures.append("right after the rename of %s: %s" % (path, fault))
            return


def instance_of_title(window):
    number = re.match(r"\[(\d+)\]", window["title"][0])
    return number.group(1) if number else None


def second_run(shell, args, folder, drive, failures):
    rec = Rec(shell, args, folder, SECOND_RUN, {})
    if not rec.wait_for("ready"):
        failures.append("velwin_rec never became ready: %s" % rec.lines())
        return
    handed = [line for line in rec.lines() if line.startswith("window 1 path=" + GONE + " ")]
    if len(handed) != 1:
        failures.append("the saved window on %s was not handed to the opener: %s" % (GONE, rec.lines()))
    models = {"T:": host_model(drive),
              "T:\\A.ZIP:": model_after_first_run("T:\\A.ZIP:", source_model(drive, ZIP_BEFORE)),
              "T:\\F.VEL:": model_after_first_run("T:\\F.VEL:", source_model(drive, IMAGE_BEFORE)),
              "T:\\F.VEL:\\NEWDIR": {}, MOVED[0]: source_model(drive, {"INNER.TXT": INNER_SOURCE, DEEP: None}),
              MOVED[0] + "\\" + DEEP: {}}

    def restored_fault(windows):
        for path in SECOND_RUN[1:]:
            fault = listing_fault(windows, path, models[path], packed_unknown=path.endswith(".ZIP:"))
            if fault:
                return fault
        if windows_on(windows, GONE):
            return "a window shows %s, which does not exist" % GONE
        return None
    windows, fault = rec.wait_for_state(restored_fault, "the restored windows")
    rec.screenshot("restored")
    if fault:
        failures.append(fault)
    elif len(file_windows(windows)) != len(SECOND_RUN) - 1:
        failures.append("windows besides the restored ones: %s" % [w["title"] for w in windows])
    elif os.path.exists(os.path.join(drive, "GONE.ZIP")):
        failures.append("the restore made %s" % GONE)
    else:
        check_directory_moved(rec, models, failures)
    if not failures:
        check_vanishing(rec, drive, models, failures)
    if not failures:
        probe.wait_for_write_back(drive, [(probe.image_names, IMAGE_AFTER_SECOND_RUN)], failures, WAIT_SECONDS)
    end(rec, failures)
    if os.path.exists(os.path.join(drive, "GONE.ZIP")):
        failures.append("a file GONE.ZIP was made")


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "file-window-changes"))
    drive = probe.make_drive(folder)
    # No open archive is deleted in this check.
    os.remove(os.path.join(drive, "C.ZIP"))
    probe.host(["mmd", "-i", os.path.join(drive, "F.VEL"), "::DIR/" + DEEP])
    browsed = {name: probe.sha256(os.path.join(drive, name)) for name in BROWSED}
    failures = []
    with private_display.start() as display:
        os.environ["DISPLAY"] = display
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = probe.link_drive(shell, drive)
        try:
            runs = [(first_run, "first-run"), (second_run, "second-run")]
            for run, name in runs:
                run_folder = os.path.join(folder, name)
                os.makedirs(run_folder)
                run(shell, args, run_folder, drive, failures)
                if failures:
                    break
                if run is first_run:
                    check_containers_after(drive, browsed, failures)
                else:
                    check_image(drive, IMAGE_AFTER_SECOND_RUN, failures)
        finally:
            shell.close()
            os.unlink(link)
    return start.report(CHECK, failures, "directory windows follow the changes of the drive and its containers")


if __name__ == "__main__":
    sys.exit(main())
