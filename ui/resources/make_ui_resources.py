#!/usr/bin/env python3
"""Draws the pictures of the user interface's resources at build time.

Writes into the output folder:
  bitmap_strip.bmp  the 240 by 21 strip of 16 colours: the bitmap font in
                    rows 0-8, the control glyphs and their masks in rows 9-20
  cursor_20.cur ... cursor_29.cur   the drag cursors (32 by 32, two colours)
  program.ico       the program icon (32 by 32 and 16 by 16, 16 colours)

Nothing is read but this script: every picture is drawn here, so the
pixels that the tests sample are the ones given below.
"""
import argparse
import os
import struct
import sys

# The 16-colour palette in the order of the system's standard colours.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_BLUE, GREY, YELLOW, BLUE, WHITE = 0, 4, 8, 11, 12, 15

STRIP_WIDTH, STRIP_HEIGHT = 240, 21
FONT_HEIGHT = 9
CELL_TOP = 9

# The bitmap font: the glyphs in the order and at the widths they stand in
# the strip, each starting where the one before ends. '#' is ink.
GLYPHS = [
    ("A", ["...#...", "..#.#..", ".#...#.", "#.....#", "#######", "#.....#", "#.....#", "#.....#"]),
    ("B", ["#####.", "#....#", "#....#", "#####.", "#....#", "#....#", "#....#", "#####."]),
    ("C", ["..####.", ".#....#", "#......", "#......", "#......", "#......", ".#....#", "..####."]),
    ("D", ["#####..", "#....#.", "#.....#", "#.....#", "#.....#", "#.....#", "#....#.", "#####.."]),
    ("E", ["######", "#.....", "#.....", "#####.", "#.....", "#.....", "#.....", "######"]),
    ("F", ["#####", "#....", "#....", "####.", "#....", "#....", "#....", "#...."]),
    ("G", ["..####.", ".#....#", "#......", "#......", "#...###", "#.....#", ".#....#", "..####."]),
    ("H", ["#.....#", "#.....#", "#.....#", "#######", "#.....#", "#.....#", "#.....#", "#.....#"]),
    ("I", ["#"] * 8),
    ("J", ["....#", "....#", "....#", "....#", "....#", "#...#", "#...#", ".###."]),
    ("K", ["#....#.", "#...#..", "#..#...", "#.#....", "##.#...", "#...#..", "#....#.", "#.....#"]),
    ("L", ["#.....", "#.....", "#.....", "#.....", "#.....", "#.....", "#.....", "######"]),
    ("M", ["#.....#", "##...##", "#.#.#.#", "#..#..#", "#.....#", "#.....#", "#.....#", "#.....#"]),
    ("N", ["#.....#", "##....#", "#.#...#", "#..#..#", "#...#.#", "#....##", "#.....#", "#.....#"]),
    ("O", ["..###..", ".#...#.", "#.....#", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."]),
    ("P", ["#####.", "#....#", "#....#", "#####.", "#.....", "#.....", "#.....", "#....."]),
    ("Q", ["..###..", ".#...#.", "#.....#", "#.....#", "#.....#", "#...#.#", ".#...#.", "..###.#"]),
    ("R", ["######.", "#.....#", "#.....#", "######.", "#...#..", "#....#.", "#.....#", "#.....#"]),
    ("S", [".####.", "#....#", "#.....", ".####.", ".....#", ".....#", "#....#", ".####."]),
    ("T", ["#######"] + ["...#..."] * 7),
    ("U", ["#.....#"] * 6 + [".#...#.", "..###.."]),
    ("V", ["#.....#", "#.....#", "#.....#", ".#...#.", ".#...#.", ".#...#.", "..#.#..", "...#..."]),
    ("W", ["#.........#", "#.........#", ".#...#...#.", ".#...#...#.", ".#..#.#..#.",
           "..#.#.#.#..", "..#.#.#.#..", "...#...#..."]),
    ("X", ["#.....#", ".#...#.", "..#.#..", "...#...", "...#...", "..#.#..", ".#...#.", "#.....#"]),
    ("Y", ["#.....#", ".#...#.", "..#.#..", "...#...", "...#...", "...#...", "...#...", "...#..."]),
    ("Z", ["#######", ".....#.", "....#..", "...#...", "..#....", ".#.....", "#......", "#######"]),
    (":", [".", ".", "#", ".", ".", "#", ".", "."]),
    (".", [".", ".", ".", ".", ".", ".", ".", "#"]),
    ("1", ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."]),
    ("2", [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#....", "#####"]),
    ("3", [".###.", "#...#", "....#", "..##.", "....#", "....#", "#...#", ".###."]),
    ("4", ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "...#."]),
    ("5", ["#####", "#....", "#....", "####.", "....#", "....#", "#...#", ".###."]),
    ("6", [".###.", "#....", "#....", "####.", "#...#", "#...#", "#...#", ".###."]),
    ("7", ["#####", "....#", "...#.", "...#.", "..#..", "..#..", ".#...", ".#..."]),
    ("8", [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", "#...#", ".###."]),
    ("9", [".###.", "#...#", "#...#", "#...#", ".####", "....#", "....#", ".###."]),
    ("0", [".###.", "#...#", "#..##", "#.#.#", "#.#.#", "##..#", "#...#", ".###."]),
    (" ", [".."] * 8),
    ("#", ["..#..#.", "..#..#.", "#######", ".#..#..", ".#..#..", "#######", ".#..#..", ".#..#.."]),
    (",", [".", ".", ".", ".", ".", ".", "#", "#", "#"]),
]
GLYPH_WIDTHS = {"A": 7, "B": 6, "C": 7, "D": 7, "E": 6, "F": 5, "G": 7, "H": 7, "I": 1, "J": 5,
                "K": 7, "L": 6, "M": 7, "N": 7, "O": 7, "P": 6, "Q": 7, "R": 7, "S": 6, "T": 7,
                "U": 7, "V": 7, "W": 11, "X": 7, "Y": 7, "Z": 7, ":": 1, ".": 1, " ": 2, "#": 7,
                ",": 1}
for digit in "1234567890":
    GLYPH_WIDTHS[digit] = 5
FONT_WIDTH_TOTAL = 233


class Picture:
    """A grid of palette indices."""

    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        self.rows[y][x] = colour

    def fill(self, x, y, width, height, colour):
        for row in range(y, y + height):
            for column in range(x, x + width):
                self.rows[row][column] = colour

    def draw_shape(self, x, y, shape, colour):
        """Puts colour wherever a shape's row strings hold '#'."""
        for row, line in enumerate(shape):
            for column, mark in enumerate(line):
                if mark == "#":
                    self.put(x + column, y + row, colour)


def arrow_shape(width, height, direction):
    """A filled triangle centred in a width by height box, pointing to a
    side: each step away from the tip is two pixels longer."""
    horizontal = direction in ("left", "right")
    along, across = (width, height) if horizontal else (height, width)
    tip_length = 2 - across % 2
    steps = (across - tip_length) // 2 + 1
    start = (along - steps) // 2
    grid = [["."] * along for _ in range(across)]
    for step in range(steps):
        position = start + step
        if direction in ("right", "down"):
            position = along - 1 - position
        low = (across - tip_length) // 2 - step
        for offset in range(tip_length + 2 * step):
            grid[low + offset][position] = "#"
    if horizontal:
        return ["".join(line) for line in grid]
    return ["".join(grid[column][row] for column in range(across)) for row in range(along)]


CHECK_MARK = ["......#", ".....##", "#...##.", "##.##..", ".###...", "..#....", "......."]
# The sort symbol of column headers: a triangle pointing down, outlined in
# grey, filled with white.
HEADER_SYMBOL = [
    "...........",
    "...........",
    "###########",
    ".#########.",
    "..#######..",
    "...#####...",
    "....###....",
    ".....#.....",
    "...........",
    "...........",
]
HEADER_SYMBOL_FILL = ["", "", "", "..#######..", "...#####...", "....###....", ".....#....."]


def draw_masked(strip, image_x, mask_x, shape, colour):
    """A cell drawn with a mask: the mask is black under the shape and white
    around it; the image holds the shape's colour on black, so that AND of
    the mask and OR of the image leave the background untouched."""
    height, width = len(shape), len(shape[0])
    strip.fill(mask_x, CELL_TOP, width, height, WHITE)
    strip.draw_shape(mask_x, CELL_TOP, shape, BLACK)
    strip.fill(image_x, CELL_TOP, width, height, BLACK)
    strip.draw_shape(image_x, CELL_TOP, shape, colour)


def draw_strip():
    strip = Picture(STRIP_WIDTH, STRIP_HEIGHT, WHITE)
    x = 0
    for character, shape in GLYPHS:
        width = max(len(line) for line in shape)
        if width != GLYPH_WIDTHS[character] or len(shape) > FONT_HEIGHT:
            sys.exit("glyph %r is %d wide, not %d" % (character, width, GLYPH_WIDTHS[character]))
        strip.draw_shape(x, 0, shape, BLACK)
        x += width
    if x != FONT_WIDTH_TOTAL:
        sys.exit("the bitmap font is %d pixels wide, not %d" % (x, FONT_WIDTH_TOTAL))

    for index, direction in enumerate(("left", "right", "up", "down")):
        strip.draw_shape(7 * index, CELL_TOP, arrow_shape(7, 7, direction), BLACK)
    strip.draw_shape(28, CELL_TOP, CHECK_MARK, BLACK)
    strip.draw_shape(35, CELL_TOP, arrow_shape(9, 10, "left"), BLACK)
    strip.draw_shape(44, CELL_TOP, arrow_shape(9, 10, "right"), BLACK)
    strip.draw_shape(53, CELL_TOP, arrow_shape(10, 9, "up"), BLACK)
    strip.draw_shape(63, CELL_TOP, arrow_shape(10, 9, "down"), BLACK)

    back, forward = arrow_shape(6, 12, "left"), arrow_shape(6, 12, "right")
    draw_masked(strip, 107, 83, back, BLACK)
    draw_masked(strip, 95, 83, back, GREY)
    draw_masked(strip, 113, 89, forward, BLACK)
    draw_masked(strip, 101, 89, forward, GREY)
    draw_masked(strip, 119, 130, HEADER_SYMBOL, GREY)
    strip.draw_shape(119, CELL_TOP, HEADER_SYMBOL_FILL, WHITE)
    return strip


def dib(picture, bits):
    """A bottom-up device-independent bitmap (header, palette, pixels) of a
    picture at 1 or 4 bits per pixel, as bitmaps, icons and cursors store
    it; the height field is the caller's."""
    colours = 1 << bits
    palette = PALETTE if bits == 4 else [(0, 0, 0), (255, 255, 255)]
    stride = (picture.width * bits + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(picture.rows):
        line = bytearray(stride)
        for column, value in enumerate(row):
            bit = column * bits
            line[bit // 8] |= value << (8 - bits - bit % 8)
        pixels += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette[:colours])
    return table, bytes(pixels)


def info_header(width, height, bits, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0, 1 << bits, 0)


def write_bmp(path, picture):
    table, pixels = dib(picture, 4)
    header = info_header(picture.width, picture.height, 4, len(pixels))
    offset = 14 + len(header) + len(table)
    with open(path, "wb") as out:
        out.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset))
        out.write(header + table + pixels)


def icon_image(colour, mask, bits):
    """One image of an icon or cursor file: header with the doubled height,
    palette, colour pixels, then the AND mask (1 = transparent)."""
    table, pixels = dib(colour, bits)
    _, mask_pixels = dib(mask, 1)
    header = info_header(colour.width, colour.height * 2, bits, len(pixels) + len(mask_pixels))
    return header + table + pixels + mask_pixels


def write_icon_file(path, kind, images):
    """images: (width, height, colour count, x, y, bytes) where x, y are the
    planes and bit count of an icon or the hot spot of a cursor."""
    directory = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for width, height, colours, x, y, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, x, y, len(data), offset)
        offset += len(data)
        body += data
    with open(path, "wb") as out:
        out.write(directory + body)


# The drag cursors: an arrow with a small sign below its tip telling what is
# dragged or where it would land.
ARROW = [
    "#..........", "##.........", "#+#........", "#++#.......", "#+++#......", "#++++#.....",
    "#+++++#....", "#++++++#...", "#+++++++#..", "#++++++++#.", "#+++++#####", "#++#++#....",
    "#+#.#++#...", "##..#++#...", "#....#++#..", ".....#++#..", "......##...",
]
SIGNS = {
    20: ["#####.", "#...##", "#....#", "#....#", "#....#", "######"],                  # a file
    21: ["###...", "#..###", "#....#", "#....#", "#....#", "######"],                  # a directory
    22: ["######", "......", "#####.", "......", "######", "......", "####.."],        # text lines
    23: ["..#...", ".###..", "#####.", "..#...", "..#...", "..#..."],                  # commands
    25: ["###...", "#..###", "#.##.#", "#.##.#", "#....#", "######"],                  # into a directory
    26: ["##..##", "#....#", "......", "......", "#....#", "##..##"],                  # a marked area
    27: ["..##..", "..##..", "######", "######", "..##..", "..##.."],                  # an added item
    28: ["######", "#....#", "#....#", "######", "#.##.#", "######"],                  # a drive
}


def cursor_pictures(resource_id):
    """Colour (1 = white) and mask (1 = transparent) of a 32 by 32 cursor,
    and its hot spot."""
    ink, paper, see_through = 0, 1, 1
    colour = Picture(32, 32, 0)
    mask = Picture(32, 32, see_through)

    def paint(x, y, shape, marks):
        for row, line in enumerate(shape):
            for column, mark in enumerate(line):
                if mark in marks:
                    colour.put(x + column, y + row, marks[mark])
                    mask.put(x + column, y + row, 0)

    if resource_id == 24:
        # No drop: a circle with a bar across.
        for y in range(32):
            for x in range(32):
                distance = (x - 15.5) ** 2 + (y - 15.5) ** 2
                on_ring = 64 <= distance <= 121
                on_bar = abs((x - 15.5) - (y - 15.5)) <= 2 and distance <= 121
                if on_ring or on_bar:
                    colour.put(x, y, ink)
                    mask.put(x, y, 0)
        return colour, mask, (15, 15)
    if resource_id == 29:
        # Taking a window: cross hairs.
        for offset in range(32):
            for a, b in ((offset, 15), (15, offset)):
                colour.put(a, b, ink)
                mask.put(a, b, 0)
        for y in range(11, 21):
            for x in range(11, 21):
                if (x in (11, 20) or y in (11, 20)) and x != 15 and y != 15:
                    colour.put(x, y, ink)
                    mask.put(x, y, 0)
        return colour, mask, (15, 15)
    paint(0, 0, ARROW, {"#": ink, "+": paper})
    sign = SIGNS[resource_id]
    back = ["#" * (len(sign[0]) + 2)] * (len(sign) + 2)
    paint(11, 17, back, {"#": paper})
    paint(12, 18, sign, {"#": ink, ".": paper})
    return colour, mask, (0, 0)


def write_cursor(path, resource_id):
    colour, mask, (hot_x, hot_y) = cursor_pictures(resource_id)
    write_icon_file(path, 2, [(32, 32, 2, hot_x, hot_y, icon_image(colour, mask, 1))])


def program_icon(size):
    """A file window: a blue caption over a white page with lines of text
    and a yellow folder."""
    colour = Picture(size, size, BLACK)
    mask = Picture(size, size, 1)
    scale = size // 16
    left, top, right, bottom = scale, scale, size - scale, size - scale
    colour.fill(left, top, right - left, bottom - top, WHITE)
    mask.fill(left, top, right - left, bottom - top, 0)
    colour.fill(left, top, right - left, 3 * scale, DARK_BLUE)
    for x in range(left, right):
        colour.put(x, bottom - 1, BLACK)
    for y in range(top, bottom):
        colour.put(left, y, BLACK)
        colour.put(right - 1, y, BLACK)
    colour.fill(left + 2 * scale, top + 5 * scale, 4 * scale, 3 * scale, YELLOW)
    for line in range(3):
        colour.fill(left + 7 * scale, top + (5 + 2 * line) * scale, 5 * scale, scale, GREY)
    colour.fill(left + 2 * scale, top + 10 * scale, 10 * scale, scale, BLUE)
    return colour, mask


def write_program_icon(path):
    images = []
    for size in (32, 16):
        colour, mask = program_icon(size)
        images.append((size, size, 16, 1, 4, icon_image(colour, mask, 4)))
    write_icon_file(path, 1, images)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", help="folder for the pictures")
    folder = parser.parse_args().output
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, "bitmap_strip.bmp"), draw_strip())
    for resource_id in range(20, 30):
        write_cursor(os.path.join(folder, "cursor_%d.cur" % resource_id), resource_id)
    write_program_icon(os.path.join(folder, "program.ico"))


if __name__ == "__main__":
    main()
