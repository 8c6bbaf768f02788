"""velfs on disk images when an operation cannot succeed: a copy that runs
out of room on a blank 1.44 MB image fails with "the data carrier is full
(error 11006)" and leaves no partial file (mdir, fsck.fat), while a file of
exactly the free size copies whole (mcopy gives it back); rmdir of a
non-empty directory, a new file in a full root directory and a file or
directory with a damaged cluster chain report their real cause and never
"no such file or directory"."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402

args = vt.winerun.parse_args()
base = vt.winerun.scratch_dir(args.build_dir, "velfs-image-errors")
env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
FREE_BYTES = 2847 * 512  # the data area of a blank 1.44 MB image


def win(path):
    return vt.winerun.windows_path(args.build_dir, path)


def host(command):
    result = subprocess.run(command, capture_output=True, env=env)
    if result.returncode != 0:
        vt.fail("%s: exit %d\n%s%s" % (" ".join(command), result.returncode,
                                       result.stdout.decode("latin-1"), result.stderr.decode("latin-1")))
    return result.stdout


def velfs(arguments):
    result = vt.run_velfs(args, arguments, check=False)
    return result.returncode, result.stderr.decode("latin-1")


def content(size, seed):
    block = bytes((i * 13 + seed) & 0xFF for i in range(65536))
    return (block * (size // len(block) + 1))[:size]


# Sizes that end the copy in the middle of a buffer, one byte past the last
# cluster (the write that fails is the final flush) and far past it.
for size in (FREE_BYTES + 1, FREE_BYTES + 5000, FREE_BYTES + 70000):
    image = os.path.join(base, "full-%d.img" % size)
    source = os.path.join(base, "big-%d.bin" % size)
    with open(source, "wb") as handle:
        handle.write(content(size, 1))
    code, errors = velfs(["mkimg", win(image), "1.44M"])
    if code != 0:
        vt.fail("mkimg: %d %s" % (code, errors))
    code, errors = velfs(["cp", win(source), win(image) + ":\\BIG.BIN"])
    if code != 1 or "the data carrier is full (error 11006)" not in errors:
        vt.fail("cp of %d bytes onto a 1.44 MB image: exit %d\n%s" % (size, code, errors))
    listing = host(["mdir", "-b", "-i", image, "::"]).decode("latin-1")
    if "BIG" in listing.upper():
        vt.fail("cp of %d bytes left a partial file:\n%s" % (size, listing))
    host(["fsck.fat", "-n", image])
    free = host(["mdir", "-i", image, "::"]).decode("latin-1")
    if "1 457 664 bytes free" not in free:
        vt.fail("cp of %d bytes: space not given back:\n%s" % (size, free))

# Exactly the free space fits.
image = os.path.join(base, "exact.img")
source = os.path.join(base, "exact.bin")
with open(source, "wb") as handle:
    handle.write(content(FREE_BYTES, 2))
velfs(["mkimg", win(image), "1.44M"])
code, errors = velfs(["cp", win(source), win(image) + ":\\EXACT.BIN"])
if code != 0 or errors:
    vt.fail("cp of the free size: exit %d\n%s" % (code, errors))
host(["fsck.fat", "-n", image])
back = os.path.join(base, "exact-back.bin")
host(["mcopy", "-n", "-i", image, "::/EXACT.BIN", back])
with open(back, "rb") as a, open(source, "rb") as b:
    if a.read() != b.read():
        vt.fail("the file of the free size came back different")

# Messages: built with mkfs.fat and mtools, damaged by hand where needed.
small = os.path.join(base, "small.txt")
with open(small, "wb") as handle:
    handle.write(b"small\n")
image = os.path.join(base, "messages.img")
host(["mkfs.fat", "-C", "-r", "16", image, "1440"])
host(["mmd", "-i", image, "::/FULLDIR"])
host(["mcopy", "-i", image, small, "::/FULLDIR/INNER.TXT"])
for n in range(15):
    host(["mcopy", "-i", image, small, "::/F%d.TXT" % n])
# A file whose chain leaves the FAT: its first cluster links to 0xFF0.
bigger = os.path.join(base, "three clusters.bin")
with open(bigger, "wb") as handle:
    handle.write(content(1500, 3))
damaged = os.path.join(base, "damaged.img")
host(["mkfs.fat", "-C", damaged, "1440"])
host(["mmd", "-i", damaged, "::/DIR"])
host(["mcopy", "-i", damaged, bigger, "::/DIR/BROKEN.BIN"])
with open(damaged, "r+b") as handle:
    image_bytes = bytearray(handle.read())
    root = 512 + 2 * 9 * 512
    dir_cluster = int.from_bytes(image_bytes[root + 26:root + 28], "little")
    dir_data = root + 224 * 32 + (dir_cluster - 2) * 512
    first = int.from_bytes(image_bytes[dir_data + 64 + 26:dir_data + 64 + 28], "little")
    for copy in range(2):
        at = 512 + copy * 9 * 512 + (first // 2) * 3
        group = int.from_bytes(image_bytes[at:at + 3], "little")
        group = (group & 0x000FFF) | (0xFF0 << 12) if first & 1 else (group & 0xFFF000) | 0xFF0
        image_bytes[at:at + 3] = group.to_bytes(3, "little")
    handle.seek(0)
    handle.write(image_bytes)
if subprocess.run(["fsck.fat", "-n", damaged], capture_output=True).returncode == 0:
    vt.fail("fsck.fat finds nothing wrong with the damaged image")

CASES = [
    ("rmdir of a non-empty directory", ["rmdir", win(image) + ":\\FULLDIR"], "The directory is not empty"),
    ("a new file in a full root", ["cp", small, win(image) + ":\\ONE MORE.TXT"], "The root directory is full"),
    ("a file with a broken chain", ["cat", win(damaged) + ":\\DIR\\BROKEN.BIN"], "The disk image is damaged"),
]
for what, arguments, reason in CASES:
    if arguments[0] == "cp":
        arguments = ["cp", win(arguments[1])] + arguments[2:]
    code, errors = velfs(arguments)
    if code != 1 or reason not in errors or "no such file or directory" in errors or "Read error" in errors:
        vt.fail("%s: exit %d\n%s" % (what, code, errors))
listing = host(["mdir", "-b", "-i", image, "::"]).decode("latin-1")
if "ONE" in listing.upper() or "FULLDIR" not in listing.upper():
    vt.fail("the failed operations changed the image:\n" + listing)
host(["fsck.fat", "-n", image])
print("velfs image errors: full carrier reported and no partial file, real causes named")
