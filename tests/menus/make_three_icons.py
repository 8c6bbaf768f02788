#!/usr/bin/env python3
"""Draws the three icons of the icon chooser's test program at build time.

Writes into the output folder icon_1.ico to icon_3.ico (32 by 32 and 16 by
16, 16 colours: a red, a green and a blue square with a white bar at a
different height, so that no two are alike) and three_icons.rc, which puts
them into the program as its icon resources 1 to 3. The drawing and the
icon file writer are the user interface's own
(ui/resources/make_ui_resources.py).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "resources"))
import make_ui_resources as ui  # noqa: E402

BLACK, RED, GREEN, BLUE, WHITE = 0, 9, 10, 12, 15
OPAQUE = 0
INKS = (RED, GREEN, BLUE)
SIZES = (32, 16)


def picture(number, size):
    colour = ui.Picture(size, size, INKS[number - 1])
    mask = ui.Picture(size, size, OPAQUE)
    bar = size // 8
    colour.fill(bar, bar * (2 * number - 1), size - 2 * bar, bar, WHITE)
    return colour, mask


def write_icon(path, number):
    images = []
    for size in SIZES:
        colour, mask = picture(number, size)
        images.append((size, size, 16, 1, 4, ui.icon_image(colour, mask, 4)))
    ui.write_icon_file(path, 1, images)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", help="folder for the icons and their resource script")
    folder = parser.parse_args().output
    os.makedirs(folder, exist_ok=True)
    lines = []
    for number in (1, 2, 3):
        name = "icon_%d.ico" % number
        write_icon(os.path.join(folder, name), number)
        lines.append('%d ICON "%s"\n' % (number, name))
    with open(os.path.join(folder, "three_icons.rc"), "w") as out:
        out.writelines(lines)


if __name__ == "__main__":
    main()
