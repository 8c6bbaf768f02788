"""Draws the wizard's button pictures and the program icon (our own simple
drawings) and writes them beside this script:
  python3 make_bitmaps.py
Each picture is a small list of shapes on the button face colour; the files
are checked in, so the build needs no Python for them."""

import os
import struct

WIDTH, HEIGHT = 44, 34
FACE = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
BLUE = (0, 0, 160)
RED = (192, 0, 0)
GREEN = (0, 128, 0)


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                self.pixels[y][x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)

    def page(self, x0, y0, x1, y1):
        """A sheet of paper with lines of text."""
        self.rect(x0, y0, x1, y1, WHITE)
        self.frame(x0, y0, x1, y1, BLACK)
        for y in range(y0 + 3, y1 - 2, 3):
            self.rect(x0 + 3, y, x1 - 3, y, GREY)


def printing():
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.page(14, 2, 30, 16)
    c.rect(6, 14, 37, 26, GREY)
    c.frame(6, 14, 37, 26, BLACK)
    c.rect(10, 24, 33, 31, WHITE)
    c.frame(10, 24, 33, 31, BLACK)
    c.rect(31, 17, 33, 18, GREEN)
    return c


def recompile():
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.page(3, 3, 17, 28)
    c.rect(20, 14, 25, 16, BLACK)
    c.rect(24, 12, 24, 18, BLACK)
    c.rect(28, 6, 40, 28, BLUE)
    c.frame(28, 6, 40, 28, BLACK)
    c.rect(31, 9, 37, 11, WHITE)
    return c


def pages(breaks):
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.page(4, 2, 20, 31)
    c.page(23, 2, 39, 31)
    if breaks:
        c.rect(4, 16, 20, 17, RED)
    return c


def index():
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.page(8, 2, 35, 31)
    for y in range(5, 29, 6):
        c.rect(11, y, 13, y + 2, BLACK)
    return c


def contents():
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.page(8, 2, 35, 31)
    for n, y in enumerate(range(6, 29, 5)):
        c.rect(11 + 3 * (n % 2), y, 32, y, BLUE)
    return c


def jumps(pageref):
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.page(6, 4, 37, 29)
    c.rect(10, 14, 33, 14, GREEN if not pageref else BLACK)
    c.rect(10, 16, 33, 16, GREEN if not pageref else WHITE)
    if pageref:
        c.rect(26, 18, 33, 22, BLUE)
    return c


def welcome():
    c = Canvas(WIDTH, HEIGHT, FACE)
    c.rect(4, 4, 18, 29, RED)
    c.frame(4, 4, 18, 29, BLACK)
    c.rect(7, 8, 15, 9, WHITE)
    c.rect(21, 10, 27, 13, BLACK)
    c.rect(26, 7, 27, 16, BLACK)
    c.page(29, 4, 40, 29)
    return c


def bitmap_bytes(canvas):
    stride = (canvas.width * 3 + 3) & ~3
    rows = b""
    for row in reversed(canvas.pixels):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        rows += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return info, rows


def write_bmp(path, canvas):
    info, rows = bitmap_bytes(canvas)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + rows)


def write_icon(path, canvas):
    """A 32x32 icon of 24 bits: the picture and an all-opaque mask."""
    info, rows = bitmap_bytes(canvas)
    info = info[:8] + struct.pack("<i", canvas.height * 2) + info[12:]
    mask = b"\0" * (4 * canvas.height)
    image = info + rows + mask
    header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", canvas.width, canvas.height, 0, 0, 1, 24,
                                                        len(image), 22)
    with open(path, "wb") as f:
        f.write(header + image)


def icon():
    c = Canvas(32, 32, FACE)
    c.rect(2, 3, 13, 28, RED)
    c.frame(2, 3, 13, 28, BLACK)
    c.rect(15, 14, 18, 16, BLACK)
    c.page(19, 3, 30, 28)
    return c


PICTURES = {6001: welcome, 7202: printing, 7203: recompile, 7411: index, 7421: contents,
            7501: lambda: pages(False), 7502: lambda: pages(True), 7701: lambda: jumps(False),
            7707: lambda: jumps(True)}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for number, draw in PICTURES.items():
        write_bmp(os.path.join(here, "b%d.bmp" % number), draw())
    write_icon(os.path.join(here, "corvex.ico"), icon())


if __name__ == "__main__":
    main()
