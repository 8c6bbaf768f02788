#!/usr/bin/env python3
"""Makes the containers the file-window tests open, with the real tools:

    python3 make_file_window_fixtures.py OUTPUT-FOLDER

A.ZIP (Info-ZIP zip: a deflated member, a stored member and a directory
with a member) and F.VEL (a FAT12 floppy image made by mkfs.fat, filled by
mcopy). A missing tool fails the run: the tests that need the files would
otherwise fail for a reason nobody sees.
"""

import os
import shutil
import subprocess
import sys
import tempfile


def run(*command, cwd=None):
    if shutil.which(command[0]) is None:
        sys.exit(f"{command[0]} is not installed")
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def write_tree(root, directories, files):
    """The directories, then the files (name: text), below root."""
    for directory in directories:
        os.makedirs(os.path.join(root, directory), exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(root, name), "w") as f:
            f.write(text)


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "README.TXT"), "w") as f:
            f.write("read me\n" * 200)
        with open(os.path.join(work, "STORED.BIN"), "wb") as f:
            f.write(bytes(range(256)) * 4)
        os.mkdir(os.path.join(work, "SUB"))
        with open(os.path.join(work, "SUB", "INNER.TXT"), "w") as f:
            f.write("inside\n")
        archive = os.path.join(out, "A.ZIP")
        if os.path.exists(archive):
            os.remove(archive)
        run("zip", "-q", "-X", archive, "README.TXT", cwd=work)
        run("zip", "-q", "-X", "-0", archive, "STORED.BIN", cwd=work)
        run("zip", "-q", "-X", "-r", archive, "SUB", cwd=work)
        image = os.path.join(out, "F.VEL")
        if os.path.exists(image):
            os.remove(image)
        run("mkfs.fat", "-C", "-F", "12", image, "1440")
        for name in ("README.TXT", "STORED.BIN"):
            run("mcopy", "-i", image, os.path.join(work, name), "::" + name)
        run("mmd", "-i", image, "::SUB")
        run("mcopy", "-i", image, os.path.join(work, "SUB", "INNER.TXT"), "::SUB/INNER.TXT")


if __name__ == "__main__":
    main()
