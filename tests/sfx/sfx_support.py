"""What the self-extractor checks share: making a self-extracting program
from a ZIP archive, running it under Wine through windrive on a private
display, and reading what windrive recorded. windrive finds the program's
windows by process and drives them with messages, so neither focus nor a
Wine desktop of their own is needed (starting one costs seconds a run);
the checks take turns with the window checks instead (tests/sfx)."""

import os
import shutil
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import private_display  # noqa: E402
import winerun  # noqa: E402

CAPTION = "Velmora - Self-Extracting ZIP Archive"
TARGET_EDIT = 1001
EXTRACT = 1002
CANCEL = 1003
PROGRESS = 1005
DAMAGED = "The archive is damaged."
ENCRYPTED = "The file is encrypted."
WRITE_FAILED = "Cannot write the file."
ZIP64 = "ZIP64 archives are not supported."
CANCEL_QUESTION = "Do you want to cancel extracting?"
# A ZIP stub must find its own archive well inside this.
RUN_SECONDS = 120


def need_tools(*tools):
    """A check whose tool is missing fails: it must never pass unjudged."""
    absent = [tool for tool in tools if shutil.which(tool) is None]
    if absent:
        raise SystemExit("missing tools: %s (scripts/install-deps.sh installs them)" % " ".join(absent))


VELFS = os.path.join("tools", "velfs", "velfs.exe")


def run_velfs(args, work, arguments, answers=None, program=VELFS):
    """Runs velfs (or a copy of it) with the answers (one per line) to the
    layer's questions; (exit code, standard error)."""
    options = []
    if answers is not None:
        answer_file = os.path.join(work, "answers.txt")
        with open(answer_file, "w", newline="\r\n") as f:
            f.write("\n".join(answers) + "\n")
        options = ["--answers", winerun.windows_path(args.build_dir, answer_file)]
    result = winerun.run_windows(args, program, options + arguments, timeout=300, check=False)
    return result.returncode, result.stderr.decode("cp1252", "replace")


def stub_path(args):
    return winerun.built_program(args, os.path.join("sfx", "sfxzip.exe"))


def stub_bytes(args):
    with open(stub_path(args), "rb") as f:
        return f.read()


def shift_zip(data, shift):
    """A ZIP archive's bytes with every central offset raised by shift, as
    `zip -A` does for a prefix (also for archives with data descriptors,
    which zip -A would rewrite)."""
    data = bytearray(data)
    end = data.rfind(b"PK\x05\x06")
    if end < 0:
        raise ValueError("no end record")
    count, size, recorded = struct.unpack_from("<HII", data, end + 10)
    # An archive whose recorded offsets are off by bytes in front of or
    # between its records (as unzip reports) is taken where it really is.
    central = end - size
    shift += central - recorded
    struct.pack_into("<I", data, end + 16, recorded + shift)
    position = central
    for _ in range(count):
        if data[position:position + 4] != b"PK\x01\x02":
            raise ValueError("central directory out of step")
        offset = struct.unpack_from("<I", data, position + 42)[0]
        struct.pack_into("<I", data, position + 42, offset + shift)
        n, e, c = struct.unpack_from("<HHH", data, position + 28)
        position += 46 + n + e + c
    return bytes(data)


def make_sfx(args, zip_bytes, path, with_zip_a=False):
    """Writes stub + archive to path; with_zip_a lets Info-ZIP fix the
    offsets, otherwise they are shifted here."""
    stub = stub_bytes(args)
    with open(path, "wb") as f:
        f.write(stub + (zip_bytes if with_zip_a else shift_zip(zip_bytes, len(stub))))
    if with_zip_a:
        subprocess.run(["zip", "-qA", path], check=True)
    return path


class Run:
    """What one run of a stub under windrive gave: exit code and boxes."""

    def __init__(self, exit_code, boxes, log, reads=()):
        self.exit_code = exit_code
        self.boxes = boxes  # (title, text, default id)
        self.log = log
        self.reads = list(reads)  # (control id, text) of each "read" step

    def texts(self):
        return [text for _title, text, _default in self.boxes]


def script_lines(target_windows, answers=(), extra_steps=()):
    lines = ["wait " + CAPTION]
    if target_windows is not None:
        lines.append("set %d %s" % (TARGET_EDIT, target_windows))
    lines.append("press %d" % EXTRACT)
    lines.extend(extra_steps)
    lines.extend("answer %s %s|%s" % (button, title, text.replace("\n", "\\n")) for button, title, text in answers)
    return lines


def _act_on_note(log, note, action, stop):
    """Waits for windrive to write `note` to its log, then runs action."""
    while not stop.is_set():
        try:
            with open(log, "r", encoding="latin-1") as f:
                if ("note\t%s\n" % note) in f.read():
                    action()
                    return
        except FileNotFoundError:
            pass
        time.sleep(0.05)


def _host_report(host, started):
    """How the windrive run under Wine ended: its exit code, time and output
    (Wine's own complaints included), for a run that left no usable log."""
    return "windrive exit code %s after %.1f s\nstdout:\n%s\nstderr:\n%s" % (
        host.returncode, time.monotonic() - started, host.stdout.decode("latin-1"), host.stderr.decode("latin-1"))


def _log_text(path):
    """What windrive wrote to its log; None when it wrote none."""
    try:
        with open(path, "r", encoding="latin-1") as f:
            return f.read()
    except FileNotFoundError:
        return None


def run_stub(args, display, exe, lines, work_dir, hold=False, name="run", during=None):
    """Runs exe under windrive with the script lines; the Run. during:
    (note, action): action runs on the host once the script's
    "note NOTE" step has run (the script then waits for its cue file)."""
    script = os.path.join(work_dir, name + "-script.txt")
    log = os.path.join(work_dir, name + "-log.txt")
    with open(script, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    if os.path.exists(log):
        os.remove(log)
    arguments = ["--timeout", str(RUN_SECONDS)] + (["--hold"] if hold else []) + [
        winerun.windows_path(args.build_dir, script), winerun.windows_path(args.build_dir, log),
        winerun.windows_path(args.build_dir, exe)]
    stop = threading.Event()
    watcher = None
    if during is not None:
        watcher = threading.Thread(target=_act_on_note, args=(log, during[0], during[1], stop))
        watcher.start()
    started = time.monotonic()
    try:
        host = winerun.run_windows(args, os.path.join("tests", "windrive.exe"), arguments,
                                   timeout=RUN_SECONDS + 60, check=False, env={"DISPLAY": display})
    except subprocess.TimeoutExpired as expired:
        host = subprocess.CompletedProcess(expired.cmd, "killed at its time-out", expired.output or b"",
                                           expired.stderr or b"")
        written = _log_text(log)
        raise SystemExit("windrive did not end\n%s\nlog:\n%s" % (
            _host_report(host, started), "(none written)" if written is None else written))
    finally:
        stop.set()
        if watcher is not None:
            watcher.join()
    text = _log_text(log)
    if text is None:
        raise SystemExit("windrive wrote no log %s\n%s" % (log, _host_report(host, started)))
    boxes, reads, exit_code = [], [], None
    for line in text.splitlines():
        fields = line.split("\t")
        if fields[0] == "box":
            boxes.append((fields[1], fields[2].replace("\\n", "\n"), int(fields[3])))
        elif fields[0] == "text":
            reads.append((int(fields[1]), fields[2].replace("\\n", "\n")))
        elif fields[0] == "exit":
            exit_code = int(fields[1])
    if exit_code is None:
        raise SystemExit("windrive left no exit line:\n%s\n%s" % (text, _host_report(host, started)))
    return Run(exit_code, boxes, text, reads)


def tree_files(root):
    """Relative path -> bytes of every file below root; directories as None."""
    found = {}
    for directory, dirs, files in os.walk(root):
        for d in dirs:
            found[os.path.relpath(os.path.join(directory, d), root)] = None
        for name in files:
            path = os.path.join(directory, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class Failures:
    """Collects failed rows so that a table reports every row that fails."""

    def __init__(self, check):
        self.check = check
        self.items = []

    def expect(self, condition, case, message):
        if not condition:
            self.items.append("%s: %s" % (case, message))
            sys.stderr.write("FAIL %s: %s\n" % (case, message))
        return condition

    def finish(self):
        if self.items:
            raise SystemExit("%s: %d row(s) failed" % (self.check, len(self.items)))
        print("%s: all rows passed" % self.check)


def display():
    return private_display.start()


def run_check(name, tools, parts):
    """The frame of a check: its tools, its scratch folder, one private
    display for all its parts (each called with args, display, work and
    failures), and the verdict over every row."""
    need_tools(*tools)
    args = winerun.parse_args()
    work = winerun.scratch_dir(args.build_dir, name)
    failures = Failures(name)
    with display() as shown:
        for part in parts:
            part(args, shown, work, failures)
    failures.finish()
