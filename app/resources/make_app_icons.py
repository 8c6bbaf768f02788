#!/usr/bin/env python3
"""Draws the icon resources of the application core at build time.

Writes into the output folder one icon file per id (icon_<id>.ico, 32 by 32
and 16 by 16, 16 colours) and app_icons.rc, which names them:
  9002-9076  the program's icons (9029 the fallback, 9037/9038 closed and
             open folder, 9051 a drive, 9073 the drives without an icon of
             their own; the others are tiles of their own colour and number)
  9101-9126  drive letters A to Z on a drive plate
  9150-9153  the current desktop 1-4: a blue screen with a white digit
  9154-9157  another desktop 1-4: a grey screen with a black digit
  9200-9211  further tiles
The drawing primitives and the font are the user interface's own
(ui/resources/make_ui_resources.py), so both kinds of pictures match. Icon
9001, the program icon, is the user interface's resource: a program that
shows the store's icons links both resource objects, and one id may appear
in only one of them.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "resources"))
import make_ui_resources as ui  # noqa: E402

BLACK, GREY, SILVER, WHITE = 0, 8, 7, 15
BLUE, YELLOW, DARK_YELLOW = 12, 11, 3
TRANSPARENT, OPAQUE = 1, 0
SIZES = (32, 16)

RESOURCE_IDS = (list(range(9002, 9077)) + list(range(9101, 9127)) + list(range(9150, 9158)) +
                list(range(9200, 9212)))
FONT = dict(ui.GLYPHS)


def blank(size):
    return ui.Picture(size, size, BLACK), ui.Picture(size, size, TRANSPARENT)


def solid(colour, mask, x, y, width, height, ink):
    colour.fill(x, y, width, height, ink)
    mask.fill(x, y, width, height, OPAQUE)


def frame(colour, x, y, width, height, ink):
    for column in range(x, x + width):
        colour.put(column, y, ink)
        colour.put(column, y + height - 1, ink)
    for row in range(y, y + height):
        colour.put(x, row, ink)
        colour.put(x + width - 1, row, ink)


def text(colour, characters, centre_x, top, ink, scale):
    """Glyphs of the bitmap font, each pixel scale × scale, centred."""
    shapes = [FONT[c] for c in characters]
    width = sum(len(shape[0]) + 1 for shape in shapes) - 1
    x = centre_x - width * scale // 2
    for shape in shapes:
        for row, line in enumerate(shape):
            for column, mark in enumerate(line):
                if mark == "#":
                    colour.fill(x + column * scale, top + row * scale, scale, scale, ink)
        x += (len(shape[0]) + 1) * scale


def folder(size, open_folder):
    colour, mask = blank(size)
    unit = size // 16
    solid(colour, mask, unit, 3 * unit, 6 * unit, 2 * unit, DARK_YELLOW)
    solid(colour, mask, unit, 5 * unit, 14 * unit, 9 * unit, DARK_YELLOW if open_folder else YELLOW)
    if open_folder:
        solid(colour, mask, 3 * unit, 8 * unit, 12 * unit, 6 * unit, YELLOW)
    frame(colour, unit, 5 * unit, 14 * unit, 9 * unit, BLACK)
    return colour, mask


def drive_plate(size, label):
    colour, mask = blank(size)
    unit = size // 16
    solid(colour, mask, 0, 3 * unit, size, 10 * unit, SILVER)
    frame(colour, 0, 3 * unit, size, 10 * unit, BLACK)
    if label:
        text(colour, label, size // 2, 4 * unit, BLACK, max(1, unit))
    else:
        solid(colour, mask, 11 * unit, 10 * unit, 3 * unit, unit, 10)
    return colour, mask


def desktop(size, number, current):
    colour, mask = blank(size)
    unit = size // 16
    screen, ink = (BLUE, WHITE) if current else (SILVER, BLACK)
    solid(colour, mask, 0, unit, size, 12 * unit, screen)
    frame(colour, 0, unit, size, 12 * unit, BLACK)
    solid(colour, mask, 6 * unit, 13 * unit, 4 * unit, 2 * unit, GREY)
    text(colour, str(number), size // 2, 3 * unit, ink, max(1, unit))
    return colour, mask


def tile(size, resource_id):
    """A square of the id's own colour with its last two digits."""
    colour, mask = blank(size)
    ink = 1 + resource_id % 14
    solid(colour, mask, 0, 0, size, size, ink)
    frame(colour, 0, 0, size, size, BLACK)
    digits = "%02d" % (resource_id % 100)
    text(colour, digits, size // 2, size // 2 - 4 * max(1, size // 32), WHITE if ink < 7 else BLACK, max(1, size // 32))
    return colour, mask


def picture(resource_id, size):
    if resource_id in (9037, 9038):
        return folder(size, resource_id == 9038)
    if resource_id == 9051:
        return drive_plate(size, "")
    if resource_id == 9073:
        colour, mask = drive_plate(size, "")
        solid(colour, mask, 0, 0, size, 2 * (size // 16), GREY)
        return colour, mask
    if 9101 <= resource_id <= 9126:
        return drive_plate(size, chr(ord("A") + resource_id - 9101))
    if 9150 <= resource_id <= 9157:
        return desktop(size, 1 + (resource_id - 9150) % 4, resource_id < 9154)
    return tile(size, resource_id)


def write_icon(path, resource_id):
    images = []
    for size in SIZES:
        colour, mask = picture(resource_id, size)
        images.append((size, size, 16, 1, 4, ui.icon_image(colour, mask, 4)))
    ui.write_icon_file(path, 1, images)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", help="folder for the icons and their resource script")
    folder_path = parser.parse_args().output
    os.makedirs(folder_path, exist_ok=True)
    lines = ["// Drawn by make_app_icons.py."]
    for resource_id in RESOURCE_IDS:
        write_icon(os.path.join(folder_path, "icon_%d.ico" % resource_id), resource_id)
        lines.append('%d ICON "icon_%d.ico"' % (resource_id, resource_id))
    with open(os.path.join(folder_path, "app_icons.rc"), "w") as script:
        script.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
