#!/usr/bin/env python3
"""Checks the -lh4- to -lh7- decoder and the -lh5- encoder against LHA tools
nobody here wrote, both ways:

- the member data of LHA archives made by other programs (the repository's
  fixtures) decode to the bytes lhasa gives, with the CRC-16 their headers
  record and the CRC-32 and size the fixtures' peers agree on; a truncated
  member ends with a clean failure;
- data our encoder makes, wrapped here in minimal level-0 and level-1
  headers, pass `lhasa t` and `7z t` (each stream exactly its packed size)
  and extract with `lhasa x` and unar to the input; the decoder turns it
  back into the input as well;
- -lh5- archives that jlha writes decode to the input.

Environment: CODEC_TOOL (path of codec_tool).
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import host_tools  # noqa: E402

TOOL = os.environ.get("CODEC_TOOL", "")
FIXTURES = os.path.join(HERE, "..", "fixtures", "lha")
METHODS = {b"-lh4-": "lh4", b"-lh5-": "lh5", b"-lh6-": "lh6", b"-lh7-": "lh7"}

# Fixture, and the size and CRC-32 the fixture's peers agree on (None for
# archives of several members: those are judged by their header CRC-16 and
# by lhasa's output alone).
DECODE_CASES = [
    ("lha_amiga_122-lh4.lzh", (18092, 0x4E46F4A1)),
    ("lha_unix114i-h0_lh5.lzh", (18092, 0x4E46F4A1)),
    ("lha255e-lh5.lzh", (18092, 0x4E46F4A1)),
    ("explzh_723-h2_lh5.lzh", (18092, 0x4E46F4A1)),
    ("lha213-lh5_long.lzh", (1241658, 0x06788E85)),
    ("lharc_atari_313a-shorter.lzh", (286015, 0x3FDCDA96)),
    ("lhmelt_16536-h0_lh6.lzh", (18092, 0x4E46F4A1)),
    ("lha_unix114i-h1_lh6.lzh", (18092, 0x4E46F4A1)),
    ("morphos_lha_2717-h2_lh6.lzh", (18092, 0x4E46F4A1)),
    ("lha_unix114i-lh6_long.lzh", (1241658, 0x06788E85)),
    ("explzh_723-h0_lh7.lzh", (18092, 0x4E46F4A1)),
    ("test_read_format_lha_lh6.lzh", None),
    ("test_read_format_lha_lh7.lzh", None),
]
DAMAGED_CASES = ["regression-truncated.lzh"]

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


def members(path):
    """(name, method, unpacked size, CRC-16, packed bytes) of each member,
    read through level-0, level-1 and level-2 headers."""
    data = open(path, "rb").read()
    at = 0
    found = []
    while at + 22 <= len(data) and data[at] != 0:
        method = data[at + 2:at + 7]
        packed, size = struct.unpack_from("<II", data, at + 7)
        level = data[at + 20]
        if level in (0, 1):
            header = 2 + data[at]
            name_length = data[at + 21]
            name = data[at + 22:at + 22 + name_length]
            crc = struct.unpack_from("<H", data, at + 22 + name_length)[0]
            start = at + header
            if level == 1:
                # Extended headers follow the base one; the packed size counts them.
                next_size = struct.unpack_from("<H", data, at + header - 2)[0]
                while next_size:
                    packed -= next_size
                    start += next_size
                    next_size = struct.unpack_from("<H", data, start - 2)[0]
        elif level == 2:
            header = struct.unpack_from("<H", data, at)[0]
            crc = struct.unpack_from("<H", data, at + 21)[0]
            name = b""
            ext = at + 24
            while True:
                ext_size = struct.unpack_from("<H", data, ext)[0]
                if ext_size == 0:
                    break
                if data[ext + 2] == 1:
                    name = data[ext + 3:ext + ext_size]
                ext += ext_size
            start = at + header
        else:
            raise ValueError("%s: header level %d" % (path, level))
        found.append((name, method, size, crc, data[start:start + packed]))
        at = start + packed
    return found


def run_tool(args, stdin):
    return subprocess.run([TOOL] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def check_fixture(fixture, expected):
    path = os.path.join(FIXTURES, fixture)
    decoded_any = False
    for name, method, size, crc, packed in members(path):
        if method not in METHODS:
            continue
        label = "%s:%s" % (fixture, name.decode("latin-1"))
        result = run_tool(["lh5", METHODS[method], str(size)], packed)
        if result.returncode != 0:
            fail("%s: codec_tool exited %d: %s" % (label, result.returncode, result.stderr.decode().strip()))
            continue
        decoded_any = True
        out = result.stdout
        if len(out) != size or crc16(out) != crc:
            fail("%s: %d bytes, CRC-16 %04X; the header says %d, %04X" % (label, len(out), crc16(out), size, crc))
        if expected is not None and (len(out), zlib.crc32(out)) != expected:
            fail("%s: %d bytes, CRC-32 %08X; peers agree on %d, %08X"
                 % (label, len(out), zlib.crc32(out), expected[0], expected[1]))
        if expected is not None:
            peer = subprocess.run(["lhasa", "pq", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
            if peer != out:
                fail("%s: lhasa gives other bytes (%d)" % (label, len(peer)))
    if not decoded_any:
        fail("%s: no -lh4- to -lh7- member decoded" % fixture)


def check_damaged(fixture):
    for name, method, size, crc, packed in members(os.path.join(FIXTURES, fixture)):
        result = run_tool(["lh5", METHODS[method], str(size)], packed)
        if result.returncode != 1:
            fail("%s:%s: damaged data gave exit %d, not a clean failure" % (fixture, name, result.returncode))


def level0_archive(name, size, crc, packed):
    base = b"-lh5-" + struct.pack("<IIIBB", len(packed), size, 0x5A8E0000, 0x20, 0)
    base += bytes([len(name)]) + name + struct.pack("<H", crc)
    return bytes([len(base), sum(base) & 0xFF]) + base + packed + b"\0"


def level1_archive(name, size, crc, packed):
    base = b"-lh5-" + struct.pack("<IIIBB", len(packed), size, 0x5A8E0000, 0x20, 1)
    base += bytes([len(name)]) + name + struct.pack("<H", crc) + b"M" + struct.pack("<H", 0)
    return bytes([len(base), sum(base) & 0xFF]) + base + packed + b"\0"


def encode_inputs():
    rnd = random.Random(1414)
    text = open(os.path.join(HERE, "..", "..", "README.md"), "rb").read()
    words = [w for w in text.split() if w]
    prose = b" ".join(rnd.choice(words) for _ in range(60000))
    runs = b"".join(bytes([rnd.randrange(4)]) * rnd.randrange(1, 600) for _ in range(1500))
    return [
        ("one byte", b"x"),
        ("short text", b"the quick brown fox jumps over the lazy dog " * 3),
        ("readme", text),
        ("prose over several slides", prose),
        ("runs", runs),
        ("zeros", bytes(200000)),
        ("noise", bytes(rnd.randrange(256) for _ in range(50000))),
        ("text around noise", prose[:30000] + bytes(rnd.randrange(256) for _ in range(20000)) + prose[:30000]),
    ]


def check_encoder(workdir):
    for label, data in encode_inputs():
        result = run_tool(["lh5-encode"], data)
        if result.returncode == 3:
            # Stored instead: only right when the data cannot shrink.
            if zlib.compress(data, 9).__len__() < len(data) * 0.9:
                fail("%s: the encoder gave up on data that deflate shrinks" % label)
            continue
        if result.returncode != 0:
            fail("%s: lh5-encode exited %d" % (label, result.returncode))
            continue
        packed = result.stdout
        back = run_tool(["lh5", "lh5", str(len(data))], packed)
        if back.returncode != 0 or back.stdout != data:
            fail("%s: our decoder does not give the input back" % label)
        for level, wrap in (("level 0", level0_archive), ("level 1", level1_archive)):
            archive = os.path.join(workdir, "ours.lzh")
            with open(archive, "wb") as out:
                out.write(wrap(b"member.bin", len(data), crc16(data), packed))
            test = subprocess.run(["lhasa", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if test.returncode != 0:
                fail("%s (%s): lhasa t: %s" % (label, level, test.stdout.decode(errors="replace").strip()))
            lha_target = os.path.join(workdir, "lha-" + level.replace(" ", ""))
            shutil.rmtree(lha_target, ignore_errors=True)
            os.makedirs(lha_target)
            subprocess.run(["lhasa", "xq", archive], cwd=lha_target, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            extracted = os.path.join(lha_target, "member.bin")
            if not os.path.isfile(extracted) or open(extracted, "rb").read() != data:
                fail("%s (%s): lhasa x does not extract the input" % (label, level))
            # 7-Zip fails a member whose stream does not end with its packed
            # size, as jlha writes them.
            seven = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if seven.returncode != 0:
                fail("%s (%s): 7z t: %s" % (label, level, seven.stdout.decode(errors="replace").strip()))
            # unar reads past the end of some streams that end exactly
            # (jlha's too) and fails them: its copy carries two zero bytes
            # more.
            padded = os.path.join(workdir, "padded.lzh")
            with open(padded, "wb") as out:
                out.write(wrap(b"member.bin", len(data), crc16(data), packed + b"\0\0"))
            target = os.path.join(workdir, "unar-" + level.replace(" ", ""))
            unar = subprocess.run(["unar", "-q", "-f", "-o", target, padded], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
            extracted = os.path.join(target, "member.bin")
            if unar.returncode != 0 or not os.path.isfile(extracted) or open(extracted, "rb").read() != data:
                fail("%s (%s): unar does not extract the input" % (label, level))
        print("ok %s: %d -> %d bytes" % (label, len(data), len(packed)))


def check_jlha_archives(workdir):
    for label, data in encode_inputs():
        source = os.path.join(workdir, "input.bin")
        with open(source, "wb") as out:
            out.write(data)
        archive = os.path.join(workdir, "jlha.lzh")
        if os.path.exists(archive):
            os.remove(archive)
        made = subprocess.run(["jlha", "c", archive, "input.bin"], cwd=workdir, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        if made.returncode != 0:
            fail("%s: jlha c failed: %s" % (label, made.stdout.decode(errors="replace").strip()))
            continue
        for name, method, size, crc, packed in members(archive):
            if method not in METHODS:
                continue
            back = run_tool(["lh5", METHODS[method], str(size)], packed)
            if back.returncode != 0 or back.stdout != data or crc16(back.stdout) != crc:
                fail("%s: jlha's %s member does not decode to the input" % (label, method.decode()))


def main():
    host_tools.require("lha_static_check", "lhasa", "7z", "unar", "jlha")
    if not TOOL or not os.path.isfile(TOOL):
        print("lha_static_check: FAIL: CODEC_TOOL is not set to codec_tool")
        return 1
    for fixture, expected in DECODE_CASES:
        check_fixture(fixture, expected)
    for fixture in DAMAGED_CASES:
        check_damaged(fixture)
    with tempfile.TemporaryDirectory() as workdir:
        check_encoder(workdir)
        check_jlha_archives(workdir)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("lha_static_check: the LHA static-Huffman codecs agree with lhasa, unar and jlha")
    return 0


if __name__ == "__main__":
    sys.exit(main())
