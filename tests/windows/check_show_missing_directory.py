#!/usr/bin/env python3
"""Show Directory of a directory that does not exist on a present drive
leaves no window and stops nothing: velwin_rec (Velwin's start with its file
windows) in the shell-desktop prefix, on a private display, gets
C:\\NOPE\\MISSING handed over by a second process. The file system's retry
question shows as the error box (class VEL_ERRORBOX) with the keyboard
focus; Esc cancels it. The program's box with the path message follows (a
shown window of the framework titled "Velmora"); Enter answers it. Then a
third process hands over a folder that exists: its window comes, no window
shows the missing path, and Close in the program's system menu ends
velwin_rec. The root screenshots stay in the build folder
(show-missing-directory/)."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_make_run_demo as make_run_demo  # noqa: E402
import check_velwin_probe as velwin_probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_show_missing_directory"
MISSING = "C:\\NOPE\\MISSING"
BOX_CLASS, BOX_TITLE = "VEL_ERRORBOX", "Velmora"
CHILD_CLASS = "VEL_CHILD"


def hand_over(shell, rec, path, name):
    """A second process hands the path over to velwin_rec and ends."""
    second = shell.start(rec.program, ["/DIR=%s" % path], name=name)
    return start.wait_exit(second) == 0


def program_box_shown(shown):
    return BOX_TITLE.upper() in shown


def run(args, display, failures):
    os.environ["DISPLAY"] = display
    folder = winerun.scratch_dir(args.build_dir, "show-missing-directory")
    present = os.path.join(folder, "PRESENT")
    os.makedirs(present)
    present_path = winerun.windows_path(args.build_dir, present)
    shell = start.Shell(args, folder)
    shell.env["DISPLAY"] = display
    try:
        rec = velwin_probe.Rec(shell, args, folder, "")
        if not rec.wait_for("ready"):
            failures.append("velwin_rec never became ready: %s" % rec.lines())
            return
        if not hand_over(shell, rec, MISSING, "missing"):
            failures.append("the second process did not hand %s over" % MISSING)
            return
        if shell.probe("focused", BOX_CLASS, str(start.SETTLE_SECONDS)) != 0:
            start.screenshot(args, folder, "no-retry-box")
            failures.append("no error box with the focus asked about the missing directory (program boxes: %r)"
                            % make_run_demo.shown_windows(shell, CHILD_CLASS))
            return
        start.screenshot(args, folder, "retry-box")
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        if shell.probe("gone", BOX_CLASS, BOX_TITLE, str(start.SETTLE_SECONDS)) != 0:
            failures.append("Esc did not cancel the retry question")
            return
        if not program_box_shown(make_run_demo.wait_for_shown(shell, CHILD_CLASS, program_box_shown)):
            start.screenshot(args, folder, "no-message")
            failures.append("the path message did not show after the retry question")
            return
        start.screenshot(args, folder, "message")
        # Return is typed once the box (the only program window shown now)
        # is in front with the focus: shown is not yet ready for keys.
        if shell.probe("focused", CHILD_CLASS, str(start.SETTLE_SECONDS)) != 0:
            start.screenshot(args, folder, "message-not-focused")
            failures.append("the path message never took the keyboard focus")
            return
        subprocess.run(["xdotool", "key", "Return"], check=True)
        if program_box_shown(make_run_demo.wait_for_shown(shell, CHILD_CLASS,
                                                          lambda shown: not program_box_shown(shown))):
            failures.append("Enter did not answer the path message")
            return
        if not hand_over(shell, rec, present_path, "present"):
            failures.append("the third process did not hand %s over" % present_path)
        if shell.probe("wait", CHILD_CLASS, present_path, str(start.SETTLE_SECONDS)) != 0:
            failures.append("no window came for %s after the failed open" % present_path)
        shown = make_run_demo.shown_windows(shell, CHILD_CLASS)
        start.screenshot(args, folder, "after")
        if MISSING.upper() in shown:
            failures.append("a window on the missing directory stayed: %r" % shown)
        if not rec.end():
            failures.append("velwin_rec did not end on Close: %s" % rec.lines())
    finally:
        shell.close()


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, "Xvfb", "xwd", "convert", "xdotool")
    failures = []
    with private_display.start() as display:
        run(args, display, failures)
    return start.report(CHECK, failures,
                        "Show Directory of a missing directory asks, answers and leaves no window")


if __name__ == "__main__":
    sys.exit(main())
