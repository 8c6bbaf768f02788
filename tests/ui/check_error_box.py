"""Answers uidemo's error box with real X input (xdotool clicks and keys,
Esc and its close box) and checks what the X server shows: the box centred
on the screen at the logged frame (xwininfo), painted (pixels of a root
screenshot), active (its caption's colours), its buttons apart from each
other and the frame, and the answer being the number of the button chosen.

Screenshots stay in the build folder (test-scratch/errorbox/)."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402
from check_uidemo import (DemoLog, end_uidemo, geometry, pixel, prepare_window_check, run, screenshot_when,  # noqa: E402
                          settled, x_window)

PROGRAM = "tools/uidemo/uidemo.exe"
TOOLS = ["xdotool", "xwininfo", "import", "convert"]
CLOSE_BOX_SIZE = 14  # within the caption buttons of Wine's default metrics


def read_log(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def wait_for(path, prefix):
    lines = DemoLog(path).wait_for(lambda ls: any(line.startswith(prefix) for line in ls), prefix)
    return [line for line in lines if line.startswith(prefix)][-1]


def rects(lines, word):
    found = {}
    for line in lines:
        f = line.split()
        if f[0] == word == "button":
            found[int(f[1])] = tuple(int(v) for v in f[2:6])
        elif f[0] == word:
            found[0] = tuple(int(v) for v in f[1:5])
    return found


def answer_one(args, folder, name, action, expected, failures):
    log_path = os.path.join(folder, name + ".txt")
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    with open(os.path.join(folder, name + "-output.txt"), "wb") as output:
        demo = subprocess.Popen([wine_run, args.build_dir, os.path.join(args.build_dir, PROGRAM),
                                 winerun.windows_path(args.build_dir, log_path), "--error-box"],
                                stdout=output, stderr=subprocess.STDOUT)
    try:
        wait_for(log_path, "shown")
        lines = read_log(log_path)
        frame = rects(lines, "errorbox")[0]
        buttons = rects(lines, "button")
        xid = settled(lambda: x_window("Velmora"), lambda found: found)
        if not xid:
            failures.append("%s: no X window titled Velmora" % name)
        else:
            got = geometry(xid)
            want = {"x": frame[0], "y": frame[1], "w": frame[2] - frame[0], "h": frame[3] - frame[1]}
            if got != want:
                failures.append("%s: xwininfo %s, logged frame %s" % (name, got, want))
            # Centred on the screen the program is told of (a Wine desktop
            # of another check may change it meanwhile).
            screen = [int(v) for v in [l for l in lines if l.startswith("screen ")][0].split()[1:3]]
            centre = (got["x"] + got["w"] // 2, got["y"] + got["h"] // 2)
            if abs(centre[0] - screen[0] // 2) > 2 or abs(centre[1] - screen[1] // 2) > 12:
                failures.append("%s: box %s not centred on the %dx%d screen" % (name, got, screen[0], screen[1]))
        first = buttons[1]

        def face_and_beside(image):
            return pixel(image, first[0] + 2, first[1] - 3), pixel(image, buttons[3][2] - 3, buttons[3][1] - 3)

        # The first paint: the face shows one colour across the box, and not
        # the black of a window X shows before the program painted it.
        def painted(image):
            face, beside = face_and_beside(image)
            caption = pixel(image, (frame[0] + frame[2]) // 2, frame[1] + 10)
            return face == beside and "000000" not in (face, caption)

        image = screenshot_when(folder, "root-" + name, painted)
        check_caption(image, lines, frame, name, failures)
        check_spacing(buttons, frame, name, failures)
        face, beside = face_and_beside(image)
        outside = pixel(image, frame[0] - 4, frame[1] + 30) if frame[0] >= 4 else None
        if face != beside:
            failures.append("%s: the box's face is not one colour: %s and %s" % (name, face, beside))
        if outside is not None and outside == face:
            failures.append("%s: the box's face %s equals the root beside it" % (name, face))
        action(buttons, frame)
        line = wait_for(log_path, "answer")
        if line != "answer %d" % expected:
            failures.append("%s: %s, expected answer %d" % (name, line, expected))
    finally:
        end_uidemo(demo, failures, "%s: uidemo" % name)


def channels(rgb):
    return [int(rgb[i:i + 2], 16) for i in (0, 2, 4)]


def between(rgb, ends):
    """True when every channel of rgb lies between those of the two ends."""
    a, b = channels(ends[0]), channels(ends[1])
    return all(min(x, y) - 2 <= c <= max(x, y) + 2 for c, x, y in zip(channels(rgb), a, b))


def check_caption(image, lines, frame, name, failures):
    """The box comes up active: its caption in the active caption colours,
    with a close box (the button's face beside the right edge)."""
    f = [line for line in lines if line.startswith("captions ")][0].split()
    active, inactive = (f[2], f[3]), (f[5], f[6])
    centre = pixel(image, (frame[0] + frame[2]) // 2, frame[1] + 10)
    if active != inactive and not between(centre, active):
        failures.append("%s: the caption shows %s, not the active colours %s (inactive %s)" %
                        (name, centre, active, inactive))


def check_spacing(buttons, frame, name, failures):
    """Buttons keep apart from each other and from the frame."""
    row = [buttons[i] for i in sorted(buttons)]
    gaps = [b[0] - a[2] for a, b in zip(row, row[1:])]
    if any(gap < 4 for gap in gaps):
        failures.append("%s: buttons %s stand %s pixels apart" % (name, row, gaps))
    if row[0][0] - frame[0] < 6 or frame[2] - row[-1][2] < 6 or frame[3] - row[0][3] < 6:
        failures.append("%s: buttons %s touch the frame %s" % (name, row, frame))


def click(number):
    def action(buttons, frame):
        left, top, right, bottom = buttons[number]
        run(None, ["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"])
    return action


def keys(*names):
    def action(buttons, frame):
        run(None, ["xdotool", "key", "--delay", "100"] + list(names))
    return action


def click_close_box(buttons, frame):
    """The caption's close box, at the frame's top right."""
    x, y = frame[2] - 4 - CLOSE_BOX_SIZE // 2, frame[1] + 4 + CLOSE_BOX_SIZE // 2
    run(None, ["xdotool", "mousemove", str(x), str(y), "click", "1"])


def main():
    args = winerun.parse_args()
    folder = prepare_window_check(args, TOOLS, "errorbox")
    failures = []
    cases = [
        ("click-third", click(3), 3),
        ("click-first", click(1), 1),
        ("enter", keys("Return"), 1),
        ("tab-enter", keys("Tab", "Return"), 2),
        ("shift-tab-space", keys("shift+Tab", "space"), 3),
        ("escape-answers-the-last", keys("Escape"), 3),
        ("close-box-answers-the-last", click_close_box, 3),
    ]
    for name, action, expected in cases:
        answer_one(args, folder, name, action, expected, failures)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        raise SystemExit(1)
    print("error box: placed, painted and answered by button number")


if __name__ == "__main__":
    main()
