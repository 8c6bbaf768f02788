"""Drives uidemo's list page with real X input (xdotool): keys and
type-ahead in a 10,000-row list, a held arrow button, a click on the track
and a thumb drag, Shift and Ctrl clicks, press-and-drag marking, the caret
keys of a grid, and a tree expanded and collapsed by keys and by dragging.
Compares the current item, top item and thumb that uidemo logged with the
input, and samples the pixels the X server shows: the current row, a
marked row, a row both current and marked, the list's header band inside
its frame, the thumb at the track's end after End, and the checker of an
idle slider's track. Screenshots of every step stay in the build folder
(test-scratch/lists/)."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

ROWS = 10000
RIGHT_PRESS = 0x202
# The list forgets what was typed after this long without a key (the list's
# kTypeAheadMs with a margin): the check waits it out where a new search must
# begin. It counts from when the log showed the last key's result, so the
# pause between the two keys as the list sees them is never shorter.
TYPE_AHEAD_SECONDS = 1.2
WORDS = ["Alder", "Birch", "Cedar", "Dogwood", "Elm", "Fir", "Ginkgo", "Hazel", "Ilex", "Juniper", "Kauri",
         "Larch", "Maple", "Nutmeg", "Oak", "Pine", "Quince", "Rowan", "Spruce", "Teak", "Ulmus", "Vine",
         "Walnut", "Xylosma", "Yew", "Zelkova"]


def fields(line):
    return line.split()


def last(lines, word):
    found = [fields(line) for line in lines if line.startswith(word + " ")]
    return found[-1] if found else None


def rect(lines, word):
    return tuple(int(v) for v in last(lines, word)[1:5])


def list_state(lines):
    """(current, top, thumb y, thumb height) as last logged."""
    f = last(lines, "list")
    return int(f[2]), int(f[4]), int(f[6]), int(f[7])


def xdotool(*steps):
    demo.run(None, ["xdotool"] + [str(step) for step in steps])


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "lists")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    winerun.built_program(args, demo.PROGRAM)
    program = demo.start_uidemo(args, folder, log, quit_file, "--lists")
    failures = []
    shots = [0]
    try:
        lines = log.wait_for(lambda ls: "ready" in ls, "ready")
        window = last(lines, "listwindow")
        ox, oy = int(window[4]), int(window[5])
        colours = dict(zip(last(lines, "colours")[1::2], last(lines, "colours")[2::2]))
        pane = rect(lines, "listpane")
        pitch, visible = int(last(lines, "listpitch")[1]), int(last(lines, "listpitch")[3])
        bar = rect(lines, "vbar")
        arrow_height = int(last(lines, "arrowheight")[1])
        grid = rect(lines, "gridpane")
        slider = rect(lines, "slider")

        def screen(x, y):
            return ox + x, oy + y

        def shot(name):
            shots[0] += 1
            return demo.screenshot(folder, "%02d-%s" % (shots[0], name))

        def row_pixel(image, row):
            return demo.pixel(image, *screen(pane[2] - 3, pane[1] + row * pitch + 1))

        # A right click on the window's empty corner below the slider is the
        # marker: the window takes input in order, so what the input before
        # it did is in the log once the marker's press is. It does nothing
        # else; a press the X server drops is sent again.
        marker = screen(slider[0] + 130, slider[3] + 100)
        window_id = int(window[1])

        def marker_presses(ls):
            return sum(1 for line in ls if line.startswith("input ") and int(line.split()[1], 16) == RIGHT_PRESS
                       and int(line.split()[4]) == window_id)

        def settle():
            """The log once everything sent before has been handled."""
            before = marker_presses(log.lines())
            for attempt in range(3):
                xdotool("mousemove", *marker, "click", 3)
                ls = log.wait_for(lambda ls: marker_presses(ls) > before, "the marker click", required=attempt == 2)
                if ls:
                    return ls
            return log.lines()

        def state_after(name, steps, condition):
            if steps:
                xdotool(*steps)
            log.wait_for(lambda ls: condition(list_state(ls)), name, required=False)
            return list_state(settle())

        def shot_until(name, shows):
            """A screenshot taken again until shows(image) or the settle time
            is over: the X server shows a paint a little after the log."""
            return demo.settled(lambda: shot(name), shows)

        def expect_state(name, got, current=None, top=None):
            if current is not None and got[0] != current:
                failures.append("%s: current item %d, expected %d" % (name, got[0], current))
            if top is not None and got[1] != top:
                failures.append("%s: top item %d, expected %d" % (name, got[1], top))

        def expect_colour(name, image, row, colour):
            got = row_pixel(image, row)
            if got != colours[colour]:
                failures.append("%s: row %d shows %s, expected the %s colour %s" %
                                (name, row, got, colour, colours[colour]))

        image = shot_until("start", lambda image: row_pixel(image, 0) == colours["current"] and
                           row_pixel(image, 3) == colours["marked"])
        expect_colour("the current row", image, 0, "current")
        expect_colour("a marked row", image, 3, "marked")
        if row_pixel(image, 1) != colours["window"]:
            failures.append("a plain row shows %s, expected the window colour" % row_pixel(image, 1))
        # The header band: its own pane in the face colour between the ring
        # around the rows and the frame's dark top edge.
        band = rect(lines, "listheader")
        x = band[2] - 3
        band_samples = [
            ("the ring above the rows", pane[1] - 1, "window"),
            ("the band's bottom", band[3], "face"),
            ("the band's top", band[1], "face"),
            ("the frame's top edge above the band", band[1] - 2, "shadow"),
        ]
        for name, y, colour in band_samples:
            got = demo.pixel(image, *screen(x, y))
            if got != colours[colour]:
                failures.append("%s at (%d, %d) shows %s, expected the %s colour %s" %
                                (name, x, y, got, colour, colours[colour]))
        odd, even = last(lines, "checker")[1:3]
        for dx in (0, 1):
            x, y = slider[0] + 10 + dx, slider[1] + 5
            want = odd if (x + y) % 2 else even
            got = demo.pixel(image, *screen(x, y))
            if got != want:
                failures.append("the idle slider's track shows %s at (%d, %d), expected the checker's %s" %
                                (got, x, y, want))

        xdotool("mousemove", *screen(pane[0] + 20, pane[1] + 2 * pitch + 2), "click", 1)
        got = state_after("a click on row 2", [], lambda s: s[0] == 2)
        expect_state("a click on row 2", got, current=2, top=0)
        if last(log.lines(), "marks") != ["marks", "2", "2", "1"]:
            failures.append("a plain click on row 2 gave marks %s, expected item 2 marked" % last(log.lines(), "marks"))
        got = state_after("Down", ["key", "Down"], lambda s: s[0] == 3)
        expect_state("Down", got, current=3, top=0)
        expect_colour("the current marked row",
                      shot_until("current-marked", lambda image: row_pixel(image, 3) == colours["currentmarked"]),
                      3, "currentmarked")
        got = state_after("PgDn", ["key", "Next"], lambda s: s[0] != 3)
        expect_state("PgDn", got, current=3 + visible - 1)
        got = state_after("End", ["key", "End"], lambda s: s[0] == ROWS - 1)
        expect_state("End", got, current=ROWS - 1, top=ROWS - visible)
        track_end = screen((bar[0] + bar[2]) // 2, bar[3] - 3)
        image = shot_until("end", lambda image: demo.pixel(image, *track_end) == colours["face"])
        face = demo.pixel(image, *track_end)
        if face != colours["face"]:
            failures.append("after End the track's end shows %s, not the thumb's face %s" % (face, colours["face"]))
        if got[2] + got[3] != bar[3] - bar[1] + 1:
            failures.append("after End the logged thumb (%d, %d) does not end at the track's end" % got[2:])
        got = state_after("Home", ["key", "Home"], lambda s: s[0] == 0)
        expect_state("Home", got, current=0, top=0)

        # Type-ahead: item i begins with the word i % 26.
        got = state_after("typing c", ["key", "c"], lambda s: s[0] == 2)
        expect_state("typing c", got, current=2)
        got = state_after("c twice", ["key", "--delay", "100", "c", "c"], lambda s: s[0] == 54)
        expect_state("c again within a second, twice", got, current=54)
        time.sleep(TYPE_AHEAD_SECONDS)
        got = state_after("typing Shift+C", ["key", "shift+c"], lambda s: s[0] == 28)
        expect_state("Shift+C searches backwards", got, current=28)

        # A held down arrow scrolls on: it is held until the list moved five
        # rows, however long that takes.
        top_before = list_state(log.lines())[1]
        down_arrow = screen((bar[0] + bar[2]) // 2, bar[3] + 1 + arrow_height // 2)
        xdotool("mousemove", *down_arrow, "mousedown", 1)
        log.wait_for(lambda ls: list_state(ls)[1] >= top_before + 5, "a held arrow", required=False)
        xdotool("mouseup", 1)
        got = list_state(settle())
        shot("arrow-held")
        if got[1] < top_before + 5:
            failures.append("holding the down arrow moved the top from %d to %d only" % (top_before, got[1]))

        # A click on the track below the thumb pages once.
        top_before, thumb_y = got[1], got[2]
        below = screen((bar[0] + bar[2]) // 2, bar[1] + thumb_y + got[3] + 10)
        xdotool("mousemove", *below, "click", 1)
        got = list_state(settle())
        if got[1] != top_before + visible - 1:
            failures.append("a track click moved the top from %d to %d, expected a page of %d" %
                            (top_before, got[1], visible - 1))

        # A thumb drag: the thumb lands where the log says.
        start = screen((bar[0] + bar[2]) // 2, bar[1] + got[2] + got[3] // 2)
        xdotool("mousemove", *start, "mousedown", 1, "mousemove_relative", "--", 0, 40,
                "mousemove_relative", "--", 0, 40)
        time.sleep(0.3)
        xdotool("mouseup", 1)
        got = list_state(settle())
        thumb_centre = screen((bar[0] + bar[2]) // 2, bar[1] + got[2] + got[3] // 2)
        image = shot_until("thumb-dragged", lambda image: demo.pixel(image, *thumb_centre) == colours["face"])
        expected_y = (bar[3] - bar[1] + 1 - got[3]) * got[1] // (ROWS - visible)
        if abs(got[2] - expected_y) > 1:
            failures.append("after the drag the thumb is logged at %d, expected %d for top %d" %
                            (got[2], expected_y, got[1]))
        face = demo.pixel(image, *thumb_centre)
        if face != colours["face"]:
            failures.append("the dragged thumb does not show at its logged place (%s)" % face)
        if got[1] < 1000:
            failures.append("a thumb drag of 80 pixels moved the top to %d only" % got[1])

        # Shift+click: the range from the current item takes its state.
        current, top = got[0], got[1]
        xdotool("keydown", "shift", "mousemove", *screen(pane[0] + 20, pane[1] + 4 * pitch + 2), "click", 1,
                "keyup", "shift")
        log.wait_for(lambda ls: last(ls, "marks") and int(last(ls, "marks")[2]) == top + 4, "the Shift range",
                     required=False)
        want = ["marks", str(min(current, top + 4)), str(max(current, top + 4))]
        if (last(log.lines(), "marks") or [])[:3] != want:
            failures.append("Shift+click on row 4 gave marks %s, expected %s" % (last(log.lines(), "marks"), want))

        # Press and drag past the bottom edge: the list scrolls and the range grows.
        shift_range = last(log.lines(), "marks")
        top = list_state(log.lines())[1]
        start = top + 2
        if shift_range and int(shift_range[1]) <= start <= int(shift_range[2]):
            was_marked = shift_range[3] == "1"
        else:
            was_marked = start % 7 == 3 or start == 2
        drag_state = "0" if was_marked else "1"
        xdotool("mousemove", *screen(pane[0] + 20, pane[1] + 2 * pitch + 2), "mousedown", 1,
                "mousemove", *screen(pane[0] + 20, pane[1] + 6 * pitch), "mousemove", *screen(pane[0] + 20, pane[3] + 30))
        # Held below the list until it scrolled five rows, however long that takes.
        log.wait_for(lambda ls: list_state(ls)[1] >= top + 5, "the list scrolling under a held drag", required=False)
        shot("drag-marking")
        xdotool("mouseup", 1)
        log.wait_for(lambda ls: last(ls, "marks") and int(last(ls, "marks")[1]) == top + 2, "the dragged range",
                     required=False)
        lines = settle()
        marks = last(lines, "marks")
        got = list_state(lines)
        if got[1] < top + 5:
            failures.append("a drag held below the list moved the top from %d to %d only" % (top, got[1]))
        if marks is None or int(marks[1]) != start or int(marks[2]) < top + visible + 4 or marks[3] != drag_state:
            failures.append("the dragged range became %s, expected %d to past %d with state %s" %
                            (marks, start, top + visible + 4, drag_state))

        # Ctrl+click out of explorer mode toggles the one item: twice undoes it.
        top = list_state(log.lines())[1]
        item = top + 1
        ctrl_marks = []
        for click in range(2):
            count_before = sum(1 for line in log.lines() if line.startswith("marks "))
            xdotool("keydown", "ctrl", "mousemove", *screen(pane[0] + 20, pane[1] + pitch + 2), "click", 1,
                    "keyup", "ctrl")
            log.wait_for(lambda ls: sum(1 for line in ls if line.startswith("marks ")) > count_before,
                         "Ctrl+click %d" % (click + 1), required=False)
            ctrl_marks.append(last(log.lines(), "marks"))
        if (ctrl_marks[0] is None or ctrl_marks[1] is None or ctrl_marks[0][1:3] != [str(item)] * 2 or
                ctrl_marks[1][1:3] != [str(item)] * 2 or ctrl_marks[0][3] == ctrl_marks[1][3]):
            failures.append("two Ctrl+clicks on item %d gave marks %s, expected the item toggled and back" %
                            (item, ctrl_marks))
        got = state_after("Ctrl+click", [], lambda s: s[0] == item)
        expect_state("Ctrl+click", got, current=item)
        shot("ctrl-clicks")

        # The grid: caret keys move the caret and the view follows.
        xdotool("mousemove", *screen(grid[0] + 10, grid[1] + 10), "click", 1)
        settle()
        for _ in range(3):
            xdotool("key", "Down")
        xdotool("key", "Right")
        caret = last(settle(), "grid")
        if caret is None or caret[2:4] != ["1", "3"] or caret[-1] != "1":
            failures.append("three Down and one Right in the grid gave %s, expected caret 1 3 shown" % caret)
        xdotool("key", "Next", "Next", "Next", "Next", "Next", "Next", "Next", "Next")
        caret = last(settle(), "grid")
        if caret is None or int(caret[6]) == 0:
            failures.append("paging the grid's caret down did not scroll the view: %s" % caret)
        shot("grid")

        # The tree: boxes and a dotted connector, expanding by keys and by dragging.
        tree = rect(lines, "treepane")
        tree_pitch, stub = int(last(lines, "treegeometry")[2]), int(last(lines, "treegeometry")[4])
        tree_colours = dict(zip(last(lines, "treecolours")[1::2], last(lines, "treecolours")[2::2]))

        def tree_pixel(image, x, row, dy):
            return demo.pixel(image, *screen(tree[0] + x, tree[1] + row * tree_pitch + dy))

        image = shot("tree")
        samples = [
            # Programs (row 2, level 2) is collapsed: the plus's upright shows above the middle.
            ("the plus box of a collapsed item", 19 * 2 - 15 + 4, 2, stub - 2, "text"),
            ("the minus box of an expanded item has no upright", 19 - 15 + 4, 1, stub - 2, "window"),
            ("the minus box's bar", 19 - 15 + 4, 1, stub, "text"),
            # Drive D (row 4) has a sibling below: a dotted line through its row.
            ("the dotted connector's first pixel", 8, 4, 0, "shadow"),
            ("the dotted connector's second pixel", 8, 4, 1, "window"),
        ]
        for name, x, row, dy, colour in samples:
            got = tree_pixel(image, x, row, dy)
            if got != tree_colours[colour]:
                failures.append("%s shows %s, expected %s" % (name, got, tree_colours[colour]))

        # The click makes the root current and gives the tree the focus.
        xdotool("mousemove", *screen(tree[0] + 60, tree[1] + 4), "click", 1)
        settle()
        xdotool("key", "Down", "Down", "Down", "Down", "plus")
        log.wait_for(lambda ls: last(ls, "tree") and last(ls, "tree")[1] == "expanded", "the tree's '+'",
                     required=False)
        if last(log.lines(), "tree") != ["tree", "expanded", "4", "rows", "8"]:
            failures.append("four Down and '+' on the tree gave %s, expected Drive D expanded to 8 rows" %
                            last(log.lines(), "tree"))
        xdotool("key", "minus")
        log.wait_for(lambda ls: last(ls, "tree") and last(ls, "tree")[1] == "collapsed", "the tree's '-'",
                     required=False)
        if last(log.lines(), "tree") != ["tree", "collapsed", "4", "rows", "6"]:
            failures.append("'-' on the tree gave %s, expected Drive D collapsed to 6 rows" % last(log.lines(), "tree"))
        # Dragging Drive E (row 5) down expands its whole subtree.
        xdotool("mousemove", *screen(tree[0] + 60, tree[1] + 5 * tree_pitch + 4), "mousedown", 1,
                "mousemove", *screen(tree[0] + 60, tree[1] + 6 * tree_pitch + 4),
                "mousemove", *screen(tree[0] + 60, tree[1] + 7 * tree_pitch + 4))
        time.sleep(0.6)
        xdotool("mouseup", 1)
        log.wait_for(lambda ls: last(ls, "tree") and last(ls, "tree")[1:3] == ["expanded", "5"], "the tree's drag",
                     required=False)
        if last(log.lines(), "tree") != ["tree", "expanded", "5", "rows", "9"]:
            failures.append("dragging Drive E down gave %s, expected its subtree expanded to 9 rows" %
                            last(log.lines(), "tree"))
        shot("tree-expanded")
        # Dragging Drive E up collapses it again.
        xdotool("mousemove", *screen(tree[0] + 60, tree[1] + 5 * tree_pitch + 4), "mousedown", 1,
                "mousemove", *screen(tree[0] + 60, tree[1] + 4 * tree_pitch + 4),
                "mousemove", *screen(tree[0] + 60, tree[1] + 3 * tree_pitch + 4))
        time.sleep(0.6)
        xdotool("mouseup", 1)
        log.wait_for(lambda ls: last(ls, "tree") and last(ls, "tree")[1:3] == ["collapsed", "5"],
                     "the tree's drag up", required=False)
        if last(log.lines(), "tree") != ["tree", "collapsed", "5", "rows", "6"]:
            failures.append("dragging Drive E up gave %s, expected it collapsed to 6 rows" % last(log.lines(), "tree"))
        shot("tree-collapsed")
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "lists: keys, type-ahead, arrows, track and thumb move the list as logged; colours show")


if __name__ == "__main__":
    main()
