"""velfs on TAR members that are more than a header and data, each against
the tool that wrote them: long paths and link targets in GNU long-name
headers and in pax records (GNU tar gnu and posix, bsdtar), hard links
(copies of their target's data) and symbolic links (listed, never
extracted as empty files), sparse files in GNU's old layout and pax 0.0,
0.1 and 1.0 (listed at their real size, refused with a message), members
stored again by tar -r (the later one wins and both are written back),
names of nothing but "." and ".." (counted) and a volume label (no
member)."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tar_common as vt  # noqa: E402
from velfs_tar_common import fail, member, header, archive_bytes  # noqa: E402

check = vt.TarCheck("velfs-tar-members")


def write_file(root, rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def tool_names(archive):
    return sorted(n.rstrip("/") for n in check.host(["tar", "-tf", archive]).stdout.decode("latin-1").splitlines())


def shown_files(listing):
    return sorted(path for path, (kind, _) in listing.items() if kind == "f")


# Long paths (a 138-byte path, a 180-byte file name) and a long symbolic
# link target, from each writer that stores them in extension headers.
longs = check.path("longs")
deep = os.path.join("l" * 60, "m" * 50, "n" * 20 + ".txt")
wide = "w" * 176 + ".txt"
write_file(longs, deep, b"deep path\n")
write_file(longs, wide, b"wide name\n")
write_file(longs, "short.txt", b"short\n")
vt.vz.set_times(longs)
os.symlink("t" * 150, os.path.join(longs, "longlink"))
expected_files = sorted([deep, wide, "short.txt"])
for label, command in [("gnu", ["tar", "--format=gnu", "-cf"]), ("posix", ["tar", "--format=posix", "-cf"]),
                       ("bsdtar", ["bsdtar", "-cf"])]:
    archive = check.path("long-%s.tar" % label)
    check.host(command + [archive] + sorted(os.listdir(longs)), cwd=longs)
    if not {deep, wide} <= set(tool_names(archive)):
        fail("%s: the tool did not store the long paths: %r" % (label, tool_names(archive)))
    listing = check.listing(archive)
    if shown_files(listing) != sorted(expected_files + ["longlink"]):
        fail("%s: listed %r" % (label, sorted(listing)))
    target = check.path("long-out-" + label)
    result = check.velfs(["x", check.win(archive), check.win(target)], code=1)
    if result.text.count("symbolic link, which is not extracted") != 1 or "longlink" not in result.text:
        fail("%s: the symbolic link was not reported:\n%s" % (label, result.text))
    if vt.vz.files_below(target) != expected_files:
        fail("%s: extracted %r" % (label, vt.vz.files_below(target)))
    for rel in expected_files:
        with open(os.path.join(target, rel), "rb") as got, open(os.path.join(longs, rel), "rb") as want:
            if got.read() != want.read():
                fail("%s: %s extracted wrong" % (label, rel))
    if int(os.path.getmtime(os.path.join(target, deep))) != int(os.path.getmtime(os.path.join(longs, deep))):
        fail("%s: the time of %s was not taken" % (label, deep))

# Hard links: GNU tar stores the second name as a link without data.
links = check.path("links")
write_file(links, "data/first.bin", bytes(range(256)) * 9)
os.link(os.path.join(links, "data/first.bin"), os.path.join(links, "second.bin"))
archive = check.path("hardlink.tar")
check.host(["tar", "-cf", archive, "data/first.bin", "second.bin"], cwd=links)
if "link to data/first.bin" not in check.host(["tar", "-tvf", archive]).stdout.decode():
    fail("GNU tar no longer stores a hard link")
if check.listing(archive) != {"data": ("d", 0), "data/first.bin": ("f", 2304), "second.bin": ("f", 2304)}:
    fail("hard link listed %r" % check.listing(archive))
target = check.path("hardlink-out")
check.velfs(["x", check.win(archive), check.win(target)])
with open(os.path.join(target, "second.bin"), "rb") as f:
    if f.read() != bytes(range(256)) * 9:
        fail("the hard link is no copy of its target")
# The link's header stays a link through a write-back.
write_file(links, "added.txt", b"added\n")
check.velfs(["a", check.win(archive), check.win(os.path.join(links, "added.txt"))])
if "second.bin link to data/first.bin" not in check.host(["tar", "-tvf", archive]).stdout.decode():
    fail("the write-back lost the hard link:\n%s" % check.host(["tar", "-tvf", archive]).stdout.decode())

# Sparse files: a 1 MiB file with two runs of data, in each layout GNU
# tar writes. Listed at the real size under the real name, refused with a
# message, no file left behind.
sparse = check.path("sparse")
os.makedirs(sparse)
sparse_file = os.path.join(sparse, "holes.bin")
with open(sparse_file, "wb") as f:
    f.truncate(1 << 20)
    f.seek(300000)
    f.write(b"hello")
    f.seek(1048000)
    f.write(b"end")
write_file(sparse, "plain.txt", b"plain\n")
for label, options in [("gnu", ["--format=gnu"]), ("pax-0.0", ["--format=pax", "--sparse-version=0.0"]),
                       ("pax-0.1", ["--format=pax", "--sparse-version=0.1"]),
                       ("pax-1.0", ["--format=pax", "--sparse-version=1.0"])]:
    archive = check.path("sparse-%s.tar" % label)
    check.host(["tar", "--sparse"] + options + ["-cf", archive, "holes.bin", "plain.txt"], cwd=sparse)
    listing = check.listing(archive)
    if listing != {"holes.bin": ("f", 1 << 20), "plain.txt": ("f", 6)}:
        fail("sparse %s: listed %r" % (label, listing))
    target = check.path("sparse-out-" + label)
    result = check.velfs(["x", check.win(archive), check.win(target)], code=1)
    if "sparse file, which is not extracted" not in result.text:
        fail("sparse %s: no message:\n%s" % (label, result.text))
    if vt.vz.files_below(target) != ["plain.txt"]:
        fail("sparse %s: extracted %r" % (label, vt.vz.files_below(target)))
    check.velfs(["t", check.win(archive)], code=1)

# tar -r: the later member of a name wins, as tar extracts it; the earlier
# one stays in the archive through a write-back.
updated = check.path("updated")
write_file(updated, "notes.txt", b"first version\n")
archive = check.path("updated.tar")
check.host(["tar", "-cf", archive, "notes.txt"], cwd=updated)
write_file(updated, "notes.txt", b"second, later version\n")
check.host(["tar", "-rf", archive, "notes.txt"], cwd=updated)
if check.listing(archive) != {"notes.txt": ("f", 22)}:
    fail("tar -r: listed %r" % check.listing(archive))
target = check.path("updated-out")
check.velfs(["x", check.win(archive), check.win(target)])
if vt.vz.files_below(target) != ["notes.txt"]:
    fail("tar -r: extracted %r" % vt.vz.files_below(target))
with open(os.path.join(target, "notes.txt"), "rb") as f:
    if f.read() != b"second, later version\n":
        fail("tar -r: the earlier member won")
write_file(updated, "more.txt", b"more\n")
check.velfs(["a", check.win(archive), check.win(os.path.join(updated, "more.txt"))])
if tool_names(archive) != ["more.txt", "notes.txt", "notes.txt"]:
    fail("tar -r: the write-back holds %r" % tool_names(archive))
shutil.rmtree(target)
check.host(["tar", "-xf", archive, "-C", updated])
with open(os.path.join(updated, "notes.txt"), "rb") as f:
    if f.read() != b"second, later version\n":
        fail("tar -r: the write-back changed which member wins for tar")

# Names of nothing but "." and "..": no member, counted as names that had
# to change; GNU tar's "./" root stays silent; a volume label is no member.
archive = check.path("dots.tar")
with open(archive, "wb") as f:
    f.write(archive_bytes(header(b"./", type_flag=b"5"), member(b".", b"dot\n"), member(b"..", b"dotdot\n"),
                          header(b"../../", type_flag=b"5"), member(b"kept.txt", b"kept\n")))
if check.listing(archive) != {"kept.txt": ("f", 5)}:
    fail("dots: listed %r" % check.listing(archive))
target = check.path("dots-out")
result = check.velfs(["x", check.win(archive), check.win(target)], code=1)
if "3 member names were changed" not in result.text:
    fail("dots: the dropped names were not counted:\n%s" % result.text)
if vt.vz.files_below(target) != ["kept.txt"]:
    fail("dots: extracted %r" % vt.vz.files_below(target))
labelled = check.path("labelled")
write_file(labelled, "inside.txt", b"inside\n")
archive = check.path("labelled.tar")
check.host(["tar", "-cf", archive, "-V", "BACKUP 1", "inside.txt"], cwd=labelled)
if check.listing(archive) != {"inside.txt": ("f", 7)}:
    fail("label: listed %r" % check.listing(archive))
target = check.path("labelled-out")
check.velfs(["x", check.win(archive), check.win(target)])
if vt.vz.files_below(target) != ["inside.txt"]:
    fail("label: extracted %r" % vt.vz.files_below(target))
print("velfs-tar-members: ok")
