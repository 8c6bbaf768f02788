"""Drives uidemo's box page with real X input (xdotool), box after box:
a message box is dragged by its caption and answered by a click on its
first button; the next box, asked with the same centre variables, must open
where the first was left (xwininfo), shows its default button ringed and
every face in the face colour, and Esc answers it with the last button.
Enter answers a box of three with its default button, clicks answer boxes
of three and five; a question answered No with the "do not ask again" tick
is asked again, Yes with the tick silences it; Esc answers a confirm box
No; a please-wait window reports its Cancel; the system font dialog changes
the window font's setting on OK and leaves it alone on Cancel.
Screenshots stay in the build folder (test-scratch/boxes/)."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

BOX_TITLE = "Velmora"
FONT_DIALOG_TITLE = "Font"
POINTS_PER_INCH = 72
# A point this far inside a window's lower right corner lies on its body,
# clear of the caption and of the buttons and fields of the boxes and dialog.
CORNER_OFFSET = 4


def fields(line):
    return line.split()


def logged(lines, word, n):
    """The fields after the step number of the line `word n ...`, or None."""
    for line in lines:
        f = fields(line)
        if f[0] == word and int(f[1]) == n:
            return f[2:]
    return None


def placed_since(lines, asking, kind):
    """The logged controls of a kind ('boxbutton', 'boxcheck') of step
    `asking`, by id: screen rectangles, right and bottom exclusive."""
    found, collecting = {}, False
    for line in lines:
        f = fields(line)
        if f[0] == "asking":
            collecting = int(f[1]) == asking
        elif f[0] == kind and collecting:
            found[int(f[1])] = tuple(int(v) for v in f[2:6])
    return found


def centre(rect, dx=0, dy=0):
    return (rect[0] + rect[2]) // 2 + dx, (rect[1] + rect[3]) // 2 + dy


def wait_window(title):
    """A shown window of the title whose geometry the X server gives."""
    deadline = time.time() + demo.SETTLE_SECONDS
    while time.time() < deadline:
        found = demo.run(None, ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], check=False).split()
        for xid in found:
            if subprocess.run(["xwininfo", "-id", xid], capture_output=True).returncode == 0:
                return xid
        time.sleep(0.1)
    raise SystemExit("no window '%s' showed on the display" % title)


def root_window():
    out = demo.run(None, ["xwininfo", "-root"])
    return str(int(re.search(r"Window id: (0x[0-9a-fA-F]+)", out).group(1), 16))


def wait_keyboard(xid, title):
    """Puts the pointer on the window's body, below its caption, and waits
    until keys go to the window: it holds the X input focus, or the focus is
    left on the root window, which hands keys to the window under the
    pointer. Wine asks for the focus when it activates a window, but the
    request does not always take (seen with the font dialog of a fresh
    thread), and without a window manager a click gives no focus. A click on
    the caption would also start Wine's moving loop, which swallows every
    key but Return and Esc until it sees the release."""
    g = demo.geometry(xid)
    demo.xdotool("mousemove", g["x"] + g["w"] - CORNER_OFFSET, g["y"] + g["h"] - CORNER_OFFSET)
    takers = (xid, root_window())
    deadline = time.time() + demo.SETTLE_SECONDS
    focus = None
    while time.time() < deadline:
        focus = demo.run(None, ["xdotool", "getwindowfocus"], check=False).strip()
        if focus in takers:
            return
        time.sleep(0.1)
    raise SystemExit("keys never could reach the window '%s' (the X input focus is on %s)" % (title, focus))


class BoxSteps:
    def __init__(self, folder, log, failures):
        self.folder, self.log, self.failures = folder, log, failures

    def buttons(self, n, count):
        return self.log.wait_for(lambda ls: len(placed_since(ls, n, "boxbutton")) == count,
                                 "the buttons of box %d" % n)

    def shown(self, n, count):
        """Waits for box n with its buttons on the display: its buttons."""
        lines = self.buttons(n, count)
        wait_window(BOX_TITLE)
        buttons = placed_since(lines, n, "boxbutton")
        first = buttons[min(buttons)]
        face = dict(zip(*[iter(demo_line(self.log, "boxcolours")[1:])] * 2))["face"]
        # Kept once the box is painted: its first button shows its face.
        demo.screenshot_when(self.folder, "box-%02d" % n,
                             lambda shot: demo.pixel(shot, first[0] + 6, first[1] + 3) == face)
        return buttons

    def focus(self, n):
        """Waits until box n takes the keys."""
        wait_keyboard(wait_window(BOX_TITLE), BOX_TITLE)

    def answer(self, word, n, expected, how):
        lines = self.log.wait_for(lambda ls: logged(ls, word, n) is not None, "the answer of box %d" % n)
        got = logged(lines, word, n)[:len(expected)]
        if got != [str(v) for v in expected]:
            self.failures.append("%s: box %d answered %s, expected %s" % (how, n, got, expected))
        return logged(lines, word, n)


def drag_and_reopen(steps, folder, log, failures):
    """Boxes 1 and 2: the caption drag, the reopening place, pixels, Esc."""
    first_buttons = steps.shown(1, 2)
    xid = wait_window(BOX_TITLE)
    first = demo.geometry(xid)
    # Drag the caption down and to the right in small steps.
    x, y = first["x"] + 40, first["y"] + 10
    moves = ["mousemove", x, y, "mousedown", 1, "sleep", 0.4]
    for d in range(6, 66, 6):
        moves += ["mousemove", x + d, y + d * 2 // 3, "sleep", 0.15]
    moves += ["sleep", 0.4, "mouseup", 1]
    demo.xdotool(*moves)
    # The box follows the drag a little later: wait until it moved, and
    # then until two looks at it agree (the last motions may still come).
    demo.settled(lambda: demo.geometry(xid), lambda g: (g["x"], g["y"]) != (first["x"], first["y"]))
    last = [None]

    def look():
        previous, last[0] = last[0], demo.geometry(xid)
        return previous, last[0]

    moved = demo.settled(look, lambda pair: pair[0] == pair[1])[1]
    demo.screenshot(folder, "box-01-dragged")
    dx, dy = moved["x"] - first["x"], moved["y"] - first["y"]
    if dx <= 0 or dy <= 0:
        failures.append("caption drag: the box stayed at %s (was %s)" % (moved, first))
    demo.xdotool("mousemove", *centre(first_buttons[1], dx, dy), "click", 1)
    steps.answer("answer", 1, [1], "a click on the first button")

    buttons = steps.shown(2, 2)
    second = demo.geometry(wait_window(BOX_TITLE))
    if (second["x"], second["y"]) != (moved["x"], moved["y"]):
        failures.append("the second box opened at %d,%d, not where the first was left (%d,%d)" %
                        (second["x"], second["y"], moved["x"], moved["y"]))
    shot = demo.screenshot(folder, "box-02-faces")
    colours = dict(zip(*[iter(demo_line(log, "boxcolours")[1:])] * 2))
    for number, bid, ring in ((1, 1, colours["black"]), (2, 0, colours["light"])):
        r = buttons[bid]
        face = demo.pixel(shot, r[0] + 6, r[1] + 3)
        if face != colours["face"]:
            failures.append("button %d's face shows %s, expected %s" % (number, face, colours["face"]))
        edge = demo.pixel(shot, r[0], (r[1] + r[3]) // 2)
        if edge != ring:
            failures.append("button %d's outer edge shows %s, expected %s (%s)" %
                            (number, edge, ring, "the default's black ring" if bid else "a plain raised edge"))
    steps.focus(2)
    demo.xdotool("key", "Escape")
    steps.answer("answer", 2, [2], "Esc")


def demo_line(log, word):
    lines = log.wait_for(lambda ls: any(line.startswith(word + " ") for line in ls), word)
    return [fields(line) for line in lines if line.startswith(word + " ")][-1]


def message_boxes(steps):
    """Boxes 3 to 5: Enter and clicks on boxes of three and five buttons."""
    steps.shown(3, 3)
    steps.focus(3)
    demo.xdotool("key", "Return")
    steps.answer("answer", 3, [1], "Enter on a box of three")
    buttons = steps.shown(4, 3)
    demo.xdotool("mousemove", *centre(buttons[2]), "click", 1)
    steps.answer("answer", 4, [2], "a click on the second of three")
    buttons = steps.shown(5, 5)
    demo.xdotool("mousemove", *centre(buttons[4]), "click", 1)
    steps.answer("answer", 5, [4], "a click on the fourth of five")


def confirm_boxes(steps, log, failures):
    """Steps 6 to 9: the tick with No and Yes, the silenced question, Esc."""
    no = 0
    buttons = steps.shown(6, 2)
    tick = placed_since(log.lines(), 6, "boxcheck")[1]
    demo.xdotool("mousemove", tick[0] + 6, centre(tick)[1], "click", 1)
    time.sleep(0.5)
    demo.screenshot(steps.folder, "box-06-ticked")
    demo.xdotool("mousemove", *centre(buttons[no]), "click", 1)
    steps.answer("confirmed", 6, [0, 0], "No with the tick (answer, bit)")

    steps.shown(7, 2)
    tick = placed_since(log.lines(), 7, "boxcheck")[1]
    demo.xdotool("mousemove", tick[0] + 6, centre(tick)[1], "click", 1)
    time.sleep(0.5)
    demo.xdotool("key", "Return")
    steps.answer("confirmed", 7, [1, 1], "Enter (Yes) with the tick (answer, bit)")

    steps.answer("confirmed", 8, [1, 1], "the silenced question (answer, bit)")
    if placed_since(log.lines(), 8, "boxbutton"):
        failures.append("the silenced question still showed a box")

    steps.shown(9, 2)
    steps.focus(9)
    demo.xdotool("key", "Escape")
    steps.answer("confirmbox", 9, [0, 0], "Esc on a confirm box (answer, tick)")


def info_window(steps):
    buttons = steps.shown(10, 1)
    demo.xdotool("mousemove", *centre(buttons[0]), "click", 1)
    steps.answer("info", 10, [1], "Cancel of the please-wait window")


def font_setting(lines, n):
    """(height, weight, face) before and after the dialog of step n."""
    found = [f[2:] for f in (fields(line) for line in lines) if f[0] == "fontsetting" and int(f[1]) == n]
    return [(int(f[0]), int(f[1]), " ".join(f[2:])) for f in found]


def pick_size(steps, points, key, shot):
    """Types a size into the shown font dialog and leaves it with key."""
    wait_keyboard(wait_window(FONT_DIALOG_TITLE), FONT_DIALOG_TITLE)
    demo.xdotool("key", "alt+s", "sleep", 0.3, "key", "ctrl+a", "type", str(points))
    time.sleep(0.5)
    demo.screenshot(steps.folder, shot)
    demo.xdotool("key", key)


def font_dialog(steps, log, failures):
    """Steps 11 and 12: a size chosen with OK, then another typed and Cancel."""
    lines = log.wait_for(lambda ls: len(font_setting(ls, 11)) >= 1, "the font dialog's first setting")
    dpi = int(logged(lines, "asking", 11)[1])
    before = font_setting(lines, 11)[0]
    points = 10 if before[0] != -round(10 * dpi / POINTS_PER_INCH) else 9
    pick_size(steps, points, "Return", "font-01-size")
    lines = log.wait_for(lambda ls: len(font_setting(ls, 11)) == 2, "the setting after OK")
    if logged(lines, "font", 11) != ["1"]:
        failures.append("OK in the font dialog answered %s, expected 1" % logged(lines, "font", 11))
    after = font_setting(lines, 11)[1]
    wanted = -round(points * dpi / POINTS_PER_INCH)
    if after[0] != wanted or after[2] != before[2]:
        failures.append("after choosing %d points the window font is %s, expected height %d in %s" %
                        (points, after, wanted, before[2]))

    log.wait_for(lambda ls: len(font_setting(ls, 12)) >= 1, "the second font dialog")
    pick_size(steps, points + 1, "Escape", "font-02-cancel")
    lines = log.wait_for(lambda ls: len(font_setting(ls, 12)) == 2, "the setting after Cancel")
    if logged(lines, "font", 12) != ["0"]:
        failures.append("Cancel in the font dialog answered %s, expected 0" % logged(lines, "font", 12))
    settings = font_setting(lines, 12)
    if settings[1] != settings[0] or settings[0] != after:
        failures.append("Cancel changed the window font: %s" % settings)


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "boxes")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    # A box opens at the pointer, which the check before may have left in a
    # corner: the first one opens in the middle, with room for the drag.
    width, height = (int(v) for v in demo.run(None, ["xdotool", "getdisplaygeometry"]).split())
    demo.xdotool("mousemove", width // 2, height // 2)
    program = demo.start_uidemo(args, folder, log, quit_file, "--boxes")
    failures = []
    steps = BoxSteps(folder, log, failures)
    try:
        drag_and_reopen(steps, folder, log, failures)
        message_boxes(steps)
        confirm_boxes(steps, log, failures)
        info_window(steps)
        font_dialog(steps, log, failures)
        log.wait_for(lambda ls: "boxes done" in ls, "the end of the box page")
    except SystemExit as stop:
        failures.append(str(stop))
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "boxes: buttons by mouse, Enter and Esc, the reopening place, faces, the tick, "
                "Cancel of a please-wait window and the font dialog's OK and Cancel")


if __name__ == "__main__":
    main()
