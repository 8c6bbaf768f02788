"""TAR files inside gzip files: archives tar -czf (gnu and ustar, a
100-byte name, a path in the ustar prefix) and bsdtar -czf write list and
extract through velfs as the tools list and extract them; the TGZ fixtures
list as their EXPECTED tables say (several members, trailing bytes); a
gzip file of anything else stays a one-member GZIP archive, also when its
data begin with a zero block; archives velfs changes or makes (velfs a on
a new .tgz and .gz) pass gzip -t and tar -tzvf and hold what they should,
and keep the gzip header's name, comment and extra field with a new time
(and a header CRC gzip accepts); a write-back that finds no room leaves
the old file whole."""

import os
import shutil
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_gzip_common as vg  # noqa: E402
import velfs_tar_common as vt  # noqa: E402
from velfs_tar_common import fail  # noqa: E402

check = vt.TarCheck("velfs-tgz", ("gzip", "fsck.fat", "mtype", "mcopy", "mdir"))
fixtures = os.path.join(check.args.source_dir, "tests", "fixtures", "gzip")


def tool_listing(archive):
    """{path: (kind, size)} as GNU tar lists the archive (directories
    without their '/')."""
    found = {}
    for line in check.host(["tar", "-tzvf", archive]).stdout.decode("latin-1").splitlines():
        parts = line.split(None, 5)
        name = parts[5]
        kind = "d" if line.startswith("d") else "f"
        found[name.rstrip("/")] = (kind, 0 if kind == "d" else int(parts[2]))
    return found


def velfs_extract(archive, label):
    target = check.path("x-" + label)
    shutil.rmtree(target, ignore_errors=True)
    check.velfs(["x", check.win(archive), check.win(target)])
    return target


def write(name, data):
    path = check.path(name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def tools_accept(archive):
    """gzip -t and tar -tzvf pass without a word; bsdtar lists it too."""
    check.host(["gzip", "-t", archive])
    listed = check.host(["tar", "-tzvf", archive])
    if listed.stderr:
        fail("tar -tzvf %s warned:\n%s" % (archive, listed.stderr.decode("latin-1")))
    check.host(["bsdtar", "-tzf", archive])


# A tree with what the TAR layouts treat apart: a path of exactly 100 bytes
# (GNU tar stores it without a zero) and, for the ustar layout, a path only
# the prefix field holds (GNU's layout would put it in a long-name member,
# which this program shows as a file of its own).
tree = check.path("src")
vt.vz.build_tree(tree)
hundred = "h" * 92 + ".txt"
deep_top = "p" * 70
deep = os.path.join(deep_top, "q" * 40, "in prefix.txt")
for name, data in ((hundred, b"hundred\n"), (deep, b"deep\n")):
    os.makedirs(os.path.dirname(os.path.join(tree, name)) or tree, exist_ok=True)
    with open(os.path.join(tree, name), "wb") as f:
        f.write(data)
gnu_tree = check.path("gnu", "src")
shutil.copytree(tree, gnu_tree, ignore=lambda _d, names: [n for n in names if n == deep_top])

# label, the command that writes the archive, the tree it holds
writers = [
    ("gnu tar -czf", ["tar", "--format=gnu", "--exclude=" + deep_top, "-czf"], gnu_tree),
    ("ustar tar -czf", ["tar", "--format=ustar", "-czf"], tree),
    ("bsdtar -czf", ["bsdtar", "--format=ustar", "-czf"], tree),
]
for index, (label, command, source) in enumerate(writers):
    archive = check.path("made-%d.tgz" % index)
    check.host(command + [archive, "src"], cwd=check.base)
    expected = tool_listing(archive)
    listed = {name: (kind, size if kind == "f" else 0) for name, (kind, size) in check.listing(archive).items()}
    if listed != expected:
        fail("%s: velfs ls shows\n%r\ntar lists\n%r" % (label, sorted(listed.items()), sorted(expected.items())))
    vt.vz.compare_trees(source, os.path.join(velfs_extract(archive, str(index)), "src"))

# The fixtures: members, sizes and CRC-32s as their EXPECTED tables give them.
crcs = {"f1": 0x9593802C, "f2": 0xBEBED3EF, "f3": 0xA7A5E2AE}
split = {"d1": ("d", None)}
for name, crc in crcs.items():
    split[name] = ("f", crc)
    split["d1/" + name] = ("f", crc)
tables = [
    ("test_compat_gzip_1.tgz", split),
    ("test_compat_gzip_2.tgz", split),
    ("test_extract.tar.gz", {"file1": ("f", 0x0C3512E4), "file2": ("f", 0x0E73ACBD)}),
]
for name, table in tables:
    copy = check.path(name)
    shutil.copyfile(os.path.join(fixtures, name), copy)
    listed = check.listing(copy)
    if {path: kind for path, (kind, _size) in listed.items()} != {path: kind for path, (kind, _crc) in table.items()}:
        fail("%s: velfs ls shows %r" % (name, sorted(listed)))
    target = velfs_extract(copy, name)
    for path, (kind, crc) in table.items():
        if kind == "f":
            with open(os.path.join(target, path), "rb") as f:
                got = f.read()
            if zlib.crc32(got) != crc or listed[path][1] != len(got):
                fail("%s: %s has CRC %08x, %d bytes" % (name, path, zlib.crc32(got), len(got)))

# gzip files of other data stay one-member GZIP archives: plain text, and
# data that begin with a zero block (no empty TAR: other bytes follow).
others = [
    ("text.gz", b"no tar at all\n" * 400),
    ("zeros.gz", bytes(512) + b"then text\n"),
    ("zeros only, too many.gz", bytes(512 * 64)),
]
for name, data in others:
    archive = write(name, vg.gzip_member(data, vg.FNAME, b"inner.bin"))
    listed = check.listing(archive)
    if listed != {"inner.bin": ("f", len(data))}:
        fail("%s: velfs ls shows %r, expected the one gzip member" % (name, listed))

# A gzip file whose inner TAR begins well and is damaged further on (a
# header whose checksum no longer matches, data cut short) is a damaged
# TAR, as tar reads it: refused, nothing extracted, never one raw file.
good = vt.archive_bytes(vt.member(b"first.txt", b"first\n"), vt.member(b"second.txt", b"second\n"))
bad_header = bytearray(good)
bad_header[1024 + 3] ^= 0x20
damaged = [("bad header.tgz", bytes(bad_header)), ("cut data.tgz", vt.member(b"big.bin", b"x" * 4000)[:2048])]
for name, inner in damaged:
    archive = write(name, vg.gzip_member(inner, vg.FNAME, b"inner.tar"))
    if check.host(["tar", "-tzf", archive], code=None).returncode == 0:
        fail("%s: tar reads the damaged TAR without an error" % name)
    target = check.path("x-" + name)
    result = check.velfs(["x", check.win(archive), check.win(target)], code=1)
    if "5001" not in result.text or (os.path.isdir(target) and os.listdir(target)):
        fail("%s: not refused as damaged:\n%s" % (name, result.text))



# Changes to a tar -czf archive whose gzip header carries a name, a
# comment, an extra field and a header CRC: each passes the tools, the
# archive holds what it should, the header keeps its fields with a new time.
plain_tar = check.path("plain.tar")
check.host(["tar", "--format=gnu", "-cf", plain_tar, "src/text file.txt", "src/sub"], cwd=check.base)
with open(plain_tar, "rb") as f:
    tar_bytes = f.read()
everything = vg.FHCRC | vg.FEXTRA | vg.FNAME | vg.FCOMMENT
archive = write("changed.tgz", vg.gzip_member(tar_bytes, everything, b"inner.tar", b"kept comment",
                                              b"AP\x04\x00\x01\x02\x03\x04"))
before = vg.read_header(archive)
added = write("added.txt", b"added through velfs\n" * 100)
started = int(time.time()) - 2
check.velfs(["a", check.win(archive), check.win(added)])
check.velfs(["rm", check.win(archive) + ":\\src\\text file.txt"])
check.velfs(["mv", check.win(archive) + ":\\src\\sub", check.win(archive) + ":\\src\\moved"])
tools_accept(archive)
after = vg.read_header(archive)
for field in ("name", "comment", "extra", "flags"):
    if after[field] != before[field]:
        fail("changed.tgz: header %s %r became %r" % (field, before[field], after[field]))
if after["hcrc"] is None or after["mtime"] < started:
    fail("changed.tgz: header CRC %r, time %d (write-back after %d)" % (after["hcrc"], after["mtime"], started))
names = set(tool_listing(archive))
if "added.txt" not in names or "src/text file.txt" in names or "src/moved/random.bin" not in names or \
        any(name.startswith("src/sub") for name in names):
    fail("changed.tgz: tar lists %r" % sorted(names))
out = check.path("gnu-x-changed")
os.makedirs(out)
check.host(["tar", "-xzf", archive, "-C", out])
vt.vz.compare_trees(os.path.join(tree, "sub"), os.path.join(out, "src", "moved"), times=False)
with open(os.path.join(out, "added.txt"), "rb") as f:
    if f.read() != b"added through velfs\n" * 100:
        fail("changed.tgz: added.txt holds other bytes")

# New archives: velfs a makes the empty template and fills it; the .gz
# too is a TAR inside gzip. (Paths of 100 bytes and more cannot be stored.)
short_tree = check.path("short", "src")
vt.vz.build_tree(short_tree)
for name in ("new.tgz", "new.tar.gz", "new.gz"):
    made = check.path(name)
    check.velfs(["a", check.win(made), check.win(short_tree)])
    tools_accept(made)
    out = check.path("gnu-x-" + name)
    os.makedirs(out)
    check.host(["tar", "-xzf", made, "-C", out])
    vt.vz.compare_trees(short_tree, os.path.join(out, "src"))
    vt.vz.compare_trees(short_tree, os.path.join(velfs_extract(made, name), "src"))

# A commit without room on a 360 KB image, and a write-back that cannot
# make its new file (the root directory full): the old file stays whole.


def holds_first(copy):
    tools_accept(copy)
    return list(tool_listing(copy)) == ["first.txt"]


vt.vz.check_full_image(check, "A.TGZ", holds_first)
print("velfs-tgz: ok")
