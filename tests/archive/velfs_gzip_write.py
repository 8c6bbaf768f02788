"""Files velfs changes pass gzip -t and read back with gzip -dc: a replaced
member keeps the stored name, the extra field and the comment and drops the
header CRC; a renamed member keeps every field with a new header CRC and
the rest of the file (further members, trailing bytes) as it was; an
encrypted member (-p) reads back with its password and fails without it or
with a wrong one; a second file, a deletion and a move to another directory
are refused and leave the file as it was; a replacement that finds no room
on a nearly full FAT12 image leaves the old file whole."""

import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_gzip_common as vg  # noqa: E402

check = vg.Check("velfs-gzip-write", ("mtype", "mcopy", "mdir", "fsck.fat"))
data = vg.payload()
new = vg.payload(seed=11, size=90000)
new_file = check.write("new.bin", new)
everything = vg.FTEXT | vg.FHCRC | vg.FEXTRA | vg.FNAME | vg.FCOMMENT
extra = b"AP\x04\x00\x01\x02\x03\x04ZZ\x00\x00"
source = check.write("payload.txt", data)
with open(check.path("gzip-n.txt.gz"), "wb") as out:
    out.write(check.host(["gzip", "-n", "-c", source]).stdout)
with open(check.path("pigz.gz"), "wb") as out:
    out.write(check.host(["pigz", "-c", source]).stdout)
shutil.copyfile(os.path.join(check.fixtures, "gen_allheaderfields.gz"), check.path("fixture.gz"))
tail = b"bytes behind the last member\n"
bases = [
    # file, bytes (None: already there), member shown
    ("all.gz", vg.gzip_member(data, everything, b"dir/in.txt", b"the comment", extra), "dir/in.txt"),
    ("gzip-n.txt.gz", None, "gzip-n.txt"),
    ("pigz.gz", None, "payload.txt"),
    ("fixture.gz", None, "gpl-2.txt"),
    ("multi.gz", vg.gzip_member(data, vg.FNAME | vg.FHCRC, b"m.txt") + vg.gzip_member(new, vg.FNAME, b"n.txt")
     + tail, "m.txt"),
]


def fresh(name, content):
    # Same file name: a member without a stored name is named after it.
    os.makedirs(check.path("work"), exist_ok=True)
    path = check.path("work", name)
    if content is None:
        shutil.copyfile(check.path(name), path)
    else:
        with open(path, "wb") as f:
            f.write(content)
    return path


def member_path(archive, member):
    return check.win(archive) + ":\\" + member.replace("/", "\\")


def gunzip(archive):
    """gzip -t passes and gzip -dc gives the data (trailing bytes allowed
    only where the file had them)."""
    check.host(["gzip", "-t", archive], code=None)
    result = check.host(["gzip", "-dc", archive], code=None)
    if result.returncode not in (0, 2) or (result.returncode == 2 and b"trailing garbage" not in result.stderr):
        vg.fail("gzip -dc %s: exit %d\n%s" % (archive, result.returncode, result.stderr.decode("latin-1")))
    return result.stdout


for name, content, member in bases:
    before = vg.read_header(fresh(name, content))

    # Replacing: new data, the name, extra field and comment kept, no header CRC.
    archive = fresh(name, content)
    check.velfs(["--yes", "cp", check.win(new_file), member_path(archive, member)])
    check.host(["gzip", "-t", archive])
    if gunzip(archive) != new:
        vg.fail("%s: after the replacement gzip -dc gives other bytes" % name)
    after = vg.read_header(archive)
    kept = before["flags"] & (vg.FEXTRA | vg.FNAME | vg.FCOMMENT)
    if after["flags"] != kept or (after["name"], after["extra"], after["comment"]) != \
            (before["name"], before["extra"], before["comment"]):
        vg.fail("%s: replaced header %r, was %r" % (name, after, before))
    if check.listing(archive) != [(member, len(new))]:
        vg.fail("%s: after the replacement velfs lists %r" % (name, check.listing(archive)))

    # Renaming: every field kept, the header CRC recomputed, the rest as it was.
    archive = fresh(name, content)
    original = gunzip(archive)
    with open(archive, "rb") as f:
        old_bytes = f.read()
    renamed = member.rsplit("/", 1)[0] + "/renamed.dat" if "/" in member else "renamed.dat"
    check.velfs(["mv", member_path(archive, member), member_path(archive, renamed)])
    if gunzip(archive) != original:
        vg.fail("%s: after the rename gzip -dc gives other bytes" % name)
    tested = check.host(["gzip", "-t", archive], code=None)
    if tested.returncode != 0 and not (content is not None and content.endswith(tail) and tested.returncode == 2):
        vg.fail("%s: gzip -t refuses the renamed file: %r" % (name, tested.stderr))
    after = vg.read_header(archive)
    if after["name"] != renamed.encode() or after["flags"] != before["flags"] | vg.FNAME or \
            (after["extra"], after["comment"]) != (before["extra"], before["comment"]):
        vg.fail("%s: renamed header %r, was %r" % (name, after, before))
    with open(archive, "rb") as f:
        new_bytes = f.read()
    if new_bytes[after["length"]:] != old_bytes[before["length"]:]:
        vg.fail("%s: the data behind the header changed in the rename" % name)
    if check.listing(archive) != [(renamed, len(original))]:
        vg.fail("%s: after the rename velfs lists %r" % (name, check.listing(archive)))

# Renaming a directory of the stored path renames it in the header.
archive = fresh("all.gz", bases[0][1])
check.velfs(["mv", member_path(archive, "dir"), member_path(archive, "new dir")])
after = vg.read_header(archive)
if after["name"] != b"new dir/in.txt" or not after["flags"] & vg.FHCRC or gunzip(archive) != data:
    vg.fail("after renaming the directory the header is %r" % after)
if check.listing(archive) != [("new dir/in.txt", len(data))]:
    vg.fail("after renaming the directory velfs lists %r" % check.listing(archive))

# An encrypted member (velfs's own flag 0x20, which gzip refuses).
archive = fresh("pigz.gz", None)
check.velfs(["--yes", "cp", "-p", "secret", check.win(new_file), member_path(archive, "payload.txt")])
if not vg.read_header(archive)["flags"] & vg.FENCRYPTED:
    vg.fail("the member written with -p is not marked encrypted")
refusal = check.host(["gzip", "-t", archive], code=1).stderr
if b"encrypted" not in refusal:
    vg.fail("gzip -t on the encrypted member says %r" % refusal)
if check.velfs(["cat", "-p", "secret", member_path(archive, "payload.txt")]).stdout != new:
    vg.fail("the encrypted member reads back other bytes")
for label, arguments, reason in [("no password", [], "Password is required"),
                                 ("wrong password", ["-p", "wrong"], "Incorrect password")]:
    result = check.velfs(["cat"] + arguments + [member_path(archive, "payload.txt")], code=1)
    if reason not in result.text:
        vg.fail("%s: velfs cat says\n%s" % (label, result.text))

# Refused changes leave the file byte for byte.
archive = fresh("all.gz", bases[0][1])
with open(archive, "rb") as f:
    original = f.read()
refused = [
    ("a second file", ["cp", check.win(new_file), member_path(archive, "dir/second.txt")], "exactly one file"),
    ("deleting the member", ["rm", member_path(archive, "dir/in.txt")], "exactly one file"),
    ("a new directory", ["mkdir", member_path(archive, "dir/sub")], "exactly one file"),
    ("a move to the root", ["mv", member_path(archive, "dir/in.txt"), member_path(archive, "in.txt")],
     "exactly one file"),
]
for label, arguments, reason in refused:
    result = check.velfs(arguments, code=1)
    if reason not in result.text:
        vg.fail("%s: velfs says\n%s" % (label, result.text))
    with open(archive, "rb") as f:
        if f.read() != original:
            vg.fail("%s: the refused change altered the file" % label)
# A replacement that needs room for the new file beside the old one, on an
# image that does not have it.
rng = random.Random(17)
image = check.path("small.img")
check.velfs(["mkimg", check.win(image), "360K"])
old_data = rng.randbytes(170000)
with open(check.path("r.gz"), "wb") as f:
    f.write(vg.gzip_member(old_data, vg.FNAME, b"r.bin"))
check.velfs(["cp", check.win(check.path("r.gz")), check.win(image) + ":\\R.GZ"])
before = check.host(["mtype", "-i", image, "::/R.GZ"]).stdout
big = check.write("big.bin", rng.randbytes(200000))
check.velfs(["--yes", "cp", check.win(big), check.win(image) + ":\\R.GZ:\\r.bin"], code=1)
if check.host(["mtype", "-i", image, "::/R.GZ"]).stdout != before:
    vg.fail("the gzip file changed although replacing its member failed")
copy = check.path("copied-out.gz")
check.host(["mcopy", "-n", "-i", image, "::/R.GZ", copy])
if gunzip(copy) != old_data:
    vg.fail("the old gzip file lost its data")
names = check.host(["mdir", "-b", "-i", image, "::"]).stdout.decode("latin-1").split()
if [name for name in names if not name.upper().endswith("R.GZ")]:
    vg.fail("a stray file was left in the image: %r" % names)
check.host(["fsck.fat", "-n", image])
print("velfs-gzip-write: ok")
