"""Every function the 32-bit programs import is one that both Windows 95 and
Windows NT 4.0 export: each import of each .exe and .dll of the i686 build
(as objdump -p lists them) must have its row in
tests/fixtures/period-imports.txt, or be an export of one of the product's
own libraries built beside it (VELWIN32.DLL). Calls of later systems are bound
at start through GetProcAddress and so are no imports.

Usage: period_imports_check.py --i686-dir BUILD/i686 --source-dir SOURCE"""

import argparse
import os
import re
import shutil
import subprocess
import sys

OBJDUMP = "i686-w64-mingw32-objdump"
# The programs the i686 build always makes: a missing one fails the check
# (every other .exe and .dll found there is checked too).
PROGRAMS = [
    "app/Velwin.exe",
    "app/VELWIN32.DLL",
    "corvex/CORVEX32.exe",
    "sfx/sfxzip.exe",
    "sfx/sfxzip_linked.exe",
    "tools/uidemo/uidemo.exe",
    "tools/velfs/velfs.exe",
]


def read_list(path):
    allowed = set()
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, start=1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3 or not all(field.strip() for field in fields):
                sys.exit("%s line %d: want DLL, function and source, tab-separated: %r" % (path, number, line))
            allowed.add((fields[0].lower(), fields[1]))
    return allowed


def imports_of(path):
    output = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    found = []
    dll = None
    for line in output.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            continue
        entry = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if dll and entry:
            found.append((dll, entry.group(1)))
        elif dll and re.match(r"\s+[0-9a-f]+\s+<none>", line):
            found.append((dll, "#ordinal " + line.split()[-1]))
    if not found:
        sys.exit("%s: objdump listed no imports (unreadable output?)" % path)
    return found


def exports_of(path):
    """The names a library of the build exports, as (dll, function) pairs."""
    output = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    found = set()
    in_table = False
    for line in output.splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_table = True
            continue
        if in_table:
            entry = re.match(r"\s+\[\s*\d+\]\s+(\S+)\s*$", line)
            if not entry:
                break
            found.add((os.path.basename(path).lower(), entry.group(1)))
    return found


def programs_in(build):
    found = []
    for root, folders, files in os.walk(build):
        folders[:] = [folder for folder in folders if folder != "CMakeFiles"]
        for name in files:
            if name.lower().endswith((".exe", ".dll")):
                found.append(os.path.relpath(os.path.join(root, name), build))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--i686-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    arguments = parser.parse_args()
    if not shutil.which(OBJDUMP):
        sys.exit("%s is not installed" % OBJDUMP)
    allowed = read_list(os.path.join(arguments.source_dir, "tests", "fixtures", "period-imports.txt"))
    missing = [program for program in PROGRAMS if not os.path.isfile(os.path.join(arguments.i686_dir, program))]
    if missing:
        sys.exit("not built in %s: %s" % (arguments.i686_dir, ", ".join(missing)))
    built = programs_in(arguments.i686_dir)
    for library in built:
        if library.lower().endswith(".dll"):
            allowed |= exports_of(os.path.join(arguments.i686_dir, library))
    problems = []
    for program in built:
        for dll, function in imports_of(os.path.join(arguments.i686_dir, program)):
            if (dll, function) not in allowed:
                problems.append("%s imports %s!%s" % (program, dll, function))
    for problem in problems:
        print(problem)
    if problems:
        sys.exit("%d imports that Windows 95 or NT 4.0 lack (bind them at start instead)" % len(problems))
    print("every import is in period-imports.txt")


if __name__ == "__main__":
    main()
