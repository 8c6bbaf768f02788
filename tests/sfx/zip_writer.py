"""A minimal ZIP writer for hostile and lying archives: stored members whose
names and header fields are exactly what a case asks for, including values
that no honest tool writes."""

import struct
import zlib

DOS_TIME = 0x6000   # 12:00:00
DOS_DATE = 0x5A21   # 2025-01-01


def build(entries):
    """entries: dicts with 'name' (bytes) and 'data' (bytes), optionally
    'flags', 'local_compressed', 'central_uncompressed', 'local_offset',
    'attributes', 'made_by', 'crc', 'descriptor' (bool: sizes only after the data,
    in a descriptor that is left out). Returns the archive's bytes."""
    local = bytearray()
    central = bytearray()
    for entry in entries:
        name, data = entry["name"], entry["data"]
        crc = entry.get("crc", zlib.crc32(data))
        flags = entry.get("flags", 0)
        offset = len(local)
        compressed = entry.get("local_compressed", len(data))
        local += struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 20, flags, 0, DOS_TIME, DOS_DATE,
                             0 if entry.get("descriptor") else crc,
                             0 if entry.get("descriptor") else compressed,
                             0 if entry.get("descriptor") else len(data), len(name), 0)
        local += name + data
        central += struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", entry.get("made_by", 20), 20, flags, 0,
                               DOS_TIME, DOS_DATE, crc, len(data), entry.get("central_uncompressed", len(data)),
                               len(name), 0, 0, 0, 0, entry.get("attributes", 0x20),
                               entry.get("local_offset", offset))
        central += name
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(entries), len(entries), len(central), len(local), 0)
    return bytes(local + central + end)
