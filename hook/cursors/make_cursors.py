#!/usr/bin/env python3
"""Writes the library's twelve drag and capture cursors (32x32, two
colours) as .cur files beside this script: an arrow with a small badge that
names what is dragged, the no-drop sign and the capture's target sign.
Run it after changing a picture and commit the files it writes.

Usage: make_cursors.py"""

import os
import struct

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))

# The arrow: each row lists the columns of its outline and inside; "#" is
# black, "." white, anything else transparent.
ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.....#####",
    "#..#..#",
    "#.# #..#",
    "##  #..#",
    "#    #..#",
    "     #..#",
    "      ##",
]


def blank():
    return [[" "] * SIZE for _ in range(SIZE)]


def paste(picture, rows, left, top):
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            if pixel != " ":
                picture[top + y][left + x] = pixel


def box(width, height):
    rows = ["#" * width]
    rows += ["#" + "." * (width - 2) + "#" for _ in range(height - 2)]
    rows.append("#" * width)
    return rows


def page():
    rows = box(9, 11)
    return rows[:2] + ["#.#####.#" if y % 2 else rows[2 + y] for y in range(1, 8)] + rows[-2:]


def folder():
    return ["####     ", "#..#     ", "#########", "#.......#", "#.......#", "#.......#", "#.......#",
            "#########"]


def lines():
    return ["##########", "#........#", "#.######.#", "#........#", "#.####...#", "#........#",
            "#.######.#", "#........#", "##########"]


def command_badge():
    return ["#########", "#.......#", "#.#.....#", "#..#....#", "#...#...#", "#..#....#", "#.#.###.#",
            "#.......#", "#########"]


def plus():
    return ["  ###  ", "  #.#  ", "###.###", "#.....#", "###.###", "  #.#  ", "  ###  "]


def drive():
    return ["############", "#..........#", "#..........#", "#.......##.#", "#..........#", "############"]


def dot(rows):
    rows = [list(row) for row in rows]
    rows[5][3] = rows[5][4] = rows[6][3] = rows[6][4] = "#"
    return ["".join(row) for row in rows]


def circle(radius, thickness, slash):
    rows = []
    centre = SIZE // 2 - 0.5
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            on_ring = radius - thickness <= distance <= radius
            on_slash = slash and abs((x - centre) - (y - centre)) <= thickness / 1.5 and distance <= radius
            row += "#" if on_ring or on_slash else ("." if distance <= radius + 1 and distance > radius else " ")
        rows.append(row)
    return rows


def crosshair():
    picture = circle(10, 2, False)
    for i in range(4, SIZE - 4):
        picture[SIZE // 2] = picture[SIZE // 2][:i] + "#" + picture[SIZE // 2][i + 1:]
        picture[i] = picture[i][:SIZE // 2] + "#" + picture[i][SIZE // 2 + 1:]
    return picture


def arrow_with(badge=None):
    picture = blank()
    paste(picture, ARROW, 0, 0)
    if badge:
        paste(picture, badge, 12, 14)
    return picture, (0, 0)


def centred(rows):
    picture = blank()
    paste(picture, rows, 0, 0)
    return picture, (SIZE // 2, SIZE // 2)


# By index: 0 plain, 1 file, 2 directory, 3 text lines, 4 commands, 5 no
# drop, 6 copy, 7 directory of a mode, 8 several files, 9 link, 10 drive
# root, 11 a window that takes the capture's drop.
CURSORS = [
    ("plain", lambda: arrow_with()),
    ("file", lambda: arrow_with(page())),
    ("directory", lambda: arrow_with(folder())),
    ("text-lines", lambda: arrow_with(lines())),
    ("commands", lambda: arrow_with(command_badge())),
    ("no-drop", lambda: centred(circle(11, 3, True))),
    ("copy", lambda: arrow_with(plus())),
    ("mode-directory", lambda: arrow_with(dot(folder()))),
    ("files", lambda: arrow_with(box(10, 12))),
    ("link", lambda: arrow_with(["#######", "#.....#", "#..####", "#..#..#", "#..#..#", "####..#", "   ####"])),
    ("drive-root", lambda: arrow_with(drive())),
    ("capture-target", lambda: centred(crosshair())),
]


def mask_rows(picture, pick):
    data = b""
    # Bottom-up rows of 32 bits.
    for row in reversed(picture):
        bits = 0
        for x, pixel in enumerate(row):
            if pick(pixel):
                bits |= 1 << (31 - x)
        data += struct.pack(">I", bits)
    return data


def cursor_file(picture, hotspot):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    xor = mask_rows(picture, lambda pixel: pixel == ".")
    and_mask = mask_rows(picture, lambda pixel: pixel == " ")
    image = header + palette + xor + and_mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    for index, (name, make) in enumerate(CURSORS):
        picture, hotspot = make()
        path = os.path.join(HERE, "%02d-%s.cur" % (index, name))
        with open(path, "wb") as out:
            out.write(cursor_file(picture, hotspot))


if __name__ == "__main__":
    main()
