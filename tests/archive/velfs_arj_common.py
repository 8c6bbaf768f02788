"""Shared by the velfs ARJ host checks: running velfs on ARJ archives,
headers built byte by byte (a main header, members, the end marker), and a
walk over an archive's members that gives each one's path, fields and raw
bytes."""

import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

END_MARKER = b"\x60\xea\x00\x00"
# DOS time of 2001-02-03 04:05:06.
DOS_TIME = (21 << 25 | 2 << 21 | 3 << 16) | (4 << 11 | 5 << 5 | 3)


class ArjCheck(vz.Check):
    def __init__(self, name, tools=()):
        super().__init__(name, tools, base_tools=())

    def listing(self, archive):
        """velfs ls -r of the archive's root: {path with '/': (kind, size, attributes)}."""
        return self.members(archive)

    def arj(self, arguments, cwd, code=0):
        """The real arj, answering every question with yes."""
        return self.host(["arj"] + arguments + ["-y"], cwd=cwd, code=code, stdin=subprocess.DEVNULL)


def header(path, data=b"", file_type=0, method=0, flags=0x10, packed=None, first_size=30, comment=b"",
           extended=b"", host=0, basic_size=None, crc=None, version=11, min_version=1):
    """One ARJ header and its data (stored unless packed says otherwise)."""
    packed = len(data) if packed is None else packed
    fixed = struct.pack("<BBBBBBBBIIIIHHH", first_size, version, min_version, host, flags, method, file_type, 0,
                        DOS_TIME, packed,
                        len(data), zlib.crc32(data) if crc is None else crc, 0, 0x20, 0)
    basic = fixed + b"\0" * max(0, first_size - 30) + path + b"\0" + comment + b"\0"
    size = len(basic) if basic_size is None else basic_size
    chain = extended + b"\0\0"
    return b"\x60\xea" + struct.pack("<H", size) + basic + struct.pack("<I", zlib.crc32(basic)) + chain + data


def archive(members, name=b"made.arj", comment=b""):
    """A whole archive: main header, the members, the end marker."""
    return header(name, file_type=2, comment=comment) + b"".join(members) + END_MARKER


class Member:
    def __init__(self, path, fields, raw):
        self.path, self.fields, self.raw = path, fields, raw


def walk(data):
    """The main header's bytes and the members of an archive: (main, [Member])."""
    at = data.index(b"\x60\xea")
    main = None
    members = []
    while True:
        size = struct.unpack_from("<H", data, at + 2)[0]
        if size == 0:
            return main, members
        basic = data[at + 4:at + 4 + size]
        first = basic[0]
        end = at + 4 + size + 4
        while True:
            ext = struct.unpack_from("<H", data, end)[0]
            end += 2
            if ext == 0:
                break
            end += ext + 4
        fields = dict(zip(("version", "min", "host", "flags", "method", "type", "modifier", "time", "packed",
                           "size", "crc", "name_at", "mode", "host_data"),
                          struct.unpack_from("<BBBBBBBIIIIHHH", basic, 1)))
        path = basic[first:basic.index(b"\0", first)].decode("latin-1")
        if main is None:
            main = data[at:end]
            at = end
            continue
        members.append(Member(path, fields, data[at:end + fields["packed"]]))
        at = end + fields["packed"]
