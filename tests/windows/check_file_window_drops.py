#!/usr/bin/env python3
"""Drops on directory windows and their listing on the clipboard:
velwin_rec.exe in the shell-desktop prefix on a private display, with the
probe's scratch folder as drive T: (files of several sizes, one sparse 5 GB
one, SUB, A.ZIP). Until real drags come, the drops are DragItems that
velwin_rec's drop seam (tests/windows/rec/drops_rec.h) hands to the
framework's drop delivery at screen points the window probe's records give,
as a drag from window A would hand them:

- T:'s taskbar icon, clicked twice, opens windows A ("[1] T:") and B
  ("[2] T:");
- A's README.TXT dropped on an empty part of B's list is copied into B's
  path, on B's SUB row into T:\\SUB, on B's A.ZIP row into the archive
  T:\\A.ZIP: (the transcript's Copy commands, the path an operand of its own
  beside the target);
- T:\\SUB dropped on B's status line replaces B by a window on T:\\SUB
  (A stays);
- the listing of A's entries on the clipboard, as `xclip` reads it: the
  header, a line per entry and an empty line, every size (the 5 GB file's
  ten digits too) ending in one column under the size heading, "<DIR>"
  there for the directory, and the columns after it aligned.

Root screenshots of each step stay in the build folder
(test-scratch/file-window-drops/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_file_window_drops"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir", "xclip"]
REQUEST_CLASS = "VEL_FILEDROP_rec"
REQUEST_MESSAGE = str(0x8000 + 7)  # WM_APP + 7
# Drag kinds and path modes of a DragItem.
DRAG_FILE, DRAG_DIRECTORY = 0, 1
PATH_IS_DIRECTORY, PATH_IS_FILE = -1, -3
COPY_KIND = "3"


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


class DropSession(fwi.Session):
    """fwi's session with the drop seam's request file."""

    def __init__(self, shell, args, folder, display):
        self.request_file = os.path.join(folder, "drop-request.txt")
        probe_check.Rec.__init__(
            self, shell, args, folder, start.section(fwi.DEFAULT_SECTION, dict(start.SAVED_OPTIONS, **fwi.WIDE)),
            {"VELWIN_REC_CELLS": "1",
             "VELWIN_REC_DROP_REQUEST": winerun.windows_path(args.build_dir, self.request_file)})
        self.display = display
        self.palette = fwi.palette(self.config)
        self.shots = 0
        self.last_click = 0

    def records(self, word):
        """The rest of each transcript line that the word begins."""
        return [(line.split(" ", 1) + [""])[1] for line in self.lines() if line.split(" ", 1)[0] == word]

    def request(self, *fields):
        """Writes the request, posts it and waits until the seam took it."""
        taken = len(self.records("drop-request"))
        with open(self.request_file, "w", encoding="latin-1", newline="") as f:
            f.write("\t".join(str(field) for field in fields) + "\n")
        self.shell.probe("post", REQUEST_CLASS, REQUEST_CLASS, REQUEST_MESSAGE, "0")
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            if len(self.records("drop-request")) > taken:
                return
            time.sleep(0.1)
        raise Failed("the drop seam never took %s" % (fields,))

    def drop(self, kind, mode, point, path):
        self.request("drop", kind, mode, point[0], point[1], path)

    def wait_for_record(self, word, test, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            found = [r for r in self.records(word) if test(r)]
            if found:
                self.screenshot(re.sub(r"\W+", "-", what))
                return found[0]
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; the %s lines: %s" % (what, word, self.records(word)))


def command_fields(record):
    """kind, path, mode, arguments of a transcript "command" record."""
    kind, rest = record.split(" ", 1)
    fields = rest.split("|")
    return kind, fields[0], fields[1], fields[2]


def empty_list_point(window):
    """A point of the list below its last row."""
    left, top, right, bottom = window.panes[window.list_pane][:4]
    last_top = window.rows[-1][0]
    pitch = window.rows[1][0] - window.rows[0][0] if len(window.rows) > 1 else 16
    y = top + last_top + 2 * pitch + pitch // 2
    if y >= bottom - 2:
        raise Failed("%s's list has no room below its rows" % window.title)
    return left + 10, y


def status_point(window):
    """A point of the first status line: its label."""
    labels = sorted((t for t in window.texts if t[0] == fwi.PANE_WINDOW and t[7] == fwi.STATUS_LABELS[0]),
                    key=lambda t: t[2])
    if not labels:
        raise Failed("%s shows no status line" % window.title)
    pane, left, top, right, bottom = labels[0][:5]
    return window.screen(pane, (left + right) // 2, (top + bottom) // 2)


def number_texts(source_dir):
    number_open, number_close = fwi.title_texts(source_dir)
    return ["%s%d%sT:" % (number_open, n, number_close) for n in (1, 2)]


def check_copies(session, a_title, b_title, failures):
    b = session.window_titled(b_title)
    source = "T:\\README.TXT"
    cases = [("an empty part of the list", empty_list_point(b), "T:"),
             ("the SUB row", b.row_point("SUB"), "T:\\SUB"),
             ("the A.ZIP row", b.row_point("A.ZIP"), "T:\\A.ZIP:")]
    for what, point, target in cases:
        session.drop(DRAG_FILE, PATH_IS_FILE, point, source)
        wanted = (COPY_KIND, source, str(PATH_IS_FILE), target)
        try:
            session.wait_for_record("command", lambda r: command_fields(r) == wanted,
                                    "copy onto " + what)
        except Failed as failed:
            failures.append(str(failed))


def check_replace(session, b_title, failures):
    """A directory dropped on B's status line replaces B by a window on it;
    A stays."""
    b = session.window_titled(b_title)
    session.drop(DRAG_DIRECTORY, PATH_IS_DIRECTORY, status_point(b), "T:\\SUB")
    sub = session.wait_until("B replaced by T:\\SUB", lambda windows: sorted(w.title for w in windows) ==
                             ["T:", "T:\\SUB"] and all(w.rows for w in windows) and
                             [w for w in windows if w.title == "T:\\SUB"][0])
    if sub.names() != ["NOTE.TXT"]:
        failures.append("the window on T:\\SUB shows %s" % sub.names())
    if any(command_fields(r)[0] == COPY_KIND and command_fields(r)[1] == "T:\\SUB" for r in session.records("command")):
        failures.append("the directory dropped on the status line was copied")


def clipboard_text(display):
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                            env=dict(os.environ, DISPLAY=display), timeout=20)
    return result.stdout.decode("latin-1") if result.returncode == 0 else None


def check_clipboard_listing(session, drive, failures):
    session.request("listing", "all", "T:")
    session.wait_for_record("listing-clipboard", lambda r: r.isdigit(), "the listing on the clipboard")
    deadline = time.time() + fwi.WAIT_SECONDS
    text = None
    while time.time() < deadline and not text:
        text = clipboard_text(session.display)
        if not text:
            time.sleep(0.3)
    if not text:
        failures.append("xclip read nothing from the clipboard")
        return
    with open(os.path.join(session.folder, "clipboard.txt"), "w", encoding="latin-1") as f:
        f.write(text)
    # Lines are separated by CR LF (LF once X has the text): the last,
    # empty line leaves the text ending in one.
    lines = text.replace("\r\n", "\n").split("\n")
    names = sorted(os.listdir(drive))
    if len(lines) != len(names) + 2 or lines[-1] != "" or not lines[0].startswith("Name"):
        failures.append("the clipboard listing is not the header, %d entries and an empty line: %r" %
                        (len(names), lines))
        return
    header = lines[0]
    size_end = header.index("Size") + len("Size") + 1  # sizes end one past the heading
    after = re.search(r"\S", header[size_end:])
    next_column = size_end + after.start() if after else None
    for line in lines[1:-1]:
        parts = line.split()
        name = parts[0] + ("." + parts[1] if len(parts) > 1 and not parts[1].isdigit() and parts[1] != "<DIR>"
                           else "")
        path = os.path.join(drive, name)
        if not os.path.exists(path):
            failures.append("the clipboard line %r names no entry of T:" % line)
            continue
        field = line[:size_end].rstrip()
        if os.path.isdir(path):
            if not field.endswith("<DIR>") or len(field) != size_end - 1:
                failures.append("the directory line %r has no <DIR> where the sizes end" % line)
        elif not field.endswith(" " + str(os.path.getsize(path))) or len(field) != size_end:
            failures.append("the size of %s (%d) does not end under the heading: %r" %
                            (name, os.path.getsize(path), line))
        if next_column is not None and (len(line) <= next_column or line[next_column - 1] != " "
                                        or line[next_column] == " "):
            failures.append("the column after the sizes is not aligned in %r" % line)
    print("clipboard listing:\n" + text)


def run(session, drive, failures):
    if not session.wait_for("cells-done") or not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    fwi.check_taskbar_opens(session, drive, failures)
    a_title, b_title = number_texts(session.args.source_dir)
    session.click(session.cells()[fwi.T_LETTER_ICON])
    session.wait_until("windows A and B on T:", lambda windows: sorted(w.title for w in windows) ==
                       [a_title, b_title] and all(w.rows for w in windows))
    check_copies(session, a_title, b_title, failures)
    check_replace(session, b_title, failures)
    check_clipboard_listing(session, drive, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "file-window-drops"))
    drive = probe_check.make_drive(folder)
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = None
        try:
            link = probe_check.link_drive(shell, drive)
            session = DropSession(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except (Failed, fwi.Failed) as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "drops on directory windows copy, replace and update, and the listing "
                        "reaches the clipboard with its columns aligned")


if __name__ == "__main__":
    sys.exit(main())
