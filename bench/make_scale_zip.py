#!/usr/bin/env python3
"""Writes a ZIP archive of many small members for the opening benchmark.

    make_scale_zip.py KIND COUNT OUTPUT

KIND "files": COUNT empty stored members, each with a 5-byte extra field
(an unknown header id, one data byte) and a 1-byte comment, so that every
member keeps header bytes of its own when the archive is opened.
KIND "dirs": COUNT directory members ("d00000/", ...).
Both kinds use Python's zipfile, so the archive is made by a writer
nobody here wrote.
"""
import sys
import zipfile

# A header id no reader knows: kept as it is by readers that keep extras.
UNKNOWN_EXTRA = b"\x99\x99\x01\x00X"


def member(kind, number):
    if kind == "files":
        info = zipfile.ZipInfo("f%06d.txt" % number, date_time=(2020, 1, 2, 3, 4, 6))
        info.extra = UNKNOWN_EXTRA
        info.comment = b"c"
        info.external_attr = 0x20
        return info
    info = zipfile.ZipInfo("d%06d/" % number, date_time=(2020, 1, 2, 3, 4, 6))
    info.external_attr = 0x10
    return info


def main(argv):
    if len(argv) != 4 or argv[1] not in ("files", "dirs"):
        sys.stderr.write(__doc__)
        return 2
    kind, count, output = argv[1], int(argv[2]), argv[3]
    with zipfile.ZipFile(output, "w", zipfile.ZIP_STORED) as archive:
        for number in range(count):
            archive.writestr(member(kind, number), b"")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
