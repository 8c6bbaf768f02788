#!/usr/bin/env python3
"""Velwin opens a directory window and brings it back at the next start:
started in the shell-desktop prefix (on a private display, from a folder of
its own with `make run`'s configuration and saving at exit turned on) with
an archive's root on its command line, it shows a window titled with that
root; the end of the session writes the window into a saved-window section
(type 1 and the path), and the next start shows the window again from it.
The root screenshots stay in the build folder (velwin-file-windows/)."""

import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHILD_CLASS = "VEL_CHILD"
ARCHIVE = "A.ZIP"


def saved_sections(config):
    """The saved-window sections of a configuration, each as a key map."""
    sections = {}
    for match in re.finditer(r"^\[(Window \d+)\]\r?\n((?:[^\[\r\n][^\r\n]*\r?\n?)*)", config, re.M):
        keys = dict(line.split("=", 1) for line in match.group(2).splitlines() if "=" in line)
        sections[match.group(1)] = keys
    return sections


def run_velwin(shell, program, arguments, root, failures, what):
    velwin = shell.start(program, arguments, name="velwin-" + what.replace(" ", "-"))
    if shell.probe("wait", start.MAIN_CLASS, start.MAIN_TITLE, str(start.SETTLE_SECONDS)) != 0:
        failures.append("%s: Velwin's main window never came" % what)
    if shell.probe("wait", CHILD_CLASS, root, str(start.SETTLE_SECONDS)) != 0:
        failures.append("%s: no directory window titled %s" % (what, root))
    start.screenshot(shell.args, shell.folder, what.replace(" ", "-"))
    if shell.end_session() != 0:
        failures.append("%s: wineboot --end-session failed" % what)
    if start.ended_with_session(velwin) is None:
        failures.append("%s: Velwin did not end with the session" % what)


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_file_windows", "Xvfb", "xwd", "convert")
    folder = winerun.scratch_dir(args.build_dir, "velwin-file-windows")
    home = os.path.join(folder, "home")
    os.makedirs(home)
    program = os.path.join(home, "Velwin.exe")
    winerun.copy_velwin(args, "app/Velwin.exe", program)
    fixture = os.path.join(args.build_dir, "tests", "windows", "file-window-fixtures", ARCHIVE)
    if not os.path.isfile(fixture):
        raise SystemExit("the fixture step made no %s" % fixture)
    shutil.copy(fixture, os.path.join(folder, ARCHIVE))
    root = winerun.windows_path(args.build_dir, os.path.join(folder, ARCHIVE)) + ":"
    config = os.path.join(home, "VELWIN.INI")
    text = start.run_config_without_saved_windows(args.source_dir)
    with open(config, "w", encoding="latin-1", newline="") as f:
        f.write(start.with_save_at_exit(text))
    failures = []
    with private_display.start() as display:
        os.environ["DISPLAY"] = display
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            run_velwin(shell, program, [root], root, failures, "first start")
            saved = [keys for keys in saved_sections(start.read(config)).values()
                     if keys.get("Type") == "1" and keys.get("Path", "").upper() == root.upper()]
            if len(saved) != 1:
                failures.append("the end saved no directory window on %s: %s" %
                                (root, saved_sections(start.read(config))))
            if not failures:
                run_velwin(shell, program, [], root, failures, "second start")
        finally:
            shell.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
