#!/usr/bin/env python3
"""Velwin's own start-up puts its icons on Wine's real taskbar and answers
them, checked with velwin_rec.exe (Velwin under names of its own, recording
what it hands on) in the shell-desktop prefix on a private display, with a
configuration of two desktops, the main icon on and every drive shown:

- the cells from the right edge hold the main icon, the two desktops and
  the drives' pairs in letter order (C:, V: and W: among them), as the drop
  window's hit test finds them;
- each icon's tip, read from explorer's tool tip while the mouse rests on
  it, is its own text;
- sampled pixels tell the current desktop's picture from the other's, and
  a click on the other desktop's icon swaps them;
- xdotool clicks: a drive's letter icon opens the drive (a Show Directory
  Command with the drive as arguments), a press on a drive's icon released
  on its letter too, across two drives nothing, a short right click gives
  the drive popup;
- hotkeys: Ctrl+Alt+Tab, Shift+Ctrl+Alt+Tab and Ctrl+Alt+keypad 1 by
  xdotool switch desktops; the function-key hotkeys, which X keeps for
  console switching with Ctrl+Alt, arrive by message; with the Windows-key
  option Win+F6, Win+F1 and Win+F12 arrive by xdotool;
- the main icon's right click shows the system menu, and its Close ends
  the program.

Root screenshots of each step stay in the build folder
(test-scratch/velwin-taskbar/)."""

import os
import re
import shutil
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

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
REC_CLASS, REC_TITLE = "VEL_MAIN_rec", "Velmora rec"
MAIN, FIRST_DESKTOP, OTHER_DESKTOP = 56, 52, 53
DRIVE_C, DRIVE_V, DRIVE_W = 4, 42, 44
WM_HOTKEY = "0x312"
CURRENT_DESKTOP_RGB, OTHER_DESKTOP_RGB = (0, 0, 255), (192, 192, 192)
WINDOWS_KEY_OPTION = 0x100
# What the runner got (kind path|mode|arguments|...): Show Directory on C:'s
# latest directory with C: as arguments; a Command Line Command.
SHOW_C = r"command 1 C:[^|]*\|-?\d+\|C:\|.*"
COMMAND_LINE = r"command 27 \|-1\|\|.*"
# Longer than the system's double-click time: it only spaces clicks.
PACE_SECONDS = 0.7
TIP_SECONDS = 8
NO_TIP_SECONDS = 3
# The system menu's layout under Wine 8 with its default menu font (measured).
MENU_BORDER, MENU_ITEM, MENU_SEPARATOR = 3, 18, 8


class Tray:
    """One velwin_rec in the shell desktop, its transcript and the display."""

    def __init__(self, shell, args, folder, display, name, flags_word8=0, edit_config=None):
        self.shell, self.args, self.folder, self.display, self.name = shell, args, folder, display, name
        home = os.path.join(folder, name)
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        shutil.copy(winerun.built_program(args, start.REC), self.program)
        config = start.run_config_without_saved_windows(args.source_dir)
        config = re.sub(r"^(Flags=(?:\s*-?\d+){8}\s+)0\b", lambda m: m.group(1) + str(flags_word8), config,
                        flags=re.M)
        if edit_config:
            config = edit_config(config)
        self.config_path = os.path.join(home, "VELWIN.INI")
        with open(self.config_path, "w", encoding="latin-1", newline="") as f:
            f.write(config)
        self.transcript = os.path.join(folder, name + "-transcript.txt")
        self.process = shell.start(self.program, name=name, env={
            "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, self.transcript),
            "VELWIN_REC_CELLS": "1"})
        self.shots = 0

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.process, word, seconds)

    def cells(self):
        return [tuple(int(v) for v in line.split()[1:]) for line in self.lines() if line.startswith("cell ")]

    def xdo(self, *steps):
        subprocess.run(["xdotool"] + [str(step) for step in steps], check=True,
                       env=dict(os.environ, DISPLAY=self.display))

    def screenshot(self, what):
        self.shots += 1
        path = os.path.join(self.folder, "%s-%02d-%s.png" % (self.name, self.shots, what))
        subprocess.run(["import", "-window", "root", path], check=True, env=dict(os.environ, DISPLAY=self.display))
        return path

    def pixel(self, screenshot, x, y):
        out = subprocess.run(["convert", screenshot, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                             capture_output=True, text=True, check=True)
        numbers = re.findall(r"\d+", out.stdout)
        return tuple(int(n) for n in numbers[:3])

    def probe_output(self, *arguments):
        return self.shell.probe_output(*arguments)

    def after(self, action, count=1):
        """The transcript lines an action adds, once there are at least
        count of them (or the time is up). A line too many shows in the
        next action's lines."""
        before = len(self.lines())
        action()
        deadline = time.time() + start.SETTLE_SECONDS
        while len(self.lines()) < before + count and time.time() < deadline and self.process.poll() is None:
            time.sleep(0.1)
        return self.lines()[before:]

    def before_marker(self, steps, marker_steps, marker, own=0):
        """The transcript lines of an input (xdotool steps) up to those of a
        later marker input, whose line (matching marker; the input's own
        lines hold `own` such) comes after everything the taskbar passed on
        before it."""
        before = len(self.lines())
        self.xdo(*steps, "sleep", PACE_SECONDS, *marker_steps, "sleep", PACE_SECONDS)
        deadline = time.time() + start.SETTLE_SECONDS

        def matches(lines):
            return [i for i, line in enumerate(lines) if re.fullmatch(marker, line)]
        while len(matches(self.lines()[before:])) <= own and time.time() < deadline:
            time.sleep(0.1)
        lines = self.lines()[before:]
        if len(matches(lines)) <= own:
            raise SystemExit("check_velwin_taskbar: the marker input never arrived after %s: %s" % (steps, lines))
        return lines[:matches(lines)[own]]

    def desktop_pixels(self, where, what, wanted):
        """A corner of each desktop icon's screen picture, away from the
        digit; taken again until they are as wanted (the taskbar paints
        late) or the time is up."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            shot = self.screenshot(what)
            got = [self.pixel(shot, where[d][0] - 6, where[d][1] - 4) for d in (FIRST_DESKTOP, OTHER_DESKTOP)]
            if got == wanted or time.time() > deadline:
                return got
            time.sleep(0.2)


def check_cells(tray, failures):
    ids = [cell[0] for cell in tray.cells()]
    print("cells from the right:", ids)
    if ids[:3] != [MAIN, FIRST_DESKTOP, OTHER_DESKTOP]:
        failures.append("main and desktop icons are not the rightmost cells in order: %s" % ids)
    drives = ids[3:]
    pairs_in_order = len(drives) % 2 == 0 and drives == sorted(drives) and all(
        drives[i] % 2 == 0 and drives[i] + 1 == drives[i + 1] for i in range(0, len(drives), 2))
    if not pairs_in_order:
        failures.append("drive cells are not pairs in letter order: %s" % drives)
    for drive in (DRIVE_C, DRIVE_V, DRIVE_W):
        if drive not in drives or drive + 1 not in drives:
            failures.append("drive %s: has no pair of cells: %s" % (chr(ord("A") + drive // 2), drives))


def check_tips(tray, where, failures):
    wanted = {MAIN: "Velwin", FIRST_DESKTOP: "Desktop 1", OTHER_DESKTOP: "Desktop 2"}
    for drive in (DRIVE_C, DRIVE_V, DRIVE_W):
        # The letter icon beside a drive's own icon has no tip of its own.
        wanted[drive] = chr(ord("A") + drive // 2) + ":"
        wanted[drive + 1] = None
    # Away from the taskbar first, until the last tip is gone, so that each
    # tip is a new one.
    for icon, text in sorted(wanted.items()):
        tray.xdo("mousemove", 512, 300)
        if tray.probe_output("tip-gone", str(TIP_SECONDS))[0] != 0:
            failures.append("a tip still showed with the mouse off the taskbar, before icon %d" % icon)
        tray.xdo("mousemove", *where[icon])
        code, tip = tray.probe_output("tip", str(TIP_SECONDS if text else NO_TIP_SECONDS))
        print("tip of", icon, "->", repr(tip))
        # A drive's tip goes on with its label.
        good = (code != 0 if text is None else
                code == 0 and (tip.startswith(text) if icon < FIRST_DESKTOP else tip == text))
        if not good:
            failures.append("icon %d shows the tip %r, not %r" % (icon, tip, text))
    tray.xdo("mousemove", 512, 300)


def check_clicks(tray, where, failures):
    c_icon, c_letter, v_icon = where[DRIVE_C], where[DRIVE_C + 1], where[DRIVE_V]
    clicks = [
        ("left click on C's letter", ["mousemove", *c_letter, "click", 1], "command 1"),
        ("press on C, release on its letter", ["mousemove", *c_icon, "mousedown", 1, "mousemove", *c_letter,
                                               "mouseup", 1], "command 1"),
        ("press on C, release on V", ["mousemove", *c_icon, "mousedown", 1, "mousemove", *v_icon, "mouseup", 1],
         None),
        ("short right click on C", ["mousemove", *c_icon, "click", 3], "drive-popup C:"),
    ]
    # What a click gave comes before the line of a later click on C's
    # letter, which must come after it.
    for name, steps, wanted in clicks:
        got = tray.before_marker(steps, ["mousemove", *c_letter, "click", 1], SHOW_C, int(wanted == "command 1"))
        print(name, "->", got)
        if wanted is None and got:
            failures.append("%s gave %s, not nothing" % (name, got))
        elif wanted == "command 1" and (len(got) != 1 or not re.fullmatch(SHOW_C, got[0])):
            failures.append("%s gave %s, not a Show Directory Command on C:" % (name, got))
        elif wanted not in (None, "command 1") and got != [wanted]:
            failures.append("%s gave %s, not %s" % (name, got, [wanted]))
    before = tray.desktop_pixels(where, "before-switch", [CURRENT_DESKTOP_RGB, OTHER_DESKTOP_RGB])
    got = tray.after(lambda: tray.xdo("mousemove", *where[OTHER_DESKTOP], "click", 1))
    after = tray.desktop_pixels(where, "after-switch", [OTHER_DESKTOP_RGB, CURRENT_DESKTOP_RGB])
    print("desktop pixels", before, "->", after, got)
    if got != ["switch 1"]:
        failures.append("a click on the other desktop's icon gave %s, not the switch to it" % got)
    if before != [CURRENT_DESKTOP_RGB, OTHER_DESKTOP_RGB] or after != [OTHER_DESKTOP_RGB, CURRENT_DESKTOP_RGB]:
        failures.append("the desktop icons do not show the current desktop: %s, then %s" % (before, after))


def check_hotkeys(tray, keys, posted, failures):
    for key, wanted in keys:
        got = tray.after(lambda: tray.xdo("key", key))
        print("hotkey", key, "->", got)
        if len(got) != 1 or not re.fullmatch(wanted, got[0]):
            failures.append("the hotkey %s gave %s, not %s" % (key, got, [wanted]))
    for hotkey, wanted in posted:
        got = tray.after(lambda: tray.probe_output("post", REC_CLASS, REC_TITLE, WM_HOTKEY, "0", str(hotkey)))
        print("hotkey message", hotkey, "->", got)
        if len(got) != 1 or not re.fullmatch(wanted, got[0]):
            failures.append("the hotkey message %d gave %s, not %s" % (hotkey, got, [wanted]))


def check_system_menu_close(tray, where, failures):
    tray.xdo("mousemove", *where[MAIN], "click", 3)
    code, rect = tray.probe_output("menu", "10")
    tray.screenshot("system-menu")
    if code != 0:
        failures.append("the main icon's right click showed no system menu")
        return
    print("system menu at", rect)
    # The keyboard stays with the taskbar, which had the click: the mouse
    # chooses. From the top: Restore, Minimise, a separator, Close.
    left, top, right = (int(v) for v in rect.split()[:3])
    tray.xdo("mousemove", (left + right) // 2, top + MENU_BORDER + 2 * MENU_ITEM + MENU_SEPARATOR + MENU_ITEM // 2,
             "click", 1)
    if start.wait_exit(tray.process, 30) is None or not tray.wait_for("ended", 5):
        tray.screenshot("not-closed")
        failures.append("Close of the main icon's system menu did not end the program: %s" % tray.lines()[-3:])
        return
    last = tray.lines()[-2:]
    if not re.fullmatch(r"command 19 \|-1\|\|.*", last[0]) or last[1] != "ended 0":
        failures.append("Close did not end the program through an Exit Command: %s" % last)


def run_first(shell, args, folder, display, failures):
    tray = Tray(shell, args, folder, display, "two-desktops")
    if not tray.wait_for("cells-done") or not tray.wait_for("ready"):
        failures.append("velwin_rec never put up its icons: %s" % tray.lines())
        tray.screenshot("not-ready")
        return
    tray.screenshot("icons")
    check_cells(tray, failures)
    where = {cell[0]: (cell[1], cell[2]) for cell in tray.cells()}
    if any(icon not in where for icon in (MAIN, FIRST_DESKTOP, OTHER_DESKTOP, DRIVE_C, DRIVE_C + 1, DRIVE_V)):
        return
    check_tips(tray, where, failures)
    check_clicks(tray, where, failures)
    # Desktop 2 is current after the click.
    check_hotkeys(tray, [("ctrl+alt+Tab", "switch 0"), ("shift+ctrl+alt+Tab", "switch 1"),
                         ("ctrl+alt+KP_1", "switch 0")],
                  [(4129, "switch 1"), (4144, "side-window 0"), (4147, COMMAND_LINE), (4148, "cd-door")],
                  failures)
    check_system_menu_close(tray, where, failures)


def run_windows_key(shell, args, folder, display, failures):
    tray = Tray(shell, args, folder, display, "windows-key", WINDOWS_KEY_OPTION)
    if not tray.wait_for("ready"):
        failures.append("velwin_rec with the Windows-key option never became ready: %s" % tray.lines())
        return
    check_hotkeys(tray, [("super+F6", "switch 1"), ("super+F5", "switch 0"), ("super+F1", "side-window 0"),
                         ("super+F12", "cd-door")], [], failures)
    shell.end_session()
    if start.ended_with_session(tray.process) is None:
        failures.append("velwin_rec with the Windows-key option did not end with the session")


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_taskbar", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "velwin-taskbar")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            run_first(shell, args, folder, display, failures)
            run_windows_key(shell, args, folder, display, failures)
        finally:
            shell.close()
    return start.report("check_velwin_taskbar", failures,
                        "the icons sit in their order, show their tips and answer clicks and hotkeys")


if __name__ == "__main__":
    sys.exit(main())
