"""Writes the stubs' icon (resource 101): a 32x32, 16-colour picture of a
box with a downward arrow, drawn here so that no picture file is needed."""

import struct
import sys

SIZE = 32
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, BROWN, YELLOW, BLUE, TRANSPARENT = 0, 3, 11, 12, None


def pixel(x, y):
    """Colour index at (x, y), y from the top; None where transparent."""
    if 4 <= x <= 27 and 14 <= y <= 29:
        if x in (4, 27) or y in (14, 29):
            return BLACK
        return YELLOW if y < 18 else BROWN
    if 13 <= x <= 18 and 2 <= y <= 9:
        return BLUE
    if 9 <= x <= 22 and 9 <= y <= 12 and abs(x - 15.5) <= 13 - y:
        return BLUE
    return TRANSPARENT


def icon_bytes():
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):
        row = bytearray()
        mask = bytearray(SIZE // 8)
        for x in range(0, SIZE, 2):
            a, b = pixel(x, y), pixel(x + 1, y)
            row.append(((a or 0) << 4) | (b or 0))
            for k, p in ((x, a), (x + 1, b)):
                if p is None:
                    mask[k // 8] |= 0x80 >> (k % 8)
        xor_rows.append(bytes(row))
        and_rows.append(bytes(mask))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(image), 0, 0, 16, 0)
    body = header + palette + image
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(body), 22)
    return directory + body


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes())
