#!/usr/bin/env python3
"""Makes the containers the tree-model tests open, with the real tools:

    python3 make_tree_model_fixtures.py OUTPUT-FOLDER

TREE.ZIP (Info-ZIP zip) and TREE.VEL (a FAT12 floppy image made by
mkfs.fat, its directories by mmd, its files by mcopy) hold the same tree:

    A\\B\\C\\   A\\B\\F.TXT   A\\D\\   E\\   G.TXT

LOOP is a host folder whose directory A holds two links back up the
tree, as a junction would: UP to LOOP and SELF to A itself (Wine lists a
host symlink as a directory with the file index of its target).

A missing tool fails the run: the tests that need the files would
otherwise fail for a reason nobody sees.
"""

import os
import shutil
import sys
import tempfile

from make_file_window_fixtures import run, write_tree

DIRECTORIES = ["A", "A/B", "A/B/C", "A/D", "E"]
FILES = {"A/B/F.TXT": "in b\n", "G.TXT": "at the top\n"}


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        write_tree(work, DIRECTORIES, FILES)
        archive = os.path.join(out, "TREE.ZIP")
        if os.path.exists(archive):
            os.remove(archive)
        run("zip", "-q", "-X", "-r", archive, *sorted(DIRECTORIES + list(FILES)), cwd=work)
        loop = os.path.join(out, "LOOP")
        if os.path.lexists(loop):
            shutil.rmtree(loop)
        os.makedirs(os.path.join(loop, "A", "B"))
        os.symlink("..", os.path.join(loop, "A", "UP"))
        os.symlink(".", os.path.join(loop, "A", "SELF"))
        image = os.path.join(out, "TREE.VEL")
        if os.path.exists(image):
            os.remove(image)
        run("mkfs.fat", "-C", "-F", "12", image, "1440")
        for directory in DIRECTORIES:
            run("mmd", "-i", image, "::" + directory)
        for name in FILES:
            run("mcopy", "-i", image, os.path.join(work, name), "::" + name)


if __name__ == "__main__":
    main()
