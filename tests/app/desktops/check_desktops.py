#!/usr/bin/env python3
"""Desktop switching for real, checked with velwin_rec.exe (Velwin under
names of its own, with the shell-hook library beside it) and three
desktops in the shell-desktop prefix on a private display, beside windows
of other programs (desk_neighbour.exe): "alpha" with two windows, "beta"
with one, and "dock", an application bar at the top edge.

- a click on desktop 2's icon hides alpha's and beta's windows, and the
  desktop icons show desktop 2 as the current one (pixel samples); the
  hotkey Ctrl+Alt+keypad 1 shows them again;
- a right drag from desktop 2's icon onto an alpha window (the library's
  capture in the taskbar's thread) sends both alpha windows to desktop 2,
  beta stays; desktop 2 by its hotkey shows alpha and hides beta;
- a right drag released over the same icon opens the desktop settings; a
  posted result naming a desktop not in use moves nothing;
- the move hotkey (by message) sends the foreground window, beta, to
  desktop 3, which shows it alone;
- the application bar stays shown through every switch and stays
  registered, and the program's main menu window, on all desktops, stays
  shown;
- when velwin_rec ends, every window is shown again; when it is killed
  with windows hidden, its next start shows them.

The windows' state is read with app_window_probe inside Wine (the shell
desktop keeps Wine's windows from X) and from sampled pixels of root
screenshots, which stay in the build folder (test-scratch/desktops/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, ".."))
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
NEIGHBOUR = "tests/app/desktops/desk_neighbour.exe"
NEIGHBOUR_CLASS = "DeskNeighbour"
REC_CLASS, REC_TITLE = "VEL_MAIN_rec", "Velmora rec"
WM_HOTKEY, DESKTOP_DROP = "0x312", "0x508"
# Shift+modifiers+F7 (X keeps Ctrl+Alt+function keys for console switching:
# the hotkey arrives by message).
MOVE_TO_THIRD_DESKTOP, CD_DOOR = 4162, 4148
# The class of the program's own windows; its main menu window is shown on
# all desktops.
OWN_CLASS = "VEL_CHILD"
EXIT_REQUEST = "0x502"
DESKTOP_ICONS = (52, 53, 54)
DESKTOP_COUNT_SHIFT, DESKTOP_COUNT_MASK = 11, 3 << 11
THREE_DESKTOPS = 2 << DESKTOP_COUNT_SHIFT
CURRENT_DESKTOP_RGB, OTHER_DESKTOP_RGB = (0, 0, 255), (192, 192, 192)
ALPHA_RGB, BETA_RGB, DOCK_RGB = (220, 0, 0), (0, 176, 0), (255, 160, 0)
ALPHA = ["alpha 1", "alpha 2"]
BETA = ["beta 1"]
DOCK = "dock bar"
SECONDS = 30
# Between the steps of a drag, so the taskbar takes each as its own input.
STEP_SECONDS = 0.4


def wait_until(condition, seconds=SECONDS):
    deadline = time.time() + seconds
    while True:
        if condition():
            return True
        if time.time() > deadline:
            return False
        time.sleep(0.2)


def three_desktops(config):
    """The configuration with three desktops (settings word 0, bits 11-12)."""
    def flags(match):
        word = (int(match.group(2)) & ~DESKTOP_COUNT_MASK) | THREE_DESKTOPS
        return "Flags=%s%d" % (match.group(1), word)
    return re.sub(r"^Flags=(\s*)(-?\d+)", flags, config, count=1, flags=re.M)


class Desktops(start.OnDisplay):
    """The neighbours, velwin_rec runs, the display and the screenshots."""

    def __init__(self, shell, args, folder, display):
        self.shell, self.args, self.folder, self.display = shell, args, folder, display
        self.shots = 0
        self.runs = 0
        self.home = os.path.join(folder, "velwin")
        os.makedirs(self.home)
        self.program = os.path.join(self.home, "velwin_rec.exe")
        winerun.copy_velwin(self.args, start.REC, self.program)
        with open(os.path.join(self.home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
            f.write(three_desktops(start.run_config_without_saved_windows(args.source_dir)))
        self.neighbour = winerun.built_program(args, NEIGHBOUR)
        self.rec = None
        self.transcript = None

    # --- programs ---
    def start_neighbour(self, name, arguments):
        self.shell.start(self.neighbour, [name] + arguments, name="neighbour-" + name)

    def start_rec(self):
        self.runs += 1
        self.transcript = os.path.join(self.folder, "run%d-transcript.txt" % self.runs)
        self.rec = self.shell.start(self.program, name="run%d" % self.runs, env={
            "VELWIN_REC_TRANSCRIPT": winerun.windows_path(self.args.build_dir, self.transcript),
            "VELWIN_REC_CELLS": "1", "VELWIN_REC_MAIN_MENU_WINDOW": "1"})
        ready = self.wait_for("cells-done") and self.wait_for("ready")
        self.where = {cell[0]: (cell[1], cell[2]) for cell in self.cells()}
        return ready and all(icon in self.where for icon in DESKTOP_ICONS)

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.rec, word, seconds)

    def wait_line(self, pattern, since=0, seconds=SECONDS):
        """Whether a transcript line from index `since` on matches."""
        return wait_until(lambda: any(re.fullmatch(pattern, line) for line in self.lines()[since:]), seconds)

    def cells(self):
        return [tuple(int(v) for v in line.split()[1:]) for line in self.lines() if line.startswith("cell ")]

    def is_bar(self, title):
        return self.shell.run(self.neighbour, ["--is-bar", title], timeout=SECONDS) == 0

    # --- windows ---
    def window_list(self, window_class=NEIGHBOUR_CLASS):
        """(title, rectangle, shown) of every window of a class (the
        neighbours' by default)."""
        code, out = self.shell.probe_output("list", window_class)
        found = []
        for line in out.splitlines():
            fields = line.split("\t")
            if len(fields) == 6:
                found.append((fields[0], tuple(int(v) for v in fields[1:5]), fields[5] == "1"))
        return found

    def windows(self):
        """Title -> (rectangle, shown) of every neighbour window."""
        return {title: (rect, shown) for title, rect, shown in self.window_list()}

    def shown_are(self, titles, shown):
        windows = self.windows()
        return all(title in windows and windows[title][1] == shown for title in titles)

    def wait_shown(self, titles, shown):
        return wait_until(lambda: self.shown_are(titles, shown))

    def centre(self, title):
        left, top, right, bottom = self.windows()[title][0]
        # Below the caption.
        return (left + right) // 2, (top + bottom) // 2 + 10

    # --- the display (xdo and screenshot come from OnDisplay) ---
    @staticmethod
    def pixel(screenshot, point):
        out = subprocess.run(["convert", screenshot, "-format", "%%[pixel:p{%d,%d}]" % point, "info:"],
                             capture_output=True, text=True, check=True)
        return tuple(int(n) for n in re.findall(r"\d+", out.stdout)[:3])

    def icon_pixels(self, shot):
        """A corner of each desktop icon's picture, away from its digit."""
        return [self.pixel(shot, (self.where[icon][0] - 6, self.where[icon][1] - 4)) for icon in DESKTOP_ICONS]

    def shows(self, what, colours, icons=None):
        """Screenshots until every sampled point has its colour (True) or
        not (False) and the desktop icons show the current desktop, or the
        time is up; the last samples."""
        points = {title: (self.centre(title), rgb, wanted) for title, (rgb, wanted) in colours.items()}
        got = {}
        deadline = time.time() + SECONDS
        while True:
            shot = self.screenshot(what)
            got = {title: self.pixel(shot, point) for title, (point, _, _) in points.items()}
            good = all((got[title] == rgb) == wanted for title, (_, rgb, wanted) in points.items())
            if icons is not None:
                got["icons"] = self.icon_pixels(shot)
                good = good and got["icons"] == icons
            if good or time.time() > deadline:
                return good, got
            time.sleep(0.3)


def icons_for(current):
    return [CURRENT_DESKTOP_RGB if d == current else OTHER_DESKTOP_RGB for d in range(len(DESKTOP_ICONS))]


def expect(failures, good, what):
    if not good:
        failures.append(what)
    return good


def shown_own_windows(desk):
    return sorted(title for title, _, shown in desk.window_list(OWN_CLASS) if shown)


def check_switches(desk, failures):
    # It shows once the program has restored itself after the start.
    expect(failures, wait_until(lambda: shown_own_windows(desk)), "velwin_rec shows no main menu window")
    everywhere = shown_own_windows(desk)
    good, got = desk.shows("start", {"alpha 1": (ALPHA_RGB, True), "alpha 2": (ALPHA_RGB, True),
                                     "beta 1": (BETA_RGB, True), DOCK: (DOCK_RGB, True)}, icons_for(0))
    expect(failures, good, "at the start the neighbours' windows and desktop 1 do not show: %s" % got)

    desk.xdo("mousemove", *desk.where[53], "click", 1)
    expect(failures, desk.wait_line("switch 1"), "a click on desktop 2's icon did not switch: %s" % desk.lines()[-3:])
    expect(failures, desk.wait_shown(ALPHA + BETA, False), "desktop 2 still shows alpha or beta: %s" % desk.windows())
    good, got = desk.shows("desktop-2", {"alpha 1": (ALPHA_RGB, False), "beta 1": (BETA_RGB, False),
                                         DOCK: (DOCK_RGB, True)}, icons_for(1))
    expect(failures, good, "desktop 2's screen: %s" % got)
    expect(failures, desk.shown_are([DOCK], True), "the application bar was hidden by the switch")
    expect(failures, shown_own_windows(desk) == everywhere,
           "desktop 2 shows %s of the program, not its windows on all desktops %s" % (shown_own_windows(desk),
                                                                                      everywhere))

    desk.xdo("key", "ctrl+alt+KP_1")
    expect(failures, desk.wait_line("switch 0"), "Ctrl+Alt+keypad 1 did not switch: %s" % desk.lines()[-3:])
    expect(failures, desk.wait_shown(ALPHA + BETA, True), "desktop 1 again hides alpha or beta: %s" % desk.windows())
    good, got = desk.shows("desktop-1-again", {"alpha 1": (ALPHA_RGB, True), "beta 1": (BETA_RGB, True)},
                           icons_for(0))
    expect(failures, good, "desktop 1's screen after the hotkey: %s" % got)


def right_drag(desk, start_point, end_point):
    desk.xdo("mousemove", *start_point, "mousedown", 3, "sleep", STEP_SECONDS,
             "mousemove", start_point[0] - 30, start_point[1] - 40, "sleep", STEP_SECONDS,
             "mousemove", *end_point, "sleep", STEP_SECONDS, "mouseup", 3)


def check_capture(desk, failures):
    before = len(desk.lines())
    target = desk.centre("alpha 1")
    right_drag(desk, desk.where[53], target)
    expect(failures, desk.wait_line("desktop-capture 1", before),
           "a right press on desktop 2's icon started no capture")
    moved = desk.wait_shown(ALPHA, False)
    desk.screenshot("alpha-moved")
    expect(failures, moved, "the right drag onto alpha 1 did not hide both alpha windows: %s" % desk.windows())
    expect(failures, desk.shown_are(BETA + [DOCK], True), "the drag hid more than alpha: %s" % desk.windows())

    # Released over the icon it started on: the desktop settings.
    right_drag(desk, desk.where[53], (desk.where[53][0] + 1, desk.where[53][1]))
    expect(failures, desk.wait_line(r"command 17 \|2\|.*", before),
           "a right drag released over its own icon did not open the settings: %s" % desk.lines()[before:])

    # Any program may post the capture's result: a desktop not in use is
    # ignored. The CD door hotkey posted after it is handled after it.
    x, y = desk.centre("beta 1")
    posting = len(desk.lines())
    desk.shell.probe("post", REC_CLASS, REC_TITLE, DESKTOP_DROP, "7", str(x | y << 16))
    desk.shell.probe("post", REC_CLASS, REC_TITLE, WM_HOTKEY, "0", str(CD_DOOR))
    expect(failures, desk.wait_line("cd-door", posting), "the CD door hotkey did not arrive")
    expect(failures, desk.shown_are(BETA, True), "a posted result for desktop 7 hid beta: %s" % desk.windows())
    # The hotkey that moves the foreground window, after a click on beta.
    desk.xdo("mousemove", x, y, "click", 1)
    moving = len(desk.lines())
    desk.shell.probe("post", REC_CLASS, REC_TITLE, WM_HOTKEY, "0", str(MOVE_TO_THIRD_DESKTOP))
    expect(failures, desk.wait_line("move-to-desktop 2", moving), "the move hotkey did not arrive")
    expect(failures, desk.wait_shown(BETA, False), "the move hotkey did not hide beta: %s" % desk.windows())
    desk.screenshot("beta-moved")

    switching = len(desk.lines())
    desk.xdo("key", "ctrl+alt+KP_2")
    expect(failures, desk.wait_line("switch 1", switching), "Ctrl+Alt+keypad 2 did not switch")
    expect(failures, desk.wait_shown(ALPHA, True), "desktop 2 does not show the moved alpha windows")
    good, got = desk.shows("desktop-2-alpha", {"alpha 1": (ALPHA_RGB, True), "beta 1": (BETA_RGB, False),
                                               DOCK: (DOCK_RGB, True)}, icons_for(1))
    expect(failures, good and desk.shown_are(BETA, False), "desktop 2's screen with alpha: %s" % got)
    desk.xdo("key", "ctrl+alt+KP_3")
    expect(failures, desk.wait_line("switch 2", switching), "Ctrl+Alt+keypad 3 did not switch")
    expect(failures, desk.wait_shown(BETA, True), "desktop 3 does not show the moved beta window")
    good, got = desk.shows("desktop-3-beta", {"alpha 1": (ALPHA_RGB, False), "beta 1": (BETA_RGB, True),
                                              DOCK: (DOCK_RGB, True)}, icons_for(2))
    expect(failures, good and desk.shown_are(ALPHA, False), "desktop 3's screen with beta: %s" % got)
    expect(failures, desk.is_bar(DOCK), "the application bar is no longer registered")


def check_exit_shows_all(desk, failures):
    if desk.shell.probe("post", REC_CLASS, REC_TITLE, EXIT_REQUEST, "0") != 0:
        failures.append("velwin_rec's main window took no exit request")
    expect(failures, start.wait_exit(desk.rec, SECONDS) is not None, "velwin_rec did not end")
    shown = desk.wait_shown(ALPHA + BETA + [DOCK], True)
    desk.screenshot("after-exit")
    expect(failures, shown, "windows stayed hidden after velwin_rec ended: %s" % desk.windows())


def check_kill_then_start(desk, failures):
    if not expect(failures, desk.start_rec(), "velwin_rec did not start again: %s" % desk.lines()):
        return
    desk.xdo("key", "ctrl+alt+KP_2")
    hidden = desk.wait_shown(ALPHA + BETA, False)
    desk.screenshot("before-kill")
    if not expect(failures, hidden, "the second run's switch hid nothing: %s" % desk.windows()):
        return
    desk.shell.run("taskkill", ["/f", "/im", "velwin_rec.exe"], timeout=SECONDS)
    expect(failures, start.wait_exit(desk.rec, SECONDS) is not None, "velwin_rec was not killed")
    expect(failures, desk.shown_are(ALPHA + BETA, False), "the windows showed without the next start")
    if not expect(failures, desk.start_rec(), "velwin_rec did not start after the kill: %s" % desk.lines()):
        return
    good, got = desk.shows("next-start", {"alpha 1": (ALPHA_RGB, True), "beta 1": (BETA_RGB, True)})
    expect(failures, desk.wait_shown(ALPHA + BETA, True) and good,
           "the next start did not show the windows the killed run hid: %s %s" % (desk.windows(), got))
    desk.shell.probe("post", REC_CLASS, REC_TITLE, EXIT_REQUEST, "0")
    start.wait_exit(desk.rec, SECONDS)


def main():
    args = winerun.parse_args()
    host_tools.require("check_desktops", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "desktops")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            desk = Desktops(shell, args, folder, display)
            desk.start_neighbour("alpha", ["--windows=2", "--at=40,150", "--colour=DC0000"])
            desk.start_neighbour("beta", ["--windows=1", "--at=40,360", "--colour=00B000"])
            desk.start_neighbour("dock", ["--windows=0", "--colour=FFA000", "--bar"])
            # Waited for with the output to a file: Wine's helpers that the
            # first programs start keep a pipe open as long as they run.
            there = all(shell.probe("wait", NEIGHBOUR_CLASS, title, str(SECONDS)) == 0 for title in ALPHA + BETA)
            if not there or not desk.wait_shown(ALPHA + BETA + [DOCK], True):
                failures.append("the neighbours' windows never showed: %s" % desk.windows())
            elif not desk.start_rec():
                failures.append("velwin_rec never put up its desktop icons: %s" % desk.lines())
                desk.screenshot("not-ready")
            else:
                check_switches(desk, failures)
                check_capture(desk, failures)
                check_exit_shows_all(desk, failures)
                check_kill_then_start(desk, failures)
        finally:
            shell.close()
    return start.report("check_desktops", failures,
                        "switches hide and show other programs' windows, the capture moves a program's windows, "
                        "application bars stay, and no window stays hidden after an exit or a kill")


if __name__ == "__main__":
    sys.exit(main())
