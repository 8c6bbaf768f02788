"""Hostile disk images end with an error and write nothing outside the
folder they are extracted into: a cluster loop, a directory that contains
itself, long names "..\\x" and "..", names with ':' and '/', and boot
sectors whose fields describe no consistent image. The walks over chains and
directories are bounded, so each probe's work is bounded too: the checks
assert the errors and the size of what comes out, and the only clock is a
generous time-out that catches a hang."""

import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

args = winerun.parse_args()
host_tools.require("disk_image_hostile", "mformat")
base = winerun.scratch_dir(args.build_dir, "disk-image-hostile")
PROBE = os.path.join("tests", "fs", "disk_image_probe.exe")
# Far beyond any bounded walk, even on a loaded machine: only a hang gets here.
HANG_SECONDS = 120


def fail(message):
    raise SystemExit("FAIL: " + message)


def win(path):
    return winerun.windows_path(args.build_dir, path)


def blank():
    image = os.path.join(base, "blank.img")
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    subprocess.run(["mformat", "-C", "-f", "1440", "-i", image, "::"], check=True, env=env, capture_output=True)
    with open(image, "rb") as handle:
        data = bytearray(handle.read())
    os.remove(image)
    return data


class Image:
    def __init__(self):
        self.data = blank()
        d = self.data
        self.spc = d[13]
        reserved, self.fats, self.root_entries = struct.unpack_from("<HBH", d, 14)
        self.fat_sectors = struct.unpack_from("<H", d, 22)[0]
        self.fat = reserved * 512
        self.root = self.fat + self.fats * self.fat_sectors * 512
        self.data_offset = self.root + self.root_entries * 32

    def set_fat(self, n, value):
        for copy in range(self.fats):
            at = self.fat + copy * self.fat_sectors * 512 + (n // 2) * 3
            group = self.data[at] | (self.data[at + 1] << 8) | (self.data[at + 2] << 16)
            if n & 1:
                group = (group & 0x000FFF) | (value << 12)
            else:
                group = (group & 0xFFF000) | value
            self.data[at:at + 3] = bytes([group & 0xFF, (group >> 8) & 0xFF, group >> 16])

    def cluster(self, n):
        return self.data_offset + (n - 2) * self.spc * 512

    def entry(self, at, name11, attributes, cluster, size):
        e = bytearray(32)
        e[0:11] = name11
        e[11] = attributes
        struct.pack_into("<HHHI", e, 22, 0, (40 << 9) | (1 << 5) | 1, cluster, size)
        self.data[at:at + 32] = e

    def long_name(self, at, name, name11, attributes, cluster, size):
        total = 0
        for b in name11:
            total = (((total & 1) << 7) + (total >> 1) + b) & 0xFF
        chars = [ord(c) for c in name] + [0]
        chars += [0xFFFF] * (-len(chars) % 13)
        parts = len(chars) // 13
        offsets = [1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30]
        for i in range(parts):
            seq = parts - i
            e = bytearray(32)
            e[0] = seq | (0x40 if i == 0 else 0)
            e[11] = 0x0F
            e[13] = total
            for k, off in enumerate(offsets):
                struct.pack_into("<H", e, off, chars[(seq - 1) * 13 + k])
            self.data[at + i * 32:at + i * 32 + 32] = e
        self.entry(at + parts * 32, name11, attributes, cluster, size)

    def save(self, name):
        path = os.path.join(base, name)
        with open(path, "wb") as handle:
            handle.write(self.data)
        return path


def snapshot():
    seen = set()
    for root, dirs, files in os.walk(base):
        for name in dirs + files:
            seen.add(os.path.relpath(os.path.join(root, name), base))
    return seen


def run_probe(image, lines, target):
    script = os.path.join(base, "script.txt")
    with open(script, "w", encoding="latin-1") as handle:
        handle.write("\n".join(lines) + "\n")
    before = snapshot()
    try:
        result = winerun.run_windows(args, PROBE, [win(image), win(script)], timeout=HANG_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        fail("%s still ran after %d s: a walk does not end" % (image, HANG_SECONDS))
    created = snapshot() - before
    outside = [p for p in created if not (target and (p == target or p.startswith(target + os.sep)))
               and p != "script.txt"]
    if outside:
        fail("%s wrote outside its target: %s" % (image, outside))
    return result.returncode, result.stdout.decode("latin-1").splitlines()


# A file whose chain loops, a directory whose chain loops, a directory that
# holds itself and one that leads back to its parent.
img = Image()
img.entry(img.root, b"LOOP    BIN", 0x20, 2, 20000)
img.set_fat(2, 3)
img.set_fat(3, 2)
img.entry(img.root + 32, b"DIRLOOP    ", 0x10, 4, 0)
img.set_fat(4, 4)
img.entry(img.root + 64, b"SELF       ", 0x10, 5, 0)
img.set_fat(5, 0xFFF)
img.entry(img.cluster(5), b".          ", 0x10, 5, 0)
img.entry(img.cluster(5) + 32, b"..         ", 0x10, 0, 0)
img.entry(img.cluster(5) + 64, b"AGAIN      ", 0x10, 5, 0)
img.entry(img.cluster(5) + 96, b"UP         ", 0x10, 6, 0)
img.set_fat(6, 0xFFF)
img.entry(img.cluster(6), b".          ", 0x10, 6, 0)
img.entry(img.cluster(6) + 32, b"..         ", 0x10, 5, 0)
img.entry(img.cluster(6) + 64, b"BACK       ", 0x10, 5, 0)
img.entry(img.root + 96, b"OK      TXT", 0x20, 7, 5)
img.set_fat(7, 0xFFF)
img.data[img.cluster(7):img.cluster(7) + 5] = b"fine\n"
path = img.save("loops.img")
os.makedirs(os.path.join(base, "loops-out"))
code, out = run_probe(path, ["get\t/LOOP.BIN\t" + win(os.path.join(base, "loops-out", "loop.bin")),
                             "ls", "extract\t" + win(os.path.join(base, "loops-out"))], "loops-out")
# Each loop is cut where it closes: the file's chain fails to open, each
# directory that leads back into its own path is unreadable, and the walk
# lists every other entry exactly once.
FILE_OPEN_FAILED = 11004
DIRECTORY_UNREADABLE = 11003
want = ["fail %d get" % FILE_OPEN_FAILED,
        "L ::/DIRLOOP/", "unreadable ::/DIRLOOP/", "L ::/LOOP.BIN", "L ::/OK.TXT",
        "L ::/SELF/", "L ::/SELF/AGAIN/", "unreadable ::/SELF/AGAIN/",
        "L ::/SELF/UP/", "L ::/SELF/UP/BACK/", "unreadable ::/SELF/UP/BACK/",
        "ok ls", "fail %d extract" % DIRECTORY_UNREADABLE, "done"]
got = [line.split("\t")[0] for line in out]
if code != 0 or got != want:
    fail("loops: exit %d, expected\n%s\ngot\n%s" % (code, "\n".join(want), "\n".join(out)))
with open(os.path.join(base, "loops-out", "OK.TXT"), "rb") as handle:
    if handle.read() != b"fine\n":
        fail("the sound file was not extracted")
print("loops: the looping file fails, the listing stops at each loop, extraction ends")

# Names that would leave their directory or name a drive.
img = Image()
img.long_name(img.root, "..\\x", b"X~1        ", 0x20, 0, 0)
img.long_name(img.root + 2 * 32, "..", b"DOTDOT~1   ", 0x20, 0, 0)
img.entry(img.root + 4 * 32, b"A:B     TXT", 0x20, 0, 0)
img.long_name(img.root + 5 * 32, "c:/y", b"CY~1       ", 0x20, 0, 0)
img.long_name(img.root + 7 * 32, "..", b"DD~1       ", 0x10, 0, 0)
img.long_name(img.root + 9 * 32, "\u012f\u015cetc", b"ETC~1      ", 0x20, 0, 0)
path = img.save("names.img")
target = "names-out"
os.makedirs(os.path.join(base, target))
code, out = run_probe(path, ["ls", "extract\t" + win(os.path.join(base, target))], target)
listed = sorted(line[2:] for line in out if line.startswith("L "))
want = sorted(["::/___x", "::/A_B.TXT", "::/c__y", "::/__etc"])
if code != 0 or listed != want:
    fail("names: exit %d, listed %s, expected %s\n%s" % (code, listed, want, "\n".join(out)))
extracted = sorted(os.listdir(os.path.join(base, target)))
if extracted != sorted(name[3:] for name in want):
    fail("names: extracted %s" % extracted)
print("names: mapped to %s, nothing written outside" % ", ".join(extracted))

# Boot sectors whose fields describe no consistent image.
cases = [("sectors per cluster 0", 13, "<B", 0), ("no FAT", 16, "<B", 0), ("root entries 0", 17, "<H", 0),
         ("reserved 0", 14, "<H", 0), ("areas beyond the end", 14, "<H", 0xFFFF),
         ("FAT too small", 22, "<H", 1), ("total sectors", 19, "<H", 2881), ("sector size", 11, "<H", 4096),
         ("unknown media", 21, "<B", 0xF8), ("FATs beyond the end", 16, "<B", 250)]
OPEN_FAILED = 1
for what, offset, fmt, value in cases:
    img = Image()
    struct.pack_into(fmt, img.data, offset, value)
    path = img.save("boot.img")
    code, out = run_probe(path, ["ls"], None)
    if code != 3 or out != ["open failed %d" % OPEN_FAILED]:
        fail("boot sector with %s: exit %d\n%s" % (what, code, "\n".join(out)))
    os.remove(path)
print("boot sectors: %d inconsistent ones refused" % len(cases))
