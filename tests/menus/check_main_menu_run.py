#!/usr/bin/env python3
"""`make run` shows the main menu window docked at the top of the Wine
shell desktop: the check starts scripts/run-velwin.sh as `make run` does
(a copy of Velwin.exe in a folder of its own, no configuration yet, so the
script ships its own with the main menu window's options 0x60 and a small
main menu), waits until the bar spans the whole top edge (geometry by
xwininfo), keeps a root screenshot in the build folder
(make-run-main-menu.png) and samples its pixels: the drive strip shows a
button face with a picture and text on it, the menu strip a picture per
cell; windows the start restores at (8, 8) would cover them unless the
bar stays on top. The session's end then ends make run, after saving."""

import configparser
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_make_run  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["Xvfb", "import", "convert", "xdotool", "xwininfo"]
SCREEN_WIDTH = 1024
TITLE = "Velwin"
# The bar's strips: drive buttons from x 2, 60 pixels each; the cells after
# them (the configuration's four drives C:, D:, V:, W: at least).
DRIVE_BUTTON, STRIP_LEFT, STRIP_TOP = 60, 2, 4
LEAST_DRIVES = 3
# The root cell, the folder and three commands.
LEAST_CELLS = 5


def bar_geometry(display):
    """The visible window titled Velwin: (x, y, width, height), or None."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                           capture_output=True, text=True, env=env).stdout.split()
    for window in found:
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, env=env).stdout
        values = {key: int(value) for key, value in
                  re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info)}
        if len(values) == 4:
            return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
                    values["Height"])
    return None


def spans_top_edge(bar):
    """The docked form's frame may lie off the screen: its client spans the
    screen's width from the top edge."""
    return bool(bar) and bar[0] <= 0 and bar[1] <= 0 and bar[0] + bar[2] >= SCREEN_WIDTH and bar[1] + bar[3] > 0


def colours(pixel, left, top, right, bottom):
    return {pixel(x, y) for x in range(left, right) for y in range(top, bottom)}


def check_strips(screenshot, bar, failures):
    pixel = check_make_run.read_ppm(screenshot)
    # The client starts where the frame's off-screen part ends.
    border = max(0, -bar[0])
    x, y, width, height = 0, 0, bar[2] - 2 * border, bar[1] + bar[3] - border
    inner_top = y + (height - 1) // 2
    # The window's face, in the margin above the strips.
    face = pixel(x + 1, y + 1)
    buttons = []
    for index in range(LEAST_DRIVES):
        left = x + STRIP_LEFT + index * DRIVE_BUTTON
        seen = colours(pixel, left + 4, y + STRIP_TOP + 2, left + DRIVE_BUTTON - 4, y + height - 2)
        buttons.append(seen)
        if face not in seen or len(seen) < 3:
            failures.append("drive button %d shows no face with a picture and text: %s" % (index, sorted(seen)[:6]))
    # The cells stand right of the drive strip: each a face with a picture.
    drives_end = x + STRIP_LEFT + LEAST_DRIVES * DRIVE_BUTTON
    row = [pixel(column, inner_top) for column in range(drives_end, x + width)]
    pictures = sum(1 for a, b in zip(row, row[1:]) if a == face and b != face)
    if pictures < LEAST_CELLS:
        failures.append("the menu strip shows %d pictures, not at least %d" % (pictures, LEAST_CELLS))


def main():
    args = winerun.parse_args()
    host_tools.require("check_main_menu_run", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "main-menu-run")
    run_dir = os.path.join(folder, "Velwin")
    os.makedirs(run_dir)
    winerun.copy_velwin(args, "app/Velwin.exe", run_dir)
    failures = []
    screenshot = os.path.join(args.build_dir, "make-run-main-menu.png")
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        output = open(os.path.join(folder, "run-velwin-output.txt"), "wb")
        run = subprocess.Popen(["sh", os.path.join(args.source_dir, "scripts", "run-velwin.sh"), args.build_dir],
                               stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                               env=dict(os.environ, DISPLAY=display, VEL_RUN_DIR=run_dir))
        try:
            if shell.probe("wait", "VEL_ENDSESSION", "V.E.L.", str(start.SETTLE_SECONDS)) != 0:
                failures.append("Velwin never finished its start")
            bar = None
            deadline = time.time() + start.SETTLE_SECONDS
            while time.time() < deadline:
                bar = bar_geometry(display)
                if spans_top_edge(bar):
                    break
                time.sleep(0.2)
            subprocess.run(["import", "-window", "root", screenshot], check=True,
                           env=dict(os.environ, DISPLAY=display))
            print("main menu window", bar)
            if not bar:
                failures.append("no main menu window is shown")
            elif not spans_top_edge(bar):
                failures.append("the bar does not span the top edge: %s" % (bar,))
            else:
                # The bar paints its strips after it took its place: looked
                # at again until they show or the time is up.
                deadline = time.time() + start.SETTLE_SECONDS
                while True:
                    subprocess.run(["import", "-window", "root", screenshot], check=True,
                                   env=dict(os.environ, DISPLAY=display))
                    found = []
                    check_strips(screenshot, bar, found)
                    if not found or time.time() > deadline:
                        break
                    time.sleep(0.5)
                failures.extend(found)
            shell.end_session()
            if start.wait_exit(run) is None:
                failures.append("make run did not end when the session ended")
        finally:
            if run.poll() is None:
                run.kill()
            shell.close()
            output.close()
    saved = configparser.ConfigParser(interpolation=None, strict=False)
    saved.optionxform = str
    saved.read(os.path.join(run_dir, "VELWIN.INI"), encoding="latin-1")
    if saved.get("MainMenuWindow", "Options", fallback=None) != "96":
        failures.append("the options were not saved as 96: %s" % saved.get("MainMenuWindow", "Options", fallback=None))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("check_main_menu_run: make run shows the main menu bar along the top edge; the screenshot is",
              screenshot)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
