#!/usr/bin/env python3
"""The file-selection dialog gives way to an operation: velwin_rec.exe in
the shell-desktop prefix on a private display, drive T: as the file
selection check makes it (A.ZIP with DIR\\X.TXT and DIR\\Y.BIN by Info-ZIP
zip, SUB with NOTE.TXT), saving at the end turned on. The probe opens the
dialog as an edit field's browse button would and takes T:\\A.ZIP: away as
a delete or a format takes it (fs-change release), then brings the saved
window back (fs-change restore); every wait is for the probe to report the
state looked for.

- while the dialog shows T:\\A.ZIP:\\DIR, the release saves one section of
  type 10 naming the dialog's serial id, the notice appears over the
  dialog (its line's pixels dark on a light face), which stays open with
  empty lists;
- after the restore the dialog shows T:\\A.ZIP:\\DIR again with its files
  and the notice is gone;
- when the archive was deleted between the release and the restore, the
  dialog shows T:, the directory that held it;
- an end asked for while a dialog is open saves no section for it: the
  end's box is answered, the dialog cancelled (the caller's flag stays 0),
  and the configuration saved at the end holds no section of type 10.

Root screenshots of each step stay in the build folder
(test-scratch/file-selection-release/)."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
import check_file_selection as selection  # noqa: E402
import check_file_window_drops as drops_check  # noqa: E402
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_file_selection_release"
TOOLS = selection.TOOLS
DIALOG_TYPE = "10"
# The first line of the notice a released dialog shows.
NOTICE = "An operation needs this directory for a while."
# The program's error boxes.
BOX_CLASS, BOX_TITLE = "VEL_ERRORBOX", "Velmora"
SHOWN = "T:\\A.ZIP:\\DIR"
FILES = ["T:\\A.ZIP:\\DIR\\X.TXT", "T:\\A.ZIP:\\DIR\\Y.BIN"]
Failed = selection.Failed


class ReleaseSession(selection.SelectionSession):
    """The file selection check's session; the probe also reads every
    window record and asks for changes."""

    def records(self):
        self.answers += 1
        answer = os.path.join(self.folder, "windows-%d.txt" % self.answers)
        code, _ = self.probe("windows", winerun.windows_path(self.args.build_dir, answer), str(start.SETTLE_SECONDS))
        if code != 0 or not os.path.exists(answer):
            return None
        with open(answer, encoding="latin-1", newline="") as f:
            return probe_check.parse_records(f.read(), ("dir-row", "file-row"))

    def dialog_serial(self):
        for record in self.records() or []:
            if "selection" in record and record["title"][0] == selection.TITLE:
                return record["window"][0]
        raise Failed("no dialog record")

    def notice_box(self):
        """The screen box of the notice's first line in a shown window, or
        None."""
        for record in self.records() or []:
            if record.get("shown", ["0"])[0] != "1":
                continue
            client = [p for p in record["pane"] if p[0] == "-1"]
            for t in record["text"]:
                if NOTICE in t[-1] and t[0] == "-1" and client:
                    left, top = int(client[0][1]), int(client[0][2])
                    return left + int(t[1]), top + int(t[2]), left + int(t[3]), top + int(t[4])
        return None

    def wait_notice(self, shown, what):
        """The screenshot once the notice is shown (or gone) and the box of
        its first line."""
        deadline = time.time() + fwi.WAIT_SECONDS
        while time.time() < deadline:
            box = self.notice_box()
            if (box is not None) == shown:
                return self.screenshot(re.sub(r"\W+", "-", what)), box
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came" % what)

    def change(self, change, path, argument=None):
        """The change's outcome and events."""
        code, answer = self.probe("fs-change", change, path, *([argument] if argument else []))
        outcome, events, _ = probe_check.parse_change_answer(answer)
        print("fs-change", change, path, argument or "", "->", outcome, events)
        if code != 0:
            raise Failed("%s %s answered %r" % (change, path, answer))
        return events


def release_shown(session, failures):
    """Releases T:\\A.ZIP: while the dialog shows DIR; the saved section."""
    serial = session.dialog_serial()
    events = session.change("release", "T:\\A.ZIP:")
    saved = [e.split() for e in events if e.startswith("saved ")]
    if len(saved) != 1 or saved[0][3] != DIALOG_TYPE or saved[0][5] != serial:
        failures.append("the release saved %s, not one type-%s section naming the dialog %s" % (
            events, DIALOG_TYPE, serial))
        raise Failed("no section to restore")
    notice = session.wait_notice(True, "the notice over the released dialog")
    dialog = session.wait_dialog(lambda d: d.dir_rows == [] and d.file_rows == [],
                                 "the released dialog with empty lists")
    if dialog.directory != SHOWN:
        failures.append("the released dialog names %s" % dialog.directory)
    return saved[0][1], notice


def check_notice_drawn(notice, failures):
    """The notice's first line shows dark pixels on the notice's light face
    (sampled from the screenshot taken while it showed)."""
    shot, (left, top, right, bottom) = notice
    middle = (top + bottom) // 2
    sums = [sum(fwi.Session.pixel(shot, x, y)) for x in range(left, right, max(1, (right - left) // 24))
            for y in (middle - 1, middle + 1)]
    if min(sums) > 300 or max(sums) < 500:
        failures.append("the notice's line shows no dark text on a light face (pixel sums %d to %d)" % (
            min(sums), max(sums)))


def check_release_and_reload(session, failures):
    chooser = selection.Chooser(session, "file", SHOWN, selection.FILE_KIND)
    session.wait_dialog(lambda d: d.directory == SHOWN and sorted(d.files()) == FILES, "DIR shown")
    section, notice = release_shown(session, failures)
    session.change("restore", "T:", section)
    session.wait_dialog(lambda d: d.directory == SHOWN and sorted(d.files()) == FILES,
                        "DIR shown again after the restore")
    check_notice_drawn(notice, failures)
    session.wait_notice(False, "the notice gone after the restore")
    dialog = session.wait_dialog(lambda d: True, "the dialog")
    session.click(dialog.centre(selection.CANCEL))
    session.wait_gone("Cancel after the reload")
    if chooser.answer()[0] != "0":
        failures.append("the reloaded dialog's Cancel did not leave the flag 0")


def check_release_of_deleted_archive(session, failures):
    chooser = selection.Chooser(session, "file", SHOWN, selection.FILE_KIND)
    session.wait_dialog(lambda d: d.directory == SHOWN, "DIR shown before the archive goes")
    section, _ = release_shown(session, failures)
    session.change("delete", "T:\\A.ZIP")
    session.change("restore", "T:", section)
    dialog = session.wait_dialog(lambda d: d.directory == "T:" and "T:\\SUB" in [r[2] for r in d.dir_rows],
                                 "T: shown after the archive went")
    session.wait_notice(False, "the notice gone after the archive went")
    session.click(dialog.centre(selection.CANCEL))
    session.wait_gone("Cancel on T:")
    if chooser.answer()[0] != "0":
        failures.append("the dialog on T: did not close with the flag 0")


def check_end_with_dialog_open(session, failures):
    """An end asked for while a dialog is open: the dialog saves no
    section. The end refuses while the dialog's caller waits (its box is
    answered and the dialog cancelled), or closes the dialog; either way
    the configuration saved at the end holds no section of type 10."""
    chooser = selection.Chooser(session, "file", "T:\\SUB", selection.FILE_KIND)
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\SUB", "the dialog on T:\\SUB at the end")
    ini = os.path.join(session.folder, "rec", "VELWIN.INI")
    before = os.stat(ini).st_mtime_ns
    session.shell.probe("post", probe_check.REC_CLASS, probe_check.REC_TITLE, probe_check.WM_SYSCOMMAND, "0",
                        probe_check.SC_CLOSE)
    code, _ = session.probe("wait", BOX_CLASS, BOX_TITLE, str(start.SETTLE_SECONDS))
    if code == 0:
        session.screenshot("the-end-refused-with-the-dialog-open")
        session.xdo("key", "Return")
        if session.probe("gone", BOX_CLASS, BOX_TITLE, str(start.SETTLE_SECONDS))[0] != 0:
            raise Failed("the end's box stayed after Enter")
    if session.process.poll() is None:
        session.click(dialog.centre(selection.CANCEL))
        session.wait_gone("Cancel after the refused end")
    if chooser.answer()[0] != "0":
        failures.append("the end left the dialog's flag other than 0")
    if not session.end():
        failures.append("velwin_rec did not end")
        return
    if os.stat(ini).st_mtime_ns == before:
        failures.append("the end did not save the configuration, so it tells nothing")
    config = start.read(ini)
    sections = re.findall(r"^\[([^\]]+)\]\r?\n((?:.+\r?\n)*)", config, flags=re.M)
    dialogs = [name for name, body in sections if re.search(r"^Type=%s\r?$" % DIALOG_TYPE, body, flags=re.M)]
    if dialogs:
        failures.append("the end saved the dialog in %s" % dialogs)


def use_up_first_serial(session):
    """velwin_rec starts without the main menu window, which takes serial
    id 0 in Velwin; a release takes 0 for no window at all. A first dialog
    takes it here."""
    chooser = selection.Chooser(session, "file", "T:\\SUB", selection.FILE_KIND)
    dialog = session.wait_dialog(lambda d: d.directory == "T:\\SUB", "a first dialog")
    session.click(dialog.centre(selection.CANCEL))
    session.wait_gone("the first dialog cancelled")
    chooser.answer()


def run(session, failures):
    if not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    use_up_first_serial(session)
    check_release_and_reload(session, failures)
    check_release_of_deleted_archive(session, failures)
    check_end_with_dialog_open(session, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "file-selection-release"))
    drive, _ = selection.make_drive(folder)
    # The end saves the configuration, so that what it saved can be read.
    plain = start.run_config_without_saved_windows
    start.run_config_without_saved_windows = lambda source: start.with_save_at_exit(plain(source))
    failures = []
    links = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            session = ReleaseSession(shell, args, folder, display)
            try:
                run(session, failures)
            except (Failed, drops_check.Failed, fwi.Failed) as failed:
                failures.append(str(failed))
                session.end()
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    return start.report(CHECK, failures, "a released dialog shows its notice and its directory again, "
                                         "and the end saves no dialog")


if __name__ == "__main__":
    sys.exit(main())
