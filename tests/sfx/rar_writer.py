"""A minimal RAR writer for hostile and lying archives: the marker, a main
header and stored file members whose names and header fields are exactly
what a case asks for, including values that no honest tool writes."""

import struct
import zlib

MARKER = b"Rar!\x1a\x07\x00"
FILE_BLOCK = 0x74
LONG_BLOCK = 0x8000
DOS_STAMP = 0x5A216000  # 2025-01-01 12:00:00


def main_header(flags=0, head_size=13):
    return struct.pack("<HBHH", 0, 0x73, flags, head_size) + bytes(6)


def block(kind, flags=0, head_size=7, add_size=None):
    """A block that is no file header; add_size sets the long-block flag."""
    if add_size is None:
        return struct.pack("<HBHH", 0, kind, flags, head_size)
    return struct.pack("<HBHHI", 0, kind, flags | LONG_BLOCK, head_size, add_size)


def file_member(name, data, flags=LONG_BLOCK, host=0, attributes=0x20, packed=None, head_size=None, version=20,
                crc=None):
    """A stored member with a correct header CRC; crc: a FILE_CRC that lies."""
    packed = len(data) if packed is None else packed
    head_size = 32 + len(name) if head_size is None else head_size
    body = struct.pack("<BHHiiBIIBcHI", FILE_BLOCK, flags, head_size, packed, len(data), host, zlib.crc32(data) if crc is None else crc,
                       DOS_STAMP, version, b"0", len(name), attributes)
    crc = zlib.crc32(body + name) & 0xFFFF
    return struct.pack("<H", crc) + body + name + data


def archive(*parts, flags=0):
    return MARKER + main_header(flags) + b"".join(parts)
