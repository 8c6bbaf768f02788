"""Drives the drive bar of drive_bar_probe's window with real X input
(xdotool): a click on a drive tab and Alt+letter of a present drive send
the window to that drive; Alt+Q without a drive Q goes nowhere, shown
after a later Alt+C that must arrive. The tabs are the present drives in
letter order. Screenshots stay in the build folder
(test-scratch/drive-bar/)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "ui"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import check_uidemo as demo  # noqa: E402
import winerun  # noqa: E402

PROGRAM = "tests/windows/drive_bar_probe.exe"
TITLE = "Velwin drive bar probe"
PRESENT = "CDW"


def last_layout(lines):
    """The client origin and the tabs (rect, letter) of the latest layout."""
    origin, tabs = None, []
    for line in lines:
        f = line.split()
        if f[0] == "layout":
            origin, tabs = (int(f[2]), int(f[3])), []
        elif f[0] == "tab":
            tabs.append((tuple(int(v) for v in f[2:6]), f[6]))
    return origin, tabs


def gotos(lines):
    return [line.split()[1] for line in lines if line.startswith("goto ")]


def main():
    args = winerun.parse_args()
    folder = demo.prepare_window_check(args, demo.TOOLS, "drive-bar")
    log = demo.DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    program = winerun.built_program(args, PROGRAM)
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    with open(os.path.join(folder, "output.txt"), "wb") as output:
        probe = subprocess.Popen([wine_run, args.build_dir, program, winerun.windows_path(args.build_dir, log.path),
                                  winerun.windows_path(args.build_dir, quit_file), PRESENT],
                                 stdout=output, stderr=subprocess.STDOUT)
    failures = []
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        if not demo.settled(lambda: demo.x_window(TITLE), lambda found: found):
            raise SystemExit("the probe's window never showed on the display")
        demo.screenshot(folder, "drive-bar-shown")
        origin, tabs = last_layout(log.lines())
        letters = "".join(letter for _, letter in tabs)
        if letters != PRESENT:
            failures.append("the tabs are %s, expected %s" % (letters, PRESENT))

        def act(name, steps, expected):
            before = len(gotos(log.lines()))
            demo.xdotool(*steps)
            lines = log.wait_for(lambda ls: len(gotos(ls)) > before, name, required=False)
            got = gotos(lines)[before:] if lines else []
            if got != [expected]:
                failures.append("%s went to %s, expected %s" % (name, got, expected))

        rect = tabs[PRESENT.index("W")][0]
        act("a click on the W: tab", ["mousemove", origin[0] + (rect[0] + rect[2]) // 2,
                                      origin[1] + (rect[1] + rect[3]) // 2, "click", 1], "W:")
        act("Alt+D", ["key", "alt+d"], "D:")
        # Alt+Q passes the bar; the Alt+C after it shows the keys arrive.
        before = len(gotos(log.lines()))
        demo.xdotool("key", "alt+q")
        act("Alt+C after Alt+Q", ["key", "alt+c"], "C:")
        if gotos(log.lines())[before:] != ["C:"]:
            failures.append("Alt+Q without a drive Q went to %s" % gotos(log.lines())[before:])
        demo.screenshot(folder, "drive-bar-after")
    finally:
        demo.end_demo(probe, quit_file, failures)
    demo.report(failures, "drive bar: a click on a tab and Alt+letter go to present drives; Alt+Q does not")


if __name__ == "__main__":
    main()
