#!/usr/bin/env python3
"""Keys, right clicks and status-line controls of directory windows by real
input: velwin_rec.exe in the shell-desktop prefix on a private display, a
scratch folder as drive T: (the probe drive of check_velwin_probe plus a
file named X&MARK.TXT). Keys and clicks go through xdotool; where to click
comes from the window probe's records; every wait is for the transcript or
the probe to show the state looked for.

The keys that are item commands reach them with the operand the marks
choose (transcript line "item-key KEY PATH|KIND|MODE|CURRENT|USEITEM"):
nothing marked, the current entry; one marked entry that is not current,
that entry; the current entry among several marked, the selection (the
shown directory with the window's serial id as mode, the names never
joined into a text). With a window on T:\\SUB behind the one on T::

- F5 on README.TXT copies it to T:\\SUB (kind 3), F6 moves (extra 1);
- Del on the one marked entry, Ctrl+U on the selection, F7, F3 (kind 29),
  F4, Alt+F9 on their operands, F11 on A.ZIP;
- Ctrl+Enter on SUB pops up the window types; Directory opens a second
  window on T:\\SUB and the window on T: stays;
- a right click on a row asks for that entry's context menu and a popup
  window shows; below the last row, for the shown directory's;
- on the first status line a double click marks every entry, a right
  double click unmarks them, and Invert in its right-click popup marks
  them again (the probe's marks and counters).

Root screenshots of each step stay in the build folder
(test-scratch/window-keys/)."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
import check_file_window_input as input_check  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_window_keys"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir"]
Failed = input_check.Failed

# Key codes of the program's key table, as the item commands get them.
KEY_CODES = {"F3": 466, "F4": 467, "F5": 468, "F6": 469, "F7": 470, "F11": 474, "Delete": 312,
             "ctrl+u": 406, "alt+F9": 508}
ITEM_IS_FILE, ITEM_IS_DIRECTORY = 0, 1
MODE_DIRECTORY, MODE_FILE = -1, -3
COPY_KIND, VIEW_FILE_KIND, SHOW_DIRECTORY_KIND = 3, 29, 1
# A copy's extra value; 1 makes it a move.
COPY_EXTRA, MOVE_EXTRA = 0, 1
DIRECTORY_WINDOW_TYPE = 1
AMPERSAND_FILE = "X&MARK.TXT"
# The view-choice popup's entry of the directory window (its accelerator).
DIRECTORY_ENTRY_KEY = "d"
# The status popup's invert entry (its accelerator in text 535).
INVERT_ENTRY_KEY = "i"


class Keys(input_check.Session):
    """The input check's session, with the transcript read from a mark on."""

    def mark(self):
        return len(self.lines())

    def lines_since(self, mark, pattern):
        return [line for line in self.lines()[mark:] if re.fullmatch(pattern, line)]

    def wait_line(self, mark, pattern, what):
        """The first transcript line after the mark matching the pattern."""
        deadline = time.time() + input_check.WAIT_SECONDS
        while time.time() < deadline:
            found = self.lines_since(mark, pattern)
            if found:
                return found[0]
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s: no transcript line %r after line %d: %s" % (what, pattern, mark, self.lines()[mark:]))

    def popup_shown(self):
        code, _ = self.probe("menu", str(start.SETTLE_SECONDS))
        return code == 0


def item_key_pattern(key, path, kind, mode, current, use_item):
    return r"item-key %d %s\|%d\|%s\|%s\|%d" % (KEY_CODES[key], re.escape(path), kind, mode,
                                                     re.escape(current), use_item)


def command_pattern(kind, path):
    return r"command %d %s\|.*" % (kind, re.escape(path))


def press(session, key, pattern, what, failures):
    """A key and the item key line it must give; None (noted) when it never
    came."""
    mark = session.mark()
    session.xdo("key", key)
    try:
        line = session.wait_line(mark, pattern, what)
    except Failed as failed:
        failures.append(str(failed))
        return None
    session.screenshot(re.sub(r"\W+", "-", what))
    return mark, line


def expect_line(session, mark, pattern, what, failures):
    """The line, or None with the failure noted: the steps after go on."""
    try:
        return session.wait_line(mark, pattern, what)
    except Failed as failed:
        failures.append(str(failed))
        return None


def expect_command(session, mark, kind, path, what, failures):
    return expect_line(session, mark, command_pattern(kind, path), what, failures)


def make_current(session, window, name, marked=()):
    """name current with nothing marked, then the rows of marked marked by
    Ctrl clicks (the last of them stays current unless name comes after)."""
    session.click(window.row_point(name))
    session.xdo("key", "ctrl+KP_Subtract")
    window = session.window_titled(window.title, lambda w: w.current == w.row_of(name) and not w.marks,
                                   name + " current, nothing marked")
    for row in marked:
        session.click(window.row_point(row), modifiers="ctrl")
    wanted = sorted(window.row_of(row) for row in marked)
    window = session.window_titled(window.title, lambda w: w.marks == wanted, "marked: %s" % (list(marked),))
    return window


def move_current(session, window, name):
    """Moves the current row by keys (marks stay) to the named row."""
    session.xdo("key", "Home")
    steps = window.row_of(name)
    if steps:
        session.xdo("key", "--repeat", steps, "--delay", 60, "Down")
    return session.window_titled(window.title, lambda w: w.current == w.row_of(name), name + " current by keys")


def open_windows(session, drive, failures):
    """T: from its taskbar icon, T:\\SUB in a second window, then T: in
    front with SUB's window behind it."""
    window = input_check.check_taskbar_opens(session, drive, failures)
    session.click(window.row_point("SUB"), button=3, repeat=2)
    session.wait_until("a second window on T:\\SUB",
                       lambda ws: sorted(w.title for w in ws) == ["T:", "T:\\SUB"] and all(w.rows for w in ws))
    # SUB's window covers T:'s: dragged aside by its title bar, it frees
    # T:'s, and a click there brings T: in front.
    drag_title_bar(session, "T:\\SUB", -400)
    click_title_bar(session, "T:")
    return session.window_titled("T:")


def click_title_bar(session, title):
    """A click on the right end of the window's title bar, left of its
    buttons."""
    left, top, right, _ = rects_by_title(session)[title]
    session.click((right - 120, top + 10))


def rects_by_title(session):
    return {r["title"][0]: tuple(int(v) for v in r["rect"]) for r in session.window_records() or []}


def drag_title_bar(session, title, dx):
    left, top, right, _ = rects_by_title(session)[title]
    x, y = (left + right) // 2, top + 10
    session.xdo("mousemove", x, y, "mousedown", 1)
    for step in range(1, 9):
        session.xdo("mousemove", x + dx * step // 8, y)
        time.sleep(0.05)
    session.xdo("mouseup", 1)
    session.wait_until(title + " dragged aside", lambda ws: rects_by_title(session).get(title, (left,))[0] < left)


def is_command_line_window(record):
    """The command-line window's record: its directory button 1 and its line 2."""
    return record["type"][0] == "-" and {"1", "2"} <= {c[0] for c in record["control"]}


def close_command_line_window(session, window, failures):
    """Alt+F9 opens the command-line window, which takes the keys: Esc closes
    it, and a click on the current row gives them back to the file window."""
    for wanted in (True, False):
        deadline = time.time() + input_check.WAIT_SECONDS
        while True:
            records = session.window_records()
            if records is not None and any(is_command_line_window(r) for r in records) == wanted:
                break
            if time.time() > deadline:
                failures.append("the command-line window was never %s" % ("open" if wanted else "closed"))
                return
            time.sleep(0.3)
        if wanted:
            session.screenshot("command-line-window")
            session.xdo("key", "Escape")
    session.click(window.row_point("README.TXT"))


def check_current_entry_keys(session, window, failures):
    """Nothing marked: F5 and F6 on README.TXT target the window behind;
    F3, F4 and Alt+F9 on it; F7 in the shown directory; F11 on A.ZIP."""
    window = make_current(session, window, "README.TXT")
    readme = "T:\\README.TXT"
    file_item = dict(path=readme, kind=ITEM_IS_FILE, mode=MODE_FILE, current=readme, use_item=0)
    copy_to_sub = r"command %d %s\|%d\|%s\|.*" % (COPY_KIND, re.escape(readme), MODE_FILE, re.escape("T:\\SUB"))
    for key, extra in (("F5", COPY_EXTRA), ("F6", MOVE_EXTRA)):
        done = press(session, key, item_key_pattern(key, **file_item), key + " on README.TXT", failures)
        if done and expect_line(session, done[0], copy_to_sub, key + "'s copy to T:\\SUB", failures):
            lines = session.lines()[done[0]:]
            commands = [i for i, line in enumerate(lines) if re.fullmatch(copy_to_sub, line)]
            # A copy without an extra value has no extra line.
            wanted = ["command-extra %d" % extra] if extra else []
            following = [line for line in lines[commands[0] + 1:commands[0] + 2] if line.startswith("command-extra")]
            if following != wanted:
                failures.append("%s's copy has not the extra value %d: %s" % (key, extra, lines))
    done = press(session, "F3", item_key_pattern("F3", **file_item), "F3 on README.TXT", failures)
    if done:
        expect_command(session, done[0], VIEW_FILE_KIND, readme, "F3's view", failures)
    for key in ("F4", "alt+F9", "F7"):
        done = press(session, key, item_key_pattern(key, **file_item), key + " on README.TXT", failures)
        if done:
            expect_line(session, done[0], r"command .*", key + "'s command", failures)
        if key == "alt+F9":
            close_command_line_window(session, window, failures)
    window = make_current(session, window, "A.ZIP")
    archive = "T:\\A.ZIP"
    done = press(session, "F11", item_key_pattern("F11", archive, ITEM_IS_FILE, MODE_FILE, archive, 0),
                 "F11 on A.ZIP", failures)
    if done:
        expect_line(session, done[0], r"command .*A\.ZIP.*", "F11's command", failures)
    return window


def check_marked_keys(session, window, serial, failures):
    """One marked entry that is not current is Del's operand; with the
    current entry among several marked Ctrl+U gets the selection: the shown
    directory and the window's serial id, no names joined into it."""
    window = make_current(session, window, "SUB", marked=["MIDDLE.BIN"])
    window = move_current(session, window, "README.TXT")
    middle, readme = "T:\\MIDDLE.BIN", "T:\\README.TXT"
    press(session, "Delete", item_key_pattern("Delete", middle, ITEM_IS_FILE, MODE_FILE, readme, 0),
          "Del on the one marked entry", failures)
    window = make_current(session, window, "SUB", marked=[AMPERSAND_FILE, "README.TXT"])
    done = press(session, "ctrl+u", item_key_pattern("ctrl+u", "T:", ITEM_IS_DIRECTORY, str(serial), readme, 0),
                 "Ctrl+U on the selection", failures)
    if done:
        joined = [line for line in session.lines()[done[0]:] if "MARK.TXT" in line and "README" in line]
        if joined:
            failures.append("the selection's names were joined into one text: %s" % joined)
    return window


def check_view_choice(session, window, failures):
    """Ctrl+Enter on SUB: the popup of the window types; Directory opens a
    second window on T:\\SUB and replaces nothing."""
    window = make_current(session, window, "SUB")
    before = sorted(w.title for w in session.wait_until("the windows before", lambda ws: ws))
    mark = session.mark()
    session.xdo("key", "ctrl+Return")
    if not session.popup_shown():
        failures.append("Ctrl+Enter showed no popup")
        return window
    session.screenshot("view-choice-popup")
    session.xdo("key", DIRECTORY_ENTRY_KEY)
    expect_line(session, mark, r"command %d %s\|%d\|.*" % (SHOW_DIRECTORY_KIND, re.escape("T:\\SUB"),
                                                               DIRECTORY_WINDOW_TYPE), "the directory window", failures)
    titles = session.wait_until("one more window on T:\\SUB", lambda ws: len(ws) == len(before) + 1 and sorted(
        re.sub(r"^\[\d+\]", "", w.title) for w in ws) == sorted(before + ["T:\\SUB"]) and ws)
    if not any(w.title == "T:" for w in titles):
        failures.append("the window on T: was replaced: %s" % [w.title for w in titles])
    # The new window goes again, and T: comes in front.
    session.xdo("key", "alt+F4")
    session.wait_until("the new window closed", lambda ws: sorted(w.title for w in ws) == before)
    click_title_bar(session, "T:")
    return session.window_titled("T:")


def below_last_row(window):
    top, cells = window.rows[-1]
    height = window.rows[-1][0] - window.rows[-2][0]
    point = window.screen(window.list_pane, cells[0][0] + 4, top + 2 * height + height // 2)
    list_bottom = window.panes[window.list_pane][3]
    if point[1] >= list_bottom:
        raise Failed("no room below the last row: %s, list ends at %d" % (point, list_bottom))
    return point


def check_context_menus(session, window, failures):
    """A right click on a row asks for its menu, below the last row for the
    shown directory's; each shows a popup window."""
    window = make_current(session, window, "SUB")
    for what, point, pattern in (
            ("a row", window.row_point("README.TXT"), r"item-menu T:\\README\.TXT\|%d" % MODE_FILE),
            ("below the last row", below_last_row(window), r"item-menu T:\|%d" % MODE_DIRECTORY)):
        # The closed popup may have given the activation back to the other
        # window, which covers part of T:'s list.
        click_title_bar(session, "T:")
        mark = session.mark()
        session.click(point, button=3)
        expect_line(session, mark, pattern, "the context menu of " + what, failures)
        shown = session.popup_shown()
        session.screenshot("context-menu-" + re.sub(r"\W+", "-", what))
        if not shown:
            failures.append("a right click on %s showed no popup window" % what)
            continue
        # Escape closes the popup (without one it would close the window).
        session.xdo("key", "Escape")
    return session.window_titled("T:", what="T: after the context menus")


def status_point(window):
    """A point on the first status line: its first label, the upper one of
    the two lines."""
    labels = [t for t in window.texts if t[0] == input_check.PANE_WINDOW and t[7] == input_check.STATUS_LABELS[0]]
    if not labels:
        raise Failed("%s shows no status labels" % window.title)
    pane, left, top, right, bottom = min(labels, key=lambda t: t[2])[:5]
    return window.screen(pane, (left + right) // 2, (top + bottom) // 2)


def all_marked(window):
    return window.marks == list(range(len(window.rows))) and sum(window.counters[4:6]) == len(window.rows)


def none_marked(window):
    return not window.marks and window.counters[4:6] == [0, 0]


def check_status_line(session, window, failures):
    """Double click marks all, right double click unmarks all, the popup's
    Invert marks all again."""
    point = status_point(window)
    session.click(point, repeat=2)
    window = session.window_titled("T:", all_marked, "every entry marked by a double click")
    session.click(point, button=3, repeat=2)
    window = session.window_titled("T:", none_marked, "no entry marked by a right double click")
    session.click(point, button=3)
    if not session.popup_shown():
        failures.append("a right click on the status line showed no popup")
        return window
    session.screenshot("status-popup")
    session.xdo("key", INVERT_ENTRY_KEY)
    return session.window_titled("T:", all_marked, "every entry marked by Invert")


def serial_of(session, title):
    records = session.window_records() or []
    for record in records:
        if record["title"][0] == title and record["type"][0] == input_check.DIRECTORY_WINDOW:
            return int(record["window"][0])
    raise Failed("no window titled %s in the probe's records" % title)


def run(session, drive, failures):
    if not session.wait_for("cells-done") or not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    window = open_windows(session, drive, failures)
    window = check_current_entry_keys(session, window, failures)
    window = check_marked_keys(session, window, serial_of(session, "T:"), failures)
    window = check_status_line(session, window, failures)
    window = check_view_choice(session, window, failures)
    check_context_menus(session, window, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "window-keys"))
    drive = probe_check.make_drive(folder)
    probe_check.write(os.path.join(drive, AMPERSAND_FILE), b"one file with an ampersand\r\n")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = None
        try:
            link = probe_check.link_drive(shell, drive)
            session = Keys(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "directory windows hand their keys, right clicks and status lines on")


if __name__ == "__main__":
    sys.exit(main())
