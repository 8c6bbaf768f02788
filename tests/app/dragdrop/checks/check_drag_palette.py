#!/usr/bin/env python3
"""A real drag out of the command palette into the menu editor, in a
private copy of the shell-desktop prefix: velwin_rec.exe with the editor
opened from the main icon (Configuration, Menus), a new menu typed into
it, and the palette opened by velwin_rec's palette request, driven by
xdotool:

- the palette's Copy row, held with the right button past the click time,
  moved over the drag helper's target window (its DragOver events show
  the drag loop running) and released on the editor tree's root row,
  becomes the new menu's last entry.

The editor's tree rows come from the probe's records; they are the event
the case waits for. Root screenshots of each step stay in the build folder
(test-scratch/drag-palette/)."""

import sys
import time

import dragdrop_session as ds
import check_drag_windows as windows_drags
import check_velwin_menu_editor as editors
import check_velwin_palette as palettes

CHECK = "check_drag_palette"
NEW_MENU = "Notes"
DRAGGED = "Copy"
# The left list's first row is Copy.
LEFT, FIRST_ROW = 0, 0
# The palette opens over the editor's tree: its caption is dragged until
# its frame's top left corner lies here, clear of the tree.
PALETTE_CORNER = (10, 10)
# The window manager may place the dragged frame a pixel or two off.
CORNER_SLACK = 3


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


def open_palette(run):
    """The palette's window record once its request is answered."""
    code = run.shell.probe("post", palettes.REQUEST_CLASS, palettes.REQUEST_CLASS, palettes.REQUEST_MESSAGE, "0")
    if code != 0:
        raise Failed("the palette request could not be posted (%s)" % code)
    deadline = time.time() + ds.start.SETTLE_SECONDS
    while time.time() < deadline:
        found = [w for w in run.windows() if w.get("title") == [palettes.TITLE] and w.get("text")]
        if found:
            return found[0]
        time.sleep(0.3)
    raise Failed("the palette request opened no palette: %s" % run.tray.lines()[-3:])


def move_palette_aside(session, run, palette):
    """Drags the palette's caption until its frame lies at the corner (the
    probe's record shows it moved); the palette's record there."""
    left, top, right, _ = (int(v) for v in palette["rect"])
    caption = ((left + right) // 2, top + windows_drags.CAPTION_DEPTH)
    to = (caption[0] - left + PALETTE_CORNER[0], caption[1] - top + PALETTE_CORNER[1])
    session.xdo("mousemove", *caption, "mousedown", 1)
    for step in range(1, ds.DRAG_STEPS + 1):
        session.xdo("mousemove", caption[0] + (to[0] - caption[0]) * step // ds.DRAG_STEPS,
                    caption[1] + (to[1] - caption[1]) * step // ds.DRAG_STEPS)
    session.xdo("mouseup", 1)
    deadline = time.time() + ds.start.SETTLE_SECONDS
    while time.time() < deadline:
        moved = [w for w in run.windows() if w.get("title") == [palettes.TITLE] and
                 len(w.get("rect", [])) == 4 and
                 all(abs(int(v) - c) <= CORNER_SLACK for v, c in zip(w["rect"], PALETTE_CORNER))]
        if moved:
            return moved[0]
        time.sleep(0.3)
    session.screenshot("palette-not-moved")
    raise Failed("the palette's caption dragged did not move it to %s" % (PALETTE_CORNER,))


def main():
    failures = []
    with ds.Session(CHECK, "drag-palette") as session:
        config = ds.start.run_config_without_saved_windows(session.args.source_dir)
        run = editors.Editor(session.shell, session.args, session.folder, session.display, "edit", config)
        try:
            editor = run.open(failures)
            if editor is None:
                raise Failed("no menu editor")
            run.type_into(editor, editors.MENU_FIELD, NEW_MENU)
            editor, rows = run.wait_items(editors.TREE, lambda rows: rows == [NEW_MENU])
            if rows != [NEW_MENU]:
                raise Failed("the typed menu gave the tree rows %s" % rows)
            palette = move_palette_aside(session, run, open_palette(run))
            helper = session.helper(name="helper")
            source = palettes.row_point(palettes.list_rows(palette), LEFT, FIRST_ROW)
            tree = run.control(run.editor(), editors.TREE)
            session.screenshot("before-drag")
            if not windows_drags.drag_via_helper(session, helper, source, ((tree[0] + tree[2]) // 2, tree[1] + 10)):
                raise Failed("the palette's %s row pressed and moved started no drag: %s" % (DRAGGED, helper.lines()))
            editor, rows = run.wait_items(editors.TREE, lambda rows: rows == [NEW_MENU, DRAGGED])
            session.screenshot("dropped")
            print("palette %s onto the tree ->" % DRAGGED, rows)
            if rows != [NEW_MENU, DRAGGED]:
                failures.append("the palette's %s row dropped on the tree gave the rows %s" % (DRAGGED, rows))
        except Failed as failed:
            failures.append(str(failed))
    return ds.report(CHECK, failures, "a palette row dragged onto the menu editor's tree becomes a new entry")


if __name__ == "__main__":
    sys.exit(main())
