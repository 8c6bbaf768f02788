"""Every file of tests/fixtures has its line in MANIFEST.tsv (where it comes
from and under which licence) and every line names a file that is there.

Usage: check_fixtures_manifest.py FIXTURES-FOLDER"""

import os
import sys

COLUMNS = ["path", "format", "exercises", "password", "source", "licence"]
# The folder's own description, which needs no line.
OWN_FILES = {"MANIFEST.tsv", "README.md"}


def read_manifest(folder, problems):
    rows = {}
    with open(os.path.join(folder, "MANIFEST.tsv"), encoding="utf-8") as manifest:
        lines = manifest.read().splitlines()
    if not lines or lines[0].split("\t") != COLUMNS:
        problems.append("MANIFEST.tsv must start with the columns " + " ".join(COLUMNS))
        return rows
    for number, line in enumerate(lines[1:], start=2):
        fields = line.split("\t")
        if len(fields) != len(COLUMNS) or not all(field.strip() for field in fields):
            problems.append("MANIFEST.tsv line %d: %d fields, some empty: %r" % (number, len(fields), line))
            continue
        if fields[0] in rows:
            problems.append("MANIFEST.tsv line %d: %s listed twice" % (number, fields[0]))
        rows[fields[0]] = fields
    return rows


def files_below(folder):
    found = set()
    for directory, _, names in os.walk(folder):
        for name in names:
            rel = os.path.relpath(os.path.join(directory, name), folder).replace(os.sep, "/")
            if rel not in OWN_FILES:
                found.add(rel)
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    problems = []
    rows = read_manifest(folder, problems)
    files = files_below(folder)
    for rel in sorted(files - set(rows)):
        problems.append("%s has no line in MANIFEST.tsv" % rel)
    for rel in sorted(set(rows) - files):
        problems.append("MANIFEST.tsv lists %s, which is not there" % rel)
    for problem in problems:
        print("FAIL " + problem)
    if problems:
        return 1
    print("%d fixtures, each with its source and licence" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
