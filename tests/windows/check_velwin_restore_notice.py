#!/usr/bin/env python3
"""A saved directory window whose section holds only its type and path (no
options) is restored at start with the built-in options after a notice the
user sees and answers: Velwin started in the shell-desktop prefix (on a
private display, from a folder of its own with `make run`'s configuration
less its saved windows plus such a section, saving at exit turned on, and
another folder on its command line) shows the error box (class
VEL_ERRORBOX, title "Velmora") while the program itself is not shown yet;
Enter typed with xdotool answers it, and then the restored window and the
command line's window come. At the
session's end both windows are saved with the same options: the restored
one took the same built-in options as the one that found no options of its
type. The root screenshots stay in the build folder
(velwin-restore-notice/)."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_make_run_demo as make_run_demo  # noqa: E402
import check_velwin_start as start  # noqa: E402
import check_velwin_file_windows as file_windows  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

BOX_CLASS, BOX_TITLE = "VEL_ERRORBOX", "Velmora"
CHILD_CLASS = file_windows.CHILD_CLASS
# The keys of a saved section that place the window rather than set its
# options.
PLACE_KEYS = {"Desktop", "Icon", "Path", "Type", "X", "Y"}


def bare_section(path):
    return "[Window 1]\r\nPath=%s\r\nType=1\r\n\r\n" % path


def box_shown(shown):
    return BOX_TITLE.upper() in shown


def options_of(keys):
    return {key: value for key, value in keys.items() if key not in PLACE_KEYS}


def check_saved_options(config, restored, opened, failures):
    """Both windows were saved at the end; their options are the same."""
    sections = file_windows.saved_sections(start.read(config))
    found = {}
    for keys in sections.values():
        if keys.get("Type") == "1":
            found[keys.get("Path", "").upper()] = keys
    if restored.upper() not in found or opened.upper() not in found:
        failures.append("the end did not save both directory windows: %s" % sections)
        return
    restored_options, opened_options = options_of(found[restored.upper()]), options_of(found[opened.upper()])
    print("restored with", restored_options)
    if not restored_options or restored_options != opened_options:
        failures.append("the restored window's options %s are not the built-in ones %s" % (
            restored_options, opened_options))


def run(args, folder, failures):
    home = os.path.join(folder, "home")
    os.makedirs(home)
    program = os.path.join(home, "Velwin.exe")
    winerun.copy_velwin(args, "app/Velwin.exe", program)
    places = {}
    for name in ("RESTORED", "OPENED"):
        os.makedirs(os.path.join(folder, name))
        with open(os.path.join(folder, name, "FILE.TXT"), "wb") as f:
            f.write(b"one line\r\n")
        places[name] = winerun.windows_path(args.build_dir, os.path.join(folder, name))
    restored, opened = places["RESTORED"], places["OPENED"]
    config = os.path.join(home, "VELWIN.INI")
    # The one section without options is the start's only restore.
    text = start.run_config_without_saved_windows(args.source_dir)
    with open(config, "w", encoding="latin-1", newline="") as f:
        f.write(start.with_sections(start.with_save_at_exit(text), bare_section(restored)))

    shell = start.Shell(args, folder)
    shell.env["DISPLAY"] = os.environ["DISPLAY"]
    try:
        velwin = shell.start(program, ["/DIR=%s" % opened], name="velwin")
        # Velwin's start brings up the prefix's shell desktop: a probe that
        # printed to a pipe before would leave the desktop holding it.
        if shell.probe("wait", start.MAIN_CLASS, start.MAIN_TITLE, str(start.SETTLE_SECONDS)) != 0:
            failures.append("Velwin's main window never came")
            return
        if not box_shown(make_run_demo.wait_for_shown(shell, BOX_CLASS, box_shown)):
            start.screenshot(args, folder, "no-box")
            code, listed = shell.probe_output("list", BOX_CLASS)
            failures.append("no error box showed for the section without options (boxes: %r)" % listed)
            return
        start.screenshot(args, folder, "box")
        if shell.probe("focused", BOX_CLASS, str(start.SETTLE_SECONDS)) != 0:
            failures.append("the error box does not hold the keyboard focus")
        subprocess.run(["xdotool", "key", "Return"], check=True)
        if shell.probe("gone", BOX_CLASS, BOX_TITLE, str(start.SETTLE_SECONDS)) != 0:
            failures.append("Enter did not answer the error box")
        for path in (restored, opened):
            if shell.probe("wait", CHILD_CLASS, path, str(start.SETTLE_SECONDS)) != 0:
                failures.append("no directory window titled %s came" % path)
        start.screenshot(args, folder, "windows")
        if shell.end_session() != 0:
            failures.append("wineboot --end-session failed")
        if start.ended_with_session(velwin) is None:
            failures.append("Velwin did not end with the session")
        check_saved_options(config, restored, opened, failures)
    finally:
        shell.close()


def main():
    args = winerun.parse_args()
    host_tools.require("check_velwin_restore_notice", "Xvfb", "xwd", "convert", "xdotool")
    folder = winerun.scratch_dir(args.build_dir, "velwin-restore-notice")
    failures = []
    with private_display.start() as display:
        os.environ["DISPLAY"] = display
        run(args, folder, failures)
    return start.report("check_velwin_restore_notice", failures,
                        "a saved window without options shows its notice and opens with the built-in options")


if __name__ == "__main__":
    sys.exit(main())
