"""velfs ls, x and t on RAR archives: the fixtures against their expected
tables (encrypted ones with their passwords, volume sets, refused and
damaged ones), Unix modes read as attributes, and hostile headers built
byte by byte."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
from velfs_rar_common import (RarCheck, MARKER, archive_bytes, end_block, file_header,  # noqa: E402
                              main_header)

fail = vz.fail

check = RarCheck("velfs-rar-read", ("lsar", "unar", "bsdtar", "diff"))


crc_of = vz.crc_of


TEST_TXT = ("f", 20, 0xbec8a242)
BOAT = {"BoatModernEnglish.wav": ("f", 56464, 0x82d2ed89), "LICENSE.txt": ("f", 107, 0x8eaf20c4)}
SECRET = {"SECRET.TXT": ("f", 87, 0x967e05a2)}
COMMENTED_20 = {"FILE1.TXT": ("f", 7, 0x7a197dba), "FILE2.TXT": ("f", 7, 0x785fc3e3)}
# Fixture: (password, {path: (kind, size, CRC-32 or None)}). Where this
# program differs from the peers:
# - `test_read_format_rar.rar`: the Unix link is a file holding its target.
# - `rar15-comment.rar`: no peer decodes FILE1.TXT (a 7-byte member); its
#   bytes are checked by the stored CRC e27f07a9 alone.
FIXTURE_TABLE = {
    "test_read_format_rar.rar": (None, {"test.txt": TEST_TXT, "testdir": ("d", 0, None),
                                        "testdir/test.txt": TEST_TXT, "testemptydir": ("d", 0, None),
                                        "testlink": ("f", 8, zlib.crc32(b"test.txt"))}),
    "test_read_format_rar_subblock.rar": (None, {"test.txt": TEST_TXT}),
    "test_read_format_rar_noeof.rar": (None, {"test.txt": TEST_TXT}),
    "rar15-comment.rar": (None, {"FILE1.TXT": ("f", 7, 0xe27f07a9), "FILE2.TXT": ("f", 8, 0x3c4306f7)}),
    "rar202-comment-nopsw.rar": (None, COMMENTED_20),
    "rar202-comment-psw.rar": ("password", COMMENTED_20),
    "BoatModernEnglish-regular-unpack15-win.rar": (None, BOAT),
    "BoatModernEnglish-audio-text-unpack20.rar": (None, BOAT),
    "rar15-password-stored.rar": ("password", SECRET),
    "rar20-password-compressed.rar": ("password", SECRET),
}


def read_fixture(name):
    with open(os.path.join(check.fixtures, name), "rb") as f:
        return f.read()


compare_extracted = vz.compare_extracted


def nothing_outside(label, parent, allowed):
    outside = sorted(set(os.listdir(parent)) - set(allowed))
    if outside:
        fail("%s: wrote outside the target: %r" % (label, outside))


for name, (password, expected) in sorted(FIXTURE_TABLE.items()):
    archive = check.fixture(name)
    listing = check.listing(archive)
    if {path: entry[:2] for path, entry in expected.items()} != {path: entry[:2] for path, entry in listing.items()}:
        fail("%s: listed %r, expected %r" % (name, listing, expected))
    target = check.path("out-" + name)
    flags = ["-p", password] if password else []
    check.velfs(["x"] + flags + [check.win(archive), check.win(target)])
    compare_extracted(name, target, expected)
    if password:
        # Without the password, and with a wrong one, nothing decodes.
        result = check.velfs(["t", check.win(archive)], code=1)
        if "Password is required" not in result.text:
            fail("%s: no password: expected 'Password is required', got\n%s" % (name, result.text))
        result = check.velfs(["t", "-p", "wrong", check.win(archive)], code=1)
        if "Incorrect password" not in result.text:
            fail("%s: wrong password: expected 'Incorrect password', got\n%s" % (name, result.text))

# Unix modes (host 3) are no DOS attributes: 0100644 files and 040755
# directories are neither system nor read-only files, nor labels.
unix = check.listing(check.fixture("test_read_format_rar.rar", "unix-modes.rar"))
for path in ("test.txt", "testdir", "testlink"):
    if unix[path][2] != "----":
        fail("unix modes: %s shows attributes %s" % (path, unix[path][2]))
modes = check.path("modes.rar")
with open(modes, "wb") as f:
    f.write(archive_bytes(file_header(b"ro.txt", b"r", host=3, attributes=0o100444),
                          file_header(b"rw.txt", b"w", host=3, attributes=0o100600)))
listed = check.listing(modes)
if listed["ro.txt"][2] != "R---" or listed["rw.txt"][2] != "----":
    fail("unix modes: read-only from the owner's write bit: %r" % listed)

# Volumes: members wholly in this part extract, split ones are refused,
# changes are refused.
VOLUMES = [("test_rar_multivolume_multiple_files.vol1.rar", "LibarchiveAddingTest2.html"),
           ("rar3-vols.vol1.rar", "vols/bigfile.txt"), ("rar3-old.rar", "vols/bigfile.txt")]
for name, split in VOLUMES:
    archive = check.fixture(name)
    result = check.velfs(["cat", check.win(archive) + ":\\" + split.replace("/", "\\")], code=1)
    if "only partly in this multi-volume archive" not in result.text:
        fail("%s: split member: expected the volume refusal, got\n%s" % (name, result.text))
    with open(archive, "rb") as f:
        before = f.read()
    result = check.velfs(["rm", check.win(archive) + ":\\" + split.replace("/", "\\")], code=1)
    if "multi-volume archive cannot be modified" not in result.text:
        fail("%s: change: expected the volume refusal, got\n%s" % (name, result.text))
    with open(archive, "rb") as f:
        if f.read() != before:
            fail("%s changed although the change was refused" % name)
# The last part of a set holds one member whole, behind the end of a split
# one.
for name in ("rar3-vols.vol3.rar", "rar3-old.r01"):
    archive = check.fixture(name, "whole-" + name)
    target = check.path("out-whole-" + name)
    os.makedirs(target)
    check.velfs(["x", check.win(archive) + ":\\vols\\smallfile.txt", check.win(target)])
    compare_extracted(name, target, {"smallfile.txt": ("f", 2050, 0xd08a1f86)})

# Archives of other versions and damaged ones end with an error and write
# nothing outside their target.
result = check.velfs(["ls", check.win(check.fixture("rar14-empty.rar")) + ":"], code=1)
if "(error 1)" not in result.text:
    fail("rar14-empty: expected a clean refusal, got\n" + result.text)
result = check.velfs(["t", check.win(check.fixture("rar3-solid.rar"))], code=1)
if "Version is not supported" not in result.text:
    fail("rar3-solid: expected 'Version is not supported', got\n" + result.text)
for name in ("void-dist-v20.rar", "test_read_format_rar_overflow.rar", "test_read_format_rar_ppmd_use_after_free.rar",
             "test_read_format_rar_seek_data_cursor0.rar"):
    parent = check.path("damaged-" + name)
    os.makedirs(os.path.join(parent, "target"))
    archive = os.path.join(parent, "archive.rar")
    with open(os.path.join(check.fixtures, name), "rb") as f, open(archive, "wb") as out:
        out.write(f.read())
    result = check.velfs(["x", check.win(archive), check.win(os.path.join(parent, "target"))], code=1)
    nothing_outside(name, parent, {"target", "archive.rar"})

# Hostile headers, built byte by byte: names are confined below the target,
# sizes that cannot be are damaged headers.
SHORT_FILE = file_header(b"a.txt", b"data")
SHORT_FILE = SHORT_FILE[:5] + bytes([20, 0]) + SHORT_FILE[7:]
HOSTILE = [
    ("dotdot", archive_bytes(file_header(b"..\\..\\x.txt", b"evil")), {"x.txt"}),
    ("abs", archive_bytes(file_header(b"\\abs.txt", b"evil")), {"abs.txt"}),
    ("drive", archive_bytes(file_header(b"C:x.txt", b"evil")), {"x.txt"}),
    ("device", archive_bytes(file_header(b"CON", b"evil")), None),
    ("slashes", archive_bytes(file_header(b"../up/x.txt", b"evil")), {"up"}),
    ("lying-size", archive_bytes(file_header(b"lie.txt", b"evil", packed=1 << 20)), None),
    ("negative-size", archive_bytes(file_header(b"neg.txt", b"evil", packed=0xFFFFFFF0)), None),
    ("main-below-13", MARKER + main_header(size=12) + file_header(b"a.txt", b"data"), None),
    ("file-below-32", MARKER + main_header() + SHORT_FILE, None),
    ("chain-past-end", MARKER + main_header() + file_header(b"a.txt", b"data") + b"\0\0\x79\0\x80\x0b\0\xff\xff\0\0",
     None),
]
for label, body, inside in HOSTILE:
    target = check.extract_hostile(label, body, "archive.rar")
    if inside is not None and not inside <= set(os.listdir(target)):
        fail("%s: extracted %r, expected %r inside the target" % (label, os.listdir(target), inside))
    if inside is None and label != "device":
        # A header that cannot be makes the file no readable archive (the
        # other classes are tried behind it, so nothing opens it).
        result = check.velfs(["ls", check.win(archive) + ":"], code=1)
        if "(error 1)" not in result.text:
            fail("%s: expected a clean refusal, got\n%s" % (label, result.text))

# The RAR 2.0 cipher works on whole 16-byte blocks: encrypted data of
# another length are damaged, and nothing is read past them.
data = bytearray(read_fixture("rar20-password-compressed.rar"))
start = data.index(MARKER) + len(MARKER) + 13
name_size = struct.unpack_from("<H", data, start + 26)[0]
struct.pack_into("<I", data, start + 7, struct.unpack_from("<I", data, start + 7)[0] + 1)
struct.pack_into("<H", data, start, zlib.crc32(bytes(data[start + 2:start + 32 + name_size])) & 0xFFFF)
data += b"\x00"
archive = check.path("cipher-not-whole-blocks.rar")
with open(archive, "wb") as f:
    f.write(data)
result = check.velfs(["t", "-p", "password", check.win(archive)], code=1)
if "SECRET.TXT" not in result.text:
    fail("cipher blocks: expected the member to fail, got\n" + result.text)

# Both header CRC forms open: the fixed fields with the name (1.5 and 2.0
# tools), the whole header with its extra bytes (later tools).
for whole in (False, True):
    archive = check.path("crc-form-%d.rar" % whole)
    with open(archive, "wb") as f:
        f.write(archive_bytes(file_header(b"x.txt", b"extra kept", extra=b"\x00\x80TIME", whole=whole)))
    if check.listing(archive) != {"x.txt": ("f", 10, "---A")}:
        fail("crc form %d: listed %r" % (whole, check.listing(archive)))
    check.velfs(["t", check.win(archive)])
print("velfs-rar-read: ok")
