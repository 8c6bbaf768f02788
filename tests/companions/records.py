"""An independent reader of the companion programs' files, for the host
checks: REMOVE.DAT (266-byte records, a short tail ignored), REMOVE.LOG (an
8-byte header, then 266-byte records of a path and a kind) and the file
headers of the data archive VELDATA.DAT (RAR 1.5 blocks walked from offset
0). It shares no code with the programs and raises ValueError on damage.
"""
import struct
import zlib

RECORD_SIZE = 266
LOG_HEADER_SIZE = 8
FILE_HEADER = struct.Struct("<HBHHIIBIIBBHI")
BLOCK_HEADER = struct.Struct("<HBHH")
FILE_BLOCK = 0x74
LONG_BLOCK = 0x8000


class RemoveRecord:
    """One record: its tag, its payload, and whether it ends in a NUL."""

    def __init__(self, raw):
        self.raw = raw
        end = raw.find(b"\0")
        self.terminated = end >= 0
        self.text = raw if end < 0 else raw[:end]
        self.tag = self.text[:3].decode("latin-1")
        self.payload = self.text[3:].decode("latin-1")

    def __repr__(self):
        return "RemoveRecord(%r)" % self.text


def read_remove_dat(data):
    """The records of a REMOVE.DAT; the bytes after the last whole record
    are ignored."""
    count = len(data) // RECORD_SIZE
    return [RemoveRecord(data[i * RECORD_SIZE:(i + 1) * RECORD_SIZE]) for i in range(count)]


def remove_dat_texts(data):
    """The records as texts (tag and payload), for comparing with a list."""
    return [record.text.decode("latin-1") for record in read_remove_dat(data)]


def read_remove_log(data):
    """(created_directory, [(path, kind) or None for a damaged record])."""
    if len(data) < LOG_HEADER_SIZE:
        raise ValueError("REMOVE.LOG: header cut short")
    created = struct.unpack_from("<I", data, 4)[0] != 0
    records = []
    for start in range(LOG_HEADER_SIZE, len(data) - RECORD_SIZE + 1, RECORD_SIZE):
        raw = data[start:start + RECORD_SIZE]
        path_end = raw.find(b"\0")
        kind_end = raw.find(b"\0", path_end + 1) if path_end >= 0 else -1
        if kind_end < 0:
            records.append(None)
        else:
            records.append((raw[:path_end].decode("latin-1"), raw[path_end + 1:kind_end].decode("latin-1")))
    return created, records


class DataMember:
    """One file header of the data archive."""

    def __init__(self, position, fields, name):
        (self.head_crc, _, self.flags, self.head_size, self.pack_size, self.unp_size, self.host_os,
         self.file_crc, self.ftime, self.unp_ver, self.method, self.name_size, self.attr) = fields
        self.position = position
        self.name = name
        self.data_offset = position + self.head_size


def read_data_archive(data):
    """The file headers of a RAR 1.5 archive walked block by block from
    offset 0; ValueError on a bad header CRC or a block leaving the file."""
    members = []
    position = 0
    while position != len(data):
        if position + BLOCK_HEADER.size > len(data):
            raise ValueError("block header cut short at %d" % position)
        _, block_type, flags, head_size = BLOCK_HEADER.unpack_from(data, position)
        if head_size < BLOCK_HEADER.size:
            raise ValueError("block of %d bytes at %d" % (head_size, position))
        if block_type == FILE_BLOCK:
            if position + FILE_HEADER.size > len(data):
                raise ValueError("file header cut short at %d" % position)
            fields = FILE_HEADER.unpack_from(data, position)
            name_size = fields[11]
            name = data[position + 32:position + 32 + name_size]
            if head_size < 32 + name_size or len(name) != name_size:
                raise ValueError("file header too small at %d" % position)
            crc = zlib.crc32(data[position + 2:position + 32] + name) & 0xFFFF
            if crc != fields[0]:
                raise ValueError("header CRC at %d" % position)
            member = DataMember(position, fields, name)
            members.append(member)
            following = position + head_size + member.pack_size
        else:
            added = 0
            if flags & LONG_BLOCK:
                if head_size < 11 or position + 11 > len(data):
                    raise ValueError("long block cut short at %d" % position)
                added = struct.unpack_from("<I", data, position + 7)[0]
            following = position + head_size + added
        if following > len(data):
            raise ValueError("block at %d leaves the file" % position)
        position = following
    return members


def stored_archive(members):
    """A data archive of stored members (name bytes, data bytes), as the
    distribution's writer lays it out."""
    out = bytearray(b"Rar!\x1a\x07\x00")
    out += struct.pack("<HBHH6x", 0x90CF, 0x73, 0, 13)
    for name, data in members:
        fields = struct.pack("<BHHIIBIIBBHI", FILE_BLOCK, LONG_BLOCK, 32 + len(name), len(data), len(data), 0,
                             zlib.crc32(data), 0x1F1DAF2B, 15, 0x30, len(name), 0x20) + name
        out += struct.pack("<H", zlib.crc32(fields) & 0xFFFF) + fields + data
    return bytes(out)
