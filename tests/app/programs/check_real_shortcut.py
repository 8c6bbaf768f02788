#!/usr/bin/env python3
"""The shortcut dialog with the program's real shell links and program
descriptions: velwin_rec with VELWIN_REC_REAL_PROGRAMS set, in the
shell-desktop prefix on a private display, drive T: a host folder whose
T:\\BIN\\TOOL.EXE is a copy of the test program whose version resource
describes it as "Tool: the best?". A Create Shortcut command on it (run by
the probe as the command runner would), T:\\LINKS typed into the target
field and arguments with a blank and '&' into the arguments field: OK
writes "Tool the best.lnk" (the description without ':' and '?'), and
lnkinfo reads back its target, arguments and description. Root
screenshots stay in the build folder (test-scratch/real-shortcut/)."""

import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "windows"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "menus"))
sys.path.insert(0, HERE)
import check_file_window_input as fwi  # noqa: E402
import check_folder_tree_window as ftw  # noqa: E402
import check_shell_links as links  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_real_shortcut"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "lnkinfo"]
REAL_PROGRAMS = "VELWIN_REC_REAL_PROGRAMS"
TOOL = "T:\\BIN\\TOOL.EXE"
LINKS = "T:\\LINKS"
LINK_NAME = "Tool the best.lnk"
ARGUMENTS = '"a b.txt" x&y'


def wait_for_file(path, session):
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline and session.process.poll() is None:
        if os.path.isfile(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.2)
    return os.path.isfile(path)


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise fwi.Failed("velwin_rec never became ready: %s" % session.lines())
    tree = ftw.open_tree_on(session, TOOL, ftw.MODE_FILE, "the folder tree for the described program")
    session.click(oc.centre(tree.control_rect(ftw.TARGET_ID)))
    session.xdo("key", "End", "shift+Home")
    session.type_text(LINKS)
    session.click(oc.centre(tree.control_rect(ftw.ARGUMENTS_ID)))
    session.xdo("key", "End", "shift+Home")
    session.type_text(ARGUMENTS)
    tree = session.wait_folder_tree("the target folder and the arguments typed", lambda t: (
        t.fields.get(ftw.TARGET_ID) == LINKS and t.fields.get(ftw.ARGUMENTS_ID) == ARGUMENTS))
    session.click(oc.centre(tree.control_rect(ftw.OK_ID)))
    link = os.path.join(drive, "LINKS", LINK_NAME)
    if not wait_for_file(link, session):
        session.screenshot("no-shortcut-file")
        raise fwi.Failed("OK wrote no %s; T:\\LINKS holds %s" % (LINK_NAME, os.listdir(os.path.dirname(link))))
    session.wait_no_folder_tree("the folder tree closed once the shortcut was written")
    fields = links.lnkinfo_fields(link)
    wanted = {"Local path": TOOL, "Command line arguments": ARGUMENTS, "Description": "Tool the best",
              "Working directory": "T:\\BIN"}
    for field, value in wanted.items():
        if fields.get(field, "") != value:
            failures.append("%s: %s is %r, expected %r" % (LINK_NAME, field, fields.get(field), value))


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "real-shortcut"))
    drive = ftw.make_drive(folder)
    shutil.copy(winerun.built_program(args, links.TOOL), os.path.join(drive, "BIN", "TOOL.EXE"))
    failures = []
    link = None
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            link = probe_check.link_drive(shell, drive)
            session = ftw.Session(shell, args, folder, display, {REAL_PROGRAMS: "1"})
            try:
                run(session, drive, failures)
            except fwi.Failed as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            if link:
                os.unlink(link)
    return start.report(CHECK, failures, "the shortcut dialog writes a real shortcut named by the version resource")


if __name__ == "__main__":
    sys.exit(main())
