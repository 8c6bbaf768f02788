#!/usr/bin/env python3
"""Hands the archive a directory window made for a new name to unzip:

    python3 check_new_archive.py ARCHIVE

unzip must test it without an error. An archive without members is what a
new name makes, and unzip reports it with its warning code 1 and "zipfile
is empty"; any other warning or error fails, as does a missing unzip or a
missing archive.
"""

import shutil
import subprocess
import sys
import zipfile


def main():
    archive = sys.argv[1]
    if shutil.which("unzip") is None:
        sys.exit("unzip is not installed")
    tested = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
    output = tested.stdout + tested.stderr
    empty_warning = tested.returncode == 1 and "zipfile is empty" in output
    if tested.returncode != 0 and not empty_warning:
        sys.exit(f"unzip -t refused {archive} ({tested.returncode}):\n{output}")
    with zipfile.ZipFile(archive) as made:
        if made.namelist():
            sys.exit(f"a new archive holds members: {made.namelist()}")
    print(output.strip())


if __name__ == "__main__":
    main()
