"""Hostile and damaged archives through velfs x and t: member names that
try to leave the target ("../x", "/abs", "C:x", a backslash path, the
device name CON), sizes that lie, damaged data and a truncated central
directory write nothing outside the target, leave no half-extracted
member and end with a failure. A commit that finds no room (an archive
inside a small FAT12 image, a file too big added to it) fails and leaves
the old archive as it was, and no stray new container in the image."""

import os
import random
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

check = vz.Check("velfs-zip-hostile", tools=("fsck.fat", "mtype", "mcopy", "mdir"))
TEXT = b"hostile member\r\n" * 64


def make_zip(path, members, method=zipfile.ZIP_STORED):
    """members: (name, bytes); names are stored as given."""
    with zipfile.ZipFile(path, "w", method) as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, (2023, 3, 14, 10, 20, 30))
            info.compress_type = method
            z.writestr(info, data)


def sandbox_listing(sandbox):
    found = []
    for directory, dirs, names in os.walk(sandbox):
        for name in dirs + names:
            found.append(os.path.relpath(os.path.join(directory, name), sandbox))
    return sorted(found)


def extract_must_fail(label, archive_bytes, allowed_inside=None, code=1, test_code=1):
    """Extracts into sandbox/target: velfs must fail (code None: may also
    succeed), and afterwards the sandbox holds only the archive and the
    target (whose files, when allowed_inside is given, are exactly those
    names). velfs t must end with test_code."""
    sandbox = check.path(label)
    os.makedirs(sandbox)
    archive = os.path.join(sandbox, "h.zip")
    with open(archive, "wb") as f:
        f.write(archive_bytes)
    target = os.path.join(sandbox, "target")
    result = check.velfs(["x", check.win(archive), check.win(target)], code=code)
    if result.returncode != 0 and not any(line.startswith("velfs: x: ") for line in result.text.splitlines()):
        vz.fail("%s: no failure line:\n%s" % (label, result.text))
    outside = [entry for entry in sandbox_listing(sandbox)
               if entry != "h.zip" and entry != "target" and not entry.startswith("target" + os.sep)]
    if outside:
        vz.fail("%s: written outside the target: %r" % (label, outside))
    if os.path.exists(check.path("x")) or os.path.exists(check.path("abs")):
        vz.fail("%s: written above the sandbox" % label)
    inside = vz.files_below(target) if os.path.isdir(target) else []
    if allowed_inside is not None and inside != sorted(allowed_inside):
        vz.fail("%s: files in the target %r, expected %r" % (label, inside, sorted(allowed_inside)))
    for name in inside:
        if name.split(os.sep)[-1].upper() in ("CON", "NUL", "AUX", "PRN", "COM1", "LPT1"):
            vz.fail("%s: a device name was written: %s" % (label, name))
    check.velfs(["t", check.win(archive)], code=test_code)
    return inside


def zip_bytes(members, method=zipfile.ZIP_STORED):
    path = check.path("build.zip")
    make_zip(path, members, method)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return bytearray(data)


# Names that try to leave the target or name a device: the archive class
# confines them when it reads the archive, so each member comes out under a
# safe name inside the target, and x and t end with a failure that says so.
HOSTILE_NAMES = (("dotdot", "../x"), ("deeper-dotdot", "a/../../x"), ("absolute", "/abs"), ("drive", "C:x"),
                 ("backslash", "..\\x"), ("device", "CON"), ("device-ext", "sub/nul.txt"))
for label, name in HOSTILE_NAMES:
    inside = extract_must_fail("name-" + label, bytes(zip_bytes([(name, TEXT), ("fine.txt", b"fine")])))
    tested = check.velfs(["t", check.win(os.path.join(check.path("name-" + label), "h.zip"))], code=1)
    if "1 member name was changed to stay inside the target" not in tested.text:
        vz.fail("name %r: velfs t does not say that the name was changed:\n%s" % (name, tested.text))
    if "fine.txt" not in inside or len(inside) != 2:
        vz.fail("name %r: the target holds %r" % (name, inside))
# All of them in one archive with a member whose sizes lie: the run ends
# with a failure and nothing lands outside.
members = [(name, TEXT) for label, name in HOSTILE_NAMES] + [("lying.txt", TEXT)]
data = zip_bytes(members)
lying = data.find(b"lying.txt") - 30
data[lying + 18:lying + 26] = struct.pack("<II", len(TEXT) + 500, len(TEXT) + 500)
extract_must_fail("names-together", bytes(data))

# A stored member whose sizes claim more than it holds (it would run into
# the central directory), and a deflated one whose size claims less than
# its data give.
for label, method, delta in (("sizes-larger", zipfile.ZIP_STORED, 200), ("sizes-smaller", zipfile.ZIP_DEFLATED, -300)):
    data = zip_bytes([("lying.txt", TEXT), ("fine.txt", b"fine")], method)
    central = data.find(b"PK\x01\x02")  # the record of lying.txt
    packed, unpacked = struct.unpack("<II", data[18:26])
    sizes = struct.pack("<II", packed + delta if method == zipfile.ZIP_STORED else packed, unpacked + delta)
    data[18:26] = sizes                      # local header
    data[central + 20:central + 28] = sizes  # central record
    extract_must_fail(label, bytes(data))

# Damaged deflate data: the CRC (or the stream) finds it; the member leaves
# no file behind.
rng = random.Random(5)
data = zip_bytes([("damaged.bin", rng.randbytes(3000) * 4)], zipfile.ZIP_DEFLATED)
data[30 + len("damaged.bin") + 40] ^= 0x55
extract_must_fail("damaged", bytes(data), allowed_inside=[])

# The central directory cut short: in the middle of its records (no end
# record left), and an end record that counts more records than follow.
whole = zip_bytes([("a.txt", TEXT), ("b.txt", TEXT), ("c.txt", TEXT)])
first_central = whole.find(b"PK\x01\x02")
extract_must_fail("cut-central", bytes(whole[:first_central + 60]))
end = whole.rfind(b"PK\x05\x06")
last_central = whole.rfind(b"PK\x01\x02")
fewer = whole[:last_central] + whole[end:]
directory_size = end - first_central - (end - last_central)
fewer[len(fewer) - 22 + 12:len(fewer) - 22 + 16] = struct.pack("<I", directory_size)
extract_must_fail("counted-more", bytes(fewer))

# A commit without room

image = check.path("small.img")
check.velfs(["mkimg", check.win(image), "360K"])
first = check.path("first.txt")
with open(first, "wb") as f:
    f.write(TEXT * 20)
archive = check.win(image) + ":\\A.ZIP"
check.velfs(["a", archive, check.win(first)])
check.host(["fsck.fat", "-n", image])
before = check.host(["mtype", "-i", image, "::/A.ZIP"]).stdout
big = check.path("big.bin")
with open(big, "wb") as f:
    f.write(rng.randbytes(420000))
result = check.velfs(["a", archive, check.win(big)], code=1)
after = check.host(["mtype", "-i", image, "::/A.ZIP"]).stdout
if after != before:
    vz.fail("the archive changed although adding to it failed")
copy = check.path("copied-out.zip")
check.host(["mcopy", "-i", image, "::/A.ZIP", copy])
check.host(["unzip", "-t", copy])
with zipfile.ZipFile(copy) as z:
    if z.namelist() != ["first.txt"] or z.read("first.txt") != TEXT * 20:
        vz.fail("the old archive lost its member: %r" % z.namelist())
names = check.host(["mdir", "-b", "-i", image, "::"]).stdout.decode("latin-1").split()
if [name for name in names if not name.upper().endswith("A.ZIP")]:
    vz.fail("a stray file was left in the image: %r" % names)
check.host(["fsck.fat", "-n", image])

# A write-back that cannot make its new file: the image's root directory
# (112 entries on a 360 KB disk) is full, so the change itself succeeds and
# the write-back at velfs's end fails; the exit code says so and the old
# archive stays.
fillers = []
for index in range(112 - len(names)):
    filler = check.path("F%03d.TXT" % index)
    with open(filler, "wb") as f:
        f.write(b"x")
    fillers.append(filler)
check.host(["mcopy", "-i", image] + fillers + ["::/"])
result = check.velfs(["rm", archive + "\\first.txt"], code=1)
if "a changed archive could not be written back" not in result.text:
    vz.fail("a failed write-back was not reported:\n%s" % result.text)
if check.host(["mtype", "-i", image, "::/A.ZIP"]).stdout != before:
    vz.fail("the archive changed although its write-back failed")
check.host(["mcopy", "-o", "-i", image, "::/A.ZIP", copy])
check.host(["unzip", "-t", copy])
left = sorted(os.path.basename(name).upper() for name in
              check.host(["mdir", "-b", "-i", image, "::"]).stdout.decode("latin-1").split())
if left != sorted(["A.ZIP"] + [os.path.basename(filler) for filler in fillers]):
    vz.fail("the image root holds %r" % left)
check.host(["fsck.fat", "-n", image])

print("velfs x/t on hostile and damaged archives stays inside the target and fails; a commit without room "
      "leaves the old archive")
