#!/usr/bin/env python3
"""The options dialog's program and appearance pages for real, in
velwin_rec.exe in the shell-desktop prefix on a private display, with the
real main menu window floating; xdotool clicks and types where velwin_rec's
window records place the controls.

- start entry: the program page's start box checked and OK write the
  machine-wide start value (`reg query`: the program's directory and
  Velwin.exe); unchecked and OK delete it.
- configuration path: a path that names no file typed and OK set the
  per-user value (`reg query`) and ask nothing; the end of the session
  writes the settings there and leaves the old file alone; the next start
  runs with that file (the page shows it). There an existing file with
  other settings, dropped on the path field (velwin_rec hands it to the
  drop delivery), and OK ask whether to restart; Yes ends
  the run without writing that file (its sha256 stays) and the restarted
  program runs with its settings (its margin shows on the windows page).
- colours: a mask dialog with two marked rows is moved aside; the first
  colour button opens Wine's colour dialog fully open; a basic colour and
  OK paint the sunken square and the mask dialog's marked rows in it
  (sampled pixels); Cancel of the options dialog gives the old colour back
  to the rows.
- fonts: a font chosen in the font dialog unchecks the standard-fonts box;
  OK asks for the restart (answered No) and the stored word 0 has lost its
  standard-fonts bit.

The registry values the check sets are deleted at its end. Root
screenshots of each step stay in the build folder
(test-scratch/options-program/)."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_velwin_masks as masks  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import main_menu_check_support as mm  # noqa: E402
import options_check_support as oc  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

PROGRAM_PAGE, WINDOWS_PAGE, APPEARANCE_PAGE = 2, 3, 6
START_BOX, PATH_FIELD, MARGIN_FIELD = "61", "71", "84"
FIRST_COLOUR_BUTTON, WINDOW_FONT_BUTTON, STANDARD_FONTS_BOX = "141", "145", "147"
PROGRAM_FILE = "\\Velwin.exe"
STANDARD_FONTS = 1 << 19
EXISTING_MARGIN = 21
# Wine's common dialogs: their class and titles; the colour dialog fully
# open is more than twice as wide as its basic half (measured: 456 pixels
# against about 230).
DIALOG_CLASS, COLOUR_TITLE, FONT_TITLE = "#32770", "Color", "Font"
EXPANDED_WIDTH = 400
# Colour 0 of make run's configuration (the marked rows' background) and
# the basic colour chosen.
OLD_COLOUR, NEW_COLOUR = (166, 202, 240), (255, 0, 0)
# How far right of its button a colour's square may lie.
SQUARE_REACH = 120
MARKED_MASKS = ["*.ASM", "*.BAT"]
# Where the mask dialog's corner is dragged: its marked rows stay on the
# screen, clear of the options dialog.
ASIDE = (690, 520)
MASKS_TITLE, MASKS_CLASS, MASKS_MESSAGE, SEVERAL_MASKS = "File Masks", "VEL_MASKS_rec", "0x8001", "1"


def common_dialog(shell, title, seconds=start.SETTLE_SECONDS):
    """The rectangle of a shown common dialog of that title, None when none
    comes in time."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        _, out = shell.probe_output("list", DIALOG_CLASS)
        for line in out.splitlines():
            fields = line.split("\t")
            if len(fields) >= 6 and fields[0] == title and fields[-1] == "1":
                return tuple(int(v) for v in fields[1:5])
        time.sleep(0.3)
    return None


def common_dialog_gone(shell, title, seconds=start.SETTLE_SECONDS):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if common_dialog(shell, title, 0) is None:
            return True
        time.sleep(0.3)
    return False


# --- start entry and configuration path -----------------------------------

def program_page(run, failures, how):
    window = run.open_from_menu_bar(failures) if how == "menu bar" else run.open_by_system_menu(failures)
    return window and run.click_tab(window, PROGRAM_PAGE, failures)


def set_start_box(run, failures, wanted, how):
    window = program_page(run, failures, how)
    if window is None:
        return None
    if oc.checked(window, START_BOX) == wanted:
        failures.append("%s: the start box shows %s before it was clicked" % (run.name, wanted))
        return None
    run.click_box(window, START_BOX)
    window = run.dialog(lambda d: oc.checked(d, START_BOX) == wanted)
    if window is None:
        failures.append("%s: a click did not toggle the start box" % run.name)
    return window


def check_start_entry(run, home, failures):
    window = set_start_box(run, failures, True, "menu bar")
    if window is None:
        return False
    run.ok(window)
    run.dialog_gone()
    data = oc.reg_query(run.shell, oc.RUN_KEY, oc.RUN_VALUE)
    wanted = oc.windows_path(run.args, home) + PROGRAM_FILE
    if data is None or data.lower() != wanted.lower():
        failures.append("%s: the machine-wide start value is %r, not %r" % (run.name, data, wanted))
        return False
    return True


def check_new_path(shell, args, folder, display, texts, failures):
    """The start entry on and off, then a new configuration path."""
    new_path = os.path.join(folder, "New Settings.ini")
    run = oc.Options(shell, args, folder, display, "program", texts, oc.floating_config(texts))
    if not run.ready(failures):
        return None
    home = os.path.dirname(run.ini)
    if not check_start_entry(run, home, failures):
        return None
    window = set_start_box(run, failures, False, "system")
    if window is None:
        return None
    run.type_into(window, PATH_FIELD, oc.windows_path(args, new_path))
    window = run.dialog(lambda d: oc.control(d, PATH_FIELD)[2] == oc.windows_path(args, new_path))
    run.screenshot("new-path")
    if window is None:
        failures.append("%s: the typed path does not show in field %s" % (run.name, PATH_FIELD))
        return None
    run.ok(window)
    if not run.dialog_gone(seconds=10):
        run.screenshot("new-path-stays")
        failures.append("%s: OK with a new configuration path did not close the dialog at once" % run.name)
        return None
    if oc.reg_query(shell, oc.RUN_KEY, oc.RUN_VALUE) is not None:
        failures.append("%s: the start box unchecked left the machine-wide start value" % run.name)
    stored = oc.reg_query(shell, oc.USER_KEY, oc.CONFIG_VALUE)
    if stored is None or stored.lower() != oc.windows_path(args, new_path).lower():
        failures.append("%s: the per-user configuration value is %r" % (run.name, stored))
    os.utime(run.ini, (0, 0))
    run.end(failures)
    if os.stat(run.ini).st_mtime != 0:
        failures.append("%s: the old configuration was written after the path changed" % run.name)
    if not os.path.exists(new_path) or oc.read_words(texts, new_path, failures, run.name) is None:
        failures.append("%s: the end of the session wrote no settings to the new path" % run.name)
        return None
    return new_path


def ready_count(run):
    return sum(1 for line in run.lines() if line == "ready" or line.startswith("ready "))


def check_existing_path(shell, args, folder, display, texts, new_path, failures):
    """The next start runs with the new file; an existing file chosen there
    keeps its hash and the restart loads it."""
    existing = os.path.join(folder, "Existing Settings.ini")
    edit = oc.floating_config(texts)
    with open(new_path, encoding="latin-1", newline="") as f:
        words = oc.words_of_config_text(texts, f.read())
    words[9] = EXISTING_MARGIN
    with open(existing, "w", encoding="latin-1", newline="") as f:
        f.write(oc.with_words(texts, words)(edit(start.run_config_without_saved_windows(args.source_dir))))
    digest = oc.sha256(existing)
    run = oc.Options(shell, args, folder, display, "next", texts, oc.floating_config(texts))
    run.drop_file = os.path.join(folder, oc.DROP_PATH_FILE)
    if not run.ready(failures):
        return
    window = program_page(run, failures, "menu bar")
    if window is None:
        return
    if oc.control(window, PATH_FIELD)[2].lower() != oc.windows_path(args, new_path).lower():
        failures.append("%s: the next start runs with %r, not the new file" %
                        (run.name, oc.control(window, PATH_FIELD)[2]))
    # The existing file is handed in as a file dropped on the path field.
    if not oc.drop(run, oc.windows_path(args, existing), oc.centre(oc.control(window, PATH_FIELD)[0]), oc.DROP_FILE):
        failures.append("%s: velwin_rec did not take the drop request" % run.name)
        return
    window = run.dialog(lambda d: oc.control(d, PATH_FIELD)[2].lower() == oc.windows_path(args, existing).lower())
    run.screenshot("existing-dropped")
    if window is None:
        failures.append("%s: the file dropped on field %s does not show there" % (run.name, PATH_FIELD))
        return
    readies = ready_count(run)
    run.ok(window)
    if not run.answer(texts(oc.EXISTING_CONFIG_QUESTION), texts(oc.YES), failures, "existing-file"):
        return
    if start.wait_exit(run.process) is None:
        failures.append("%s: Yes to the restart did not end the run" % run.name)
        return
    if oc.sha256(existing) != digest:
        failures.append("%s: the run that chose the existing file wrote it" % run.name)
    deadline = time.time() + start.SETTLE_SECONDS
    while ready_count(run) == readies and time.time() < deadline:
        time.sleep(0.2)
    if ready_count(run) == readies:
        failures.append("%s: the program did not come back after the restart" % run.name)
        return
    window = run.open_by_system_menu(failures)
    window = window and run.click_tab(window, WINDOWS_PAGE, failures)
    if window is not None and oc.control(window, MARGIN_FIELD)[2] != str(EXISTING_MARGIN):
        failures.append("%s: after the restart the margin is %r, not the existing file's %d" %
                        (run.name, oc.control(window, MARGIN_FIELD)[2], EXISTING_MARGIN))
    if window is not None:
        run.cancel(window)
    shell.end_session()
    if shell.probe("gone", start.REC_CLASS, start.REC_TITLE, str(start.SETTLE_SECONDS)) != 0:
        failures.append("%s: the restarted program did not end with the session" % run.name)


def clear_registry(shell):
    """The values the check sets: a configuration path left behind would
    send every later velwin_rec of the prefix to another file."""
    oc.reg_delete(shell, oc.USER_KEY, oc.CONFIG_VALUE)
    oc.reg_delete(shell, oc.RUN_KEY, oc.RUN_VALUE)


def paths_run(shell, args, folder, display, texts, failures):
    clear_registry(shell)
    try:
        new_path = oc.run_each(shell, lambda: check_new_path(shell, args, folder, display, texts, failures),
                               failures)
        if new_path:
            oc.run_each(shell, lambda: check_existing_path(shell, args, folder, display, texts, new_path,
                                                           failures), failures)
    finally:
        clear_registry(shell)


# --- colours and fonts ------------------------------------------------------

def mask_dialog_aside(run, failures):
    """A mask dialog with two marked rows, moved aside;
    the screen point of a marked row, away from its text."""
    run.shell.probe("post", MASKS_CLASS, MASKS_CLASS, MASKS_MESSAGE, "0", SEVERAL_MASKS)
    deadline = time.time() + start.SETTLE_SECONDS
    dialog = None
    while dialog is None and time.time() < deadline:
        found = [w for w in run.windows() if w.get("title") == [MASKS_TITLE]]
        if found and all(masks.row_point(found[0], mask) for mask in MARKED_MASKS):
            dialog = found[0]
    if dialog is None:
        failures.append("%s: no mask dialog came to show the marked rows" % run.name)
        return None
    for mask in MARKED_MASKS:
        run.click(masks.row_point(dialog, mask))
    left, top = (int(v) for v in dialog["rect"][:2])
    # Dragged by its caption towards the lower right corner, below and
    # beside where the options dialog shows.
    run.xdo("mousemove", left + 60, top + 10, "mousedown", "1", "sleep", oc.PACE, "mousemove", 700, 450, "sleep",
            oc.PACE, "mousemove", ASIDE[0] + 60, ASIDE[1] + 10, "sleep", oc.PACE, "mouseup", "1", "sleep", oc.PACE)
    deadline = time.time() + start.SETTLE_SECONDS
    while time.time() < deadline:
        found = [w for w in run.windows() if w.get("title") == [MASKS_TITLE]]
        if found and int(found[0]["rect"][0]) > left and masks.marked(found[0]) == MARKED_MASKS:
            x, y = masks.row_point(found[0], MARKED_MASKS[0])
            return x + 60, y
        time.sleep(0.3)
    failures.append("%s: the mask dialog did not move aside with its rows marked" % run.name)
    return None


def wait_pixels(run, points, wanted, what):
    """Screenshots until every point shows the wanted colour (the last
    colours when the time is up)."""
    deadline = time.time() + start.SETTLE_SECONDS
    while True:
        shot = run.screenshot(what)
        got = [oc.pixel(shot, p) for p in points]
        if all(g == wanted for g in got) or time.time() > deadline:
            return got
        time.sleep(0.5)


def find_square(run, window, colour):
    """The middle of the colour square right of the first colour button:
    the first pixel of the colour on the button's middle row."""
    rect = oc.control(window, FIRST_COLOUR_BUTTON)[0]
    y = (rect[1] + rect[3]) // 2
    shot = run.screenshot("appearance-page")
    picture = oc.Picture(shot, rect[2] + 1, y, rect[2] + 1 + SQUARE_REACH, y + 1)
    for x in range(SQUARE_REACH):
        if picture.at(x, 0) == colour:
            return rect[2] + 1 + x + 3, y
    return None


def choose_basic_colour(run, failures):
    """Clicks the first colour button, then a basic colour of Wine's colour
    dialog, and OK."""
    box = common_dialog(run.shell, COLOUR_TITLE)
    shot = run.screenshot("colour-dialog")
    if box is None:
        failures.append("%s: the colour button opened no colour dialog" % run.name)
        return False
    if box[2] - box[0] < EXPANDED_WIDTH:
        failures.append("%s: the colour dialog is not fully open: %s" % (run.name, box))
    # The basic colours lie in the left part of the dialog.
    picture = oc.Picture(shot, box[0], box[1], (box[0] + box[2]) // 2, box[3])
    cells = [point for point, colour in picture.pixels.items() if colour == NEW_COLOUR]
    if not cells:
        failures.append("%s: the colour dialog shows no basic colour %s" % (run.name, NEW_COLOUR))
        return False
    x = sum(p[0] for p in cells) // len(cells)
    y = sum(p[1] for p in cells) // len(cells)
    run.click((box[0] + x, box[1] + y))
    run.xdo("key", "Return")
    if not common_dialog_gone(run.shell, COLOUR_TITLE):
        failures.append("%s: OK did not close the colour dialog" % run.name)
        return False
    return True


def colours_run(shell, args, folder, display, texts, failures):
    run = oc.Options(shell, args, folder, display, "colours", texts, oc.floating_config(texts))
    if not run.ready(failures):
        return
    row = mask_dialog_aside(run, failures)
    if row is None:
        return
    # A new window shows centred on the pointer (kept on the screen): the
    # options dialog goes to the top left corner, clear of the mask dialog.
    run.xdo("mousemove", 0, 0)
    window = run.open_by_system_menu(failures)
    window = window and run.click_tab(window, APPEARANCE_PAGE, failures)
    if window is None:
        return
    square = find_square(run, window, OLD_COLOUR)
    if square is None:
        failures.append("%s: no square of colour %s beside button %s" % (run.name, OLD_COLOUR, FIRST_COLOUR_BUTTON))
        return
    if oc.pixel(run.screenshot("rows-before"), row) != OLD_COLOUR:
        failures.append("%s: the marked row is not drawn in colour %s before the change" % (run.name, OLD_COLOUR))
        return
    run.click_control(window, FIRST_COLOUR_BUTTON)
    if not choose_basic_colour(run, failures):
        return
    got = wait_pixels(run, [square, row], NEW_COLOUR, "colour-chosen")
    if got != [NEW_COLOUR, NEW_COLOUR]:
        failures.append("%s: after the colour dialog the square and the marked row show %s, not %s" %
                        (run.name, got, NEW_COLOUR))
    window = run.dialog()
    if window is None:
        failures.append("%s: the options dialog went with the colour dialog" % run.name)
        return
    run.cancel(window)
    run.dialog_gone()
    got = wait_pixels(run, [row], OLD_COLOUR, "colour-cancelled")
    if got != [OLD_COLOUR]:
        failures.append("%s: after Cancel the marked row shows %s, not the old %s" % (run.name, got, OLD_COLOUR))
    if close_mask_dialog(run, failures):
        check_font(run, texts, failures)


def close_mask_dialog(run, failures):
    """The mask dialog cancelled: its task ends before the session does."""
    before = len(run.lines())
    # Its buttons lie below the screen's edge: the close request cancels.
    run.shell.probe("post", oc.PROGRAM_WINDOW_CLASS, MASKS_TITLE, oc.WM_CLOSE, "0")
    if run.wait_line(before, "masks-cancelled .*") is None:
        failures.append("%s: the mask dialog did not close on Cancel" % run.name)
        return False
    return True


def check_font(run, texts, failures):
    words = oc.words_of_config_text(texts, open(run.ini, encoding="latin-1").read())
    window = run.open_by_system_menu(failures)
    window = window and run.click_tab(window, APPEARANCE_PAGE, failures)
    if window is None:
        return
    if not oc.checked(window, STANDARD_FONTS_BOX):
        failures.append("%s: the standard-fonts box is not checked at first" % run.name)
    run.click_control(window, WINDOW_FONT_BUTTON)
    if common_dialog(run.shell, FONT_TITLE) is None:
        run.screenshot("no-font-dialog")
        failures.append("%s: the window font button opened no font dialog" % run.name)
        return
    # The font list has the focus: the next face, then OK.
    run.xdo("key", "Down", "sleep", oc.PACE, "key", "Return")
    if not common_dialog_gone(run.shell, FONT_TITLE):
        failures.append("%s: the font dialog did not close on Return" % run.name)
        return
    window = run.dialog(lambda d: not oc.checked(d, STANDARD_FONTS_BOX))
    run.screenshot("font-chosen")
    if window is None:
        failures.append("%s: a font chosen left the standard-fonts box checked" % run.name)
        return
    run.ok(window)
    if not run.answer(texts(oc.RESTART_QUESTION), texts(oc.NO), failures, "restart"):
        return
    run.dialog_gone()
    run.end(failures)
    stored = oc.read_words(texts, run.ini, failures, run.name)
    if stored is not None and stored[0] != oc.signed(words[0] & ~STANDARD_FONTS):
        failures.append("%s: word 0 is stored as %#x, not %#x without the standard-fonts bit" %
                        (run.name, stored[0] & 0xFFFFFFFF, words[0] & ~STANDARD_FONTS))


def main():
    args = winerun.parse_args()
    start.with_main_menu_window()
    host_tools.require("check_options_program", *oc.TOOLS)
    folder = winerun.scratch_dir(args.build_dir, "options-program")
    texts = mm.Texts(args.source_dir)
    try:
        oc.require_texts(texts, [oc.GENERAL_SECTION, oc.FLAGS_KEY, oc.TAB_NAMES, oc.EXISTING_CONFIG_QUESTION,
                                 oc.RESTART_QUESTION, oc.YES, oc.NO])
    except mm.MissingText as missing:
        print("FAIL: check_options_program: %s" % missing)
        return 1
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        shell.env[oc.DROP_PATH_VARIABLE] = oc.windows_path(args, os.path.join(folder, oc.DROP_PATH_FILE))
        try:
            paths_run(shell, args, folder, display, texts, failures)
            oc.run_each(shell, lambda: colours_run(shell, args, folder, display, texts, failures), failures)
        finally:
            shell.close()
    return start.report("check_options_program", failures,
                        "the start entry, the configuration paths, the colours and the fonts reach the program")


if __name__ == "__main__":
    sys.exit(main())
