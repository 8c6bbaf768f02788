#!/usr/bin/env python3
"""Decodes the shrunk, reduced and imploded members of the legacy ZIP fixtures
with codec_tool and the traditionally encrypted members with its decrypt
command, and compares the results with Info-ZIP's unzip (where it handles the
method), with the expected output shipped beside the fixtures and with the
CRC-32 stored in the archive. Damaged member data must end with a clean
failure, never a crash.

Environment: CODEC_TOOL (path of codec_tool). The fixtures are those of the
repository (tests/fixtures).
"""
import os
import struct
import subprocess
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import host_tools  # noqa: E402

TOOL = os.environ.get("CODEC_TOOL", "")
FIXTURES = os.path.join(HERE, "..", "fixtures")
LOCAL_HEADER = struct.Struct("<IHHHHHIIIHH")
LOCAL_SIGNATURE = 0x04034B50

failures = []
decoded = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def member_data(path, info):
    """The packed bytes of a member, found through its local header."""
    with open(path, "rb") as archive:
        archive.seek(info.header_offset)
        header = archive.read(LOCAL_HEADER.size)
        fields = LOCAL_HEADER.unpack(header)
        if fields[0] != LOCAL_SIGNATURE:
            raise ValueError("%s: no local header at %d" % (path, info.header_offset))
        name_length, extra_length = fields[9], fields[10]
        archive.seek(info.header_offset + LOCAL_HEADER.size + name_length + extra_length)
        data = archive.read(info.compress_size)
    if len(data) != info.compress_size:
        raise ValueError("%s: member %s is cut short" % (path, info.filename))
    return data, fields


def run_tool(args, data):
    result = subprocess.run([TOOL] + args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout, result.stderr.decode("latin-1")


def unzip_member(path, name, password=None):
    """Info-ZIP's output for one member, or None when it cannot decode it."""
    command = ["unzip", "-p"]
    if password:
        command += ["-P", password]
    result = subprocess.run(command + [path, name], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.stdout if result.returncode == 0 else None


def legacy_arguments(method, flags, size):
    if method == 1:
        return ["unshrink", str(size)]
    if 2 <= method <= 5:
        return ["unreduce", str(method - 1), str(size)]
    if method == 6:
        return ["explode", str(flags), str(size)]
    return None


def expected_companion(path, info):
    """The expected output shipped beside a fixture, if any."""
    folder = os.path.dirname(path)
    stem = os.path.splitext(os.path.basename(path))[0]
    for candidate in (os.path.join(folder, stem + ".out"), os.path.join(folder, info.filename.lower())):
        if os.path.isfile(candidate):
            with open(candidate, "rb") as handle:
                return handle.read()
    return None


def expect_clean_failure(label, args, data):
    code, _, errors = run_tool(args, data)
    if code != 1:
        fail("%s: expected a clean failure (exit 1), got exit %d %s" % (label, code, errors.strip()[-300:]))


def check_legacy_archive(path):
    with zipfile.ZipFile(path) as archive:
        infos = [info for info in archive.infolist() if not info.is_dir()]
    for info in infos:
        label = "%s:%s" % (os.path.relpath(path, FIXTURES), info.filename)
        data, _ = member_data(path, info)
        args = legacy_arguments(info.compress_type, info.flag_bits, info.file_size)
        if args is None:
            continue
        code, output, errors = run_tool(args, data)
        if code != 0:
            fail("%s: %s exit %d %s" % (label, args[0], code, errors.strip()))
            continue
        if zlib.crc32(output) != info.CRC or len(output) != info.file_size:
            fail("%s: output of %d bytes, crc %08x, archive says %d bytes, crc %08x"
                 % (label, len(output), zlib.crc32(output), info.file_size, info.CRC))
            continue
        reference = unzip_member(path, info.filename)
        source = "unzip's output"
        if reference is None:
            reference = expected_companion(path, info)
            source = "the expected file"
        if reference is None:
            fail("%s: nothing to compare with" % label)
        elif output != reference:
            fail("%s: output differs from %s" % (label, source))
        else:
            decoded.append(label)
            print("ok   %s (%s, %d bytes, same as %s)" % (label, args[0], len(output), source))

        # Damaged forms of the same member: cut short, and bytes flipped
        # after the trees or follower sets.
        expect_clean_failure(label + " cut short", args, data[: len(data) // 2])
        for position in (len(data) // 3, len(data) // 2, len(data) - 20):
            damaged = bytearray(data)
            for offset in range(position, min(position + 8, len(damaged))):
                damaged[offset] ^= 0xA5
            code, _, errors = run_tool(args, bytes(damaged))
            # Either result is fine (the archive's CRC check catches wrong
            # output); a crash or a sanitizer report is not.
            if code not in (0, 1):
                fail("%s flipped at %d: exit %d %s" % (label, position, code, errors.strip()[-300:]))


def check_raw_reduce_stream(folder):
    """The raw reduce stream shipped with its expected output."""
    raw_path = os.path.join(folder, "reduce_zero_reduced.bin")
    out_path = os.path.join(folder, "reduce_zero_reduced.out")
    if not (os.path.isfile(raw_path) and os.path.isfile(out_path)):
        fail("the raw reduce stream or its expected output is missing in %s" % folder)
        return
    with open(raw_path, "rb") as handle:
        raw = handle.read()
    with open(out_path, "rb") as handle:
        expected = handle.read()
    code, output, errors = run_tool(["unreduce", "4", str(len(expected))], raw)
    if code != 0 or output != expected:
        fail("reduce_zero_reduced.bin: exit %d, %d bytes %s" % (code, len(output), errors.strip()))
    else:
        print("ok   zip-legacy/reduce_zero_reduced.bin (matches reaching before the start give zeros)")


def manifest_passwords():
    passwords = {}
    with open(os.path.join(FIXTURES, "MANIFEST.tsv"), encoding="utf-8") as manifest:
        for line in manifest:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 4 and fields[1] == "ZIP" and "traditional" in fields[2].lower() and fields[3] != "-":
                passwords[fields[0]] = fields[3]
    return passwords


def check_encrypted_archive(relative, password):
    path = os.path.join(FIXTURES, relative)
    with zipfile.ZipFile(path) as archive:
        infos = [info for info in archive.infolist() if not info.is_dir() and info.flag_bits & 1]
    if not infos:
        fail("%s: no encrypted member" % relative)
    for info in infos:
        label = "%s:%s" % (relative, info.filename)
        data, fields = member_data(path, info)
        # With a data descriptor the header ends with the DOS time's high
        # byte, else with the CRC's top byte.
        time_check = (fields[4] >> 8) & 0xFF
        crc_check = (info.CRC >> 24) & 0xFF
        check = time_check if info.flag_bits & 0x08 else crc_check
        code, packed, errors = run_tool(["decrypt", password, str(check)], data)
        if code != 0:
            fail("%s: decrypt exit %d %s" % (label, code, errors.strip()))
            continue
        if info.compress_type == 8:
            plain = zlib.decompressobj(-15).decompress(packed)
        elif info.compress_type == 0:
            plain = packed
        else:
            continue
        reference = unzip_member(path, info.filename, password)
        if zlib.crc32(plain) != info.CRC or (reference is not None and plain != reference):
            fail("%s: decrypted data do not match (crc %08x, archive %08x)" % (label, zlib.crc32(plain), info.CRC))
        else:
            print("ok   %s (decrypted, %d bytes, same as unzip)" % (label, len(plain)))
        if check != crc_check:
            expect_clean_failure(label + " checked against the CRC byte", ["decrypt", password, str(crc_check)], data)
        for wrong in (password[:-1], password + "9", password.upper() + "x"):
            expect_clean_failure(label + " with password %r" % wrong, ["decrypt", wrong, str(check)], data)


def main():
    if not TOOL or not os.path.isfile(TOOL):
        print("CODEC_TOOL is not set to codec_tool")
        return 1
    host_tools.require("legacy_fixtures_check", "unzip")
    folder = os.path.join(FIXTURES, "zip-legacy")
    archives = sorted(name for name in os.listdir(folder) if name.endswith(".zip"))
    if not archives:
        fail("no fixtures in %s" % folder)
    for name in archives:
        check_legacy_archive(os.path.join(folder, name))
    if not decoded:
        fail("no shrunk, reduced or imploded member decoded in %s" % folder)
    check_raw_reduce_stream(folder)
    passwords = manifest_passwords()
    if not passwords:
        fail("no traditionally encrypted ZIP fixture in the manifest")
    for relative, password in sorted(passwords.items()):
        check_encrypted_archive(relative, password)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
