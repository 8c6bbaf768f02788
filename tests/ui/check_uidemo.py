"""Drives uidemo's windows with real X input (xdotool) and compares what the
X server shows (xwininfo geometry, xprop titles, pixels of a root
screenshot taken with ImageMagick's import) with what uidemo logged: its
layouts, probe cells, input events and window events.

Screenshots stay in the build folder (test-scratch/uidemo/)."""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402

PROGRAM = "tools/uidemo/uidemo.exe"
TOOLS = ["xdotool", "xwininfo", "xprop", "import", "convert"]
# Every wait ends on what it waits for; this limit only catches a hang (Wine
# and the X server answer late on a loaded machine).
SETTLE_SECONDS = 120
LEFT_PRESS, LEFT_RELEASE = 0x201, 0x401
RIGHT_PRESS, RIGHT_RELEASE = 0x202, 0x402
LEFT_HELD_MOVE = 0x801
CLOSE_REQUEST = -2


class DemoLog:
    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="latin-1") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, condition, what, required=True):
        deadline = time.time() + SETTLE_SECONDS
        while time.time() < deadline:
            lines = self.lines()
            if condition(lines):
                return lines
            time.sleep(0.1)
        if not required:
            return None
        raise SystemExit("uidemo never logged " + what)

    def windows(self):
        found = {}
        for line in self.lines():
            m = re.match(r"window (\d+) style (\S+) title (.*)$", line)
            if m:
                found[int(m.group(1))] = m.group(3)
        return found

    def last_layout(self, window):
        """The latest layout of a window with the cells drawn in it."""
        layout, cells = None, []
        for line in self.lines():
            f = line.split()
            if f[0] == "layout" and int(f[1]) == window:
                layout = {"width": int(f[2]), "height": int(f[3]),
                          "client": (int(f[5]), int(f[6])),
                          "frame": tuple(int(v) for v in f[8:12])}
                cells = []
            elif f[0] == "cell" and int(f[1]) == window and layout:
                cells.append({"pane": int(f[2]), "rect": tuple(int(v) for v in f[3:7]), "rgb": f[7]})
        return layout, cells


def run(args, tool_args, check=True):
    result = subprocess.run(tool_args, capture_output=True, text=True, timeout=60)
    if check and result.returncode != 0:
        raise SystemExit("%s failed: %s" % (" ".join(tool_args), result.stderr))
    return result.stdout


def xdotool(*steps):
    """Runs one xdotool command line of steps (numbers become text)."""
    run(None, ["xdotool"] + [str(step) for step in steps])


def settled(probe, done):
    """probe() again and again until done(value) or the settle time is over;
    the last value."""
    deadline = time.time() + SETTLE_SECONDS
    while True:
        value = probe()
        if done(value) or time.time() > deadline:
            return value
        time.sleep(0.2)


def x_window(title):
    out = run(None, ["xdotool", "search", "--name", "^" + re.escape(title) + "$"], check=False).split()
    return out[0] if out else None


def geometry(xid):
    out = run(None, ["xwininfo", "-id", xid])
    values = {}
    for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"), ("Width", "w"), ("Height", "h")):
        values[name] = int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return values


def screenshot(folder, name):
    path = os.path.join(folder, name + ".png")
    run(None, ["import", "-window", "root", path])
    return path


def pixel(image, x, y):
    out = run(None, ["convert", image, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"])
    return re.search(r"#([0-9A-Fa-f]{6})", out).group(1).lower()


def prepare_window_check(args, tools, name):
    """The check's scratch folder, once its tools and the display are there."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        raise SystemExit("missing tools: " + " ".join(missing))
    if not os.environ.get("DISPLAY"):
        raise SystemExit("no DISPLAY: run through scripts/run-tests.sh")
    return winerun.scratch_dir(args.build_dir, name)


def start_uidemo(args, folder, log, quit_file, *switches):
    """uidemo logging into log.path until quit_file appears."""
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    with open(os.path.join(folder, "output.txt"), "wb") as output:
        return subprocess.Popen([wine_run, args.build_dir, os.path.join(args.build_dir, PROGRAM),
                                 winerun.windows_path(args.build_dir, log.path),
                                 winerun.windows_path(args.build_dir, quit_file)] + list(switches),
                                stdout=output, stderr=subprocess.STDOUT)


def end_uidemo(demo, failures, name="uidemo"):
    """Waits for uidemo to end (it is killed after 30 s) and notes an
    exit code other than 0."""
    try:
        code = demo.wait(timeout=30)
    except subprocess.TimeoutExpired:
        demo.kill()
        code = "killed"
    if code != 0:
        failures.append("%s ended with %s" % (name, code))


def centre(rect, client):
    return (client[0] + (rect[0] + rect[2]) // 2, client[1] + (rect[1] + rect[3]) // 2)


def check_window_geometry_and_title(log, failures, window, title):
    """The X window's geometry, once it agrees with the last logged frame
    (the X server follows the program a little later)."""
    xid = settled(lambda: x_window(title), lambda found: found)
    if not xid:
        failures.append("no X window titled %r" % title)
        return

    def frame():
        left, top, right, bottom = log.last_layout(window)[0]["frame"]
        return {"x": left, "y": top, "w": right - left, "h": bottom - top}

    got, want = settled(lambda: (geometry(xid), frame()), lambda pair: pair[0] == pair[1])
    if got != want:
        failures.append("%r: xwininfo %s, logged frame %s" % (title, got, want))
    name = run(None, ["xprop", "-id", xid, "WM_NAME"])
    if '"%s"' % title not in name:
        failures.append("%r: xprop says %s" % (title, name.strip()))


def check_cells(log, failures, image, window):
    layout, cells = log.last_layout(window)
    for cell in cells:
        x, y = centre(cell["rect"], layout["client"])
        got = pixel(image, x, y)
        if got != cell["rgb"]:
            failures.append("window %d cell %s (pane %d) at %d,%d is %s, drawn %s" %
                            (window, cell["rect"], cell["pane"], x, y, got, cell["rgb"]))


def screenshot_when(folder, name, shows):
    """A root screenshot, taken again until shows(image) holds (a loaded
    machine paints late) or the settle time is over: the last one."""
    return settled(lambda: screenshot(folder, name), shows)


def check_painted_cells(log, failures, folder, name, windows):
    """Samples the drawn cells of the windows on a root screenshot, taken
    again until they show or the settle time is over; then the differences
    are the failures."""
    def differences(image):
        found = []
        for window in windows:
            check_cells(log, found, image, window)
        return found

    failures.extend(differences(screenshot_when(folder, name, lambda image: not differences(image))))


def input_events(lines):
    events = []
    for line in lines:
        f = line.split()
        if f[0] == "input":
            events.append((int(f[1], 16), int(f[2]), int(f[3]), int(f[4])))
    return events


def check_input(log, failures, window, point, marker):
    """Each mouse action gives exactly its input events: what came before a
    right click in another window (marker: a screen point there), sent
    after the action's events arrived, belongs to the action."""
    x, y = point
    cases = [
        ("left click", ["mousemove", str(x), str(y), "click", "1"], [LEFT_PRESS, LEFT_RELEASE]),
        ("right click", ["mousemove", str(x), str(y), "click", "3"], [RIGHT_PRESS, RIGHT_RELEASE]),
        ("middle click = left double click", ["mousemove", str(x), str(y), "click", "2"],
         [LEFT_PRESS, LEFT_RELEASE, LEFT_PRESS, LEFT_RELEASE]),
        ("double click", ["mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1"],
         [LEFT_PRESS, LEFT_RELEASE, LEFT_PRESS, LEFT_RELEASE]),
        ("hold and move", ["mousemove", str(x), str(y), "mousedown", "1", "mousemove", str(x + 3), str(y),
                           "mouseup", "1"], [LEFT_PRESS, LEFT_HELD_MOVE, LEFT_RELEASE]),
    ]
    for name, action, kinds in cases:
        before = len(input_events(log.lines()))
        # On a loaded machine the X server now and then drops a synthetic
        # click before Wine sees it; an action that left no event at all is
        # sent once more. Wrong or partial events still fail.
        for attempt in range(2):
            run(None, ["xdotool"] + action)
            last = attempt == 1 or len(input_events(log.lines())) > before
            if log.wait_for(lambda ls: len(input_events(ls)) >= before + len(kinds), name, required=last):
                break
            if len(input_events(log.lines())) > before:
                log.wait_for(lambda ls: len(input_events(ls)) >= before + len(kinds), name)
        got = events_before_marker(log, before, window, marker)
        if [e[0] for e in got] != kinds:
            failures.append("%s: input kinds %s, expected %s" % (name, [hex(e[0]) for e in got], [hex(k) for k in kinds]))
            continue
        if any(e[3] != window for e in got):
            failures.append("%s: events for windows %s, expected %d" % (name, [e[3] for e in got], window))
        if (got[0][1], got[0][2]) != (x, y):
            failures.append("%s: press at %d,%d, expected %d,%d" % (name, got[0][1], got[0][2], x, y))


def marker_index(events, window):
    """Where the first right press in a window other than `window` lies."""
    for index, event in enumerate(events):
        if event[0] == RIGHT_PRESS and event[3] != window:
            return index
    return None


def results_before_marker(log, results, before, marker_steps, marker_at, name):
    """What results(lines) logged from `before` up to a marker: an input
    (xdotool steps, sent again should the X server drop it) whose result
    comes after everything the input before it caused, so nothing more of
    that may follow. marker_at(found) is the marker's index in found, or
    None while it has not come."""
    lines = None
    for attempt in range(3):
        xdotool(*marker_steps)
        lines = log.wait_for(lambda ls: marker_at(results(ls)[before:]) is not None, name + ": the marker",
                             required=attempt == 2)
        if lines:
            break
    found = results(lines)[before:]
    return found[:marker_at(found)]


def events_before_marker(log, before, window, marker):
    """The input events from `before` up to the marker's right click; its
    release is awaited too, so that it cannot count to the next case."""
    def whole_marker(events):
        index = marker_index(events, window)
        return index if index is not None and RIGHT_RELEASE in [e[0] for e in events[index + 1:]] else None

    return results_before_marker(log, input_events, before, ["mousemove", marker[0], marker[1], "click", 3],
                                 whole_marker, "the input case")


def controls_of(lines):
    """Controls as logged: id -> (window, client rectangle, accelerator)."""
    found = {}
    for line in lines:
        f = line.split()
        if f[0] == "control":
            found[int(f[2])] = (int(f[1]), tuple(int(v) for v in f[3:7]), f[8])
    return found


def last_logged(lines, word):
    """The words of the last line that starts with word, or None."""
    found = [line.split() for line in lines if line.startswith(word + " ")]
    return found[-1] if found else None


def demo_controls(lines):
    """Control rectangles of a demo page by id (client coordinates, edges
    included), as its democontrol lines log them."""
    found = {}
    for line in lines:
        f = line.split()
        if f and f[0] == "democontrol":
            found[int(f[2])] = tuple(int(v) for v in f[3:7])
    return found


def logged_colours(lines):
    """The page's colours by name from its last colours line."""
    words = last_logged(lines, "colours")
    return dict(zip(words[1::2], words[2::2]))


def loop_results(lines):
    """What the input loop gave the controls: tracks, keys and drops, in order."""
    return [tuple(line.split()) for line in lines if line.split()[0] in ("track", "key", "dropped")]


def check_controls(log, failures):
    """Real presses and keys reach the demo's controls through the input loop
    as clicks, double clicks, drags and key codes."""
    lines = log.lines()
    controls = controls_of(lines)
    window = controls[1][0]
    layout, _ = log.last_layout(window)
    client = layout["client"]
    point = {cid: centre(rect, client) for cid, (_, rect, _) in controls.items()}
    w = str(window)

    def xy(cid, dx=0):
        return [str(point[cid][0] + dx), str(point[cid][1])]

    # Activates the window by a press beside every control, for the keys.
    beside = [str(client[0] + 150), str(client[1] + 140)]
    cases = [
        ("click", ["mousemove"] + xy(1) + ["click", "1"], [("track", w, "1", "0x1")]),
        ("double click", ["mousemove"] + xy(2) + ["click", "--repeat", "2", "--delay", "80", "1"],
         [("track", w, "2", "0x2")]),
        ("slow clicks are two clicks", ["mousemove"] + xy(2) + ["click", "1", "sleep", "0.9", "click", "1"],
         [("track", w, "2", "0x1"), ("track", w, "2", "0x1")]),
        ("hold without moving is a drag", ["mousemove"] + xy(1) + ["mousedown", "1", "sleep", "0.9", "mouseup", "1"],
         [("track", w, "1", "0x4"), ("dropped", w, "1") + tuple(xy(1))]),
        ("drag", ["mousemove"] + xy(1) + ["mousedown", "1", "mousemove"] + xy(1, 30) + ["sleep", "0.6", "mouseup", "1"],
         [("track", w, "1", "0x4"), ("dropped", w, "1") + tuple(xy(1, 30))]),
        ("click only, released outside", ["mousemove"] + xy(3) + ["mousedown", "1", "mousemove"] + xy(3, 60) +
         ["mouseup", "1"], []),
        ("Tab to the focus control", ["mousemove"] + beside + ["click", "1", "sleep", "0.3", "key", "Tab"],
         [("key", w, "4", "9")]),
        ("Alt+letter clicks its control", ["key", "alt+k"], [("track", w, "3", "0x1")]),
        ("Alt+letter in lower case", ["key", "alt+d"], [("track", w, "2", "0x1")]),
    ]
    for name, action, expected in cases:
        before = len(loop_results(log.lines()))
        run(None, ["xdotool"] + action)
        # Nothing more may follow: a click on a control the case leaves alone
        # (away from its centre, so that the next press makes no double click
        # with it) is the marker; what the loop gave before it is the case's.
        marker = "1" if "3" in [entry[2] for entry in expected] or xy(3)[0] in action else "3"
        at = [str(point[int(marker)][0] + 25), str(point[int(marker)][1] + 10)]

        def marker_seen(ls):
            results = loop_results(ls)[before:]
            return results and results[-1][:3] == ("track", w, marker)

        lines = None
        for attempt in range(3):
            run(None, ["xdotool", "mousemove"] + at + ["click", "1"])
            lines = log.wait_for(marker_seen, name + ": the marker click", required=attempt == 2)
            if lines:
                break
        got = loop_results(lines)[before:-1]
        if got != expected:
            failures.append("%s: the loop gave %s, expected %s" % (name, got, expected))


def main():
    args = winerun.parse_args()
    folder = prepare_window_check(args, TOOLS, "uidemo")
    log = DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    demo = start_uidemo(args, folder, log, quit_file)
    failures = []
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        titles = log.windows()
        fixed, resizable, path = 0, 1, 2
        for window, title in titles.items():
            check_window_geometry_and_title(log, failures, window, title)
        check_painted_cells(log, failures, folder, "root-start", list(titles))

        # The marker of each input case: a right click in the path window.
        layout, _ = log.last_layout(path)
        marker = (layout["client"][0] + 40, layout["client"][1] + 20)
        layout, cells = log.last_layout(fixed)
        check_input(log, failures, fixed, centre(cells[0]["rect"], layout["client"]), marker)
        # Input in a pane belongs to its window, at the same screen point.
        layout, cells = log.last_layout(resizable)
        pane_cell = [cell for cell in cells if cell["pane"] == 0][0]
        check_input(log, failures, resizable, centre(pane_cell["rect"], layout["client"]), marker)

        check_controls(log, failures)
        screenshot(folder, "root-controls")

        # Dragging the right border of the resizable window lays it out
        # again at the new size: the corner cell follows the edge. The
        # system's sizing loop may drop motions on a loaded machine, so the
        # pointer moves in small steps and the check asks for a wider layout
        # that agrees with the window's real geometry, not for an exact width.
        layout, _ = log.last_layout(resizable)
        left, top, right, bottom = layout["frame"]
        old_width = layout["width"]
        y = top + (bottom - top) // 4
        steps = ["mousemove", str(right - 2), str(y), "mousedown", "1", "sleep", "0.4"]
        for dx in range(5, 45, 5):
            steps += ["mousemove", str(right - 2 + dx), str(y), "sleep", "0.15"]
        steps += ["sleep", "0.4", "mouseup", "1"]
        run(None, ["xdotool"] + steps)
        log.wait_for(lambda ls: log.last_layout(resizable)[0]["width"] > old_width, "a wider layout")
        check_window_geometry_and_title(log, failures, resizable, titles[resizable])
        check_painted_cells(log, failures, folder, "root-resized", [resizable])

        # A caption double click zooms the resizable window to the whole
        # work area (it states no preferred size); a second one returns it.
        layout, _ = log.last_layout(resizable)
        normal = layout["frame"]
        xid = x_window(titles[resizable])
        caption = [str(normal[0] + 100), str(normal[1] + 10)]
        run(None, ["xdotool", "mousemove"] + caption + ["click", "--repeat", "2", "--delay", "80", "1"])
        log.wait_for(lambda ls: log.last_layout(resizable)[0]["frame"] != normal, "a zoomed layout")
        check_painted_cells(log, failures, folder, "root-zoomed", [resizable])
        area = run(None, ["xwininfo", "-root"])
        screen = [int(re.search(key + r":\s+(\d+)", area).group(1)) for key in ("Width", "Height")]
        zoomed = settled(lambda: geometry(xid), lambda g: (g["x"], g["y"], g["w"], g["h"]) == (0, 0, *screen))
        if (zoomed["x"], zoomed["y"], zoomed["w"], zoomed["h"]) != (0, 0, screen[0], screen[1]):
            failures.append("zoom: xwininfo %s, expected the whole %dx%d screen" % (zoomed, screen[0], screen[1]))
        check_window_geometry_and_title(log, failures, resizable, titles[resizable])
        run(None, ["xdotool", "mousemove", "100", "10", "click", "--repeat", "2", "--delay", "80", "1"])
        log.wait_for(lambda ls: log.last_layout(resizable)[0]["frame"] == normal, "the layout back at its old frame")
        back = settled(lambda: geometry(xid),
                       lambda g: (g["x"], g["y"], g["x"] + g["w"], g["y"] + g["h"]) == tuple(normal))
        if (back["x"], back["y"], back["x"] + back["w"], back["y"] + back["h"]) != tuple(normal):
            failures.append("unzoom: xwininfo %s, expected frame %s" % (back, normal))

        # A caption drag moves the window along with the pointer (down and
        # to the right; the system may drop some motions on a loaded machine).
        layout, _ = log.last_layout(fixed)
        left, top, right, bottom = layout["frame"]
        xid = x_window(titles[fixed])
        steps = ["mousemove", str(left + 60), str(top + 10), "mousedown", "1", "sleep", "0.4"]
        for d in range(3, 33, 3):
            steps += ["mousemove", str(left + 60 + d), str(top + 10 + d * 2 // 3), "sleep", "0.15"]
        steps += ["sleep", "0.4", "mouseup", "1"]
        run(None, ["xdotool"] + steps)
        # The window follows the drag a little later: wait until it moved.
        moved = settled(lambda: geometry(xid), lambda g: (g["x"], g["y"]) != (left, top))
        if not (left < moved["x"] <= left + 30 and top < moved["y"] <= top + 20):
            failures.append("caption drag: window at %d,%d, expected right of %d and below %d, at most 30,20 away" %
                            (moved["x"], moved["y"], left, top))
        if (moved["w"], moved["h"]) != (right - left, bottom - top):
            failures.append("caption drag: window size %dx%d changed" % (moved["w"], moved["h"]))

        # The close box becomes a close request; the demo then destroys the window.
        layout, _ = log.last_layout(path)
        left, top, right, bottom = layout["frame"]
        run(None, ["xdotool", "mousemove", str(right - 13), str(top + 11), "click", "1"])
        log.wait_for(lambda ls: "destroyed %d" % path in ls, "the path window destroyed")
        if "event %d %d" % (path, CLOSE_REQUEST) not in log.lines():
            failures.append("no close request before the path window went")
        if settled(lambda: x_window(titles[path]), lambda found: not found):
            failures.append("the closed window is still on the display")
        screenshot(folder, "root-end")
    finally:
        end_demo(demo, quit_file, failures)
    report(failures, "uidemo: windows, cells, input, controls, resize, zoom, move and close as logged")


def end_demo(demo, quit_file, failures):
    """Asks uidemo to quit through its quit file; it must end with 0."""
    open(quit_file, "w").close()
    end_uidemo(demo, failures)


def report(failures, success):
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        raise SystemExit(1)
    print(success)


if __name__ == "__main__":
    main()
