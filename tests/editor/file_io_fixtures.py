#!/usr/bin/env python3
"""Makes the containers the editor's file tests save into, with the real
tools, and names the bytes the tests and the check after them expect:

    python3 file_io_fixtures.py OUTPUT-FOLDER

A.ZIP (Info-ZIP zip): DIR/X.TXT with LF line ends and two other members.
F.VEL (a FAT12 floppy image made by mkfs.fat, filled by mcopy): X.TXT.
FULL.VEL: X.TXT and a filler that leaves two free clusters, room for a
longer X.TXT written in place but not for a second copy beside the first.
A missing tool fails the run.
"""

import os
import re
import shutil
import subprocess
import sys

# What the containers hold before the tests.
ZIP_OLD = b"old zip text\nsecond line\n"
ZIP_OTHERS = {"README.TXT": b"read me\r\n" * 50, "DIR/KEEP.TXT": b"keep me as I am\r\n"}
IMAGE_OLD = b"old image text\r\n"
FULL_OLD = (b"x" * 99 + b"\r\n") * 15       # 1515 bytes: three clusters
# What the tests save (the editor writes CR LF between lines).
ZIP_NEW = b"new zip text\r\nsecond line\r\n"
IMAGE_NEW = b"new image text\r\nline two"
FULL_NEW_LENGTH = 2000                       # four clusters
CLUSTER = 512
FREE_CLUSTERS_LEFT = 2


def run(*command, cwd=None, capture=False):
    if shutil.which(command[0]) is None:
        sys.exit(f"{command[0]} is not installed")
    done = subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.PIPE if capture else subprocess.DEVNULL)
    return done.stdout.decode("latin-1") if capture else ""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def free_bytes(image):
    listing = run("mdir", "-i", image, "::", capture=True)
    for line in listing.splitlines():
        if "bytes free" in line:
            return int(re.sub(r"[^0-9]", "", line.split("bytes free")[0]))
    sys.exit(f"mdir shows no free space of {image}")


def make_image(path, files):
    if os.path.exists(path):
        os.remove(path)
    run("mkfs.fat", "-C", "-F", "12", path, "1440")
    for name, source in files:
        run("mcopy", "-i", path, source, "::" + name)


def main():
    out = os.path.abspath(sys.argv[1])
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    os.makedirs(os.path.join(out, "host"))
    # The sources of the containers' files, kept beside them.
    work = os.path.join(out, "sources")
    write(os.path.join(work, "DIR", "X.TXT"), ZIP_OLD)
    for name, data in ZIP_OTHERS.items():
        write(os.path.join(work, *name.split("/")), data)
    members = ["README.TXT", "DIR/KEEP.TXT", "DIR/X.TXT"]
    run("zip", "-q", "-X", os.path.join(out, "A.ZIP"), *members, cwd=work)
    write(os.path.join(work, "IMAGE.TXT"), IMAGE_OLD)
    make_image(os.path.join(out, "F.VEL"), [("X.TXT", os.path.join(work, "IMAGE.TXT"))])
    full = os.path.join(out, "FULL.VEL")
    write(os.path.join(work, "FULL.TXT"), FULL_OLD)
    make_image(full, [("X.TXT", os.path.join(work, "FULL.TXT"))])
    filler = free_bytes(full) - FREE_CLUSTERS_LEFT * CLUSTER
    write(os.path.join(work, "FILLER.BIN"), b"\xf6" * filler)
    run("mcopy", "-i", full, os.path.join(work, "FILLER.BIN"), "::FILLER.BIN")
    if free_bytes(full) != FREE_CLUSTERS_LEFT * CLUSTER:
        sys.exit(f"FULL.VEL has {free_bytes(full)} bytes free")


if __name__ == "__main__":
    main()
