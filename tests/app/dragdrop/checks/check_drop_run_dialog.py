#!/usr/bin/env python3
"""Another program's file dropped on a row of the run-program dialog, in a
private copy of the shell-desktop prefix: velwin_rec with
VELWIN_REC_REAL_PROGRAMS set and its test drive T: (BIN\\ECHO.EXE, the
arg_echo program, which appends its arguments to T:\\ECHO.TXT; D with the
item and the file to drop, whose names hold blanks, '&' and parentheses).

The probe runs an Execute command on the item: the dialog opens with the
item in its first parameter row. The drag helper (a second real process)
offers the other file as CF_HDROP and xdotool drags it onto the second
parameter row, the first free one: the row takes the dropped path, quoted
as the command line needs it. Run starts ECHO.EXE, which gets the item and
the dropped file as its two arguments, each as it was named. Root
screenshots of each step stay in the build folder
(test-scratch/drop-run-dialog/)."""

import os
import shutil
import sys

import dragdrop_session as ds

sys.path.insert(0, os.path.join(ds.HERE, "..", "..", "run"))
import check_run_dialog as rd  # noqa: E402

CHECK = "check_drop_run_dialog"
ITEM = "T:\\D\\item (1).txt"
DROPPED = "T:\\D\\dropped a&b (2).txt"
# The free row's point this far inside its left end: clear of the
# helper's windows, which may lie over the dialog's right side.
ROW_INSET = 24


def make_drive(session):
    os.makedirs(os.path.join(session.drive, "BIN"))
    shutil.copy(ds.winerun.built_program(session.args, rd.ECHO), os.path.join(session.drive, "BIN", "ECHO.EXE"))
    for path in (ITEM, DROPPED):
        session.make_file(path[len("T:\\"):].replace("\\", "/"))


def open_dialog(velwin):
    """An Execute command on the item, as the command runner runs it: the
    dialog's record once its first parameter row holds the item."""
    code, out = velwin.probe("command", rd.EXECUTE, ITEM, rd.MODE_FILE, str(rd.start.SETTLE_SECONDS))
    if code != 0:
        raise rd.fwi.Failed("the probe's Execute on %s failed: %s" % (ITEM, out))
    return rd.wait_dialog(velwin, "the dialog opened", lambda d: d.text(rd.FIRST_PARAMETER_ID) == rd.quoted(ITEM)
                          and not d.text(rd.SECOND_PARAMETER_ID))


def drop_on_free_row(session, velwin, dialog):
    """The helper's file dragged onto the second parameter row; the
    dialog's record once the row holds the dropped path."""
    helper = session.helper(["files:" + DROPPED])
    left, top, _, bottom = dialog.rect(rd.SECOND_PARAMETER_ID)
    taken, ended = session.helper_drag(helper, (left + ROW_INSET, (top + bottom) // 2))
    print("the drop ->", taken, ended)
    if not taken:
        raise rd.fwi.Failed("the parameter row never took the helper's drag: %s" % helper.lines())
    return rd.wait_dialog(velwin, "the row took the drop",
                          lambda d: d.text(rd.SECOND_PARAMETER_ID) == rd.quoted(DROPPED))


def run(session, velwin, failures):
    if not velwin.wait_for("ready"):
        raise rd.fwi.Failed("velwin_rec never became ready: %s" % velwin.lines())
    dialog = drop_on_free_row(session, velwin, open_dialog(velwin))
    velwin.click(rd.oc.centre(dialog.rect(rd.RUN_ID)))
    out = os.path.join(session.drive, "ECHO.TXT")
    runs = rd.wait_runs(out, 1, velwin)
    rd.wait_no_dialog(velwin, "the dialog closed after its run")
    if len(runs) != 1:
        raise rd.fwi.Failed("ECHO.EXE did not run once: %s" % runs)
    if runs[0]["args"] != [ITEM, DROPPED]:
        failures.append("ECHO.EXE got %s, expected the item and the dropped file %s" % (
            runs[0]["args"], [ITEM, DROPPED]))


def main():
    failures = []
    plain_config = rd.start.run_config_without_saved_windows
    # velwin_rec's configuration: the check's defaults of the Execute command.
    rd.start.run_config_without_saved_windows = lambda source: rd.with_execute_defaults(plain_config(source))
    try:
        with ds.Session(CHECK, "drop-run-dialog") as session:
            make_drive(session)
            velwin = rd.ftw.Session(session.shell, session.args, os.path.abspath(session.folder), session.display,
                                    {rd.REAL_PROGRAMS: "1", "ARG_ECHO_OUT": "T:\\ECHO.TXT"})
            # One count of screenshots for the drag's steps and the dialog's.
            velwin.screenshot = session.screenshot
            try:
                run(session, velwin, failures)
            except rd.fwi.Failed as failed:
                failures.append(str(failed))
            if not velwin.end():
                failures.append("velwin_rec did not end on Close")
    finally:
        rd.start.run_config_without_saved_windows = plain_config
    return ds.report(CHECK, failures, "a file dropped by another program on a run dialog row reaches the program")


if __name__ == "__main__":
    sys.exit(main())
