"""velfs writes and changes RAR archives: new archives of many sizes and a
tree (also encrypted) pass lsar -t and unar extracts them as they were put
in; changes keep the archive comment, the members nobody touched (byte for
byte), file comments and the header CRC form of renamed members, and the
end block stays last; a recovery record is dropped with its flag; an empty
password and a failed write-back change nothing."""

import os
import random
import shutil
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
from velfs_rar_common import (RarCheck, END_BLOCK, FILE_BLOCK, MARKER, archive_bytes, blocks,  # noqa: E402
                              file_header, main_header, member_blocks)

fail = vz.fail

check = RarCheck("velfs-rar-write", ("lsar", "unar", "bsdtar", "diff", "mtype", "mcopy", "mdir", "fsck.fat"))
PASSWORD = "secret word"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def lsar_names(archive, password=None):
    out = check.host(["lsar"] + (["-p", password] if password else []) + [archive]).stdout.decode("latin-1")
    return sorted(line.strip().rstrip("/") for line in out.splitlines()[1:] if line.strip())


def unar_matches(archive, source, password=None):
    """lsar -t accepts the archive and unar extracts exactly the source tree."""
    flags = ["-p", password] if password else []
    check.host(["lsar", "-t"] + flags + [archive])
    out = check.path("unar-" + os.path.basename(archive))
    shutil.rmtree(out, ignore_errors=True)
    check.host(["unar", "-q", "-f", "-D", "-o", out] + flags + [archive])
    check.host(["diff", "-r", source, out])


rng = random.Random(16)
chunk = rng.randbytes(1000)
words = [b"archive", b"member", b"header", b"\r\n", b"solid", b"window", b" "]
SIZES = {
    "size-0": b"",
    "size-1": b"x",
    "size-100": bytes(range(100)),
    "size-65535": (b"0123456789abcdef" * 4096)[:65535],
    "size-65537": (b"abcdefghijklmnop" * 4097)[:65537],
    "random-300k": rng.randbytes(300 * 1024),
    "text-2m.txt": b" ".join(rng.choice(words) for _ in range(2 * 1024 * 1024 // 6))[:2 * 1024 * 1024],
    # Repeats 40 KB apart need distances of 0x8000 and more.
    "repeats-40k": chunk + rng.randbytes(40 * 1024) + chunk + rng.randbytes(40 * 1024) + chunk,
}
for password in (None, PASSWORD):
    label = "encrypted" if password else "plain"
    source = check.path("sizes-" + label)
    os.makedirs(source)
    for name, data in SIZES.items():
        write(os.path.join(source, name), data)
    archive = check.path("sizes-%s.rar" % label)
    flags = ["-p", password] if password else []
    check.velfs(["a"] + flags + [check.win(archive)] + [check.win(os.path.join(source, name)) for name in SIZES])
    unar_matches(archive, source, password)
    for kind, _flags, raw in blocks(read(archive)):
        if kind == FILE_BLOCK and raw[24] != 15:
            fail("%s: a member of unpack version %d" % (label, raw[24]))
        if kind == FILE_BLOCK and bool(password) != bool(struct.unpack_from("<H", raw, 3)[0] & 0x04):
            fail("%s: a member with the wrong encrypted flag" % label)
    ours = check.path("ours-" + label)
    check.velfs(["x"] + flags + [check.win(archive), check.win(ours)])
    check.host(["diff", "-r", source, ours])

tree = check.path("tree")
vz.build_tree(tree)
archive = check.path("tree.rar")
check.velfs(["a", check.win(archive)] + [check.win(os.path.join(tree, name)) for name in sorted(os.listdir(tree))])
unar_matches(archive, tree)



def mixed_tree(root, seed=50):
    """A generated tree of mixed kinds and sizes (text, binary, runs,
    random, empty; sizes around 4 KiB and 64 KiB), about 3 MB, and the
    small inputs whose streams ended with their last code."""
    rng = random.Random(seed)
    files = {"tiny/3 bytes.bin": bytes(range(3)), "tiny/4 zeros.bin": bytes(4),
             "tiny/9 bytes.bin": bytes(range(9)), "tiny/12 bytes.bin": bytes(range(12))}
    kinds = ("text", "binary", "runs", "random", "mixed")
    sizes = (0, 1, 255, 256, 257, 4095, 4096, 4097, 65535, 65536, 65537)
    for i in range(60):
        kind = kinds[i % len(kinds)]
        size = sizes[i % len(sizes)] if i % 3 else rng.randint(1, 200000)
        if kind == "text":
            data = b" ".join(rng.choice(words) for _ in range(size // 4 + 1))
        elif kind == "binary":
            data = bytes(rng.choice((0, 1, 2, 255, rng.randrange(256))) for _ in range(size))
        elif kind == "runs":
            data = rng.randbytes(rng.randint(1, 300)) * (size // 100 + 1)
        elif kind == "random":
            data = rng.randbytes(size)
        else:
            data = b"".join(rng.choice((rng.randbytes(99), bytes(500), chunk, b"header " * 20)) for _ in range(size // 200))
        files["%s/%02d-%d.dat" % (kind, i, size)] = data[:size]
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        write(os.path.join(root, name), data)


# Every member of a velfs-made archive of the mixed tree passes lsar -t and
# unar extracts it: streams that ended with their last code (three bytes
# 0 1 2, four zero bytes among them) made unar read past the packed data.
mixed = check.path("mixed")
mixed_tree(mixed)
archive = check.path("mixed.rar")
check.velfs(["a", check.win(archive)] + [check.win(os.path.join(mixed, name)) for name in sorted(os.listdir(mixed))])
unar_matches(archive, mixed)

# An encrypted member needs a password: an empty one is refused before
# anything is written.
archive = check.path("empty-password.rar")
write(archive, archive_bytes(file_header(b"keep.txt", b"kept")))
before = read(archive)
result = check.velfs(["a", "-p", "", check.win(archive), check.win(os.path.join(tree, "one byte"))], code=1)
if "Password is required" not in result.text or read(archive) != before:
    fail("empty password: expected a refusal that leaves the archive, got\n" + result.text)

# A member of 4 GiB does not fit the 32-bit size fields.
huge = check.path("huge.bin")
with open(huge, "wb") as f:
    f.truncate(1 << 32)
result = check.velfs(["a", check.win(archive), check.win(huge)], code=1)
os.remove(huge)
if "the RAR format holds files of at most 4 GiB - 1 byte" not in result.text or read(archive) != before:
    fail("adding 4 GiB: expected a refusal that leaves the archive, got\n" + result.text)

# Directories: made, renamed with everything below them, removed.
archive = check.path("tree.rar")
check.velfs(["mkdir", check.win(archive) + ":\\made"])
check.velfs(["mv", check.win(archive) + ":\\sub", check.win(archive) + ":\\renamed"])
check.velfs(["rmdir", check.win(archive) + ":\\empty dir"])
os.rename(os.path.join(tree, "sub"), os.path.join(tree, "renamed"))
os.rmdir(os.path.join(tree, "empty dir"))
os.mkdir(os.path.join(tree, "made"))
unar_matches(archive, tree)


def change(name, commands, expect_names):
    """Runs velfs commands on a copy of a fixture; the comment, the untouched
    members and the end block must stay; returns (old bytes, new bytes)."""
    archive = check.fixture(name, "changed-" + name)
    old = read(archive)
    for command in commands:
        check.velfs([part.replace("@", check.win(archive) + ":") for part in command])
    new = read(archive)
    if lsar_names(archive) != sorted(expect_names):
        fail("%s: lsar lists %r, expected %r" % (name, lsar_names(archive), sorted(expect_names)))
    old_comment = check.host(["lsar", "-L", check.fixture(name, "original-" + name)]).stdout.split(b"Archive comment:")
    new_comment = check.host(["lsar", "-L", archive]).stdout.split(b"Archive comment:")
    if old_comment[1:] != new_comment[1:]:
        fail("%s: the archive comment changed: %r" % (name, new_comment[1:]))
    if blocks(old)[0][2] != blocks(new)[0][2] and not blocks(old)[0][1] & 0x40:
        fail("%s: the main header changed" % name)
    last = blocks(new)[-1][0]
    if blocks(old)[-1][0] == END_BLOCK and last != END_BLOCK:
        fail("%s: the end block is no longer last" % name)
    return old, new


hello = write(check.path("hello.txt"), b"hello rar\r\n" * 20)
for name in ("rar15-comment.rar", "rar202-comment-nopsw.rar"):
    old, new = change(name, [["a", "@", check.win(hello)], ["mv", "@\\FILE2.TXT", "@\\RENAMED.TXT"],
                             ["rm", "@\\FILE1.TXT"]], ["hello.txt", "RENAMED.TXT"])
    before = member_blocks(old)["FILE2.TXT"]
    after = member_blocks(new)["RENAMED.TXT"]
    # The renamed member keeps its file comment (the bytes behind its name)
    # and its data; its header CRC is in the form it was read in.
    if before[32 + 9:] != after[32 + 11:] or after[3:5] != before[3:5]:
        fail("%s: the renamed member lost its comment or data" % name)
    if struct.unpack_from("<H", after)[0] != zlib.crc32(after[2:32 + 11]) & 0xFFFF:
        fail("%s: the renamed member's header CRC is not over its fixed fields and name" % name)

# The end block of later tools stays last: the new member comes before it,
# where lsar and bsdtar see it; untouched members keep their bytes.
old, new = change("BoatModernEnglish-regular-unpack15-win.rar", [["a", "@", check.win(hello)]],
                  ["BoatModernEnglish.wav", "LICENSE.txt", "hello.txt"])
listed = check.host(["bsdtar", "-tf", check.path("changed-BoatModernEnglish-regular-unpack15-win.rar")]).stdout
if b"hello.txt" not in listed:
    fail("bsdtar does not list the added member:\n%r" % listed)
for member, raw in member_blocks(old).items():
    if member_blocks(new)[member] != raw:
        fail("boat: %s changed its bytes" % member)

# Whole-header CRCs (later tools) stay whole-header CRCs.
old, new = change("test_read_format_rar.rar", [["mv", "@\\testdir\\test.txt", "@\\testdir\\moved.txt"]],
                  ["test.txt", "testdir", "testdir/moved.txt", "testemptydir", "testlink"])
check.host(["bsdtar", "-tf", check.path("changed-test_read_format_rar.rar")])
moved = [raw for kind, _f, raw in blocks(new) if kind == FILE_BLOCK and b"moved.txt" in raw][0]
if struct.unpack_from("<H", moved)[0] != zlib.crc32(moved[2:len(moved) - 20]) & 0xFFFF:
    fail("a whole-header CRC was rewritten in the other form")

# A name with a zero byte (the Unicode form of later tools follows it) is
# shown up to the zero; the bytes behind it stay with the name.
archive = check.path("unicode-name.rar")
write(archive, archive_bytes(file_header(b"uni.txt\0\x01\x02tail", b"unicode"), file_header(b"b.txt", b"bb")))
check.velfs(["mv", check.win(archive) + ":\\uni.txt", check.win(archive) + ":\\renamed.txt"])
if b"renamed.txt\0\x01\x02tail" not in member_blocks(read(archive)).get("renamed.txt", b""):
    fail("the bytes behind the name's zero were not kept: %r" % member_blocks(read(archive)))
if sorted(check.listing(archive)) != ["b.txt", "renamed.txt"]:
    fail("unicode name: listed %r" % check.listing(archive))

# A recovery record is dropped with its main flag.
recovery = bytes([0, 0, 0x78, 0, 0x80, 11, 0]) + struct.pack("<I", 8) + bytes(8)
archive = check.path("recovery.rar")
write(archive, MARKER + main_header(0x40) + file_header(b"a.txt", b"aaaa") + recovery + file_header(b"b.txt", b"bb"))
check.velfs(["rm", check.win(archive) + ":\\b.txt"])
kinds = [(kind, flags) for kind, flags, _raw in blocks(read(archive))]
if kinds[0][1] & 0x40 or 0x78 in [kind for kind, _flags in kinds]:
    fail("the recovery record or its flag stayed: %r" % kinds)
if lsar_names(archive) != ["a.txt"]:
    fail("recovery: lsar lists %r" % lsar_names(archive))


def holds_first(copy):
    return lsar_names(copy) == ["first.txt"]


vz.check_full_image(check, "A.RAR", holds_first)
print("velfs-rar-write: ok")
