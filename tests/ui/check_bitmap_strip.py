"""Shows the bitmap strip in a uidemo window and samples the pixels the X
server shows (a root screenshot) where uidemo logged each glyph of the
bitmap font and each cell: ink where the glyph or cell has its shape, the
window's background everywhere else (the masks and the white of the strip
never show).

Screenshots stay in the build folder (test-scratch/bitmap-strip/)."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402
from check_uidemo import SETTLE_SECONDS, DemoLog, end_uidemo, pixel, prepare_window_check, screenshot, start_uidemo  # noqa: E402,E501

TOOLS = ["import", "convert"]
INK, DIMMED, WHITE, BACKGROUND = "000000", "808080", "ffffff", "background"

# (x, y, colour) inside a glyph, by character; the column right of every
# glyph is the gap and shows the background.
GLYPH_SAMPLES = {
    "V": [(0, 0, INK), (3, 0, BACKGROUND), (3, 7, INK)],
    "E": [(0, 0, INK), (5, 0, INK), (5, 1, BACKGROUND), (0, 8, BACKGROUND)],
    "L": [(0, 7, INK), (5, 7, INK), (5, 0, BACKGROUND)],
    "W": [(0, 0, INK), (10, 0, INK), (5, 0, BACKGROUND), (3, 7, INK)],
    "I": [(0, 0, INK), (0, 4, INK), (0, 7, INK), (0, 8, BACKGROUND)],
    "N": [(0, 0, INK), (1, 1, INK), (1, 0, BACKGROUND), (6, 7, INK)],
    "1": [(2, 0, INK), (0, 0, BACKGROUND), (1, 7, INK)],
    ".": [(0, 7, INK), (0, 6, BACKGROUND)],
    "0": [(0, 0, BACKGROUND), (1, 0, INK), (0, 4, INK)],
    "Q": [(6, 7, INK), (3, 0, INK), (0, 0, BACKGROUND)],
    ":": [(0, 2, INK), (0, 3, BACKGROUND), (0, 5, INK)],
    "#": [(0, 2, INK), (0, 0, BACKGROUND), (2, 0, INK)],
    ",": [(0, 8, INK), (0, 5, BACKGROUND)],
}
CELL_SAMPLES = {
    "small-left": [(1, 3, INK), (6, 3, BACKGROUND)],
    "check": [(6, 0, INK), (0, 0, BACKGROUND), (2, 4, INK)],
    "large-down": [(4, 6, INK), (4, 7, BACKGROUND), (0, 2, INK), (0, 1, BACKGROUND)],
    "back-active": [(5, 0, INK), (0, 0, BACKGROUND), (0, 5, INK)],
    "back-dimmed": [(0, 5, DIMMED), (0, 0, BACKGROUND), (5, 11, DIMMED)],
    "forward-active": [(0, 0, INK), (5, 0, BACKGROUND), (5, 6, INK)],
    "header": [(0, 2, DIMMED), (5, 3, WHITE), (0, 0, BACKGROUND), (5, 8, BACKGROUND)],
}


def parse(lines):
    origin, background, glyphs, cells = None, None, [], {}
    for line in lines:
        f = line.split()
        if f[0] == "strip":
            origin, background = (int(f[3]), int(f[4])), f[6]
            glyphs, cells = [], {}
        elif f[0] == "glyph":
            glyphs.append((chr(int(f[1])), int(f[2]), int(f[3]), int(f[4])))
        elif f[0] == "stripcell":
            cells[f[1]] = (int(f[2]), int(f[3]))
    return origin, background, glyphs, cells


def main():
    args = winerun.parse_args()
    folder = prepare_window_check(args, TOOLS, "bitmap-strip")
    log = DemoLog(os.path.join(folder, "log.txt"))
    quit_file = os.path.join(folder, "quit")
    if os.path.exists(quit_file):
        os.remove(quit_file)
    demo = start_uidemo(args, folder, log, quit_file, "--bitmap-strip")
    failures = []
    try:
        log.wait_for(lambda ls: "ready" in ls, "ready")
        origin, background, glyphs, cells = parse(log.lines())
        if origin is None:
            raise SystemExit("uidemo logged no strip window")
        if background in (INK, DIMMED, WHITE):
            failures.append("the background %s cannot be told from the strip's colours" % background)

        def samples(image):
            """The differences between the screenshot and the drawing."""
            found = []

            def expect(what, x, y, colour):
                want = background if colour == BACKGROUND else colour
                got = pixel(image, origin[0] + x, origin[1] + y)
                if got != want:
                    found.append("%s at %d, %d: %s, expected %s" % (what, x, y, got, want))

            for character, x, y, width in glyphs:
                for dx, dy, colour in GLYPH_SAMPLES.get(character, []):
                    expect("glyph %r (%d, %d)" % (character, dx, dy), x + dx, y + dy, colour)
                for dy in range(9):
                    expect("gap after %r" % character, x + width, y + dy, BACKGROUND)
            for name, (x, y) in cells.items():
                for dx, dy, colour in CELL_SAMPLES[name]:
                    expect("cell %s (%d, %d)" % (name, dx, dy), x + dx, y + dy, colour)
            return found

        # The X server shows the first paint a little after the log: the
        # screenshot is taken again until the strip's first samples show,
        # or the settle time is over; then every sample is compared.
        sampled = [glyph for glyph in glyphs if GLYPH_SAMPLES.get(glyph[0])][:1]
        first = [(x + dx, y + dy, colour) for character, x, y, width in sampled
                 for dx, dy, colour in GLYPH_SAMPLES[character]]
        deadline = time.time() + SETTLE_SECONDS
        while True:
            image = screenshot(folder, "root-strip")
            shown = all(pixel(image, origin[0] + x, origin[1] + y) == (background if colour == BACKGROUND else colour)
                        for x, y, colour in first)
            if shown or time.time() > deadline:
                break
            time.sleep(0.5)
        failures.extend(samples(image))
        seen = {character for character, _, _, _ in glyphs}
        for character in GLYPH_SAMPLES:
            if character not in seen:
                failures.append("glyph %r was not drawn" % character)
        for name in CELL_SAMPLES:
            if name not in cells:
                failures.append("cell %s was not drawn" % name)
    finally:
        open(quit_file, "w").close()
        end_uidemo(demo, failures)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("bitmap strip: %d glyphs and %d cells as drawn" % (len(glyphs), len(cells)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
