"""TAR archives velfs writes or changes: a new archive of a tree (velfs a)
and archives GNU tar and bsdtar wrote, after adding, replacing, deleting,
moving, renaming and making directories, pass tar -tvf and bsdtar -tf and
extract with GNU tar to what they should hold; untouched members keep
their header blocks (a 100-byte name, a ustar prefix); the bytes behind
the last member stay; extension headers go with their member, and paths
the name field cannot hold are refused with the 99-character message."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tar_common as vt  # noqa: E402
from velfs_tar_common import fail  # noqa: E402

check = vt.TarCheck("velfs-tar-write", ("mkfs.fat", "fsck.fat", "mtype", "mcopy", "mdir"))
TOO_LONG = "The length of a path is limited to 99 characters"


def headers(archive):
    """{path: header block} of the archive, read the way the format lays
    it out (the path as GNU tar prints it)."""
    with open(archive, "rb") as f:
        data = f.read()
    found = {}
    at = 0
    long_name = None
    while at + 512 <= len(data) and data[at:at + 512] != bytes(512):
        block = data[at:at + 512]
        size = int(block[124:136].strip(b" \0") or b"0", 8)
        name = block[:100].split(b"\0")[0]
        if block[257:263] == b"ustar\0" and block[345] != 0:
            name = block[345:500].split(b"\0")[0] + b"/" + name
        if block[156:157] == b"L":
            long_name = data[at + 512:at + 512 + size].split(b"\0")[0]
        else:
            found[(long_name or name).decode("latin-1").rstrip("/")] = block
            long_name = None
        at += 512 + (0 if block[156:157] == b"5" else (size + 511) // 512 * 512)
    return found, data[at:]


def gnu_extract(archive, label):
    target = check.path("gnu-x-" + label)
    os.makedirs(target)
    check.host(["tar", "-xf", archive, "-C", target])
    return target


def ends_well(archive):
    size = os.path.getsize(archive)
    with open(archive, "rb") as f:
        data = f.read()
    if size % 512 or data[-1024:] != bytes(1024):
        fail("%s does not end with two zero blocks (%d bytes)" % (archive, size))


# A new archive of a tree, read back by both tools.
tree = check.path("tree")
vt.vz.build_tree(tree)
made = check.path("made.tar")
check.velfs(["a", check.win(made), check.win(tree)])
ends_well(made)
names = check.tools_accept(made)
if "tree/sub/deeper/zeros" not in names or "tree/empty dir" not in names:
    fail("velfs a: tar lists %r" % names)
vt.vz.compare_trees(tree, os.path.join(gnu_extract(made, "made"), "tree"))
bsd_target = check.path("bsd-x-made")
os.makedirs(bsd_target)
check.host(["bsdtar", "-xf", made, "-C", bsd_target])
vt.vz.compare_trees(tree, os.path.join(bsd_target, "tree"))

# An archive GNU tar wrote in the ustar layout: a name of 100 bytes, a path
# split into prefix and name, a mode to keep, and its record padding.
source = check.path("source")
hundred = "h" * 96 + ".txt"
deep = os.path.join("p" * 70, "q" * 40, "in prefix.txt")
files = {hundred: b"hundred\n", deep: b"deep\n", "plain.txt": b"plain\n", "script.sh": b"#!/bin/sh\n",
         "gone.txt": b"to be deleted\n", "dir/inner.txt": b"inner\n"}
for rel, data in files.items():
    os.makedirs(os.path.dirname(os.path.join(source, rel)) or source, exist_ok=True)
    with open(os.path.join(source, rel), "wb") as f:
        f.write(data)
os.chmod(os.path.join(source, "script.sh"), 0o755)
vt.vz.set_times(source)
tops = sorted(os.listdir(source))
original = check.path("ustar.tar")
check.host(["tar", "--format=ustar", "-cf", original] + tops, cwd=source)
before, trailing = headers(original)
if len(trailing) <= 1024:
    fail("GNU tar no longer pads its records")
work = check.path("changed.tar")
shutil.copyfile(original, work)
root = check.win(work) + ":"
replacement = check.path("script.sh")
with open(replacement, "wb") as f:
    f.write(b"#!/bin/sh\necho replaced\n")
check.velfs(["rm", root + "\\gone.txt"])
check.velfs(["mv", root + "\\plain.txt", root + "\\dir\\moved.txt"])
check.velfs(["mv", root + "\\dir", root + "\\renamed"])
check.velfs(["mkdir", root + "\\new dir"])
check.velfs(["a", root, check.win(replacement)])
after, trailing_after = headers(work)
if trailing_after != trailing:
    fail("the bytes behind the last member changed")
for kept in (hundred, deep.replace(os.sep, "/")):
    if after.get(kept) != before[kept]:
        fail("the untouched member %s changed its header" % kept)
listed = sorted(check.tools_accept(work))
expected = sorted([hundred, deep.replace(os.sep, "/"), "p" * 70, "p" * 70 + "/" + "q" * 40, "script.sh",
                   "renamed", "renamed/inner.txt", "renamed/moved.txt", "new dir"])
if listed != expected:
    fail("after the changes tar lists\n%r\nexpected\n%r" % (listed, expected))
out = gnu_extract(work, "changed")
wanted = {hundred: b"hundred\n", deep: b"deep\n", "renamed/moved.txt": b"plain\n",
          "renamed/inner.txt": b"inner\n", "script.sh": b"#!/bin/sh\necho replaced\n"}
for rel, data in wanted.items():
    with open(os.path.join(out, rel), "rb") as f:
        if f.read() != data:
            fail("%s does not hold what it should" % rel)
# The replaced member keeps mode and owner from its old header.
if after["script.sh"][100:124] != before["script.sh"][100:124]:
    fail("the replaced member lost its mode or owner")
if not os.path.isdir(os.path.join(out, "new dir")):
    fail("the new directory was not written")

# Renaming the directory that a ustar prefix named: the members below get
# their whole path in the name field and no prefix.
check.velfs(["mv", root + "\\" + "p" * 70, root + "\\short"])
moved_path = "short/" + "q" * 40 + "/in prefix.txt"
after, _ = headers(work)
if moved_path not in after or after[moved_path][345:500] != bytes(155):
    fail("the renamed prefix path: %r" % sorted(after))
if moved_path not in check.tools_accept(work):
    fail("tar does not list %s" % moved_path)
out = gnu_extract(work, "prefix-renamed")
if open(os.path.join(out, moved_path), "rb").read() != b"deep\n":
    fail("the member below the renamed directory lost its data")

# Paths the name field cannot hold: refused with the message, and the
# archive stays as it was.
kept_bytes = open(work, "rb").read()
long_name = "n" * 95
attempts = [
    ["mv", root + "\\script.sh", root + "\\renamed\\" + long_name],
    ["mkdir", root + "\\renamed\\" + long_name],
    ["mv", root + "\\renamed", root + "\\" + "r" * 90],
]
for attempt in attempts:
    result = check.velfs(attempt, code=1)
    if TOO_LONG not in result.text:
        fail("%s: no 99-character message:\n%s" % (" ".join(attempt), result.text))
added_long = check.path(long_name)
with open(added_long, "wb") as f:
    f.write(b"long\n")
result = check.velfs(["a", root + "\\renamed", check.win(added_long)], code=1)
if TOO_LONG not in result.text:
    fail("adding a long path: no 99-character message:\n%s" % result.text)
if open(work, "rb").read() != kept_bytes:
    fail("a refused change altered the archive")

# Extension headers: a GNU long name ("L") and pax attributes ("x") belong
# to the member behind them. Deleting the member deletes them; a member
# whose path they hold is not renamed.
ext = check.path("ext")
long_path = "l" * 120 + ".txt"
for rel in (long_path, "short.txt", "other.txt"):
    os.makedirs(ext, exist_ok=True)
    with open(os.path.join(ext, rel), "wb") as f:
        f.write(rel.encode() + b"\n")
vt.vz.set_times(ext)
for label, command in (("gnu", ["tar", "--format=gnu", "-cf"]), ("pax", ["bsdtar", "--format=pax", "-cf"])):
    archive = check.path("ext-%s.tar" % label)
    check.host(command + [archive, long_path, "short.txt", "other.txt"], cwd=ext)
    root = check.win(archive) + ":"
    shown = sorted(check.listing(archive))
    long_shown = [name for name in shown if name.startswith("l" * 50)]
    if len(long_shown) != 1:
        fail("%s: the long name shows as %r" % (label, shown))
    result = check.velfs(["mv", root + "\\" + long_shown[0], root + "\\renamed.txt"], code=1)
    if TOO_LONG not in result.text:
        fail("%s: renaming a member named by an extension header:\n%s" % (label, result.text))
    check.velfs(["mv", root + "\\short.txt", root + "\\now.txt"])
    check.velfs(["rm", root + "\\" + long_shown[0]])
    listed = sorted(check.tools_accept(archive))
    if listed != ["now.txt", "other.txt"]:
        fail("%s: after deleting the long-named member tar lists %r" % (label, listed))
    out = gnu_extract(archive, "ext-" + label)
    if open(os.path.join(out, "now.txt"), "rb").read() != b"short.txt\n":
        fail("%s: the renamed member lost its data" % label)
    ends_well(archive)

# A file the size field cannot describe (8 GiB) is refused before it is
# read, and the archive is not rewritten.
huge = check.path("huge.bin")
with open(huge, "wb") as f:
    f.truncate(8 << 30)
if os.stat(huge).st_blocks * 512 > 1 << 20:
    fail("the scratch folder keeps no holes in files")
small = check.path("small.tar")
shutil.copyfile(original, small)
result = check.velfs(["a", check.win(small), check.win(huge)], code=1)
if "the TAR format holds files of at most 8 GiB - 1 byte" not in result.text:
    fail("adding 8 GiB: %s" % result.text)
if open(small, "rb").read() != open(original, "rb").read():
    fail("the refused 8 GiB file changed the archive")
os.remove(huge)
# A commit without room on a 360 KB image, and a write-back that cannot
# make its new file (the root directory full): the old archive stays whole.
vt.vz.check_full_image(check, "A.TAR", lambda copy: check.tools_accept(copy) == ["first.txt"])
print("velfs-tar-write: ok")
