#!/usr/bin/env python3
"""The file-selection dialog by real input: velwin_rec.exe in the
shell-desktop prefix on a private display, with a scratch folder as drive
T: (SUB with NOTE.TXT, TREE with 2,000 directories named with and without
"WIN", A.ZIP with DIR\\X.TXT and DIR\\Y.BIN made by Info-ZIP zip, F.VEL made
by mkfs.fat and mcopy) and another as U:. The probe opens the dialog as an
edit field's browse button would (app_window_probe file-dialog) and reports
the caller's variables once it has closed; where to click comes from the
window probe's records, which hold the dialog's rows, edits and shown
directory; every wait is for the probe to report the state looked for.

- started at T:\\A.ZIP:\\DIR\\X.TXT the dialog shows DIR with X.TXT current;
- clicks on the directory rows A.ZIP: and DIR change the path edit and the
  shown directory;
- "*.TXT" typed into the mask edit with Enter narrows the file list;
- Backspace on the directory list goes one level up;
- a file window's row (a handed-in item until real drags come) dropped on
  the file list gives the transcript's copy into the shown directory;
- a double click on a file accepts: the probe answers flag 1, the path and
  -3;
- Cancel leaves the flag 0 and the path as it was;
- a click on U:'s drive tab shows U:;
- with the kind -9037 there is no file list and no mask edit, OK gives the
  directory, and after the program ended it is T:'s newest recent directory
  in the registry;
- the probe's browser request opens the directory browser; its Cancel
  leaves the flag 0.

Root screenshots of each step stay in the build folder
(test-scratch/file-selection/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
import check_file_window_drops as drops_check  # noqa: E402
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_file_selection"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "zip", "mkfs.fat", "mcopy"]
DIRECTORY_LIST, FILE_LIST, PATH_EDIT, MASK_EDIT, OK, CANCEL, DRIVE_BAR = "1", "2", "3", "4", "41", "0", "66"
FILE_KIND, CHOOSE_DIRECTORY = "-3", "-9037"
TITLE = "Velwin file selection check"
# Directories below T:\TREE: half of them named with "WIN".
TREE_DIRECTORIES = 2000
COPY_KIND = "3"


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


def host(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit("%s: %s failed: %s%s" % (CHECK, " ".join(command), result.stdout, result.stderr))
    return result.stdout


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_drive(folder):
    drive = os.path.join(folder, "drive")
    os.makedirs(os.path.join(drive, "SUB"))
    write(os.path.join(drive, "SUB", "NOTE.TXT"), b"below\r\n")
    for n in range(TREE_DIRECTORIES):
        name = ("WIN%04d" if n % 2 else "DIR%04d") % n
        os.makedirs(os.path.join(drive, "TREE", "L%02d" % (n % 40), name))
    sources = os.path.join(folder, "zip-sources")
    os.makedirs(os.path.join(sources, "DIR"))
    write(os.path.join(sources, "DIR", "X.TXT"), b"x marks the spot\r\n")
    write(os.path.join(sources, "DIR", "Y.BIN"), bytes(range(256)))
    host(["zip", "-q", "-r", os.path.join(drive, "A.ZIP"), "DIR"], cwd=sources)
    image = os.path.join(drive, "F.VEL")
    host(["mkfs.fat", "-C", image, "1440"])
    host(["mcopy", "-i", image, os.path.join(sources, "DIR", "X.TXT"), "::DISK.TXT"])
    other = os.path.join(folder, "other")
    os.makedirs(os.path.join(other, "ELSEWHERE"))
    return drive, other


class Dialog:
    """A file-selection dialog's record."""

    def __init__(self, record):
        self.title = record["title"][0]
        self.client = tuple(int(v) for v in [p for p in record["pane"] if p[0] == "-1"][0][1:])
        self.directory = record["directory"][0]
        self.mode = record["selection"][0]
        self.dir_rows = [(int(r[0]), r[1] == "current", r[2]) for r in record["dir-row"]]
        self.file_rows = [(int(r[0]), r[1] == "current", r[2]) for r in record["file-row"]]
        self.path_edit = record.get("path-edit", [""])[0]
        self.mask_edit = record.get("mask-edit", [None])[0]
        self.controls = {c[0]: c for c in record["control"]}
        self.items = {}
        for item in record["item"]:
            self.items.setdefault(item[0], []).append(item)
        self.panes = {p[0]: tuple(int(v) for v in p[1:]) for p in record["pane"]}
        # Each text with its place on the screen: its pane's corner plus its own.
        self.texts = []
        for t in record["text"]:
            left, top = self.panes.get(t[0], self.client)[:2]
            self.texts.append((left + int(t[1]), top + int(t[2]), left + int(t[3]), top + int(t[4]), t[8]))

    def rect(self, control):
        c = self.controls.get(control)
        if not c:
            raise Failed("the dialog has no control %s" % control)
        return tuple(int(v) for v in c[1:5])

    def centre(self, control):
        left, top, right, bottom = self.rect(control)
        return (left + right) // 2, (top + bottom) // 2

    def current_file(self):
        chosen = [path for _, current, path in self.file_rows if current]
        return chosen[0] if chosen else None

    def files(self):
        return [path for _, _, path in self.file_rows]

    def row_point(self, control, index):
        """The screen point of a list row's text: the text drawn inside the
        list whose words are the row's item text."""
        items = self.items.get(control, [])
        if index >= len(items):
            raise Failed("list %s has no row %d: %s" % (control, index, items))
        name = items[index][3]
        left, top, right, bottom = self.rect(control)
        for x, y, x2, y2, text in self.texts:
            if text == name and left <= x <= right and top <= y <= bottom:
                return x + 4, (y + y2) // 2
        raise Failed("row %d of list %s (%s) is not drawn" % (index, control, name))

    def dir_row_point(self, path):
        for index, _, row in self.dir_rows:
            if row == path:
                return self.row_point(DIRECTORY_LIST, index)
        raise Failed("no directory row %s: %s" % (path, self.dir_rows))

    def file_row_point(self, path):
        for index, _, row in self.file_rows:
            if row == path:
                return self.row_point(FILE_LIST, index)
        raise Failed("no file row %s: %s" % (path, self.file_rows))

    def tab_point(self, letter):
        left, top, right, bottom = self.rect(DRIVE_BAR)
        for x, y, x2, y2, text in self.texts:
            if text.upper().startswith(letter) and left <= x <= right and top <= y <= bottom:
                return (x + x2) // 2, (y + y2) // 2
        raise Failed("no drive tab %s" % letter)


class Chooser:
    """One run of the probe's chooser request, in the background."""

    def __init__(self, session, chooser, path, kind, mask=""):
        self.process = subprocess.Popen(
            [session.shell.wine_run, session.args.build_dir, winerun.built_program(session.args, start.PROBE),
             "file-dialog", chooser, path, kind, mask, TITLE, str(start.SETTLE_SECONDS * 4)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=session.shell.env)

    def answer(self):
        """flag, path and kind, once the chooser has closed."""
        try:
            out, _ = self.process.communicate(timeout=start.SETTLE_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failed("the chooser never answered")
        fields = dict(line.split("\t", 1) for line in out.decode("latin-1").splitlines() if "\t" in line)
        if self.process.returncode != 0 or set(fields) != {"flag", "path", "kind"}:
            raise Failed("the chooser's answer is %r (exit %s)" % (out, self.process.returncode))
        return fields["flag"], fields["path"], fields["kind"]


class SelectionSession(drops_check.DropSession):
    """velwin_rec with the drop seam, the probe and the display."""

    def __init__(self, shell, args, folder, display):
        self.request_file = os.path.join(folder, "drop-request.txt")
        probe_check.Rec.__init__(
            self, shell, args, folder, "",
            {"VELWIN_REC_DROP_REQUEST": winerun.windows_path(args.build_dir, self.request_file)})
        self.display = display
        self.shots = 0
        self.last_click = 0

    def dialogs(self):
        self.answers += 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.probe("windows", winerun.windows_path(self.args.build_dir, answer), str(start.SETTLE_SECONDS))
        if code != 0 or not os.path.exists(answer):
            return None
        with open(answer, encoding="latin-1", newline="") as f:
            records = probe_check.parse_records(f.read(), ("dir-row", "file-row"))
        if records is None:
            return None
        return [Dialog(r) for r in records if "selection" in r and r["title"][0] == TITLE]

    def wait_dialog(self, test, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            dialogs = self.dialogs()
            if dialogs is not None:
                last = dialogs
                try:
                    ok = len(dialogs) == 1 and test(dialogs[0])
                except Failed:
                    ok = False
                if ok:
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return dialogs[0]
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; the dialogs: %s" % (
            what, [(d.directory, d.path_edit, d.dir_rows, d.file_rows) for d in last or []]))

    def wait_browser(self, title, what):
        """Waits for a loaded directory browser of that title."""
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            self.answers += 1
            answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
            code, _ = self.probe("windows", winerun.windows_path(self.args.build_dir, answer),
                                 str(start.SETTLE_SECONDS))
            records = None
            if code == 0 and os.path.exists(answer):
                with open(answer, encoding="latin-1", newline="") as f:
                    records = probe_check.parse_records(f.read())
            browsers = [r for r in records or [] if "browser" in r and r["title"][0] == title]
            if browsers and browsers[0]["browser"][0] == "1":
                self.screenshot(re.sub(r"\W+", "-", what))
                return browsers[0]
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came" % what)

    def wait_gone(self, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            if self.dialogs() == []:
                self.screenshot(re.sub(r"\W+", "-", what))
                return
            time.sleep(0.2)
        raise Failed("%s: the dialog stayed" % what)


def check_start_in_archive(session, failures):
    dialog = session.wait_dialog(
        lambda d: d.directory == "T:\\A.ZIP:\\DIR" and d.current_file() == "T:\\A.ZIP:\\DIR\\X.TXT",
        "DIR shown with X.TXT current")
    # Both labels are drawn dark on the dialog's face: a sampled pixel of
    # each is far darker than the face around it.
    shot = session.screenshot("labels")
    for label in ("Path", "Mask"):
        boxes = [t for t in dialog.texts if t[4] == label]
        if not boxes:
            failures.append("no %s label is drawn" % label)
            continue
        left, top, right, bottom = boxes[0][:4]
        darkest = min(sum(fwi.Session.pixel(shot, x, y)) for x in range(left, right, 2) for y in (top + 4, top + 7))
        if darkest > 300:
            failures.append("the %s label shows no dark pixel (darkest sum %d)" % (label, darkest))


def check_directory_clicks(session, failures):
    dialog = session.wait_dialog(lambda d: True, "the dialog")
    session.click(dialog.dir_row_point("T:\\A.ZIP:"))
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\A.ZIP:" and d.path_edit == "T:\\A.ZIP:",
                                 "a click on A.ZIP: shows it in the path edit")
    session.click(dialog.dir_row_point("T:\\A.ZIP:\\DIR"))
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\A.ZIP:\\DIR" and d.path_edit == "T:\\A.ZIP:\\DIR",
                                 "a click on DIR shows it in the path edit")
    if sorted(dialog.files()) != ["T:\\A.ZIP:\\DIR\\X.TXT", "T:\\A.ZIP:\\DIR\\Y.BIN"]:
        failures.append("DIR lists the files %s" % dialog.files())
    return dialog


def check_mask(session, dialog):
    session.click(dialog.centre(MASK_EDIT))
    session.xdo("key", "End", "key", "shift+Home", "type", "*.TXT")
    session.xdo("key", "Return")
    return session.wait_dialog(lambda d: d.files() == ["T:\\A.ZIP:\\DIR\\X.TXT"], "*.TXT narrows the files")


def check_backspace(session, dialog):
    session.click(dialog.dir_row_point("T:\\A.ZIP:\\DIR"))
    session.xdo("key", "BackSpace")
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\A.ZIP:", "Backspace goes up to A.ZIP:")
    session.click(dialog.dir_row_point("T:\\A.ZIP:\\DIR"))
    return session.wait_dialog(lambda d: d.directory == "T:\\A.ZIP:\\DIR", "DIR again")


def check_drop(session, dialog):
    """A file window's row dropped below the file rows is copied into the
    shown directory."""
    left, top, right, bottom = dialog.rect(FILE_LIST)
    session.drop(drops_check.DRAG_FILE, drops_check.PATH_IS_FILE, ((left + right) // 2, bottom - 6),
                 "T:\\SUB\\NOTE.TXT")
    wanted = (COPY_KIND, "T:\\SUB\\NOTE.TXT", str(drops_check.PATH_IS_FILE),
              "T:\\A.ZIP:\\DIR")
    session.wait_for_record("command", lambda r: drops_check.command_fields(r) == wanted,
                            "the dropped row copied into DIR")


def check_double_click_accepts(session, chooser, dialog, failures):
    session.click(dialog.file_row_point("T:\\A.ZIP:\\DIR\\X.TXT"), repeat=2)
    session.wait_gone("a double click on X.TXT accepts")
    answer = chooser.answer()
    if answer != ("1", "T:\\A.ZIP:\\DIR\\X.TXT", FILE_KIND):
        failures.append("the double click answered %s" % (answer,))


def check_cancel(session, failures):
    chooser = Chooser(session, "file", "T:\\SUB\\NOTE.TXT", FILE_KIND)
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\SUB" and d.files() == ["T:\\SUB\\NOTE.TXT"],
                                 "the dialog on T:\\SUB")
    session.click(dialog.file_row_point("T:\\SUB\\NOTE.TXT"))
    session.click(dialog.centre(CANCEL))
    session.wait_gone("Cancel closes")
    answer = chooser.answer()
    if answer != ("0", "T:\\SUB\\NOTE.TXT", FILE_KIND):
        failures.append("Cancel answered %s" % (answer,))


def check_drive_tab(session, failures):
    chooser = Chooser(session, "file", "T:\\SUB", FILE_KIND)
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\SUB", "the dialog on T:\\SUB again")
    session.click(dialog.tab_point("U"))
    dialog = session.wait_dialog(lambda d: d.directory == "U:" and "U:\\ELSEWHERE" in [r[2] for r in d.dir_rows],
                                 "U:'s tab shows U:")
    session.click(dialog.centre(CANCEL))
    session.wait_gone("Cancel on U:")
    if chooser.answer()[0] != "0":
        failures.append("the drive tab's run was not cancelled")


def check_probe_browser(session, failures):
    chooser = Chooser(session, "browser", "T:\\SUB", CHOOSE_DIRECTORY)
    browser = session.wait_browser(TITLE, "the probe's browser")
    cancel = [c for c in browser["control"] if c[0] == CANCEL]
    if not cancel:
        raise Failed("the browser shows no Cancel button: %s" % browser["control"])
    left, top, right, bottom = (int(v) for v in cancel[0][1:5])
    session.click(((left + right) // 2, (top + bottom) // 2))
    answer = chooser.answer()
    if answer != ("0", "T:\\SUB", CHOOSE_DIRECTORY):
        failures.append("the probe's browser answered %s after Cancel" % (answer,))


def check_directory_mode(session, failures):
    chooser = Chooser(session, "file", "T:\\SUB", CHOOSE_DIRECTORY)
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\SUB", "directory mode on T:\\SUB")
    if dialog.mode != "directory" or FILE_LIST in dialog.controls or MASK_EDIT in dialog.controls:
        failures.append("directory mode shows %s with controls %s" % (dialog.mode, sorted(dialog.controls)))
    session.click(dialog.centre(OK))
    session.wait_gone("OK in directory mode")
    answer = chooser.answer()
    if answer != ("1", "T:\\SUB", CHOOSE_DIRECTORY):
        failures.append("directory mode answered %s" % (answer,))


def check_recent_directory(shell, failures):
    """T:'s newest recent directory in the registry after the end: SUB."""
    code, out = shell.run_output("reg", "query", "HKCU\\Software\\Tessaly", "/s")
    lines = out.splitlines()
    keys = [i for i, line in enumerate(lines) if re.search(r"RecentDirectories\\T:?$", line.strip())]
    values = []
    for i in keys:
        for line in lines[i + 1:]:
            if not line.strip():
                break
            values.append(line.split())
    newest = [v[-1] for v in values if v and v[0] == "0"]
    if code != 0 or newest != ["\\SUB"]:
        failures.append("T:'s newest recent directory is %s (reg query: %s)" % (newest, out[-800:]))


def run(session, failures):
    if not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    chooser = Chooser(session, "file", "T:\\A.ZIP:\\DIR\\X.TXT", FILE_KIND)
    check_start_in_archive(session, failures)
    dialog = check_directory_clicks(session, failures)
    dialog = check_mask(session, dialog)
    dialog = check_backspace(session, dialog)
    check_drop(session, dialog)
    check_double_click_accepts(session, chooser, dialog, failures)
    check_cancel(session, failures)
    check_drive_tab(session, failures)
    check_directory_mode(session, failures)
    check_probe_browser(session, failures)


class RegShell(start.Shell):
    def run_output(self, program, *arguments):
        process = subprocess.run([self.wine_run, self.args.build_dir, program] + list(arguments),
                                 stdin=subprocess.DEVNULL, capture_output=True, env=self.env,
                                 timeout=start.SETTLE_SECONDS)
        return process.returncode, process.stdout.decode("latin-1")


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "file-selection"))
    drive, other = make_drive(folder)
    failures = []
    links = []
    with private_display.start() as display:
        shell = RegShell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            links.append(probe_check.link_drive(shell, other, "u"))
            session = SelectionSession(shell, args, folder, display)
            try:
                run(session, failures)
            except (Failed, drops_check.Failed, fwi.Failed) as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
            check_recent_directory(shell, failures)
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    return start.report(CHECK, failures, "the file-selection dialog answers real clicks and keys")


if __name__ == "__main__":
    sys.exit(main())
