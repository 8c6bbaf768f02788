#!/usr/bin/env python3
"""The tree with directory by real input: velwin_rec.exe (Velwin's start-up
with its file windows, under names of its own) in the shell-desktop prefix
on a private display, with a host folder as drive T: (A\\B with files and a
subdirectory, A\\C, and directories beside A) and a second folder as U:.
The configuration restores one tree with directory on T:\\A\\B with no
second path. Every key and click goes through xdotool; where to click
comes from the window probe's records, and every wait is for the probe to
report the state looked for.

- The tree is rooted at T:, A and B are open, the pane shows B's files and
  B is the tree's current node;
- Backspace in the tree shows A in the pane with B current there;
- Down held (key down, the probe sees the current row move on, key up)
  reads the pane once, at the row where the key was released (the probe's
  count of pane reloads);
- the splitter dragged past the right edge stops at the client width less
  the frame and 4;
- the Path menu's entry of drive U: replaces the window by a tree with
  directory on U: at the same place.

Root screenshots of each step stay in the build folder
(test-scratch/tree-directory-window/)."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_file_window_input as fwi  # noqa: E402
import check_file_window_menus as fwm  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_tree_directory_window"
TOOLS = ["Xvfb", "xdotool", "import", "convert"]
TREE_DIRECTORY_WINDOW = "5"
SPLITTER_ID = "65"
# The frame metric of the file windows' layout.
FRAME = 2
PATH_MENU = 1
PLACE = (40, 40)
SAVED = {"Type": TREE_DIRECTORY_WINDOW, "Path": "T:\\A\\B", "X": str(PLACE[0]), "Y": str(PLACE[1]),
         "Width": "560", "Height": "400", "TreeWidth": "200", "Desktop": "0", "Icon": "No"}
# Directories beside A, so that a held key has rows to run over.
SIBLINGS = ["E", "F", "G", "H", "J", "K", "L", "M"]
# A held key repeats after 250 ms, 30 times a second: its first repeat
# comes before the tree list stops waiting for more arrow keys (8 units of
# 64 ms), as with a keyboard of the usual settings.
KEYBOARD = ["-ardelay", "250", "-arinterval", "33"]


class Tree:
    """The probe's record of one tree with directory."""

    def __init__(self, record):
        self.record = record
        self.serial = record["window"][0]
        self.window = fwi.Window(record)
        self.rect = tuple(int(v) for v in record["rect"])
        self.client = tuple(int(v) for v in record["pane"][0][1:5])
        self.splitter = int(record["splitter"][0])
        self.reloads = int(record["pane-reloads"][0])
        self.pane = record["pane-path"][0]
        self.current = int(record["tree"][1])
        # (level, open, path) by row, the paths put together from the
        # rows' names and levels (row 0 names the root's path).
        self.nodes = []
        for level, is_open, _, _, name in (n[:5] for n in record.get("node", [])):
            level = int(level)
            parents = [p for l, _, p in self.nodes if l == level - 1]
            path = name if level == 0 else parents[-1] + "\\" + name
            self.nodes.append((level, is_open == "1", path))
        self.root = self.nodes[0][2] if self.nodes else None
        self.controls = {c[0]: tuple(int(v) for v in c[1:5]) for c in record["control"]}
        # The menu bar as the menus check reads it: code -> (rect, states, text).
        self.menus = {int(m[0]): (tuple(int(v) for v in m[1:5]), m[5].split(","), m[6] if len(m) > 6 else "")
                      for m in record["menu"]}

    def current_path(self):
        return self.nodes[self.current][2] if 0 <= self.current < len(self.nodes) else None

    def is_open(self, path):
        return any(p == path and o for _, o, p in self.nodes)

    def pane_current(self):
        names = self.window.names()
        return names[self.window.current] if 0 <= self.window.current < len(names) else None


def step_name(what):
    return what.replace(" ", "-").replace("\\", "-").replace(":", "")


class Session(fwm.MenuSession):
    """velwin_rec with the saved tree with directory, its taskbar cells
    recorded; menus chosen by clicks as in the menus check."""

    def __init__(self, shell, args, folder, display):
        probe_check.Rec.__init__(self, shell, args, folder,
                                 start.section("Window 1", dict(start.SAVED_OPTIONS, **SAVED)),
                                 {"VELWIN_REC_CELLS": "1"})
        self.display = display
        self.palette = fwi.palette(self.config)
        self.shots = 0
        self.last_click = 0

    def trees(self):
        """The trees with directory of the probe's records; None when no
        well-formed answer came."""
        records = self.window_records()
        if records is None:
            return None
        return [Tree(r) for r in records if r["type"][0] == TREE_DIRECTORY_WINDOW and "splitter" in r]

    def wait_tree(self, what, test):
        """The one tree with directory once test holds for it."""
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            trees = self.trees()
            if trees is not None:
                last = trees
                try:
                    held = len(trees) == 1 and test(trees[0])
                except fwi.Failed:
                    held = False
                if held:
                    self.screenshot(step_name(what))
                    return trees[0]
            time.sleep(0.2)
        self.screenshot("never-" + step_name(what))
        raise fwi.Failed("%s never came; the trees with directory: %s" % (what, [
            (t.pane, t.root, t.current_path(), t.reloads, t.splitter, t.nodes) for t in last or []]))


def make_drive(folder):
    drive = os.path.join(folder, "tdrive")
    for path in ["A\\B\\D", "A\\C"] + SIBLINGS:
        os.makedirs(os.path.join(drive, *path.split("\\")))
    for name, text in (("F1.TXT", b"one\r\n"), ("F2.TXT", b"two\r\n")):
        with open(os.path.join(drive, "A", "B", name), "wb") as f:
            f.write(text)
    with open(os.path.join(drive, "README.TXT"), "wb") as f:
        f.write(b"the tree's drive\r\n")
    return drive


def check_built(session, drive, failures):
    wanted = sorted(os.listdir(os.path.join(drive, "A", "B")))
    tree = session.wait_tree("the tree on T: with the pane on B", lambda t: (
        t.root == "T:" and t.pane == "T:\\A\\B" and t.current_path() == "T:\\A\\B" and
        sorted(t.window.names()) == wanted))
    for path in ("T:\\A", "T:\\A\\B"):
        if not tree.is_open(path):
            failures.append("%s is not open in the tree: %s" % (path, tree.nodes))
    for path in ["T:\\A\\C"] + ["T:\\" + name for name in SIBLINGS]:
        if tree.is_open(path):
            failures.append("%s is open in the tree, which opened only the pane's path" % path)
    return tree


def activate(session, tree):
    """A click on the title bar: the window takes the keys, the tree list
    keeps the focus."""
    left, top, right, _ = tree.rect
    session.click(((left + right) // 2, top + 8))


def check_backspace(session, tree):
    activate(session, tree)
    session.xdo("key", "BackSpace")
    return session.wait_tree("the pane on A with B current", lambda t: (
        t.pane == "T:\\A" and t.current_path() == "T:\\A" and t.pane_current() == "B"))


def check_held_down(session, tree, failures):
    """Down held runs over the rows and reads the pane once, where it was
    released."""
    before, start_row = tree.reloads, tree.current
    session.xdo("keydown", "Down")
    try:
        session.wait_tree("the current row running on", lambda t: t.current >= start_row + 3)
    finally:
        session.xdo("keyup", "Down")
    released = session.wait_tree("the pane on the row of the release", lambda t: (
        t.current_path() is not None and t.pane == t.current_path() and t.reloads > before))
    if released.reloads != before + 1:
        failures.append("holding Down read the pane %d times, not once" % (released.reloads - before))
    print("held Down: rows %d to %d, pane %s, reloads %d to %d" % (
        start_row, released.current, released.pane, before, released.reloads))
    return released


def check_splitter(session, tree, failures):
    if SPLITTER_ID not in tree.controls:
        raise fwi.Failed("the window has no splitter control: %s" % sorted(tree.controls))
    left, top, right, bottom = tree.controls[SPLITTER_ID]
    x, y = (left + right) // 2, (top + bottom) // 2
    client_left, _, client_right, _ = tree.client
    beyond = min(client_right + 200, 1020)
    session.xdo("mousemove", x, y, "mousedown", 1)
    for step in range(x + 10, beyond, 40):
        session.xdo("mousemove", step, y)
        time.sleep(0.05)
    session.xdo("mousemove", beyond, y, "mouseup", 1)
    clamp = (client_right - client_left) - FRAME - 4
    moved = session.wait_tree("the splitter at its clamp", lambda t: t.splitter == clamp)
    print("splitter: from %d to %d (client width %d)" % (tree.splitter, moved.splitter, client_right - client_left))
    if moved.splitter != clamp:
        failures.append("the splitter stands at %d, not at %d" % (moved.splitter, clamp))
    return moved


def check_other_drive(session, tree):
    codes = [code for code, (_, _, text) in tree.menus.items()
             if code % 100 == PATH_MENU and code > 100 and "U:" in text]
    if not codes:
        raise fwi.Failed("the Path menu has no entry for U:: %s" % sorted(tree.menus.items()))
    session.choose(tree.menus, PATH_MENU, codes[0] // 100, "drive U:")
    old = tree.serial
    return session.wait_tree("a tree with directory on U: in place of the old one", lambda t: (
        t.serial != old and t.root == "U:" and t.pane.startswith("U:") and t.rect[:2] == tree.rect[:2]))


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    tree = check_built(session, drive, failures)
    tree = check_backspace(session, tree)
    tree = check_held_down(session, tree, failures)
    tree = check_splitter(session, tree, failures)
    check_other_drive(session, tree)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "tree-directory-window"))
    drive = make_drive(folder)
    u_drive = fwi.make_second_drive(folder)
    failures = []
    links = []
    with private_display.start(server_options=KEYBOARD) as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            links.append(probe_check.link_drive(shell, u_drive, "u"))
            session = Session(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    return start.report(CHECK, failures, "the tree with directory answers real keys, drags and menus")


if __name__ == "__main__":
    sys.exit(main())
