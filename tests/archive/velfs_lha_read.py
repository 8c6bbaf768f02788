"""velfs ls, x and t on LHA archives: the fixtures against their expected
tables, jlha's archives of every header level against their sources (and
against lhasa and unar), the times and modes of Unix extensions, and
hostile headers built byte by byte."""

import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
from velfs_lha_common import LhaCheck, level0, level2, stamp_tree, walk  # noqa: E402

fail = vz.fail


check = LhaCheck("velfs-lha-read", ("lhasa", "jlha", "lsar", "unar", "diff"))
FIXTURES = os.path.join(check.args.source_dir, "tests", "fixtures", "lha")


crc_of = vz.crc_of


GPL = ("f", 18092, 0x4e46f4a1)
GPL_GZ = ("f", 6829, 0xe4690583)
LONG = ("f", 1241658, 0x06788e85)
SUBDIR = {"subdir": ("d", 0, None), "subdir/subdir2": ("d", 0, None),
          "subdir/subdir2/hello.txt": ("f", 12, 0xaf083b2d)}
# Unix links are -lhd- members "name|target": empty files here, named with
# '_' for the '|' and for the target's separators.
LINK = ("f", 0, 0)
LIBARCHIVE_SET = {"dir": ("d", 0, None), "dir2": ("d", 0, None), "dir2/symlink1____file1": LINK,
                  "dir2/symlink2____file2": LINK,
                  "file1": ("f", 60, 0x0fde1daa), "file2": ("f", 78, 0x82049b62)}
LINK_FIXTURES = {
    "lha_unix114i-h1_symlink.lzh": {"symlink_target": LINK},
    "lha_unix114i-h1_symlink3.lzh": {"subdir": ("d", 0, None), "subdir/symlink__absolute_path": LINK},
    "lha_unix114i-h2_symlink2.lzh": {"symlink_path_to_target": LINK},
    "regression-symlink1.lzh": {"foo.txt_bar.txt": LINK, "foo.txt": ("f", 12, 0xaf083b2d)},
}
# Fixture: {path: (kind, size, CRC-32 or None)}; a number: the archive is
# refused on opening with that error (the other classes are tried behind
# a damaged LHA archive, so velfs reports that nothing could open it). Where this program differs from the peers:
# - Unix links "name|target" are plain members with '|' mapped to '_'.
# - `morphos_lha_2717-h1_metadata.lzh`: the comment behind the zero byte is
#   not part of the name.
# - Level 3 headers (`lha_os2_208-h3_lh0.lzh`) are not read.
FIXTURE_TABLE = {
    "explzh_723-h0_lh7.lzh": {"gpl-2": GPL},
    "explzh_723-h0_subdir.lzh": SUBDIR,
    "explzh_723-h2_lh5.lzh": {"gpl-2": GPL},
    "generated-lzs-lzs.lzs": {"GPL-2": GPL},
    "larc333-initial.lzs": {"initial.bin": ("f", 4234, 0xfc5d56b6)},
    "larc333-long.lzs": {"LONG.TXT": LONG},
    "larc333-lz4.lzs": {"GPL-2.GZ": GPL_GZ},
    "larc333-lz5.lzs": {"GPL-2": GPL},
    "lengths-lh1-0.lzh": {"0.bin": ("f", 0, 0)},
    "lengths-lh1-1m.lzh": {"1M.BIN": ("f", 1048576, 0xa738ea1c)},
    "lengths-lh1-64k.lzh": {"65536.BIN": ("f", 65536, 0xd7978eeb)},
    "lengths-lz5-1.lzs": {"1.BIN": ("f", 1, 0xd202ef8d)},
    "lengths-lz5-64k.lzs": {"65536.BIN": ("f", 65536, 0xd7978eeb)},
    "lh2_222-eas.lzh": {"Apply-Ea.Cmd": ("f", 505, 0x801036a8), "EAS": ("d", 0, None),
                        "EAS/hello.txt": ("f", 420, 0x368b0eeb), "hello.txt": ("f", 14, 0xb0595a59)},
    "lha213-lh0.lzh": {"GPL-2.GZ": GPL_GZ},
    "lha213-lh5_long.lzh": {"LONG.TXT": LONG},
    "lha255e-lh5.lzh": {"GPL-2": GPL},
    "lha_amiga_122-level1.lzh": SUBDIR,
    "lha_amiga_122-lh0_dirs_bug.lzh": {
        "MainDir": ("d", 0, None), "MainDir/00_File.txt": ("f", 6, None), "MainDir/01_Dir": ("d", 0, None),
        "MainDir/01_Dir/File01.txt": ("f", 6, None), "MainDir/02_EmptyDir": ("d", 0, None),
        "MainDir/03_Dir": ("d", 0, None), "MainDir/03_Dir/File01.txt": ("f", 6, None),
        "MainDir/04_File.txt": ("f", 6, None)},
    "lha_amiga_122-lh4.lzh": {"gpl-2": GPL},
    "lha_os2_208-h3_lh0.lzh": 1,
    "lha_os2_208-lfn.lzh": {"Long Filename.txt": ("f", 14, 0xb19b306e)},
    "lha_os9_211c-h0_lh1.lzh": {"gpl2": GPL},
    "lha_osk_201-h1_lh1.lzh": {"gpl-2": GPL},
    "lha_osk_201-h1_subdir.lzh": SUBDIR,
    "lha_osk_201-h2_lh5.lzh": {"gpl-2": GPL},
    "lha_osk_201-h2_subdir.lzh": SUBDIR,
    "lha_unix114i-h0_lh5.lzh": {"gpl-2": GPL},
    "lha_unix114i-h1_lh6.lzh": {"gpl-2": GPL},
    "lha_unix114i-h2_lh0.lzh": {"gpl-2.gz": GPL_GZ},
    "lha_unix114i-h2_subdir.lzh": SUBDIR,
    "lha_unix114i-lh6_long.lzh": {"long.txt": LONG},
    "lharc113-lh0.lzh": {"GPL-2.GZ": GPL_GZ},
    "lharc113-lh1.lzh": {"GPL-2": GPL},
    "lharc113-long.lzh": {"LONG.TXT": LONG},
    "lharc_atari_313a-h1_lz5.lzh": {"GPL2": GPL},
    "lharc_atari_313a-h2_lh5.lzh": {"GPL2": GPL},
    "lharc_atari_313a-h2_lz5.lzh": {"GPL2": GPL},
    "lharc_atari_313a-h2_subdir.lzh": {"SUBDIR": ("d", 0, None), "SUBDIR/SUBDIR2": ("d", 0, None),
                                       "SUBDIR/SUBDIR2/HELLO.TXT": ("f", 12, 0xaf083b2d)},
    "lharc_atari_313a-shorter.lzh": {"SHORTER.TXT": ("f", 286015, 0x3fdcda96)},
    "lhark04d-lh5.lzh": {"GPL-2": GPL},
    "lhmelt_16536-h0_lh6.lzh": {"gpl-2": GPL},
    "lhmelt_16536-h0_subdir.lzh": SUBDIR,
    "morphos_lha_2717-h1_metadata.lzh": {"metadata.txt": ("f", 29, 0xf0771cc4)},
    "morphos_lha_2717-h2_lh1.lzh": {"gpl-2": GPL},
    "morphos_lha_2717-h2_lh6.lzh": {"gpl-2": GPL},
    "regression-abspath.lzh": {"tmp": ("d", 0, None), "tmp/absolute_path.txt": ("f", 46, 0xbd98d221)},
    "regression-dir.lzh": {"dir": ("d", 0, None)},
    "regression-multiple.lzh": {"file1.txt": ("f", 11, 0xf4db30df), "file2-1.txt": ("f", 15, 0xab43a3d4),
                                "file2-2.txt": ("f", 15, 0x71211740), "file3.txt": ("f", 11, 0x68626617),
                                "file4.txt": ("f", 12, 0xcf822ef4)},
    "regression-truncated.lzh": 1,
    "regression-unixsep.lzh": {"SUBDIR": ("d", 0, None), "SUBDIR/SUBDIR2": ("d", 0, None),
                               "SUBDIR/SUBDIR2/HELLO.TXT": ("f", 12, 0xaf083b2d)},
    "test_read_format_lha_bugfix_0.lzh": {"f": ("f", 776, 0x649d7ecb)},
    "test_read_format_lha_oversize_header.lzh": 1,
    "test_read_format_lha_lh6.lzh": LIBARCHIVE_SET,
    "test_read_format_lha_lh7.lzh": LIBARCHIVE_SET,
    "test_read_format_lha_withjunk.lzh": LIBARCHIVE_SET,
}
FIXTURE_TABLE.update(LINK_FIXTURES)
# Members that list but decode to an error: (fixture, member, text of the
# report). -lhx- is not decoded; LHARK writes a method of its own under the
# id -lh7-, whose data do not decode here (lhasa fails their CRC check).
FAILING_MEMBERS = [
    ("unlha32-h2_lhx.lzh", "GPL-2", "Version is not supported"),
    ("lhark04d-lh7.lzh", "GPL-2", "Read error"),
]
NOT_OPENED = {name for name, _member, _text in FAILING_MEMBERS}


def fixture(name):
    source = os.path.join(FIXTURES, name)
    if not os.path.isfile(source):
        fail("fixture missing: " + source)
    archive = check.path(name)
    shutil.copyfile(source, archive)
    return archive


compare_extracted = vz.compare_extracted


for name, expected in sorted(FIXTURE_TABLE.items()):
    archive = fixture(name)
    if isinstance(expected, int):
        result = check.velfs(["ls", "-r", check.win(archive) + ":"], code=1)
        if "(error %d)" % expected not in result.text:
            fail("%s: expected a clean refusal, got\n%s" % (name, result.text))
        continue
    listing = check.listing(archive)
    if {path: entry[:2] for path, entry in expected.items()} != listing:
        fail("%s: listed %r, expected %r" % (name, listing, expected))
    if name in NOT_OPENED:
        continue
    target = check.path("out-" + name)
    check.velfs(["x", check.win(archive), check.win(target)], code=None)
    compare_extracted(name, target, expected)

for name, member, text in FAILING_MEMBERS:
    archive = fixture(name)
    result = check.velfs(["t", check.win(archive)], code=1)
    if text not in result.text or member not in result.text:
        fail("%s: expected %r for %s, got\n%s" % (name, text, member, result.text))

# A link's name is changed from what the archive stores, the same way
# each time: x and t report it and exit 1, whether the '|' stands in the
# name or in the path header.
for name in sorted(LINK_FIXTURES):
    archive = fixture(name)
    for run in range(2):
        target = check.path("link-%d-%s" % (run, name))
        result = check.velfs(["x", check.win(archive), check.win(target)], code=1)
        if "name was changed" not in result.text:
            fail("%s: x gave\n%s" % (name, result.text))
        compare_extracted(name, target, LINK_FIXTURES[name])

# The huge member is only listed: its size comes from the 64-bit sizes.
huge = check.listing(fixture("morphos_lha_2717-h2_huge.lzh"))
if huge != {"zero.bin": ("f", 4718592000)}:
    fail("huge: listed %r" % huge)



def extracted_tree(root):
    """{lower-case path: (kind, bytes or None, writable)} of a folder."""
    found = {}
    for top, folders, files in os.walk(root):
        for name in folders + files:
            full = os.path.join(top, name)
            rel = os.path.relpath(full, root).lower()
            if os.path.isdir(full):
                found[rel] = ("d", None, None)
            else:
                with open(full, "rb") as f:
                    found[rel] = ("f", f.read(), bool(os.stat(full).st_mode & 0o200))
    return found


# Level-2 headers without the common header (OS-9/68k, Atari), OS-9's
# two bytes short: velfs lists and extracts what lhasa does, with the
# same names (Atari names differ in case only), bytes and write permission.
for name in ("lha_osk_201-h2_lh5.lzh", "lha_osk_201-h2_subdir.lzh", "lharc_atari_313a-h2_lh5.lzh",
             "lharc_atari_313a-h2_lz5.lzh", "lharc_atari_313a-h2_subdir.lzh"):
    archive = fixture(name)
    peer = check.path("lhasa-" + name)
    os.makedirs(peer)
    check.host(["lhasa", "xqw=" + peer, archive])
    ours = check.path("out-" + name)
    peer_tree = extracted_tree(peer)
    if extracted_tree(ours) != peer_tree:
        fail("%s: velfs extracted %r, lhasa %r" % (name, sorted(extracted_tree(ours)), sorted(peer_tree)))
    listed = {path.lower() for path in check.listing(archive)}
    if listed != set(peer_tree):
        fail("%s: velfs lists %r, lhasa extracts %r" % (name, sorted(listed), sorted(peer_tree)))

# jlha's archives: levels 0 to 2 with -lh5-, -lh6- and -lh7-, a tree with
# a directory; lhasa and unar read each the same way.
tree = check.path("tree")
os.makedirs(os.path.join(tree, "sub", "deeper"))
for rel, data in (("a.txt", b"hello lha\n" * 500), ("sub/b.bin", bytes(range(256)) * 300),
                  ("sub/deeper/c.txt", b"".join(b"line %d\n" % i for i in range(5000))),
                  ("empty.txt", b"")):
    with open(os.path.join(tree, rel), "wb") as f:
        f.write(data)
stamp_tree(tree)
for command in ("c0", "c1", "c2", "co6", "co7"):
    archive = check.path("jlha-%s.lzh" % command)
    check.host(["jlha", command, archive, "a.txt", "empty.txt", "sub"], cwd=tree)
    check.host(["lhasa", "t", archive])
    check.host(["lsar", "-t", archive])
    target = check.path("out-jlha-" + command)
    check.velfs(["x", check.win(archive), check.win(target)])
    check.host(["diff", "-r", tree, target])
    peer = check.path("unar-" + command)
    check.host(["unar", "-q", "-o", peer, "-D", archive])
    check.host(["diff", "-r", peer, target])

# The Unix extension of level-0 and level-1 headers gives the time (UTC
# seconds, before the DOS time field) and the mode, whose missing owner
# write bit makes the file read-only: (label, archive bytes or fixture,
# member, seconds, read-only).
DOS_2098 = (118 << 9) | (1 << 5) | 2


def unix_level0(seconds, mode):
    return level0(b"u.txt", b"unix", date=DOS_2098,
                  system=b"U\0" + struct.pack("<IHHH", seconds, mode, 1000, 1000)) + b"\0"


UNIX_EXTENSIONS = [
    ("h0-fixture", "lha_unix114i-h0_lh5.lzh", "gpl-2", 0x4B3D3B00, True),
    ("h1-fixture", "lha_unix114i-h1_lh6.lzh", "gpl-2", 0x4B3D3B00, True),
    ("h0-1970", unix_level0(86400, 0o100644), "u.txt", 86400, False),
    ("h0-0444", unix_level0(86400 * 400, 0o100444), "u.txt", 86400 * 400, True),
]
for label, source, member, seconds, read_only in UNIX_EXTENSIONS:
    if isinstance(source, bytes):
        archive = check.path("unix-%s.lzh" % label)
        with open(archive, "wb") as f:
            f.write(source)
    else:
        archive = fixture(source)
    target = check.path("out-unix-" + label)
    check.velfs(["x", check.win(archive), check.win(target)])
    got = os.stat(os.path.join(target, member))
    if int(got.st_mtime) != seconds:
        fail("%s: time %d, the Unix extension gives %d" % (label, got.st_mtime, seconds))
    if bool(got.st_mode & 0o222 == 0) != read_only:
        fail("%s: mode %o, read-only expected: %s" % (label, got.st_mode, read_only))

# A flipped bit in the time field of the first or the second header
# (level 0 and 1: the header sum, level 2: the header CRC): the archive is
# reported damaged and t and x fail, instead of a member missing quietly.
for command in ("c0", "c1", "c2"):
    with open(check.path("jlha-%s.lzh" % command), "rb") as f:
        whole = f.read()
    starts = [0]
    for member in walk(whole)[:-1]:
        starts.append(starts[-1] + len(member.raw))
    for index in (0, 1):
        damaged = bytearray(whole)
        damaged[starts[index] + 15] ^= 0x01
        label = "flipped-%s-%d" % (command, index)
        archive = check.path(label + ".lzh")
        with open(archive, "wb") as f:
            f.write(damaged)
        for arguments in (["t", check.win(archive)], ["x", check.win(archive), check.win(check.path("out-" + label))]):
            result = check.velfs(arguments, code=None)
            verb = arguments[0]
            if result.returncode == 0:
                fail("%s header %d flipped: velfs %s passed\n%s" % (command, index, verb, result.text))

# A Unicode name header (UTF-16, type 0x44) gives the name shown, in the
# ANSI code page (1252 here) as ZIP's UTF-8 names: a character without an
# ANSI form becomes '_' and counts as a changed name. (label, name header
# bytes, stored name, host name extracted, exit code of x)
UNICODE_NAMES = [
    ("ansi", "Øre€.txt".encode("utf-16-le"), b"______.txt", "Øre€.txt", 0),
    ("zero-ended", "Straße.txt".encode("utf-16-le") + b"\0\0", b"Stra_e.txt", "Straße.txt", 0),
    ("no-ansi-form", "日本.txt".encode("utf-16-le"), b"__.txt", "__.txt", 1),
]
for label, wide, stored, shown, code in UNICODE_NAMES:
    archive = check.path("unicode-%s.lzh" % label)
    with open(archive, "wb") as f:
        f.write(level2([(1, stored), (0x44, wide)], b"wide") + b"\0")
    listing = check.listing(archive)
    if listing != {shown: ("f", 4)}:
        fail("unicode %s: listed %r, expected %r" % (label, listing, shown))
    target = check.path("out-unicode-" + label)
    check.velfs(["x", check.win(archive), check.win(target)], code=code)
    if os.listdir(target) != [shown]:
        fail("unicode %s: extracted %r, expected %r" % (label, os.listdir(target), shown))
# A member renamed drops the Unicode name of its old name.
archive = check.path("unicode-ansi.lzh")
check.velfs(["mv", check.win(archive) + ":\\Øre€.txt", check.win(archive) + ":\\plain.txt"])
if check.listing(archive) != {"plain.txt": ("f", 4)}:
    fail("unicode rename: listed %r" % check.listing(archive))
check.host(["lhasa", "t", archive])

# Hostile headers, built byte by byte.
HOSTILE = [
    ("dotdot", level0(b"..\\..\\x.txt", b"evil")),
    ("abs", level0(b"\\abs.txt", b"evil")),
    ("drive", level0(b"C:x.txt", b"evil")),
    ("device", level0(b"CON", b"evil")),
    ("lying-size", level0(b"lie.txt", b"evil", packed=1 << 20)),
    ("chain-past-end", level2([(1, b"a.txt"), (0x77, b"x" * 40)], b"data")[:60]),
    ("t-short", level2([(1, b"a.txt"), (2, b"..\xff..\xff")], b"data", t_override=30)),
    ("dir-dotdot", level2([(1, b"x.txt"), (2, b"..\xff..\xffup\xff")], b"data")),
]
for label, body in HOSTILE:
    check.extract_hostile(label, body + b"\0", "archive.lzh")

# Methods this program does not decode list normally; opening a member
# fails as a version it lacks.
for method in (b"-lh2-", b"-lh3-", b"-lhz-"):
    archive = check.path("method-%s.lzh" % method.decode()[1:4])
    with open(archive, "wb") as f:
        f.write(level0(b"m.txt", b"data", method=method) + b"\0")
    if check.listing(archive) != {"m.txt": ("f", 4)}:
        fail("%s: listed %r" % (method, check.listing(archive)))
    result = check.velfs(["t", check.win(archive)], code=1)
    if "Version is not supported" not in result.text:
        fail("%s: expected 'Version is not supported', got\n%s" % (method, result.text))

print("velfs-lha-read: ok")
