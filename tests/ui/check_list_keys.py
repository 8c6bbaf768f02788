"""Drives uidemo's list and tab pages with real X input (xdotool): the grid
scrolled by the wheel, by its arrows one row and one column at a time, and
left with Tab; the tree's boxes and items clicked and Right and Left; the
10,000-row list scrolled by the wheel by the system's rows per notch; the
tab strip reached with Tab and turned with the arrows and Ctrl+Tab; an
idle bar's arrows greyed.
After every grid scroll the rows the scroll uncovered must show only their
own text: right of each row's text the pane shows the window colour, no
letters of the rows that stood there before. Screenshots of every step stay
in the build folder (test-scratch/list-keys/)."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

# The demo grid's words; row r reads "%04d w[r] w[3r] w[7r]".
WORDS = ["Alder", "Birch", "Cedar", "Dogwood", "Elm", "Fir", "Ginkgo", "Hazel", "Ilex", "Juniper", "Kauri",
         "Larch", "Maple", "Nutmeg", "Oak", "Pine", "Quince", "Rowan", "Spruce", "Teak", "Ulmus", "Vine",
         "Walnut", "Xylosma", "Yew", "Zelkova"]
GRID_ROWS = 200
# Pixels arrive on the X server after the demo logs: a state is awaited
# this long before the check gives up on it.
SETTLE_SECONDS = 10


def grid_text(row):
    n = len(WORDS)
    return "%04d %s %s %s" % (row, WORDS[row % n], WORDS[(row * 3) % n], WORDS[(row * 7) % n])


def last(lines, word):
    found = [line.split() for line in lines if line.startswith(word + " ")]
    return found[-1] if found else None


def count(lines, word):
    return sum(1 for line in lines if line.startswith(word + " ") or line == word)


def rect(lines, word):
    return tuple(int(v) for v in last(lines, word)[1:5])


def area_pixels(image, left, top, width, height):
    """Rows of 'rrggbb' strings of a screen area."""
    raw = subprocess.run(["convert", image, "-crop", "%dx%d+%d+%d" % (width, height, left, top), "-depth", "8",
                          "rgb:-"], capture_output=True, timeout=60, check=True).stdout
    return [["%02x%02x%02x" % tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


class Session:
    def __init__(self, args, switch, name):
        self.folder = demo.prepare_window_check(args, demo.TOOLS, name)
        self.log = demo.DemoLog(os.path.join(self.folder, "log.txt"))
        self.quit_file = os.path.join(self.folder, "quit")
        winerun.built_program(args, demo.PROGRAM)
        self.program = demo.start_uidemo(args, self.folder, self.log, self.quit_file, switch)
        self.shots = 0

    def shot(self, name):
        self.shots += 1
        return demo.screenshot(self.folder, "%02d-%s" % (self.shots, name))

    def act(self, steps, what, condition):
        """Runs xdotool steps and waits until the log lines after them
        satisfy condition; False (and a note) when they never do."""
        before = len(self.log.lines())
        demo.xdotool(*steps)
        got = self.log.wait_for(lambda ls: condition(ls[before:]), what, required=False)
        return got is not None


def check_grid(s, failures):
    lines = s.log.wait_for(lambda ls: "ready" in ls, "ready")
    window = last(lines, "listwindow")
    ox, oy = int(window[4]), int(window[5])
    colours = dict(zip(last(lines, "colours")[1::2], last(lines, "colours")[2::2]))
    grid = rect(lines, "gridpane")
    cell_width, cell_height = int(last(lines, "gridcell")[1]), int(last(lines, "gridcell")[2])
    visible_rows = int(last(lines, "gridcell")[5])
    vbar, hbar = rect(lines, "gridvbar"), rect(lines, "gridhbar")
    wheel_lines = int(last(lines, "wheellines")[1])
    arrow = int(last(lines, "arrowheight")[1])
    first = [0, 0]

    def screen(x, y):
        return ox + x, oy + y

    def stale_rows(image):
        """The rows that show anything right of their own text."""
        width, height = grid[2] - grid[0] + 1, visible_rows * cell_height
        pixels = area_pixels(image, *screen(grid[0], grid[1]), width, height)
        stale = []
        for r in range(visible_rows):
            row = first[1] + r
            end = (len(grid_text(row)) - first[0]) * cell_width if row < GRID_ROWS else 0
            for y in range(r * cell_height, (r + 1) * cell_height):
                if any(p != colours["window"] for p in pixels[y][max(end, 0) + 1:]):
                    stale.append("%d (%s)" % (row, grid_text(row)))
                    break
        return stale

    def scrolled(name, steps, column, row):
        def at_cell(ls):
            view = last(ls, "gridview")
            return view is not None and [int(view[2]), int(view[3])] == [column, row]
        if not s.act(steps, name, at_cell):
            view = last(s.log.lines(), "gridview")
            failures.append("%s: the grid's first cell is %s, expected %d %d" % (name, view, column, row))
            return
        first[0], first[1] = column, row
        deadline = time.time() + SETTLE_SECONDS
        while True:
            image = s.shot("grid-" + name.replace(" ", "-"))
            stale = stale_rows(image)
            if not stale or time.time() > deadline:
                break
        if stale:
            failures.append("%s: rows %s show letters right of their text (%s)" % (name, ", ".join(stale), image))

    # The idle bar's arrows are greyed as the system draws a disabled bar's.
    arrow_box = rect(lines, "sliderleftarrow")
    deadline = time.time() + SETTLE_SECONDS
    while True:
        image = s.shot("idle-bar")
        centre = demo.pixel(image, *screen((arrow_box[0] + arrow_box[2]) // 2, (arrow_box[1] + arrow_box[3]) // 2))
        if centre == colours["shadow"] or time.time() > deadline:
            break
    if centre != colours["shadow"]:
        failures.append("the idle bar's left arrow shows %s at its centre, expected the greyed glyph %s" %
                        (centre, colours["shadow"]))

    # Focus on the grid, then the wheel: two notches down, one up.
    if not s.act(["mousemove", *screen(grid[0] + 10, grid[1] + 10), "click", 1], "the grid's focus",
                 lambda ls: "focus grid" in ls):
        failures.append("a click on the grid did not give it the focus")
    scrolled("two wheel notches down", ["click", "--delay", "150", "--repeat", "2", 5], 0, 2 * wheel_lines)
    scrolled("a wheel notch up", ["click", 4], 0, wheel_lines)
    # The arrows scroll one row (moving pixels) and one column at a time.
    down = screen((vbar[0] + vbar[2]) // 2, vbar[3] + 1 + arrow // 2)
    for step in range(1, 4):
        scrolled("the down arrow %d" % step, ["mousemove", *down, "click", 1], 0, wheel_lines + step)
    up = screen((vbar[0] + vbar[2]) // 2, vbar[1] - 1 - arrow // 2)
    scrolled("the up arrow", ["mousemove", *up, "click", 1], 0, wheel_lines + 2)
    right = screen(hbar[2] + 1 + arrow // 2, (hbar[1] + hbar[3]) // 2)
    for step in range(1, 4):
        scrolled("the right arrow %d" % step, ["mousemove", *right, "click", 1], step, wheel_lines + 2)
    left = screen(hbar[0] - 1 - arrow // 2, (hbar[1] + hbar[3]) // 2)
    scrolled("the left arrow", ["mousemove", *left, "click", 1], 2, wheel_lines + 2)

    # Tab leaves the grid for the tree; Shift+Tab comes back.
    if not s.act(["mousemove", *screen(grid[0] + 10, grid[1] + 10), "click", 1, "key", "Tab"],
                 "Tab out of the grid", lambda ls: "focus tree" in ls):
        failures.append("Tab in the grid did not move the focus to the tree")
    if not s.act(["key", "shift+Tab"], "Shift+Tab back", lambda ls: "focus grid" in ls):
        failures.append("Shift+Tab in the tree did not move the focus back to the grid")


def check_tree(s, failures):
    lines = s.log.lines()
    window = last(lines, "listwindow")
    ox, oy = int(window[4]), int(window[5])
    tree = rect(lines, "treepane")
    pitch = int(last(lines, "treegeometry")[2])

    def at(x, row):
        return ox + tree[0] + x, oy + tree[1] + row * pitch + pitch // 2

    def box(level):
        return 19 * level - 11

    # Rows: Desktop, Drive C (open), Programs (closed), Users, Drive D, Drive E.
    steps = [
        ("a click on Programs' box", ["mousemove", *at(box(2), 2), "click", 1], ["tree", "expanded", "2", "rows", "7"]),
        ("a second click on it", ["mousemove", *at(box(2), 2), "click", 1], ["tree", "collapsed", "2", "rows", "6"]),
        ("a click on Drive D's text", ["mousemove", *at(19 + 20, 4), "click", 1], ["tree", "current", "4"]),
        ("Right on Drive D", ["key", "Right"], ["tree", "expanded", "4", "rows", "8"]),
        ("Right on the open Drive D", ["key", "Right"], ["tree", "current", "5"]),
        ("Left on Archive", ["key", "Left"], ["tree", "current", "4"]),
        ("Left on the open Drive D", ["key", "Left"], ["tree", "collapsed", "4", "rows", "6"]),
    ]
    for name, keys, expected in steps:
        if not s.act(keys, name, lambda ls: last(ls, "tree") == expected):
            failures.append("%s: the tree logged %s, expected %s" % (name, last(s.log.lines(), "tree"), expected))
        s.shot("tree-" + name.replace(" ", "-").replace("'", ""))


def check_list_wheel(s, failures):
    lines = s.log.lines()
    window = last(lines, "listwindow")
    ox, oy = int(window[4]), int(window[5])
    pane = rect(lines, "listpane")
    pitch = int(last(lines, "listpitch")[1])
    wheel_lines = int(last(lines, "wheellines")[1])
    point = (ox + pane[0] + 20, oy + pane[1] + 3 * pitch + 2)
    if not s.act(["mousemove", *point, "click", 1], "a click on list row 3",
                 lambda ls: last(ls, "list") is not None and last(ls, "list")[2] == "3"):
        failures.append("a click on the list's row 3 did not make item 3 current: %s" % last(s.log.lines(), "list"))
    for name, button, top in (("a wheel notch down", 5, wheel_lines), ("two notches down", 5, 3 * wheel_lines),
                              ("a notch up", 4, 2 * wheel_lines)):
        repeat = 2 if name.startswith("two") else 1
        if not s.act(["click", "--delay", "150", "--repeat", repeat, button], name,
                     lambda ls: last(ls, "list") is not None and last(ls, "list")[4] == str(top)):
            failures.append("%s: the list logged %s, expected top %d" % (name, last(s.log.lines(), "list"), top))
        got = last(s.log.lines(), "list")
        if got and got[2] != "3":
            failures.append("%s moved the current item to %s" % (name, got[2]))
    s.shot("list-wheel")


def check_tabs(s, failures):
    s.log.wait_for(lambda ls: "ready" in ls, "ready")

    def selected(ls):
        return [line.split()[2] for line in ls if line.startswith("selected ")]

    def button_click(ls):
        return any(line.startswith("tab-event ") and line.split()[2] == "20" for line in ls)

    # The strip has the focus first; Tab goes to the page's button (Space
    # clicks it), Tab again back to the strip, whose arrows turn the pages.
    if not s.act(["key", "Tab", "space"], "Tab to the page's button", button_click):
        failures.append("Tab and Space did not click the page's button")
    steps = [
        ("Tab back to the strip and Right", ["key", "Tab", "Right"], "1"),
        ("Right", ["key", "Right"], "2"),
        ("Left", ["key", "Left"], "1"),
        ("Ctrl+Tab", ["key", "ctrl+Tab"], "2"),
        ("Ctrl+Tab again", ["key", "ctrl+Tab"], "3"),
        ("Ctrl+Tab on the last tab", ["key", "ctrl+Tab"], "0"),
        ("Shift+Ctrl+Tab on the first tab", ["key", "ctrl+shift+Tab"], "3"),
    ]
    for name, keys, expected in steps:
        if not s.act(keys, name, lambda ls: selected(ls) == [expected]):
            failures.append("%s: the tabs selected were %s, expected %s" %
                            (name, selected(s.log.lines())[-2:], expected))
        s.shot("tabs-" + name.replace(" ", "-").replace("+", ""))


def main():
    args = winerun.parse_args()
    failures = []
    lists = Session(args, "--lists", "list-keys")
    try:
        check_grid(lists, failures)
        check_tree(lists, failures)
        check_list_wheel(lists, failures)
    finally:
        demo.end_demo(lists.program, lists.quit_file, failures)
    tabs = Session(args, "--tabs", "tab-keys")
    try:
        check_tabs(tabs, failures)
    finally:
        demo.end_demo(tabs.program, tabs.quit_file, failures)
    demo.report(failures, "list keys: the grid's scrolls leave no stale letters, Tab leaves it; tree clicks, boxes, "
                          "Right/Left; the wheel by the system's rows; Tab, arrows and Ctrl+Tab on the tab strip")


if __name__ == "__main__":
    main()
