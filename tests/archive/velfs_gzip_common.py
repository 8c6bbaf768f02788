"""Shared by the velfs GZIP host checks: running velfs and the host's gzip
tools, gzip files with chosen header fields, and reading a header back."""

import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

VELFS = os.path.join("tools", "velfs", "velfs.exe")
HOST_TOOLS = ("gzip", "pigz")
HOST_ENV = dict(os.environ, TZ="Europe/Berlin", LANG="C.UTF-8", LC_ALL="C.UTF-8")

FTEXT, FHCRC, FEXTRA, FNAME, FCOMMENT, FENCRYPTED = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20


def fail(message):
    raise SystemExit("FAIL: " + message)


class Check:
    def __init__(self, name, tools=()):
        self.args = winerun.parse_args()
        host_tools.require(name, *(HOST_TOOLS + tuple(tools)))
        winerun.built_program(self.args, VELFS)
        self.base = winerun.scratch_dir(self.args.build_dir, name)
        self.fixtures = os.path.join(self.args.source_dir, "tests", "fixtures", "gzip")

    def path(self, *parts):
        return os.path.join(self.base, *parts)

    def win(self, host_path):
        return winerun.windows_path(self.args.build_dir, host_path)

    def velfs(self, arguments, code=0):
        """Runs velfs; the exit code must be `code` (None: any). Without a
        failure expected, nothing may be reported on standard error."""
        result = winerun.run_windows(self.args, VELFS, arguments, timeout=600, check=False)
        stderr = result.stderr.decode("cp1252", "replace")
        # The answered questions of --yes are no failures.
        reports = [line for line in stderr.splitlines() if not line.startswith("velfs: question:")]
        if code is not None and (result.returncode != code or (code == 0 and any("velfs:" in r for r in reports))):
            fail("velfs %s: exit %d, expected %d\n%s" % (" ".join(arguments), result.returncode, code, stderr))
        result.text = stderr
        return result

    def host(self, command, code=0, stdin=None):
        result = subprocess.run(command, capture_output=True, env=HOST_ENV, stdin=stdin)
        if code is not None and result.returncode != code:
            fail("%s: exit %d, expected %d\n%s" % (" ".join(command), result.returncode, code,
                                                  result.stderr.decode("latin-1")))
        return result

    def write(self, name, data):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def listing(self, archive, extra=()):
        """velfs ls -r of the archive's root: (path with '/', size) of each
        file."""
        out = self.velfs(["ls", "-r"] + list(extra) + [self.win(archive) + ":"]).stdout.decode("cp1252")
        rows = []
        for line in out.splitlines():
            fields = line.split(" ", 5)
            if fields[0] == "f":
                rows.append((fields[5].replace("\\", "/"), int(fields[1])))
        return rows


def gzip_member(data, flags=0, name=b"", comment=b"", extra=b"", mtime=978494706, xfl=2, os_byte=3, level=6):
    """One gzip member with the header fields the flags select, assembled
    by hand (the header CRC is the low 16 bits of the CRC-32 of the header
    bytes before it)."""
    header = struct.pack("<BBBBIBB", 0x1F, 0x8B, 8, flags, mtime, xfl, os_byte)
    if flags & FEXTRA:
        header += struct.pack("<H", len(extra)) + extra
    if flags & FNAME:
        header += name + b"\0"
    if flags & FCOMMENT:
        header += comment + b"\0"
    if flags & FHCRC:
        header += struct.pack("<H", zlib.crc32(header) & 0xFFFF)
    packer = zlib.compressobj(level, zlib.DEFLATED, -15, 9)
    body = packer.compress(data) + packer.flush()
    return header + body + struct.pack("<II", zlib.crc32(data), len(data) & 0xFFFFFFFF)


def zeros_crc32(size):
    """The CRC-32 of `size` zero bytes, computed a piece at a time (sizes of
    several GiB too)."""
    crc = 0
    zeros = bytes(1 << 24)
    left = size
    while left:
        piece = min(left, len(zeros))
        crc = zlib.crc32(zeros[:piece], crc)
        left -= piece
    return crc


def read_header(path):
    """The header fields of a gzip file: a dict of flags, name, comment,
    extra (without its length) and the header CRC (None when absent)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\x1f\x8b":
        fail("%s: no gzip header" % path)
    flags = data[3]
    at = 10
    fields = {"flags": flags, "name": None, "comment": None, "extra": None, "hcrc": None, "mtime":
              struct.unpack("<I", data[4:8])[0]}
    if flags & FEXTRA:
        length = struct.unpack("<H", data[at:at + 2])[0]
        fields["extra"] = data[at + 2:at + 2 + length]
        at += 2 + length
    if flags & FNAME:
        end = data.index(b"\0", at)
        fields["name"] = data[at:end]
        at = end + 1
    if flags & FCOMMENT:
        end = data.index(b"\0", at)
        fields["comment"] = data[at:end]
        at = end + 1
    if flags & FHCRC:
        fields["hcrc"] = struct.unpack("<H", data[at:at + 2])[0]
        if fields["hcrc"] != zlib.crc32(data[:at]) & 0xFFFF:
            fail("%s: header CRC does not match" % path)
        at += 2
    fields["length"] = at
    return fields


def payload(seed=3, size=150000):
    """Text with repeats and a random tail: several deflate blocks."""
    import random
    rng = random.Random(seed)
    words = [b"alpha ", b"beta ", b"gamma\r\n", b"delta ", b"  ", b"epsilon "]
    text = b"".join(rng.choice(words) for _ in range(size // 6))
    return text + rng.randbytes(size // 10)
