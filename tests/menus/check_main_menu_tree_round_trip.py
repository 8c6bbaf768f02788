#!/usr/bin/env python3
"""The main menu tree goes through the configuration file and comes back,
checked with velwin_rec.exe in the shell-desktop prefix on a private
display:

- a start on a configuration holding a main menu (folders, one with an
  icon, commands at several depths) writes it back at the session's end:
  Python's configparser reads the file, section MainMenu names a new tree
  number and the entry count, and the entries hold the same folders,
  depths, names, icons and command kinds, without a shown-row key; the
  entry sections read are gone;
- a second start reads that file and writes it again byte for byte;
- a damaged main menu (an entry section gone, a folder of 100 characters,
  an entry two levels deeper than its place) shows the program's error box
  once (answered with Return) and keeps the rest: the lost entry is left
  out, the name cut to 64 characters, the deep entry lifted.

Files stay in the build folder (test-scratch/main-menu-tree-round-trip/)."""

import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_menu_trees_round_trip as trees  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

STORED_TREE = 77
LONG_NAME = "L" * 62 + "  " + "x" * 36

# (folder, depth, name or command kind, icon) in pre-order.
MENU = [
    (True, 0, "\\", None),
    (True, 1, "Tools", 9022),
    (False, 2, "18", 9008),
    (True, 2, "Deeper", None),
    (False, 3, "1", 9022),
    (True, 1, "Empty", None),
    (False, 1, "19", 9009),
]


def entry_keys(folder, depth, name, icon):
    keys = {"Folder": "Yes" if folder else "No", "Depth": str(depth)}
    if folder:
        keys["Name"] = name
        if icon is not None:
            keys["Icon"] = str(icon)
    else:
        keys.update({"Kind": name, "Icon": str(icon), "Name": "Entry %s" % name})
        if name == "1":
            keys.update({"Path": "C:\\", "Type": "1"})
    return keys


def menu_sections(menu, tree=STORED_TREE, left_out=()):
    text = start.section("MainMenu", {"TreeNumber": str(tree), "Entries": str(len(menu))})
    for index, entry in enumerate(menu):
        if index not in left_out:
            text += start.section("MenuEntry%d %d" % (tree, index), entry_keys(*entry))
    return text


def without_main_menu(config):
    """The run configuration without a main menu of its own."""
    blocks = [b for b in config.split("\r\n\r\n") if b.strip()]
    tree = None
    for block in blocks:
        match = re.match(r"\[MainMenu\]\r\n(?:.*\r\n)*?TreeNumber=(\d+)", block + "\r\n")
        if match:
            tree = match.group(1)
    kept = [b for b in blocks if not b.startswith("[MainMenu]")
            and not (tree is not None and b.startswith("[MenuEntry%s " % tree))]
    return "".join(b + "\r\n\r\n" for b in kept)


def stored_menu(parser, what, failures):
    """The main menu written: (folder, depth, name or kind, icon) per entry."""
    if not parser.has_section("MainMenu"):
        failures.append("%s: no MainMenu section was written" % what)
        return []
    keys = parser["MainMenu"]
    tree, count = keys.get("TreeNumber"), int(keys.get("Entries", "0"))
    if tree == str(STORED_TREE):
        failures.append("%s: the menu was written under the tree number it was read from" % what)
    menu = []
    for index in range(count):
        section = "MenuEntry%s %d" % (tree, index)
        if not parser.has_section(section):
            failures.append("%s: %s is missing" % (what, section))
            continue
        entry = parser[section]
        if "Shown" in entry:
            failures.append("%s: %s holds a shown-row key" % (what, section))
        folder = entry.get("Folder") == "Yes"
        icon = entry.get("Icon")
        menu.append((folder, int(entry.get("Depth", "-1")), entry.get("Name") if folder else entry.get("Kind"),
                     int(icon) if icon is not None else None))
    stale = [s for s in parser.sections() if s.startswith("MenuEntry%d " % STORED_TREE)]
    if stale:
        failures.append("%s: the entry sections read are still there: %s" % (what, stale))
    return menu


def write_config(home, text):
    with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
        f.write(text)


def check_damaged(shell, args, folder, home, display, base, failures):
    damaged = list(MENU)
    damaged[3] = (True, 2, LONG_NAME, None)  # cut to 64, then trimmed
    damaged[6] = (False, 3, "19", 9009)      # two levels below the folder before it: lifted
    # Entry 4 (the command inside the long-named folder) loses its section.
    write_config(home, start.with_sections(base, menu_sections(damaged, left_out=(4,))))
    text = trees.run_once(shell, args, folder, home, "damaged", failures, display)
    parser = trees.parse(text, "damaged start", failures)
    menu = stored_menu(parser, "damaged start", failures) if parser else []
    expected = [MENU[0], MENU[1], MENU[2], (True, 2, "L" * 62, None), MENU[5], (False, 2, "19", 9009)]
    if menu != expected:
        failures.append("the damaged menu was not kept as repaired:\n  %s\n  expected %s" % (menu, expected))


def main():
    args = winerun.parse_args()
    host_tools.require("check_main_menu_tree_round_trip", *trees.TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "main-menu-tree-round-trip")
    home = os.path.join(folder, "home")
    os.makedirs(home)
    shutil.copy(winerun.built_program(args, start.REC), os.path.join(home, "velwin_rec.exe"))
    base = without_main_menu(start.with_save_at_exit(start.run_config_without_saved_windows(args.source_dir)))
    write_config(home, start.with_sections(base, menu_sections(MENU)))
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            first = trees.run_once(shell, args, folder, home, "first", failures)
            parser = trees.parse(first, "first start", failures) if not failures else None
            if parser:
                menu = stored_menu(parser, "first start", failures)
                if menu != MENU:
                    failures.append("the menu did not come back:\n  %s\n  expected %s" % (menu, MENU))
            if not failures:
                second = trees.run_once(shell, args, folder, home, "second", failures)
                if second != first:
                    failures.append("the second start wrote another file (see first.ini and second.ini)")
            if not failures:
                check_damaged(shell, args, folder, home, display, base, failures)
        finally:
            shell.close()
    return start.report("check_main_menu_tree_round_trip", failures,
                        "the main menu is written, read back and written again unchanged; damage costs only itself")


if __name__ == "__main__":
    sys.exit(main())
