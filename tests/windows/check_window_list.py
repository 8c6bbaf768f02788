#!/usr/bin/env python3
"""The window-list dialog and the window information by real input:
velwin_rec.exe in the shell-desktop prefix on a private display, with a
scratch folder as drive T: (as check_file_window_input makes it). Clicks go
through xdotool at places the window probe's records give; every wait is
for the probe or the transcript to report the state looked for.

- two windows on T:, numbered 1 and 2, with different rows marked (Ctrl
  clicks);
- a file set is built for T: from the selection, as an operation builds it
  (a request to velwin_rec's recording seam): the dialog lists the path row
  and the two windows, "[1]" and "[2]" (texts 588 and 507);
- xdotool makes the second window's row current; window 1 then closes: its
  row goes, the current row stays on window 2, which now shows no number;
- xdotool clicks OK: the transcript names window 2 as the choice and the
  set holds exactly window 2's marks;
- Enter on A.ZIP shows the archive; its information box (asked for through
  the seam) counts the archive's top-level files and directories as `unzip
  -Z1` lists them and shows texts 591 and 592 in place of the space
  figures, since an archive has none.

Root screenshots of each step stay in the build folder
(test-scratch/window-list/)."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_file_window_input as input_check  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_window_list"
TOOLS = input_check.TOOLS
Failed = input_check.Failed
PANE_WINDOW = input_check.PANE_WINDOW
WAIT_SECONDS = input_check.WAIT_SECONDS

# The recording seam's request window (tests/windows/rec/windowlist_rec.h).
REQUEST_CLASS = "VEL_WLIST_rec"
REQUEST_MESSAGE = str(0x8001)
BUILD_FILE_SET, SHOW_INFORMATION = "1", "2"
# The program's own windows and the close of their frames.
CHILD_CLASS = "VEL_CHILD"
# The dialog's controls.
LIST_ID, OK_ID = "1", "2"
TEXT_IDS = (259, 506, 507, 584, 588, 589, 591, 592, 605, 606, 213)


def program_texts(source_dir):
    """The program's texts by id, with their escapes undone."""
    with open(os.path.join(source_dir, "foundation", "text", "builtin_texts.inc"), encoding="latin-1") as f:
        found = dict((int(i), t) for i, t in re.findall(r'^VEL_TEXT\((\d+), "((?:[^"\\]|\\.)*)"\)', f.read(), re.M))
    texts = {}
    for number in TEXT_IDS:
        text = found[number].replace("\\n", "\n").replace('\\"', '"').replace("\\b", "")
        texts[number] = text
    return texts


class Record:
    """One window's probe record: title, panes, texts, controls and the
    items of its lists."""

    def __init__(self, record):
        self.serial = record["window"][0]
        self.title = record["title"][0]
        self.instance = int(record["instance"][0]) if "instance" in record else None
        self.marks = [int(v) for v in record.get("marks", [])]
        self.panes = {p[0]: tuple(int(v) for v in p[1:]) for p in record.get("pane", [])}
        self.texts = [(t[0], int(t[1]), int(t[2]), int(t[3]), int(t[4]), t[8] if len(t) > 8 else "")
                      for t in record["text"]]
        self.controls = {c[0]: (tuple(int(v) for v in c[1:5]), c[5], c[6] if len(c) > 6 else "")
                         for c in record["control"]}
        self.items = [(int(i[1]), i[2], i[3] if len(i) > 3 else "") for i in record["item"] if i[0] == LIST_ID]

    def __repr__(self):
        return repr((self.title, self.instance, self.marks, self.item_texts()))

    def item_texts(self):
        return [text for _, _, text in self.items]

    def current_item(self):
        for index, state, _ in self.items:
            if "current" in state.split(","):
                return index
        return None

    def control_point(self, control_id):
        left, top, right, bottom = self.controls[control_id][0]
        return (left + right) // 2, (top + bottom) // 2

    def text_point(self, text):
        """The middle of a text drawn in one of the window's panes."""
        for pane, left, top, right, bottom, shown in self.texts:
            if shown == text and pane in self.panes:
                x, y = self.panes[pane][:2]
                return x + (left + right) // 2, y + (top + bottom) // 2
        raise Failed("%s shows no text %r" % (self.title, text))

    def in_control(self, left, top):
        x, y = self.panes[PANE_WINDOW][0] + left, self.panes[PANE_WINDOW][1] + top
        return any(l <= x <= r and t <= y <= b for (l, t, r, b), _, _ in self.controls.values())

    def window_lines(self):
        """The texts drawn on the window's own pane outside its controls
        (a button's label), top to bottom."""
        own = (t for t in self.texts if t[0] == PANE_WINDOW and not self.in_control(t[1], t[2]))
        return [t[5] for t in sorted(own, key=lambda t: (t[2], t[1]))]


class Session(input_check.Session):
    def records(self):
        found = self.window_records()
        return None if found is None else [Record(r) for r in found]

    def poll(self, what, read, test):
        """What test makes of what read gives, once it is true: polled until
        the time-out, which fails the step with a screenshot. A step's
        state is shot when it came."""
        deadline = time.time() + WAIT_SECONDS
        seen = None
        while time.time() < deadline:
            seen = read()
            try:
                value = test(seen) if seen is not None else None
            except Failed:
                value = None
            if value:
                self.screenshot(re.sub(r"\W+", "-", what))
                return value
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; last seen: %s" % (what, seen))

    def wait_records(self, what, test):
        return self.poll(what, self.records, test)

    def request(self, kind, value):
        code = self.shell.probe("post", REQUEST_CLASS, REQUEST_CLASS, REQUEST_MESSAGE, str(value), kind)
        if code != 0:
            raise Failed("the request window took no request %s %s" % (kind, value))

    def transcript_fields(self, word):
        return [line.split()[1:] for line in self.lines() if line.split()[:1] == [word]]

    def wait_transcript(self, word):
        return self.poll("the transcript's " + word, lambda: self.transcript_fields(word),
                         lambda found: found[-1] if found else None)


def numbered_title(texts, number, path):
    return "%s%d%s%s" % (texts[506], number, texts[507], path)


def mark_rows(session, window, names):
    """Ctrl clicks mark the rows; the probe's marks follow."""
    session.xdo("key", "ctrl+KP_Subtract")
    window = session.window_titled(window.title, lambda w: w.marks == [], window.title + " without marks")
    for name in names:
        session.click(window.row_point(name), modifiers="ctrl")
    wanted = sorted(window.row_of(name) for name in names)
    return session.window_titled(window.title, lambda w: sorted(w.marks) == wanted, window.title + " marked")


def open_two_marked_windows(session, drive, texts, failures):
    """Window 1 on T: with README.TXT marked, window 2 with A.ZIP and
    MIDDLE.BIN; answers the two windows' serial ids and window 2's marks."""
    first = input_check.check_taskbar_opens(session, drive, failures)
    mark_rows(session, first, ["README.TXT"])
    session.click(session.cells()[input_check.T_LETTER_ICON])
    titles = [numbered_title(texts, n, "T:") for n in (1, 2)]
    session.wait_until("two numbered windows on T:",
                       lambda windows: sorted(w.title for w in windows) == titles and all(w.rows for w in windows))
    # The new window is in front: its rows take the clicks.
    newest = session.file_windows()[0]
    mark_rows(session, newest, ["A.ZIP", "MIDDLE.BIN"])
    def both_marked(records):
        marked = {r.instance: r for r in records if r.instance in (1, 2) and r.marks}
        return marked if len(marked) == 2 else None
    by_number = session.wait_records("both windows marked", both_marked)
    second = [w for w in session.file_windows() if w.instance == 2][0]
    second_marks = sorted(second.names()[row] for row in second.marks)
    return by_number[1].serial, by_number[2].serial, second_marks


def check_window_list(session, texts, failures):
    first, second, second_marks = open_two_marked_windows(session, session.drive, texts, failures)
    title = texts[589]
    path_row = texts[259] + "T:"
    numbered = [texts[584] + texts[588] + str(n) + texts[507] for n in (1, 2)]
    session.request(BUILD_FILE_SET, ord("T"))

    def dialog(records, wanted):
        found = [r for r in records if r.title == title]
        return found[0] if len(found) == 1 and found[0].item_texts() == wanted else None
    shown = session.wait_records("the window list with two windows", lambda rs: dialog(rs, [path_row] + numbered))
    session.click(shown.text_point(numbered[1]))
    shown = session.wait_records("window 2's row current",
                                 lambda rs: (lambda d: d if d and d.current_item() == 2 else None)(
                                     dialog(rs, [path_row] + numbered)))

    # Window 1 closes as its frame's close box closes it.
    code = session.shell.probe("post", CHILD_CLASS, numbered_title(texts, 1, "T:"), probe_check.WM_SYSCOMMAND, "0",
                               probe_check.SC_CLOSE)
    if code != 0:
        raise Failed("window 1 could not be told to close")
    alone = [path_row, texts[584]]
    shown = session.wait_records("window 1's row gone, window 2's current",
                                 lambda rs: (lambda d: d if d and d.current_item() == 1 else None)(dialog(rs, alone)))
    session.click(shown.control_point(OK_ID))
    choice = session.wait_transcript("window-choice")
    if choice != ["1", second]:
        failures.append("the choice was %s, not window 2 (serial %s; window 1 was %s)" % (choice, second, first))
    file_set = session.wait_transcript("file-set")
    if not file_set or file_set[0] != "ok" or sorted(file_set[1:]) != second_marks:
        failures.append("the set holds %s, not window 2's marks %s" % (file_set, second_marks))
    session.wait_records("the window list closed", lambda rs: all(r.title != title for r in rs) or None)


def check_information(session, texts, failures):
    """The information of the A.ZIP: window counts the archive's top level
    and has no space figures."""
    window = session.window_titled("T:")
    input_check.open_by_enter(session, window, "A.ZIP")
    wanted = input_check.zip_top_level(os.path.join(session.drive, "A.ZIP"))
    session.window_titled("T:\\A.ZIP:", lambda w: sorted(w.names()) == wanted, "A.ZIP's top level")
    archive = session.wait_records("the archive window", lambda rs: [r for r in rs if r.title == "T:\\A.ZIP:"])[0]
    session.request(SHOW_INFORMATION, archive.serial)
    free_unknown = texts[591].strip("\n")
    box = session.wait_records("the information box",
                               lambda rs: ([r for r in rs if free_unknown in r.window_lines()] or [None])[0])
    lines = box.window_lines()
    print("information:", lines)
    members = input_check.host(["unzip", "-Z1", os.path.join(session.drive, "A.ZIP")]).split()
    top_files = [m for m in members if "/" not in m]
    top_directories = sorted({m.split("/")[0] for m in members if "/" in m})
    listed = texts[605].strip("\n")
    listed_lines = [line for line in lines if line.startswith(listed)]
    files_end = texts[606] + str(len(top_files)) + texts[213]
    if len(listed_lines) != 2 or not listed_lines[0].endswith(files_end):
        failures.append("the files line does not count %d files: %s" % (len(top_files), lines))
    elif listed_lines[1] != listed + str(len(top_directories)):
        failures.append("the directories line does not count %d directories: %s" % (len(top_directories), lines))
    if lines[-2:] != [free_unknown, texts[592].strip("\n")]:
        failures.append("the box does not end with texts 591 and 592: %s" % lines)
    ok = [c for c in box.controls]
    if len(ok) != 1:
        raise Failed("the information box has the buttons %s" % ok)
    session.click(box.control_point(ok[0]))
    session.wait_records("the information box closed", lambda rs: all(r.serial != box.serial for r in rs) or None)


def run(session, texts, failures):
    if not session.wait_for("cells-done") or not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    check_window_list(session, texts, failures)
    check_information(session, texts, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "window-list"))
    drive = probe_check.make_drive(folder)
    texts = program_texts(args.source_dir)
    failures = []
    links = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            session = Session(shell, args, folder, display)
            session.drive = drive
            try:
                run(session, texts, failures)
            except Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    return start.report(CHECK, failures, "the window list picks a window's marks and the information counts")


if __name__ == "__main__":
    sys.exit(main())
