#!/usr/bin/env python3
"""Drops onto Velwin's taskbar icons, and drags out of them, with real
processes in a private copy of the shell-desktop prefix: velwin_rec.exe
(Velwin recording the Commands it runs) with its icons in Wine's taskbar
and its drop target registered there, and the drag helper (another
program's drag source and drop target), driven by xdotool:

- files dragged onto a drive icon give a copy to that drive (a Copy
  Command: the paths joined, the list's mode, the drive as its target);
- a directory dropped on the icon of the drives without icons asks for the
  drive in a menu, chosen with the mouse, and is copied there;
- files dropped on a Taskbar menu entry's icon point its Command at them;
- held over the other desktop's icon the drag switches the desktop: the
  helper's windows hide and the desktop icons change;
- a drop on a desktop icon or on the main icon shows the explanation box;
- a drop beside the icons does nothing;
- a right press held on a drive icon longer than the double-click time
  drags the drive's root into the helper's window; a short right click
  gives the drive's popup and no drag.

Root screenshots of each step stay in the build folder
(test-scratch/drop-taskbar/)."""

import re
import subprocess
import sys

import dragdrop_session as ds

CHECK = "check_drop_taskbar"
DRIVE_C = 4
FIRST_DESKTOP, OTHER_DESKTOP, MAIN, OTHER_DRIVES, FIRST_ENTRY = 52, 53, 56, 57, 58
COPY_KIND = 3
DIRECTORY_MODE, LIST_MODE = -1, -4
LIST_SEPARATOR = "|"
COPY_EFFECT = 1
# The taskbar's drive set (settings word 4) without V: and with the icon of
# the drives left out.
TASKBAR_DRIVES_WITHOUT_V = (0x3FFFFFF & ~(1 << (ord("v") - ord("a")))) | (1 << 26)
ERROR_BOX_CLASS = "VEL_ERRORBOX"
WM_CLOSE = "0x10"
# The desktop icons' pictures (a corner away from the digit).
CURRENT_DESKTOP_RGB, OTHER_DESKTOP_RGB = (0, 0, 255), (192, 192, 192)
HELPER_SOURCE_RGB = (0, 0, 200)
# Held this many double-click times, a right press on a drive icon drags.
HOLD_SECONDS = 1.5
MENU_BORDER, MENU_ITEM = 3, 18


def without_v_icon(config):
    return re.sub(r"^(Flags=(?:\s*-?\d+){4}\s+)\d+", lambda m: m.group(1) + str(TASKBAR_DRIVES_WITHOUT_V), config,
                  count=1, flags=re.M)


def copy_line(paths, mode, drive):
    return r"command %d %s\|%d\|%s\|.*" % (COPY_KIND, re.escape(LIST_SEPARATOR.join(paths)), mode, drive)


def probe(session, *arguments):
    """app_window_probe's exit code and output in the check's prefix."""
    return session.shell.probe_output(*arguments)


def error_boxes(session):
    code, out = probe(session, "list", ERROR_BOX_CLASS)
    return [line.split("\t") for line in out.splitlines() if line.endswith("\t1")]


def drop_files_on(session, velwin, icon, paths, name):
    """Drags the files from a new helper onto an icon; the transcript lines
    from before the drag, and the drag's end."""
    helper = session.helper(["files:" + "|".join(paths)], name=name)
    before = len(velwin.lines())
    taken, ended = session.helper_drag(helper, velwin.cells[icon])
    print(name, "->", taken, ended)
    return helper, before, ended


def check_copy_to_drive(session, velwin, failures):
    paths = [session.make_file("copy/one.txt"), session.make_file("copy/two.txt")]
    helper, before, ended = drop_files_on(session, velwin, DRIVE_C, paths, "copy")
    got = velwin.wait_line(copy_line(paths, LIST_MODE, "C:"), before)
    session.screenshot("copy-to-drive")
    if not got:
        failures.append("two files dropped on C:'s icon gave %s, not a copy to C:" % velwin.lines()[before:])
    if ended != "drag-end drop %d" % COPY_EFFECT:
        failures.append("the helper's drag onto C:'s icon ended with %s, not a copy" % ended)
    helper.kill()


def check_beside_icons(session, velwin, failures):
    """A drop beside the icons gives nothing: the next drop's copy is the
    first line after it."""
    path = session.make_file("beside/one.txt")
    helper = session.helper(["files:" + path], name="beside")
    before = len(velwin.lines())
    left = min(x for x, _ in velwin.cells.values())
    y = velwin.cells[DRIVE_C][1]
    feedback = len(helper.events(r"feedback \d+"))
    _, ended = session.helper_drag(helper, (left - 40, y), arrived=lambda: helper.events(r"feedback \d+")[feedback:])
    session.helper_drag(helper, velwin.cells[DRIVE_C])
    marker = velwin.wait_line(copy_line([path], -3, "C:"), before)
    got = velwin.lines()[before:]
    print("beside the icons ->", ended, got)
    if not marker or got.index(marker) != 0 or ended not in ("drag-end cancel 0", "drag-end drop 0"):
        failures.append("a drop beside the icons gave %s (%s) before the next drop's copy" % (got, ended))
    helper.kill()


def check_directory_on_other_drives(session, failures):
    folder = session.make_directory("other/folder")
    velwin = session.velwin("other-drives", edit_config=without_v_icon)
    if OTHER_DRIVES not in velwin.cells:
        failures.append("the icon of the drives left out does not show: %s" % sorted(velwin.cells))
        return
    helper = session.helper(["files:" + folder], name="other-drives-helper")
    before = len(velwin.lines())
    _, ended = session.helper_drag(helper, velwin.cells[OTHER_DRIVES])
    code, rect = probe(session, "menu", "30")
    session.screenshot("drive-menu")
    if code != 0:
        failures.append("a directory dropped on the icon of the other drives showed no menu (%s)" % ended)
        return
    left, top, right = (int(v) for v in rect.split()[:3])
    session.xdo("mousemove", (left + right) // 2, top + MENU_BORDER + MENU_ITEM // 2, "click", 1)
    got = velwin.wait_line(copy_line([folder], DIRECTORY_MODE, "V:"), before)
    print("directory on the other drives' icon ->", ended, velwin.lines()[before:])
    if not got:
        failures.append("the directory dropped on the other drives' icon gave %s, not a copy to V:" %
                        velwin.lines()[before:])
    helper.kill()


def check_entry(session, velwin, failures):
    path = session.make_file("entry/one.txt")
    helper, before, ended = drop_files_on(session, velwin, FIRST_ENTRY, [path], "entry")
    got = velwin.wait_line(r"command \d+ .*%s.*" % re.escape(path), before)
    print("a file on the entry's icon ->", got)
    if not got:
        failures.append("a file dropped on the Taskbar menu entry's icon gave %s, not its Command on the file" %
                        velwin.lines()[before:])
    helper.kill()


def desktop_pixels(session, velwin, what):
    shot = session.screenshot(what)
    return [session.pixel(shot, velwin.cells[d][0] - 6, velwin.cells[d][1] - 4) for d in (FIRST_DESKTOP, OTHER_DESKTOP)]


def check_hover_switch(session, velwin, failures):
    """The drag held over the other desktop's icon switches to it: the
    icons' pictures swap and the helper's windows hide."""
    path = session.make_file("hover/one.txt")
    helper = session.helper(["files:" + path], name="hover")
    source = helper.middle("source")
    shown = session.pixel(session.screenshot("before-hover"), *source)
    icons_before = desktop_pixels(session, velwin, "icons-before-hover")
    swapped = [OTHER_DESKTOP_RGB, CURRENT_DESKTOP_RGB]
    left = min(x for x, _ in velwin.cells.values())
    beside = (left - 40, velwin.cells[DRIVE_C][1])
    ends = len(helper.drag_ends())
    starts = len(helper.events("drag-start"))
    icons_after = session.drag(
        source, velwin.cells[OTHER_DESKTOP],
        lambda: (lambda got: got if got == swapped else None)(desktop_pixels(session, velwin, "icons-hover")),
        started=lambda: len(helper.events("drag-start")) > starts, release_at=beside)
    helper.wait_event(r"drag-end .*", ends + 1)
    hidden = session.pixel(session.screenshot("after-hover"), *source)
    print("hover over the other desktop ->", shown, hidden, icons_before, icons_after)
    if icons_before != [CURRENT_DESKTOP_RGB, OTHER_DESKTOP_RGB] or icons_after != swapped:
        failures.append("holding the drag over the other desktop's icon did not switch the icons: %s, then %s" %
                        (icons_before, icons_after))
    if shown != HELPER_SOURCE_RGB or hidden == HELPER_SOURCE_RGB:
        failures.append("the helper's window did not hide with the switch: %s, then %s" % (shown, hidden))
    helper.kill()


def check_explanations(session, velwin, failures):
    path = session.make_file("explained/one.txt")
    for icon, what in ((FIRST_DESKTOP, "a desktop icon"), (MAIN, "the main icon")):
        helper, before, ended = drop_files_on(session, velwin, icon, [path], "explained-%d" % icon)
        boxes = ds.hs.wait_until(lambda: error_boxes(session))
        session.screenshot("explanation-%d" % icon)
        print("a drop on", what, "->", ended, boxes)
        if not boxes:
            failures.append("a drop on %s showed no explanation box" % what)
        else:
            probe(session, "post", ERROR_BOX_CLASS, boxes[0][0], WM_CLOSE, "0")
            ds.hs.wait_until(lambda: not error_boxes(session) or None)
        commands = [line for line in velwin.lines()[before:] if line.startswith("command ")]
        if commands:
            failures.append("a drop on %s ran %s" % (what, commands))
        helper.kill()


def check_drive_drag_out(session, velwin, failures):
    helper = session.helper(name="drag-out")
    cell = velwin.cells[DRIVE_C]
    session.xdo("mousemove", *cell, "mousedown", 3, "sleep", HOLD_SECONDS)
    entered = ds.hs.creep_until(session, helper.middle("target"), lambda: helper.events(r"enter .*"))
    session.screenshot("drive-drag-out")
    session.xdo("mouseup", 3)
    dropped = helper.wait_event(r"drop .*")
    print("right press held on C: ->", entered, dropped)
    if dropped != ["drop C:\\"]:
        failures.append("a right press held on C:'s icon dragged %s into the helper, not C:\\" % dropped)
    before = len(velwin.lines())
    session.xdo("mousemove", *cell, "click", 3)
    popup = velwin.wait_line(r"drive-popup C:", before)
    session.xdo("key", "Escape")
    if not popup or helper.events(r"drop .*") != dropped:
        failures.append("a short right click on C:'s icon gave %s, not its popup alone" % velwin.lines()[before:])
    helper.kill()


def main():
    failures = []
    with ds.Session(CHECK, "drop-taskbar") as session:
        velwin = session.velwin()
        check_copy_to_drive(session, velwin, failures)
        check_beside_icons(session, velwin, failures)
        check_entry(session, velwin, failures)
        check_explanations(session, velwin, failures)
        check_drive_drag_out(session, velwin, failures)
        check_hover_switch(session, velwin, failures)
    # A Velwin of its own taskbar: the first one's drop target stays
    # registered there until it ends by itself.
    with ds.Session(CHECK, "drop-taskbar-other-drives") as session:
        check_directory_on_other_drives(session, failures)
    return ds.report(CHECK, failures, "drops onto the taskbar icons and drags out of them work")


if __name__ == "__main__":
    sys.exit(main())
