"""velfs ls, cat, x and t on ARJ archives: the fixtures against their
expected tables (garbled, volume and cut ones refused with their reasons),
trees that arj packs with each method, garbled, recursed and with a
comment against their sources, and hostile headers built byte by byte."""

import os
import random
import shutil
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
from velfs_arj_common import ArjCheck, archive, header  # noqa: E402

fail = vz.fail

check = ArjCheck("velfs-arj-read", ("arj", "diff"))
FIXTURES = os.path.join(check.args.source_dir, "tests", "fixtures", "arj")


crc_of = vz.crc_of


def copy_fixture(name):
    target = check.path("fixtures", name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(os.path.join(FIXTURES, name), target)
    return target


SET_A = {"TEXT.TXT": ("f", 42073, 0x74fd1204), "BINARY.BIN": ("f", 6000, 0xbe01d982), "EMPTY.TXT": ("f", 0, 0)}
DIRS = {"EMPTY.TXT": ("f", 0, 0), "SUB": ("d", 0, None), "SUB/DEEP": ("d", 0, None),
        "SUB/DEEP/NESTED.TXT": ("f", 75, 0x86d3989b), "SUB/SMALL.TXT": ("f", 1, 0x8cdc1683)}
FIXTURE_TABLES = [("arj_m0.arj", SET_A), ("arj_m1.arj", SET_A), ("arj_m2.arj", SET_A), ("arj_m3.arj", SET_A),
                  ("arj_m4.arj", SET_A), ("arj_dirs_comment.arj", DIRS)]


def extracted_table(root):
    found = {}
    for top, dirs, names in os.walk(root):
        for name in dirs:
            found[os.path.relpath(os.path.join(top, name), root)] = ("d", 0, None)
        for name in names:
            path = os.path.join(top, name)
            found[os.path.relpath(path, root)] = ("f", os.path.getsize(path), crc_of(path))
    return found


# Fixtures extract to their tables; arj wrote them on Unix, whose modes
# must never make a file read-only, hidden or system.
for name, table in FIXTURE_TABLES:
    fixture = copy_fixture(name)
    listed = check.listing(fixture)
    for path, (kind, size, attr) in listed.items():
        if kind == "f" and attr != "---A":
            fail("%s: %s listed with attributes %s" % (name, path, attr))
    if {p: (k, s) for p, (k, s, _) in listed.items()} != {p: (k, s) for p, (k, s, _) in table.items()}:
        fail("%s: listed %r" % (name, listed))
    target = check.path("x-" + name)
    check.velfs(["x", check.win(fixture), check.win(target)])
    if extracted_table(target) != table:
        fail("%s: extracted %r" % (name, extracted_table(target)))
    check.velfs(["t", check.win(fixture)])

# Garbled members: the right password, none, a wrong one.
garbled = copy_fixture("arj_garbled_m1.arj")
target = check.path("x-garbled")
check.velfs(["x", "-p", "fixture1", check.win(garbled), check.win(target)])
if extracted_table(target) != {k: v for k, v in SET_A.items() if k != "EMPTY.TXT"}:
    fail("garbled: extracted %r" % extracted_table(target))
for arguments, reason in ((["t"], "Password is required"), (["t", "-p", "fixture2"], "Incorrect password")):
    result = check.velfs(arguments + [check.win(garbled)], code=1)
    if reason not in result.text:
        fail("garbled %r: expected %r, got\n%s" % (arguments, reason, result.text))

# A volume set: the member that lies wholly in the first volume extracts,
# the one that goes on in the next is refused, and no change is allowed.
volume = copy_fixture("arj_multivol_m1.arj")
copy_fixture("arj_multivol_m1.a01")
text = check.velfs(["cat", check.win(volume) + ":\\TEXT.TXT"]).stdout
if zlib.crc32(text) != SET_A["TEXT.TXT"][2]:
    fail("volume: TEXT.TXT came out wrong")
result = check.velfs(["cat", check.win(volume) + ":\\BINARY.BIN"], code=1)
if "only partly" not in result.text:
    fail("volume: BINARY.BIN should be only partly here:\n" + result.text)
before = open(volume, "rb").read()
result = check.velfs(["rm", check.win(volume) + ":\\TEXT.TXT"], code=1)
if "multi-volume" not in result.text or open(volume, "rb").read() != before:
    fail("volume: a change was not refused cleanly:\n" + result.text)

# An archive cut short has no end marker: it does not open.
cut = copy_fixture("arj_m1_truncated.arj")
check.velfs(["ls", check.win(cut) + ":"], code=1)

# Trees that arj packs: every method, garbled, recursed, with a comment.
source = check.path("tree")
vz.build_tree(source)
with open(os.path.join(source, "comment.txt"), "wb") as f:
    f.write(b"a comment for the archive\r\n")
with open(os.path.join(source, "big.txt"), "wb") as f:
    f.write(b"".join(b"line %d of the big text\r\n" % random.Random(i).randrange(1000) for i in range(40000)))
# arj keeps no directory that holds no file.
for top, dirs, names in os.walk(source, topdown=False):
    if not os.listdir(top):
        os.rmdir(top)
vz.set_times(source)
for label, options, password in (("m0", ["-m0"], None), ("m1", ["-m1"], None), ("m2", ["-m2"], None),
                                  ("m3", ["-m3"], None), ("m4", ["-m4"], None), ("garbled", ["-m1", "-gsecret"], "secret"),
                                  ("comment", ["-m4", "-zcomment.txt"], None)):
    packed = check.path("arj-" + label + ".arj")
    check.arj(["a", "-r"] + options + [packed, "*"], cwd=source)
    target = check.path("x-arj-" + label)
    check.velfs(["x"] + (["-p", password] if password else []) + [check.win(packed), check.win(target)])
    vz.compare_trees(source, target, times=False)

# Hostile headers: an error or a confined name, never a file outside the target.
HOSTILE = [
    ("dotdot", archive([header(b"../../x.txt", b"evil")])),
    ("backslash-dotdot", archive([header(b"..\\..\\x.txt", b"evil", flags=0)])),
    ("abs", archive([header(b"/abs.txt", b"evil")])),
    ("drive", archive([header(b"C:x.txt", b"evil")])),
    ("device", archive([header(b"CON", b"evil")])),
    ("lying-size", archive([header(b"lie.txt", b"evil", packed=1 << 20)])),
    ("first-size-below-30", archive([header(b"short.txt", b"evil", first_size=29)])),
    ("chain-past-end", archive([header(b"a.txt", b"data", extended=b"\x40\x00xx")])[:-12]),
    ("no-end-marker", archive([header(b"a.txt", b"data")])[:-4]),
    ("dir-dotdot", archive([header(b"../up", file_type=3), header(b"../up/x.txt", b"evil")])),
]
for label, body in HOSTILE:
    check.extract_hostile(label, body, "archive.arj")

# What a later arj may write lists, but opening it fails as a version
# this program lacks.
UNSUPPORTED = [
    ("method-5", header(b"m.txt", b"data", method=5)),
    ("minimum-version-4", header(b"m.txt", b"data", min_version=4)),
    ("file-type-5", header(b"m.txt", b"data", file_type=5)),
    ("method-4-of-arj-1", header(b"m.txt", b"data", method=4, version=1)),
]
for label, member in UNSUPPORTED:
    packed = check.path("unsupported-%s.arj" % label)
    with open(packed, "wb") as f:
        f.write(archive([member]))
    if {p: (k, s) for p, (k, s, _) in check.listing(packed).items()} != {"m.txt": ("f", 4)}:
        fail("%s: listed %r" % (label, check.listing(packed)))
    result = check.velfs(["t", check.win(packed)], code=1)
    if "Version is not supported" not in result.text:
        fail("%s: expected 'Version is not supported', got\n%s" % (label, result.text))

print("velfs-arj-read: ok")
