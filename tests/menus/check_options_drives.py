#!/usr/bin/env python3
"""The options dialog's drive-set and directory pages for real, in
velwin_rec.exe in the shell-desktop prefix (drives C:, V: and W:) on a
private display, with the real main menu window floating; xdotool clicks
and drags where velwin_rec's window records place the rows.

- drive sets: a click on a drive row of the taskbar list unmarks it; a
  drag from the first to the last drive row of the drive-register list
  unmarks all of them; the bit-26 row shows in the first three lists and
  not in the fourth.
- recent directories: a directory handed in as a dropped item (velwin_rec
  hands it to the drop delivery at the list's place) is listed; a right
  click on its row pops up the list's menu, whose first line deletes it; a
  directory of another drive dropped is listed for that drive, which the
  list then shows.
- OK and the end of the session: configparser reads the taskbar word
  without the unmarked drive's bit, the drive-register word without any
  drive bit, and word 8 asking to save the recent directories.

Root screenshots of each step stay in the build folder
(test-scratch/options-drives/)."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import main_menu_check_support as mm  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

DRIVE_SETS_PAGE, DIRECTORIES_PAGE = 4, 5
TASKBAR_LIST, MAIN_MENU_LIST, CONTROL_WINDOW_LIST, REGISTER_LIST = "101", "102", "103", "104"
RECENT_LIST = "130"
SECOND_LIST_ROW = 1140
# The drives of the shell-desktop prefix; the one unmarked by a click.
DRIVES = ["C", "V", "W"]
CLICKED_DRIVE = "V"
ALL_DRIVES = (1 << 26) - 1
SAVE_RECENT_DIRECTORIES = 1 << 7
# The dropped directories: one of C: (the list shows C: first, the Windows
# directory's drive) and one of W:, the build drive, which holds the check's
# folder.
DROPPED = "C:\\windows\\system32"


def drive_rows(window, list_id):
    """The rows of a drive-set list: (text, marked)."""
    return [(text, "marked" in state) for text, state in oc.items(window, list_id)]


def row_point(window, list_id, wanted):
    """The screen point of the row of a list whose drawn text begins with
    wanted."""
    rect = oc.control(window, list_id)[0]
    panes = {p[0]: tuple(int(v) for v in p[1:]) for p in window.get("pane", [])}
    for t in window.get("text", []):
        if t[0] not in panes or not t[8].startswith(wanted):
            continue
        x = panes[t[0]][0] + (int(t[1]) + int(t[3])) // 2
        y = panes[t[0]][1] + (int(t[2]) + int(t[4])) // 2
        if rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]:
            return x, y
    return None


def drive_row(window, list_id, letter):
    return next((text for text, _ in drive_rows(window, list_id) if text.upper().startswith(letter + ":")), None)


def marked(window, list_id, letter):
    return next((m for text, m in drive_rows(window, list_id) if text.upper().startswith(letter + ":")), None)


def check_drive_sets(run, texts, window, failures):
    for list_id in (TASKBAR_LIST, MAIN_MENU_LIST, CONTROL_WINDOW_LIST, REGISTER_LIST):
        rows = [text for text, _ in drive_rows(window, list_id)]
        second = texts(SECOND_LIST_ROW).replace("\b", "") in rows
        if second != (list_id != REGISTER_LIST) or any(drive_row(window, list_id, d) is None for d in DRIVES):
            failures.append("%s: list %s shows the rows %s" % (run.name, list_id, rows))
            return None
    point = row_point(window, TASKBAR_LIST, drive_row(window, TASKBAR_LIST, CLICKED_DRIVE))
    first = row_point(window, REGISTER_LIST, drive_row(window, REGISTER_LIST, DRIVES[0]))
    last = row_point(window, REGISTER_LIST, drive_row(window, REGISTER_LIST, DRIVES[-1]))
    if None in (point, first, last):
        failures.append("%s: the drive rows are not drawn" % run.name)
        return None
    run.click(point)
    run.xdo("mousemove", *first, "mousedown", "1", "sleep", oc.PACE, "mousemove", first[0], (first[1] + last[1]) // 2,
            "sleep", oc.PACE, "mousemove", *last, "sleep", oc.PACE, "mouseup", "1", "sleep", oc.PACE)
    window = run.dialog(lambda d: marked(d, TASKBAR_LIST, CLICKED_DRIVE) is False and
                        not any(marked(d, REGISTER_LIST, letter) for letter in DRIVES))
    run.screenshot("drive-rows")
    if window is None:
        failures.append("%s: the click and the drag did not unmark the rows" % run.name)
    return window


def listed(window):
    return [text for text, _ in oc.items(window, RECENT_LIST)]


def check_recent_directories(run, other, window, failures):
    rect = oc.control(window, RECENT_LIST)[0]
    if not oc.drop(run, DROPPED, oc.centre(rect), oc.DROP_DIRECTORY):
        failures.append("%s: velwin_rec did not take the drop request" % run.name)
        return None
    window = run.dialog(lambda d: DROPPED.lower() in [t.lower() for t in listed(d)])
    run.screenshot("dropped")
    if window is None:
        failures.append("%s: the dropped directory %s is not listed" % (run.name, DROPPED))
        return None
    point = row_point(window, RECENT_LIST, next(t for t in listed(window) if t.lower() == DROPPED.lower()))
    # A right click and a left click each make the row current and pop up
    # the list's menu (Escape closes it); Space pops it up for the current
    # row.
    for button, name in ((3, "right click"), (1, "click")):
        run.click(point, button)
        if not menu_icons.wait_menus(run.shell, 1):
            run.screenshot("no-popup")
            failures.append("%s: a %s on a recent directory showed no popup" % (run.name, name))
            return None
        run.screenshot(name.replace(" ", "-") + "-popup")
        run.xdo("key", "Escape")
        if menu_icons.wait_no_menus(run.shell):
            failures.append("%s: Escape left the popup open" % run.name)
            return None
    run.xdo("key", "space")
    if not menu_icons.wait_menus(run.shell, 1):
        run.screenshot("no-popup")
        failures.append("%s: Space on a recent directory showed no popup" % run.name)
        return None
    run.screenshot("popup")
    run.xdo("key", "Down", "sleep", oc.PACE, "key", "Return")
    window = run.dialog(lambda d: DROPPED.lower() not in [t.lower() for t in listed(d)])
    if window is None:
        failures.append("%s: the popup's first line did not delete the row" % run.name)
        return None
    if not oc.drop(run, other, oc.centre(rect), oc.DROP_DIRECTORY):
        failures.append("%s: velwin_rec did not take the second drop" % run.name)
        return None
    window = run.dialog(lambda d: other.lower() in [t.lower() for t in listed(d)])
    run.screenshot("other-drive")
    if window is None:
        failures.append("%s: the directory of drive %s is not shown after its drop" % (run.name, other[:2]))
    return window


def drives_run(shell, args, folder, display, texts, failures):
    # The recent directories outlive a run in the prefix: a name of this
    # run's own is new to W:'s list.
    fresh = os.path.join(folder, "Recent %d" % os.getpid())
    os.makedirs(fresh)
    other = oc.windows_path(args, fresh)
    run = oc.Options(shell, args, folder, display, "drives", texts, oc.floating_config(texts))
    run.drop_file = os.path.join(folder, oc.DROP_PATH_FILE)
    if not run.ready(failures):
        return
    words = oc.words_of_config_text(texts, open(run.ini, encoding="latin-1").read())
    window = run.open_from_menu_bar(failures)
    window = window and run.click_tab(window, DRIVE_SETS_PAGE, failures)
    window = window and check_drive_sets(run, texts, window, failures)
    window = window and run.click_tab(window, DIRECTORIES_PAGE, failures)
    window = window and check_recent_directories(run, other, window, failures)
    if window is None:
        return
    run.ok(window)
    if not run.dialog_gone():
        failures.append("%s: OK did not close the dialog" % run.name)
        return
    run.end(failures)
    stored = oc.read_words(texts, run.ini, failures, run.name)
    if stored is None:
        return
    clicked = 1 << (ord(CLICKED_DRIVE) - ord("A"))
    wanted = list(words)
    wanted[4] = words[4] & ~clicked
    wanted[7] = words[7] & ~ALL_DRIVES
    wanted[8] = words[8] | SAVE_RECENT_DIRECTORIES
    if stored != wanted:
        failures.append("%s: the stored words are %s, not %s" % (run.name, stored, wanted))


def main():
    args = winerun.parse_args()
    start.with_main_menu_window()
    host_tools.require("check_options_drives", *oc.TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "options-drives")
    texts = mm.Texts(args.source_dir)
    try:
        oc.require_texts(texts, [oc.GENERAL_SECTION, oc.FLAGS_KEY, oc.TAB_NAMES, SECOND_LIST_ROW])
    except mm.MissingText as missing:
        print("FAIL: check_options_drives: %s" % missing)
        return 1
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        shell.env[oc.DROP_PATH_VARIABLE] = oc.windows_path(args, os.path.join(folder, oc.DROP_PATH_FILE))
        try:
            oc.run_each(shell, lambda: drives_run(shell, args, folder, display, texts, failures), failures)
        finally:
            shell.close()
    return start.report("check_options_drives", failures,
                        "drive rows marked by click and drag, recent directories dropped and deleted, all stored")


if __name__ == "__main__":
    sys.exit(main())
