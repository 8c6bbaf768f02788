"""A minimal LHA writer for hostile and lying archives: stored (-lh0-)
members with level 0, 1 or 2 headers whose names, sizes and extended
headers are exactly what a case asks for, including values no honest tool
writes."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "archive"))
from velfs_lha_common import crc16  # noqa: E402

DOS_STAMP = 0x5A216000   # 2025-01-01 12:00:00
UNIX_TIME = 1735732800   # 2025-01-01 12:00:00 UTC


def extended(kind, data):
    """An extended header in level 2 order: size, type, data."""
    return struct.pack("<HB", len(data) + 3, kind) + data


def member(name, data, level=1, directory=None, method=b"-lh0-", packed=None, size=None, extras=(),
           common=True):
    """One member's header and data. name and directory are bytes (directory
    parts separated by 0xFF in extended headers); packed and size override the
    header's fields (packed counts level 1 extended headers as the format
    does); extras: (type, data) extended headers added after the name's."""
    size = len(data) if size is None else size
    check = crc16(data)
    if level in (0, 1):
        stored_name = name if level == 1 or directory is None else directory.replace(b"\xff", b"\\") + name
        ext = b""
        if level == 1:
            blocks = list(extras)
            if directory is not None:
                blocks.insert(0, (2, directory))
            # Level 1 order: type, data, then the next header's size.
            sizes = [len(d) + 3 for _, d in blocks] + [0]
            ext = b"".join(struct.pack("<B", t) + d + struct.pack("<H", sizes[i + 1])
                           for i, (t, d) in enumerate(blocks))
            tail = struct.pack("<HBH", check, ord("U"), sizes[0])
        else:
            tail = struct.pack("<H", check)
        base_rest = method + struct.pack("<IIIBB", (len(data) + len(ext)) if packed is None else packed, size,
                                          DOS_STAMP, 0x20, level) + bytes([len(stored_name)]) + stored_name + tail
        head = bytes([len(base_rest), sum(base_rest) & 0xFF]) + base_rest
        return head + ext + data
    blocks = [extended(0, b"\0\0")] if common else []
    blocks.append(extended(1, name))
    if directory is not None:
        blocks.append(extended(2, directory))
    blocks += [extended(t, d) for t, d in extras]
    body = b"".join(blocks) + b"\0\0"
    total = 24 + len(body)
    head = bytearray(struct.pack("<H", total) + method + struct.pack(
        "<IIIBB", len(data) if packed is None else packed, size, UNIX_TIME, 0x20, 2) +
        struct.pack("<HB", check, ord("U")) + body)
    if common:
        struct.pack_into("<H", head, 27, crc16(bytes(head)))
    return bytes(head) + data


def archive(*members):
    """The members and the 0 byte that ends an archive."""
    return b"".join(members) + b"\0"
