#!/usr/bin/env python3
"""Judges the containers after the editor's file tests saved into them:

    python3 file_io_check.py FOLDER

A.ZIP: unzip -t passes, DIR/X.TXT holds the new text, its backup DIR/X.BAK
the old one, the other members are unchanged. F.VEL: mtype gives the new
text and fsck.fat -n finds nothing. FULL.VEL: the refused save left X.TXT
as it was (mcopy, cmp) and the image clean. A missing tool fails.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import file_io_fixtures as fixtures  # noqa: E402

failures = []


def tool(*command):
    if shutil.which(command[0]) is None:
        sys.exit(f"{command[0]} is not installed")
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def expect(what, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + what + (f": {detail}" if detail and not condition else ""))
    if not condition:
        failures.append(what)


def main():
    folder = os.path.abspath(sys.argv[1])
    archive = os.path.join(folder, "A.ZIP")
    tested = tool("unzip", "-t", archive)
    expect("unzip -t A.ZIP", tested.returncode == 0, tested.stdout.decode("latin-1"))
    member = tool("unzip", "-p", archive, "DIR/X.TXT")
    expect("A.ZIP DIR/X.TXT is the new text", member.stdout == fixtures.ZIP_NEW, repr(member.stdout))
    backup = tool("unzip", "-p", archive, "DIR/X.BAK")
    expect("A.ZIP DIR/X.BAK is the old text", backup.stdout == fixtures.ZIP_OLD, repr(backup.stdout))
    for name, data in fixtures.ZIP_OTHERS.items():
        other = tool("unzip", "-p", archive, name)
        expect(f"A.ZIP {name} unchanged", other.returncode == 0 and other.stdout == data)
    listed = tool("unzip", "-Z1", archive).stdout.decode("latin-1").split()
    expect("A.ZIP holds no other members", sorted(listed) == sorted(list(fixtures.ZIP_OTHERS) + ["DIR/X.TXT", "DIR/X.BAK"]),
           " ".join(listed))

    image = os.path.join(folder, "F.VEL")
    typed = tool("mtype", "-i", image, "::X.TXT")
    expect("F.VEL X.TXT is the new text", typed.stdout == fixtures.IMAGE_NEW, repr(typed.stdout))
    checked = tool("fsck.fat", "-n", image)
    expect("fsck.fat -n F.VEL", checked.returncode == 0, checked.stdout.decode("latin-1"))

    full = os.path.join(folder, "FULL.VEL")
    copied = os.path.join(folder, "FULL-X.TXT")
    old = os.path.join(folder, "FULL-OLD.TXT")
    with open(old, "wb") as f:
        f.write(fixtures.FULL_OLD)
    got = tool("mcopy", "-o", "-i", full, "::X.TXT", copied)
    expect("mcopy FULL.VEL X.TXT", got.returncode == 0, got.stdout.decode("latin-1"))
    same = tool("cmp", old, copied)
    expect("FULL.VEL X.TXT is the old text", same.returncode == 0, same.stdout.decode("latin-1"))
    checked = tool("fsck.fat", "-n", full)
    expect("fsck.fat -n FULL.VEL", checked.returncode == 0, checked.stdout.decode("latin-1"))
    listed = tool("mdir", "-b", "-i", full, "::").stdout.decode("latin-1").split()
    expect("FULL.VEL holds no temporary file", sorted(listed) == ["::/FILLER.BIN", "::/X.TXT"], " ".join(listed))
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
