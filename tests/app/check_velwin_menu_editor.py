#!/usr/bin/env python3
"""The menu editor for real, in velwin_rec.exe (Velwin under names of its
own, recording what it hands on) in the shell-desktop prefix on a private
display, with the main icon on:

- the main icon's system menu, Configuration, Menus (typed "m") opens the
  editor: the menu list, the mask list and the entries, found by the
  probe's control records;
- a name typed into the menu field with Enter adds a row to the menu list;
  a built-in name and a name of 65 characters show their messages and add
  nothing;
- a mask typed into the mask field (with blanks around it) is added
  trimmed;
- Add Masks of the mask list's popup opens the mask dialog: the masks
  marked there with the mouse join the list;
- a file dropped on the mask list (velwin_rec's drop requests hand items
  to the program's drop delivery) adds its name, trimmed, as a mask;
- a name typed into the folder field makes a folder row;
- the folder cut by Shift+Delete leaves the entries, Shift+Insert pastes
  it back; a palette command dropped on the root row becomes its last
  entry;
- the dropped command's row, right clicked, Change Icon of its popup: the
  icon chooser shows the store's icons with the entry's own framed; a
  click on the next cell and OK give the row that icon (its sampled icon
  pixels change);
- OK, then the session's end: Python's configparser reads the written
  configuration (interpolation off, '=' the only delimiter, code page
  1252) and finds the new menu with its mask, its folder entry and the
  command entry with the chosen icon's id; the next start shows the same
  rows in the editor;
- there, a name typed and Cancel: after the session's end the file's hash
  is what it was.

Root screenshots of each step stay in the build folder
(test-scratch/velwin-menu-editor/). A missing tool fails the check."""

import configparser
import hashlib
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "menus"))
import check_icon_chooser as choosers  # noqa: E402
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_palette as palettes  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import check_velwin_taskbar as taskbar  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
TITLE = "Menus"
MENU_LIST, MENU_FIELD, MASK_LIST, MASK_FIELD, TREE, FOLDER_FIELD, OK, CANCEL = 1, 2, 3, 4, 5, 6, 7, 0
NEW_MENU = "Notes"
MASK = "*.note"
# Marked in the mask dialog (Add Masks of the mask list's popup).
CHOSEN = ["*.ASM", "*.BAT"]
MASK_DIALOG = "File Masks"
# velwin_rec's drop requests: a file named " report.txt", a Copy command.
DROP_CLASS, DROP_MESSAGE, DROP_FILE, DROP_COMMAND = "VEL_MENUDROP_rec", "0x8001", "0", "1"
DROPPED_MASK, DROPPED_ENTRY = "report.txt", "Copy"
FOLDER = "Tools"
# The dropped Copy command's own icon; the store lists the program's icons
# by id, one after another, so the next cell holds the next id.
COPY_ICON = 9004
COPY_KIND = "3"
CHOOSER = choosers.TITLE
# A changed icon changes at least this many of the row's icon pixels.
CHANGED_PIXELS = 8
BUILTIN_MESSAGE = "belongs to a built-in menu"
LONG_MESSAGE = "at most 64 characters"
PACE = 0.5
# Settings word 0: the configuration is saved at exit without a question.
SAVE_AT_EXIT = 0x100


def fail(message):
    print(message)
    return 1


class Editor:
    """One velwin_rec run with the editor opened from the main icon."""

    def __init__(self, shell, args, folder, display, name, config):
        self.shell, self.args, self.folder = shell, args, folder
        plain = start.run_config_without_saved_windows
        start.run_config_without_saved_windows = lambda source_dir: config
        try:
            self.tray = taskbar.Tray(shell, args, folder, display, name)
        finally:
            start.run_config_without_saved_windows = plain
        self.ini = os.path.join(folder, name, "VELWIN.INI")
        self.answers = 0

    def windows(self):
        self.answers += 1
        answer = os.path.join(self.folder, "%s-windows-%d.txt" % (self.tray.name, self.answers))
        code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                          str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
        if code != 0 or not os.path.exists(answer):
            return []
        with open(answer, encoding="latin-1", newline="") as f:
            return probe.parse_records(f.read()) or []

    def window(self, wanted, seconds=start.SETTLE_SECONDS):
        """The first program window whose title or texts hold `wanted`."""
        deadline = time.time() + seconds
        while True:
            for window in self.windows():
                texts = [t[8] for t in window.get("text", [])] + window.get("title", [])
                texts += [c[6] if len(c) > 6 else "" for c in window.get("control", [])]
                if any(wanted in text for text in texts):
                    return window
            if time.time() > deadline:
                return None
            time.sleep(0.3)

    def editor(self):
        deadline = time.time() + start.SETTLE_SECONDS
        while time.time() < deadline:
            for window in self.windows():
                if window.get("title") == [TITLE] and window.get("control"):
                    return window
            time.sleep(0.3)
        return None

    @staticmethod
    def control(window, ident):
        for record in window.get("control", []):
            if int(record[0]) == ident:
                return tuple(int(v) for v in record[1:5])
        return None

    @staticmethod
    def items(window, ident):
        return [record[3] if len(record) > 3 else "" for record in window.get("item", []) if int(record[0]) == ident]

    def wait_items(self, ident, wanted, seconds=start.SETTLE_SECONDS):
        """The editor and the rows of its list `ident` once wanted(rows)
        holds, or as they are when the time is up."""
        deadline = time.time() + seconds
        while True:
            editor = self.editor()
            rows = self.items(editor, ident) if editor else []
            if wanted(rows) or time.time() > deadline:
                return editor, rows
            time.sleep(0.2)

    def click(self, rect, dy=None):
        left, top, right, bottom = rect
        y = (top + bottom) // 2 if dy is None else top + dy
        self.tray.xdo("mousemove", (left + right) // 2, y, "click", 1, "sleep", PACE)

    def type_into(self, window, field, text):
        self.click(self.control(window, field))
        # Whatever a refusal left in the field goes first.
        self.tray.xdo("key", "End", "shift+Home", "BackSpace", "type", "--delay", "20", text)
        self.tray.xdo("key", "Return", "sleep", PACE)

    def open(self, failures):
        if not self.tray.wait_for("cells-done") or not self.tray.wait_for("ready"):
            self.tray.screenshot("not-ready")
            failures.append("%s: velwin_rec never put up its icons: %s" % (self.tray.name, self.tray.lines()))
            return None
        where = {cell[0]: (cell[1], cell[2]) for cell in self.tray.cells()}
        if taskbar.MAIN not in where:
            failures.append("%s: the main icon has no taskbar cell" % self.tray.name)
            return None
        self.tray.xdo("mousemove", *where[taskbar.MAIN], "click", 3)
        menus = menu_icons.wait_menus(self.shell, 1)
        if len(menus) != 1:
            failures.append("%s: no system menu" % self.tray.name)
            return None
        left, top, right, bottom = menus[0]
        self.tray.xdo("mousemove", (left + right) // 2, bottom - 10, "click", 1)
        submenus = [rect for rect in menu_icons.wait_menus(self.shell, 2) if rect != menus[0]]
        if len(submenus) != 1:
            failures.append("%s: Configuration opened no submenu" % self.tray.name)
            return None
        # Menus is the second of its four entries.
        left, top, right, bottom = submenus[0]
        item = (bottom - top - 2 * taskbar.MENU_BORDER) // 4
        self.tray.xdo("mousemove", (left + right) // 2, top + taskbar.MENU_BORDER + item + item // 2, "click", 1)
        editor = self.editor()
        self.tray.screenshot("editor")
        if editor is None:
            failures.append("%s: Configuration, Menus opened no editor: %s" % (self.tray.name, self.tray.lines()[-3:]))
        return editor

    def end(self, failures):
        self.shell.end_session()
        if start.ended_with_session(self.tray.process) is None:
            failures.append("%s: velwin_rec did not end with the session" % self.tray.name)


def answer_message(run, wanted, failures, what):
    box = run.window(wanted)
    run.tray.screenshot("message")
    if box is None:
        failures.append("%s showed no message holding %r" % (what, wanted))
        return
    run.tray.xdo("key", "Return", "sleep", PACE)


def row_point(window, text):
    """The screen point of a list row that the window draws."""
    panes = {p[0]: tuple(int(v) for v in p[1:]) for p in window["pane"]}
    for t in window["text"]:
        if t[8] == text and t[0] != "-1" and t[0] in panes:
            return panes[t[0]][0] + 30, panes[t[0]][1] + (int(t[2]) + int(t[4])) // 2
    return None


def add_masks_from_dialog(run, editor, failures):
    # On the typed mask's row: Delete, Add Masks, Delete All Masks.
    point = row_point(editor, MASK)
    if point is None:
        failures.append("the mask list draws no row of %s" % MASK)
        return
    run.tray.xdo("mousemove", *point, "click", 3)
    if len(menu_icons.wait_menus(run.shell, 1)) != 1:
        run.tray.screenshot("no-mask-popup")
        failures.append("the mask list's right click showed no popup")
        return
    run.tray.screenshot("mask-popup")
    run.tray.xdo("key", "a")
    dialog = None
    deadline = time.time() + start.SETTLE_SECONDS
    while dialog is None and time.time() < deadline:
        dialog = next((w for w in run.windows() if w.get("title") == [MASK_DIALOG]), None)
        if dialog is None:
            time.sleep(0.3)
    if dialog is None:
        run.tray.screenshot("no-mask-dialog")
        failures.append("Add Masks opened no mask dialog")
        return
    for mask in CHOSEN:
        point = row_point(dialog, mask)
        if point is None:
            failures.append("the mask dialog draws no row of %s" % mask)
            return
        run.tray.xdo("mousemove", *point, "click", 1, "sleep", PACE)
    run.tray.screenshot("mask-dialog")
    dialog = next((w for w in run.windows() if w.get("title") == [MASK_DIALOG]), None)
    run.click(run.control(dialog, 4))
    editor = run.editor()
    shown = run.items(editor, MASK_LIST) if editor else None
    if shown != sorted(CHOSEN + [MASK]):
        failures.append("after the mask dialog the masks are %s" % shown)


def drop(run, what, x, y):
    """An item dropped at a screen point through velwin_rec's request
    window."""
    code = run.shell.probe("post", DROP_CLASS, DROP_CLASS, DROP_MESSAGE, str(y * 65536 + x), what)
    if code != 0:
        raise SystemExit("check_velwin_menu_editor: the drop could not be posted (%s)" % code)


def tree_row(window, text):
    """A tree row's icon box, the rectangle left of its text with the icon
    in it (left, top, width, height), and a point of its text, both on the
    screen; None when the tree draws no such row."""
    tree = Editor.control(window, TREE)
    for pane in window["pane"]:
        left, top = int(pane[1]), int(pane[2])
        if pane[0] == "-1" or not (tree[0] <= left <= tree[2] and tree[1] <= top <= tree[3]):
            continue
        for t in window["text"]:
            if t[0] == pane[0] and t[8] == text:
                middle = top + (int(t[2]) + int(t[4])) // 2
                size = palettes.ICON_SIZE
                return (left, middle - size // 2, int(t[1]), size), (left + int(t[1]) + 10, middle)
    return None


def settled_row_pixels(run, box, what, wanted=lambda pixels: True):
    """The pixels of a box once two root screenshots in a row agree on them
    and they pass the test (or the time is up), so that a popup or dialog
    still being wiped off leaves no trace in them."""
    left, top, width, height = box
    last = None
    deadline = time.time() + start.SETTLE_SECONDS
    while True:
        pixels = palettes.crop_pixels(run.tray.screenshot(what), width, height, left, top)
        if (pixels == last and wanted(pixels)) or time.time() > deadline:
            return pixels
        last = pixels
        time.sleep(0.3)


def chooser_record(run, seconds=start.SETTLE_SECONDS):
    """The shown icon chooser's record, None when none shows in time."""
    deadline = time.time() + seconds
    while True:
        for window in run.windows():
            if window.get("title") == [CHOOSER] and window.get("shown") == ["1"]:
                return window
        if time.time() > deadline:
            return None
        time.sleep(0.3)


def chooser_frames(run, points, what):
    """The pixels of the chooser's cell frames in one root screenshot."""
    shot = run.tray.screenshot(what)
    return [palettes.crop_pixels(shot, 1, 1, x, y)[0] for x, y in points]


def popup_on_row(run, point, failures):
    run.tray.xdo("mousemove", *point, "click", 3)
    if len(menu_icons.wait_menus(run.shell, 1)) != 1:
        run.tray.screenshot("no-entry-popup")
        failures.append("the command row's right click showed no popup")
        return False
    return True


def change_entry_icon(run, editor, failures):
    """Change Icon of the Copy row's popup, the next store cell, OK: the
    row shows the new icon. The id it should have, None on a failure."""
    row = tree_row(editor, DROPPED_ENTRY)
    if row is None:
        failures.append("the tree draws no row %s" % DROPPED_ENTRY)
        return None
    box, point = row
    # The row made current first, so that its looks before and after differ
    # only by the icon.
    if not popup_on_row(run, point, failures):
        return None
    run.tray.xdo("key", "Escape")
    if menu_icons.wait_no_menus(run.shell):
        failures.append("Escape left the entry's popup open")
        return None
    before = settled_row_pixels(run, box, "entry-icon-before")
    if not popup_on_row(run, point, failures):
        return None
    run.tray.screenshot("entry-popup")
    run.tray.xdo("key", "i")
    record = chooser_record(run)
    if record is None:
        run.tray.screenshot("no-chooser")
        failures.append("Change Icon of the entry's popup opened no icon chooser")
        return None
    chooser = choosers.Chooser(record)
    points = [chooser.frame_point(i) for i in range(chooser.cells)]
    frames = chooser_frames(run, points, "chooser")
    selected = choosers.odd_one(frames)
    if selected is None or selected + 1 >= chooser.cells:
        failures.append("the chooser frames no one cell with a next one: %s" % frames)
        return None
    chosen = selected + 1
    run.tray.xdo("mousemove", *chooser.centre(chosen), "click", 1)
    deadline = time.time() + start.SETTLE_SECONDS
    while True:
        frames = chooser_frames(run, points, "chooser-clicked")
        if choosers.odd_one(frames) == chosen or time.time() > deadline:
            break
        time.sleep(0.3)
    if choosers.odd_one(frames) != chosen:
        failures.append("a click on cell %d left the chooser's frames %s" % (chosen, frames))
        return None
    run.tray.xdo("mousemove", *chooser.label_centre("OK"), "click", 1)
    deadline = time.time() + start.SETTLE_SECONDS
    while chooser_record(run, seconds=0) is not None:
        if time.time() > deadline:
            failures.append("the icon chooser's OK left it open")
            return None
        time.sleep(0.3)

    def changes(pixels):
        return sum(1 for a, b in zip(before, pixels) if a != b)

    changed = changes(settled_row_pixels(run, box, "entry-icon-after",
                                         lambda pixels: changes(pixels) >= CHANGED_PIXELS))
    print("entry icon: cell", selected, "to", chosen, "changed pixels", changed)
    if changed < CHANGED_PIXELS:
        failures.append("the %s row's icon changed %d pixels after the chooser's OK" % (DROPPED_ENTRY, changed))
    return COPY_ICON + chosen - selected


def command_icons(parser, section):
    """The Icon of each command entry of a stored tree, in order."""
    number = parser.get(section, "TreeNumber")
    icons = []
    for i in range(int(parser.get(section, "Entries"))):
        entry = "MenuEntry%s %d" % (number, i)
        if parser.has_section(entry) and parser.has_option(entry, "Kind"):
            icons.append((parser.get(entry, "Kind"), parser.get(entry, "Icon", fallback=None)))
    return icons


def read_config(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",), strict=True, allow_no_value=True)
    parser.optionxform = str
    with open(path, encoding="cp1252") as f:
        parser.read_file(f)
    return parser


def find_menu(parser, name):
    for section in parser.sections():
        if section.startswith("MenuDefinition ") or section.startswith("MenuDefinition"):
            if parser.has_option(section, "Name") and parser.get(section, "Name") == name:
                return section
    return None


def entry_names(parser, section):
    """The names of a stored tree's folders, in order."""
    number = parser.get(section, "TreeNumber")
    count = int(parser.get(section, "Entries"))
    names = []
    for i in range(count):
        entry = "MenuEntry%s %d" % (number, i)
        if not parser.has_section(entry):
            entry = "MenuEntry%s%s%d" % (number, " ", i)
        if parser.has_section(entry) and parser.has_option(entry, "Name"):
            names.append(parser.get(entry, "Name"))
    return names


def first_run(shell, args, folder, display, failures):
    config = re.sub(r"^Flags=(-?\d+)", lambda m: "Flags=%d" % (int(m.group(1)) | SAVE_AT_EXIT),
                    start.run_config_without_saved_windows(args.source_dir), count=1, flags=re.M)
    run = Editor(shell, args, folder, display, "edit", config)
    editor = run.open(failures)
    if editor is None:
        return None
    menus_before = run.items(editor, MENU_LIST)
    print("menus", menus_before)
    run.type_into(editor, MENU_FIELD, "Files")
    answer_message(run, BUILTIN_MESSAGE, failures, "a built-in name")
    run.type_into(editor, MENU_FIELD, "n" * 65)
    answer_message(run, LONG_MESSAGE, failures, "a name of 65 characters")
    editor = run.editor()
    if run.items(editor, MENU_LIST) != menus_before:
        failures.append("refused names changed the menu list: %s" % run.items(editor, MENU_LIST))
    run.type_into(editor, MENU_FIELD, NEW_MENU)
    editor, menus = run.wait_items(MENU_LIST, lambda rows: NEW_MENU in rows)
    run.tray.screenshot("new-menu")
    if NEW_MENU not in menus or len(menus) != len(menus_before) + 1:
        failures.append("the typed name added no row: %s" % menus)
    run.type_into(editor, MASK_FIELD, "  " + MASK + " ")
    editor, masks = run.wait_items(MASK_LIST, lambda rows: rows == [MASK])
    if masks != [MASK]:
        failures.append("the typed mask shows as %s" % masks)
    add_masks_from_dialog(run, editor, failures)
    editor = run.editor()
    rect = run.control(editor, MASK_LIST)
    drop(run, DROP_FILE, (rect[0] + rect[2]) // 2, rect[3] - 20)
    editor, masks = run.wait_items(MASK_LIST, lambda rows: DROPPED_MASK in rows)
    if DROPPED_MASK not in masks:
        failures.append("the dropped file gave the masks %s" % masks)
    run.type_into(editor, FOLDER_FIELD, FOLDER)
    editor, rows = run.wait_items(TREE, lambda rows: rows == [NEW_MENU, FOLDER])
    run.tray.screenshot("folder")
    if rows != [NEW_MENU, FOLDER]:
        failures.append("the folder field gave the rows %s" % rows)
    # Cut the folder row by keys, then paste it back.
    tree = run.control(editor, TREE)
    # The second row: below the root's row (an icon's height and a little).
    run.click(tree, 29)
    run.tray.xdo("key", "shift+Delete")
    _, cut = run.wait_items(TREE, lambda rows: rows == [NEW_MENU])
    run.tray.xdo("key", "shift+Insert")
    editor, pasted = run.wait_items(TREE, lambda rows: rows == [NEW_MENU, FOLDER])
    run.tray.screenshot("cut-paste")
    print("cut", cut, "pasted", pasted)
    if cut != [NEW_MENU] or pasted != [NEW_MENU, FOLDER]:
        failures.append("cut and paste by keys gave %s, then %s" % (cut, pasted))
    # On the root row, the tree's first.
    tree = run.control(editor, TREE)
    drop(run, DROP_COMMAND, (tree[0] + tree[2]) // 2, tree[1] + 10)
    editor, pasted = run.wait_items(TREE, lambda rows: rows == [NEW_MENU, FOLDER, DROPPED_ENTRY])
    run.tray.screenshot("dropped-command")
    if pasted != [NEW_MENU, FOLDER, DROPPED_ENTRY]:
        failures.append("the dropped command gave the rows %s" % pasted)
    icon = change_entry_icon(run, editor, failures)
    editor = run.editor()
    run.click(run.control(editor, OK))
    run.tray.screenshot("ok")
    run.end(failures)
    if not os.path.exists(run.ini):
        failures.append("no configuration was written")
        return None
    parser = read_config(run.ini)
    section = find_menu(parser, NEW_MENU)
    if section is None:
        failures.append("configparser finds no menu %s: %s" % (NEW_MENU, parser.sections()[:40]))
        return None
    masks = [parser.get(section, key) for key in parser.options(section) if key.startswith("Mask")]
    if masks != sorted(CHOSEN + [MASK, DROPPED_MASK]):
        failures.append("the stored masks are %s" % masks)
    names = entry_names(parser, section)
    if FOLDER not in names:
        failures.append("the stored entries name %s, not the folder %s" % (names, FOLDER))
    if icon is not None and command_icons(parser, section) != [(COPY_KIND, str(icon))]:
        failures.append("the stored command entries (kind, icon) are %s, not the Copy command with icon %d"
                        % (command_icons(parser, section), icon))
    with open(run.ini, encoding="latin-1", newline="") as f:
        return f.read(), menus, pasted


def second_run(shell, args, folder, display, saved, failures):
    config, menus, rows = saved
    run = Editor(shell, args, folder, display, "again", config)
    editor = run.open(failures)
    if editor is None:
        return
    if run.items(editor, MENU_LIST) != menus:
        failures.append("the next start lists the menus %s, not %s" % (run.items(editor, MENU_LIST), menus))
    # The new menu made current shows its rows.
    shown = [r for r in editor.get("control", []) if int(r[0]) == MENU_LIST]
    print("menu list record", shown)
    index = menus.index(NEW_MENU)
    rect = run.control(editor, MENU_LIST)
    run.tray.xdo("mousemove", (rect[0] + rect[2]) // 2, rect[1] + 2, "click", 1, "key", "Home")
    for _ in range(index):
        run.tray.xdo("key", "Down")
    editor, shown_rows = run.wait_items(TREE, lambda got: got == rows)
    if shown_rows != rows:
        failures.append("the next start shows the rows %s, not %s" % (shown_rows, rows))
    with open(run.ini, "rb") as f:
        before = hashlib.sha256(f.read()).hexdigest()
    run.type_into(editor, MENU_FIELD, "Scratch")
    run.click(run.control(run.editor(), CANCEL))
    run.tray.screenshot("cancelled")
    run.end(failures)
    with open(run.ini, "rb") as f:
        after = hashlib.sha256(f.read()).hexdigest()
    if after != before:
        failures.append("after Cancel the configuration changed")


def main():
    args = winerun.parse_args()
    absent = host_tools.missing(TOOLS)
    if absent:
        return fail("check_velwin_menu_editor: tools not installed: %s" % " ".join(absent))
    folder = winerun.scratch_dir(args.build_dir, "velwin-menu-editor")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            saved = first_run(shell, args, folder, display, failures)
            if saved:
                second_run(shell, args, folder, display, saved, failures)
        finally:
            shell.close()
    return start.report("check_velwin_menu_editor", failures,
                        "the editor adds menus, masks and folders, refuses bad names, and OK and Cancel keep "
                        "or drop the edits across a restart")


if __name__ == "__main__":
    sys.exit(main())
