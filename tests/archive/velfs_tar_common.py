"""Shared by the velfs TAR host checks: the check frame with GNU tar and
bsdtar, reading velfs listings, and TAR files built byte by byte."""

import os
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

TAR_TOOLS = ("tar", "bsdtar", "diff")
fail = vz.fail


class TarCheck(vz.Check):
    def __init__(self, name, tools=()):
        super().__init__(name, tools, base_tools=TAR_TOOLS)

    def listing(self, archive, inner=""):
        """velfs ls -r of the archive's root: {path with '/': (kind, size)}."""
        return {path: shown[:2] for path, shown in self.members(archive, inner=inner).items()}

    def tools_accept(self, archive):
        """GNU tar and bsdtar list the archive without a complaint; the names
        GNU tar lists."""
        listed = self.host(["tar", "-tvf", archive])
        if listed.stderr:
            fail("tar -tvf %s warned:\n%s" % (archive, listed.stderr.decode("latin-1")))
        self.host(["bsdtar", "-tf", archive])
        names = self.host(["tar", "-tf", archive]).stdout.decode("latin-1").splitlines()
        return [name.rstrip("/") for name in names]


def crc_of(path):
    with open(path, "rb") as f:
        return zlib.crc32(f.read())


def octal(value, width, zero=True):
    digits = ("%o" % value).rjust(width - 1 if zero else width, "0")
    return digits.encode() + (b"\0" if zero else b"")


def header(name, size=0, type_flag=b"0", mtime=vz.STAMP, mode=0o644, magic=b"", prefix=b"",
           size_field=None, signed_sum=False):
    """A header block; name and prefix as bytes, the checksum right (over
    signed bytes when asked)."""
    block = bytearray(512)
    block[0:len(name)] = name
    block[100:108] = octal(mode, 8)
    block[108:116] = octal(0, 8)
    block[116:124] = octal(0, 8)
    block[124:136] = size_field if size_field is not None else octal(size, 12)
    block[136:148] = octal(mtime, 12)
    block[156:157] = type_flag
    if magic:
        block[257:257 + len(magic)] = magic
    block[345:345 + len(prefix)] = prefix
    block[148:156] = b" " * 8
    total = sum((b - 256 if b > 127 else b) for b in block) if signed_sum else sum(block)
    block[148:156] = ("%06o" % (total & 0o777777 if total >= 0 else total & 0o777777)).encode() + b"\0 "
    return bytes(block)


def member(name, data=b"", **fields):
    padding = (-len(data)) % 512
    return header(name, len(data), **fields) + data + b"\0" * padding


def archive_bytes(*members, end=b"\0" * 1024):
    return b"".join(members) + end
