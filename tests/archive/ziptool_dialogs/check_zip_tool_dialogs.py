#!/usr/bin/env python3
"""The span and join dialogs for real: velwin_rec in the shell-desktop
prefix on a private display, drive T: a host folder holding SRC.ZIP (a
stored 800 KB member and a small one), driven by xdotool and read through
the window probe's records.

- The span command on T:\\SRC.ZIP opens its dialog with the rows preset
  from the archive path and exactly one disk-size box checked; a click on
  the 360 KB box leaves it the only one.
- The first part typed as T:\\D1.VEL:\\SRC.ZIP, Create: each progress window
  waits paused until its button starts it; the prompt for the next disk is
  dragged away and the second prompt opens where the first was left; the
  span fills D1.VEL to D3.VEL and the dialog closes.
- The join command on the first part: Join, then Cancel in its progress
  window asks whether to stop; Yes ends the join with the dialog back and
  no target; a second Join, Cancel and No goes on, and the joined archive
  holds the same bytes as SRC.ZIP.
Root screenshots of each step stay in the build folder
(test-scratch/zip-tool-dialogs/). A missing tool fails the check."""

import os
import re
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

CHECK = "check_zip_tool_dialogs"
TOOLS = ["Xvfb", "xdotool", "import", "convert"]
SPAN, JOIN = "21", "22"
SOURCE, FIRST_PART, JOINED = "T:\\SRC.ZIP", "T:\\D1.VEL:\\SRC.ZIP", "T:\\J.ZIP"
SIZE_BOXES = [str(i) for i in range(3, 9)]
BOX_360K, SPAN_START, JOIN_START, GO, CANCEL, PROMPT_OK = "3", "11", "5", "1", "0", "2"
PROMPT_TITLE = "Please insert "
STOP_JOINING = "Do you want to stop joining the archive?"
YES, NO = "Yes", "No"
# The drag that moves the first disk prompt away from where it opened.
MOVE = (70, 50)
# Bit 2 of the option word (the first number of Flags): progress windows
# start at once and Cancel does not ask. The check clears it, so that they
# wait for their start button and Cancel asks first.
FLAGS = re.compile(r"(?m)^Flags=(\d+)")
QUICK_START_BIT = 4


def make_drive(folder):
    drive = os.path.join(folder, "zdrive")
    os.makedirs(os.path.join(drive, "SEL"))
    big = bytes((i * 7919 >> 5) & 0xFF for i in range(800 * 1024))
    with zipfile.ZipFile(os.path.join(drive, "SRC.ZIP"), "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("BIG.BIN", big)
        archive.writestr("SMALL.TXT", b"small member\r\n")
    return drive


class Window:
    def __init__(self, record):
        self.title = record["title"][0]
        self.rect = tuple(int(v) for v in record["rect"])
        self.shown = record.get("shown", ["0"])[0] == "1"
        self.controls = ftw.controls_of(record)
        self.texts = [t[8] for t in record["text"] if len(t) > 8]

    def text(self, control_id):
        control = self.controls.get(control_id)
        return control[6] if control and len(control) > 6 else None

    def checked(self, ids):
        return [i for i in ids if i in self.controls and "checked" in self.controls[i][5].split(",")]

    def centre(self, control_id):
        return oc.centre(tuple(int(v) for v in self.controls[control_id][1:5]))


def windows(session):
    records = session.records()
    return None if records is None else [Window(r) for r in records]


def is_span(w):
    return SPAN_START in w.controls and "8" in w.controls


def is_join(w):
    return JOIN_START in w.controls and "4" in w.controls and SPAN_START not in w.controls


def is_progress(w):
    return GO in w.controls and CANCEL in w.controls and "2" not in w.controls and not w.title.startswith(PROMPT_TITLE)


def is_prompt(w):
    return w.title.startswith(PROMPT_TITLE)


def is_box(w):
    return w.title == ftw.BOX_TITLE and bool(w.controls)


def wait(session, what, test):
    """The first window for which test holds, once one does."""
    deadline = time.time() + fwi.WAIT_SECONDS
    last = None
    while time.time() < deadline:
        found = windows(session)
        if found is not None:
            last = found
            for w in found:
                if test(w):
                    session.screenshot(what.replace(" ", "-"))
                    return w
        time.sleep(0.3)
    session.screenshot("never-" + what.replace(" ", "-"))
    raise fwi.Failed("%s never came; the windows: %s" % (what, [(w.title, sorted(w.controls)) for w in last or []]))


def wait_gone(session, what, test):
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline:
        found = windows(session)
        if found is not None and not any(test(w) for w in found):
            session.screenshot(what.replace(" ", "-"))
            return found
        time.sleep(0.3)
    session.screenshot("never-" + what.replace(" ", "-"))
    raise fwi.Failed("%s: the window stayed" % what)


def command(session, kind, path):
    code, out = session.probe("command", kind, path, "0", str(start.SETTLE_SECONDS))
    if code != 0:
        raise fwi.Failed("the probe's command %s on %s failed: %s" % (kind, path, out))


def type_into(session, window, control_id, text):
    session.click(window.centre(control_id))
    session.xdo("key", "End", "shift+Home", "BackSpace")
    session.type_text(text)


def start_progress(session, what):
    """The progress window that waits paused for its button, started."""
    progress = wait(session, what, is_progress)
    if progress.text(GO) not in ("Create", "Join"):
        raise fwi.Failed("%s did not wait for the user: its button says %r" % (what, progress.text(GO)))
    session.click(progress.centre(GO))
    return progress


def finish_run(session, what, is_dialog):
    """Starts each waiting progress window and confirms each disk prompt
    until the run's windows and its dialog are gone."""
    deadline = time.time() + 4 * fwi.WAIT_SECONDS
    while time.time() < deadline:
        found = windows(session) or []
        if not any(is_dialog(w) or is_progress(w) or is_prompt(w) for w in found):
            session.screenshot(what.replace(" ", "-"))
            return
        for w in found:
            if is_prompt(w):
                session.click(w.centre(PROMPT_OK))
            elif is_progress(w) and w.text(GO) in ("Create", "Join"):
                session.click(w.centre(GO))
        time.sleep(0.5)
    session.screenshot("never-" + what.replace(" ", "-"))
    raise fwi.Failed("%s: the run's windows stayed" % what)


def answer_box(session, wanted, button, what):
    box = wait(session, what, lambda w: is_box(w) and any(wanted in t for t in w.texts))
    for control_id, control in box.controls.items():
        if len(control) > 6 and control[6].replace("&", "") == button:
            session.click(box.centre(control_id))
            return
    raise fwi.Failed("%s: the box has no %s button: %s" % (what, button, box.controls))


def check_span(session, drive, failures):
    command(session, SPAN, SOURCE)
    dialog = wait(session, "the span dialog", is_span)
    if (dialog.text("1"), dialog.text("2")) != (SOURCE, "A:\\SRC.ZIP"):
        failures.append("the span rows were %r and %r, not preset from %s" % (dialog.text("1"), dialog.text("2"),
                                                                               SOURCE))
    if len(dialog.checked(SIZE_BOXES)) != 1:
        failures.append("the span dialog checks the disk sizes %s" % dialog.checked(SIZE_BOXES))
    session.click(dialog.centre(BOX_360K))
    dialog = wait(session, "360 KB checked", lambda w: is_span(w) and w.checked(SIZE_BOXES) == [BOX_360K])
    type_into(session, dialog, "2", FIRST_PART)
    dialog = wait(session, "the first part typed", lambda w: is_span(w) and w.text("2") == FIRST_PART)
    session.click(dialog.centre(SPAN_START))
    start_progress(session, "the first disk's progress")
    prompt = wait(session, "the first disk prompt", is_prompt)
    left, top = prompt.rect[0], prompt.rect[1]
    grip = ((prompt.rect[0] + prompt.rect[2]) // 2, top + 8)
    session.xdo("mousemove", grip[0], grip[1], "mousedown", "1", "mousemove", grip[0] + MOVE[0] // 2,
                grip[1] + MOVE[1] // 2, "mousemove", grip[0] + MOVE[0], grip[1] + MOVE[1], "mouseup", "1")
    prompt = wait(session, "the prompt moved", lambda w: is_prompt(w) and w.rect[0] != left)
    moved = prompt.rect[:2]
    session.click(prompt.centre(PROMPT_OK))
    start_progress(session, "the second disk's progress")
    second = wait(session, "the second disk prompt", is_prompt)
    if second.rect[:2] != moved:
        failures.append("the second prompt opened at %s, not where the first was left (%s)" % (second.rect[:2],
                                                                                               moved))
    session.click(second.centre(PROMPT_OK))
    start_progress(session, "the third disk's progress")
    wait_gone(session, "the span dialog closed", lambda w: is_span(w) or is_progress(w) or is_prompt(w))
    images = [os.path.exists(os.path.join(drive, "D%d.VEL" % i)) for i in (1, 2, 3)]
    if images != [True, True, True]:
        failures.append("the span left the images %s" % images)


def check_join(session, drive, failures):
    command(session, JOIN, FIRST_PART)
    dialog = wait(session, "the join dialog", is_join)
    if (dialog.text("1"), dialog.text("2")) != (FIRST_PART, "C:\\SRC.ZIP"):
        failures.append("the join rows were %r and %r" % (dialog.text("1"), dialog.text("2")))
    type_into(session, dialog, "2", JOINED)
    dialog = wait(session, "the target typed", lambda w: is_join(w) and w.text("2") == JOINED)
    joined = os.path.join(drive, "J.ZIP")
    for answer in (YES, NO):
        session.click(dialog.centre(JOIN_START))
        progress = wait(session, "the join's progress (%s)" % answer, is_progress)
        session.click(progress.centre(CANCEL))
        answer_box(session, STOP_JOINING, answer, "the question to stop (%s)" % answer)
        if answer == YES:
            dialog = wait(session, "the join dialog back", lambda w: is_join(w) and w.shown)
            if any(is_progress(w) for w in windows(session) or []):
                failures.append("the progress window stayed after Yes")
            if os.path.exists(joined):
                failures.append("a join stopped before it began left J.ZIP")
    finish_run(session, "the join went on after No", is_join)
    with open(os.path.join(drive, "SRC.ZIP"), "rb") as f:
        source = f.read()
    if not os.path.exists(joined):
        failures.append("the join after No left no J.ZIP")
    else:
        with open(joined, "rb") as f:
            if f.read() != source:
                failures.append("J.ZIP differs from SRC.ZIP")


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "zip-tool-dialogs"))
    drive = make_drive(folder)
    failures = []
    link = None
    plain_config = start.run_config_without_saved_windows

    def waiting_config(source_dir):
        config = plain_config(source_dir)
        if not FLAGS.search(config):
            raise SystemExit("%s: make run's configuration has no option word" % CHECK)
        return FLAGS.sub(lambda m: "Flags=%d" % (int(m.group(1)) & ~QUICK_START_BIT), config, count=1)

    start.run_config_without_saved_windows = waiting_config
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            session = ftw.Session(shell, args, folder, display, {})
            try:
                if not session.wait_for("ready"):
                    raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
                check_span(session, drive, failures)
                check_join(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            start.run_config_without_saved_windows = plain_config
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the span and join dialogs work through their windows")


if __name__ == "__main__":
    sys.exit(main())
