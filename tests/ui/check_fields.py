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
import x_clipboard as xc  # noqa: E402

PLAIN, PATH, COMBO = 1, 2, 3
CHANGED, KEY_CODE = 2, 0x1000
PATH_IS_DIRECTORY = -1
# A right click on the window's bare ground, away from every control: it
# changes nothing, and its logged press comes after all the field events of
# the input before it.
MARKER_AT = (330, 200)
RIGHT_PRESS, RIGHT_RELEASE = "0x202", "0x402"
# Pixels a shown context menu changes at least in the area sampled.
MENU_CHANGE = 200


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
    """The X clipboard's text, or None when its owner did not answer in
    time (Wine serves the selection from its own thread, which a loaded
    machine can hold up); the caller looks again."""
    data = xc.read_x()
    return data.decode("utf-8", "replace") if data is not None else None


def wait_for_clipboard(text):
    """True once the X clipboard holds text (a generous time-out)."""
    return demo.settled(clipboard, lambda value: value == text) == text


def set_clipboard(args, failures, text):
    """Puts text on the X clipboard and waits until Wine's programs read it
    there: a paste that follows must not meet the clipboard's earlier text."""
    data = text.encode()
    if not xc.put_x(data):
        failures.append("xclip -i %r: xclip -o never gave it back" % text)
    got = xc.wine_holds(args, [data])
    if got != [data]:
        failures.append("xclip -i %r: a Wine program read %r from the clipboard" % (text, got))


def region(image, x, y, width, height):
    """The pixels of a part of a screenshot, 3 bytes each."""
    return subprocess.run(["convert", image, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "rgb:-"],
                          capture_output=True, check=True, timeout=60).stdout


def changed(before, after):
    """How many pixels differ between two regions of the same size."""
    return sum(before[i:i + 3] != after[i:i + 3] for i in range(0, min(len(before), len(after)), 3))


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

        def marker_at(found):
            """The marker's press, once its release has come too."""
            presses = [i for i, line in enumerate(found) if line.startswith("input %s " % RIGHT_PRESS)]
            done = presses and any(line.startswith("input %s " % RIGHT_RELEASE) for line in found[presses[0]:])
            return presses[0] if done else None

        def events_up_to_marker(before, name):
            """The field events logged from line `before` up to the marker."""
            return events(demo.results_before_marker(log, lambda ls: ls, before,
                                                     ["mousemove", *screen(*MARKER_AT), "click", 3], marker_at,
                                                     name))

        def act(name, steps, expected_text, cid, code=KEY_CODE):
            """Runs the xdotool steps; the field's last event must show the text."""
            before = len(log.lines())
            xdotool(*steps)
            if expected_text is not None:
                log.wait_for(lambda ls: any(e[0] == cid and e[4] == expected_text for e in events(ls[before:])),
                             name, required=False)
            got = [e for e in events_up_to_marker(before, name) if e[0] == cid]
            shot(name.replace(" ", "-"))
            if expected_text is None:
                return got
            if not got or got[-1][4] != expected_text or got[-1][2] != code:
                failures.append("%s: field %d posted %s, expected the text %r with code %#x" %
                                (name, cid, got, expected_text, code))
            return got

        # The first field has the focus with its whole text selected: the
        # selection colour behind the text, and only there. The first paint
        # fills the whole inside, also below the text's line.
        r = rects[PLAIN]

        def start_faults(image):
            samples = [demo.pixel(image, *screen(x, r[1] + 3)) for x in range(r[0] + 4, r[0] + 40, 4)]
            after = [demo.pixel(image, *screen(x, r[1] + 3)) for x in range(r[2] - 30, r[2] - 4, 4)]
            below = [demo.pixel(image, *screen(x, r[3] - 3)) for x in range(r[0] + 3, r[2] - 3, 12)]
            faults = []
            if samples.count(colours["selection"]) < len(samples) // 2:
                faults.append("the selected text shows %s, expected mostly the selection colour %s" %
                              (samples, colours["selection"]))
            if colours["selection"] in after:
                faults.append("the selection colour reaches past the text: %s" % after)
            if any(p != colours["window"] for p in below):
                faults.append("below the text the field shows %s, expected the window colour %s" %
                              (below, colours["window"]))
            return faults

        step[0] += 1
        failures.extend(start_faults(demo.screenshot_when(folder, "fields-%02d-start" % step[0],
                                                          lambda image: not start_faults(image))))

        act("typing at the end", ["key", "End", "type", " there"], "hello world there", PLAIN)
        act("Shift+Left five times", ["key", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"],
            None, PLAIN)
        xdotool("key", "ctrl+c")
        if not wait_for_clipboard("there"):
            failures.append("Ctrl+C after Shift+Left put %r on the X clipboard, expected 'there'" % clipboard())
        act("Ctrl+X cuts the selection", ["key", "ctrl+x"], "hello world ", PLAIN)

        set_clipboard(args, failures, "D:\\NEW")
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
        set_clipboard(args, failures, "D:\\NEW")
        # The menu opens down and right of the click and changes that part
        # of the screen (more than the caret could): 'p' is typed once it
        # shows.
        click = inside(PLAIN, 30)
        menu_area = (click[0] + 5, click[1] + 5, 70, 90)
        plain_area = region(shot("before-context-menu"), *menu_area)
        xdotool("mousemove", *click, "click", 3)
        step[0] += 1
        menu = demo.screenshot_when(folder, "fields-%02d-context-menu" % step[0],
                                    lambda image: changed(plain_area, region(image, *menu_area)) > MENU_CHANGE)
        if changed(plain_area, region(menu, *menu_area)) <= MENU_CHANGE:
            failures.append("a right click in the field showed no context menu")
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
        log.wait_for(lambda ls: combo_states(ls)[-1:] == [(2, 0)], "Esc closed the list", required=False)
        seen = combo_states(log.lines())[states:]
        if not any(s[1] == 1 for s in seen):
            failures.append("F4 did not open the combo box's list: %s" % seen)
        if not any(s[0] == 2 for s in seen):
            failures.append("two Down keys did not reach the third entry: %s" % seen)
        if not seen or seen[-1][1] != 0:
            failures.append("Esc did not close the list: %s" % seen)
        xdotool("key", "Up")
        log.wait_for(lambda ls: combo_states(ls)[-1:] == [(1, 0)], "Up moved the closed list", required=False)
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
