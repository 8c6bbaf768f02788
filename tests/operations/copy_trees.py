"""What the copy checks send through images and archives: a host tree of
files whose bytes follow from their place in it, and a ZIP archive that zip
itself made, to be copied into."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import host_tools  # noqa: E402

# The time of the first file when the tree is stamped; each next file is a
# day newer.
STAMP_BASE = 1000000000
STAMP_STEP = 86400


def content(seed, size):
    return bytes((i * 131 + seed * 7 + (i >> 9)) & 0xFF for i in range(size))


def write_tree(root, sizes, stamped=False):
    """Writes each relative path of sizes under root with its size in bytes,
    the seed being its place in sorted order; stamped gives them known,
    distinct times."""
    for index, (rel, size) in enumerate(sorted(sizes.items())):
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(content(index, size))
        if stamped:
            stamp = STAMP_BASE + index * STAMP_STEP
            os.utime(path, (stamp, stamp))


def zip_made_by_zip(base, name):
    """A new archive base/name holding one small file, made by zip."""
    archive = os.path.join(base, name)
    first = os.path.join(base, "first.txt")
    with open(first, "wb") as handle:
        handle.write(b"made by zip\n")
    host_tools.run_checked(["zip", "-j", "-q", archive, first])
    return archive
