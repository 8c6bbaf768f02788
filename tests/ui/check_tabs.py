"""Drives uidemo's tab page with real X input (xdotool): tabs by click,
Alt+Right and Alt+Left (wrapping at both ends), Alt+letter and the plain
letter, and a click or letter of the selected tab that changes nothing.
Compares the selections uidemo logged with the input and samples the
selected tab's overhang and the page's top edge beside it. Screenshots
stay in the build folder (test-scratch/tabs/)."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

PAGE_BUTTON = 20  # the page's button, which keeps the focus
TAB_COUNT = 4


def fields(line):
    return line.split()


def tab_results(lines):
    """The selections ("selected", tab) and the page button's events
    ("tab-event", id) in order."""
    return [(f[0], int(f[2])) for f in (fields(line) for line in lines) if f[0] in ("selected", "tab-event")]


def last_layout(lines):
    """The client origin, the tabs (rect, letter) and colours of the latest layout."""
    origin, tabs, colours = None, [], {}
    for line in lines:
        f = fields(line)
        if f[0] == "tabwindow":
            origin, tabs = (int(f[4]), int(f[5])), []
        elif f[0] == "tab":
            tabs.append((tuple(int(v) for v in f[2:6]), f[6]))
        elif f[0] == "tabcolours":
            colours = dict(zip(f[1::2], f[2::2]))
    return origin, tabs, colours


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "tabs")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    winerun.built_program(args, demo.PROGRAM)
    program = demo.start_uidemo(args, folder, log, quit_file, "--tabs")
    failures = []
    step = [0]
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        if not demo.settled(lambda: demo.x_window("Velwin demo tabs"), lambda found: found):
            raise SystemExit("the tab window never showed on the display")

        def tab_centre(index):
            origin, tabs, _ = last_layout(log.lines())
            rect = tabs[index][0]
            return origin[0] + (rect[0] + rect[2]) // 2, origin[1] + (rect[1] + rect[3]) // 2

        def page_button():
            origin, _, _ = last_layout(log.lines())
            r = demo.demo_controls(log.lines())[PAGE_BUTTON]
            return origin[0] + (r[0] + r[2]) // 2, origin[1] + (r[1] + r[3]) // 2

        def act(name, steps, expected):
            """expected: the tab selected afterwards, None when nothing may
            change. What the case selected is what came before a later
            click on the page's button (it keeps the focus it has)."""
            before = len(tab_results(log.lines()))
            demo.xdotool(*steps)
            if expected is not None:
                log.wait_for(lambda ls: any(r[0] == "selected" for r in tab_results(ls)[before:]), name)
            found = demo.results_before_marker(
                log, tab_results, before, ["mousemove", *page_button(), "click", 1],
                lambda found: next((i for i, r in enumerate(found) if r[0] == "tab-event"), None), name)
            got = [r[1] for r in found if r[0] == "selected"]
            want = [] if expected is None else [expected]
            if got != want:
                failures.append("%s: the tabs selected were %s, expected %s" % (name, got, want))
            step[0] += 1
            demo.screenshot(folder, "tabs-%02d" % step[0])

        _, tabs, _ = last_layout(log.lines())
        letters = [letter for _, letter in tabs]
        if letters != ["G", "V", "O", "P"]:
            failures.append("the tabs carry the letters %s, expected G V O P" % letters)

        act("a click on Fonts", ["mousemove", *tab_centre(2), "click", 1], 2)
        act("a click on the selected tab", ["mousemove", *tab_centre(2), "click", 1], None)
        act("Alt+Right", ["key", "alt+Right"], 3)
        act("Alt+Right on the last tab", ["key", "alt+Right"], 0)
        act("Alt+Left on the first tab", ["key", "alt+Left"], TAB_COUNT - 1)
        act("Alt+V", ["key", "alt+v"], 1)
        act("the plain letter g", ["key", "g"], 0)
        act("the selected tab's letter", ["key", "alt+g"], None)
        act("a click on View", ["mousemove", *tab_centre(1), "click", 1], 1)

        # View is selected: it stands 2 pixels over Fonts' left edge, and the
        # page's top edge begins right of that.
        shot = demo.screenshot(folder, "tabs-view")
        origin, tabs, colours = last_layout(log.lines())
        view = tabs[1][0]
        overhang = demo.pixel(shot, origin[0] + view[2] + 2, origin[1] + view[1] + 6)
        if overhang != colours["dark"]:
            failures.append("the selected tab's right edge shows %s at its overhang, expected %s" %
                            (overhang, colours["dark"]))
        page_top = int(colours["pagetop"])
        edge = demo.pixel(shot, origin[0] + view[2] + 4, origin[1] + page_top)
        under = demo.pixel(shot, origin[0] + (view[0] + view[2]) // 2, origin[1] + page_top)
        if edge != colours["light"]:
            failures.append("the page's top edge beside the selected tab shows %s, expected %s" %
                            (edge, colours["light"]))
        if under != colours["face"]:
            failures.append("the page's top edge runs under the selected tab (%s)" % under)
    finally:
        demo.end_demo(program, quit_file, failures)
    demo.report(failures, "tabs: clicks, Alt+Left/Right with wrapping and letters select tabs; the selected tab stands over the page")


if __name__ == "__main__":
    main()
