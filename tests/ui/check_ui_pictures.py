"""Reads the pictures drawn at build time for the user interface's
resources with ImageMagick, a reader nobody here wrote: the bitmap strip
is a 240 by 21 bitmap of 4 bits per pixel whose sampled pixels are those
the resource test expects, the program icon holds its 32 and 16 pixel
images, and every cursor is a 32 by 32 picture."""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import winerun  # noqa: E402

PICTURES = "ui/resources/pictures"
INK, PAPER, DIMMED = "000000", "ffffff", "808080"
# A few pixels of the strip: glyph columns, a cell and a mask.
STRIP_SAMPLES = [(52, 0, INK), (52, 8, PAPER), (53, 0, PAPER), (232, 8, INK), (233, 7, PAPER),
                 (34, 9, INK), (28, 9, PAPER), (83, 14, INK), (83, 9, PAPER), (95, 14, DIMMED)]


def tool(arguments):
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SystemExit("%s failed: %s" % (" ".join(arguments), result.stderr))
    return result.stdout


def main():
    args = winerun.parse_args()
    missing = [name for name in ("identify", "convert") if not shutil.which(name)]
    if missing:
        raise SystemExit("missing tools: " + " ".join(missing))
    folder = os.path.join(args.build_dir, PICTURES)
    failures = []

    strip = os.path.join(folder, "bitmap_strip.bmp")
    described = tool(["identify", "-format", "%m %w %h %z\n", strip]).split()
    if described != ["BMP3", "240", "21", "4"]:
        failures.append("bitmap strip: %s, expected a BMP3 of 240 by 21 at 4 bits" % described)
    for x, y, want in STRIP_SAMPLES:
        out = tool(["convert", strip, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"])
        got = re.search(r"#([0-9A-Fa-f]{6})", out).group(1).lower()
        if got != want:
            failures.append("bitmap strip at %d, %d: %s, expected %s" % (x, y, got, want))

    icon = tool(["identify", "-format", "%m %w %h\n", os.path.join(folder, "program.ico")]).split("\n")
    if [line for line in icon if line] != ["ICO 32 32", "ICO 16 16"]:
        failures.append("program icon: %s, expected ICO images of 32 and 16 pixels" % icon)
    for cursor in range(20, 30):
        path = os.path.join(folder, "cursor_%d.cur" % cursor)
        described = tool(["identify", "-format", "%m %w %h", path]).split()
        if described != ["CUR", "32", "32"]:
            failures.append("cursor %d: %s, expected a CUR of 32 by 32" % (cursor, described))

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ui pictures: strip, icon and cursors read back")
    return 0


if __name__ == "__main__":
    sys.exit(main())
