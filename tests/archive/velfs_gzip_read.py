"""velfs ls, cat and x on gzip files that gzip, gzip -n, pigz and Python
write (every header field, several members, trailing bytes, an empty
file) against gzip -dc; names that climb out stay inside the target; the
gzip fixtures against the sizes and CRC-32s the peer tools agree on;
damaged headers and streams end with a clear error (and gzip refuses the
same headers)."""

import os
import shutil
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_gzip_common as vg  # noqa: E402

check = vg.Check("velfs-gzip-read")
data = vg.payload()
source = check.write("payload.txt", data)
other = vg.payload(seed=5, size=40000)


def host_gz(name, command):
    """The output of a host compressor run on payload.txt."""
    path = check.path(name)
    with open(path, "wb") as out:
        out.write(check.host(command + ["-c", source]).stdout)
    return path


everything = vg.FTEXT | vg.FHCRC | vg.FEXTRA | vg.FNAME | vg.FCOMMENT
garbage = b"this is no gzip member, only bytes behind the last one\n"
# name, the file, the member name velfs shows
cases = [
    ("gzip", host_gz("gzip.gz", ["gzip"]), "payload.txt"),
    ("gzip -n", host_gz("plain.txt.gz", ["gzip", "-n"]), "plain.txt"),
    ("gzip -9", host_gz("best.gz", ["gzip", "-9"]), "payload.txt"),
    ("pigz", host_gz("pigz.gz", ["pigz", "-b", "32"]), "payload.txt"),
    ("python, every field", check.write("all.gz", vg.gzip_member(
        data, everything, b"dir/inner name.txt", b"a comment", b"AP\x04\x00\x01\x02\x03\x04ZZ\x00\x00")),
     "dir/inner name.txt"),
    ("two members", check.write("two.gz", vg.gzip_member(data, vg.FNAME, b"one.txt") +
                                vg.gzip_member(other, vg.FNAME, b"two.txt")), "one.txt"),
    ("trailing bytes", check.write("tail.gz", vg.gzip_member(data, vg.FNAME, b"t.txt") + garbage), "t.txt"),
    ("padded with zeros", check.write("padded.gz", vg.gzip_member(data, vg.FNAME, b"p.txt") + bytes(512)), "p.txt"),
    # The last trailer gives a size the file's deflate bytes could hold:
    # only the second member's header tells.
    ("two members, the first one small", check.write("small1.gz", vg.gzip_member(b"head\n", vg.FNAME, b"h.txt") +
                                                     vg.gzip_member(data, 0)), "h.txt"),
    ("empty file", check.write("empty.gz", vg.gzip_member(b"", vg.FNAME, b"empty")), "empty"),
    ("stored level 0", check.write("stored.gz", vg.gzip_member(data, vg.FNAME, b"s.txt", level=0)), "s.txt"),
]
for label, archive, member in cases:
    # gzip -dc is the reference; it reads the trailing bytes with a warning.
    expected = check.host(["gzip", "-dc", archive], code=None).stdout
    listed = check.listing(archive)
    if listed != [(member, len(expected))]:
        vg.fail("%s: velfs ls shows %r, expected %r" % (label, listed, [(member, len(expected))]))
    parts = member.split("/")
    got = check.velfs(["cat", check.win(archive) + ":\\" + member.replace("/", "\\")]).stdout
    if got != expected:
        vg.fail("%s: velfs cat gives %d bytes, not what gzip -dc gives (%d bytes)" % (label, len(got), len(expected)))
    target = check.path("out")
    check.velfs(["x", check.win(archive), check.win(target)])
    with open(os.path.join(target, *parts), "rb") as f:
        if f.read() != expected:
            vg.fail("%s: velfs x wrote other bytes than gzip -dc" % label)
    shutil.rmtree(target)



def zero_bomb(size):
    """A gzip file of one member: `size` zero bytes in a final fixed-code
    block of one literal, then matches of 258 at distance 1 (13 bits each:
    every 8 matches give the same 13 bytes), then literals, then the end
    code. About a thousandth of the size."""
    bits = 0
    count = 0
    out = bytearray()

    def put(value, width, reverse):
        nonlocal bits, count
        if reverse:  # Huffman codes go most significant bit first
            value = int(format(value, "0%db" % width)[::-1], 2)
        bits |= value << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    put(1, 1, False)      # the final block
    put(1, 2, False)      # fixed codes
    put(0x30, 8, True)    # literal 0
    matches, literals = divmod(size - 1, 258)
    groups, rest = divmod(matches, 8)
    if groups:
        start = len(out)
        for _ in range(8):
            put(0xC5, 8, True)  # length 258
            put(0, 5, True)     # distance 1
        out += out[start:] * (groups - 1)
    for _ in range(rest):
        put(0xC5, 8, True)
        put(0, 5, True)
    for _ in range(literals):
        put(0x30, 8, True)
    put(0, 7, True)         # end of block
    if count:
        out.append(bits & 0xFF)
    header = struct.pack("<BBBBIBB", 0x1F, 0x8B, 8, vg.FNAME, 978494706, 2, 3) + b"zeros.bin\0"
    return header + bytes(out) + struct.pack("<II", vg.zeros_crc32(size), size & 0xFFFFFFFF)


# A single member is listed by its trailer's size (modulo 4 GiB, as the
# field holds it) and decoded only when read: opening a small file that
# holds 4 GiB and 1 MiB of zeros decodes nothing of it.
# The way it is built gives what gzip reads (shown on a smaller one).
for size in (1, 1000, 100000):
    small = check.write("small-bomb.gz", zero_bomb(size))
    if check.host(["gzip", "-dc", small]).stdout != bytes(size):
        vg.fail("a zero bomb of %d bytes decodes to other bytes" % size)
bomb = zero_bomb((1 << 32) + (1 << 20))
if len(bomb) > 32 << 20:
    vg.fail("the zero bomb takes %d bytes" % len(bomb))
archive = check.write("bomb.gz", bomb)
listed = check.listing(archive)
if listed != [("zeros.bin", 1 << 20)]:
    vg.fail("bomb.gz: velfs ls shows %r, expected the trailer's size %d" % (listed, 1 << 20))
os.remove(archive)

# The fixtures: name shown, size and CRC-32 of the decoded data as the
# peers (gzip, 7-Zip, unar, bsdtar) give them. (The TGZ fixtures open as
# TAR archives: velfs_tgz.py.)
fixtures = [
    ("gen_allheaderfields.gz", "gpl-2.txt", 18092, 0x4E46F4A1),
    ("gen_stored_blocks.gz", "gen_stored_blocks", 72368, 0x4206580E),
    ("test_empty.gz", "test_empty", 0, 0),
    ("test_expand.gz", "asd", 28, 0x471DC33A),
]
for name, member, size, crc in fixtures:
    archive = os.path.join(check.fixtures, name)
    copy = check.path(name)
    shutil.copyfile(archive, copy)
    listed = check.listing(copy)
    if listed != [(member, size)]:
        vg.fail("%s: velfs ls shows %r, expected %r" % (name, listed, [(member, size)]))
    got = check.velfs(["cat", check.win(copy) + ":\\" + member]).stdout
    if len(got) != size or zlib.crc32(got) != crc:
        vg.fail("%s: %d bytes, CRC %08x; expected %d, %08x" % (name, len(got), zlib.crc32(got), size, crc))

# Damaged files: a wrong header CRC and reserved flag bits are refused as
# gzip refuses them; a damaged or cut stream and a trailer that does not
# match end with an error naming the cause.
good = vg.gzip_member(data, everything, b"d.txt", b"c", b"AB\x00\x00")
hcrc_at = good.index(b"c\0") + 2
wrong_hcrc = bytearray(good)
wrong_hcrc[hcrc_at] ^= 0x55
reserved = bytearray(vg.gzip_member(data, vg.FNAME, b"d.txt"))
reserved[3] |= 0x40
body_at = len(vg.gzip_member(b"", vg.FNAME, b"d.txt")) - 10
bad_stream = bytearray(vg.gzip_member(data, vg.FNAME, b"d.txt"))
bad_stream[body_at + 200] ^= 0xFF
bad_crc = bytearray(vg.gzip_member(data, vg.FNAME, b"d.txt"))
bad_crc[-8] ^= 0x01
recursive = open(os.path.join(check.fixtures, "test_read_filter_gzip_recursive.gz"), "rb").read()
# label, bytes, whether the header is refused, the reason in the message
damaged = [
    ("wrong header CRC", bytes(wrong_hcrc), True, None),
    ("reserved flag 0x40", bytes(reserved), True, None),
    ("damaged stream", bytes(bad_stream), False, ("Read error", "CRC check sum error")),
    ("cut stream", good[:len(good) // 2], False, ("Read error",)),
    ("wrong trailer CRC", bytes(bad_crc), False, ("CRC check sum error",)),
    ("self-referencing fixture", recursive, False, ("CRC check sum error", "Read error")),
]
for label, content, refused, reasons in damaged:
    archive = check.write("damaged.gz", content)
    check.host(["gzip", "-t", archive], code=None if not refused else 1)
    if refused:
        result = check.velfs(["ls", check.win(archive) + ":"], code=1)
        if "error 1)" not in result.text:
            vg.fail("%s: velfs ls says\n%s" % (label, result.text))
        continue
    member = check.listing(archive)[0][0]
    result = check.velfs(["cat", check.win(archive) + ":\\" + member], code=1)
    if not any(reason in result.text for reason in reasons):
        vg.fail("%s: velfs cat says\n%s" % (label, result.text))
    target = check.path("out-damaged")
    check.velfs(["x", check.win(archive), check.win(target)], code=1)
    if os.path.exists(os.path.join(target, member)):
        vg.fail("%s: velfs x left a partial file" % label)
    shutil.rmtree(target, ignore_errors=True)
# Stored names that climb out, name a drive or an absolute path are
# confined: the member lands inside the target, and the run says so.
hostile = [
    (b"../../up/evil.txt", "up/evil.txt"),
    (b"C:\\win\\x.txt", "win/x.txt"),
    (b"/abs/z.txt", "abs/z.txt"),
    (b"..\\..\\back.txt", "back.txt"),
]
for stored, landed in hostile:
    box = check.path("box")
    shutil.rmtree(box, ignore_errors=True)
    os.makedirs(box)
    archive = os.path.join(box, "hostile.gz")
    with open(archive, "wb") as f:
        f.write(vg.gzip_member(other, vg.FNAME, stored))
    target = os.path.join(box, "target")
    result = check.velfs(["x", check.win(archive), check.win(target)], code=1)
    if "changed to stay inside the target" not in result.text:
        vg.fail("%r: velfs x says\n%s" % (stored, result.text))
    with open(os.path.join(target, *landed.split("/")), "rb") as f:
        if f.read() != other:
            vg.fail("%r: the confined member holds other bytes" % stored)
    if sorted(os.listdir(box)) != ["hostile.gz", "target"]:
        vg.fail("%r: velfs x wrote outside the target: %r" % (stored, os.listdir(box)))
# A header time of 0 (gzip -n) stores no time: the member takes the gzip
# file's own, as gzip -N -d gives it.
timeless = check.path("timeless", "untimed.txt.gz")
os.makedirs(os.path.dirname(timeless))
with open(timeless, "wb") as f:
    f.write(check.host(["gzip", "-n", "-c", source]).stdout)
os.utime(timeless, (1234567890, 1234567890))
peer = check.path("timeless", "peer.gz")
shutil.copy2(timeless, peer)
check.host(["gzip", "-d", "-N", peer])
peer_time = int(os.path.getmtime(check.path("timeless", "peer")))
target = check.path("timeless-out")
check.velfs(["x", check.win(timeless), check.win(target)])
got_time = int(os.path.getmtime(os.path.join(target, "untimed.txt")))
if got_time != peer_time or peer_time != 1234567890:
    vg.fail("a header time of 0: velfs gave %d, gzip -N %d" % (got_time, peer_time))
print("velfs-gzip-read: ok")
