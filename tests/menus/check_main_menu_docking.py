#!/usr/bin/env python3
"""The main menu window docked with auto-hide, for real: velwin_rec.exe
(Velwin under names of its own) in the shell-desktop prefix on a private
display, its geometry read through the probe's window records (a Wine
shell desktop keeps it from X):

- the product default (docked at the top, auto-hide): the bar is hidden at
  the top with at most 2 pixels on the screen; the pointer moved to y = 0
  by xdotool brings it in whole, moving it away sends it out again;
- a helper application bar that takes the top 40 pixels of the screen
  (tests/menus/app_bar_helper.exe): a bar docked at the top without
  auto-hide stands below it.

Root screenshots of each step stay in the build folder
(test-scratch/main-menu-docking/). A missing tool fails the check."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import check_velwin_taskbar as taskbar  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
TITLE = "Velwin"
HELPER = "tests/menus/app_bar_helper.exe"
HELPER_HEIGHT = 40
SCREEN_WIDTH = 1024
# Options of the main menu window: docked at the top with auto-hide (the
# product default); docked at the top, always on top.
AUTO_HIDE_TOP = 0x140
TOP_ALWAYS_ON_TOP = 0x60
# At most this much of a hidden bar stays on the screen.
HIDDEN_PIXELS = 2


def with_options(options):
    def edit(config):
        edited, count = re.subn(r"^(\[MainMenuWindow\]\r\nOptions=)\d+", lambda m: m.group(1) + str(options),
                                config, flags=re.M)
        if count != 1:
            raise SystemExit("check_main_menu_docking: make run's configuration has no [MainMenuWindow] options")
        return edited
    return edit


class Bar:
    """One velwin_rec run whose main menu window is docked."""

    def __init__(self, shell, args, folder, display, name, options):
        self.shell, self.args, self.folder = shell, args, folder
        self.tray = taskbar.Tray(shell, args, folder, display, name, edit_config=with_options(options))
        self.answers = 0
        # The program brings up the prefix's desktop first: a probe that
        # started it would hand it the pipe it answers through.
        self.ready = self.tray.wait_for("ready")

    def rect(self):
        """The main menu window's rectangle (left, top, right, bottom), or
        None while it is not there."""
        self.answers += 1
        answer = os.path.join(self.folder, "%s-windows-%d.txt" % (self.tray.name, self.answers))
        # The probe's output goes to a file: a pipe may stay open after it.
        code = self.shell.probe("windows", winerun.windows_path(self.args.build_dir, answer), str(start.SETTLE_SECONDS))
        if code != 0 or not os.path.exists(answer):
            return None
        with open(answer, encoding="latin-1", newline="") as f:
            windows = probe.parse_records(f.read()) or []
        for window in windows:
            if window.get("title") == [TITLE] and window.get("shown") == ["1"]:
                return tuple(int(v) for v in window["rect"])
        return None

    def wait_rect(self, test, seconds=start.SETTLE_SECONDS):
        """The first rectangle that passes the test, or the last one seen."""
        deadline = time.time() + seconds
        rect = None
        while time.time() < deadline and self.tray.process.poll() is None:
            rect = self.rect()
            if rect and test(rect):
                break
            time.sleep(0.2)
        return rect

    def end(self):
        self.shell.end_session()
        start.wait_exit(self.tray.process)


def spans_screen(rect):
    return rect[0] <= 0 and rect[2] >= SCREEN_WIDTH


def check_auto_hide(shell, args, folder, display, failures):
    bar = Bar(shell, args, folder, display, "auto-hide", AUTO_HIDE_TOP)
    try:
        if not bar.ready:
            failures.append("velwin_rec never got ready")
            return
        bar.tray.xdo("mousemove", 500, 400)
        hidden = bar.wait_rect(lambda r: spans_screen(r) and 0 < r[3] <= HIDDEN_PIXELS)
        bar.tray.screenshot("hidden")
        if not hidden or not (spans_screen(hidden) and 0 < hidden[3] <= HIDDEN_PIXELS):
            failures.append("the product default is not hidden at the top: %s" % (hidden,))
            return
        bar.tray.xdo("mousemove", 500, 0)
        shown = bar.wait_rect(lambda r: r[1] <= 0 and r[3] > HIDDEN_PIXELS + 10)
        bar.tray.screenshot("shown")
        if not shown or shown[3] - shown[1] != hidden[3] - hidden[1] or shown[1] > 0 or shown[3] <= 10:
            failures.append("the pointer at the top edge did not bring the bar in: %s" % (shown,))
            return
        bar.tray.xdo("mousemove", 500, 400)
        out = bar.wait_rect(lambda r: r[3] <= HIDDEN_PIXELS)
        bar.tray.screenshot("out-again")
        if not out or out[3] > HIDDEN_PIXELS:
            failures.append("the bar did not go out when the pointer left: %s" % (out,))
    finally:
        bar.end()


def check_beside_other_bar(shell, args, folder, display, failures):
    stop = os.path.join(folder, "helper-stop")
    helper = shell.start(winerun.built_program(args, HELPER), [winerun.windows_path(args.build_dir, stop)],
                         name="app-bar-helper")
    bar = None
    try:
        bar = Bar(shell, args, folder, display, "beside-helper", TOP_ALWAYS_ON_TOP)
        if not bar.ready:
            failures.append("velwin_rec never got ready beside the helper")
            return
        below = bar.wait_rect(lambda r: spans_screen(r) and r[1] >= HELPER_HEIGHT)
        bar.tray.screenshot("below-helper")
        if not below or below[1] < HELPER_HEIGHT or below[1] > HELPER_HEIGHT + 8:
            failures.append("the bar does not stand below the helper bar: %s" % (below,))
    finally:
        if helper.poll() is None:
            with open(stop, "w") as f:
                f.write("stop\n")
            start.wait_exit(helper)
        if bar:
            bar.end()


def main():
    args = winerun.parse_args()
    start.with_main_menu_window()
    host_tools.require("check_main_menu_docking", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "main-menu-docking")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            check_auto_hide(shell, args, folder, display, failures)
            check_beside_other_bar(shell, args, folder, display, failures)
        finally:
            shell.close()
    return start.report("check_main_menu_docking", failures,
                        "the hidden bar comes in at the pointer and goes out, and stands below another bar")


if __name__ == "__main__":
    sys.exit(main())
