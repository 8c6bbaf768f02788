"""Shared pieces of the options dialog's checks: velwin_rec.exe in the
shell-desktop prefix with its real main menu window, the options dialog
found among the program's windows (velwin_rec's window records) and worked
with xdotool, the settings words read back from the written configuration
with Python's configparser, file hashes, the registry read with `reg
query`, and pixels sampled from root screenshots."""

import hashlib
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_start as start  # noqa: E402
import main_menu_check_support as mm  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]

# Texts: the general section and its settings key, the tab names, the
# questions and messages of OK.
GENERAL_SECTION, FLAGS_KEY = 43, 60
TAB_NAMES = 1141
EXISTING_CONFIG_QUESTION, RESTART_QUESTION = 1241, 1242
YES, NO = 3, 4

# The settings words: how many, their default widths in the stored line.
WORD_COUNT = 10
WORD_WIDTHS = [10, 7, 7, 7, 10, 10, 10, 10, 10, 3]

# Control ids every page shows.
TAB_STRIP_ID, OK_ID, CANCEL_ID = "161", "162", "0"
# One control only each page has: which page is shown.
PAGE_MARKS = {0: "21", 1: "41", 2: "61", 3: "81", 4: "101", 5: "121", 6: "141"}

# The hidden main window of velwin_rec and the system-menu id that opens the
# options dialog there (as the main icon's Configuration entry does).
WM_SYSCOMMAND, SETTINGS_COMMAND = "0x112", "28688"
# The class of the program's windows, and the close request.
PROGRAM_WINDOW_CLASS, WM_CLOSE = "VEL_CHILD", "0x10"

# Registry places: the machine-wide start entry and the per-user
# configuration path.
RUN_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
RUN_VALUE = "Velwin"
USER_KEY = "HKCU\\Software\\Tessaly\\Velmora f\u00fcr Windows 95\\CurrentVersion"
CONFIG_VALUE = "INI"

PACE = 0.4

# velwin_rec's drops (tests/app/options_drop_rec.h): the request window and
# message, what the path is, and the file it reads the path from.
DROP_CLASS, DROP_MESSAGE = "VEL_OPTIONSDROP_rec", "0x8001"
DROP_DIRECTORY, DROP_FILE = "0", "1"
DROP_PATH_VARIABLE, DROP_PATH_FILE = "VELWIN_REC_OPTIONS_DROP", "drop-path.txt"



# --- the stored settings words --------------------------------------------

def stored_line(words):
    """The settings words as the configuration stores them: each number
    right-aligned in its width, which grows to keep a blank before every
    number but the first."""
    out = ""
    for index, (word, width) in enumerate(zip(words, WORD_WIDTHS)):
        text = str(word)
        out += text.rjust(max(width, len(text) + (1 if index else 0)))
    return out


def signed(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def read_words(texts, path, failures, what):
    """The ten words of the general section's settings key, read with
    configparser; None (with a failure) when the key is missing or does
    not hold ten numbers in their widths."""
    parser = mm.read_config(path)
    section, key = texts(GENERAL_SECTION), texts(FLAGS_KEY)
    if not parser.has_option(section, key):
        failures.append("%s: the configuration has no [%s] %s" % (what, section, key))
        return None
    value = parser.get(section, key)
    fields = value.split()
    if len(fields) != WORD_COUNT or not all(re.fullmatch(r"-?\d+", f) for f in fields):
        failures.append("%s: [%s] %s=%r is not ten numbers" % (what, section, key, value))
        return None
    words = [int(f) for f in fields]
    # configparser strips the blanks before the first number.
    if value != stored_line(words).lstrip():
        failures.append("%s: [%s] %s=%r is not laid out in the widths %s" % (what, section, key, value, WORD_WIDTHS))
        return None
    return words


def words_of_config_text(texts, text):
    """The ten words a configuration text (as written for a run) holds."""
    match = re.search(r"^%s=(.*)$" % re.escape(texts(FLAGS_KEY)), text, re.M)
    return [int(f) for f in match.group(1).split()]


def with_words(texts, words):
    """A configuration editor that stores these words."""
    def edit(text):
        return re.sub(r"^%s=.*$" % re.escape(texts(FLAGS_KEY)),
                      lambda _: "%s=%s" % (texts(FLAGS_KEY), stored_line(words).lstrip()), text, count=1,
                      flags=re.M)
    return edit


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


# --- the registry ---------------------------------------------------------

def reg_query(shell, key, value):
    """The data of a registry value as `reg query` prints it, None when the
    value is not there."""
    process = subprocess.run([shell.wine_run, shell.args.build_dir, "reg", "query", key, "/v", value],
                             stdin=subprocess.DEVNULL, capture_output=True, env=shell.env,
                             timeout=start.SETTLE_SECONDS)
    if process.returncode != 0:
        return None
    for line in process.stdout.decode("latin-1").splitlines():
        fields = line.strip().split(None, 2)
        if len(fields) >= 2 and fields[0].lower() == value.lower() and fields[1].startswith("REG_"):
            return fields[2] if len(fields) == 3 else ""
    return None


def reg_delete(shell, key, value):
    subprocess.run([shell.wine_run, shell.args.build_dir, "reg", "delete", key, "/v", value, "/f"],
                   stdin=subprocess.DEVNULL, capture_output=True, env=shell.env, timeout=start.SETTLE_SECONDS)


# --- window records -------------------------------------------------------

def control(window, control_id):
    """A control's screen rectangle (inclusive), state words and text; None
    when the window has no such control."""
    for fields in window.get("control", []):
        if fields[0] == control_id:
            return tuple(int(v) for v in fields[1:5]), fields[5].split(","), fields[6] if len(fields) > 6 else ""
    return None


def checked(window, control_id):
    found = control(window, control_id)
    return found is not None and "checked" in found[1]


def items(window, control_id):
    """A list's items: (text, state words) in order."""
    return [(fields[3], fields[2].split(",")) for fields in window.get("item", []) if fields[0] == control_id]


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def text_rect(window, wanted):
    """The screen rectangle of the topmost text the window draws that is
    wanted, None when it draws none such."""
    panes = {p[0]: tuple(int(v) for v in p[1:]) for p in window.get("pane", [])}
    found = []
    for t in window.get("text", []):
        if t[8] == wanted and t[0] in panes:
            left, top = panes[t[0]][0], panes[t[0]][1]
            found.append((top + int(t[2]), left + int(t[1]), top + int(t[2]), left + int(t[3]), top + int(t[4])))
    return min(found)[1:] if found else None


def page_of(window):
    """The page the dialog shows, -1 when none of the pages' controls is
    there."""
    for page, mark in PAGE_MARKS.items():
        if control(window, mark) is not None:
            return page
    return -1


def is_options_dialog(window):
    return control(window, TAB_STRIP_ID) is not None and control(window, OK_ID) is not None


def tab_names(texts):
    return [line.replace("\b", "") for line in texts(TAB_NAMES).split("\n")]


def accelerator(texts, page):
    """The accelerator letter of a tab, lower case."""
    line = texts(TAB_NAMES).split("\n")[page]
    return line[line.index("\b") + 1].lower() if "\b" in line else None


class Options:
    """velwin_rec with its main menu window (through mm.Bar) and the options
    dialog among its windows."""

    def __init__(self, shell, args, folder, display, name, texts, edit_config):
        self.bar = mm.Bar(shell, args, folder, display, name, texts, edit_config)
        self.shell, self.args, self.folder, self.texts, self.name = shell, args, folder, texts, name
        self.display = display

    def ready(self, failures):
        return self.bar.ready(failures)

    @property
    def ini(self):
        return self.bar.ini

    @property
    def process(self):
        return self.bar.tray.process

    def lines(self):
        return self.bar.lines()

    def xdo(self, *steps):
        self.bar.xdo(*steps)

    def screenshot(self, what):
        return self.bar.screenshot(what)

    def click(self, point, button=1):
        self.bar.click(point, button)

    def windows(self):
        return self.bar.windows()

    def dialog(self, test=lambda d: True, seconds=start.SETTLE_SECONDS):
        """The options dialog's record once test holds for it; None when no
        such dialog comes in time."""
        deadline = time.time() + seconds
        while True:
            found = [w for w in self.windows() if is_options_dialog(w)]
            if len(found) == 1 and test(found[0]):
                return found[0]
            if time.time() > deadline or self.process.poll() is not None:
                return None
            time.sleep(0.3)

    def dialog_gone(self, seconds=start.SETTLE_SECONDS):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if not any(is_options_dialog(w) for w in self.windows()):
                return True
            time.sleep(0.3)
        return False

    def open_from_menu_bar(self, failures):
        """Settings of the floating main menu window's V.E.L. popup; the
        dialog's record, or None with a failure."""
        shown = self.bar.wait_map(lambda m: not m.hidden)
        if shown.hidden:
            failures.append("%s: no main menu window shows" % self.name)
            return None
        left, top = shown.client[0], shown.client[1]
        if self.bar.popup((left + 20, top - 8), 1) is None:
            self.screenshot("no-vel-popup")
            failures.append("%s: the menu bar's V.E.L. popup did not open" % self.name)
            return None
        self.screenshot("vel-popup")
        # Settings is the popup's first line.
        self.xdo("key", "Down", "sleep", PACE, "key", "Return")
        return self.wait_opened(failures, "Settings of the V.E.L. popup")

    def open_by_system_menu(self, failures):
        """The main icon's Settings entry, posted to the hidden main window."""
        self.bar.post(WM_SYSCOMMAND, "0", SETTINGS_COMMAND, target=(start.REC_CLASS, start.REC_TITLE))
        return self.wait_opened(failures, "the Settings entry of the main icon's menu")

    def wait_opened(self, failures, how):
        window = self.dialog()
        if window is None:
            self.screenshot("no-dialog")
            failures.append("%s: %s opened no options dialog" % (self.name, how))
        else:
            self.screenshot("dialog-page-%d" % page_of(window))
        return window

    def click_tab(self, window, page, failures):
        """Clicks a tab's label; the dialog's record on that page."""
        rect = text_rect(window, tab_names(self.texts)[page])
        if rect is None:
            failures.append("%s: the dialog draws no tab %r" % (self.name, tab_names(self.texts)[page]))
            return None
        self.click(centre(rect))
        return self.on_page(page, failures, "a click on its tab")

    def on_page(self, page, failures, how):
        window = self.dialog(lambda d: page_of(d) == page)
        if window is None:
            self.screenshot("not-page-%d" % page)
            failures.append("%s: %s did not show page %d" % (self.name, how, page))
        return window

    def click_control(self, window, control_id):
        found = control(window, control_id)
        if found is None:
            raise mm.RunBroken("%s: the dialog has no control %s" % (self.name, control_id))
        self.click(centre(found[0]))

    def click_box(self, window, control_id):
        """Clicks a check box on its square at the left, away from the
        label's text."""
        found = control(window, control_id)
        if found is None:
            raise mm.RunBroken("%s: the dialog has no control %s" % (self.name, control_id))
        rect = found[0]
        self.click((rect[0] + 6, (rect[1] + rect[3]) // 2))

    def type_into(self, window, control_id, text):
        """Clicks into an edit field, clears it and types the text."""
        found = control(window, control_id)
        if found is None:
            raise mm.RunBroken("%s: the dialog has no edit field %s" % (self.name, control_id))
        self.click(centre(found[0]))
        self.xdo("key", "End", *(["key", "BackSpace"] * (len(found[2]) + 2)))
        self.xdo("type", "--delay", "60", text)

    def box_with(self, text, seconds=start.SETTLE_SECONDS):
        return self.bar.box_with(text, seconds)

    def answer(self, question_text, answer_text, failures, what):
        """Waits for the box that asks the question and presses a button."""
        box = self.box_with(question_text.split("\n")[0])
        if box is None:
            self.screenshot("no-box-" + what)
            failures.append("%s: %s: no box asked %r" % (self.name, what, question_text))
            return False
        self.screenshot("box-" + what)
        if not self.bar.press_button(box, answer_text.replace("\b", "")):
            failures.append("%s: %s: the box has no button %r" % (self.name, what, answer_text))
            return False
        return True

    def ok(self, window):
        self.click_control(window, OK_ID)

    def cancel(self, window):
        self.click_control(window, CANCEL_ID)

    def end(self, failures):
        self.bar.end(failures)

    def wait_line(self, before, pattern, seconds=start.SETTLE_SECONDS):
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = [line for line in self.lines()[before:] if re.fullmatch(pattern, line)]
            if found:
                return found[0]
            time.sleep(0.1)
        return None


def drop(run, path, point, kind):
    """Has velwin_rec drop a path (a directory or a file) at a screen
    point; whether it took the request. The run's drop_file is the file
    the environment names."""
    with open(run.drop_file, "w", encoding="latin-1", newline="") as f:
        f.write(path + "\r\n")
    before = len(run.lines())
    run.bar.post(DROP_MESSAGE, str((point[1] << 16) | point[0]), kind, target=(DROP_CLASS, DROP_CLASS))
    return run.wait_line(before, "options-drop (directory|file) .*") is not None


def require_texts(texts, idents):
    """Every text the check reads must be worded."""
    for ident in idents:
        texts(ident)


def floating_config(texts, then=lambda text: text):
    """make run's configuration with the main menu window floating (its
    menu bar shows) and saved at exit, edited further by then."""
    made = mm.make_config(texts, mm.FLOATING, [mm.folder("\\", 0)])
    return lambda text: then(made(text))


# --- pixels -----------------------------------------------------------------

Picture = menu_icons.Picture


def pixel(shot, point):
    picture = Picture(shot, point[0], point[1], point[0] + 1, point[1] + 1)
    return picture.at(0, 0)


def scratch(args, name):
    return winerun.scratch_dir(args.build_dir, name)


def windows_path(args, path):
    return winerun.windows_path(args.build_dir, path)


def run_each(shell, run, failures):
    """Runs one velwin_rec run of a check; whatever a failed step left
    running ends afterwards, so that the next run's velwin_rec is the first
    instance again. The run's result, None when it broke."""
    result = None
    try:
        result = run()
    except mm.RunBroken as broken:
        failures.append(str(broken))
    shell.end_session()
    subprocess.run([winerun.WINESERVER, "-k"], env=shell.env, stderr=subprocess.DEVNULL, check=False)
    subprocess.run([winerun.WINESERVER, "-w"], env=shell.env, check=False)
    return result
