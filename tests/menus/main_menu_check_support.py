"""Shared pieces of the main menu window's checks: velwin_rec.exe in the
shell-desktop prefix with a main menu of our own, the window's geometry and
what lies where (velwin_rec's main-menu requests, tests/app/main_menu_rec.h),
its popups and boxes, and its configuration section read back with Python's
configparser."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
APP_TESTS = os.path.join(HERE, "..", "app")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, APP_TESTS)
import check_velwin_menu_editor as menu_editor  # noqa: E402
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_start as start  # noqa: E402
import check_velwin_taskbar as taskbar  # noqa: E402

REQUEST_CLASS = "VEL_MAINMENU_rec"
DROP_MESSAGE, MAP_MESSAGE = "0x8001", "0x8002"
DROP_THREE_FILES = "0"
DROPPED_DIRECTORY = "Dropped Notes"
DROPPED_FILES = ["alpha.txt", "beta.txt", "gamma.txt"]
WM_CLOSE, WM_SYSCOMMAND = "0x10", "0x112"
# The configuration's section and keys (text ids).
TREE_SECTION, STATE_SECTION = 1660, 1664
X_KEY, Y_KEY, WIDTH_KEY, HEIGHT_KEY, MINIMISED_KEY = 453, 454, 455, 456, 73
OPTIONS_KEY, FOLDER_KEY, FIRST_CELL_KEY = 1665, 1666, 1667
TITLE_TEXT, BLANK_TEXT, HIDE_QUESTION = 1669, 23, 1694
# The main menu tree's own number in the configurations the checks write.
TREE_NUMBER = 4242
FLOATING, ALWAYS_ON_TOP, DOCKED_TOP, DOCKED_BOTTOM, AUTO_HIDE = 0x10, 0x20, 0x40, 0x80, 0x100
PLACEMENT = FLOATING | DOCKED_TOP | DOCKED_BOTTOM
FORM_WITH_MENU_BAR = 0
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
PACE = 0.4


class MissingText(Exception):
    pass


class RunBroken(Exception):
    """A run that cannot go on (velwin_rec gone or silent)."""


def read_texts(source_dir):
    """The built-in texts by id, their C escapes undone."""
    path = os.path.join(source_dir, "foundation", "text", "builtin_texts.inc")
    texts = {}
    with open(path, encoding="latin-1") as f:
        for match in re.finditer(r'^VEL_TEXT\((\d+),\s*"((?:[^"\\]|\\.)*)"\)', f.read(), re.M):
            texts[int(match.group(1))] = re.sub(
                r"\\(x[0-9a-fA-F]{2}|.)",
                lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" else
                {"n": "\n", "t": "\t", "b": "\b", "\\": "\\", '"': '"'}.get(m.group(1), m.group(1)),
                match.group(2))
    return texts


class Texts:
    def __init__(self, source_dir):
        self.texts = read_texts(source_dir)

    def __call__(self, ident):
        text = self.texts.get(ident)
        if not text or text == "\x07":
            raise MissingText("text %d is not worded in builtin_texts.inc" % ident)
        return text


def folder(name, depth, icon=None):
    entry = {"Folder": "Yes", "Depth": str(depth), "Name": name}
    if icon is not None:
        entry["Icon"] = str(icon)
    return entry


def show_directory(name, depth, path):
    """A Show Directory command entry on a path (window type 1)."""
    return {"Folder": "No", "Depth": str(depth), "Kind": "1", "Icon": "9022", "Name": name, "Path": path,
            "Type": "1", "Arguments": path[:2]}


def tree_sections(texts, entries):
    """A stored main menu tree: its section and one section an entry."""
    text = "[%s]\r\nEntries=%d\r\nTreeNumber=%d\r\n\r\n" % (texts(TREE_SECTION), len(entries), TREE_NUMBER)
    for index, entry in enumerate(entries):
        text += "[MenuEntry%d %d]\r\n%s\r\n" % (TREE_NUMBER, index,
                                                "".join("%s=%s\r\n" % kv for kv in sorted(entry.items())))
    return text


def state_section(texts, options, folder_index=-1, first_cell=-1, rect=(100, 100, 600, 30)):
    keys = {texts(X_KEY): rect[0], texts(Y_KEY): rect[1], texts(WIDTH_KEY): rect[2], texts(HEIGHT_KEY): rect[3],
            texts(MINIMISED_KEY): "No", texts(OPTIONS_KEY): options, texts(FOLDER_KEY): folder_index,
            texts(FIRST_CELL_KEY): first_cell}
    return "[%s]\r\n%s\r\n" % (texts(STATE_SECTION), "".join("%s=%s\r\n" % kv for kv in sorted(keys.items())))


def without_sections(text, names):
    """The configuration (CRLF lines) without the named sections."""
    blocks = [b.strip("\r\n") for b in text.split("\r\n\r\n") if b.strip()]
    kept = [b for b in blocks if b[1:b.index("]")] not in names]
    return "".join(b + "\r\n\r\n" for b in kept)


def make_config(texts, options, entries, folder_index=-1, first_cell=-1):
    """make run's configuration (saved at exit, no saved windows) with this
    main menu and window state."""
    def edit(text):
        base = start.with_save_at_exit(without_sections(text, [texts(TREE_SECTION), texts(STATE_SECTION)]))
        added = tree_sections(texts, entries) + state_section(texts, options, folder_index, first_cell)
        return start.with_sections(base, added)
    return edit


# The written configuration as Python's configparser reads it (no
# interpolation, '=' the only delimiter, code page 1252).
read_config = menu_editor.read_config


def saved_state(texts, path):
    """(options, folder, first cell) of the written section, or None."""
    parser = read_config(path)
    section = texts(STATE_SECTION)
    if not parser.has_section(section):
        return None
    values = [parser.get(section, texts(key), fallback=None) for key in (OPTIONS_KEY, FOLDER_KEY, FIRST_CELL_KEY)]
    try:
        return tuple(int(v, 0) for v in values)
    except (TypeError, ValueError):
        return tuple(values)


def saved_tree(texts, path):
    """The stored main menu as (depth, name) pairs in order, None when the
    file holds none."""
    parser = read_config(path)
    section = texts(TREE_SECTION)
    if not parser.has_section(section):
        return None
    number = parser.get(section, "TreeNumber")
    entries = []
    for index in range(int(parser.get(section, "Entries"))):
        entry = "MenuEntry%s %d" % (number, index)
        if parser.has_section(entry):
            entries.append((int(parser.get(entry, "Depth", fallback="-1")), parser.get(entry, "Name", fallback="")))
    return entries


class Span:
    def __init__(self, y, x0, x1, caption):
        self.y, self.x0, self.x1, self.caption = y, x0, x1, caption

    def centre(self):
        return ((self.x0 + self.x1) // 2, self.y)


class Map:
    """What the window shows where, from velwin_rec's map request."""

    def __init__(self, spans, fields, title):
        self.spans, self.title = spans, title
        self.hidden = fields[0] in ("hidden", "none")
        self.missing = fields[0] == "none"
        if not self.hidden:
            numbers = [int(v) for v in fields]
            self.folder, self.first, self.cell_count, self.options, self.form = numbers[:5]
            self.frame = tuple(numbers[5:9])
            self.client = tuple(numbers[9:13])

    def drives(self):
        return [s for s in self.spans if ":" in s.caption and s.caption != self.title]

    def cells(self):
        """The cell spans in order: after the drive buttons, not the
        title's."""
        drives = self.drives()
        after = max((s.x1 for s in drives), default=-1)
        return [s for s in self.spans if s.x0 > after and s.caption != self.title and s.caption.strip()]

    def names(self):
        return [s.caption.strip() for s in self.cells()]

    def cell(self, name):
        return next((s for s in self.cells() if s.caption.strip() == name), None)

    def drive(self, letter):
        return next((s for s in self.drives() if letter + ":" in s.caption), None)

    def after_cells(self):
        """A point of the space after the last cell, in the cells' row."""
        cells = self.cells()
        if not cells:
            return None
        last = cells[-1]
        return (last.x1 + 12, last.y)

    def empty_point(self):
        """A point of the client area above the strips (the options area)."""
        left, top, right, _ = self.client
        return ((left + right) // 2, top + 1)

    def describe(self):
        if self.hidden:
            return "no form shown"
        return "form %d frame %s options %#x folder %d cells %s" % (self.form, self.frame, self.options, self.folder,
                                                                  [s.caption for s in self.spans])


class Bar:
    """One velwin_rec run with its main menu window."""

    def __init__(self, shell, args, folder_path, display, name, texts, edit_config):
        self.shell, self.args, self.folder, self.texts = shell, args, folder_path, texts
        self.tray = taskbar.Tray(shell, args, folder_path, display, name, edit_config=edit_config)
        self.name = name
        self.ini = self.tray.config_path
        self.answers = 0

    def ready(self, failures):
        if not self.tray.wait_for("ready") or not self.tray.wait_for("cells-done"):
            self.tray.screenshot("not-ready")
            failures.append("%s: velwin_rec never became ready: %s" % (self.name, self.tray.lines()[-5:]))
            return False
        return True

    def xdo(self, *steps):
        self.tray.xdo(*steps)

    def screenshot(self, what):
        return self.tray.screenshot(what)

    def lines(self):
        return self.tray.lines()

    def post(self, message, lparam="0", wparam="0", target=(REQUEST_CLASS, REQUEST_CLASS)):
        code = self.shell.probe("post", target[0], target[1], message, str(lparam), str(wparam))
        if code != 0:
            raise RunBroken("%s: %s could not be posted to %s (%s)" % (self.name, message, target, code))

    def map(self):
        """The window's map once velwin_rec answers the request."""
        before = len(self.lines())
        self.post(MAP_MESSAGE)
        deadline = time.time() + start.SETTLE_SECONDS
        while time.time() < deadline:
            lines = self.lines()[before:]
            done = [line for line in lines if line.startswith("main-menu-map ")]
            if done:
                spans = []
                for line in lines:
                    if line.startswith("main-menu-span "):
                        fields = line.split(" ", 4)
                        spans.append(Span(int(fields[1]), int(fields[2]), int(fields[3]),
                                          fields[4] if len(fields) > 4 else ""))
                return Map(spans, done[0].split()[1:], self.texts(TITLE_TEXT))
            if self.tray.process.poll() is not None:
                break
            time.sleep(0.1)
        raise RunBroken("%s: velwin_rec never answered the map request: %s" % (self.name, self.lines()[-5:]))

    def wait_map(self, wanted, seconds=start.SETTLE_SECONDS):
        """The map once wanted(map) holds, or as it is when the time is up."""
        deadline = time.time() + seconds
        while True:
            shown = self.map()
            if wanted(shown) or time.time() > deadline:
                return shown
            time.sleep(0.3)

    def click(self, point, button=1):
        self.xdo("mousemove", point[0], point[1], "click", button, "sleep", PACE)

    def after(self, action, pattern, seconds=start.SETTLE_SECONDS):
        """The transcript lines matching pattern that the action adds (once
        there is one, or the time is up)."""
        before = len(self.lines())
        action()
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = [line for line in self.lines()[before:] if re.fullmatch(pattern, line)]
            if found:
                return found
            time.sleep(0.1)
        return []

    # The records of the program's windows, as the menu editor's check asks
    # for them.
    windows = menu_editor.Editor.windows

    def box_with(self, wanted, seconds=start.SETTLE_SECONDS):
        """The shown window whose texts hold `wanted`, None when none comes."""
        deadline = time.time() + seconds
        while True:
            for window in self.windows():
                texts = [t[8] for t in window.get("text", [])] + window.get("title", [])
                texts += [c[6] if len(c) > 6 else "" for c in window.get("control", [])]
                if window.get("shown") == ["1"] and any(wanted in text for text in texts):
                    return window
            if time.time() > deadline:
                return None
            time.sleep(0.3)

    def press_button(self, window, label):
        """Clicks the control of the window whose text is label."""
        for record in window.get("control", []):
            if len(record) > 6 and record[6].replace("&", "") == label:
                left, top, right, bottom = (int(v) for v in record[1:5])
                self.click(((left + right) // 2, (top + bottom) // 2))
                return True
        return False

    def popup(self, point, button=3):
        """Clicks and waits for one popup menu; its rectangle or None."""
        self.click(point, button)
        menus = menu_icons.wait_menus(self.shell, 1)
        return menus[0] if len(menus) == 1 else None

    def choose_line(self, point, line, what, failures, button=3):
        """Opens the popup at point and chooses its line (from 0) by keys."""
        if self.popup(point, button) is None:
            self.screenshot("no-popup-" + what)
            failures.append("%s: %s showed no popup menu" % (self.name, what))
            return False
        self.screenshot("popup-" + what)
        self.xdo(*(["key", "Down"] * (line + 1)), "key", "Return", "sleep", PACE)
        if menu_icons.wait_no_menus(self.shell):
            failures.append("%s: the popup of %s stayed open" % (self.name, what))
            return False
        return True

    def end(self, failures):
        self.shell.end_session()
        if start.ended_with_session(self.tray.process) is None:
            failures.append("%s: velwin_rec did not end with the session" % self.name)

    def saved_text(self):
        with open(self.ini, encoding="latin-1", newline="") as f:
            return f.read()
