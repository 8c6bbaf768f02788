"""Drives uidemo's button page with real X input (xdotool): push buttons by
mouse, Space and Enter, a held button's repeats, check boxes by click and
Space. Compares the events uidemo logged with the input, and samples the
pixels the X server shows: the button face, the pressed state while held,
the check mark and the dashed focus frame around a check box's label.
Screenshots stay in the build folder (test-scratch/buttons/)."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

CANCEL, APPLY, REPEAT, KEEP, HIDDEN, GRID = 0, 1, 2, 3, 4, 5
CLICK, HELD, RELEASED = 0x1, 0x804, 0x404
CHECK_BOX_SIZE = 13


def fields(line):
    return line.split()


def events(lines):
    """(id, code, value, value2, state) of every control event."""
    return [(int(f[2]), int(f[3], 16), int(f[4]), int(f[5]), int(f[6]))
            for f in (fields(line) for line in lines) if f[0] == "control-event"]


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "buttons")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    winerun.built_program(args, demo.PROGRAM)
    program = demo.start_uidemo(args, folder, log, quit_file, "--buttons")
    failures = []
    try:
        lines = log.wait_for(lambda ls: "ready" in ls, "ready")
        window = demo.last_logged(lines, "buttonwindow")
        ox, oy = int(window[4]), int(window[5])
        colours = demo.logged_colours(lines)
        rects = demo.demo_controls(lines)

        def screen(x, y):
            return ox + x, oy + y

        def centre(cid):
            r = rects[cid]
            return screen((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)

        def act(name, steps, expected):
            """The case's events: those logged before a later click on the
            cell grid (which takes no focus and makes no button the one
            operated), so nothing more may follow."""
            before = len(events(log.lines()))
            demo.xdotool(*steps)
            found = demo.results_before_marker(
                log, events, before, ["mousemove", *centre(GRID), "click", 1],
                lambda found: next((i for i, e in enumerate(found) if e[0] == GRID), None), name)
            got = [e[:2] + e[4:] for e in found]
            if got != expected:
                failures.append("%s: the window got %s, expected %s" % (name, got, expected))

        def mark_pixel(image, cid):
            r = rects[cid]
            by = r[1] + (r[3] - r[1] + 1 - CHECK_BOX_SIZE) // 2
            return demo.pixel(image, *screen(r[0] + 3 + 6, by + 3))

        def start_faults(shot):
            found = []
            apply_rect = rects[APPLY]
            # Apply, the first button, has the focus: its face keeps the face
            # colour between the dots of its focus ring, one pixel inside it.
            face = demo.pixel(shot, *screen(apply_rect[0] + 5, apply_rect[1] + 5))
            if face != colours["face"]:
                found.append("the Apply button's face shows %s, expected %s" % (face, colours["face"]))
            ring = [demo.pixel(shot, *screen(x, apply_rect[1] + 4))
                    for x in range(apply_rect[0] + 4, apply_rect[0] + 12)]
            if ring[0::2] != [colours["black"]] * 4 or ring[1::2] != [colours["face"]] * 4:
                found.append("the focused Apply button shows %s along its face's top, expected a dotted ring" % ring)
            if mark_pixel(shot, HIDDEN) == colours["window"]:
                found.append("the checked box shows no check mark")
            if mark_pixel(shot, KEEP) != colours["window"]:
                found.append("the unchecked box shows %s, expected its window colour" % mark_pixel(shot, KEEP))
            return found

        failures.extend(start_faults(demo.screenshot_when(folder, "buttons-start", lambda s: not start_faults(s))))

        act("a click on Apply", ["mousemove", *centre(APPLY), "click", 1], [(APPLY, CLICK, -1)])
        act("Space on Apply", ["key", "space"], [(APPLY, CLICK, -1)])
        act("Enter clicks the default button", ["key", "Return"], [(APPLY, CLICK, -1)])

        # A held button: pressed while held, repeats, one release.
        before = len(events(log.lines()))
        demo.xdotool("mousemove", *centre(REPEAT), "mousedown", 1)
        r = rects[REPEAT]
        log.wait_for(lambda ls: [e[1] for e in events(ls)[before:] if e[0] == REPEAT].count(HELD) >= 3,
                     "three repeats of the held button")
        held = demo.screenshot_when(folder, "buttons-held",
                                    lambda s: demo.pixel(s, *screen(r[0] + 1, r[1] + 6)) == colours["shadow"])
        demo.xdotool("mouseup", 1)
        log.wait_for(lambda ls: any(e[1] == RELEASED for e in events(ls)[before:]), "the held button's release")
        got = [e[1] for e in events(log.lines())[before:] if e[0] == REPEAT]
        repeats = got.count(HELD)
        if got[:1] != [0x4] or got[-1:] != [RELEASED] or repeats < 3:
            failures.append("holding Repeat gave %s: expected 0x4, at least 3 repeats, 0x404" %
                            [hex(c) for c in got])
        pressed = demo.pixel(held, *screen(r[0] + 1, r[1] + 6))
        if pressed != colours["shadow"]:
            failures.append("the held button shows %s inside its black ring, expected the shadow %s" %
                            (pressed, colours["shadow"]))
        released = demo.screenshot_when(folder, "buttons-released",
                                        lambda s: demo.pixel(s, *screen(r[0] + 1, r[1] + 6)) != colours["shadow"])
        if demo.pixel(released, *screen(r[0] + 1, r[1] + 6)) == colours["shadow"]:
            failures.append("the released button still looks pressed")

        act("a click on Keep files", ["mousemove", *centre(KEEP), "click", 1], [(KEEP, 1, 1)])
        shot = demo.screenshot_when(folder, "buttons-keep-checked", lambda s: mark_pixel(s, KEEP) != colours["window"])
        if mark_pixel(shot, KEEP) == colours["window"]:
            failures.append("a click checked Keep files but no check mark shows")
        # The focus frame: a dashed line along the top of the label only.
        r = rects[KEEP]
        label_left = r[0] + CHECK_BOX_SIZE + 4
        top_row = [demo.pixel(shot, *screen(x, r[1])) for x in range(label_left + 4, label_left + 16)]
        if len(set(top_row)) < 2:
            failures.append("no dashed focus frame above the focused label: %s" % top_row)
        box_top = [demo.pixel(shot, *screen(x, r[1])) for x in range(r[0], r[0] + 8)]
        if len(set(box_top)) > 1:
            failures.append("the focus frame reaches over the box: %s" % box_top)
        act("Space on Keep files", ["key", "space"], [(KEEP, 0, 0)])
        act("a click on Show hidden", ["mousemove", *centre(HIDDEN), "click", 1], [(HIDDEN, 0, 0)])
        shot = demo.screenshot_when(folder, "buttons-end", lambda s: mark_pixel(s, HIDDEN) == colours["window"])
        if mark_pixel(shot, HIDDEN) != colours["window"]:
            failures.append("Show hidden was unchecked but its mark still shows")
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "buttons: clicks, keys and holds reach the window; face, pressed state, mark and frame show")


if __name__ == "__main__":
    main()
