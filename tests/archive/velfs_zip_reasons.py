"""Each failure of velfs on a ZIP archive names its real cause: members of
7z with AES encryption (given the right password) or with the BZip2 and
LZMA methods say that the encryption or the method is not supported; a
traditionally encrypted member of zip without a password says that a
password is required (not a CRC error), with a wrong one that it is
incorrect; rmdir of a directory with members says it is not empty; ls of a
missing archive says that it does not exist; report lines hold no empty
' /  / ' parts and no '::'; t fails with the error codes tools/velfs/README.md
gives. An addition that would move the central directory of an archive past 4
GiB (a sparse archive that 7z and unzip accept) is refused at once with
the text that says so, and the archive stays as it was."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_gzip_common as vg  # noqa: E402
import velfs_zip_common as vz  # noqa: E402

check = vz.Check("velfs-zip-reasons")
TEXT = b"a member that compresses well. " * 400


def lines_of(result):
    return result.text.splitlines()


def expect_report(label, result, wanted, unwanted=(), failure_code=None):
    """Every line of wanted appears; none of unwanted; no empty ' / ' part
    or '::' anywhere; the failure line ends with the code."""
    text = result.text
    for phrase in wanted:
        if phrase not in text:
            vz.fail("%s: %r missing in\n%s" % (label, phrase, text))
    for phrase in unwanted:
        if phrase in text:
            vz.fail("%s: %r in\n%s" % (label, phrase, text))
    if " /  / " in text or "::" in text or " / ->" in text:
        vz.fail("%s: a stray separator in\n%s" % (label, text))
    if failure_code is not None:
        failures = [line for line in lines_of(result) if line.startswith("velfs: t: ")]
        if not failures or not all(line.endswith("(error %d)" % failure_code) for line in failures):
            vz.fail("%s: failure lines without error %d:\n%s" % (label, failure_code, text))


source = check.path("member.txt")
with open(source, "wb") as f:
    f.write(TEXT)


def made_by(name, command, cwd=None):
    path = check.path(name)
    check.host(command + [path, "member.txt"], cwd=check.base)
    return path


# Archive -> (velfs t arguments, phrases wanted, phrases not wanted).
CASES = (
    ("aes.zip", ["7z", "a", "-tzip", "-mem=AES256", "-psecret"], ["-p", "secret"],
     ["The encryption method is not supported."], ["Incorrect password", "Password is required"]),
    ("bzip2.zip", ["7z", "a", "-tzip", "-mm=BZip2"], [],
     ["The compression method is not supported."], ["Version is not supported"]),
    ("lzma.zip", ["7z", "a", "-tzip", "-mm=LZMA"], [],
     ["The compression method is not supported."], ["Version is not supported"]),
    ("traditional.zip", ["zip", "-q", "-P", "secret"], [],
     ["Password is required."], ["CRC check sum error"]),
    ("traditional-wrong.zip", ["zip", "-q", "-P", "secret"], ["-p", "wrong"],
     ["Incorrect password."], ["CRC check sum error"]),
)
for name, maker, options, wanted, unwanted in CASES:
    archive = made_by(name, maker)
    check.host(["7z", "t", "-psecret", archive])
    tested = check.velfs(["t"] + options + [check.win(archive)], code=1)
    # The README: t reports a member it cannot read with error 11013.
    expect_report(name, tested, wanted, unwanted, failure_code=11013)
    extracted = check.velfs(["x"] + options + [check.win(archive), check.win(check.path("out-" + name))], code=1)
    expect_report(name + " (x)", extracted, wanted, unwanted)

# Without a password the check byte of the traditional cipher still
# matches one time in 256, and the member then ended in a CRC error. This
# member is made so that it does: its encryption header, decrypted with the
# empty password, ends in the check byte. unzip, 7z and zipfile read it
# with the right password.
CRC_TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    CRC_TABLE.append(c)


class Cipher:
    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for byte in password:
            self.update(byte)

    def update(self, byte):
        k = self.keys
        k[0] = (k[0] >> 8) ^ CRC_TABLE[(k[0] ^ byte) & 0xFF]
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = (k[2] >> 8) ^ CRC_TABLE[(k[2] ^ (k[1] >> 24)) & 0xFF]

    def stream(self):
        t = (self.keys[2] | 2) & 0xFFFF
        return ((t * (t ^ 1)) >> 8) & 0xFF

    def encrypt(self, data):
        out = bytearray()
        for byte in data:
            out.append(byte ^ self.stream())
            self.update(byte)
        return bytes(out)

    def decrypt(self, data):
        out = bytearray()
        for byte in data:
            plain = byte ^ self.stream()
            self.update(plain)
            out.append(plain)
        return bytes(out)


def chance_archive(path):
    data = b"a password is needed for this member\r\n" * 20
    crc = zlib.crc32(data)
    check_byte = crc >> 24
    for seed in range(100000):
        header = bytes((seed * 7 + i * 31 + (seed >> 8)) & 0xFF for i in range(11)) + bytes([check_byte])
        body = Cipher(b"secret").encrypt(header + data)
        if Cipher(b"").decrypt(body[:12])[11] == check_byte:
            break
    else:
        vz.fail("no header found that matches without a password")
    name = b"needs-password.txt"
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 1, 0, 0x5000, 0x5A6E, crc, len(body), len(data), len(name),
                        0) + name
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 1, 0, 0x5000, 0x5A6E, crc, len(body), len(data),
                          len(name), 0, 0, 0, 0, 0x20, 0) + name
    with open(path, "wb") as f:
        f.write(local + body + central)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local) + len(body), 0))


chance = check.path("chance.zip")
chance_archive(chance)
check.host(["unzip", "-t", "-P", "secret", chance])
check.host(["7z", "t", "-psecret", chance])
check.velfs(["t", "-p", "secret", check.win(chance)])
tested = check.velfs(["t", check.win(chance)], code=1)
expect_report("a check byte that matches by chance", tested, ["Password is required."], ["CRC check sum error"], 11013)

# rmdir of a directory with members, inside a ZIP archive and on the drive.
tree = check.path("tree")
os.makedirs(os.path.join(tree, "full"))
with open(os.path.join(tree, "full", "inside.txt"), "wb") as f:
    f.write(b"inside")
archive = check.path("dirs.zip")
check.host(["zip", "-q", "-r", archive, "full"], cwd=tree)
removed = check.velfs(["rmdir", check.win(archive) + ":\\full"], code=1)
expect_report("rmdir in a ZIP", removed, ["The directory is not empty."], ["does already exist"])

# ls of an archive that is not there.
missing = check.win(check.path("missing.zip"))
for typed in (missing + ":", missing + ":\\inner"):
    listed = check.velfs(["ls", typed], code=1)
    expect_report("ls " + typed, listed, ["no such file or directory (error 12001)"], ["cannot be opened"])

# Additions that would take the archive past 4 GiB.

# A stored member of zero bytes whose central directory starts 30 bytes
# below 4 GiB (the archive itself ends just past it), written sparsely:
# its data are a hole in the host file. Any member added in front of that
# directory would move it past the offsets the records hold.
big = check.path("big.zip")
size = 0xFFFFFFFE - 30 - (30 + len("zeros.bin"))
crc = vg.zeros_crc32(size)
name = b"zeros.bin"
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0x5000, 0x5A6E, crc, size, size, len(name), 0) + name
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 10, 10, 0, 0, 0x5000, 0x5A6E, crc, size, size, len(name),
                      0, 0, 0, 0, 0x20, 0) + name
with open(big, "wb") as f:
    f.write(local)
    f.seek(len(local) + size)
    central_start = f.tell()
    f.write(central)
    f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), central_start, 0))
if os.stat(big).st_blocks * 512 > 1 << 20:
    vz.fail("the scratch folder keeps no holes in files")
if central_start != 0xFFFFFFFE - 30:
    vz.fail("the fixture's central directory starts at %d" % central_start)
before_size = os.path.getsize(big)
check.host(["unzip", "-l", big])
check.host(["7z", "l", big])
small = check.path("small.txt")
with open(small, "wb") as f:
    f.write(b"x" * 2000)
with open(big, "rb") as f:
    head = f.read(4096)
added = check.velfs(["a", check.win(big), check.win(small)], code=1)
expect_report("adding past 4 GiB", added, ["cannot hold", "4 GB"], ["The changes could not be written, so"])
with open(big, "rb") as f:
    if f.read(4096) != head:
        vz.fail("the archive of 4 GiB changed")
if os.path.getsize(big) != before_size:
    vz.fail("the archive of 4 GiB changed its size")
# Refused at once: the unchanged archive was not rewritten either (a
# rewrite fills its hole with 4 GiB of zero bytes).
if os.stat(big).st_blocks * 512 > 1 << 20:
    vz.fail("the refused addition rewrote the archive of 4 GiB")
# A longer name makes the local header longer too: the change is made, but
# its write-back fails before it copies anything, and says why.
renamed = check.velfs(["mv", check.win(big) + ":\\zeros.bin", check.win(big) + ":\\zeros with a name that is more than thirty bytes longer than before.bin"],
                      code=1)
expect_report("renaming past 4 GiB", renamed,
              ["cannot hold 4 GB", "a changed archive could not be written back"],
              ["The changes could not be written, so"])
with open(big, "rb") as f:
    if f.read(4096) != head:
        vz.fail("the archive of 4 GiB changed")
if os.path.getsize(big) != before_size:
    vz.fail("the archive of 4 GiB changed its size")

print("velfs names the real cause of each ZIP failure and refuses 4 GiB at once")
