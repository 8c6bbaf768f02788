"""Shared by the velfs RAR host checks: running velfs on RAR archives with
the peers (lsar/unar, bsdtar), RAR headers built byte by byte, and a walk
over an archive's blocks that gives each block's type, flags and bytes."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

MARKER = b"Rar!\x1a\x07\x00"
FILE_BLOCK = 0x74
END_BLOCK = 0x7B
LONG_BLOCK = 0x8000


class RarCheck(vz.Check):
    def __init__(self, name, tools=()):
        super().__init__(name, tools, base_tools=())
        self.fixtures = os.path.join(self.args.source_dir, "tests", "fixtures", "rar")

    def listing(self, archive, password=None):
        """velfs ls -r of the archive's root: {path with '/': (kind, size, attributes)}."""
        return self.members(archive, ["-p", password] if password else [])

    def fixture(self, name, copy_as=None):
        source = os.path.join(self.fixtures, name)
        if not os.path.isfile(source):
            vz.fail("fixture missing: " + source)
        archive = self.path(copy_as or name)
        with open(source, "rb") as f, open(archive, "wb") as out:
            out.write(f.read())
        return archive


def header_crc(header, fixed_end, whole):
    return zlib.crc32(header[2:] if whole else header[2:fixed_end]) & 0xFFFF


def main_header(flags=0, comment=b"", whole=False, size=None):
    body = bytes([0x73]) + struct.pack("<HH", flags, size if size is not None else 13 + len(comment))
    body += bytes(6) + comment
    header = b"\0\0" + body
    return struct.pack("<H", header_crc(header, 13, whole)) + body


def file_header(name, data, host=0, attributes=0x20, flags=LONG_BLOCK, version=20, method=b"0",
                packed=None, extra=b"", whole=False, crc=None, unpacked=None):
    """A file header (with its data) as the 1.5 and 2.0 tools write it."""
    packed = len(data) if packed is None else packed
    unpacked = len(data) if unpacked is None else unpacked
    crc = zlib.crc32(data) if crc is None else crc
    body = bytes([FILE_BLOCK]) + struct.pack("<HHIIBIIBcHI", flags, 32 + len(name) + len(extra), packed, unpacked,
                                             host, crc, 0x5A6E5021, version, method, len(name), attributes)
    header = b"\0\0" + body + name + extra
    return struct.pack("<H", header_crc(header, 32 + len(name), whole)) + header[2:] + data


def end_block():
    body = bytes([END_BLOCK]) + struct.pack("<HH", 0x4000, 7)
    return struct.pack("<H", zlib.crc32(body) & 0xFFFF) + body


def archive_bytes(*members, flags=0, comment=b"", tail=None):
    return MARKER + main_header(flags, comment) + b"".join(members) + (end_block() if tail is None else tail)


def blocks(data):
    """The blocks behind the main header: [(type, flags, whole bytes)]; the
    main header's flags and bytes first (type 0x73)."""
    at = data.index(MARKER) + len(MARKER)
    found = []
    while at + 7 <= len(data):
        kind, flags, size = struct.unpack_from("<BHH", data, at + 2)
        total = size
        if kind == FILE_BLOCK or flags & LONG_BLOCK:
            total += struct.unpack_from("<I", data, at + 7)[0]
        found.append((kind, flags, data[at:at + total]))
        at += total
    return found


def member_blocks(data):
    """{name: whole header and data bytes} of the file headers."""
    found = {}
    for kind, _flags, raw in blocks(data):
        if kind == FILE_BLOCK:
            name_size = struct.unpack_from("<H", raw, 26)[0]
            found[raw[32:32 + name_size].split(b"\0")[0].decode("latin-1")] = raw
    return found
