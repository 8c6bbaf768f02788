#!/usr/bin/env python3
"""The host folders of the file-window benchmark.

    make_bench_files.py FOLDER FILES PER_DIRECTORY browser|sortable

With PER_DIRECTORY 0 all FILES files lie in the new FOLDER itself.
Otherwise there are FILES / PER_DIRECTORY directories below it: one in a
hundred at the top (D00, D01, ...), 99 below each of them (E00 to E98),
every one holding PER_DIRECTORY files numbered through the whole tree.
The names:
- browser: a quarter of the names begin with WIN, so that typing narrows
  step by step; sizes below 100,000 bytes;
- sortable: F0000000.xxx upward, every odd-numbered one a .TMP file (which
  the benchmark's filter hides), the others cycling through four
  extensions; sizes and dates spread, so that each header sorts anew.
"""
import os
import sys

BROWSER_EXTENSIONS = ["TXT", "DAT", "DOC", "BIN"]
SORTABLE_EXTENSIONS = ["DAT", "TXT", "BIN", "DOC"]
BASE_TIME = 1_500_000_000


def directories(folder, count):
    result = []
    for top in range(max(count // 100, 1)):
        result.append(os.path.join(folder, "D%02d" % top))
        for inner in range(99):
            result.append(os.path.join(folder, "D%02d" % top, "E%02d" % inner))
    return result


def browser_file(directory, number):
    stem = "WIN%05d" % number if number % 4 == 0 else "F%06d" % number
    path = os.path.join(directory, "%s.%s" % (stem, BROWSER_EXTENSIONS[(number // 4) % 4]))
    with open(path, "wb") as f:
        f.truncate((number * 7919) % 100_000)


def sortable_file(directory, number):
    extension = "TMP" if number % 2 else SORTABLE_EXTENSIONS[(number // 2) % 4]
    path = os.path.join(directory, "F%07d.%s" % (number, extension))
    with open(path, "wb") as f:
        f.truncate((number * 7919) % 5_000_000)
    stamp = BASE_TIME + (number * 104729) % 300_000_000
    os.utime(path, (stamp, stamp))


def main():
    folder, files, per_directory, style = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    make_file = {"browser": browser_file, "sortable": sortable_file}[style]
    os.makedirs(folder)
    if per_directory == 0:
        for number in range(files):
            make_file(folder, number)
        return
    number = 0
    for directory in directories(folder, files // per_directory):
        os.makedirs(directory, exist_ok=True)
        for _ in range(per_directory):
            make_file(directory, number)
            number += 1


if __name__ == "__main__":
    main()
