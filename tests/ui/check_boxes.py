"""Drives uidemo's box page with real X input (xdotool): a message box is
dragged by its caption and answered by a click on its first button; the
next box, asked with the same centre variables, must open where the first
was left (xwininfo), and Esc answers it with the last button. Screenshots
stay in the build folder (test-scratch/boxes/)."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

BOX_TITLE = "Velmora"


def fields(line):
    return line.split()


def answers(lines):
    return [fields(line)[1:] for line in lines if line.startswith("answer ")]


def buttons_since(lines, asking):
    """The logged buttons of the box asked as number `asking`, by id."""
    found, collecting = {}, False
    for line in lines:
        f = fields(line)
        if f[0] == "asking":
            collecting = int(f[1]) == asking
        elif f[0] == "boxbutton" and collecting:
            found[int(f[1])] = tuple(int(v) for v in f[2:6])
    return found


def wait_box(log):
    deadline = time.time() + demo.SETTLE_SECONDS
    while time.time() < deadline:
        xid = demo.x_window(BOX_TITLE)
        if xid:
            return xid
        time.sleep(0.1)
    raise SystemExit("no box on the display")


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "boxes")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    program = demo.start_uidemo(args, folder, log, quit_file, "--boxes")
    failures = []
    try:
        log.wait_for(lambda ls: len(buttons_since(ls, 1)) == 2, "the first box's buttons")
        xid = wait_box(log)
        time.sleep(0.5)
        first = demo.geometry(xid)
        demo.screenshot(folder, "box-1")
        # Drag the caption down and to the right in small steps.
        x, y = first["x"] + 40, first["y"] + 10
        steps = ["mousemove", x, y, "mousedown", 1, "sleep", 0.4]
        for d in range(6, 66, 6):
            steps += ["mousemove", x + d, y + d * 2 // 3, "sleep", 0.15]
        steps += ["sleep", 0.4, "mouseup", 1]
        demo.xdotool(*steps)
        time.sleep(1)
        moved = demo.geometry(xid)
        demo.screenshot(folder, "box-1-dragged")
        dx, dy = moved["x"] - first["x"], moved["y"] - first["y"]
        if dx <= 0 or dy <= 0:
            failures.append("caption drag: the box stayed at %s (was %s)" % (moved, first))
        yes = buttons_since(log.lines(), 1)[1]
        demo.xdotool("mousemove", (yes[0] + yes[2]) // 2 + dx, (yes[1] + yes[3]) // 2 + dy, "click", 1)
        lines = log.wait_for(lambda ls: len(answers(ls)) >= 1, "the first answer")
        if answers(lines)[0][:2] != ["1", "1"]:
            failures.append("clicking the first button answered %s, expected button 1" % answers(lines)[0])

        log.wait_for(lambda ls: len(buttons_since(ls, 2)) == 2, "the second box's buttons")
        xid = wait_box(log)
        time.sleep(0.5)
        second = demo.geometry(xid)
        demo.screenshot(folder, "box-2")
        if (second["x"], second["y"]) != (moved["x"], moved["y"]):
            failures.append("the second box opened at %d,%d, not where the first was left (%d,%d)" %
                            (second["x"], second["y"], moved["x"], moved["y"]))
        demo.xdotool("mousemove", second["x"] + 30, second["y"] + 40, "click", 1)
        time.sleep(0.3)
        demo.xdotool("key", "Escape")
        lines = log.wait_for(lambda ls: len(answers(ls)) >= 2, "the second answer")
        if answers(lines)[1][:2] != ["2", "2"]:
            failures.append("Esc answered %s, expected the last button (2)" % answers(lines)[1])
        log.wait_for(lambda ls: "boxes done" in ls, "the end of the box page")
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "boxes: a dragged box is answered by a click, the next opens where it was left, Esc answers the last button")


if __name__ == "__main__":
    main()
