"""The test tree of the velfs host checks and the parser of velfs's output.

The tree holds names with blanks and characters of code page 1252 (stored
on the host in UTF-8, which Wine maps to 1252), files of the sizes around
the buffer and cluster edges, a read-only file, a hidden (dot) file, a
sparse 5 GiB file, and last-write times in winter and summer time."""

import calendar
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import winerun  # noqa: E402,F401  (re-exported for the checks)

VELFS = os.path.join("tools", "velfs", "velfs.exe")
ZONE = "Europe/Berlin"  # the zone of scripts/wine-env.sh
BIG = 5 * 1024 ** 3

SIZES = [0, 1, 4095, 4096, 12287, 12288, 12289, 1024 * 1024]


WINTER = calendar.timegm((2023, 1, 15, 12, 0, 0))
SUMMER = calendar.timegm((2023, 7, 15, 12, 34, 56))
OLD = calendar.timegm((1999, 11, 22, 23, 59, 59))

# relative path (host, '/'-separated) -> size, or None for a directory.
TREE = {
    "a plain.txt": 5,
    "Caf\u00e9 \u00e9": None,
    "Caf\u00e9 \u00e9/Stra\u00dfe \u00df.bin": 4096,
    "Caf\u00e9 \u00e9/deeper": None,
    "Caf\u00e9 \u00e9/deeper/last one": 1,
    "dir with blanks": None,
    "dir with blanks/empty": 0,
    "read only.txt": 12,
    ".hidden": 3,
    "sparse 5 GiB.bin": BIG,
}
for size in SIZES:
    TREE["sizes/size %d.bin" % size] = size
TREE["sizes"] = None


def build(root, with_big=True):
    """Creates the tree below root; returns {relative path: size or None}."""
    rng = random.Random(1252)
    tree = dict(TREE)
    if not with_big:
        del tree["sparse 5 GiB.bin"]
    for rel, size in sorted(tree.items()):
        path = os.path.join(root, rel)
        if size is None:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if size == BIG:
            with open(path, "wb") as f:
                f.truncate(size)
                # A few bytes in the middle and at the end, so that a copy
                # that lost data in the holes shows.
                f.seek(size // 2)
                f.write(b"middle")
                f.seek(size - 3)
                f.write(b"end")
        else:
            with open(path, "wb") as f:
                f.write(bytes(rng.getrandbits(8) for _ in range(size)))
    # Times last, directories bottom-up (writing a file touches its directory).
    times = [WINTER, SUMMER, OLD, WINTER + 1, SUMMER + 3599]
    for index, rel in enumerate(sorted(tree, key=lambda r: -r.count("/"))):
        stamp = times[index % len(times)]
        os.utime(os.path.join(root, rel), (stamp, stamp))
    os.chmod(os.path.join(root, "read only.txt"), 0o444)
    return tree


def local_text(seconds):
    os.environ["TZ"] = ZONE
    time.tzset()
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(int(seconds)))


def expected_attributes(path, name, is_dir):
    st = os.stat(path)
    read_only = not (st.st_mode & 0o200)
    hidden = name.startswith(".")
    return ("R" if read_only else "-") + ("H" if hidden else "-") + "-" + ("-" if is_dir else "A")


def parse_ls(stdout):
    """velfs ls lines as (type, size, attributes, time text, name) with the
    name decoded from code page 1252 and '\\' turned into '/'."""
    entries = []
    text = stdout.decode("cp1252")
    assert "\r" not in text, "lines end with LF only"
    for line in text.split("\n")[:-1]:
        kind, size, attrs, day, clock, name = line.split(" ", 5)
        entries.append((kind, int(size), attrs, day + " " + clock, name.replace("\\", "/")))
    if text and not text.endswith("\n"):
        raise AssertionError("output does not end with a line end: %r" % text[-40:])
    return entries


def run_velfs(args, arguments, check=True, timeout=600):
    return winerun.run_windows(args, VELFS, arguments, timeout=timeout, check=check)


def fail(message):
    raise SystemExit("FAIL: " + message)
