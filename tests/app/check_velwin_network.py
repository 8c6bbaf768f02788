#!/usr/bin/env python3
"""The network items and the companion programs of the main icon's system
menu, checked with velwin_rec.exe (Velwin under names of its own, recording
what it hands on) in the shell-desktop prefix on a private display. The
network items act only while a main menu window exists: velwin_rec makes a
hidden stand-in where the program makes it (VELWIN_REC_MAIN_MENU).

- Each of the four network items, chosen by real input (xdotool: a right
  click on the main icon, then the mouse through Configuration and Network
  Functions), finds Wine's network library answering "no network" and
  shows the no-network message in the program's own box, whose text the
  program's window records show; a click on OK (first and third item) or
  Enter (second and fourth) answers it, and it and the dialog thread's
  NetParent window are gone.
- The two companion items (posted to the main window as the system menu
  posts them: no menu carries them yet) run an Execute Command holding the
  start flags and the program's name, which reaches the run-program dialog
  (recorded in the transcript).

Root screenshots of each step stay in the build folder
(test-scratch/velwin-network/)."""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
REC_CLASS, REC_TITLE = "VEL_MAIN_rec", "Velmora rec"
MAIN_ICON = 56
WM_SYSCOMMAND = "0x112"
BOX_CLASS, BOX_TITLE = "VEL_CHILD", "Velmora"
PARENT_CLASS, PARENT_TITLE = "VEL_POPUP", "NetParent"
NO_NETWORK = "No network is available"
# The main window's system menu under Wine 8 with its default menu font
# (measured): Restore, Minimise, Close, Wine's About Wine and, last,
# Configuration.
MENU_BORDER, MENU_ITEM = 3, 18
# Configuration: Settings, Menus, Registered File Types, Mode and Network
# Functions; Network Functions: the four dialogs and Update Drives. Neither
# has separators.
CONFIGURATION_ITEMS, NETWORK_POPUP_ENTRY = 5, 4
NETWORK_ITEMS = ["Connect Net Drive", "Disconnect Net Drive", "Connect Net Printer", "Disconnect Net Printer"]
NETWORK_ITEM_COUNT = 5
COMPANIONS = [(28880, "MANDREX.EXE"), (29024, "ORDER.EXE")]
PACE_SECONDS = 0.7
AWAY = (100, 100)
# The OK button's middle, above the box's lower edge.
OK_ABOVE_BOTTOM = 18
VK_RETURN = "0x0D"
STEP_SECONDS = 15


class Rec(start.OnDisplay):
    """One velwin_rec with its taskbar icons, a stand-in main menu window,
    its transcript and the display."""

    def __init__(self, shell, args, folder, display, failures):
        self.shell, self.args, self.folder, self.display = shell, args, folder, display
        self.failures = failures
        home = os.path.join(folder, "rec")
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        shutil.copy(winerun.built_program(args, start.REC), self.program)
        with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
            f.write(start.run_config_without_saved_windows(args.source_dir))
        self.transcript = os.path.join(folder, "transcript.txt")
        self.process = shell.start(self.program, name="rec", env={
            "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, self.transcript),
            "VELWIN_REC_CELLS": "1", "VELWIN_REC_MAIN_MENU": "1"})
        self.shots = 0
        self.answers = 0

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.process, word, seconds)

    def probe(self, *arguments):
        return self.shell.probe_output(*arguments)

    def shown_of_class(self, window_class):
        """(title, left, top, right, bottom) of each shown top-level window
        of the class."""
        code, out = self.probe("list", window_class)
        if code != 0:
            return []
        # The output comes stripped: an empty title loses its tab on the
        # first line. The rectangle and the shown flag are the last fields.
        rows = [line.split("\t") for line in out.splitlines() if line]
        return [("\t".join(r[:-5]),) + tuple(int(v) for v in r[-5:-1]) for r in rows
                if len(r) >= 5 and r[-1] == "1"]

    def new_menu(self, known):
        """The rectangle of a shown popup menu not among the known ones,
        once one shows."""
        deadline = time.time() + STEP_SECONDS
        while time.time() < deadline:
            fresh = [m[1:] for m in self.shown_of_class("#32768") if m[1:] not in known]
            if fresh:
                return fresh[0]
            time.sleep(0.2)
        return None

    def wait_box(self, shown, seconds=STEP_SECONDS):
        """Whether the program's box shows (or is gone) before the time is
        up."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            if any(w[0] == BOX_TITLE for w in self.shown_of_class(BOX_CLASS)) == shown:
                return True
            time.sleep(0.2)
        return False

    def box_texts(self):
        """The texts of the program's shown box, from its window records
        (asked for as the probe check asks)."""
        windows = probe.Rec.window_records(self) or []
        return [" ".join(t[-1] for t in w["text"]) for w in windows
                if w.get("title") == [BOX_TITLE] and w.get("shown") == ["1"]]

    def end(self):
        self.shell.probe("post", REC_CLASS, REC_TITLE, WM_SYSCOMMAND, "0", "0xF060")
        return start.wait_exit(self.process) is not None and self.wait_for("ended", 5)


def item_centre(rect, index, count):
    """The centre of an item of a popup menu without separators."""
    left, top, right, bottom = rect
    height = (bottom - top - 2 * MENU_BORDER) / count
    return (left + right) // 2, int(top + MENU_BORDER + height * (index + 0.5))


def choose_network_item(rec, where, index, failures):
    """Right click on the main icon, then Configuration, Network Functions
    and the item, with the mouse (the keyboard stays with the taskbar,
    which had the click). True when every menu came."""
    name = NETWORK_ITEMS[index]
    rec.xdo("mousemove", *where, "click", 3)
    system_menu = rec.new_menu([])
    if system_menu is None:
        rec.screenshot("no-system-menu")
        failures.append("%s: the main icon's right click showed no system menu" % name)
        return False
    rec.xdo("mousemove", (system_menu[0] + system_menu[2]) // 2, system_menu[3] - MENU_BORDER - MENU_ITEM // 2,
            "click", 1)
    configuration = rec.new_menu([system_menu])
    if configuration is None:
        rec.screenshot("no-configuration")
        failures.append("%s: Configuration opened no submenu" % name)
        return False
    rec.xdo("mousemove", *item_centre(configuration, NETWORK_POPUP_ENTRY, CONFIGURATION_ITEMS), "click", 1)
    network = rec.new_menu([system_menu, configuration])
    if network is None:
        rec.screenshot("no-network-popup")
        failures.append("%s: Network Functions opened no submenu" % name)
        return False
    rec.screenshot("network-popup-%d" % index)
    rec.xdo("mousemove", *item_centre(network, index, NETWORK_ITEM_COUNT), "sleep", PACE_SECONDS, "click", 1,
            "mousemove", *AWAY)
    return True


def wait_message(rec, name, what):
    """Whether the no-network box shows with its text and the keyboard."""
    if not rec.wait_box(True):
        rec.screenshot("no-message-%s" % what)
        rec.failures.append("%s showed no message box" % name)
        return False
    rec.screenshot("no-network-message-%s" % what)
    texts = rec.box_texts()
    if not texts or NO_NETWORK not in texts[0]:
        rec.failures.append("%s: the box says %s, not the no-network message" % (name, texts))
    if rec.probe("focused", BOX_CLASS, str(STEP_SECONDS))[0] != 0:
        rec.screenshot("box-without-focus-%s" % what)
        rec.failures.append("%s: the message box never held the keyboard" % name)
        return False
    return True


def box_gone(rec, name, what, answer):
    if not rec.wait_box(False):
        rec.screenshot("box-stays-%s" % what)
        rec.failures.append("%s: %s did not answer the message box" % (name, answer))
        return
    rec.screenshot("answered-%s" % what)
    # The owner window of the dialog thread is gone again.
    if rec.probe("gone", PARENT_CLASS, PARENT_TITLE, str(STEP_SECONDS))[0] != 0:
        rec.failures.append("%s: the NetParent window stays" % name)


def check_network_items(rec, where):
    """Each item chosen in the menus; the box answered by a click on OK, or
    by Enter. Enter goes through the system's input queue (the probe's
    SendInput): typed with xdotool after the taskbar icon's menus were used
    it is lost on the way from X to Wine's desktop now and then (the
    taskbar's own check saw the keyboard stay with the taskbar)."""
    for index, name in enumerate(NETWORK_ITEMS):
        if not choose_network_item(rec, where, index, rec.failures) or not wait_message(rec, name, index):
            continue
        if index % 2 == 0:
            box = [w for w in rec.shown_of_class(BOX_CLASS) if w[0] == BOX_TITLE][0]
            rec.xdo("mousemove", (box[1] + box[3]) // 2, box[4] - OK_ABOVE_BOTTOM, "click", 1, "mousemove", *AWAY)
            box_gone(rec, name, index, "a click on OK")
        else:
            rec.probe("key", VK_RETURN)
            box_gone(rec, name, index, "Enter")


def check_companions(rec, failures):
    for menu_id, program in COMPANIONS:
        before = len(rec.lines())
        rec.shell.probe("post", REC_CLASS, REC_TITLE, WM_SYSCOMMAND, "0", str(menu_id))
        deadline = time.time() + STEP_SECONDS
        while time.time() < deadline and not any(l.startswith("run-program-dialog") for l in rec.lines()[before:]):
            time.sleep(0.2)
        added = rec.lines()[before:]
        print(menu_id, added)
        command = r"command 14 \|-1\|\|\|(?=.*Flags=FFFFFFFFT)(?=.*Program=%s).*" % re.escape(program)
        if not any(re.fullmatch(command, line) for line in added):
            failures.append("%d ran no Execute Command for %s: %s" % (menu_id, program, added))
        if not any(re.fullmatch(r"run-program-dialog 14 \|-1\|.*", line) for line in added):
            failures.append("%d did not reach the run-program dialog: %s" % (menu_id, added))


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_network", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "velwin-network")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            rec = Rec(shell, args, folder, display, failures)
            if not rec.wait_for("cells-done") or not rec.wait_for("ready"):
                rec.screenshot("not-ready")
                failures.append("velwin_rec never put up its icons: %s" % rec.lines())
            elif "main-menu-stand-in" not in rec.lines():
                failures.append("velwin_rec made no stand-in main menu window: %s" % rec.lines())
            else:
                cells = {int(c[0]): (int(c[1]), int(c[2])) for c in
                         (line.split()[1:4] for line in rec.lines() if line.startswith("cell "))}
                if MAIN_ICON not in cells:
                    failures.append("the main icon has no taskbar cell: %s" % cells)
                else:
                    rec.screenshot("icons")
                    check_network_items(rec, cells[MAIN_ICON])
                check_companions(rec, failures)
                if not rec.end():
                    rec.screenshot("not-ended")
                    failures.append("velwin_rec did not end on Close: %s" % rec.lines()[-3:])
        finally:
            shell.close()
    return start.report("check_velwin_network", failures,
                        "the network items show the no-network message and the companions reach the run dialog")


if __name__ == "__main__":
    sys.exit(main())
