#!/usr/bin/env python3
"""The folder tree window and the shortcut dialog by real input:
velwin_rec.exe in the shell-desktop prefix on a private display, drive T:
a host folder with T:\\BIN (TOOL.EXE, DEVICE.EXE), T:\\SEL (three program
files) and T:\\LINKS. velwin_rec describes TOOL.EXE as "Tool: Main?" and
DEVICE.EXE as "CON", and records every shortcut the dialog asks for
("shortcut LINK|TARGET|DESCRIPTION|ARGUMENTS") without writing it. The
configuration restores one directory window on T:\\SEL.

- A Create Shortcut command on T:\\BIN\\TOOL.EXE (the probe runs it as the
  command runner would) opens the folder tree on the Start Menu folder with
  the program in field 95 and "all without asking" checked; a click on a
  folder of the tree writes its path into field 96; OK makes the shortcut
  "Tool Main.lnk" in that folder (the description without ':' and '?');
- a Create Shortcut command on the directory window's selection (its serial
  id as mode) of three marked files makes three shortcuts;
- a program described as "CON" gets the invalid-name box and no shortcut;
- with "Tool Main.lnk" already in T:\\LINKS the dialog asks before it
  replaces it, and makes it once the user says so.

Root screenshots of each step stay in the build folder
(test-scratch/folder-tree/)."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, os.path.join(HERE, "..", "menus"))
import check_file_window_input as fwi  # noqa: E402
import check_tree_window as tree_check  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_folder_tree_window"
TOOLS = ["Xvfb", "xdotool", "import", "convert"]
FOLDER_TREE = "4"
SAVED = {"Type": fwi.DIRECTORY_WINDOW, "Path": "T:\\SEL", "X": "600", "Y": "40", "Width": "380", "Height": "300"}
# The folder tree's controls, and the buttons of the program's boxes.
SOURCE_ID, TARGET_ID, ARGUMENTS_ID, ALL_ID, OK_ID, CANCEL_ID = "95", "96", "97", "98", "99", "0"
FIRST_BUTTON_ID = "1"
BOX_TITLE = "Velmora"
FOLDER_TREE_TITLE = "Create Shortcut"
MODE_FILE = -3
SELECTED = ["ONE.EXE", "THREE.EXE", "TWO.EXE"]


class FolderTree(tree_check.Tree):
    """A folder tree window's record: the tree and its fields."""

    def __init__(self, record):
        super().__init__(record)
        self.fields = {f[0]: f[1] if len(f) > 1 else "" for f in record.get("field", [])}
        self.all = (record.get("check") or ["", ""])[1]

    def control_rect(self, control_id):
        if control_id not in self.controls:
            raise fwi.Failed("the folder tree has no control %s: %s" % (control_id, sorted(self.controls)))
        return tuple(int(v) for v in self.controls[control_id][1:5])


class Session(fwi.Session):
    """velwin_rec with a directory window on T:\\SEL."""

    def __init__(self, shell, args, folder, display, env=None):
        probe_check.Rec.__init__(self, shell, args, folder,
                                 start.section("Window 1", dict(start.SAVED_OPTIONS, **SAVED)),
                                 dict(env or {}, VELWIN_REC_CELLS="1"))
        self.display = display
        self.palette = fwi.palette(self.config)
        self.shots = 0
        self.last_click = 0

    def records(self):
        text = self.window_answer()
        return None if text is None else probe_check.parse_records(text, ("field",))

    def folder_trees(self):
        records = self.records()
        if records is None:
            return None
        return [FolderTree(r) for r in records if r["type"][0] == FOLDER_TREE]

    def wait_folder_tree(self, what, test):
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            trees = self.folder_trees()
            if trees is not None:
                last = trees
                try:
                    ok = len(trees) == 1 and test(trees[0])
                except fwi.Failed:
                    ok = False
                if ok:
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return trees[0]
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never came; the folder trees: %s" % (
            what, [(t.title, t.fields, t.all, t.paths()) for t in last or []]))

    def wait_no_folder_tree(self, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            if self.folder_trees() == []:
                self.screenshot(re.sub(r"\W+", "-", what))
                return
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s: the folder tree stayed open" % what)

    def wait_box(self, what):
        """The record of the program's message box once one shows."""
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            records = self.records() or []
            boxes = [r for r in records if r["title"][0] == BOX_TITLE and r["control"]]
            if boxes:
                self.screenshot(re.sub(r"\W+", "-", what))
                return boxes[0]
            time.sleep(0.3)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise fwi.Failed("%s never showed" % what)

    def click_control(self, record_controls, control_id):
        control = record_controls[control_id]
        self.click(oc.centre(tuple(int(v) for v in control[1:5])))

    def type_text(self, text):
        self.xdo("type", "--delay", "60", text)

    def shortcut_command(self, path, mode):
        code, out = self.probe("shortcut", path, str(mode), str(start.SETTLE_SECONDS))
        if code != 0:
            raise fwi.Failed("the probe's Create Shortcut on %s failed: %s" % (path, out))

    def wait_lines(self, before, pattern, count=1):
        """The transcript lines after the first `before` that match, once
        count of them are there (or the time is up)."""
        deadline = time.time() + start.SETTLE_SECONDS
        while True:
            found = [line for line in self.lines()[before:] if re.fullmatch(pattern, line)]
            if len(found) >= count or time.time() > deadline or self.process.poll() is not None:
                return found
            time.sleep(0.2)


def make_drive(folder):
    drive = os.path.join(folder, "sdrive")
    for path in ("BIN", "SEL", "LINKS"):
        os.makedirs(os.path.join(drive, path))
    for path in ["BIN\\TOOL.EXE", "BIN\\DEVICE.EXE"] + ["SEL\\" + name for name in SELECTED]:
        with open(os.path.join(drive, *path.split("\\")), "wb") as f:
            f.write(b"MZ")
    return drive


def controls_of(record):
    return {c[0]: c for c in record["control"]}


def box_texts(record):
    return " ".join(t[8] for t in record["text"] if t[0] == fwi.PANE_WINDOW)


def shortcut_line(link, target, description):
    return "shortcut %s|%s|%s|" % (link, target, description)


def open_tree_on(session, path, mode, what):
    session.shortcut_command(path, mode)
    return session.wait_folder_tree(what, lambda t: t.settled() and t.fields.get(SOURCE_ID) == path)


def check_program(session, failures):
    """The Start Menu folder, a folder clicked into field 96, OK."""
    tool = "T:\\BIN\\TOOL.EXE"
    tree = open_tree_on(session, tool, MODE_FILE, "the folder tree for TOOL.EXE")
    start_menu = tree.fields.get(TARGET_ID, "")
    print("the Start Menu folder:", start_menu)
    if tree.title != FOLDER_TREE_TITLE or tree.nodes[0][4] != start_menu or not start_menu:
        failures.append("the folder tree is %r on %r with target %r" % (tree.title, tree.nodes[0][4], start_menu))
    if tree.all != "1":
        failures.append("all without asking is %r, not checked" % tree.all)
    if len(tree.nodes) < 2:
        raise fwi.Failed("the Start Menu folder %s shows no folder: %s" % (start_menu, tree.nodes))
    folder = start_menu + "\\" + tree.paths()[0]
    session.click(tree.name_point(1))
    tree = session.wait_folder_tree("the clicked folder in field 96", lambda t: t.fields.get(TARGET_ID) == folder)
    before = len(session.lines())
    session.click(oc.centre(tree.control_rect(OK_ID)))
    made = session.wait_lines(before, r"shortcut .*")
    wanted = [shortcut_line(folder + "\\Tool Main.lnk", tool, "Tool Main")]
    if made != wanted:
        failures.append("OK made %s, not %s" % (made, wanted))
    session.wait_no_folder_tree("the folder tree closed once the shortcut was made")


def check_selection(session, failures):
    """The three marked files of the directory window on T:\\SEL."""
    window = session.window_titled("T:\\SEL", what="the directory window on T:\\SEL")
    for name in SELECTED:
        session.click(window.row_point(name), modifiers="ctrl")
    window = session.window_titled("T:\\SEL", lambda w: len(w.marks) == len(SELECTED), "three files marked")
    tree = open_tree_on(session, "T:\\SEL", window.serial, "the folder tree for the selection")
    target = tree.fields.get(TARGET_ID, "")
    before = len(session.lines())
    session.click(oc.centre(tree.control_rect(OK_ID)))
    made = session.wait_lines(before, r"shortcut .*", len(SELECTED))
    targets = sorted(line.split("|")[1] for line in made)
    wanted = ["T:\\SEL\\" + name for name in SELECTED]
    if targets != wanted or not all(line.startswith("shortcut " + target + "\\") for line in made):
        failures.append("the selection made %s, not shortcuts in %s to %s" % (made, target, wanted))
    session.wait_no_folder_tree("the folder tree closed after the selection")


def check_device_name(session, failures):
    """A program described as "CON": the invalid-name box, no shortcut."""
    tree = open_tree_on(session, "T:\\BIN\\DEVICE.EXE", MODE_FILE, "the folder tree for DEVICE.EXE")
    before = len(session.lines())
    session.click(oc.centre(tree.control_rect(OK_ID)))
    box = session.wait_box("the invalid-name box for CON")
    print("the box says:", box_texts(box))
    if "CON" not in box_texts(box):
        failures.append("the invalid-name box does not name CON: %s" % box_texts(box))
    session.click_control(controls_of(box), CANCEL_ID)
    # The dialog offers the entry again: it is cancelled, and the folder
    # tree comes back.
    dialog = None
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline and dialog is None:
        records = session.records() or []
        dialogs = [r for r in records if r["title"][0].endswith(FOLDER_TREE_TITLE) and r["type"][0] != FOLDER_TREE
                   and "3" in controls_of(r)]
        dialog = dialogs[0] if dialogs else None
        time.sleep(0.3)
    if dialog is None:
        raise fwi.Failed("the shortcut dialog did not offer CON again")
    session.screenshot("CON-offered-again")
    session.click_control(controls_of(dialog), CANCEL_ID)
    tree = session.wait_folder_tree("the folder tree back after the cancelled dialog", lambda t: True)
    made = [line for line in session.lines()[before:] if line.startswith("shortcut ")]
    if made:
        failures.append("a device name made %s" % made)
    session.click(oc.centre(tree.control_rect(CANCEL_ID)))
    session.wait_no_folder_tree("the folder tree cancelled")


def check_existing_link(session, drive, failures):
    """An existing file of the link's name is replaced only after the
    question."""
    with open(os.path.join(drive, "LINKS", "Tool Main.lnk"), "wb") as f:
        f.write(b"not a shortcut")
    tool = "T:\\BIN\\TOOL.EXE"
    tree = open_tree_on(session, tool, MODE_FILE, "the folder tree for the existing link")
    session.click(oc.centre(tree.control_rect(TARGET_ID)))
    session.xdo("key", "End", "shift+Home")
    session.type_text("T:\\LINKS")
    tree = session.wait_folder_tree("T:\\LINKS typed into field 96", lambda t: t.fields.get(TARGET_ID) == "T:\\LINKS")
    before = len(session.lines())
    session.click(oc.centre(tree.control_rect(OK_ID)))
    box = session.wait_box("the question about the existing file")
    print("the question:", box_texts(box))
    if [line for line in session.lines()[before:] if line.startswith("shortcut ")]:
        failures.append("the existing file was replaced before the question was answered")
    session.click_control(controls_of(box), FIRST_BUTTON_ID)
    made = session.wait_lines(before, r"shortcut .*")
    wanted = [shortcut_line("T:\\LINKS\\Tool Main.lnk", tool, "Tool Main")]
    if made != wanted:
        failures.append("after the question the dialog made %s, not %s" % (made, wanted))
    session.wait_no_folder_tree("the folder tree closed after the replaced link")


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    for step in (check_program, check_selection, check_device_name):
        try:
            step(session, failures)
        except fwi.Failed as failed:
            failures.append(str(failed))
    check_existing_link(session, drive, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "folder-tree"))
    drive = make_drive(folder)
    failures = []
    link = None
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            session = Session(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the folder tree and the shortcut dialog answer real clicks and keys")


if __name__ == "__main__":
    sys.exit(main())
