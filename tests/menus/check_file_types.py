#!/usr/bin/env python3
"""The file-type associations dialog for real, in velwin_rec.exe (Velwin
under names of its own, recording what it hands on) in the shell-desktop
prefix on a private display, with the main icon on:

- the main icon's system menu, Configuration, Registered File Types opens
  the dialog (found by the window probe's records);
- ".vwx" and a command typed by xdotool, Associate: `reg query` shows the
  extension key naming the program's own class and the class's open
  command with "%1" after the typed command;
- the extension's row clicked fills the fields; another command typed and
  Associate asks (No writes nothing, Yes writes the new command);
- the command field's browse button (velwin_rec's chooser stands in with a
  path under "Program Files") puts the path in quoted, and Associate
  registers it quoted, so the shell does not start "C:\\Program";
- Del on a row of the program's own class asks once and removes both keys;
- Del on a row whose class another program registered asks a second time
  naming that class's description; the extension goes, the class stays.

Root screenshots of each step stay in the build folder
(test-scratch/file-types/). A missing tool fails the check."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import check_velwin_taskbar as taskbar  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "Xvfb"]
TITLE = "Registered File Types"
LIST, DESCRIPTION, EXTENSION, COMMAND, ASSOCIATE, CLOSE = 1, 2, 3, 4, 5, 0
TYPED_EXTENSION, EXTENSION_KEY, OWN_CLASS = ".vwx", r"HKCR\.VWX", r"HKCR\vwx_velwinfile"
TYPED_COMMAND, CHANGED_COMMAND = "notepad.exe", "write.exe"
BROWSED = r"C:\Program Files\Velwin Check\viewer.exe"
BROWSED_EXTENSION, BROWSED_CLASS = "vwy", r"HKCR\vwy_velwinfile"
FOREIGN_EXTENSION, FOREIGN_CLASS = r"HKCR\.VWF", r"HKCR\VwfCheckClass"
FOREIGN_DESCRIPTION, FOREIGN_COMMAND = "Check Foreign Document", 'foreign.exe "%1"'
PACE = 0.5


class Types(taskbar.Tray):
    """One velwin_rec run with the dialog opened from the main icon."""

    def windows(self):
        self.answers = getattr(self, "answers", 0) + 1
        answer = os.path.join(self.folder, "%s-windows-%d.txt" % (self.name, self.answers))
        code, _ = self.shell.probe_output("windows", winerun.windows_path(self.args.build_dir, answer),
                                          str(start.SETTLE_SECONDS), timeout=start.SETTLE_SECONDS * 2)
        if code != 0 or not os.path.exists(answer):
            return []
        with open(answer, encoding="latin-1", newline="") as f:
            return probe.parse_records(f.read()) or []

    def wait_window(self, test, seconds=start.SETTLE_SECONDS):
        """The first program window for which test holds, or None."""
        deadline = time.time() + seconds
        while True:
            for window in self.windows():
                if test(window):
                    return window
            if time.time() > deadline or self.process.poll() is not None:
                return None
            time.sleep(0.3)

    def dialog(self, test=lambda window: True):
        return self.wait_window(lambda w: w.get("title") == [TITLE] and bool(w.get("control")) and test(w))

    def click(self, rect):
        self.xdo("mousemove", (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2, "click", 1, "sleep", PACE)

    def type_into(self, window, field, text):
        self.click(control(window, field))
        self.xdo("key", "End", "shift+Home", "BackSpace", "type", "--delay", "30", text)
        self.xdo("sleep", PACE)

    def answer(self, wanted, button, failures, what):
        """Finds the box holding `wanted` and clicks its button."""
        box = self.wait_window(lambda w: w.get("title") != [TITLE] and any(wanted in t[8] for t in w["text"]))
        self.screenshot("question")
        if box is None:
            failures.append("%s: no box holding %r" % (what, wanted))
            return False
        for record in box["control"]:
            if record[6].replace("&", "") == button:
                self.click(tuple(int(v) for v in record[1:5]))
                return True
        failures.append("%s: the box has no %s button: %s" % (what, button, box["control"]))
        return False


def control(window, ident):
    for record in window.get("control", []):
        if int(record[0]) == ident:
            return tuple(int(v) for v in record[1:5])
    return None


def field_text(window, ident):
    for record in window.get("control", []):
        if int(record[0]) == ident:
            return record[6] if len(record) > 6 else ""
    return None


def row_point(window, text):
    """The screen point of the list row that shows `text`."""
    panes = {p[0]: tuple(int(v) for v in p[1:]) for p in window["pane"]}
    for t in window["text"]:
        if t[8] == text and t[0] != "-1" and t[0] in panes:
            return panes[t[0]][0] + int(t[1]) + 4, panes[t[0]][1] + (int(t[2]) + int(t[4])) // 2
    return None


def reg_query(shell, key):
    """The default value of a key (None when the key is missing)."""
    process = subprocess.run([shell.wine_run, shell.args.build_dir, "reg", "query", key, "/ve"],
                             stdin=subprocess.DEVNULL, capture_output=True, env=shell.env,
                             timeout=start.SETTLE_SECONDS * 2)
    if process.returncode != 0:
        return None
    for line in process.stdout.decode("latin-1").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            return parts[2] if len(parts) > 2 else ""
    return None


def reg_add(shell, key, value):
    code = shell.run("reg", ["add", key, "/ve", "/d", value, "/f"])
    if code != 0:
        raise SystemExit("check_file_types: reg add %s failed" % key)


def reg_delete(shell, key):
    shell.run("reg", ["delete", key, "/f"])


def wait_reg(shell, key, wanted, seconds=start.SETTLE_SECONDS):
    deadline = time.time() + seconds
    value = reg_query(shell, key)
    while value != wanted and time.time() < deadline:
        time.sleep(0.3)
        value = reg_query(shell, key)
    return value


def open_dialog(rec, failures):
    if not rec.wait_for("cells-done") or not rec.wait_for("ready"):
        rec.screenshot("not-ready")
        failures.append("velwin_rec never put up its icons: %s" % rec.lines()[-5:])
        return None
    where = {cell[0]: (cell[1], cell[2]) for cell in rec.cells()}
    if taskbar.MAIN not in where:
        failures.append("the main icon has no taskbar cell")
        return None
    rec.xdo("mousemove", *where[taskbar.MAIN], "click", 3)
    menus = menu_icons.wait_menus(rec.shell, 1)
    if len(menus) != 1:
        failures.append("the main icon showed no system menu")
        return None
    left, top, right, bottom = menus[0]
    rec.xdo("mousemove", (left + right) // 2, bottom - 10, "click", 1)
    submenus = [rect for rect in menu_icons.wait_menus(rec.shell, 2) if rect != menus[0]]
    if len(submenus) != 1:
        failures.append("Configuration opened no submenu")
        return None
    # Registered File Types is the third entry; the submenu holds four or,
    # with the network entries, five rows of one height.
    left, top, right, bottom = submenus[0]
    rows = bottom - top - 2 * taskbar.MENU_BORDER
    item = rows // (5 if rows % 5 == 0 else 4)
    rec.screenshot("configuration-menu")
    rec.xdo("mousemove", (left + right) // 2, top + taskbar.MENU_BORDER + 2 * item + item // 2, "click", 1)
    dialog = rec.dialog()
    rec.screenshot("dialog")
    if dialog is None:
        failures.append("Registered File Types opened no dialog: %s" % rec.lines()[-3:])
    return dialog


def check_define_and_change(rec, dialog, failures):
    rec.type_into(dialog, EXTENSION, TYPED_EXTENSION)
    rec.type_into(dialog, COMMAND, TYPED_COMMAND)
    rec.click(control(dialog, ASSOCIATE))
    own = wait_reg(rec.shell, EXTENSION_KEY, "vwx_velwinfile")
    command = wait_reg(rec.shell, OWN_CLASS + r"\shell\open\command", TYPED_COMMAND + ' "%1"')
    rec.screenshot("defined")
    if own != "vwx_velwinfile" or command != TYPED_COMMAND + ' "%1"':
        failures.append("Associate registered %s -> %r with command %r" % (EXTENSION_KEY, own, command))
        return False
    if reg_query(rec.shell, OWN_CLASS) != "VWX File":
        failures.append("the new class is described as %r" % reg_query(rec.shell, OWN_CLASS))

    dialog = rec.dialog(lambda w: row_point(w, "VWX") is not None)
    if dialog is None:
        failures.append("the dialog lists no row VWX")
        return False
    rec.xdo("mousemove", *row_point(dialog, "VWX"), "click", 1, "sleep", PACE)
    dialog = rec.dialog(lambda w: field_text(w, COMMAND) == TYPED_COMMAND)
    if dialog is None:
        failures.append("a click on the VWX row did not fill the command field")
        return False
    rec.type_into(dialog, COMMAND, CHANGED_COMMAND)
    rec.click(control(dialog, ASSOCIATE))
    if not rec.answer("is opened with", "No", failures, "a changed command"):
        return False
    # The dialog takes the next click only once the first one's handling
    # is over: while its question shows, No has had all its effect.
    rec.click(control(dialog, ASSOCIATE))
    if rec.wait_window(lambda w: w.get("title") != [TITLE] and any("is opened with" in t[8] for t in w["text"])):
        if reg_query(rec.shell, OWN_CLASS + r"\shell\open\command") != TYPED_COMMAND + ' "%1"':
            failures.append("No to the change still wrote the command")
    if not rec.answer("is opened with", "Yes", failures, "a changed command again"):
        return False
    command = wait_reg(rec.shell, OWN_CLASS + r"\shell\open\command", CHANGED_COMMAND + ' "%1"')
    rec.screenshot("changed")
    if command != CHANGED_COMMAND + ' "%1"':
        failures.append("Yes to the change wrote %r" % command)
    return True


def check_browsed_path(rec, failures):
    dialog = rec.dialog()
    rec.type_into(dialog, EXTENSION, BROWSED_EXTENSION)
    rec.type_into(dialog, COMMAND, "")
    field = control(dialog, COMMAND)
    # The browse button is the icon right of the field.
    before = len(rec.lines())
    rec.xdo("mousemove", field[2] + 10, (field[1] + field[3]) // 2, "click", 1, "sleep", PACE)
    quoted = '"%s"' % BROWSED
    dialog = rec.dialog(lambda w: field_text(w, COMMAND) == quoted)
    rec.screenshot("browsed")
    if not any(line.startswith("browse ") for line in rec.lines()[before:]):
        failures.append("the command field's browse button reached no chooser: %s" % rec.lines()[before:])
        return
    if dialog is None:
        failures.append("the browsed path shows as %r, not quoted" % field_text(rec.dialog(), COMMAND))
        return
    rec.click(control(dialog, ASSOCIATE))
    command = wait_reg(rec.shell, BROWSED_CLASS + r"\shell\open\command", quoted + ' "%1"')
    if command != quoted + ' "%1"':
        failures.append("the browsed program was registered as %r" % command)


def remove_row(rec, extension, failures):
    dialog = rec.dialog(lambda w: row_point(w, extension) is not None)
    if dialog is None:
        failures.append("no row %s to remove" % extension)
        return False
    rec.xdo("mousemove", *row_point(dialog, extension), "click", 1, "sleep", PACE, "key", "Delete")
    return rec.answer("Remove the association of the extension \"%s\"" % extension, "Yes", failures,
                      "Del on %s" % extension)


def check_removals(rec, failures):
    if remove_row(rec, "VWX", failures):
        gone = wait_reg(rec.shell, EXTENSION_KEY, None)
        rec.screenshot("own-removed")
        if gone is not None or reg_query(rec.shell, OWN_CLASS) is not None:
            failures.append("Del left %s=%r, %s=%r" % (EXTENSION_KEY, gone, OWN_CLASS, reg_query(rec.shell, OWN_CLASS)))
        # One question only: no second box follows.
        box = rec.wait_window(lambda w: w.get("title") != [TITLE] and any("belongs to" in t[8] for t in w["text"]),
                              seconds=2)
        if box is not None:
            failures.append("the program's own class was asked about a second time")
            rec.answer("belongs to", "No", failures, "an unwanted second question")
    if remove_row(rec, "VWF", failures):
        if not rec.answer("belongs to \"%s\"" % FOREIGN_DESCRIPTION, "Yes", failures, "the foreign class"):
            return
        gone = wait_reg(rec.shell, FOREIGN_EXTENSION, None)
        rec.screenshot("foreign-removed")
        if gone is not None:
            failures.append("two Yes left %s=%r" % (FOREIGN_EXTENSION, gone))
        if reg_query(rec.shell, FOREIGN_CLASS + r"\shell\open\command") != FOREIGN_COMMAND:
            failures.append("removing the extension touched the other program's class")


def main():
    args = winerun.parse_args()
    host_tools.require("check_file_types", *TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "file-types")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        shell.env["VELWIN_REC_BROWSE_PATH"] = BROWSED
        try:
            for key in (EXTENSION_KEY, OWN_CLASS, r"HKCR\.VWY", BROWSED_CLASS, FOREIGN_EXTENSION, FOREIGN_CLASS):
                reg_delete(shell, key)
            reg_add(shell, FOREIGN_EXTENSION, "VwfCheckClass")
            reg_add(shell, FOREIGN_CLASS, FOREIGN_DESCRIPTION)
            reg_add(shell, FOREIGN_CLASS + r"\shell\open\command", FOREIGN_COMMAND)
            rec = Types(shell, args, folder, display, "types")
            dialog = open_dialog(rec, failures)
            if dialog is not None and check_define_and_change(rec, dialog, failures):
                check_browsed_path(rec, failures)
                check_removals(rec, failures)
            rec.screenshot("end")
            shell.end_session()
            if start.ended_with_session(rec.process) is None:
                failures.append("velwin_rec did not end with the session")
            for key in (EXTENSION_KEY, OWN_CLASS, r"HKCR\.VWY", BROWSED_CLASS, FOREIGN_EXTENSION, FOREIGN_CLASS):
                reg_delete(shell, key)
        finally:
            shell.close()
    return start.report("check_file_types", failures,
                        "associations typed, changed, browsed (quoted) and removed reach the registry")


if __name__ == "__main__":
    sys.exit(main())
