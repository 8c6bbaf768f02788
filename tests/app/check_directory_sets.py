#!/usr/bin/env python3
"""Named sets shared between open directory-command dialogs, by real input:
velwin_rec in the shell-desktop prefix, on a private display, edits three
Show Directory Commands at once (VELWIN_REC_DIRECTORY_EDITS), so three
directory-command dialogs stand, the last one made on top.

- velwin_rec is asked (a message posted to its set naming receiver) to
  open the set naming dialog of the directory family over the top dialog,
  as a set dialog of that family opens it, with that dialog's chosen set
  ("Default") as the name. "Keep" typed over it and Enter save the set.
  "Keep" again asks whether to replace it (Esc answers No, and the dialog
  stays); "Wide" is saved next.
- A pasted name with a tab: the field expands the tab to blanks, so the
  set is saved under a name the configuration keeps. (A control character
  cannot reach the field by typing or pasting; the dialog's refusal of one
  is tested in tests/menus.)
- In the naming dialog Shift+Tab to the set list, End to "Wide" (the last
  set) and Del delete it after the question (Enter: Yes); Esc closes the
  naming dialog, Esc then cancels the top dialog.
- In each of the other two dialogs Tab to the set list, Down three times
  and Enter: both choose the pasted name's set, the last of their lists
  (saved in another dialog, so their lists took it; "Wide", deleted in
  another dialog, has left them, or it would be the last).
- After Close the configuration file holds the sections "Directories Keep"
  and the pasted name's, no "Directories Wide" and no name with a tab
  (configparser).

- The last directory dialog left is drawn: its buttons' row shows the face
  colour and the buttons' frames in the root window (waited for, sampled).
  Only a window standing alone is sampled: in Wine's shell desktop, when
  several windows are shown one after another at one place, the X window
  of the last one is not raised above the earlier ones (a plain program
  with three captioned pop-ups shows it too), and the earlier ones,
  covered in the system's order and so never painted, show as black
  rectangles in the root screenshots, while the last window's own X
  window holds its pixels.

The root screenshots of each step stay in the build folder
(directory-sets/)."""

import configparser
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_make_run_demo as make_run_demo  # noqa: E402
import check_velwin_probe as velwin_probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_directory_sets"
CHILD_CLASS = "VEL_CHILD"
DIALOG_TITLE = "DIRECTORY COMMAND"
NAMING_TITLE = "NAMED SET"
BOX_TITLE = "VELMORA"
EDITS = 3
NAMING_RECEIVER = "VEL_PROBE_setnaming"
NAMING_REQUEST = "0x8051"  # kSetNamingRequest of tests/app/property_edits_probe.h
# The name the naming dialog opens with: the top dialog's chosen set.
OPENING_NAME = "Default"


class Rec:
    """velwin_rec in a folder of its own, saving its configuration at exit."""

    def __init__(self, shell, args, folder):
        self.shell, self.args = shell, args
        home = os.path.join(folder, "rec")
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        shutil.copy(winerun.built_program(args, start.REC), self.program)
        self.config_path = os.path.join(home, "VELWIN.INI")
        config = start.with_save_at_exit(start.run_config_without_saved_windows(args.source_dir))
        with open(self.config_path, "w", encoding="latin-1", newline="") as f:
            f.write(config)
        self.transcript = os.path.join(folder, "transcript.txt")
        self.process = shell.start(self.program, name="rec", env={
            "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, self.transcript),
            "VELWIN_REC_DIRECTORY_EDITS": str(EDITS)})

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.process, word, seconds)

    def end(self):
        self.shell.probe("post", velwin_probe.REC_CLASS, velwin_probe.REC_TITLE, velwin_probe.WM_SYSCOMMAND, "0",
                         velwin_probe.SC_CLOSE)
        return start.wait_exit(self.process) is not None


# The dialogs' face colour in the prefix's colour scheme, and their frames'.
FACE = "245,245,245"
FRAME = "0,0,0"
DRAWN_SECONDS = 20


def shown_rects(shell, title):
    """GetWindowRect of every shown program window of that (upper-cased)
    title."""
    code, listed = shell.probe_output("list", CHILD_CLASS)
    rows = [line.split("\t") for line in listed.splitlines()] if code == 0 else []
    return [tuple(int(v) for v in row[1:5]) for row in rows
            if len(row) == 6 and row[5] == "1" and row[0].upper() == title]


def colours_in(area):
    """The colours of a root-window area (left, top, right, bottom) with
    their pixel counts."""
    left, top, right, bottom = area
    xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
    out = subprocess.run(["convert", "xwd:-", "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                          "-depth", "8", "-format", "%c", "histogram:info:"], input=xwd,
                         capture_output=True).stdout.decode("latin-1")
    counts = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m:
            counts["%s,%s,%s" % m.group(2, 3, 4)] = int(m.group(1))
    return counts


def wait_drawn(area):
    """Waits until the area shows mostly the face colour with frame pixels
    in it (a window drawn, not a black rectangle); the last colours."""
    deadline = time.time() + DRAWN_SECONDS
    while True:
        counts = colours_in(area)
        total = sum(counts.values()) or 1
        if counts.get(FACE, 0) * 2 > total and counts.get(FRAME, 0) > 0:
            return True, counts
        if time.time() > deadline:
            return False, counts
        time.sleep(0.2)


# The directory dialog's labels, top to bottom, and how many of the
# window-text colour's pixels each label's rectangle must show at least.
LABELS = ["Directory", "Settings set", "Named set"]
TEXT_COLOUR = "0,0,0"
LABEL_PIXELS = 8


def label_rects(shell, args, folder, title):
    """The screen rectangles (left, top, right, bottom, past the end) of the
    label texts the shown window of that title draws at its client area's
    left margin, by text; None when the probe gave no records."""
    answer = os.path.join(folder, "dialog-records.txt")
    code, _ = shell.probe_output("windows", winerun.windows_path(args.build_dir, answer), str(start.SETTLE_SECONDS),
                                 timeout=start.SETTLE_SECONDS * 2)
    if code != 0 or not os.path.exists(answer):
        return None
    with open(answer, encoding="latin-1", newline="") as f:
        windows = velwin_probe.parse_records(f.read())
    for window in windows or []:
        if window.get("title", [""])[0].upper() != title or window.get("shown") != ["1"]:
            continue
        client = [p for p in window["pane"] if p[0] == "-1"]
        if not client:
            return None
        x0, y0 = int(client[0][1]), int(client[0][2])
        texts = [t for t in window["text"] if t[0] == "-1" and len(t) >= 9]
        # The labels start at the dialog's left margin, left of every
        # control's text (a check box's text may repeat a label's words).
        margin = min((int(t[1]) for t in texts), default=0)
        return {t[8]: (x0 + int(t[1]), y0 + int(t[2]), x0 + int(t[3]) + 1, y0 + int(t[4]) + 1)
                for t in texts if int(t[1]) == margin}
    return None


def wait_labels_drawn(rects):
    """Waits until every label's rectangle shows text-coloured pixels; the
    labels still missing with their last colours."""
    deadline = time.time() + DRAWN_SECONDS
    while True:
        missing = {}
        for label in LABELS:
            if label not in rects:
                missing[label] = "no text record"
                continue
            counts = colours_in(rects[label])
            if counts.get(TEXT_COLOUR, 0) < LABEL_PIXELS:
                missing[label] = counts
        if not missing or time.time() > deadline:
            return missing
        time.sleep(0.2)


def count_titled(shown, title):
    return sum(1 for name in shown if name == title)


def listed_titles(shell):
    """Every shown program window's upper-cased title, repeats kept."""
    code, listed = shell.probe_output("list", CHILD_CLASS)
    rows = [line.split("\t") for line in listed.splitlines()] if code == 0 else []
    return [row[0].upper() for row in rows if len(row) == 6 and row[5] == "1"]


def wait_titles(shell, wanted):
    deadline = time.time() + start.SETTLE_SECONDS
    titles = listed_titles(shell)
    while not wanted(titles) and time.time() < deadline:
        time.sleep(0.2)
        titles = listed_titles(shell)
    return wanted(titles), titles


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "120"] + list(names), check=True)
    time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)
    time.sleep(0.3)


class Steps:
    def __init__(self, args, shell, folder, failures):
        self.args, self.shell, self.folder, self.failures = args, shell, folder, failures
        self.number = 0

    def shot(self, name):
        self.number += 1
        start.screenshot(self.args, self.folder, "%02d-%s" % (self.number, name))

    def expect(self, what, wanted):
        ok, titles = wait_titles(self.shell, wanted)
        if not ok:
            self.shot("failed-" + what.replace(" ", "-"))
            self.failures.append("%s: the windows are %r" % (what, titles))
        return ok


def ask_for_naming(shell):
    """Posts velwin_rec's request for the naming dialog over the top
    directory dialog."""
    return shell.probe("post", NAMING_RECEIVER, NAMING_RECEIVER, NAMING_REQUEST, "0", "0") == 0


def type_name(name):
    """Types over the name the naming dialog opened with."""
    keys(*(["End"] + ["BackSpace"] * len(OPENING_NAME)))
    type_text(name)


def naming_open(titles):
    return NAMING_TITLE in titles and BOX_TITLE not in titles


def naming_closed(titles):
    return NAMING_TITLE not in titles and BOX_TITLE not in titles


def box_open(titles):
    return BOX_TITLE in titles


def run(args, display, failures):
    os.environ["DISPLAY"] = display
    folder = winerun.scratch_dir(args.build_dir, "directory-sets")
    shell = start.Shell(args, folder)
    shell.env["DISPLAY"] = display
    rec = None
    try:
        rec = Rec(shell, args, folder)
        if not rec.wait_for("ready"):
            failures.append("velwin_rec never became ready: %s" % rec.lines())
            return
        steps = Steps(args, shell, folder, failures)
        if not steps.expect("three directory dialogs", lambda t: count_titled(t, DIALOG_TITLE) == EDITS):
            return
        steps.shot("three-dialogs")
        if not ask_for_naming(shell) or not steps.expect("the naming dialog", naming_open):
            return
        type_name("Keep")
        keys("Return")
        if not steps.expect("Keep saved", naming_closed):
            return
        steps.shot("keep-saved")
        if not ask_for_naming(shell) or not steps.expect("the naming dialog again", naming_open):
            return
        type_name("Keep")
        keys("Return")
        if not steps.expect("the question about the existing name", box_open):
            return
        steps.shot("replace-question")
        keys("Escape")
        if not steps.expect("the naming dialog staying after No", naming_open):
            return
        keys("BackSpace", "BackSpace", "BackSpace", "BackSpace")
        type_text("Wide")
        keys("Return")
        if not steps.expect("Wide saved", naming_closed):
            return
        steps.shot("wide-saved")
        if not ask_for_naming(shell) or not steps.expect("the naming dialog for a pasted tab", naming_open):
            return
        subprocess.run(["xclip", "-selection", "clipboard"], input=b"Tab\tName", check=True)
        time.sleep(0.5)
        keys(*(["End"] + ["BackSpace"] * len(OPENING_NAME) + ["ctrl+v", "Return"]))
        if not steps.expect("the pasted name saved", naming_closed):
            return
        steps.shot("pasted-name-saved")
        if not ask_for_naming(shell) or not steps.expect("the naming dialog for the delete", naming_open):
            return
        keys("shift+Tab", "End", "Delete")
        if not steps.expect("the delete question", box_open):
            return
        steps.shot("delete-question")
        keys("Return")
        if not steps.expect("the naming dialog after the delete", naming_open):
            return
        steps.shot("wide-deleted")
        keys("Escape")
        if not steps.expect("the naming dialog closed", naming_closed):
            return
        keys("Escape")
        if not steps.expect("the top dialog cancelled", lambda t: count_titled(t, DIALOG_TITLE) == EDITS - 1):
            return
        for left in range(EDITS - 1, 0, -1):
            keys("Tab", "Tab", "Tab", "Tab", "Tab", "Down", "Down", "Down")
            if left == 1:
                # The last dialog is drawn: its bottom strip (the buttons'
                # row) shows the face colour and the buttons' frames.
                rects = shown_rects(shell, DIALOG_TITLE)
                if len(rects) != 1:
                    failures.append("not one directory dialog left: %r" % rects)
                else:
                    l, t, r, b = rects[0]
                    drawn, counts = wait_drawn((l + 4, b - 34, r - 4, b - 4))
                    if not drawn:
                        failures.append("the directory dialog's buttons row is not drawn: %r" % counts)
                    # Its labels are drawn: each label's text record holds
                    # window-text pixels on the screen.
                    labels = label_rects(shell, args, folder, DIALOG_TITLE)
                    if labels is None:
                        failures.append("the probe gave no records of the directory dialog")
                    else:
                        missing = wait_labels_drawn(labels)
                        if missing:
                            failures.append("the directory dialog's labels are not drawn: %r (records %r)"
                                            % (missing, labels))
            steps.shot("set-chosen-%d" % left)
            keys("Return")
            if not steps.expect("a dialog closed by Enter", lambda t, n=left: count_titled(t, DIALOG_TITLE) == n - 1):
                return
        for number in range(1, EDITS + 1):
            rec.wait_for("properties %d" % number, 10)
        results = sorted(line.rstrip() for line in rec.lines() if line.startswith("properties"))
        wanted = [r"properties 1 1 Tab +Name$", r"properties 2 1 Tab +Name$", r"properties 3 2$"]
        if len(results) != len(wanted) or not all(re.match(w, r) for w, r in zip(wanted, results)):
            failures.append("the edits ended as %r, not %r" % (results, wanted))
        if not rec.end():
            failures.append("velwin_rec did not end on Close: %s" % rec.lines())
            return
        parser = configparser.ConfigParser(interpolation=None, strict=False, allow_no_value=True)
        parser.optionxform = str
        with open(rec.config_path, encoding="latin-1") as f:
            parser.read_file(f)
        sections = parser.sections()
        if "Directories Keep" not in sections:
            failures.append("no section Directories Keep after exit: %r" % sections)
        if "Directories Wide" in sections:
            failures.append("the deleted set is still in the configuration")
        if not any(re.match(r"Directories Tab +Name$", name) for name in sections):
            failures.append("the pasted name (its tab expanded to blanks) was not kept: %r" % sections)
        if any("\t" in name for name in sections):
            failures.append("a section name holds a tab: %r" % sections)
    finally:
        shell.close()


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, "Xvfb", "xwd", "convert", "xdotool", "xclip")
    failures = []
    with private_display.start() as display:
        run(args, display, failures)
    return start.report(CHECK, failures, "sets saved in one directory dialog show in the others and in the "
                        "configuration; an existing name asks; a deleted set leaves every list")


if __name__ == "__main__":
    sys.exit(main())
