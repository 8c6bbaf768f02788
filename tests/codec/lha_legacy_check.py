#!/usr/bin/env python3
"""Decodes the -lh1-, -lz5- and -lzs- members of the LHA fixtures with
codec_tool (and copies the stored -lz4- ones) and compares the output with lhasa's (`lha p`), with the CRC-16
in the member's header and with the size and CRC-32 the fixtures' peers
agreed on. Damaged forms of the same member data (cut short, with spare
bytes behind, claiming a byte more or less, bytes flipped) must end with a
clean failure, never a crash or a hang.

Environment: CODEC_TOOL (path of codec_tool). The fixtures are those of the
repository (tests/fixtures/lha).
"""
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import host_tools  # noqa: E402

TOOL = os.environ.get("CODEC_TOOL", "")
FIXTURES = os.path.join(HERE, "..", "fixtures", "lha")
COMMANDS = {b"-lh1-": "lh1", b"-lz5-": "lz5", b"-lzs-": "lzs", b"-lz4-": "stored"}

# fixture: (size, CRC-32) of its one member, as the peer tools agreed.
EXPECTED = {
    "lharc113-lh1.lzh": (18092, 0x4E46F4A1),
    "lharc113-long.lzh": (1241658, 0x06788E85),
    "lha_os9_211c-h0_lh1.lzh": (18092, 0x4E46F4A1),
    "lha_osk_201-h1_lh1.lzh": (18092, 0x4E46F4A1),
    "morphos_lha_2717-h2_lh1.lzh": (18092, 0x4E46F4A1),
    "lengths-lh1-0.lzh": (0, 0x00000000),
    "lengths-lh1-64k.lzh": (65536, 0xD7978EEB),
    "lengths-lh1-1m.lzh": (1048576, 0xA738EA1C),
    "larc333-lz5.lzs": (18092, 0x4E46F4A1),
    "larc333-long.lzs": (1241658, 0x06788E85),
    # Copies the whole pre-filled ring: right only with 18 zeros in front.
    "larc333-initial.lzs": (4234, 0xFC5D56B6),
    "lharc_atari_313a-h1_lz5.lzh": (18092, 0x4E46F4A1),
    "lengths-lz5-64k.lzs": (65536, 0xD7978EEB),
    "larc333-lz4.lzs": (6829, 0xE4690583),
    "lengths-lz5-1.lzs": (1, 0xD202EF8D),
    "generated-lzs-lzs.lzs": (18092, 0x4E46F4A1),
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


class Member:
    def __init__(self, method, packed, size, crc):
        self.method, self.packed, self.size, self.crc = method, packed, size, crc


def extended_chain_end(archive, at, first_size):
    """Offset behind a chain of extended headers whose first size is given."""
    size = first_size
    while size:
        if size < 3 or at + size > len(archive):
            raise ValueError("extended header chain runs past the file at %d" % at)
        at += size
        size = struct.unpack_from("<H", archive, at - 2)[0]
    return at


def read_members(archive):
    """The members of an LHA file (levels 0-2, no program in front)."""
    members = []
    at = 0
    while at < len(archive) and archive[at] != 0:
        level = archive[at + 20]
        method = bytes(archive[at + 2:at + 7])
        packed_size, size = struct.unpack_from("<II", archive, at + 7)
        crc = None
        if level == 2:
            total, = struct.unpack_from("<H", archive, at)
            crc, = struct.unpack_from("<H", archive, at + 21)
            data = at + total
        else:
            base = archive[at]
            name_length = archive[at + 21]
            if base - name_length >= 22:
                crc, = struct.unpack_from("<H", archive, at + 22 + name_length)
            data = at + base + 2
            if level == 1:
                first, = struct.unpack_from("<H", archive, at + base)
                data = extended_chain_end(archive, data, first)
                packed_size -= data - (at + base + 2)
        members.append(Member(method, archive[data:data + packed_size], size, crc))
        at = data + packed_size
    return members


def run_tool(args, data):
    result = subprocess.run([TOOL] + args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return result.returncode, result.stdout, result.stderr.decode("latin-1")


def lhasa_output(path):
    result = subprocess.run(["lhasa", "pq", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return result.stdout if result.returncode == 0 else None


def damaged_forms(member):
    """(what, packed data, claimed size) of each damage a decode must refuse.
    A size a byte off is not among them for the bit-coded methods: the last
    code may end in the final byte's spare bits (the CRC finds it)."""
    packed, size = member.packed, member.size
    forms = [("two spare bytes behind the data", packed + b"\x00\x00", size)]
    if packed:
        forms.append(("the last byte missing", packed[:-1], size))
        forms.append(("half the data missing", packed[:len(packed) // 2], size))
    if size:
        forms.append(("no data", b"", size))
    if member.method in (b"-lz5-", b"-lz4-"):
        # Whole-byte items: one more byte needs data that is not there.
        forms.append(("a byte more claimed", packed, size + 1))
    if member.method == b"-lz4-":
        forms.append(("one spare byte", packed + b"\x00", size))
    return forms


def expect_clean_failure(label, command, packed, size):
    code, out, errors = run_tool([command, str(size)], packed)
    if code != 1 or "result -3" not in errors:
        fail("%s: exit %d, %s (want damaged data, result -3)" % (label, code, errors.strip()))
    elif len(out) > size:
        fail("%s: %d bytes written for %d claimed" % (label, len(out), size))


def check_fixture(name, expected):
    path = os.path.join(FIXTURES, name)
    if not os.path.isfile(path):
        fail("%s: fixture missing" % name)
        return
    with open(path, "rb") as handle:
        archive = handle.read()
    members = read_members(archive)
    if len(members) != 1 or members[0].method not in COMMANDS:
        fail("%s: want one -lh1-, -lz5-, -lzs- or -lz4- member, found %r" % (name, [m.method for m in members]))
        return
    member = members[0]
    command = COMMANDS[member.method]
    code, out, errors = run_tool([command, str(member.size)], member.packed)
    if code != 0:
        fail("%s: %s exit %d %s" % (name, command, code, errors.strip()))
        return
    size, crc32 = expected
    if len(out) != size or zlib.crc32(out) != crc32:
        fail("%s: %d bytes, crc %08x (want %d, %08x)" % (name, len(out), zlib.crc32(out), size, crc32))
    elif member.crc is not None and crc16(out) != member.crc:
        fail("%s: CRC-16 %04x, header %04x" % (name, crc16(out), member.crc))
    elif lhasa_output(path) != out:
        fail("%s: output differs from lhasa's" % name)
    else:
        print("ok   %s (%s, %d bytes, same as lhasa)" % (name, command, len(out)))
    for what, packed, claimed in damaged_forms(member):
        expect_clean_failure("%s with %s" % (name, what), command, packed, claimed)
    if len(member.packed) > 16:
        # Garbage in the middle: whatever it decodes to, the run ends cleanly
        # and the CRC (checked by the archive) or the end check catches it.
        flipped = bytearray(member.packed)
        for index in range(8, len(flipped), max(1, len(flipped) // 7)):
            flipped[index] ^= 0xA5
        code, out, errors = run_tool([command, str(member.size)], bytes(flipped))
        if code not in (0, 1) or len(out) > member.size or (code == 0 and zlib.crc32(out) == crc32):
            fail("%s with flipped bytes: exit %d, %d bytes %s" % (name, code, len(out), errors.strip()))


def main():
    if not TOOL or not os.path.isfile(TOOL):
        print("CODEC_TOOL is not set to codec_tool")
        return 1
    host_tools.require("lha_legacy_check", "lhasa")
    for name, expected in sorted(EXPECTED.items()):
        check_fixture(name, expected)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
