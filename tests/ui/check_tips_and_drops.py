"""Drives uidemo's page of tool tips and drop areas with real X input
(xdotool): hovering a tipped cell shows the shared tool tip, whose text the
demo reads back from the control and whose window xwininfo finds at the
logged place, painted in the tip colours (sampled pixels of a root
screenshot); dragging the demo's file source onto the drop areas delivers
the drop to the newest area under the release point, nowhere else.

Screenshots stay in the build folder (test-scratch/uidemo-tips/)."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402
from check_uidemo import (DemoLog, end_demo, pixel, prepare_window_check, report, run,  # noqa: E402
                          screenshot, settled, start_uidemo)

TOOLS = ["xdotool", "xwininfo", "import", "convert"]

DRIVE_TIP_BASE = 0x10000
WHOLE_WINDOW = -1
EXPECTED_TIPS = {1: "Tip one", 2: "Second tip"}


def page_of(lines):
    page = {"tips": {}, "areas": [], "source": None}
    for line in lines:
        f = line.split()
        if f[0] == "page":
            page["window"] = int(f[1])
            page["client"] = (int(f[3]), int(f[4]))
        elif f[0] == "tip":
            page["tips"][int(f[1])] = tuple(int(v) for v in f[2:6])
        elif f[0] == "droparea" and f[4] != "whole":
            page["areas"].append((int(f[2]), int(f[3], 16), tuple(int(v) for v in f[4:8])))
        elif f[0] == "dragsource":
            page["source"] = tuple(int(v) for v in f[2:6])
        elif f[0] == "tipcolours":
            page["colours"] = (f[1].lower(), f[2].lower())
    return page


def mapped_windows():
    """Top-level X windows as (x, y, width, height)."""
    out = run(None, ["xwininfo", "-root", "-children"])
    found = []
    for m in re.finditer(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)", out):
        w, h, _, _, x, y = (int(v) for v in m.groups())
        found.append((x, y, w, h))
    return found


def unique_colours(image, rect):
    left, top, right, bottom = rect
    out = run(None, ["convert", image, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                     "-format", "%k", "info:"])
    return int(out.strip() or 0)


def tip_lines(lines, kind):
    return [line.split(None, 6) for line in lines if line.startswith(kind + " ")]


def check_tips(log, failures, folder, page):
    client = page["client"]
    infobk, _ = page["colours"]
    for tool, rect in sorted(page["tips"].items()):
        x = client[0] + (rect[0] + rect[2]) // 2
        y = client[1] + (rect[1] + rect[3]) // 2
        before = len(tip_lines(log.lines(), "tipshown"))
        # Away first, so the tip of the last cell goes; then rest on the cell.
        run(None, ["xdotool", "mousemove", str(client[0] + 300), str(client[1] + 280), "sleep", "0.6",
                   "mousemove", str(x), str(y), "sleep", "0.1", "mousemove", str(x + 1), str(y)])
        lines = log.wait_for(lambda ls: len(tip_lines(ls, "tipshown")) > before, "a tip over tool %d" % tool)
        shown = tip_lines(lines, "tipshown")[before]
        got_tool = int(shown[1])
        frame = tuple(int(v) for v in shown[2:6])
        text = shown[6] if len(shown) > 6 else ""
        if got_tool != tool:
            failures.append("over tool %d the tip of tool %d showed" % (tool, got_tool))
            continue
        if tool in EXPECTED_TIPS and text != EXPECTED_TIPS[tool]:
            failures.append("tool %d: tip text %r, expected %r" % (tool, text, EXPECTED_TIPS[tool]))
        if tool >= DRIVE_TIP_BASE and not text:
            failures.append("tool %d: the tip asked of the window has no text" % tool)
        left, top, right, bottom = frame
        want = (left, top, right - left, bottom - top)
        # The X server maps the tip's window a little after the log.
        if want not in settled(mapped_windows, lambda windows: want in windows):
            failures.append("tool %d: no X window at the tip's place %s" % (tool, want))
        # ... and shows its paint later still.
        image = settled(lambda: screenshot(folder, "tip-%d" % tool),
                        lambda shot: pixel(shot, left + 2, top + 2) == infobk)
        inside = pixel(image, left + 2, top + 2)
        if inside != infobk:
            failures.append("tool %d: tip background %s, expected the tip colour %s" % (tool, inside, infobk))
        if unique_colours(image, frame) < 2:
            failures.append("tool %d: the tip shows no text" % tool)


def area_under(page, x, y):
    """The newest area holding the client point (edges count), or the whole
    window for points left of or above the client area."""
    if x < 0 or y < 0:
        return WHOLE_WINDOW, (WHOLE_WINDOW, WHOLE_WINDOW)
    found = None
    for area_id, kinds, rect in page["areas"]:
        if rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]:
            found = (area_id, kinds, rect)
    if not found:
        return None, None
    return found[0], (found[2][0], found[2][1]) if found[1] & 1 else None


def drop_lines(lines):
    return [tuple(line.split()[1:]) for line in lines if line.startswith("drop ")]


def check_drops(log, failures, page):
    client = page["client"]
    src = page["source"]
    sx, sy = client[0] + (src[0] + src[2]) // 2, client[1] + (src[1] + src[3]) // 2
    window = str(page["window"])
    cases = [
        ("the first area alone", 30, 80, 1),
        ("the overlap: the area added last", 120, 130, 2),
        ("the second area alone", 200, 200, 2),
        ("an area that takes directories only", 260, 100, None),
        ("outside every area", 280, 240, None),
        ("the caption: the whole window", 150, -8, WHOLE_WINDOW),
    ]

    def drag_to(x, y, name):
        before_releases = sum(1 for line in log.lines() if line.startswith("released "))
        tx, ty = client[0] + x, client[1] + y
        steps = ["mousemove", str(sx), str(sy), "mousedown", "1", "sleep", "0.2"]
        for i in range(1, 6):
            steps += ["mousemove", str(sx + (tx - sx) * i // 5), str(sy + (ty - sy) * i // 5), "sleep", "0.1"]
        steps += ["sleep", "0.5", "mouseup", "1"]
        run(None, ["xdotool"] + steps)
        log.wait_for(lambda ls: sum(1 for line in ls if line.startswith("released ")) > before_releases,
                     "the release of the drag to " + name)

    # Nothing more may follow a case: the drops are delivered by tasks in
    # the order of the releases, so a drag to a point of the first area that
    # no case uses is the marker, and what came before its drop is the case's.
    marker_x, marker_y = 34, 84
    marker_area, marker_corner = area_under(page, marker_x, marker_y)
    marker_drop = (window, str(marker_area), str(marker_x - marker_corner[0]), str(marker_y - marker_corner[1]))

    def marker_index(drops):
        for index, drop in enumerate(drops):
            if drop[:4] == marker_drop:
                return index
        return None

    for name, x, y, expected in cases:
        before_drops = len(drop_lines(log.lines()))
        drag_to(x, y, name)
        drag_to(marker_x, marker_y, "the marker after " + name)
        lines = log.wait_for(lambda ls: marker_index(drop_lines(ls)[before_drops:]) is not None,
                             "the marker's drop after " + name)
        got = drop_lines(lines)[before_drops:]
        got = got[:marker_index(got)]
        if expected is None:
            if got:
                failures.append("%s: dropped %s, expected nothing" % (name, got))
            continue
        area_id, corner = area_under(page, x, y)
        if area_id != expected:
            failures.append("%s: the check's own areas say %s, the case %s" % (name, area_id, expected))
            continue
        want = [(window, str(expected), str(x - corner[0]), str(y - corner[1]), "0", "C:\\demo\\dragged.txt")]
        if got != want:
            failures.append("%s: dropped %s, expected %s" % (name, got, want))


def main():
    args = winerun.parse_args()
    folder = prepare_window_check(args, TOOLS, "uidemo-tips")
    log = DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    demo = start_uidemo(args, folder, log, quit_file, "--tips-and-drops")
    failures = []
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        page = page_of(log.lines())
        screenshot(folder, "root-start")
        check_tips(log, failures, folder, page)
        check_drops(log, failures, page)
        screenshot(folder, "root-end")
    finally:
        end_demo(demo, quit_file, failures)
    report(failures, "uidemo: tool tips shown with their texts, drops delivered to the newest area under the point")


if __name__ == "__main__":
    main()
