#!/usr/bin/env python3
"""The delete dialog and its progress window in velwin_rec, in the
shell-desktop prefix on a private display; drive T: a host folder. Each run
is a Delete command the probe starts as the command runner would; the
buttons are clicked with xdotool, the recycle-bin box is ticked by its
accelerator Alt+E.
Quick start is off, so each progress window waits for its start button,
and the large-delete thresholds are at their highest.

- T:\\KEEP: Cancel in the waiting progress window asks whether to stop;
  Yes ends the run before any file goes and brings the dialog back with
  its settings; Cancel then closes it.
- T:\\MANY (thousands of files): started, paused (the button then reads
  Continue and the files left stay while it waits), continued: every file
  and the directory go, and the finished run closes the dialog.
- T:\\BIN with "Use recycle bin" ticked: the files and their
  .trashinfo are in $XDG_DATA_HOME/Trash.
- T:\\F.VEL:\\DIR (a FAT12 image) with the bin ticked: the question about
  containers comes first; after Yes the directory goes and `fsck.fat -n`
  finds the image clean.
Root screenshots of each step stay in the build folder
(test-scratch/delete-dialog/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))
sys.path.insert(0, os.path.join(HERE, "..", "menus"))
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "delete_dialog_check"
TOOLS = ["Xvfb", "xdotool", "import", "mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat"]
DELETE = "4"
MODE_DIRECTORY = "-1"
TITLE = "Delete"
BOX_TITLE = "Velmora"
# The dialog's controls, and the progress window's.
SOURCE_ID, USE_BIN_ID, START_ID, CANCEL_ID = "1", "8", "9", "0"
MAIN_BUTTON_ID = "1"
# Labels as the records show them (the accelerator mark reads '?').
START_LABEL, PAUSE_LABEL, CONTINUE_LABEL = "Delete", "Pause", "Continue"
YES = "Yes"
# The Delete command's options: only protected files are asked about.
DELETE_OPTIONS = {"!Attribute": "Yes", "!Fragen": "No", "!Muster": "No", "!NoSubDirs": "No", "!NurInhalt": "No",
                  "!UseBin": "No", "!Verzeichnisse": "No", "Icon": "9005", "Kind": DELETE, "Name": "&Delete"}
QUICK_START_AND_MINIMIZE = 0x4 | 0x8
HIGHEST_THRESHOLD = 100000
MANY_FILES = 3000


def settings_for_check(config):
    """make run's configuration with quick start and minimised progress
    windows off, the large-delete thresholds at their highest and the Delete
    command's options of the check."""
    def numbers(match):
        words = match.group(1).split()
        words[0] = str(int(words[0]) & ~QUICK_START_AND_MINIMIZE)
        words[1:4] = [str(HIGHEST_THRESHOLD)] * 3
        return "[General]\r\nFlags=" + " ".join(words)
    config = re.sub(r"\[General\]\r\nFlags=([^\r\n]*)", numbers, config)
    blocks = [b for b in config.split("\r\n\r\n") if b.strip() and not b.startswith("[Command 4]")]
    return start.with_sections("\r\n\r\n".join(blocks) + "\r\n\r\n", start.section("Command 4", DELETE_OPTIONS))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def host(command):
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    return result.returncode, result.stdout + result.stderr


def make_drive(folder):
    drive = os.path.join(folder, "ddrive")
    for name in ("KEEP/k.txt", "BIN/a.txt", "BIN/b.txt"):
        write(os.path.join(drive, name), "file " + name + "\n")
    many = os.path.join(drive, "MANY")
    os.makedirs(many)
    for index in range(MANY_FILES):
        with open(os.path.join(many, "f%05d.txt" % index), "w") as f:
            f.write("x")
    image = os.path.join(drive, "F.VEL")
    host(["mkfs.fat", "-C", "-F", "12", image, "1440"])
    note = os.path.join(folder, "X.TXT")
    write(note, "x\n")
    host(["mmd", "-i", image, "::DIR", "::DIR/SUB", "::OTHER"])
    for target in ("::DIR/X.TXT", "::DIR/SUB/Y.TXT", "::OTHER/Z.TXT"):
        host(["mcopy", "-i", image, note, target])
    return drive


def label(control):
    return control[6].replace("?", "") if len(control) > 6 else ""


class Window:
    def __init__(self, record):
        self.title = record["title"][0]
        self.controls = {c[0]: c for c in record["control"]}

    def rect(self, control_id):
        return tuple(int(v) for v in self.controls[control_id][1:5])

    def checked(self, control_id):
        return "checked" in self.controls[control_id][5].split(",")

    def is_dialog(self):
        return self.title == TITLE and START_ID in self.controls

    def is_progress(self):
        return self.title.endswith(TITLE) and set(self.controls) == {CANCEL_ID, MAIN_BUTTON_ID}

    def is_box(self):
        return self.title == BOX_TITLE and bool(self.controls)


class Session(fwi.Session):
    """velwin_rec with no window restored and the check's settings."""

    def __init__(self, shell, args, folder, display, env):
        probe_check.Rec.__init__(self, shell, args, folder, "", env)
        self.display = display
        self.shots = 0
        self.last_click = 0

    def windows(self):
        records = self.window_records()
        return None if records is None else [Window(r) for r in records if r.get("control")]

    def wait(self, what, test):
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            found = self.windows()
            if found is not None:
                last = found
                chosen = [w for w in found if test(w)]
                if chosen:
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return chosen[0]
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never came; the windows: %s" % (what, [(w.title, w.controls) for w in last or []]))

    def wait_none(self, what, test):
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            found = self.windows()
            if found is not None and not any(test(w) for w in found):
                self.screenshot(re.sub(r"\W+", "-", what))
                return
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never came" % what)

    def press(self, window, control_id):
        self.click(oc.centre(window.rect(control_id)))

    def open_dialog(self, path, what):
        code, out = self.probe("command", DELETE, path, MODE_DIRECTORY, str(start.SETTLE_SECONDS))
        if code != 0:
            raise fwi.Failed("the probe's Delete on %s failed: %s" % (path, out))
        return self.wait(what, lambda w: w.is_dialog() and label(w.controls[SOURCE_ID]) == path)

    def tick_bin(self, dialog, what):
        """Alt+E, the accelerator of "Use recycle bin", typed into the
        dialog the runner has just opened."""
        self.xdo("key", "--clearmodifiers", "alt+e")
        return self.wait(what, lambda w: w.is_dialog() and w.checked(USE_BIN_ID))

    def start_run(self, dialog, what):
        """Start in the dialog; the progress window waiting for its start."""
        self.press(dialog, START_ID)
        return self.wait(what, lambda w: w.is_progress() and label(w.controls[MAIN_BUTTON_ID]) == START_LABEL)

    def answer_box(self, what, button_label):
        box = self.wait(what, Window.is_box)
        chosen = [i for i, c in box.controls.items() if label(c) == button_label]
        if not chosen:
            raise fwi.Failed("%s: no button %s in %s" % (what, button_label, box.controls))
        self.press(box, chosen[0])


def check_cancel(session, drive, failures):
    dialog = session.open_dialog("T:\\KEEP", "the dialog on KEEP")
    progress = session.start_run(dialog, "KEEP's progress window waits")
    session.press(progress, CANCEL_ID)
    session.answer_box("the stop question", YES)
    dialog = session.wait("the dialog back after the stop", lambda w: w.is_dialog() and "T:\\KEEP" == label(
        w.controls[SOURCE_ID]))
    if not os.path.isfile(os.path.join(drive, "KEEP", "k.txt")):
        failures.append("the stopped run deleted KEEP\\k.txt")
    if dialog.checked(USE_BIN_ID):
        failures.append("the dialog came back with other settings")
    session.press(dialog, CANCEL_ID)
    session.wait_none("the dialog closed by Cancel", Window.is_dialog)


def check_pause(session, drive, failures):
    many = os.path.join(drive, "MANY")
    dialog = session.open_dialog("T:\\MANY", "the dialog on MANY")
    progress = session.start_run(dialog, "MANY's progress window waits")
    session.press(progress, MAIN_BUTTON_ID)
    session.press(progress, MAIN_BUTTON_ID)
    session.wait("the paused progress window",
                 lambda w: w.is_progress() and label(w.controls[MAIN_BUTTON_ID]) == CONTINUE_LABEL)
    left = len(os.listdir(many)) if os.path.isdir(many) else 0
    if not 0 < left < MANY_FILES:
        failures.append("paused with %d of %d files left" % (left, MANY_FILES))
    # Still paused: the files left stay.
    session.wait("the progress window still paused",
                 lambda w: w.is_progress() and label(w.controls[MAIN_BUTTON_ID]) == CONTINUE_LABEL)
    if os.path.isdir(many) and len(os.listdir(many)) != left:
        failures.append("files went while the run was paused")
    session.press(progress, MAIN_BUTTON_ID)
    session.wait_none("the finished run closed its windows", lambda w: w.is_dialog() or w.is_progress())
    if os.path.exists(many):
        failures.append("MANY is still there after the run: %d entries" % len(os.listdir(many)))


def check_recycle_bin(session, drive, data_home, failures):
    dialog = session.open_dialog("T:\\BIN", "the dialog on BIN")
    dialog = session.tick_bin(dialog, "the bin ticked")
    progress = session.start_run(dialog, "BIN's progress window waits")
    session.press(progress, MAIN_BUTTON_ID)
    session.wait_none("the bin run closed its windows", lambda w: w.is_dialog() or w.is_progress())
    if os.path.exists(os.path.join(drive, "BIN")):
        failures.append("BIN is still there")
    trash = os.path.join(data_home, "Trash")
    for name in ("a.txt", "b.txt"):
        if not os.path.isfile(os.path.join(trash, "files", name)):
            failures.append("trash: %s missing" % name)
        info = os.path.join(trash, "info", name + ".trashinfo")
        if not os.path.isfile(info) or "[Trash Info]" not in open(info).read():
            failures.append("trash: %s.trashinfo missing or malformed" % name)


def check_image(session, drive, failures):
    image = os.path.join(drive, "F.VEL")
    dialog = session.open_dialog("T:\\F.VEL:\\DIR", "the dialog on F.VEL's DIR")
    dialog = session.tick_bin(dialog, "the bin ticked for the image")
    session.press(dialog, START_ID)
    session.answer_box("the question about containers", "OK")
    progress = session.wait("F.VEL's progress window waits",
                            lambda w: w.is_progress() and label(w.controls[MAIN_BUTTON_ID]) == START_LABEL)
    session.press(progress, MAIN_BUTTON_ID)
    session.wait_none("the image run closed its windows", lambda w: w.is_dialog() or w.is_progress())
    session.end()
    session.process.wait(timeout=start.SETTLE_SECONDS)
    code, output = host(["fsck.fat", "-n", image])
    if code != 0:
        failures.append("fsck.fat finds the image damaged: %s" % output)
    code, output = host(["mdir", "-i", image, "-b", "::"])
    if code != 0 or "DIR" in output.replace("OTHER", "") or "OTHER" not in output:
        failures.append("the image's root should hold OTHER only: %s" % output)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "delete-dialog"))
    drive = make_drive(folder)
    data_home = os.path.join(folder, "xdg-data")
    os.makedirs(data_home)
    failures = []
    plain_config = start.run_config_without_saved_windows
    start.run_config_without_saved_windows = lambda source_dir: settings_for_check(plain_config(source_dir))
    try:
        with private_display.start() as display, probe_check.shell_with_drive(args, folder, display, drive) as shell:
            session = Session(shell, args, folder, display, {"XDG_DATA_HOME": data_home})
            try:
                if not session.wait_for("ready"):
                    raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
                check_cancel(session, drive, failures)
                check_pause(session, drive, failures)
                check_recycle_bin(session, drive, data_home, failures)
                check_image(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if session.process.poll() is None and not session.end():
                failures.append("velwin_rec did not end on Close")
    finally:
        start.run_config_without_saved_windows = plain_config
    return start.report(CHECK, failures, "the delete dialog deletes, pauses, continues and stops under its window")


if __name__ == "__main__":
    sys.exit(main())
