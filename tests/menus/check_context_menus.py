#!/usr/bin/env python3
"""File context menus in velwin_rec.exe (Velwin under names of its own,
recording what it hands on) in the shell-desktop prefix on a private
display. velwin_rec's "Context Test" window lists paths from its
configuration the way a file window lists items; registry fixtures made
with `reg add` in the prefix register the file types, their verbs and the
viewer's keys:

- a right click on a file row pops up its menu (a popup window shows), read
  from the transcript in order: the default entry named after the type's
  description, the matching user menus in name order (a command repeated
  at their first level shown once), the Files menu, the verbs in
  enumeration order with the print verb last (open and printto skipped, a
  verb without command left out), the viewer named after the type,
  Properties;
- arrows and Enter run the edit verb, the accelerator Q the viewer, each
  an Execute Command on the item (kind, verb or program, path in the
  transcript); Escape runs nothing;
- Enter on the file row runs the default entry without a menu;
- a directory gets the Directories menu and Properties; a path inside a
  ZIP archive gets no Properties; a type whose description is generic
  offers Open With;
- with the Taskbar menu holding a command and a folder, a click on the
  command's icon runs a copy of it, a click on the folder's icon pops up
  the folder's commands, and one chosen by its accelerator runs.

Everything is driven by xdotool. Root screenshots of each step stay in the
build folder (test-scratch/context-menus/)."""

import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
APP = os.path.join(HERE, "..", "app")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, APP)
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "Xvfb"]
TITLE = "Context Test"
PACE = 0.4
# The rows of the window, as the configuration lists them.
NOTE = r"C:\ctx\note.vctx"
FOLDER = r"C:\ctx"
INSIDE_ZIP = r"C:\ctx\pack.zip:\inner\note.vctx"
GENERIC = r"C:\ctx\blob.vgen"
ROWS = [("F", NOTE), ("D", FOLDER), ("F", INSIDE_ZIP), ("F", GENERIC)]
# HKEY_CLASSES_ROOT keys: (key, value name or None for the default, data).
REGISTRY = [
    (r".vctx", None, "vctxfile"),
    (r"vctxfile", None, "Velwin Context Document"),
    (r"vctxfile\shell\open\command", None, r"C:\windows\notepad.exe %1"),
    (r"vctxfile\shell\print\command", None, r"C:\windows\notepad.exe /p %1"),
    (r"vctxfile\shell\printto\command", None, r"C:\windows\notepad.exe /pt %1"),
    (r"vctxfile\shell\view", None, "View Without Command"),
    (r"vctxfile\shell\zedit", None, "&Edit Text"),
    (r"vctxfile\shell\zedit\command", None, r"C:\windows\notepad.exe %1"),
    (r"QuickView\.vctx", None, "Context Text"),
    (r"QuickView\Program", None, r"C:\viewers\quick.exe"),
    (r".vgen", None, "vgenfile"),
    (r"vgenfile", None, "ZIP archive"),
    (r"vgenfile\shell\open\command", None, r"C:\windows\notepad.exe %1"),
]
# The menus of the configuration: name, masks, entries (depth, then a
# folder's name or a command's kind, name and options; commands without
# icon, but for the Taskbar's, which shows as an icon of its own). The
# Taskbar menu holds a command and a folder of two commands.
NOTEPAD = [("Flags", "FFFFFFFFF"), ("Program", "notepad.exe")]
MENUS = [
    ("Files", [], [(1, None, 4, "&Delete", [])]),
    ("Directories", [], [(1, None, 6, "&Update Directory", [])]),
    ("Main Menu", [], []),
    ("Control Window", [], []),
    ("Taskbar", [], [(1, None, 14, "&Notepad", NOTEPAD), (1, "Tools", None, None, None),
                     (2, None, 14, "&Calculator", [("Flags", "FFFFFFFFF"), ("Program", "calc.exe")]),
                     (2, None, 14, "&Paint", [("Flags", "FFFFFFFFF"), ("Program", "mspaint.exe")])]),
    ("The 6th Menu", [], []),
    ("Notes", ["*.VCTX"], [(1, None, 8, "&Rename", [])]),
    ("All Files", ["*.*"], [(1, None, 8, "&Rename", []), (1, None, 9, "A&ttributes", [])]),
]
TASKBAR_ENTRY_BASE = 57
TASKBAR_COMMAND_ICON = 9032
# The file's menu from the top ('_' before an accelerator): Notes' Rename
# repeats the one of All Files above it.
USER_AND_FILES = ["_Rename", "A_ttributes", "-", "_Delete", "-"]
FILE_MENU = (["_Open (Velwin Context Document)"] + USER_AND_FILES +
             ["_Edit Text", "Print with _Application", "_Quick View (Context Text)", "Properties"])
RUN_ITEM_LETTERS = 1260


def text_of(source_dir, text_id):
    """A text's wording from the program's text table."""
    with open(os.path.join(source_dir, "foundation", "text", "builtin_texts.inc"), encoding="latin-1") as f:
        for line in f:
            match = re.match(r'VEL_TEXT\(%d, "(.*)"\)$' % text_id, line.strip())
            if match:
                return match.group(1)
    raise SystemExit("check_context_menus: text %d is not worded" % text_id)


def menu_sections():
    """The configuration sections of MENUS, as the program writes them."""
    sections = "[MenuDefinitions]\r\nCount=%d\r\n\r\n" % len(MENUS)
    for number, (name, masks, entries) in enumerate(MENUS):
        keys = ["Entries=%d" % (len(entries) + 1), "MitPfad=%d" % len(masks), "Name=" + name,
                "TreeNumber=%d" % number] + ["Mask%d=%s" % m for m in enumerate(masks)]
        sections += "[MenuDefinition%d]\r\n%s\r\n\r\n" % (number, "\r\n".join(sorted(keys)))
        rows = [(0, "\\", None, None, None)] + entries
        for index, (depth, folder, kind, title, options) in enumerate(rows):
            keys = ["Depth=%d" % depth, "Shown=%s" % ("Yes" if depth <= 1 else "No")]
            if folder:
                keys += ["Folder=Yes", "Name=" + folder]
            else:
                keys += ["Folder=No", "Kind=%d" % kind, "Name=" + title,
                         "Icon=%d" % (TASKBAR_COMMAND_ICON if (name, index) == ("Taskbar", 1) else -1)]
                keys += ["!%s=%s" % option for option in (options or [("Default", "Yes")])]
            sections += "[MenuEntry%d %d]\r\n%s\r\n\r\n" % (number, index, "\r\n".join(sorted(keys)))
    return sections


def command_line(kind, path, mode, options):
    return "command %d %s|%d|||%s" % (kind, path, mode, options)


class ContextRec(start.OnDisplay):
    """velwin_rec with the context rows in its configuration."""

    def __init__(self, shell, args, folder, display):
        self.shell, self.args, self.folder, self.display = shell, args, folder, display
        home = os.path.join(folder, "home")
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        shutil.copy(winerun.built_program(args, start.REC), self.program)
        rows = "".join("%d=%s %s\r\n" % (n + 1, kind, path) for n, (kind, path) in enumerate(ROWS))
        config = start.with_sections(start.run_config_without_saved_windows(args.source_dir),
                                     "[Context Test]\r\n" + rows + "\r\n" + menu_sections())
        with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
            f.write(config)
        self.transcript = os.path.join(folder, "transcript.txt")
        self.process = shell.start(self.program, name="velwin_rec", env={
            "VELWIN_REC_TRANSCRIPT": winerun.windows_path(args.build_dir, self.transcript),
            "VELWIN_REC_CELLS": "1"})
        self.shots = 0
        self.run_item = text_of(args.source_dir, RUN_ITEM_LETTERS)

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_lines(self, before, pattern, count=1, seconds=start.SETTLE_SECONDS):
        deadline = time.time() + seconds
        while True:
            found = [line for line in self.lines()[before:] if re.fullmatch(pattern, line)]
            if len(found) >= count or time.time() > deadline or self.process.poll() is not None:
                return found
            time.sleep(0.1)

    def record(self):
        """The Context Test window's record, once it shows its rows."""
        deadline = time.time() + start.SETTLE_SECONDS
        number = 0
        while time.time() < deadline:
            number += 1
            answer = os.path.join(self.folder, "windows-%d.txt" % number)
            code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                              str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
            if code == 0 and os.path.exists(answer):
                with open(answer, encoding="latin-1", newline="") as f:
                    windows = probe.parse_records(f.read()) or []
                found = [w for w in windows if w.get("title") == [TITLE]]
                if found and len(row_points(found[0])) == len(ROWS):
                    return found[0]
            time.sleep(0.3)
        return None


def row_points(record):
    """The screen point of each row's text by its path."""
    panes = {p[0]: (int(p[1]), int(p[2])) for p in record["pane"]}
    points = {}
    for text in record["text"]:
        left, top = panes.get(text[0], (0, 0))
        if text[8] in [path for _, path in ROWS]:
            points[text[8]] = (left + int(text[1]) + 20, top + (int(text[2]) + int(text[4])) // 2)
    return points


def reg_add(shell, failures):
    for key, name, data in REGISTRY:
        arguments = ["add", "HKCR\\" + key] + (["/v", name] if name else ["/ve"]) + ["/d", data, "/f"]
        if shell.run("reg", arguments) != 0:
            failures.append("reg add %s failed" % key)


def make_zip(shell):
    """A small ZIP archive on drive C: whose inner file the menu names."""
    folder = os.path.join(shell.prefix, "drive_c", "ctx")
    os.makedirs(folder, exist_ok=True)
    with zipfile.ZipFile(os.path.join(folder, "pack.zip"), "w") as archive:
        archive.writestr("inner/note.vctx", "a note inside an archive\r\n")
    with open(os.path.join(folder, "note.vctx"), "w") as f:
        f.write("a note\r\n")


def popup_items(line):
    return line[len("context-popup "):].split("|") if line else []


def open_menu(rec, point, what):
    """Right click on a row: the popup as recorded, once the system shows
    it."""
    before = len(rec.lines())
    rec.xdo("mousemove", *point, "click", "3")
    popups = rec.wait_lines(before, r"context-popup .*")
    code, _ = rec.shell.probe_output("menu", str(start.SETTLE_SECONDS))
    rec.screenshot("popup-" + what)
    return before, (popups[0] if popups else None), code == 0


def check_file_menu(rec, points, failures):
    before, popup, shown = open_menu(rec, points[NOTE], "file")
    if not shown:
        failures.append("a right click on the file row showed no popup window")
    if popup_items(popup) != FILE_MENU:
        failures.append("the file's menu is %s, not %s" % (popup_items(popup), FILE_MENU))
    down = FILE_MENU.index("_Edit Text") + 1 - FILE_MENU.count("-")
    rec.xdo(*(["key", "Down", "sleep", PACE] * down), "key", "Return")
    wanted = command_line(14, NOTE, -3, "Flags=%s;Verb=zedit" % rec.run_item)
    got = rec.wait_lines(before, r"command .*")
    rec.screenshot("edit-chosen")
    if got[:1] != [wanted]:
        failures.append("Down %d times and Enter ran %s, not %s" % (down, got, wanted))

    before, popup, _ = open_menu(rec, points[NOTE], "file-again")
    rec.xdo("key", "q")
    wanted = command_line(14, NOTE, -3, r"Flags=FFTFFFFFT;Program=C:\viewers\quick.exe")
    got = rec.wait_lines(before, r"command .*")
    if got[:1] != [wanted]:
        failures.append("the accelerator Q ran %s, not %s" % (got, wanted))

    before, popup, _ = open_menu(rec, points[NOTE], "escape")
    rec.xdo("key", "Escape")
    chosen = rec.wait_lines(before, r"context-chosen .*")
    rec.xdo("sleep", PACE)
    if chosen != ["context-chosen -1"] or rec.wait_lines(before, r"command .*", seconds=0):
        failures.append("Escape gave %s" % rec.lines()[before:])


def check_enter(rec, points, failures):
    before = len(rec.lines())
    rec.xdo("mousemove", *points[NOTE], "click", "1", "sleep", PACE, "key", "Return")
    wanted = command_line(14, NOTE, -3, "Flags=" + rec.run_item)
    got = rec.wait_lines(before, r"command .*")
    rec.screenshot("enter")
    if got[:1] != [wanted]:
        failures.append("Enter on the file ran %s, not %s" % (got, wanted))
    if rec.wait_lines(before, r"context-popup .*", seconds=0):
        failures.append("Enter on the file showed a menu")


def check_other_rows(rec, points, failures):
    cases = [(FOLDER, "directory", ["_Update Directory", "-", "Properties"], 2,
              "command 28 " + re.escape(FOLDER) + r"\|-1\|.*"),
             (INSIDE_ZIP, "zip", FILE_MENU[:-1], 0, None),
             (GENERIC, "generic", ["Open _With..."] + USER_AND_FILES + ["Properties"], 1,
              re.escape(command_line(14, GENERIC, -3, "Flags=FTTFFFFFF")))]
    for path, what, menu, down, wanted in cases:
        before, popup, shown = open_menu(rec, points[path], what)
        if not shown or popup_items(popup) != menu:
            failures.append("the %s menu is %s (shown %s), not %s" % (what, popup_items(popup), shown, menu))
        if wanted is None:
            rec.xdo("key", "Escape")
            rec.wait_lines(before, r"context-chosen .*")
            continue
        rec.xdo(*(["key", "Down", "sleep", PACE] * down), "key", "Return")
        got = rec.wait_lines(before, r"command .*")
        if not got or not re.fullmatch(wanted, got[0]):
            failures.append("the %s menu's entry %d ran %s, not %s" % (what, down, got, wanted))


def check_taskbar_entries(rec, failures):
    """The command's icon runs it, the folder's pops up its commands."""
    where = {int(line.split()[1]): (int(line.split()[2]), int(line.split()[3]))
             for line in rec.lines() if line.startswith("cell ")}
    command_icon, folder_icon = TASKBAR_ENTRY_BASE + 1, TASKBAR_ENTRY_BASE + 2
    if command_icon not in where or folder_icon not in where:
        failures.append("the Taskbar menu's entries have no icons: %s" % sorted(where))
        return
    before = len(rec.lines())
    rec.xdo("mousemove", *where[command_icon], "click", "1")
    got = rec.wait_lines(before, r"command .*")
    rec.screenshot("taskbar-command")
    wanted = command_line(14, "", -1, "Flags=FFFFFFFFF;Program=notepad.exe")
    if rec.wait_lines(before, r"entry .*") != ["entry 1"] or got[:1] != [wanted]:
        failures.append("a click on the command's icon gave %s, not %s" % (rec.lines()[before:], wanted))
    before = len(rec.lines())
    rec.xdo("mousemove", *where[folder_icon], "click", "1")
    popups = rec.wait_lines(before, r"context-popup .*")
    code, _ = rec.shell.probe_output("menu", str(start.SETTLE_SECONDS))
    rec.screenshot("taskbar-folder")
    if code != 0 or popups[:1] != ["context-popup _Calculator|_Paint"]:
        failures.append("a click on the folder's icon gave %s (popup shown: %s)" % (popups, code == 0))
    rec.xdo("key", "p")
    got = rec.wait_lines(before, r"command .*")
    wanted = command_line(14, "", -1, "Flags=FFFFFFFFF;Program=mspaint.exe")
    if got[:1] != [wanted]:
        failures.append("P in the folder's popup ran %s, not %s" % (got, wanted))


def main():
    args = winerun.parse_args()
    host_tools.require("check_context_menus", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "context-menus")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            reg_add(shell, failures)
            make_zip(shell)
            rec = ContextRec(shell, args, folder, display)
            if not start.wait_for_transcript_word(rec.transcript, rec.process, "ready"):
                failures.append("velwin_rec never became ready: %s" % rec.lines())
            record = rec.record() if not failures else None
            if not record:
                failures.append("the Context Test window never showed its rows")
                rec.screenshot("no-window")
            else:
                points = row_points(record)
                check_file_menu(rec, points, failures)
                check_enter(rec, points, failures)
                check_other_rows(rec, points, failures)
                if start.wait_for_transcript_word(rec.transcript, rec.process, "cells-done"):
                    check_taskbar_entries(rec, failures)
                else:
                    failures.append("velwin_rec never reported its taskbar cells")
            shell.probe("post", probe.REC_CLASS, probe.REC_TITLE, probe.WM_SYSCOMMAND, "0", probe.SC_CLOSE)
            if start.wait_exit(rec.process) is None:
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
    return start.report("check_context_menus", failures,
                        "right clicks pop up the items' menus and the entries chosen by keys run on the item")


if __name__ == "__main__":
    sys.exit(main())
