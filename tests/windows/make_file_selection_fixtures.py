#!/usr/bin/env python3
"""Makes the nested container the file-selection tests open, with the real
tools (written here, no outside files; the same licence as the project):

    python3 make_file_selection_fixtures.py OUTPUT-FOLDER

N.VEL: a FAT12 floppy image (mkfs.fat, filled by mcopy) that holds A.ZIP
(Info-ZIP zip) with the directory SUB and its member INNER.TXT, so a path
goes through two containers: N.VEL:\\A.ZIP:\\SUB. A missing tool fails the
run: the tests that need the file would otherwise fail for a reason nobody
sees.
"""

import os
import sys
import tempfile

from make_file_window_fixtures import run


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "SUB"))
        with open(os.path.join(work, "SUB", "INNER.TXT"), "w") as f:
            f.write("inside\n")
        archive = os.path.join(work, "A.ZIP")
        run("zip", "-q", "-X", "-r", archive, "SUB", cwd=work)
        image = os.path.join(out, "N.VEL")
        if os.path.exists(image):
            os.remove(image)
        run("mkfs.fat", "-C", "-F", "12", image, "1440")
        run("mcopy", "-i", image, archive, "::A.ZIP")


if __name__ == "__main__":
    main()
