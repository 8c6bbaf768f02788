#!/usr/bin/env python3
"""The main menu window for real, in velwin_rec.exe (Velwin under names of
its own, recording what it hands on) in the shell-desktop prefix on a
private display, with a small main menu of its own (a folder Tools holding
Show Windows, then Show Root and Show Users). Where things lie on the
screen comes from velwin_rec's map request, which asks the window's own
caption what lies under each point of its rows; xdotool then clicks there.

- cells, docked at the top and always on top: the bar spans the top edge;
  the caption names the cell under the pointer; a command cell runs its
  command (transcript); the folder cell opens the folder and the up cell
  returns (cells and current folder change); New Folder of a cell's entry
  menu, through the icon chooser, adds a cell; Cut of a cell, then Paste
  on the space after the cells, moves it to the end; three files dropped
  on that space (velwin_rec hands the file list to the drop delivery) make
  a folder named after their directory, with a command each; the section
  and the tree written at the session's end hold all that;
- drive buttons: a left click opens the drive (a Show Directory command on
  it), a right click shows the drive popup and the button is raised again
  after it, a held press draws the button sunken (sampled pixels change
  and come back on the release);
- the main icon's system menu ids, posted to the hidden main window: a
  drive entry (29040 + 16 x drive) opens the drive, the first entry of the
  Main Menu definition (0x7440) runs its command;
- the options menu by a right click above the strips: bottom (the bar
  along the bottom edge, over Wine's taskbar); at the next start,
  floating (caption and menu bar, the title read back from the
  system); always on top off; hidden, its question answered No (still
  shown), then Yes (gone); each state is in the section written at exit
  (Python's configparser);
- Exit of the floating form's V.E.L. popup and the close request each end
  velwin_rec after it saved: the next start shows the same folder, first
  cell and options.

Wine's shell desktop draws every program window inside its own X window,
so geometry and titles come from the system inside Wine (GetWindowRect,
GetWindowText), not from xwininfo or xprop. Root screenshots of each step
stay in the build folder (test-scratch/main-menu-window/). A missing tool
or an unworded text fails the check."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_icon_chooser as choosers  # noqa: E402
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_palette as palettes  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import main_menu_check_support as mm  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
ROOT = "\\"
ENTRIES = [mm.folder(ROOT, 0), mm.folder("Tools", 1), mm.show_directory("Show Windows", 2, "C:\\windows"),
           mm.show_directory("Show Root", 1, "C:\\"), mm.show_directory("Show Users", 1, "C:\\users")]
TOOLS_INDEX = 1
TOP_CELLS = [ROOT, "Tools", "Show Root", "Show Users"]
NEW_FOLDER = "Letters"
# The icon chooser's possible classes and its name field's middle below
# the top of its frame (Wine's default caption and the chooser's layout).
CHOOSER_CLASSES = ["VEL_POPUP", "VEL_CHILD"]
CHOOSER_NAME_Y = 56
# The entry menu's lines (from 0) of a command cell and of the space after
# the cells; the options menu's lines.
ENTRY_NEW_FOLDER, ENTRY_CUT, SPACE_PASTE = 1, 2, 2
FLOATING_LINE, BOTTOM_LINE, HIDDEN_LINE, ON_TOP_LINE = 0, 2, 3, 7
# The fixtures drive: its button opens it.
DRIVE = "V"
DRIVE_INDEX = ord(DRIVE) - ord("A")
SHOW_DRIVE = r"command 1 V:.*"
SHOW_ROOT = r"command 1 C:\\\|.*"
ANY_COMMAND = r"command \d+ .*"
DRIVE_MENU_ID = 29040 + 16 * DRIVE_INDEX
FIRST_ENTRY_ID = 0x7440
# A pressed button's bevel changes at least this many pixels of its box.
SUNKEN_PIXELS = 20
# The band of the box sampled above and below the row's middle.
BOX_HALF = 10


def fail(message):
    print(message)
    return 1


def check_docked_top(bar, shown, failures):
    if shown.hidden:
        failures.append("%s: the main menu window does not show" % bar.name)
        return False
    left, top, right, _ = shown.frame
    if top > 0 or left > 0 or right < mm.SCREEN_WIDTH:
        failures.append("%s: the docked bar does not span the top edge: %s" % (bar.name, shown.describe()))
    return True


def wait_caption(bar, wanted, seconds=10):
    """Whether a shown window of the program's child class takes the
    caption in time."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        _, out = bar.shell.probe_output("list", "VEL_CHILD")
        for line in out.splitlines():
            fields = line.split("\t")
            if len(fields) >= 6 and fields[-1] == "1" and fields[0] == wanted:
                return True
        time.sleep(0.3)
    return False


def check_caption(bar, shown, name, failures):
    span = shown.cell(name)
    if span is None:
        failures.append("%s: no cell %s to point at: %s" % (bar.name, name, shown.describe()))
        return
    # From elsewhere, so that the pointer really moves onto the cell.
    bar.xdo("mousemove", span.centre()[0], mm.SCREEN_HEIGHT // 2, "sleep", mm.PACE)
    bar.xdo("mousemove", *span.centre(), "sleep", mm.PACE)
    wanted = name + bar.texts(mm.BLANK_TEXT)
    if not wait_caption(bar, wanted):
        failures.append("%s: with the pointer on %s the caption is not %r" % (bar.name, name, wanted))


def names_are(wanted):
    return lambda shown: not shown.hidden and shown.names() == wanted


def open_folder_and_return(bar, shown, failures):
    span = shown.cell("Tools")
    if span is None:
        failures.append("%s: no Tools cell: %s" % (bar.name, shown.describe()))
        return shown
    bar.click(span.centre())
    inside = bar.wait_map(names_are(["Tools", "Show Windows"]))
    bar.screenshot("folder-open")
    if inside.hidden or inside.names() != ["Tools", "Show Windows"] or inside.folder != TOOLS_INDEX:
        failures.append("%s: the Tools cell opened %s" % (bar.name, inside.describe()))
        return inside
    check_caption(bar, inside, "Show Windows", failures)
    bar.click(inside.cells()[0].centre())
    back = bar.wait_map(names_are(TOP_CELLS))
    bar.screenshot("folder-up")
    if back.names() != TOP_CELLS or back.folder != 0:
        failures.append("%s: the up cell returned to %s" % (bar.name, back.describe()))
    return back


def run_command_cell(bar, shown, failures):
    span = shown.cell("Show Root")
    if span is None:
        failures.append("%s: no Show Root cell" % bar.name)
        return
    if not bar.after(lambda: bar.click(span.centre()), SHOW_ROOT):
        failures.append("%s: the Show Root cell ran no Show Directory command on C:\\: %s" %
                        (bar.name, bar.lines()[-5:]))


def box_pixels(bar, span, what):
    x, y = span.centre()
    width = span.x1 - span.x0 - 1
    return palettes.crop_pixels(bar.screenshot(what), width, 2 * BOX_HALF, span.x0 + 1, y - BOX_HALF)


def changed(a, b):
    return sum(1 for p, q in zip(a, b) if p != q)


def check_drive_button(bar, shown, failures):
    span = shown.drive(DRIVE)
    if span is None:
        failures.append("%s: no button of drive %s: %s" % (bar.name, DRIVE, shown.describe()))
        return
    point = span.centre()
    bar.xdo("mousemove", point[0], point[1] + 40 + BOX_HALF * 4, "sleep", mm.PACE)
    raised = box_pixels(bar, span, "drive-raised")
    if bar.popup(point) is None:
        bar.screenshot("no-drive-popup")
        failures.append("%s: a right click on drive %s showed no popup" % (bar.name, DRIVE))
    else:
        bar.screenshot("drive-popup")
        bar.xdo("key", "Escape")
        if menu_icons.wait_no_menus(bar.shell):
            failures.append("%s: Escape left the drive popup open" % bar.name)
    bar.xdo("mousemove", point[0], point[1] + 40 + BOX_HALF * 4, "sleep", mm.PACE)
    if changed(raised, box_pixels(bar, span, "drive-after-popup")) >= SUNKEN_PIXELS:
        failures.append("%s: the drive button stayed sunken after its popup closed" % bar.name)
    bar.xdo("mousemove", *point, "mousedown", 1, "sleep", mm.PACE)
    sunken = box_pixels(bar, span, "drive-held")
    deadline = time.time() + start.SETTLE_SECONDS
    while changed(raised, sunken) < SUNKEN_PIXELS and time.time() < deadline:
        time.sleep(0.5)
        sunken = box_pixels(bar, span, "drive-held")
    print("drive button: %d pixels changed while held" % changed(raised, sunken))
    if changed(raised, sunken) < SUNKEN_PIXELS:
        failures.append("%s: the held drive button was not drawn sunken (%d pixels changed)" %
                        (bar.name, changed(raised, sunken)))
    bar.xdo("mouseup", 1, "sleep", mm.PACE)
    bar.xdo("mousemove", point[0], point[1] + 40 + BOX_HALF * 4, "sleep", mm.PACE)
    again = box_pixels(bar, span, "drive-released")
    if changed(raised, again) >= SUNKEN_PIXELS:
        failures.append("%s: the drive button stayed sunken after the release" % bar.name)
    # Last, as the directory window it opens may cover a floating bar.
    if not bar.after(lambda: bar.click(point), SHOW_DRIVE):
        failures.append("%s: a left click on drive %s opened nothing: %s" % (bar.name, DRIVE, bar.lines()[-5:]))




def chooser_frame(bar):
    """The shown icon chooser's window rectangle, None when none comes. The
    system's window list answers while the chooser is up; velwin_rec's
    window records do not (no other task runs then)."""
    deadline = time.time() + start.SETTLE_SECONDS
    while time.time() < deadline:
        out = "\n".join(bar.shell.probe_output("list", name)[1] for name in CHOOSER_CLASSES)
        for line in out.splitlines():
            fields = line.split("\t")
            if len(fields) >= 6 and fields[0] == choosers.TITLE and fields[-1] == "1":
                return tuple(int(v) for v in fields[1:5])
        time.sleep(0.3)
    return None


def new_folder(bar, shown, failures):
    span = shown.cell("Show Users")
    if span is None or not bar.choose_line(span.centre(), ENTRY_NEW_FOLDER, "entry-menu", failures):
        return shown
    frame = chooser_frame(bar)
    if frame is None:
        bar.screenshot("no-chooser")
        failures.append("%s: New Folder opened no icon chooser" % bar.name)
        return bar.map()
    left, top, right, _ = frame
    bar.click(((left + right) // 2, top + CHOOSER_NAME_Y))
    bar.xdo("key", "End", "shift+Home", "BackSpace", "type", "--delay", "20", NEW_FOLDER)
    bar.screenshot("chooser")
    # OK is the chooser's default button.
    bar.xdo("key", "Return", "sleep", mm.PACE)
    shown = bar.wait_map(lambda m: not m.hidden and NEW_FOLDER in m.names())
    bar.screenshot("new-folder")
    if NEW_FOLDER not in shown.names():
        failures.append("%s: New Folder added no cell %s: %s" % (bar.name, NEW_FOLDER, shown.describe()))
    return shown


def cut_and_paste(bar, shown, failures):
    span = shown.cell("Show Root")
    if span is None or not bar.choose_line(span.centre(), ENTRY_CUT, "cut", failures):
        return shown
    cut = bar.wait_map(lambda m: not m.hidden and "Show Root" not in m.names())
    if "Show Root" in cut.names():
        failures.append("%s: Cut left the cell: %s" % (bar.name, cut.describe()))
        return cut
    space = cut.after_cells()
    if space is None or not bar.choose_line(space, SPACE_PASTE, "paste", failures):
        return cut
    pasted = bar.wait_map(lambda m: not m.hidden and m.names()[-1:] == ["Show Root"])
    bar.screenshot("pasted")
    if pasted.names()[-1:] != ["Show Root"]:
        failures.append("%s: Paste after the cells gave %s" % (bar.name, pasted.describe()))
    return pasted


def drop_three_files(bar, shown, failures):
    space = shown.after_cells()
    if space is None:
        failures.append("%s: no cells to drop after" % bar.name)
        return shown
    before = len(bar.lines())
    bar.post(mm.DROP_MESSAGE, space[1] * 65536 + space[0], mm.DROP_THREE_FILES)
    dropped = bar.wait_map(lambda m: not m.hidden and mm.DROPPED_DIRECTORY in m.names())
    bar.screenshot("dropped-files")
    if dropped.names()[-1:] != [mm.DROPPED_DIRECTORY]:
        failures.append("%s: three dropped files gave %s, not a last cell %s" %
                        (bar.name, dropped.describe(), mm.DROPPED_DIRECTORY))
    made = sorted(line.split(" ", 2)[2] for line in bar.lines()[before:] if line.startswith("main-menu-file "))
    wanted = ["C:\\%s\\%s" % (mm.DROPPED_DIRECTORY, name) for name in mm.DROPPED_FILES]
    if made != wanted:
        failures.append("%s: commands were asked for %s, not %s" % (bar.name, made, wanted))
    return dropped


def system_menu_ids(bar, failures):
    main = (start.REC_CLASS, start.REC_TITLE)
    if not bar.after(lambda: bar.post(mm.WM_SYSCOMMAND, 0, DRIVE_MENU_ID, main), SHOW_DRIVE):
        failures.append("%s: the system menu's drive entry %d opened nothing" % (bar.name, DRIVE_MENU_ID))
    if not bar.after(lambda: bar.post(mm.WM_SYSCOMMAND, 0, FIRST_ENTRY_ID, main), ANY_COMMAND):
        failures.append("%s: the system menu's entry %#x ran no command" % (bar.name, FIRST_ENTRY_ID))


def cells_run(shell, args, folder, display, texts, failures):
    bar = mm.Bar(shell, args, folder, display, "cells", texts,
                 mm.make_config(texts, mm.DOCKED_TOP | mm.ALWAYS_ON_TOP, ENTRIES))
    if not bar.ready(failures):
        return
    shown = bar.wait_map(names_are(TOP_CELLS))
    bar.screenshot("start")
    if not check_docked_top(bar, shown, failures):
        return
    if shown.names() != TOP_CELLS:
        failures.append("%s: the cells are %s, not %s" % (bar.name, shown.names(), TOP_CELLS))
    check_caption(bar, shown, "Show Root", failures)
    run_command_cell(bar, shown, failures)
    shown = open_folder_and_return(bar, shown, failures)
    shown = new_folder(bar, shown, failures)
    shown = cut_and_paste(bar, shown, failures)
    shown = drop_three_files(bar, shown, failures)
    names = shown.names()
    # The steps that open directory windows come last.
    check_drive_button(bar, shown, failures)
    system_menu_ids(bar, failures)
    bar.end(failures)
    state = mm.saved_state(texts, bar.ini)
    if state is None or state[0] != mm.DOCKED_TOP | mm.ALWAYS_ON_TOP:
        failures.append("%s: the section written at exit holds %s" % (bar.name, state))
    tree = mm.saved_tree(texts, bar.ini) or []
    top = [name for depth, name in tree if depth == 1]
    if top != names[1:]:
        failures.append("%s: the tree written at exit holds the first level %s, not the cells %s" %
                        (bar.name, top, names[1:]))
    if (1, mm.DROPPED_DIRECTORY) not in tree:
        failures.append("%s: the written tree holds no folder %s: %s" % (bar.name, mm.DROPPED_DIRECTORY, tree))
        return
    inside = tree[tree.index((1, mm.DROPPED_DIRECTORY)) + 1:]
    inside = inside[:next((i for i, (depth, _) in enumerate(inside) if depth <= 1), len(inside))]
    if len(inside) != len(mm.DROPPED_FILES) or any(depth != 2 for depth, _ in inside):
        failures.append("%s: the written folder %s holds %s, not a command a dropped file" %
                        (bar.name, mm.DROPPED_DIRECTORY, inside))


def choose_option(bar, shown, line, what, failures):
    if shown.hidden:
        failures.append("%s: no window to open the options menu on" % bar.name)
        return False
    return bar.choose_line(shown.empty_point(), line, what, failures)


def bottom_run(shell, args, folder, display, texts, failures):
    bar = mm.Bar(shell, args, folder, display, "bottom", texts,
                 mm.make_config(texts, mm.DOCKED_TOP | mm.ALWAYS_ON_TOP, ENTRIES))
    if not bar.ready(failures):
        return None
    shown = bar.wait_map(lambda m: not m.hidden)
    if not check_docked_top(bar, shown, failures):
        return None
    choose_option(bar, shown, BOTTOM_LINE, "options-bottom", failures)
    shown = bar.wait_map(lambda m: not m.hidden and m.frame[3] >= mm.SCREEN_HEIGHT)
    bar.screenshot("bottom")
    check_bottom(bar, shown, failures)
    bar.end(failures)
    state = mm.saved_state(texts, bar.ini)
    if state is None or state[0] != mm.DOCKED_BOTTOM | mm.ALWAYS_ON_TOP:
        failures.append("%s: after Bottom the section holds %s" % (bar.name, state))
    return bar.saved_text()


def check_bottom(bar, shown, failures):
    # The docked form's frame lies just outside the screen's edges.
    if shown.hidden or shown.frame[3] < mm.SCREEN_HEIGHT or shown.client[3] > mm.SCREEN_HEIGHT + 1 or \
            shown.frame[1] < mm.SCREEN_HEIGHT // 2 or shown.frame[0] > 0 or shown.frame[2] < mm.SCREEN_WIDTH:
        failures.append("%s: the bar is not along the bottom edge: %s" % (bar.name, shown.describe()))


def floating_run(shell, args, folder, display, texts, saved, failures):
    bar = mm.Bar(shell, args, folder, display, "floating", texts, lambda _: saved)
    if not bar.ready(failures):
        return
    shown = bar.wait_map(lambda m: not m.hidden)
    bar.screenshot("bottom-again")
    choose_option(bar, shown, FLOATING_LINE, "options-floating", failures)
    shown = bar.wait_map(lambda m: not m.hidden and m.form == mm.FORM_WITH_MENU_BAR)
    bar.screenshot("floating")
    if shown.hidden or shown.form != mm.FORM_WITH_MENU_BAR or shown.options & mm.PLACEMENT != mm.FLOATING:
        failures.append("%s: Floating gave %s" % (bar.name, shown.describe()))
        return
    # A caption and a menu bar lie between the frame's top and the client.
    if shown.client[1] - shown.frame[1] < 30:
        failures.append("%s: the floating form has no caption and menu bar: %s" % (bar.name, shown.describe()))
    bar.xdo("mousemove", 5, mm.SCREEN_HEIGHT // 2, "sleep", mm.PACE)
    if not wait_caption(bar, texts(mm.TITLE_TEXT)):
        failures.append("%s: the floating form's title is not %r" % (bar.name, texts(mm.TITLE_TEXT)))
    choose_option(bar, shown, ON_TOP_LINE, "options-on-top", failures)
    shown = bar.wait_map(lambda m: not m.hidden and not m.options & mm.ALWAYS_ON_TOP)
    if shown.hidden or shown.options & mm.ALWAYS_ON_TOP:
        failures.append("%s: Always On Top left %s" % (bar.name, shown.describe()))
    for answer in ("No", "Yes"):
        choose_option(bar, bar.map(), HIDDEN_LINE, "options-hidden", failures)
        box = bar.box_with(texts(mm.HIDE_QUESTION).split("\n")[0], seconds=20)
        bar.screenshot("hide-question")
        if box is None:
            failures.append("%s: Hidden asked no question (text %d)" % (bar.name, mm.HIDE_QUESTION))
            return
        if not bar.press_button(box, answer):
            failures.append("%s: the question has no button %s" % (bar.name, answer))
            return
        time.sleep(mm.PACE)
        shown = bar.wait_map(lambda m: m.hidden == (answer == "Yes"))
        bar.screenshot("hidden-" + answer.lower())
        if shown.hidden != (answer == "Yes"):
            failures.append("%s: answered %s, the window %s" %
                            (bar.name, answer, "shows" if not shown.hidden else "is gone"))
    bar.end(failures)
    state = mm.saved_state(texts, bar.ini)
    if state is None or state[0] & (mm.PLACEMENT | mm.ALWAYS_ON_TOP):
        failures.append("%s: hidden and not on top, the section holds %s" % (bar.name, state))


def options_runs(shell, args, folder, display, texts, failures):
    saved = bottom_run(shell, args, folder, display, texts, failures)
    if saved:
        floating_run(shell, args, folder, display, texts, saved, failures)


def exit_runs(shell, args, folder, display, texts, failures):
    """Exit of the V.E.L. popup, then the close request at the next start."""
    bar = mm.Bar(shell, args, folder, display, "exit", texts, mm.make_config(texts, mm.FLOATING, ENTRIES))
    if not bar.ready(failures):
        return
    shown = bar.wait_map(lambda m: not m.hidden)
    tools = shown.cell("Tools")
    if tools is None:
        failures.append("%s: no Tools cell: %s" % (bar.name, shown.describe()))
        return
    bar.click(tools.centre())
    shown = bar.wait_map(lambda m: not m.hidden and m.folder == TOOLS_INDEX)
    # The first popup of the menu bar, just above the client area.
    left, top = shown.client[0], shown.client[1]
    if bar.popup((left + 20, top - 8), 1) is None:
        bar.screenshot("no-vel-popup")
        failures.append("%s: the menu bar's V.E.L. popup did not open" % bar.name)
        return
    bar.screenshot("vel-popup")
    # Exit is the popup's last line; its items are drawn by the program, so
    # the keys that reach it are the arrows.
    bar.xdo("key", "Up", "sleep", mm.PACE, "key", "Return")
    if start.wait_exit(bar.tray.process) is None:
        failures.append("%s: Exit of the V.E.L. popup did not end velwin_rec" % bar.name)
        return
    state = mm.saved_state(texts, bar.ini)
    if state is None or state[:2] != (mm.FLOATING, TOOLS_INDEX):
        failures.append("%s: Exit saved %s, not the options %#x and folder %d" %
                        (bar.name, state, mm.FLOATING, TOOLS_INDEX))
    saved = bar.saved_text()
    again = mm.Bar(shell, args, folder, display, "again", texts, lambda _: saved)
    if not again.ready(failures):
        return
    shown = again.wait_map(lambda m: not m.hidden and m.folder == TOOLS_INDEX)
    again.screenshot("again")
    if shown.hidden or shown.folder != TOOLS_INDEX or shown.options != mm.FLOATING or \
            (state and shown.first != state[2]) or shown.names() != ["Tools", "Show Windows"]:
        failures.append("%s: the next start shows %s, not the saved folder, first cell and options %s" %
                        (again.name, shown.describe(), state))
    os.utime(again.ini, (0, 0))
    again.xdo("mousemove", 5, mm.SCREEN_HEIGHT // 2, "sleep", mm.PACE)
    wait_caption(again, texts(mm.TITLE_TEXT))
    again.post(mm.WM_CLOSE, target=("VEL_CHILD", texts(mm.TITLE_TEXT)))
    if start.wait_exit(again.tray.process) is None:
        failures.append("%s: closing the window did not end velwin_rec" % again.name)
        return
    if os.stat(again.ini).st_mtime == 0 or mm.saved_state(texts, again.ini) != state:
        failures.append("%s: the close request saved %s, not %s" % (again.name, mm.saved_state(texts, again.ini),
                                                                   state))


def main():
    args = winerun.parse_args()
    start.with_main_menu_window()
    absent = host_tools.missing(TOOLS)
    if absent:
        return fail("check_main_menu_window: tools not installed: %s" % " ".join(absent))
    folder = winerun.scratch_dir(args.build_dir, "main-menu-window")
    failures = []
    try:
        texts = mm.Texts(args.source_dir)
        for ident in (mm.TREE_SECTION, mm.STATE_SECTION, mm.OPTIONS_KEY, mm.FOLDER_KEY, mm.FIRST_CELL_KEY,
                      mm.TITLE_TEXT, mm.HIDE_QUESTION):
            texts(ident)
    except mm.MissingText as missing:
        return fail("check_main_menu_window: %s" % missing)
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            for run in (cells_run, options_runs, exit_runs):
                try:
                    run(shell, args, folder, display, texts, failures)
                except mm.RunBroken as broken:
                    failures.append(str(broken))
                # Whatever a failed step left running ends here, so that the
                # next run's velwin_rec is the first instance again.
                shell.end_session()
                subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=shell.env, check=False)
                subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=shell.env, check=False)
        finally:
            shell.close()
    return start.report("check_main_menu_window", failures,
                        "the main menu window's cells, drive buttons, options and exit work for real")


if __name__ == "__main__":
    sys.exit(main())
