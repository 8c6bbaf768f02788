"""Drives uidemo's field page with real X input (xdotool): typing into an
edit field, Shift+arrows and Ctrl+C against the X clipboard (xclip), Ctrl+V
of a text put there with xclip, a double click that selects a word, the
right-click menu choosing Paste, Alt+Backspace followed by typing, a quick
drag that selects, the native combo box opened with F4 and moved with the
arrows, clicked open, moved with the first Down and closed with Enter, and
Alt+F4 closing the window from it. Compares the texts uidemo logged and
the X clipboard with the input and samples the selection colour and the
field's inside on screen. Screenshots of every step stay in the build
folder (test-scratch/fields/)."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

PLAIN, PATH, COMBO = 1, 2, 3
CHANGED, KEY_CODE = 2, 0x1000
PATH_IS_DIRECTORY = -1
QUIET_SECONDS = 0.8


def events(lines):
    """(id, value, code, path kind, text) of every field event."""
    found = []
    for line in lines:
        if not line.startswith("control-event "):
            continue
        head, _, rest = line.partition(" [")
        f = head.split()
        found.append((int(f[2]), int(f[3]), int(f[4], 16), int(f[5]), rest[:-1]))
    return found


def combo_states(lines):
    return [tuple(int(v) for v in line.split()[1:3]) for line in lines if line.startswith("combo ")]


def xdotool(*steps):
    demo.run(None, ["xdotool"] + [str(step) for step in steps])


def clipboard():
    return demo.run(None, ["xclip", "-o", "-selection", "clipboard"])


def wait_for_clipboard(text):
    """True once the X clipboard holds text (a generous time-out)."""
    deadline = time.time() + demo.SETTLE_SECONDS
    while time.time() < deadline:
        if clipboard() == text:
            return True
        time.sleep(0.1)
    return False


def set_clipboard(text):
    # xclip stays to serve the selection: it must not hold the check's pipes.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS + ["xclip"], "fields")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    winerun.built_program(args, demo.PROGRAM)
    program = demo.start_uidemo(args, folder, log, quit_file, "--fields")
    failures = []
    try:
        lines = log.wait_for(lambda ls: "ready" in ls, "ready")
        window = demo.last_logged(lines, "fieldwindow")
        ox, oy = int(window[4]), int(window[5])
        colours = demo.logged_colours(lines)
        rects = demo.demo_controls(lines)
        step = [0]

        def shot(name):
            step[0] += 1
            return demo.screenshot(folder, "fields-%02d-%s" % (step[0], name))

        def screen(x, y):
            return ox + x, oy + y

        def inside(cid, dx):
            r = rects[cid]
            return screen(r[0] + dx, (r[1] + r[3]) // 2)

        def act(name, steps, expected_text, cid, code=KEY_CODE):
            """Runs the xdotool steps; the field's last event must show the text."""
            before = len(events(log.lines()))
            xdotool(*steps)
            got = []
            if expected_text is not None:
                log.wait_for(lambda ls: any(e[0] == cid and e[4] == expected_text for e in events(ls)[before:]),
                             name, required=False)
            time.sleep(QUIET_SECONDS)
            got = [e for e in events(log.lines())[before:] if e[0] == cid]
            shot(name.replace(" ", "-"))
            if expected_text is None:
                return got
            if not got or got[-1][4] != expected_text or got[-1][2] != code:
                failures.append("%s: field %d posted %s, expected the text %r with code %#x" %
                                (name, cid, got, expected_text, code))
            return got

        time.sleep(1.0)
        start = shot("start")
        # The first field has the focus with its whole text selected: the
        # selection colour behind the text.
        r = rects[PLAIN]
        samples = [demo.pixel(start, *screen(x, r[1] + 3)) for x in range(r[0] + 4, r[0] + 40, 4)]
        if samples.count(colours["selection"]) < len(samples) // 2:
            failures.append("the selected text shows %s, expected mostly the selection colour %s" %
                            (samples, colours["selection"]))
        after = [demo.pixel(start, *screen(x, r[1] + 3)) for x in range(r[2] - 30, r[2] - 4, 4)]
        if colours["selection"] in after:
            failures.append("the selection colour reaches past the text: %s" % after)
        # The first paint fills the whole inside, also below the text's line.
        below = [demo.pixel(start, *screen(x, r[3] - 3)) for x in range(r[0] + 3, r[2] - 3, 12)]
        if any(p != colours["window"] for p in below):
            failures.append("below the text the field shows %s, expected the window colour %s" %
                            (below, colours["window"]))

        act("typing at the end", ["key", "End", "type", " there"], "hello world there", PLAIN)
        act("Shift+Left five times", ["key", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"],
            None, PLAIN)
        xdotool("key", "ctrl+c")
        time.sleep(QUIET_SECONDS)
        copied = clipboard()
        if copied != "there":
            failures.append("Ctrl+C after Shift+Left put %r on the X clipboard, expected 'there'" % copied)
        act("Ctrl+X cuts the selection", ["key", "ctrl+x"], "hello world ", PLAIN)

        set_clipboard("D:\\NEW")
        act("Ctrl+V over the whole path", ["mousemove", *inside(PATH, 20), "click", 1, "key", "Home", "shift+End",
                                           "ctrl+v"], "D:\\NEW", PATH)
        got = [e for e in events(log.lines()) if e[0] == PATH]
        if got and got[-1][3] != PATH_IS_DIRECTORY:
            failures.append("typing into the file path left its kind %d, expected a directory" % got[-1][3])

        # A double click on the first word selects it and keeps the text:
        # Ctrl+C puts the word on the X clipboard, and no change is posted.
        before = len(events(log.lines()))
        xdotool("mousemove", *inside(PLAIN, 8), "click", "--repeat", 2, "--delay", 80, 1, "key", "ctrl+c")
        if not wait_for_clipboard("hello"):
            failures.append("a double click on 'hello' and Ctrl+C put %r on the clipboard" % clipboard())
        shot("double-click-selects-a-word")
        posted = [e for e in events(log.lines())[before:] if e[0] == PLAIN]
        if posted:
            failures.append("a double click changed the field: %s" % posted)
        set_clipboard("D:\\NEW")
        xdotool("mousemove", *inside(PLAIN, 30), "click", 3, "sleep", 0.8)
        shot("context-menu")
        act("the context menu's Paste over the selected word", ["key", "p"], "D:\\NEW world ", PLAIN)
        # Alt+Backspace undoes (and says so), and the letters typed next
        # reach the field: the window is not left in menu mode.
        act("Alt+Backspace undoes the paste", ["key", "alt+BackSpace"], "hello world ", PLAIN)
        act("typing after Alt+Backspace", ["type", "Q"], "Q world ", PLAIN)
        # A quick drag over the whole text selects it.
        r = rects[PLAIN]
        xdotool("mousemove", *screen(r[0] + 4, (r[1] + r[3]) // 2), "mousedown", 1,
                "mousemove", *screen(r[2] - 10, (r[1] + r[3]) // 2), "mouseup", 1, "key", "ctrl+c")
        if not wait_for_clipboard("Q world "):
            failures.append("a quick drag over the text and Ctrl+C put %r on the clipboard" % clipboard())
        shot("quick-drag-selects")

        # The combo box: reached by Tab from the path field, opened by F4.
        states = len(combo_states(log.lines()))
        xdotool("mousemove", *inside(PATH, 20), "click", 1, "key", "Tab", "sleep", 0.3, "key", "F4")
        log.wait_for(lambda ls: any(s[1] == 1 for s in combo_states(ls)[states:]), "the combo box dropped down",
                     required=False)
        shot("combo-dropped")
        xdotool("key", "Down", "sleep", 0.3, "key", "Down")
        log.wait_for(lambda ls: any(s[0] == 2 for s in combo_states(ls)[states:]), "the combo box moved down",
                     required=False)
        shot("combo-moved")
        xdotool("key", "Escape")
        time.sleep(QUIET_SECONDS)
        seen = combo_states(log.lines())[states:]
        if not any(s[1] == 1 for s in seen):
            failures.append("F4 did not open the combo box's list: %s" % seen)
        if not any(s[0] == 2 for s in seen):
            failures.append("two Down keys did not reach the third entry: %s" % seen)
        if not seen or seen[-1][1] != 0:
            failures.append("Esc did not close the list: %s" % seen)
        xdotool("key", "Up")
        time.sleep(QUIET_SECONDS)
        seen = combo_states(log.lines())
        if not seen or seen[-1] != (1, 0):
            failures.append("Up on the closed combo box gave %s, expected the second entry" % seen[-1:])
        # A click opens the list; the first Down moves in it and Enter
        # closes it with that entry.
        child = demo.last_logged(log.lines(), "childwindow %d" % COMBO)
        combo_at = (int(child[2]) + 20, int(child[3]) + 8)
        states = len(combo_states(log.lines()))
        xdotool("mousemove", *inside(PLAIN, 20), "click", 1, "mousemove", *combo_at, "click", 1)
        if not log.wait_for(lambda ls: (1, 1) in combo_states(ls)[states:], "a click opened the list",
                            required=False):
            failures.append("a click did not open the combo box's list: %s" % combo_states(log.lines())[states:])
        shot("combo-clicked-open")
        xdotool("key", "Down")
        if not log.wait_for(lambda ls: (2, 1) in combo_states(ls)[states:], "the first Down moved", required=False):
            failures.append("the first Down in the clicked-open list did not move: %s" %
                            combo_states(log.lines())[states:])
        xdotool("key", "Return")
        if not log.wait_for(lambda ls: combo_states(ls)[-1:] == [(2, 0)], "Enter closed the list", required=False):
            failures.append("Enter did not close the list on the third entry: %s" %
                            combo_states(log.lines())[states:])
        shot("combo-closed-by-enter")
        # Alt+F4 with the combo box focused closes the window, and with it
        # the demo.
        xdotool("key", "alt+F4")
        if not log.wait_for(lambda ls: "quit" in ls, "the window closed", required=False):
            failures.append("Alt+F4 with the combo box focused did not close the window")
        shot("end")
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "fields: typing, selection, clipboard, double click, drag, undo, context menu and "
                          "combo box work")


if __name__ == "__main__":
    main()
