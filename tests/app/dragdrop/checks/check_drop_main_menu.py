#!/usr/bin/env python3
"""Another program's files dropped on the main menu window's cells, with
real processes in a private copy of the shell-desktop prefix: velwin_rec.exe
(Velwin recording what it hands on) with a small main menu of its own (a
folder Tools, then Show Root and Show Users) docked at the top, and the drag
helper (another program's drag source offering CF_HDROP), driven by
xdotool. Where the cells lie comes from velwin_rec's map request.

- one file dragged onto the folder cell Tools: the cell takes it (the
  helper's feedback turns to an effect) and the drop inserts a command for
  the file at that cell, before Tools;
- several files of one directory dragged onto the space after the cells:
  a folder named after the directory becomes the last cell, with a command
  for each file.

A folder cell takes files, directories and entries but not several files,
so the file list goes to the space after the cells. velwin_rec records
each file a command is made for ("main-menu-file MODE PATH"); the map's
cells show the new entries. Root screenshots of each step stay in the
build folder (test-scratch/drop-main-menu/)."""

import os
import sys

import dragdrop_session as ds

sys.path.insert(0, os.path.join(ds.HERE, "..", "..", "..", "menus"))
import main_menu_check_support as mm  # noqa: E402

CHECK = "check_drop_main_menu"
ROOT = "\\"
ENTRIES = [mm.folder(ROOT, 0), mm.folder("Tools", 1), mm.show_directory("Show Root", 1, "C:\\"),
           mm.show_directory("Show Users", 1, "C:\\users")]
TOP_CELLS = [ROOT, "Tools", "Show Root", "Show Users"]
FOLDER_CELL = "Tools"
ONE_FILE = "ONE.TXT"
DIRECTORY = "Helper Files"
FILES = ["alpha.txt", "beta.txt", "gamma.txt"]


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


class MenuBar:
    """The recorder's main menu window, seen through velwin_rec's map
    request as the main menu checks see it."""

    def __init__(self, session, velwin, texts):
        self.shell, self.texts, self.name = session.shell, texts, velwin.name
        self.tray = velwin

    def lines(self):
        return self.tray.lines()

    post = mm.Bar.post
    map = mm.Bar.map
    wait_map = mm.Bar.wait_map


def made_files(velwin, before):
    """The paths velwin_rec was asked to make commands for since `before`."""
    return sorted(line.split(" ", 2)[2] for line in velwin.lines()[before:] if line.startswith("main-menu-file "))


def drop_one_file_on_folder(session, velwin, bar, shown, failures):
    path = session.make_file(ONE_FILE)
    helper = session.helper(["files:" + path], name="helper-one")
    before = len(velwin.lines())
    tools = shown.cell(FOLDER_CELL)
    took, ended = session.helper_drag(helper, tools.centre())
    helper.end()
    if not took:
        session.screenshot("folder-refused")
        raise Failed("the folder cell %s never took one file: %s" % (FOLDER_CELL, helper.lines()))
    now = bar.wait_map(lambda m: not m.hidden and m.cell_count == shown.cell_count + 1)
    session.screenshot("one-file-on-folder")
    print("%s onto %s -> %s %s" % (ONE_FILE, FOLDER_CELL, ended, now.describe()))
    if now.cell_count != shown.cell_count + 1:
        failures.append("one file dropped on %s gave %s" % (FOLDER_CELL, now.describe()))
    names = now.names()
    if FOLDER_CELL not in names or names.index(FOLDER_CELL) != TOP_CELLS.index(FOLDER_CELL) + 1:
        failures.append("the file's command is not the cell before %s: %s" % (FOLDER_CELL, names))
    if made_files(velwin, before) != [path]:
        failures.append("one file dropped on %s asked for %s, not %s" % (FOLDER_CELL, made_files(velwin, before),
                                                                          [path]))
    return now


def drop_files_after_cells(session, velwin, bar, shown, failures):
    paths = [session.make_file(DIRECTORY + "/" + name) for name in FILES]
    helper = session.helper(["files:" + "|".join(paths)], name="helper-list")
    before = len(velwin.lines())
    took, ended = session.helper_drag(helper, shown.after_cells())
    helper.end()
    if not took:
        session.screenshot("space-refused")
        raise Failed("the space after the cells never took %d files: %s" % (len(paths), helper.lines()))
    now = bar.wait_map(lambda m: not m.hidden and DIRECTORY in m.names())
    session.screenshot("files-after-cells")
    print("%d files after the cells -> %s %s" % (len(paths), ended, now.describe()))
    if now.names()[-1:] != [DIRECTORY]:
        failures.append("%d files dropped after the cells gave %s, not a last cell %s" %
                        (len(paths), now.describe(), DIRECTORY))
    if made_files(velwin, before) != sorted(paths):
        failures.append("the files dropped after the cells asked for %s, not %s" %
                        (made_files(velwin, before), sorted(paths)))


def main():
    failures = []
    ds.start.with_main_menu_window()
    with ds.Session(CHECK, "drop-main-menu") as session:
        texts = mm.Texts(session.args.source_dir)
        velwin = session.velwin(edit_config=mm.make_config(texts, mm.DOCKED_TOP | mm.ALWAYS_ON_TOP, ENTRIES))
        bar = MenuBar(session, velwin, texts)
        try:
            shown = bar.wait_map(lambda m: not m.hidden and m.names() == TOP_CELLS)
            session.screenshot("start")
            if shown.hidden or shown.names() != TOP_CELLS:
                raise Failed("the main menu window shows %s, not the cells %s" % (shown.describe(), TOP_CELLS))
            shown = drop_one_file_on_folder(session, velwin, bar, shown, failures)
            drop_files_after_cells(session, velwin, bar, shown, failures)
        except (Failed, mm.RunBroken) as failed:
            failures.append(str(failed))
    return ds.report(CHECK, failures, "another program's files dropped on the main menu window's cells become entries")


if __name__ == "__main__":
    sys.exit(main())
