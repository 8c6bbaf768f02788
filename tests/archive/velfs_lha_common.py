"""Shared by the velfs LHA host checks: running velfs on LHA archives, the
CRC-16 of LHA, headers built byte by byte, a fixed time for the files the
checks pack, and a walk over an archive's members that gives each one's
header level, method and raw bytes."""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402


class LhaCheck(vz.Check):
    def __init__(self, name, tools=()):
        super().__init__(name, tools, base_tools=())

    def listing(self, archive):
        """velfs ls -r of the archive's root: {path with '/': (kind, size)}."""
        return {path: shown[:2] for path, shown in self.members(archive).items()}


def stamp_tree(root):
    """Gives every file and folder below root (and root) the fixed time
    vz.STAMP. The times end up in the headers (and so in the header sums and
    CRCs), and lsar takes any file whose first 512 bytes hold a checksum
    field it reads as a number equal to the block's byte sum for a TAR
    archive before it looks for LHA (eight zero bytes read as 0, and the
    signed sum of a block of headers can be 0): one time in about a
    thousand made a valid archive, with empty.txt first, pass for TAR. A
    fixed time makes the archives the same bytes in every run, and so
    lsar's verdict."""
    for top, folders, files in os.walk(root, topdown=False):
        for name in files + folders:
            os.utime(os.path.join(top, name), (vz.STAMP, vz.STAMP))
    os.utime(root, (vz.STAMP, vz.STAMP))


def crc16(data, reg=0):
    for byte in data:
        reg ^= byte
        for _ in range(8):
            reg = (reg >> 1) ^ 0xA001 if reg & 1 else reg >> 1
    return reg


def level0(name, data, packed=None, method=b"-lh0-", date=0x5021, system=b"M"):
    """A level-0 header and its data; system: the system id and whatever
    extension follows it."""
    packed = len(data) if packed is None else packed
    body = method + struct.pack("<IIHHBBB", packed, len(data), 0, date, 0x20, 0, len(name)) + name
    body += struct.pack("<H", crc16(data)) + system
    return bytes([len(body), sum(body) & 0xFF]) + body + data


def level2(extended, data, t_override=None):
    """extended: [(type, payload)]; the common header is added."""
    chain = b"".join(struct.pack("<H", 3 + len(p)) + bytes([t]) + p for t, p in extended)
    chain += struct.pack("<H", 5) + b"\0\0\0" + struct.pack("<H", 0)
    fixed = b"-lh0-" + struct.pack("<IIIBBHB", len(data), len(data), 0, 0x20, 2, crc16(data), ord("M"))
    total = 2 + len(fixed) + len(chain)
    if total & 0xFF == 0:
        chain += b"\0"
        total += 1
    header = bytearray(struct.pack("<H", total if t_override is None else t_override) + fixed + chain)
    at = header.index(b"\x05\x00\x00\x00\x00") + 3
    header[at:at + 2] = struct.pack("<H", crc16(bytes(header)))
    return bytes(header) + data


class Member:
    """One member as stored: path ('/' separators, directories end in '/'),
    header level, method id, the header and data bytes."""

    def __init__(self, path, level, method, raw):
        self.path, self.level, self.method, self.raw = path, level, method, raw


def _ext_chain(data, at, end, size):
    """Extended headers from at (the first one's type byte), the first one
    size bytes long: [(type, payload)] and the offset behind the chain."""
    found = []
    while size:
        if size < 3 or at + size > end:
            raise ValueError("extended header past the end")
        found.append((data[at], data[at + 1:at + size - 2]))
        at, size = at + size, struct.unpack_from("<H", data, at + size - 2)[0]
    return found, at


def walk(data, start=0):
    """The members of an archive whose first header lies at start."""
    members = []
    at = start
    while at + 21 <= len(data) and data[at] != 0:
        level = data[at + 20]
        method = data[at + 2:at + 7].decode("latin-1")
        if level == 2:
            total = struct.unpack_from("<H", data, at)[0]
            packed = struct.unpack_from("<I", data, at + 7)[0]
            ext, _ = _ext_chain(data, at + 26, at + total, struct.unpack_from("<H", data, at + 24)[0])
            name = b""
        else:
            h = data[at]
            n = data[at + 21]
            name = data[at + 22:at + 22 + n]
            packed = struct.unpack_from("<I", data, at + 7)[0]
            if level == 1 and h - n >= 22:
                ext, end = _ext_chain(data, at + h + 2, len(data), struct.unpack_from("<H", data, at + h)[0])
                total = end - at
                packed -= total - (h + 2)
            else:
                ext, total, level = [], h + 2, 0
        directory = b""
        for kind, payload in ext:
            if kind == 1:
                name = payload
            elif kind == 2:
                directory = payload.replace(b"\xff", b"/")
        path = (directory + name).replace(b"\\", b"/").decode("latin-1")
        members.append(Member(path, level, method, data[at:at + total + packed]))
        at += total + packed
    return members
