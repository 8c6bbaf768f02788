#!/usr/bin/env python3
"""`make run` starts Velwin with its icons on the taskbar of a Wine shell
desktop: the check starts scripts/run-velwin.sh as `make run` does (on a
private display, with a copy of Velwin.exe in a folder of its own and no
configuration yet, so the script ships its own), keeps a root screenshot in
the build folder (make-run.png) and samples the icon cells from the right
edge: the program icon, the current desktop's picture (blue), the other
desktop's (silver), then a picture in every cell of the drives (the
program's own or the shell's icon of the drive). No box
stops the start (a missing default command would). The program's hotkey
Ctrl+Alt+F3 opens the main icon's system menu. `make run` ends when
Velwin ends, with nothing of the prefix left running (no help program
behind): once by Close from the main icon's system menu, once by the
session's end."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["Xvfb", "import", "convert", "xdotool"]
SCREEN_WIDTH, TASKBAR_MIDDLE = 1024, 758
# Wine's tray cells (measured): 20 pixels wide from the right edge, the
# first icon added rightmost, 16-pixel icons in their middle.
CELL, ICON = 20, 16
FIRST_CELL_MIDDLE = SCREEN_WIDTH - 11
BLUE, SILVER = (0, 0, 255), (192, 192, 192)
# Main icon, two desktops, and at least C:, V: and W: with two icons each.
LEAST_CELLS = 9
# Left of the icons and right of the Start button: the taskbar itself.
TASKBAR_SAMPLE = (600, TASKBAR_MIDDLE)
MAIN_CLASS, MAIN_TITLE = "VEL_MAIN", "Velmora"
WM_SYSCOMMAND, SC_CLOSE = "0x112", "0xF060"
VK_F3 = "0x72"
# The wineserver outlives its last program by a few seconds.
SERVER_GONE_SECONDS = 60


def read_ppm(path):
    data = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width = int(fields[1])
    pixels = data[at + 1:]
    return lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def cell_colours(pixel, index):
    middle = FIRST_CELL_MIDDLE - CELL * index
    left, top = middle - ICON // 2 + 1, TASKBAR_MIDDLE - ICON // 2
    return {pixel(x, y) for x in range(left, left + ICON) for y in range(top, top + ICON)}


def check_icons(screenshot, failures):
    pixel = read_ppm(screenshot)
    background = pixel(*TASKBAR_SAMPLE)
    cells = [cell_colours(pixel, i) for i in range(LEAST_CELLS)]
    print("taskbar", background, "cells", [len(c) for c in cells])
    if len(cells[0] - {background}) < 3:
        failures.append("the rightmost cell holds no program icon: %s" % cells[0])
    if BLUE not in cells[1] or SILVER in cells[1]:
        failures.append("the second cell is not the current desktop's picture: %s" % cells[1])
    if SILVER not in cells[2] or BLUE in cells[2]:
        failures.append("the third cell is not the other desktop's picture: %s" % cells[2])
    # A drive shows the program's own picture (silver) or the shell's icon
    # of the drive, a picture of many shades.
    empty = [i for i in range(3, LEAST_CELLS) if SILVER not in cells[i] and len(cells[i] - {background}) < 3]
    if empty:
        failures.append("cells %s hold no drive picture" % empty)


def prefix_ended(shell):
    """Whether every program of the shell prefix ended, its server too."""
    try:
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=shell.env, timeout=SERVER_GONE_SECONDS)
        return True
    except subprocess.TimeoutExpired:
        return False


def close_by_menu(shell):
    """What Close in the main icon's system menu sends."""
    return shell.probe("post", MAIN_CLASS, MAIN_TITLE, WM_SYSCOMMAND, "0", SC_CLOSE) == 0


def end_session(shell):
    shell.end_session()
    return True


def system_menu_by_hotkey(shell, display):
    """Ctrl+Alt+F3, pressed as the keyboard would, opens the system menu;
    Esc closes it again."""
    if shell.probe("ctrl-alt-key", VK_F3) != 0:
        return False
    opened = shell.probe("menu", str(start.SETTLE_SECONDS)) == 0
    subprocess.run(["xdotool", "key", "Escape"], env=dict(os.environ, DISPLAY=display), check=True)
    return opened


def run_once(args, folder, run_dir, name, end, failures, screenshot=None):
    """One `make run`: started, looked at (icons, hotkey) when a screenshot
    is asked for, ended by end(shell); make run itself must end with
    Velwin."""
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        output = open(os.path.join(folder, "run-velwin-output-%s.txt" % name), "wb")
        run = subprocess.Popen(["sh", os.path.join(args.source_dir, "scripts", "run-velwin.sh"), args.build_dir],
                               stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                               env=dict(os.environ, DISPLAY=display, VEL_RUN_DIR=run_dir))
        try:
            if shell.probe("wait", "VEL_ENDSESSION", "V.E.L.", str(start.SETTLE_SECONDS)) != 0:
                failures.append("%s: Velwin never finished its start (its end-session window never came)" % name)
            if screenshot:
                # The taskbar shows the icons a little after the start ended:
                # taken again until they show or the time is up.
                deadline = time.time() + start.SETTLE_SECONDS
                while True:
                    subprocess.run(["import", "-window", "root", screenshot], check=True,
                                   env=dict(os.environ, DISPLAY=display))
                    found = []
                    check_icons(screenshot, found)
                    if not found or time.time() > deadline:
                        break
                    time.sleep(0.5)
                failures.extend(found)
                if not system_menu_by_hotkey(shell, display):
                    failures.append("%s: Ctrl+Alt+F3 opened no system menu" % name)
            if shell.probe("gone", "#32770", "Velmora", "1") != 0:
                failures.append("%s: a box of Velwin's stands on the screen" % name)
            if not end(shell):
                failures.append("%s: Velwin's main window took no end request" % name)
            if start.wait_exit(run) is None:
                failures.append("%s: make run did not end when Velwin ended" % name)
            elif not prefix_ended(shell):
                failures.append("%s: programs of the prefix still run after make run ended" % name)
        finally:
            if run.poll() is None:
                run.kill()
            shell.close()
            output.close()


def main():
    args = winerun.parse_args()
    host_tools.require("check_make_run", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "make-run")
    run_dir = os.path.join(folder, "Velwin")
    os.makedirs(run_dir)
    winerun.copy_velwin(args, "app/Velwin.exe", run_dir)
    failures = []
    screenshot = os.path.join(args.build_dir, "make-run.png")
    run_once(args, folder, run_dir, "close", close_by_menu, failures, screenshot)
    run_once(args, folder, run_dir, "session-end", end_session, failures)
    if not os.path.exists(os.path.join(run_dir, "VELWIN.INI")):
        failures.append("run-velwin.sh gave Velwin no configuration")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("check_make_run: make run shows Velwin's icons on the taskbar; the screenshot is", screenshot)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
