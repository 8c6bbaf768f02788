#!/usr/bin/env python3
"""Makes the archive the file-selection list tests open, with the real tool:

    python3 make_selection_list_fixtures.py OUTPUT-FOLDER

A.ZIP (Info-ZIP zip) holds:

    DIR\\X.TXT   DIR\\Y.DAT   DIR\\SUB\\Z.TXT   DIR\\INNER.ZIP   TOP.TXT

INNER.ZIP is an archive inside the archive (a container row of its own).
A missing tool fails the run: the tests that need the file would
otherwise fail for a reason nobody sees.
"""

import os
import sys
import tempfile

from make_file_window_fixtures import run, write_tree

DIRECTORIES = ["DIR", "DIR/SUB"]
FILES = {"DIR/X.TXT": "x\n", "DIR/Y.DAT": "y\n", "DIR/SUB/Z.TXT": "z\n", "TOP.TXT": "top\n"}


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        write_tree(work, DIRECTORIES, FILES)
        run("zip", "-q", "-X", os.path.join(work, "DIR", "INNER.ZIP"), "TOP.TXT", cwd=work)
        archive = os.path.join(out, "A.ZIP")
        if os.path.exists(archive):
            os.remove(archive)
        members = sorted(DIRECTORIES + list(FILES) + ["DIR/INNER.ZIP"])
        run("zip", "-q", "-X", archive, *members, cwd=work)


if __name__ == "__main__":
    main()
