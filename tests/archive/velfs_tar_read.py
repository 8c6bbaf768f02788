"""velfs x, ls and t on TAR archives: trees GNU tar and bsdtar wrote (gnu,
ustar and pax formats, pax headers applied and not shown, a name of exactly 100 bytes, a path split into
ustar prefix and name) extract to their sources; the fixtures list and
extract to their expected tables; numeric fields and checksums other
writers make are read; a hostile archive writes nothing outside the target."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tar_common as vt  # noqa: E402
from velfs_tar_common import fail, member, header, archive_bytes  # noqa: E402

check = vt.TarCheck("velfs-tar-read")
FIXTURES = os.path.join(check.args.source_dir, "tests", "fixtures", "tar")


def extract_and_compare(archive, source, label):
    """The tree extracts whole and nothing else: the headers other programs
    put in front of a member (GNU long names, pax attributes) are applied
    to it, never extracted or listed as members of their own."""
    target = check.path("out-" + label)
    check.velfs(["x", check.win(archive), check.win(target)])
    vt.vz.compare_trees(source, target)
    tested = check.velfs(["t", check.win(archive)]).stdout.decode("cp1252")
    listed = sorted(line[3:].replace("\\", "/") for line in tested.splitlines() if line.startswith("ok "))
    if listed != vt.vz.files_below(source):
        fail("%s: velfs t said\n%s" % (label, tested))


# The usual tree, written by each tool and format. GNU tar's "./" member
# (the archive's own root) is read and not shown.
tree = check.path("tree")
vt.vz.build_tree(tree)
writers = [
    ("gnu", ["tar", "--format=gnu", "-cf"]),
    ("ustar", ["tar", "--format=ustar", "-cf"]),
    ("bsdtar-ustar", ["bsdtar", "--format=ustar", "-cf"]),
    ("bsdtar-pax", ["bsdtar", "--format=pax", "-cf"]),
]
for label, command in writers:
    archive = check.path(label + ".tar")
    check.host(command + [archive, "."], cwd=tree)
    extract_and_compare(archive, tree, label)

# Long names: exactly 100 bytes in the name field (no zero behind it), and
# a path of 150 bytes that ustar splits into prefix and name.
names = check.path("names")
hundred = "n" * 96 + ".txt"
deep = os.path.join("d" * 70, "e" * 40, "file in prefix.txt")
for rel, data in ((hundred, b"a hundred bytes of name\n"), (deep, b"split path\n"), ("plain.txt", b"plain\n")):
    os.makedirs(os.path.dirname(os.path.join(names, rel)), exist_ok=True)
    with open(os.path.join(names, rel), "wb") as f:
        f.write(data)
vt.vz.set_times(names)
tops = sorted(os.listdir(names))
for label, command in [("names-ustar", ["tar", "--format=ustar", "-cf"]),
                       ("names-bsdtar", ["bsdtar", "--format=ustar", "-cf"])]:
    archive = check.path(label + ".tar")
    check.host(command + [archive] + tops, cwd=names)
    extract_and_compare(archive, names, label)
# GNU format: the 100-byte name needs no long-name header.
gnu_names = check.path("gnu-names")
os.makedirs(gnu_names)
shutil.copy2(os.path.join(names, hundred), gnu_names)
shutil.copy2(os.path.join(names, "plain.txt"), gnu_names)
archive = check.path("names-gnu.tar")
check.host(["tar", "--format=gnu", "-cf", archive, hundred, "plain.txt"], cwd=gnu_names)
with open(archive, "rb") as f:
    if f.read(100) != hundred.encode():
        fail("GNU tar no longer writes a 100-byte name without its zero")
extract_and_compare(archive, gnu_names, "names-gnu")

# The fixtures: (kind, size, CRC-32) by path, or None when the archive must
# be refused. GNU long names ("L"/"K") give their member its path; a hard
# link extracts as a copy of its target; a symbolic link (kind "l") is
# listed as a file of size 0 and not extracted, which fails the run; a
# volume label ("V") is no member.
LONG1 = "1234567890" * 20
LONG2 = "abcdefghij" * 20
README = 0xc53eecac
FIXTURE_TABLE = {
    "gen_ustar_prefix.tar": {
        "averyveryverylongdirectoryname_0123456789_abcdefghijklmnopqrstuvwxyz": ("d", 0, None),
        "averyveryverylongdirectoryname_0123456789_abcdefghijklmnopqrstuvwxyz/second_level_directory_name_0123456789":
            ("d", 0, None),
        "averyveryverylongdirectoryname_0123456789_abcdefghijklmnopqrstuvwxyz/second_level_directory_name_0123456789/"
        "file_with_a_reasonably_long_name.txt": ("f", 31, 0x56c42676),
        "gpl-2.txt": ("f", 18092, 0x4e46f4a1),
    },
    "test_compat_gtar_1.tar": {LONG1: ("f", 0, 0), LONG2: ("l", 0, None)},
    "test_compat_perl_archive_tar.tar": {"file1": ("f", 5, 0x588aa4ac)},
    # A directory with a size field of 1 has no data: the next one shows.
    "test_compat_tar_directory_1.tar": {"directory1": ("d", 0, None), "directory2": ("d", 0, None)},
    # A v7 hard link whose size field claims data: as GNU tar reads it, a
    # link's size carries none.
    "test_compat_tar_hardlink_1.tar": {"xmcd-3.3.2": ("d", 0, None), "xmcd-3.3.2/docs_d": ("d", 0, None),
                                       "xmcd-3.3.2/docs_d/READMf": ("f", 321, README),
                                       "xmcd-3.3.2/README": ("f", 321, README)},
    "test_leading_slash.tar": {"foo": ("d", 0, None), "foo/file": ("f", 4, 0x7e3265a8),
                               "foo/hardlink": ("f", 4, 0x7e3265a8)},
    "test_read_format_tar_V_negative_size.tar": None,
    "test_read_format_tar_concatenated.tar": {"file1": ("f", 0, 0)},
    "test_read_format_tar_empty_filename.tar": {},
    "test_read_format_tar_empty_with_gnulabel.tar": {},
    # Zero bytes in front of the size digits read as 0, as other readers do.
    "test_read_format_tar_timestamp_overflow.tar": {"tmp": ("d", 0, None), "tmp/f.txt": ("f", 0, 0)},
}
MAPPED_NAMES = {"test_leading_slash.tar": 2}
for name, expected in sorted(FIXTURE_TABLE.items()):
    source = os.path.join(FIXTURES, name)
    if not os.path.isfile(source):
        fail("fixture missing: " + source)
    archive = check.path(name)
    shutil.copyfile(source, archive)
    if expected is None:
        result = check.velfs(["ls", "-r", check.win(archive) + ":"], code=1)
        if "error 1)" not in result.text:
            fail("%s: expected a clean refusal, got\n%s" % (name, result.text))
        continue
    listing = check.listing(archive)
    shown = {path: ("f" if kind == "l" else kind, size) for path, (kind, size, _) in expected.items()}
    if shown != listing:
        fail("%s: listed %r, expected %r" % (name, listing, shown))
    target = check.path("out-" + name)
    mapped = MAPPED_NAMES.get(name, 0)
    links = [path for path, entry in expected.items() if entry[0] == "l"]
    result = check.velfs(["x", check.win(archive), check.win(target)], code=1 if mapped or links else 0)
    if mapped and "%d member names were changed" % mapped not in result.text:
        fail("%s: the changed names were not counted:\n%s" % (name, result.text))
    if result.text.count("symbolic link, which is not extracted") != len(links):
        fail("%s: the symbolic links were not reported each:\n%s" % (name, result.text))
    for path, (kind, size, crc) in expected.items():
        got = os.path.join(target, path)
        if kind == "l":
            if os.path.lexists(got):
                fail("%s: symbolic link %s left a file" % (name, path))
        elif kind == "d":
            if not os.path.isdir(got):
                fail("%s: directory %s not extracted" % (name, path))
        elif os.path.getsize(got) != size or (crc is not None and vt.crc_of(got) != crc):
            fail("%s: %s extracted with size %d CRC %08x" % (name, path, os.path.getsize(got), vt.crc_of(got)))

# Numeric fields as other writers make them, and the checksum over signed
# bytes: (field bytes, size read); None: the archive is refused.
SIZE_FIELDS = [
    (b"00000000005\0", 5),
    (b"0000000005 \0", 5),
    (b"         5 \0"[:12], 5),
    (b"\t5\0" + b"\0" * 9, 5),
    (b"00000000005" + b"5", 0o55),
    (b"\0" * 12, 0),
    (b"\0\0\0\0\0\0\0\0" + b"0005", 0),
    (b" " * 12, None),
    (b"00000000x05\0", None),
    (b"0000000005 5", None),
]
for number, (field, size) in enumerate(SIZE_FIELDS):
    data = b"abcde" + b"x" * 0o50
    body = header(b"field.bin", size_field=field) + data[:size if size else 0]
    body += b"\0" * ((-len(body)) % 512)
    archive = check.path("field%d.tar" % number)
    with open(archive, "wb") as f:
        f.write(archive_bytes(body, member(b"after.txt", b"after\n")))
    if size is None:
        check.velfs(["ls", "-r", check.win(archive) + ":"], code=1)
        continue
    listing = check.listing(archive)
    if listing != {"field.bin": ("f", size), "after.txt": ("f", 6)}:
        fail("size field %r: listed %r" % (field, listing))
archive = check.path("signed.tar")
with open(archive, "wb") as f:
    f.write(archive_bytes(member("caf\xe9.txt".encode("cp437"), b"signed\n", signed_sum=True)))
if check.listing(archive) != {"caf\xe9.txt": ("f", 7)}:
    fail("a checksum over signed bytes is refused: %r" % check.listing(archive))
# A directory whose size field claims data, then a file: the file shows.
archive = check.path("dirsize.tar")
with open(archive, "wb") as f:
    f.write(archive_bytes(header(b"dir/", size=700, type_flag=b"5"), member(b"dir/file.txt", b"kept\n")))
if check.listing(archive) != {"dir": ("d", 0), "dir/file.txt": ("f", 5)}:
    fail("a directory's size hid a member: %r" % check.listing(archive))

# Sizes of 2 GiB and more read unsigned: a sparse member of 3 GiB lists
# whole, and the member behind it is found.
archive = check.path("three-gib.tar")
with open(archive, "wb") as f:
    f.write(header(b"three.bin", size=3 << 30))
    f.seek(512 + (3 << 30))
    f.write(member(b"behind.txt", b"behind\n") + bytes(1024))
if os.stat(archive).st_blocks * 512 > 1 << 20:
    fail("the scratch folder keeps no holes in files")
if check.listing(archive) != {"three.bin": ("f", 3 << 30), "behind.txt": ("f", 7)}:
    fail("a member of 3 GiB: listed %r" % check.listing(archive))
os.remove(archive)

# Zero blocks alone open as an empty TAR archive only under a TAR name.
for name, opens in (("zeros.tar", True), ("ZEROS.TAR", True), ("zeros.bin", False)):
    archive = check.path("zeros-" + name)
    with open(archive, "wb") as f:
        f.write(bytes(4096))
    result = check.velfs(["ls", check.win(archive) + ":"], code=0 if opens else 1)
    if opens and result.stdout:
        fail("%s lists %r" % (name, result.stdout))

# Hostile names stay inside the target; a size that lies is refused
# before anything is written.
hostile = check.path("hostile")
target = os.path.join(hostile, "inner", "target")
os.makedirs(os.path.dirname(target))
archive = os.path.join(hostile, "names.tar")
with open(archive, "wb") as f:
    f.write(archive_bytes(member(b"../x", b"up\n"), member(b"/abs", b"abs\n"), member(b"C:x", b"drive\n"),
                          member(b"CON", b"device\n"), member(b"../../../../escape/y", b"far\n"),
                          member(b"a/../../b", b"back\n")))
result = check.velfs(["x", check.win(archive), check.win(target)], code=None)
outside = [os.path.join(d, n) for d, _, ns in os.walk(hostile) for n in ns
           if not os.path.join(d, n).startswith(target + os.sep) and os.path.join(d, n) != archive]
if outside:
    fail("hostile names wrote outside the target: %r" % outside)
written = vt.vz.files_below(target)
if len(written) != 6:
    fail("hostile names: extracted %r\n%s" % (written, result.text))
for lie, label in ((member(b"big.bin", b"x" * 600)[:1024], "cut data"),
                   (header(b"huge.bin", size=0o77777777777) + b"\0" * 1024, "8 GiB claimed")):
    archive = os.path.join(hostile, label.replace(" ", "-") + ".tar")
    with open(archive, "wb") as f:
        f.write(member(b"first.txt", b"first\n") + lie)
    lied = os.path.join(hostile, "inner", label.replace(" ", "-"))
    check.velfs(["x", check.win(archive), check.win(lied)], code=1)
    if os.path.exists(lied) and os.listdir(lied):
        fail("%s: extracted %r" % (label, os.listdir(lied)))
print("velfs-tar-read: ok")
