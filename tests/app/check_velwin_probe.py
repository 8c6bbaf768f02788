#!/usr/bin/env python3
"""velwin_rec's probe in the shell-desktop prefix, on a scratch folder that
is drive T: (linked before the prefix's wineserver starts, so the drive is
watched). The folder holds files of several sizes (one sparse 5 GB file), a
subdirectory, A.ZIP made by Info-ZIP zip (deflated, stored and encrypted
members, directories) and F.VEL, a FAT12 disk image made by mkfs.fat and
mcopy; B.ZIP and G.VEL are their copies that are only browsed, C.ZIP one
that is deleted while open. The configuration restores directory windows
on the drive and the containers.

- The probe's window records are well formed, and they list exactly the
  program windows that the system lists from outside, with their titles,
  rectangles and whether they show.
- Changes made through the file-system layer inside the program (make a
  directory, write, rename, delete) answer "ok", or the error of a change
  that cannot be made; the listing of the changed directory, watched as a
  window watches it, hears of each change made (and of none refused) and
  lists the directory as it is then; on T: the host sees each change at
  once; after the
  program ends `unzip -t` passes on A.ZIP and `unzip -Z1` lists exactly
  what the changes leave, the written member holds the text written and
  the encrypted one still opens with its password; `fsck.fat -n` finds
  F.VEL clean and `mdir` lists what the changes leave.
- The containers only browsed (opened by a change that failed, and by the
  restored windows) keep their sha256.

Files, answers and transcripts stay in the build folder
(test-scratch/velwin-probe/)."""

import contextlib
import hashlib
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
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["Xvfb", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir", "mtype", "fsck.fat"]
LETTER = "t"
REC_CLASS, REC_TITLE = "VEL_MAIN_rec", "Velmora rec"
PROGRAM_WINDOW_CLASS = "VEL_CHILD"
WM_SYSCOMMAND, SC_CLOSE = "0x112", "0xF060"
SPARSE_BYTES = 5 * 1024 ** 3
PASSWORD = "velwin"
PROBE_TEXT = "written by the probe\r\n"
# A change that opens its container and then fails must leave it as it was.
MISSING_ENTRY_ERROR = r"error 12001"
TAKEN_NAME_ERROR = r"error 11018"

# The saved windows the start restores: the drive, the containers changed
# and the ones only browsed.
RESTORED_PATHS = ["T:", "T:\\A.ZIP:", "T:\\F.VEL:", "T:\\B.ZIP:", "T:\\G.VEL:"]

# (change, path, argument, answer pattern)
CHANGES = [
    ("mkdir", "T:\\NEWDIR", "", "ok"),
    ("rename", "T:\\NEWDIR", "MADEDIR", "ok"),
    ("write", "T:\\PROBE.TXT", PROBE_TEXT, "ok"),
    ("rename", "T:\\MIDDLE.BIN", "RENAMED.BIN", "ok"),
    ("delete", "T:\\EMPTY.DAT", "", "ok"),
    ("rename", "T:\\README.TXT", "SUB", TAKEN_NAME_ERROR),
    ("write", "T:\\A.ZIP:\\PROBE.TXT", PROBE_TEXT, "ok"),
    ("mkdir", "T:\\A.ZIP:\\NEWDIR", "", "ok"),
    ("rename", "T:\\A.ZIP:\\DEFLATE.TXT", "DEFLATED.TXT", "ok"),
    ("delete", "T:\\A.ZIP:\\STORED.BIN", "", "ok"),
    ("rename", "T:\\A.ZIP:\\DOCS", "PAPERS", "ok"),
    ("write", "T:\\F.VEL:\\PROBE.TXT", PROBE_TEXT, "ok"),
    ("mkdir", "T:\\F.VEL:\\NEWDIR", "", "ok"),
    ("rename", "T:\\F.VEL:\\DISK.TXT", "DISK2.TXT", "ok"),
    ("delete", "T:\\F.VEL:\\EMPTYDIR", "", "ok"),
    ("rename", "T:\\F.VEL:\\DIR", "FOLDER", "ok"),
    ("delete", "T:\\B.ZIP:\\MISSING.TXT", "", MISSING_ENTRY_ERROR),
    ("delete", "T:\\G.VEL:\\MISSING.TXT", "", MISSING_ENTRY_ERROR),
    # An archive whose file system is open goes: the open archive lets go.
    ("delete", "T:\\C.ZIP:\\MISSING.TXT", "", MISSING_ENTRY_ERROR),
    ("delete", "T:\\C.ZIP", "", "ok"),
]

# The top level of each container before the changes.
ZIP_BEFORE = ["DEFLATE.TXT", "DOCS", "SECRET.TXT", "STORED.BIN"]
IMAGE_BEFORE = ["DIR", "DISK.TXT", "EMPTYDIR"]
CONTAINERS_BEFORE = {"T:\\A.ZIP:": ZIP_BEFORE, "T:\\B.ZIP:": ZIP_BEFORE, "T:\\C.ZIP:": ZIP_BEFORE,
                     "T:\\F.VEL:": IMAGE_BEFORE, "T:\\G.VEL:": IMAGE_BEFORE}
# What the host sees on T: once the changes are made.
DRIVE_AFTER = ["A.ZIP", "B.ZIP", "BIG.BIN", "F.VEL", "G.VEL", "MADEDIR", "PROBE.TXT", "README.TXT", "RENAMED.BIN",
               "SUB"]
ZIP_AFTER = ["DEFLATED.TXT", "NEWDIR/", "PAPERS/", "PAPERS/INNER.TXT", "PROBE.TXT", "SECRET.TXT"]
IMAGE_AFTER = ["DISK2.TXT", "FOLDER", "NEWDIR", "PROBE.TXT"]


def host(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit("check_velwin_probe: %s failed: %s%s" % (" ".join(command), result.stdout, result.stderr))
    return result.stdout


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_drive(folder):
    """The folder that becomes T:, with the containers made by their tools
    from sources beside it."""
    drive = os.path.join(folder, "drive")
    os.makedirs(os.path.join(drive, "SUB"))
    write(os.path.join(drive, "README.TXT"), b"Velwin probe drive\r\n")
    write(os.path.join(drive, "EMPTY.DAT"), b"")
    write(os.path.join(drive, "MIDDLE.BIN"), bytes(range(256)) * 400)
    write(os.path.join(drive, "SUB", "NOTE.TXT"), b"below\r\n")
    with open(os.path.join(drive, "BIG.BIN"), "wb") as f:
        f.truncate(SPARSE_BYTES)

    sources = os.path.join(folder, "zip-sources")
    os.makedirs(os.path.join(sources, "DOCS"))
    write(os.path.join(sources, "DEFLATE.TXT"), b"deflate me " * 500)
    write(os.path.join(sources, "STORED.BIN"), bytes(range(256)) * 8)
    write(os.path.join(sources, "SECRET.TXT"), b"secret text " * 50)
    write(os.path.join(sources, "DOCS", "INNER.TXT"), b"inner\r\n")
    archive = os.path.join(drive, "A.ZIP")
    host(["zip", "-q", "-r", archive, "DEFLATE.TXT", "DOCS"], cwd=sources)
    host(["zip", "-q", "-0", archive, "STORED.BIN"], cwd=sources)
    host(["zip", "-q", "-P", PASSWORD, archive, "SECRET.TXT"], cwd=sources)
    shutil.copy(archive, os.path.join(drive, "B.ZIP"))
    shutil.copy(archive, os.path.join(drive, "C.ZIP"))

    image = os.path.join(drive, "F.VEL")
    host(["mkfs.fat", "-C", image, "1440"])
    write(os.path.join(sources, "DISK.TXT"), b"on the disk\r\n")
    host(["mcopy", "-i", image, os.path.join(sources, "DISK.TXT"), "::DISK.TXT"])
    host(["mmd", "-i", image, "::DIR", "::EMPTYDIR"])
    host(["mcopy", "-i", image, os.path.join(sources, "DOCS", "INNER.TXT"), "::DIR/INNER.TXT"])
    shutil.copy(image, os.path.join(drive, "G.VEL"))
    return drive


def saved_window(path, **keys):
    """A saved directory window's section keys."""
    return dict(start.SAVED_OPTIONS, Type="1", Path=path, **keys)


def restored_sections():
    return "".join(start.section("Window %d" % (n + 1), saved_window(path))
                   for n, path in enumerate(RESTORED_PATHS))


class Rec:
    """velwin_rec in a folder of its own on the shell desktop, its
    transcript and the probe. The configuration is make run's with the
    sections added (by default the saved windows to restore)."""

    def __init__(self, shell, args, folder, sections=None, env=None, with_library=False):
        self.shell, self.args, self.folder = shell, args, folder
        home = os.path.join(folder, "rec")
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        if with_library:
            # VELWIN32.DLL beside it: the program binds the shell-hook library.
            winerun.copy_velwin(args, start.REC, self.program)
        else:
            shutil.copy(winerun.built_program(args, start.REC), self.program)
        config = start.run_config_without_saved_windows(args.source_dir)
        self.config = start.with_sections(config, restored_sections() if sections is None else sections)
        with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
            f.write(self.config)
        self.transcript = os.path.join(folder, "transcript.txt")
        self.process = shell.start(self.program, name="rec", env=dict(
            env or {}, VELWIN_REC_TRANSCRIPT=winerun.windows_path(args.build_dir, self.transcript)))
        self.answers = 0

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.process, word, seconds)

    def probe(self, *arguments):
        """The probe's exit code and output."""
        return self.shell.probe_output(*arguments, timeout=start.SETTLE_SECONDS * 2)

    def window_answer(self):
        """The text of the probe's window records, or None when no answer
        came."""
        self.answers += 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.probe("windows", winerun.windows_path(self.args.build_dir, answer), str(start.SETTLE_SECONDS))
        if code != 0 or not os.path.exists(answer):
            return None
        with open(answer, encoding="latin-1", newline="") as f:
            return f.read()

    def window_records(self):
        """The probe's records, or None when no answer came. Other checks'
        recorders borrow it: it asks for the answer through this class."""
        text = Rec.window_answer(self)
        return None if text is None else parse_records(text)

    def end(self):
        """Ended as Close in its main icon's system menu ends it: the
        file-system layer lets the containers go on the way out."""
        self.shell.probe("post", REC_CLASS, REC_TITLE, WM_SYSCOMMAND, "0", SC_CLOSE)
        return start.wait_exit(self.process) is not None and self.wait_for("ended", 5)


def parse_records(text, repeated=()):
    """Window records: a dict per window of its lines' fields by key (keys
    that repeat, like pane, text and row, and those named in repeated, hold
    a list); None when malformed."""
    windows, current = [], None
    for line in text.split("\n")[:-1]:
        fields = line.split("\t")
        key, values = fields[0], fields[1:]
        if key == "window":
            if current is not None:
                return None
            current = {"window": values, "pane": [], "text": [], "row": [], "status": [], "control": [],
                       "item": [], "menu": [], "node": []}
            current.update({key: [] for key in repeated})
        elif current is None:
            return None
        elif key == "end":
            if values != current["window"]:
                return None
            windows.append(current)
            current = None
        elif key in ("pane", "text", "row", "status", "control", "item", "menu", "node") + tuple(repeated):
            current[key].append(values)
        else:
            current[key] = values
    if current is not None or not text.endswith("\n") and text:
        return None
    return windows


def record_faults(windows):
    faults = []
    serials = [w["window"][0] for w in windows]
    if len(set(serials)) != len(serials):
        faults.append("serial ids repeat: %s" % serials)
    for w in windows:
        if not re.fullmatch(r"\d+", w["window"][0]) or len(w.get("title", [])) != 1 or not w["title"][0]:
            faults.append("a window without serial id or title: %s" % w)
        if len(w.get("rect", [])) != 4 or not all(re.fullmatch(r"-?\d+", v) for v in w["rect"]):
            faults.append("a window without its rectangle: %s" % w)
        if any(len(t) != 9 for t in w["text"]):
            faults.append("a text record without its nine fields: %s" % w["text"])
    return faults


def outside_windows(rec):
    """The program's windows as the system lists them: (title, rectangle,
    shown)."""
    code, out = rec.probe("list", PROGRAM_WINDOW_CLASS)
    if code != 0:
        raise SystemExit("check_velwin_probe: the probe could not list the windows: %s" % out)
    return sorted(tuple(line.split("\t")) for line in out.splitlines() if line)


def check_restored(rec, failures):
    """The configuration's saved windows reached the file-window opener."""
    handed = [line.split(" ")[2] for line in rec.lines() if line.startswith("window 1 path=")]
    wanted = ["path=" + path for path in RESTORED_PATHS]
    if sorted(handed) != sorted(wanted):
        failures.append("the saved windows handed on were %s, not %s" % (handed, wanted))


def check_windows(rec, failures):
    windows = rec.window_records()
    if windows is None:
        failures.append("the probe gave no well-formed window records")
        return
    failures.extend(record_faults(windows))
    inside = sorted((w["title"][0],) + tuple(w["rect"]) + tuple(w["shown"]) for w in windows
                    if "title" in w and "rect" in w and "shown" in w)
    outside = outside_windows(rec)
    print("windows:", inside)
    if inside != outside:
        failures.append("the records list the windows %s, the system shows %s" % (inside, outside))


def parse_change_answer(text):
    """The outcome, the events and the names listed afterwards."""
    lines = text.replace("\r\n", "\n").split("\n")
    events = [line.split("\t", 1)[1] for line in lines if line.startswith("event\t")]
    listed = [line.split("\t")[1:] for line in lines if line.split("\t")[0] == "listed"]
    return lines[0], events, listed[0] if len(listed) == 1 else None


def announced(change, name, argument, events):
    """Whether the listing's events tell a window of the change: a rename
    of a file as the old entry going and the new one coming, of a
    directory as one rename event."""
    if change in ("mkdir", "write"):
        return "added " + name in events
    if change == "delete":
        return "removed " + name in events
    return ("removed " + name in events and "added " + argument in events) or any(
        e.startswith("renamed ") and e.endswith("\\" + argument) for e in events)


def apply_to_model(model, change, name, argument):
    if change in ("mkdir", "write"):
        model.add(name)
    elif change == "delete":
        model.discard(name)
    else:
        model.discard(name)
        model.add(argument)


def check_changes(rec, drive, failures):
    """Each change answers as wanted; the listing of its directory hears of
    a change that was made, and of nothing else, and lists what the
    directory holds then (on T: what the host sees)."""
    models = {directory: set(names) for directory, names in CONTAINERS_BEFORE.items()}
    models["T:"] = set(os.listdir(drive))
    for change, path, argument, wanted in CHANGES:
        code, answer = rec.probe("fs-change", change, path, *([argument] if argument else []))
        outcome, events, listed = parse_change_answer(answer)
        print("fs-change", change, path, "->", outcome, events, listed)
        if not re.fullmatch(wanted, outcome) or (code == 0) != (wanted == "ok"):
            failures.append("%s %s answered %r (exit %d), not %s" % (change, path, outcome, code, wanted))
            continue
        directory, name = path.rsplit("\\", 1)
        if outcome != "ok":
            if events:
                failures.append("%s %s failed, yet the listing heard %s" % (change, path, events))
            continue
        if not announced(change, name, argument, events):
            failures.append("%s %s: the listing heard %s" % (change, path, events))
        apply_to_model(models[directory], change, name, argument)
        if directory == "T:" and sorted(models["T:"]) != sorted(os.listdir(drive)):
            failures.append("after %s %s the host sees %s" % (change, path, sorted(os.listdir(drive))))
        if listed is None or sorted(listed) != sorted(models[directory]):
            failures.append("after %s %s the listing holds %s, not %s" % (change, path, listed,
                                                                          sorted(models[directory])))
    listed = sorted(os.listdir(drive))
    if listed != DRIVE_AFTER:
        failures.append("T: holds %s after the changes, not %s" % (listed, DRIVE_AFTER))
    written = os.path.join(drive, "PROBE.TXT")
    if os.path.exists(written) and open(written, "rb").read() != PROBE_TEXT.encode("latin-1"):
        failures.append("T:\\PROBE.TXT does not hold the text written")


def archive_names(drive):
    """What unzip lists in A.ZIP, or None when it cannot read it."""
    listed = subprocess.run(["unzip", "-Z1", os.path.join(drive, "A.ZIP")], capture_output=True, text=True)
    return sorted(listed.stdout.split()) if listed.returncode == 0 else None


def image_names(drive):
    """What mdir lists in the root of F.VEL, or None when it cannot read
    it."""
    listed = subprocess.run(["mdir", "-b", "-i", os.path.join(drive, "F.VEL"), "::"], capture_output=True, text=True)
    return sorted(name.rstrip("/").split("/")[-1] for name in listed.stdout.split()) if listed.returncode == 0 else None


def wait_for_write_back(drive, wanted, failures, seconds):
    """Waits until the host reads the changes in the containers: the
    program writes a changed container back a moment after the change,
    and an end asked for while a write-back runs may be refused until it
    is done."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if all(names(drive) == listed for names, listed in wanted):
            return
        time.sleep(0.2)
    failures.append("the containers were not written back: %s" % [names(drive) for names, _ in wanted])


def check_archive(drive, failures):
    archive = os.path.join(drive, "A.ZIP")
    test = subprocess.run(["unzip", "-t", "-P", PASSWORD, archive], capture_output=True, text=True)
    if test.returncode != 0:
        failures.append("unzip -t finds A.ZIP damaged: %s" % test.stdout)
    names = sorted(host(["unzip", "-Z1", archive]).split())
    if names != ZIP_AFTER:
        failures.append("A.ZIP lists %s, not %s" % (names, ZIP_AFTER))
    member = subprocess.run(["unzip", "-p", archive, "PROBE.TXT"], capture_output=True)
    if member.stdout != PROBE_TEXT.encode("latin-1"):
        failures.append("A.ZIP:\\PROBE.TXT holds %r" % member.stdout)


def check_image(drive, failures):
    image = os.path.join(drive, "F.VEL")
    fsck = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    if fsck.returncode != 0:
        failures.append("fsck.fat -n finds F.VEL faulty: %s" % fsck.stdout)
    names = sorted(host(["mdir", "-b", "-i", image, "::"]).split())
    names = [name.rstrip("/").split("/")[-1] for name in names]
    if names != IMAGE_AFTER:
        failures.append("F.VEL lists %s, not %s" % (names, IMAGE_AFTER))
    text = subprocess.run(["mtype", "-i", image, "::PROBE.TXT"], capture_output=True).stdout
    if text != PROBE_TEXT.encode("latin-1"):
        failures.append("F.VEL:\\PROBE.TXT holds %r" % text)


def link_drive(shell, drive, letter=LETTER):
    """The drive (T:) links to the folder before the prefix's wineserver
    starts: only a drive there at its start is watched."""
    subprocess.run([winerun.WINESERVER, "-k"], env=shell.env, stderr=subprocess.DEVNULL, check=False)
    subprocess.run([winerun.WINESERVER, "-w"], env=shell.env, check=False)
    link = os.path.join(shell.prefix, "dosdevices", letter + ":")
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(drive, link)
    return link


@contextlib.contextmanager
def shell_with_drive(args, folder, display, drive):
    """A velwin_rec shell prefix on the display with drive T: linked to
    drive; the shell closes and the link goes when the block ends."""
    shell = start.Shell(args, folder)
    shell.env["DISPLAY"] = display
    link = None
    try:
        link = link_drive(shell, drive)
        yield shell
    finally:
        shell.close()
        if link:
            os.unlink(link)


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_probe", *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "velwin-probe"))
    drive = make_drive(folder)
    browsed = {name: sha256(os.path.join(drive, name)) for name in ("B.ZIP", "G.VEL")}
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = link_drive(shell, drive)
        try:
            rec = Rec(shell, args, folder)
            if not rec.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % rec.lines())
            else:
                check_restored(rec, failures)
                check_windows(rec, failures)
                check_changes(rec, drive, failures)
                wait_for_write_back(drive, [(archive_names, ZIP_AFTER), (image_names, IMAGE_AFTER)], failures,
                                    start.SETTLE_SECONDS)
                if not rec.end():
                    failures.append("velwin_rec did not end on Close: %s" % rec.lines()[-3:])
                failures.extend("velwin_rec could not answer: " + line for line in rec.lines()
                                if line.startswith("probe-failure"))
        finally:
            shell.close()
            os.unlink(link)
    check_archive(drive, failures)
    check_image(drive, failures)
    for name, digest in browsed.items():
        if sha256(os.path.join(drive, name)) != digest:
            failures.append("%s was only browsed, yet it changed" % name)
    return start.report("check_velwin_probe", failures,
                        "the probe lists the windows and its changes land in the drive and containers")


if __name__ == "__main__":
    sys.exit(main())
