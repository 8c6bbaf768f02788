#!/usr/bin/env python3
"""Writes WinHelp files from descriptions, and beside each a JSON file with
what a reader or converter must find in it.

    python3 hlpgen.py OUTDIR          all fixtures of FIXTURES and HOSTILE
    python3 hlpgen.py OUTDIR NAME...  only the named ones
    python3 hlpgen.py --manifest      their rows for tests/fixtures/MANIFEST.tsv

Standard library only. The layout follows one reading of the format; Wine's
help viewer judges the files (winhlp32_check.py), our reader reads them
(reader_check.py). Hostile variants are well-formed files with one planted
fault each, named in their JSON under "hostile". help_from_text.py builds
the converter's own help files with the same writer."""

import json
import os
import struct
import sys

FILE_MAGIC = 0x00035F3F
BTREE_MAGIC = 0x293B
SYSTEM_MAGIC = 0x036C
MINOR_VERSION = {"HC30": 15, "HC31": 21, "MVB": 27, "HCRTF": 33}
SYSTEM_FLAG_LZ77 = 4
DIRECTORY_PAGE = 1024
TOPIC_BLOCK = 4096
BLOCK_HEADER = 12
LINK_HEADER = 21
DECOMPRESSED_LIMIT = 0x4000 - BLOCK_HEADER
LZ_WINDOW = 4096
LZ_MIN, LZ_MAX = 3, 18

RECORD_HC30_DISPLAY = 1
# HC30 names topics by their entry in |TOMAP counted from its start, header
# included: the first topic is 16.
HC30_BROWSE_BASE = 16
RECORD_TOPIC_HEADER = 2
RECORD_DISPLAY = 32
RECORD_TABLE = 35

CODE_FONT = 0x80
CODE_LINE = 0x81
CODE_PARAGRAPH = 0x82
CODE_TAB = 0x83
CODE_PICTURE = 0x86
CODE_HOTSPOT_END = 0x89
PICTURE_BY_NUMBER = 3
PICTURE_WITH_HOTSPOTS = 34
TAB_HAS_KIND = 0x4000
CODE_MACRO = 0xC8
CODE_JUMP_EXTERNAL = 0xEB
JUMP_WINDOW_NUMBER, JUMP_WINDOW_NAME, JUMP_FILE = 1, 2, 4
CODE_POPUP = 0xE2
CODE_JUMP = 0xE3
CODE_END = 0xFF

SYSTEM_TITLE, SYSTEM_COPYRIGHT, SYSTEM_CONTENTS, SYSTEM_MACRO = 1, 2, 3, 4
SYSTEM_ICON, SYSTEM_WINDOW, SYSTEM_CITATION, SYSTEM_GROUPS = 5, 6, 8, 13


def u8(v):
    return struct.pack("<B", v & 0xFF)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def cstr(text):
    return text.encode("latin-1") + b"\0"


def compressed_ushort(value):
    return u8(value * 2) if value < 0x80 else u16(value * 2 + 1)


def compressed_short(value):
    # One byte holds -64..63 biased by 64; two bytes are biased by 0x4000.
    if -0x40 <= value < 0x40:
        return u8((value + 0x40) * 2)
    return u16((value + 0x4000) * 2 + 1)


def compressed_long(value):
    return u16(value * 2) if value < 0x8000 else u32(value * 2 + 1)


def compressed_signed_long(value):
    # Two bytes hold -0x4000..0x3FFF biased by 0x4000, four bytes biased by 0x40000000.
    if -0x4000 <= value < 0x4000:
        return u16((value + 0x4000) * 2)
    return u32((value + 0x40000000) * 2 + 1)


def context_hash(name):
    """The hash of a context name: case folded, other characters skipped."""
    value = 0
    for ch in name:
        if "1" <= ch <= "9":
            digit = ord(ch) - ord("0")
        elif ch == "0":
            digit = 10
        elif ch == ".":
            digit = 12
        elif ch == "_":
            digit = 13
        elif ch.isascii() and ch.isalpha():
            digit = ord(ch.upper()) - ord("A") + 17
        else:
            continue
        value = (value * 43 + digit) & 0xFFFFFFFF
    return value


def signed32(value):
    return value - (1 << 32) if value & 0x80000000 else value


# ---- LZ77 ----------------------------------------------------------------

def _longest_match(data, pos, start, end, chains):
    best_len, best_dist = 0, 0
    if pos + LZ_MIN > end:
        return 0, 0
    for cand in reversed(chains.get(data[pos:pos + 3], ())):
        dist = pos - cand
        if cand < start or dist > LZ_WINDOW:
            break
        length = 0
        limit = min(LZ_MAX, end - pos)
        # Comparing against the data itself lets a match overlap its source.
        while length < limit and data[cand + length] == data[pos + length]:
            length += 1
        if length > best_len:
            best_len, best_dist = length, dist
            if length == limit:
                break
    return best_len, best_dist


def lz77_compress(data, start=0, out_limit=None, in_limit=None, literal_from=None):
    """Compresses data[start:] into at most out_limit bytes taking at most
    in_limit input bytes; returns (compressed, bytes consumed). A block cut
    at out_limit fills it exactly (a lone flag byte expands to nothing)."""
    end = len(data) if in_limit is None else min(len(data), start + in_limit)
    out = bytearray()
    chains = {}
    pos = start
    flag_at, bit = -1, 8
    while pos < end:
        literal = literal_from is not None and pos >= literal_from
        length, dist = (0, 0) if literal else _longest_match(data, pos, start, end, chains)
        need_flag = 1 if bit == 8 else 0
        room = None if out_limit is None else out_limit - len(out)
        if length >= LZ_MIN and (room is None or room >= 2 + need_flag):
            item = bytes([(dist - 1) & 0xFF, ((length - LZ_MIN) << 4) | ((dist - 1) >> 8)])
            is_ref = True
        elif room is None or room >= 1 + need_flag:
            length, item, is_ref = 1, data[pos:pos + 1], False
        else:
            break
        if need_flag:
            flag_at, bit = len(out), 0
            out.append(0)
        if is_ref:
            out[flag_at] |= 1 << bit
        bit += 1
        out += item
        for p in range(pos, pos + length):
            chains.setdefault(data[p:p + 3], []).append(p)
        pos += length
    if out_limit is not None and pos < end and len(out) < out_limit:
        out += b"\0" * (out_limit - len(out))
    return bytes(out), pos - start


def lz77_decompress(data):
    out = bytearray()
    i = 0
    while i < len(data):
        flags = data[i]
        i += 1
        for bit in range(8):
            if i >= len(data):
                break
            if flags & (1 << bit):
                lo, hi = data[i], data[i + 1]
                i += 2
                dist = ((hi & 0x0F) << 8 | lo) + 1
                for _ in range((hi >> 4) + LZ_MIN):
                    out.append(out[-dist] if dist <= len(out) else 0)
            else:
                out.append(data[i])
                i += 1
    return bytes(out)


# ---- B-trees -------------------------------------------------------------

def btree(leaf_entries, index_key, page_size, structure, directory=False):
    """A B-tree file body: 38-byte header and pages. leaf_entries are the
    encoded entries in key order; index_key(entry number) gives the key
    bytes of an index entry pointing at the leaf starting with that entry."""
    leaves = []
    for n, entry in enumerate(leaf_entries):
        if not leaves or 8 + sum(len(e) for _, e in leaves[-1]) + len(entry) > page_size:
            leaves.append([])
        leaves[-1].append((n, entry))
    if not leaves:
        leaves.append([])
    pages = []
    for i, leaf in enumerate(leaves):
        body = b"".join(e for _, e in leaf)
        header = u16(page_size - 8 - len(body)) + u16(len(leaf)) + u16(i - 1 if i else 0xFFFF) + \
            u16(i + 1 if i + 1 < len(leaves) else 0xFFFF)
        pages.append(header + body)
    level = [(i, leaf[0][0] if leaf else 0) for i, leaf in enumerate(leaves)]
    levels = 1
    while len(level) > 1:
        upper = []
        group = []
        for page, first in level:
            entry = index_key(first) + u16(page)
            size = 6 + sum(len(e) for _, _, e in group[1:]) + len(entry)
            if group and size > page_size:
                upper.append(group)
                group = []
            group.append((page, first, entry))
        upper.append(group)
        level = []
        for group in upper:
            body = b"".join(e for _, _, e in group[1:])
            pages.append(u16(page_size - 6 - len(body)) + u16(len(group) - 1) + u16(group[0][0]) + body)
            level.append((len(pages) - 1, group[0][1]))
        levels += 1
    flags = 0x0402 if directory else 0x0002
    header = u16(BTREE_MAGIC) + u16(flags) + u16(page_size) + structure.encode().ljust(16, b"\0") + \
        u16(0) + u16(0) + u16(level[0][0]) + u16(0xFFFF) + u16(len(pages)) + u16(levels) + \
        u32(len(leaf_entries))
    return header + b"".join(p.ljust(page_size, b"\0") for p in pages)


def internal_file(body, reserved_extra=0):
    return u32(len(body) + 9 + reserved_extra) + u32(len(body)) + u8(0) + body


def assemble(files, dir_override=None):
    """The help file: header, internal files, directory."""
    names = sorted(files, key=lambda n: n.encode("latin-1"))
    out = bytearray(16)
    offsets = {}
    for name in names:
        offsets[name] = len(out)
        out += internal_file(files[name])
    entries = [cstr(n) + u32(offsets[n]) for n in names]
    directory_at = len(out)
    if dir_override:
        out += internal_file(dir_override(entries))
    else:
        out += internal_file(btree(entries, lambda i: cstr(names[i]), DIRECTORY_PAGE, "z4", directory=True))
    out[0:16] = u32(FILE_MAGIC) + u32(directory_at) + u32(0xFFFFFFFF) + u32(len(out))
    return bytes(out)


# ---- phrases ---------------------------------------------------------------

def encode_old_phrases(text, phrases):
    """Bytes 1-15 with a second byte name phrase v/2 (and a blank when v is odd)."""
    order = sorted(range(len(phrases)), key=lambda i: -len(phrases[i]))
    out = bytearray()
    i = 0
    while i < len(text):
        for p in order:
            word = phrases[p]
            if text.startswith(word, i):
                v = p * 2
                i += len(word)
                if text.startswith(b" ", i):
                    v += 1
                    i += 1
                out += bytes([(v >> 8) + 1, v & 0xFF])
                break
        else:
            out.append(text[i])
            i += 1
    return bytes(out)


def encode_new_phrases(text, phrases):
    """Phrase numbers, literal runs, blank and NUL runs of the index method."""
    order = sorted(range(len(phrases)), key=lambda i: -len(phrases[i]))
    out = bytearray()
    literal = bytearray()

    def flush():
        while literal:
            chunk = literal[:32]
            del literal[:32]
            out.append(((len(chunk) - 1) << 3) | 3)
            out.extend(chunk)

    i = 0
    while i < len(text):
        run_byte = text[i]
        if run_byte in (0x20, 0x00):
            n = 1
            while n < 16 and i + n < len(text) and text[i + n] == run_byte:
                n += 1
            if run_byte == 0 or n > 1:
                flush()
                out.append(((n - 1) << 4) | (7 if run_byte == 0x20 else 15))
                i += n
                continue
        for p in order:
            if text.startswith(phrases[p], i):
                flush()
                if p < 128:
                    out.append(p * 2)
                else:
                    q = p - 128
                    out += bytes([((q >> 8) << 2) | 1, q & 0xFF])
                i += len(phrases[p])
                break
        else:
            literal.append(text[i])
            i += 1
    flush()
    return bytes(out)


def phrase_index_bits(lengths, bit_count):
    """The length stream: (length-1) >> B ones, a zero, the low B bits, LSB first."""
    bits = []
    for length in lengths:
        rest = length - 1
        bits += [1] * (rest >> bit_count) + [0]
        bits += [(rest >> k) & 1 for k in range(bit_count)]
    data = bytearray((len(bits) + 7) // 8)
    for n, b in enumerate(bits):
        data[n >> 3] |= b << (n & 7)
    return bytes(data)


# ---- pictures ---------------------------------------------------------------

PICTURE_DIB = 6
PICTURE_METAFILE = 8
MM_ANISOTROPIC = 8
HOTSPOT_MACRO, HOTSPOT_POPUP, HOTSPOT_JUMP = 0x00C8, 0x04E6, 0x04E7
PACK_NONE, PACK_RUN_LENGTH, PACK_LZ77, PACK_BOTH = 0, 1, 2, 3


def run_length(data):
    """Runs of one byte as (count, byte); other bytes as (0x80 | count, bytes)."""
    out = bytearray()
    i = 0
    while i < len(data):
        n = 1
        while i + n < len(data) and n < 0x7F and data[i + n] == data[i]:
            n += 1
        if n > 2:
            out += bytes([n, data[i]])
            i += n
            continue
        start = i
        while i < len(data) and i - start < 0x7F and not (i + 2 < len(data) and data[i] == data[i + 1] == data[i + 2]):
            i += 1
        out += bytes([0x80 | (i - start)]) + data[start:i]
    return bytes(out)


def pack(data, method):
    if method == PACK_RUN_LENGTH:
        return run_length(data)
    if method == PACK_LZ77:
        return lz77_compress(data)[0]
    if method == PACK_BOTH:
        return lz77_compress(run_length(data))[0]
    return data


def palette_entries(bits, colours_used):
    """Colours used entries, or with 0 at 8 bits or fewer 2^bits: the
    length winhlp32 draws such a picture with."""
    if colours_used:
        return colours_used
    return 1 << bits if bits <= 8 else 0


def dib_pixels(bits, width, height, colour):
    """Every pixel in `colour`: palette index 1 up to 8 bits, else BGR."""
    stride = (width * bits + 31) // 32 * 4
    if bits == 24:
        row = bytes([colour[2], colour[1], colour[0]]) * width
    else:
        per_byte = 8 // bits
        value = 0
        for k in range(per_byte):
            value |= 1 << (8 - bits * (k + 1))
        row = bytes([value]) * ((width * bits + 7) // 8)
    return (row + b"\0" * (stride - len(row))) * height


def hotspot_data(hotspots):
    """A 7-byte header (a byte, the count, the size of the macro strings),
    15 bytes per hotspot (type, a byte, x, y, width, height, hash or macro
    offset), the macro strings, then per hotspot its name and its context
    name or macro."""
    macros = b""
    records = b""
    names = b""
    for spot in hotspots:
        kind = HOTSPOT_MACRO if spot.get("macro") else HOTSPOT_POPUP if spot.get("popup") else HOTSPOT_JUMP
        if kind == HOTSPOT_MACRO:
            value = len(macros)
            macros += cstr(spot["macro"])
        else:
            value = context_hash(spot["context"])
        x, y, w, h = spot["rect"]
        records += u16(kind) + u8(0) + u16(x) + u16(y) + u16(w) + u16(h) + u32(value)
        names += cstr(spot["name"]) + cstr(spot.get("macro") or spot["context"])
    return u8(1) + u16(len(hotspots)) + u32(len(macros)) + records + macros + names


def dib_picture(p):
    bits, width, height, colour = p["bits"], p["width"], p["height"], p["colour"]
    used = p.get("colours_used", 0)
    entries = palette_entries(bits, used)
    palette = b""
    for n in range(entries):
        bgr = (255, 255, 255) if n == 0 else (colour[2], colour[1], colour[0]) if n == 1 else (0, 0, 0)
        palette += bytes(bgr) + b"\0"
    packed = pack(dib_pixels(bits, width, height, colour), p.get("packing", PACK_NONE))
    hotspots = hotspot_data(p["hotspots"]) if p.get("hotspots") else b""
    dpi = p.get("dpi", 96)
    fields = (u8(PICTURE_DIB) + u8(p.get("packing", PACK_NONE)) + compressed_long(dpi) + compressed_long(dpi) +
              compressed_ushort(1) + compressed_ushort(bits) + compressed_long(width) + compressed_long(height) +
              compressed_long(used) + compressed_long(0) + compressed_long(len(packed)) +
              compressed_long(len(hotspots)))
    data_at = len(fields) + 8 + len(palette)
    return fields + u32(data_at) + u32(data_at + len(packed) if hotspots else 0) + palette + packed + hotspots


def wmf_rectangle(width, height, colour):
    """A Windows metafile that fills its whole window with one colour."""
    def record(function, *words):
        return u32(3 + len(words)) + u16(function) + b"".join(u16(w) for w in words)
    colour_ref = colour[0] | colour[1] << 8 | colour[2] << 16
    records = (record(0x020B, 0, 0) + record(0x020C, height, width) +
               record(0x02FC, 0, colour_ref & 0xFFFF, colour_ref >> 16, 0) + record(0x012D, 0) +
               record(0x041B, height, width, 0, 0) + record(0x0000))
    words = (18 + len(records)) // 2
    header = u16(1) + u16(9) + u16(0x300) + u32(words) + u16(1) + u32(7) + u16(0)
    return header + records


def metafile_picture(p):
    """Mapping mode, width and height (0.01 mm), the sizes, the offsets."""
    data = wmf_rectangle(p["width"], p["height"], p["colour"])
    packed = pack(data, p.get("packing", PACK_NONE))
    fields = (u8(PICTURE_METAFILE) + u8(p.get("packing", PACK_NONE)) + compressed_ushort(MM_ANISOTROPIC) +
              u16(p["width"]) + u16(p["height"]) + compressed_long(len(data)) + compressed_long(len(packed)) +
              compressed_long(0))
    data_at = len(fields) + 8
    return fields + u32(data_at) + u32(0) + packed


def picture_expectation(p):
    """A picture's description as JSON, with a metafile's data size and
    packed size."""
    out = dict(p, colour=list(p["colour"]))
    if p.get("kind") == "metafile":
        data = wmf_rectangle(p["width"], p["height"], p["colour"])
        out["size"] = len(data)
        out["packed"] = len(pack(data, p.get("packing", PACK_NONE)))
    return out


def picture_file(pictures):
    """An "lp" file of one or more pictures (several resolutions), "lP"
    when a picture has hotspots."""
    magic = b"lP" if any(p.get("hotspots") for p in pictures) else b"lp"
    out = magic + u16(len(pictures))
    at = 4 + 4 * len(pictures)
    bodies = [metafile_picture(p) if p.get("kind") == "metafile" else dib_picture(p) for p in pictures]
    for body in bodies:
        out += u32(at)
        at += len(body)
    return out + b"".join(bodies)


# ---- topics ----------------------------------------------------------------

class Record:
    def __init__(self, kind, format_part, text, topic=None):
        self.kind = kind
        self.format_part = format_part  # bytes, or a function of the layout for topic headers
        self.text = text
        self.topic = topic
        self.stored = text
        self.count = 0


def encode_paragraph(items):
    """(paragraph information and codes, text runs, characters) of one
    paragraph: each run is followed by its code, the last by 0xFF."""
    runs = []
    codes = bytearray()
    current = bytearray()
    chars = 0
    bits = 0
    extra = b""
    para = items.get("format", {}) if isinstance(items, dict) else {}
    parts = items["runs"] if isinstance(items, dict) else items
    if para.get("align") == "right":
        bits |= 0x0400
    elif para.get("align") == "center":
        bits |= 0x0800
    if para.get("keep"):
        bits |= 0x1000
    # The optional measures, in the order of their bits.
    for bit, key in ((0x0002, "above"), (0x0004, "below"), (0x0008, "lines"), (0x0010, "left"),
                     (0x0020, "right"), (0x0040, "first")):
        if key in para:
            bits |= bit
            extra += compressed_short(para[key])
    if "border" in para:
        border_flags, border_width = para["border"]
        bits |= 0x0100
        extra += u8(border_flags) + u16(border_width)
    if "tabs" in para:
        bits |= 0x0200
        extra += compressed_short(len(para["tabs"]))
        for stop in para["tabs"]:
            position, kind = stop if isinstance(stop, tuple) else (stop, 0)
            if kind:
                extra += compressed_ushort(position | TAB_HAS_KIND) + compressed_ushort(kind)
            else:
                extra += compressed_ushort(position)
    for part in parts:
        if isinstance(part, str):
            current += part.encode("latin-1")
            chars += len(part)
            continue
        kind = part[0]
        runs.append(bytes(current))
        current = bytearray()
        if kind == "font":
            codes += u8(CODE_FONT) + u16(part[1])
        elif kind == "line":
            codes += u8(CODE_LINE)
        elif kind == "tab":
            codes += u8(CODE_TAB)
        elif kind in ("jump", "popup"):
            codes += u8(CODE_JUMP if kind == "jump" else CODE_POPUP) + u32(context_hash(part[1]))
        elif kind == "end":
            codes += u8(CODE_HOTSPOT_END)
        elif kind == "embedded":
            # A picture file in the topic's own data: type 34, the size of
            # what follows the hotspot count, no hotspots, the flag saying
            # that data follows, the data.
            data = picture_file(part[1])
            code = {"c": CODE_PICTURE, "l": CODE_PICTURE + 1, "r": CODE_PICTURE + 2}[part[2] if len(part) > 2 else "c"]
            codes += (u8(code) + u8(PICTURE_WITH_HOTSPOTS) + compressed_signed_long(2 + len(data)) +
                      compressed_ushort(0) + u16(1) + data)
        elif kind == "macro":
            macro = cstr(part[1])
            codes += u8(CODE_MACRO) + u16(len(macro)) + macro
        elif kind == "jumpto":
            # A jump into a secondary window (by number or by name) or
            # into another file: length, type, hash and what the type adds.
            _, target, window, other = part
            kind_bits = 0
            tail = b""
            if isinstance(window, int):
                kind_bits |= JUMP_WINDOW_NUMBER
                tail += u8(window)
            elif window:
                kind_bits |= JUMP_WINDOW_NAME
                tail += cstr(window)
            if other:
                kind_bits |= JUMP_FILE
                tail += cstr(other)
            body = u8(kind_bits) + u32(context_hash(target)) + tail
            codes += u8(CODE_JUMP_EXTERNAL) + u16(len(body)) + body
        elif kind == "picture":
            # A picture of an internal "bm" file by number, aligned with
            # the character, left or right.
            code = {"c": CODE_PICTURE, "l": CODE_PICTURE + 1, "r": CODE_PICTURE + 2}[part[2] if len(part) > 2 else "c"]
            codes += u8(code) + u8(PICTURE_BY_NUMBER) + compressed_signed_long(4) + u16(0) + u16(part[1])
        else:
            raise ValueError("unknown run part %r" % (part,))
    runs.append(bytes(current))
    codes += u8(CODE_PARAGRAPH)
    runs.append(b"")
    codes += u8(CODE_END)
    info = b"\x00\x80\x00\x00" + u16(bits) + extra
    return info + bytes(codes), b"".join(r + b"\0" for r in runs), chars


def paragraph_record(items, hc30=False):
    """A display record of one paragraph (HC30: without the topic length)."""
    codes, text, chars = encode_paragraph(items)
    head = compressed_signed_long(len(text)) + (b"" if hc30 else compressed_ushort(chars))
    record = Record(RECORD_HC30_DISPLAY if hc30 else RECORD_DISPLAY, head + codes, text)
    record.count = chars
    return record


TABLE_RELATIVE = 0
TABLE_END_OF_ROW = -1


def table_record(table):
    """A table row: column count, table type, for type 0 the table width,
    (width, gap) per column, then per cell its column, two words and the
    paragraph; a column of -1 ends the row."""
    kind = table.get("type", TABLE_RELATIVE)
    columns = table["columns"]
    row = u8(len(columns)) + u8(kind)
    if kind == TABLE_RELATIVE:
        row += u16(table.get("width", 0x7FFF))
    for width, gap in columns:
        row += u16(width) + u16(gap)
    text = b""
    chars = 0
    for column, cell in enumerate(table["cells"]):
        codes, cell_text, cell_chars = encode_paragraph(cell)
        row += u16(column) + u16(0) + u8(0) + codes
        text += cell_text
        chars += cell_chars
    row += u16(TABLE_END_OF_ROW)
    head = compressed_signed_long(len(text)) + compressed_ushort(chars)
    record = Record(RECORD_TABLE, head + row, text)
    record.count = chars
    return record


# A record type no compiler writes.
RECORD_UNKNOWN = 0x17


def topic_records(desc):
    records = []
    for number, topic in enumerate(desc["topics"]):
        text = cstr(topic.get("title", ""))
        for macro in topic.get("macros", []):
            text += cstr(macro)
        header = Record(RECORD_TOPIC_HEADER, None, text, topic=number)
        records.append(header)
        for paragraph in topic.get("nonscroll", []):
            records.append(paragraph_record(paragraph, desc["version"] == "HC30"))
            records[-1].nonscroll = True
        for paragraph in topic.get("paragraphs", [[topic.get("title", "") + " text."]]):
            if isinstance(paragraph, dict) and "columns" in paragraph:
                records.append(table_record(paragraph))
            else:
                records.append(paragraph_record(paragraph, desc["version"] == "HC30"))
    if desc.get("hostile") == "record-type":
        records[-1].kind = RECORD_UNKNOWN
    return records


# Stored text parts (and their stated expanded length) planted into the
# first display record of hostile files: 4200 bytes of sixteen NULs each
# (67,200 bytes, past 65,280), and a reference to old phrase 1919.
PLANTED_TEXT = {
    "expansion-overlong": (b"\xFF" * 4200, 16 * 4200),
    "phrase-number-range": (b"ab\x0f\xffcd\0", 64),
}


def topic_geometry(desc):
    """Block size, topic-offset shift and character-position shift."""
    return (2048, 11, 12) if desc["version"] == "HC30" else (TOPIC_BLOCK, 14, 15)


def build_topic_file(desc, records, phrases):
    compressed = desc.get("lz77", False)
    # Phrase compression of the text parts.
    for r in records:
        if phrases is None:
            r.stored = r.text
        elif phrases["kind"] == "old":
            r.stored = encode_old_phrases(r.text, phrases["list"])
        else:
            enc = encode_new_phrases(r.text, phrases["list"])
            r.stored = enc if len(enc) < len(r.text) else r.text
    for r in records:
        if r.kind == RECORD_TOPIC_HEADER:
            r.format_part = b"\0" * 28
    planted = PLANTED_TEXT.get(desc.get("hostile"))
    if planted:
        records[1].stored, records[1].text_length = planted
    sizes = [LINK_HEADER + len(r.format_part) + len(r.stored) for r in records]
    block_size = topic_geometry(desc)[0]
    starts = []
    pos = 0
    for s in sizes:
        starts.append(pos)
        pos += s
    stream_len = pos
    chunk_starts = list(range(0, max(stream_len, 1), block_size - BLOCK_HEADER))
    if compressed:
        chunk_starts = list(range(0, max(stream_len, 1), DECOMPRESSED_LIMIT // 2))
    for _ in range(40):
        stream, layout = fill_topic_stream(desc, records, starts, chunk_starts)
        if not compressed:
            blocks = [stream[c:c + block_size - BLOCK_HEADER] for c in chunk_starts]
            break
        blocks, new_starts = [], []
        at = 0
        while at < len(stream):
            limit = None if desc.get("hostile") == "lz77-overflow" else DECOMPRESSED_LIMIT
            data, used = full_block(stream, at, limit)
            new_starts.append(at)
            blocks.append(data)
            at += used
        if new_starts == chunk_starts:
            break
        chunk_starts = new_starts
    else:
        raise SystemExit("%s: the topic blocks do not settle" % desc["name"])
    out = bytearray()
    for k, data in enumerate(blocks):
        out += layout["block_headers"][k] + data
        if k + 1 < len(blocks):
            out += b"\0" * (TOPIC_BLOCK - BLOCK_HEADER - len(data))
    if desc.get("hostile") == "lz77-overflow":
        # Eight maximal references per flag byte: 17 bytes expand to 144.
        body = (b"\xFF" + b"\x00\xF0" * 8) * 240
        out = bytearray(layout["block_headers"][0] + body[:TOPIC_BLOCK - BLOCK_HEADER])
    return bytes(out), layout


def full_block(stream, at, limit):
    """One compressed topic block that fills its 4084 bytes exactly, so that
    no padding decompresses into the stream: when the decompressed limit
    comes first, the block's tail is stored as literals from the latest
    position that still fills it."""
    room = TOPIC_BLOCK - BLOCK_HEADER
    data, used = lz77_compress(stream, at, out_limit=room, in_limit=limit)
    if len(data) == room or at + used == len(stream):
        return data, used
    low, high = at, at + used
    while low < high:
        middle = (low + high + 1) // 2
        if len(lz77_compress(stream, at, out_limit=room, in_limit=limit, literal_from=middle)[0]) == room:
            low = middle
        else:
            high = middle - 1
    return lz77_compress(stream, at, out_limit=room, in_limit=limit, literal_from=low)


def fill_topic_stream(desc, records, starts, chunk_starts):
    """The decompressed topic stream with every position filled in."""
    import bisect
    _, position_shift, character_shift = topic_geometry(desc)
    hc30 = desc["version"] == "HC30"

    def block_of(p):
        return bisect.bisect_right(chunk_starts, p) - 1

    def topic_pos(p):
        b = block_of(p)
        return (b << position_shift) + (p - chunk_starts[b]) + BLOCK_HEADER

    charpos = []
    for i, r in enumerate(records):
        if i == 0 or block_of(starts[i]) != block_of(starts[i - 1]):
            charpos.append(block_of(starts[i]) << character_shift)
        else:
            charpos.append(charpos[-1] + records[i - 1].count)
    last_topic = len(desc["topics"])
    headers = [i for i, r in enumerate(records) if r.kind == RECORD_TOPIC_HEADER and r.topic < last_topic]
    topic_char = {records[i].topic: charpos[i] for i in headers}
    # HC30 browse links name topics by number.
    browse_key = (lambda t: t + HC30_BROWSE_BASE) if hc30 else (lambda t: topic_char[t])
    browse = {}
    for group in desc.get("browse", []):
        for n, t in enumerate(group):
            prev = browse_key(group[n - 1]) if n else -1
            nxt = browse_key(group[n + 1]) if n + 1 < len(group) else -1
            browse[t] = (prev, nxt)
    def sizes_of(i):
        return LINK_HEADER + len(records[i].format_part) + len(records[i].stored)

    stream = bytearray()
    for i, r in enumerate(records):
        fmt = r.format_part
        if r.kind == RECORD_TOPIC_HEADER and r.topic < last_topic:
            h = headers.index(i)
            end = headers[h + 1] if h + 1 < len(headers) else len(records)
            back, fwd = browse.get(r.topic, (-1, -1))
            next_topic = topic_pos(starts[headers[h + 1]]) if h + 1 < len(headers) else -1
            # The non-scrolling region's records come first.
            fixed = [k for k in range(i + 1, end) if getattr(records[k], "nonscroll", False)]
            moving = [k for k in range(i + 1, end) if not getattr(records[k], "nonscroll", False)]
            nonscroll = topic_pos(starts[fixed[0]]) if fixed else -1
            scroll = topic_pos(starts[moving[0]]) if moving else -1
            size = sum(LINK_HEADER + len(x.format_part) + len(x.stored) for x in records[i:end])
            fmt = u32(size) + u32(back) + u32(fwd) + u32(r.topic) + u32(nonscroll) + u32(scroll) + u32(next_topic)
        prev = topic_pos(starts[i - 1]) if i else -1
        nxt = topic_pos(starts[i + 1]) if i + 1 < len(records) else -1
        if hc30:
            # HC30 links are relative to the record's topic offset; the last
            # points just past the end.
            nxt = (nxt if nxt != -1 else topic_pos(starts[i]) + sizes_of(i)) - topic_pos(starts[i])
        if desc.get("hostile") == "topiclink-loop" and i == len(records) - 1:
            nxt = topic_pos(starts[0])
        if desc.get("hostile") == "topiclink-low-bits" and i == 1:
            nxt = (block_of(starts[i + 1]) << position_shift) + 5
        # Damage the topic writer must report as lost topics: a link past the
        # last block in the middle of the stream, and a link that passes
        # over the topics 5 to 8.
        if desc.get("hostile") == "topiclink-past-end" and i == len(records) // 2:
            nxt = ((len(chunk_starts) + 4) << position_shift) + BLOCK_HEADER
        if desc.get("hostile") == "topiclink-skip" and i + 1 == headers[5]:
            nxt = topic_pos(starts[headers[9]])
        stored = r.stored
        text_length = getattr(r, "text_length", len(r.text))
        size = LINK_HEADER + len(fmt) + len(stored)
        len1 = LINK_HEADER + len(fmt)
        if desc.get("hostile") == "datalen1-small" and i == 1:
            len1 = 9
        stream += u32(size) + u32(text_length) + u32(prev) + u32(nxt) + u32(len1) + u8(r.kind) + fmt + stored
    block_headers = []
    for k, c in enumerate(chunk_starts):
        before = [i for i in range(len(records)) if starts[i] < c]
        inside = [i for i in range(len(records)) if c <= starts[i] < (chunk_starts[k + 1] if k + 1 < len(chunk_starts) else 1 << 62)]
        last_link = topic_pos(starts[before[-1]]) if before else -1
        first_link = topic_pos(starts[inside[0]]) if inside else -1
        hdr_before = [i for i in before if records[i].kind == RECORD_TOPIC_HEADER]
        last_header = topic_pos(starts[hdr_before[-1]]) if hdr_before else -1
        block_headers.append(u32(last_link) + u32(first_link) + u32(last_header))
    # Keywords and the map name topics by character position; HC30 ones by
    # the position of the topic's first display record and of its header.
    first_display = {records[i].topic: topic_pos(starts[i + 1]) for i in headers}
    layout = {
        "keyword_at": first_display if hc30 else topic_char,
        "map_at": {records[i].topic: topic_pos(starts[i]) for i in headers} if hc30 else topic_char,
        "block_headers": block_headers,
        "topic_pos": [topic_pos(s) for s in starts],
        "charpos": charpos,
        "topic_char": topic_char,
        "browse": browse,
        "blocks": len(chunk_starts),
    }
    return bytes(stream), layout


# ---- internal files -----------------------------------------------------

def system_file(desc, compressed):
    minor = MINOR_VERSION[desc["version"]]
    flags = SYSTEM_FLAG_LZ77 if compressed else 0
    out = u16(SYSTEM_MAGIC) + u16(minor) + u16(1) + u32(desc.get("date", 0x3A000000)) + u16(flags)
    if desc["version"] == "HC30":
        # Only the title, after the header.
        return out + cstr(desc.get("title", "")), []
    records = []
    for window in desc.get("windows_first", []):
        records.append((SYSTEM_WINDOW, window_record(window)))
    if "title" in desc:
        records.append((SYSTEM_TITLE, cstr(desc["title"])))
    if "copyright" in desc:
        records.append((SYSTEM_COPYRIGHT, cstr(desc["copyright"])))
    if "contents_offset" in desc:
        records.append((SYSTEM_CONTENTS, u32(desc["contents_offset"])))
    for macro in desc.get("config", []):
        records.append((SYSTEM_MACRO, cstr(macro)))
    if "icon" in desc:
        records.append((SYSTEM_ICON, desc["icon"]))
    for window in desc.get("windows", []):
        records.append((SYSTEM_WINDOW, window_record(window)))
    if "citation" in desc:
        records.append((SYSTEM_CITATION, cstr(desc["citation"])))
    for group in desc.get("groups", []):
        records.append((SYSTEM_GROUPS, cstr(group)))
    for kind, data in records:
        out += u16(kind) + u16(len(data)) + data
    return out, records


def window_record(w):
    flags = 0x02 | 0x04
    geometry = b""
    for bit, key in ((0x08, "x"), (0x10, "y"), (0x20, "width"), (0x40, "height"), (0x80, "maximize")):
        if key in w:
            flags |= bit
        geometry += u16(w.get(key, 0))
    colour = w.get("colour")
    if colour:
        flags |= 0x100
    out = u16(flags) + w.get("type", "").encode().ljust(10, b"\0")[:10] + \
        w["name"].encode().ljust(9, b"\0")[:9] + w.get("caption", "").encode().ljust(51, b"\0")[:51]
    out += geometry + bytes(colour or (0, 0, 0)) + b"\0" + bytes((255, 255, 255)) + b"\0"
    return out


def font_file(fonts, hostile=None):
    faces = fonts["faces"]
    wide = fonts.get("descriptor", 11) == 42
    face_len = 32 if wide else 20
    descriptors = b""
    for d in fonts["list"]:
        fg = bytes(d.get("colour", (0, 0, 0)))
        if wide:
            desc = bytearray(42)
            desc[0] = d["face"]
            desc[6:9] = fg
            desc[9:12] = b"\xff\xff\xff"
            struct.pack_into("<i", desc, 12, -(d["halfpoints"] // 2))
            struct.pack_into("<i", desc, 28, 700 if "bold" in d.get("attrs", ()) else 400)
            struct.pack_into("<i", desc, 32, 1 if "italic" in d.get("attrs", ()) else 0)
            desc[39] = {1: 0x30, 2: 0x10, 3: 0x20, 4: 0x40, 5: 0x50}.get(d.get("family", 0), 0)
            descriptors += bytes(desc)
        else:
            attrs = sum(bit for name, bit in (("bold", 1), ("italic", 2), ("underline", 4)) if name in d.get("attrs", ()))
            descriptors += u8(attrs) + u8(d["halfpoints"]) + u8(d.get("family", 0)) + u16(d["face"]) + fg + b"\xff\xff\xff"
    face_bytes = b"".join(f.encode("latin-1").ljust(face_len, b"\0")[:face_len] for f in faces)
    count = 5000 if hostile == "font-count-large" else len(fonts["list"])
    if hostile == "font-face-index":
        descriptors = descriptors[:3] + u16(len(faces) + 6) + descriptors[5:]
    header = u16(len(faces)) + u16(count) + u16(8) + u16(8 + len(face_bytes))
    return header + face_bytes + descriptors


def phrases_files(desc, compressed):
    phrase_desc = desc.get("phrases")
    if not phrase_desc:
        return {}, None
    words = [w.encode("latin-1") for w in phrase_desc["list"]]
    phrases = {"kind": phrase_desc["kind"], "list": words}
    text = b"".join(words)
    if phrase_desc["kind"] == "old":
        n = len(words)
        offsets = [2 * (n + 1)]
        for w in words:
            offsets.append(offsets[-1] + len(w))
        stored = lz77_compress(text)[0] if compressed or desc["version"] != "HC30" else text
        assert len(stored) < len(text) or desc["version"] == "HC30", "phrase text that LZ77 cannot shorten"
        # HC30 has no size field: the offsets follow the two words.
        size_field = b"" if desc["version"] == "HC30" else u32(len(text))
        body = u16(n) + u16(0x0100) + size_field + b"".join(u16(o) for o in offsets) + stored
        if desc.get("hostile") == "phrase-count-large":
            body = u16(30000) + body[2:]
        table = 4 + len(size_field)
        if desc.get("hostile") == "phrase-offsets-decreasing":
            # Phrase 1 would end before it starts.
            body = body[:table + 2] + u16(offsets[3]) + u16(offsets[1]) + body[table + 6:]
        if desc.get("hostile") == "phrase-offset-past-text":
            body = body[:table + 2 * n] + u16(offsets[n] + 500) + body[table + 2 * n + 2:]
        return {"|Phrases": body}, phrases
    bit_count = phrase_desc.get("bits", 2)
    bits = phrase_index_bits([len(w) for w in words], bit_count)
    index_data = u16(bit_count | 0x10) + u16(0x4A00) + bits
    image = lz77_compress(text)[0] if compressed else text
    count = len(words)
    if desc.get("hostile") == "phrase-count-large":
        count = 0x7FFFFFF0
    stated = len(text) - 20 if desc.get("hostile") == "phrimage-overflow" else len(text)
    index = u32(1) + u32(count) + u32(len(index_data)) + u32(stated) + u32(len(image)) + u32(0) + index_data
    return {"|PhrIndex": index, "|PhrImage": image}, phrases


def keyword_files(desc, layout):
    words = {}
    for number, topic in enumerate(desc["topics"]):
        for word in topic.get("keywords", []):
            words.setdefault(word, []).append(layout["keyword_at"][number])
    ordered = sorted(words, key=lambda w: (w.lower(), w))
    data = b""
    entries = []
    for word in ordered:
        entries.append(cstr(word) + u16(len(words[word])) + u32(len(data)))
        data += b"".join(u32(o) for o in words[word])
    page = desc.get("keyword_page", 2048)
    tree = btree(entries, lambda i: cstr(ordered[i]), page, "z4")
    expected = {w: words[w] for w in ordered}
    return tree, data, expected


def context_file(desc, layout):
    pairs = []
    for number, topic in enumerate(desc["topics"]):
        for name in topic.get("contexts", []):
            pairs.append((signed32(context_hash(name)), layout["topic_char"][number], name))
    pairs.sort()
    entries = [u32(h) + u32(o) for h, o, _ in pairs]
    tree = btree(entries, lambda i: u32(pairs[i][0]), desc.get("context_page", 2048), "L4")
    return tree, pairs


def plant_btree_fault(tree, fault):
    """Points the first leaf page's next-page field at itself (a cycle) or
    past the last page."""
    tree = bytearray(tree)
    page_size = struct.unpack_from("<H", tree, 4)[0]
    total = struct.unpack_from("<H", tree, 34)[0]
    if fault == "btree-cycle":
        struct.pack_into("<H", tree, 38 + 6, 0)
    elif fault == "btree-page-range":
        struct.pack_into("<H", tree, 38 + 6, total + 40)
    assert page_size
    return bytes(tree)


def build(desc):
    """(file bytes, expectation) of one description."""
    compressed = desc.get("lz77", False) and desc["version"] != "HC30"
    files = {}
    system, system_records = system_file(desc, compressed)
    files["|SYSTEM"] = system
    if "fonts" in desc:
        files["|FONT"] = font_file(desc["fonts"], desc.get("hostile"))
    phrase_files, phrases = phrases_files(desc, compressed)
    files.update(phrase_files)
    records = topic_records(desc)
    topic, layout = build_topic_file(desc, records, phrases)
    files["|TOPIC"] = b"" if desc.get("hostile") == "topic-empty" else topic
    ctx_tree, ctx_pairs = context_file(desc, layout)
    if desc["version"] == "HC30":
        # No context names: topics go by number, |TOMAP lists their headers
        # after a 64-byte header that names the contents topic.
        headers = [layout["topic_pos"][i] for i, r in enumerate(records) if r.kind == RECORD_TOPIC_HEADER]
        files["|TOMAP"] = u32(headers[0]) + b"\0" * 60 + b"".join(u32(h) for h in headers)
        ctx_pairs = []
    elif ctx_pairs:
        files["|CONTEXT"] = ctx_tree
    kw_tree, kw_data, kw_expected = keyword_files(desc, layout)
    if kw_expected:
        files["|KWBTREE"] = kw_tree
        files["|KWDATA"] = kw_data
    names = {name: layout["map_at"][n] for n, t in enumerate(desc["topics"]) for name in t.get("contexts", [])}
    if "map" in desc:
        files["|CTXOMAP"] = u16(len(desc["map"])) + b"".join(u32(num) + u32(names[name]) for name, num in desc["map"])
        if desc.get("hostile") == "ctxomap-count-large":
            files["|CTXOMAP"] = u16(0xFFF0) + files["|CTXOMAP"][2:]
    expected_map = [[name, num, names[name]] for name, num in desc.get("map", [])]
    for name, data in desc.get("baggage", {}).items():
        files[name] = data
    for number, pictures in enumerate(desc.get("pictures", [])):
        files["|bm%d" % number] = picture_file(pictures)
    files.update(desc.get("extra_files", {}))
    hostile = desc.get("hostile", "")
    if hostile in ("btree-cycle", "btree-page-range"):
        files["|CONTEXT"] = plant_btree_fault(files["|CONTEXT"], hostile)
    if hostile == "kwdata-offset-large":
        files["|KWBTREE"] = patch_keyword_offset(kw_tree)
    dir_override = None
    if hostile == "dirname-no-nul":
        dir_override = lambda entries: btree([b"A" * 64 + e for e in entries[:1]] + entries[1:],
                                             lambda i: b"", DIRECTORY_PAGE, "z4", directory=True)
    data = assemble(files, dir_override)
    if hostile == "bad-magic":
        data = u32(0x00035F3E) + data[4:]
    expected = expectation(desc, records, layout, system_records, ctx_pairs, kw_expected, phrases, files, expected_map)
    return data, expected


def patch_keyword_offset(tree):
    # The first leaf entry's KWDATA offset, far past the end of |KWDATA.
    tree = bytearray(tree)
    page_size = struct.unpack_from("<H", tree, 4)[0]
    first = 38
    levels = struct.unpack_from("<H", tree, 32)[0]
    root = struct.unpack_from("<h", tree, 26)[0]
    page = root
    for _ in range(levels - 1):
        page = struct.unpack_from("<h", tree, 38 + page * page_size + 4)[0]
    at = 38 + page * page_size + 8
    end = tree.index(b"\0", at)
    struct.pack_into("<I", tree, end + 3, 0x7FFFFF00)
    assert first
    return bytes(tree)


def first_topic_parts(desc):
    """The codes of the first topic's paragraphs (not its tables)."""
    parts = []
    for paragraph in desc["topics"][0].get("nonscroll", []) + desc["topics"][0].get("paragraphs", []):
        if isinstance(paragraph, dict) and "columns" in paragraph:
            continue
        runs = paragraph["runs"] if isinstance(paragraph, dict) else paragraph
        parts += [part for part in runs if not isinstance(part, str)]
    return parts


def first_topic_links(desc):
    """[file (None for this one) or macro, hash, window number] of every
    hotspot of the first topic, as a viewer resolves them: named windows by
    their number among the |SYSTEM windows, -1 for none."""
    windows = [w["name"] for w in desc.get("windows_first", []) + desc.get("windows", [])]
    links = []
    for part in first_topic_parts(desc):
        if part[0] in ("jump", "popup"):
            links.append([None, context_hash(part[1]), -1])
        elif part[0] == "macro":
            links.append([part[1], 0, -1])
        elif part[0] == "jumpto":
            _, target, window, other = part
            number = window if isinstance(window, int) else windows.index(window) if window else -1
            links.append([other, context_hash(target), number])
        elif part[0] == "picture":
            for spot in desc["pictures"][part[1]][0].get("hotspots", []):
                links.append([spot["macro"], 0, -1] if spot.get("macro") else
                             [None, context_hash(spot["context"]), -1])
    return links


def expected_fonts(fonts):
    """Per descriptor [face name cut at ',', half points, family, bold |
    italic | underline, colour]: what a reader takes from each form (the
    new form has no underline and calls unknown families modern, the old
    one calls them none)."""
    if not fonts:
        return []
    wide = fonts.get("descriptor", 11) == 42
    out = []
    for d in fonts["list"]:
        attrs = sum(bit for name, bit in (("bold", 1), ("italic", 2), ("underline", 4))
                    if name in d.get("attrs", ()) and not (wide and name == "underline"))
        family = d.get("family", 0)
        if wide and family not in (2, 3, 4, 5):
            family = 1
        elif family > 5:
            family = 0
        out.append([fonts["faces"][d["face"]].split(",")[0], d["halfpoints"], family, attrs,
                    "%02x%02x%02x" % tuple(d.get("colour", (0, 0, 0)))])
    return out


def expectation(desc, records, layout, system_records, ctx_pairs, kw_expected, phrases, files, expected_map):
    topics = []
    for number, topic in enumerate(desc["topics"]):
        topics.append({
            "number": number,
            "title": topic.get("title", ""),
            "macros": topic.get("macros", []),
            "contexts": topic.get("contexts", []),
            "keywords": topic.get("keywords", []),
            "charpos": layout["topic_char"][number],
            "pos": layout["topic_pos"][[i for i, r in enumerate(records) if r.kind == RECORD_TOPIC_HEADER][number]],
            "browse": list(layout["browse"].get(number, (-1, -1))),
        })
    links = []
    for i, r in enumerate(records):
        links.append({"type": r.kind, "pos": layout["topic_pos"][i], "charpos": layout["charpos"][i],
                      "text": r.text.decode("latin-1"), "count": r.count})
    result = {
        "name": desc["name"],
        "version": desc["version"],
        "minor": MINOR_VERSION[desc["version"]],
        "compressed": bool(desc.get("lz77")),
        "title": desc.get("title"),
        # HC30 files hold only a title.
        "copyright": desc.get("copyright") if desc["version"] != "HC30" else "",
        "citation": desc.get("citation") if desc["version"] != "HC30" else "",
        "system_records": [[k, v.hex()] for k, v in system_records],
        "files": sorted(files),
        "phrases": [p.decode("latin-1") for p in phrases["list"]] if phrases else [],
        "phrase_kind": phrases["kind"] if phrases else None,
        "topic_blocks": layout["blocks"],
        "topics": topics,
        "links": links,
        "contexts": [[name, signed32(context_hash(name)) & 0xFFFFFFFF, off] for _, off, name in ctx_pairs],
        "keywords": kw_expected,
        "map": expected_map,
        "fonts": expected_fonts(desc.get("fonts")),
        "first_links": first_topic_links(desc),
        "embedded": [[picture_expectation(p) for p in part[1]] for part in first_topic_parts(desc)
                     if part[0] == "embedded"],
        "font_descriptor": desc.get("fonts", {}).get("descriptor", 11),
        "windows": [[w["name"], w.get("caption", "")] for w in desc.get("windows_first", []) + desc.get("windows", [])]
        if desc["version"] != "HC30" else [],
        "baggage": {n: d.hex() for n, d in desc.get("baggage", {}).items()},
        "pictures": [[picture_expectation(p) for p in pictures] for pictures in desc.get("pictures", [])],
    }
    if "hostile" in desc:
        result["hostile"] = desc["hostile"]
        result["expect"] = desc["expect"]
    return result


# ---- descriptions ---------------------------------------------------------

FONTS = {"faces": ["Arial", "Times New Roman", "Courier New,Fixed"],
         "list": [{"face": 0, "halfpoints": 20, "family": 3},
                  {"face": 1, "halfpoints": 24, "family": 2, "attrs": ("bold",)},
                  {"face": 2, "halfpoints": 20, "family": 1, "attrs": ("italic",), "colour": (255, 255, 255)}]}

# Repeated words make the phrase text shorter when LZ77-compressed, as the
# reader's rule for compressed phrase text in files with raw topics needs.
PHRASE_WORDS = ["the ", "topic", "help", "Sample", "text", "keyword", "and ", "window",
                "the topic ", "the help ", "help topic", "Sample text", "the help window", "keyword and "]


def sample_topics(count=4, long_text=0):
    topics = []
    for n in range(count):
        body = "Sample text of the topic number %d and the help window." % n
        if long_text:
            # A run of one character gives LZ77 references that overlap
            # their own output.
            body += " " + ("Filler text for topic %d. " % n) * long_text + "=" * 40
        topic = {
            "title": "Sample help topic %d" % n,
            "contexts": ["IDH_TOPIC%d" % n] + (["second_name.%d" % n] if n % 2 else []),
            "keywords": ["keyword %d" % (n % 3), "shared keyword"] + (["topic %d keyword" % n] if count > 4 else []),
            "paragraphs": [
                [body],
                {"format": {"align": "center", "above": 6, "left": 72, "tabs": [720, 1440]},
                 "runs": ["Bold", ("font", 1), " and plain", ("font", 0), ("line",), "after", ("tab",), "tab"]},
                ["See ", ("jump", "IDH_TOPIC%d" % ((n + 1) % count)), "the next topic", ("end",), "."],
            ],
        }
        if n == 0:
            topic["macros"] = ["BrowseButtons()"]
        topics.append(topic)
    return topics


def picture_topic():
    return {
        "title": "Sample picture topic",
        "contexts": ["IDH_PICTURES"],
        "keywords": ["picture"],
        "paragraphs": [["Pictures: ", ("picture", 0), " and ", ("picture", 1, "c")],
                       [("picture", 2), " then ", ("picture", 3), " and ", ("picture", 4)]],
    }


def links_topic():
    return {
        "title": "Sample links topic",
        "contexts": ["IDH_LINKS"],
        "keywords": ["links"],
        "nonscroll": [["Non-scrolling ", ("font", 1), "heading"]],
        "paragraphs": [
            {"format": {"border": (0x03, 15), "below": 12, "lines": 240, "right": 36, "first": -18, "keep": True,
                        "tabs": [(720, 1), (1440, 2), 2160]},
             "runs": ["Jump ", ("jumpto", "IDH_TOPIC1", 0, None), "into window 0", ("end",),
                      ", ", ("jumpto", "IDH_FAR", None, "far.hlp"), "into a file", ("end",), "."]},
            ["Other file ", ("jumpto", "IDH_ELSEWHERE", "second", "other.hlp"), "elsewhere", ("end",),
             ", macro ", ("macro", 'JumpId("", "IDH_TOPIC1")'), "runs", ("end",),
             ", popup ", ("popup", "IDH_TOPIC0"), "pops", ("end",), "."],
        ],
    }


def odd_topics():
    return [
        {"title": "Topic {one} \\ C:\\DIR\\", "contexts": ["IDH_ODD"], "keywords": ["brace{word}", "back\\slash", "caf\xe9"],
         "macros": ['ExecFile("C:\\WINDOWS\\NOTEPAD.EXE")'],
         "paragraphs": [["Text with {braces}, a \\backslash and caf\xe9 \x80."]]},
        {"title": "Second\ttopic; tab", "contexts": ["IDH_SECOND"], "keywords": ["comma, keyword"],
         "paragraphs": [["Plain text."]]},
        # Hotspot targets with braces and backslashes, text with line ends.
        {"title": "Odd hotspots", "contexts": ["IDH_HOTSPOTS"], "keywords": ["hotspots"],
         "paragraphs": [["Jump ", ("jumpto", "IDH_ODD", "w{1}\\", "C:\\help\\{a}.hlp"), "there", ("end",),
                         ", run ", ("macro", 'ExecFile("C:\\A\\{B}.EXE")'), "this", ("end",), "."],
                        ["Line\r\nends and a }brace{."]]},
    ]


EMBEDDED_PICTURE = {"bits": 8, "width": 12, "height": 12, "colour": (64, 0, 192), "packing": PACK_LZ77,
                    "colours_used": 2}


def more_pictures_topic():
    return {
        "title": "Sample metafile topic",
        "contexts": ["IDH_MORE_PICTURES"],
        "keywords": ["metafile"],
        "paragraphs": [["Metafile: ", ("picture", 0), " two sizes: ", ("picture", 1, "l")],
                       ["Hotspots: ", ("picture", 2, "r")],
                       ["In the topic: ", ("embedded", [EMBEDDED_PICTURE]), " done."]],
    }


def packings_topic():
    return {
        "title": "Sample packings topic",
        "contexts": ["IDH_PACKINGS"],
        "keywords": ["packing"],
        "paragraphs": [["Metafiles: ", ("picture", 0), " and ", ("picture", 1)],
                       ["Three sizes: ", ("picture", 2), " hotspot: ", ("picture", 3, "l")],
                       ["Palette: ", ("picture", 4)]],
    }


def table_topic():
    """A topic of three table rows: relative widths, absolute ones, and
    the third kind of absolute widths."""
    def row(kind, texts):
        return {"type": kind, "width": 0x7FFF if kind == TABLE_RELATIVE else None,
                "columns": [(3000, 200)] + [(2500, 200)] * (len(texts) - 1),
                "cells": [[text] for text in texts]}
    return {
        "title": "Sample table topic",
        "contexts": ["IDH_TABLES"],
        "keywords": ["table"],
        "paragraphs": [["Before the table."], row(0, ["Cell one", "Cell two"]),
                       row(1, ["Fixed", "widths", "three"]), row(3, ["Type", "three"]), ["After the table."]],
    }


def base_description(name, version, **extra):
    desc = {
        "name": name,
        "version": version,
        "title": "Fixture %s" % name,
        "copyright": "Copyright test authors",
        "citation": "Cited from %s" % name,
        "config": ["BrowseButtons()"],
        "windows": [{"name": "second", "caption": "Second window", "x": 10, "y": 20, "width": 300, "height": 200}],
        "fonts": FONTS,
        "topics": sample_topics(),
        "browse": [[0, 1, 2]],
        "map": [("IDH_TOPIC0", 100), ("IDH_TOPIC2", 102)],
        "baggage": {"extra.dat": b"baggage bytes\r\n"},
    }
    desc.update(extra)
    return desc


FIXTURES = [
    base_description("hc31-raw", "HC31"),
    base_description("hc31-lz77", "HC31", lz77=True),
    base_description("hc31-phrases", "HC31", phrases={"kind": "old", "list": PHRASE_WORDS}),
    base_description("hc31-phrases-lz77", "HC31", lz77=True, phrases={"kind": "old", "list": PHRASE_WORDS}),
    base_description("hcrtf-raw", "HCRTF", fonts=dict(FONTS, descriptor=42)),
    base_description("hcrtf-phrindex-lz77", "HCRTF", lz77=True, fonts=dict(FONTS, descriptor=42),
                     phrases={"kind": "index", "list": PHRASE_WORDS, "bits": 2}),
    base_description("hcrtf-phrindex-raw", "HCRTF", phrases={"kind": "index", "list": PHRASE_WORDS, "bits": 1}),
    # The viewer shows the first topic at once: the table comes first.
    base_description("hc31-tables", "HC31", topics=[table_topic()] + sample_topics(3), browse=[[1, 2, 3]]),
    base_description("mvb-raw", "MVB"),
    base_description("hc30-raw", "HC30"),
    # Jumps into windows and other files, a macro hotspot and popups, with
    # paragraph borders, spacing, indents and kinds of tab stops.
    base_description("hc31-links", "HC31", topics=[links_topic()] + sample_topics(2), browse=[],
                     map=[("IDH_TOPIC0", 100)]),
    # A window record before the title, the contents topic, icon data,
    # several macros, a coloured window and groups.
    base_description("hc31-system", "HC31", contents_offset=0, icon=bytes(range(64)),
                     config=["BrowseButtons()", 'CreateButton("btn_up", "&Up", "Contents()")'],
                     windows_first=[{"name": "first", "caption": "Before the title", "x": 1, "width": 500}],
                     windows=[{"name": "second", "caption": "Coloured", "colour": (0, 0, 128), "maximize": 1}],
                     groups=["Group.  one two", "Plain group"]),
    # Texts with braces, backslashes, semicolons, line ends and 8-bit bytes
    # wherever a help file holds text.
    base_description("hc31-odd-strings", "HC31", title="Odd {strings} in C:\\HELP\\",
                     copyright="Copyright\r\nline two", citation="Cit\xe9 \x80 {x} \\ ;",
                     fonts={"faces": ["Face;One", "Gr\xe9ve", "Back\\slash{}"],
                            "list": [{"face": 0, "halfpoints": 20, "family": 3},
                                     {"face": 1, "halfpoints": 24, "family": 6},
                                     {"face": 2, "halfpoints": 20, "family": 1}]},
                     topics=odd_topics(), browse=[[0, 1]], map=[("IDH_ODD", 5)]),
    # One topic block: Wine's viewer reads HC30 links that cross a 2 KB
    # block neither as offsets nor as stream distances.
    base_description("hc30-phrases", "HC30", phrases={"kind": "old", "list": PHRASE_WORDS},
                     topics=sample_topics(5), browse=[list(range(5))], keyword_page=128),
    # Bitmaps of 1, 4, 8 and 24 bits, each packing, colours used 0 and not,
    # shown in the first topic.
    base_description("hc31-pictures", "HC31", topics=[picture_topic()] + sample_topics(2), browse=[],
                     map=[("IDH_TOPIC0", 100)], pictures=[
                         [{"bits": 24, "width": 24, "height": 16, "colour": (255, 0, 255), "packing": PACK_NONE}],
                         [{"bits": 8, "width": 20, "height": 12, "colour": (0, 255, 255), "packing": PACK_RUN_LENGTH,
                           "colours_used": 2}],
                         [{"bits": 4, "width": 18, "height": 10, "colour": (255, 255, 0), "packing": PACK_LZ77}],
                         [{"bits": 1, "width": 33, "height": 9, "colour": (0, 0, 255), "packing": PACK_BOTH,
                           "colours_used": 2}],
                         [{"bits": 8, "width": 16, "height": 16, "colour": (0, 128, 0), "packing": PACK_BOTH}],
                     ]),
    # A metafile, a bitmap of two resolutions and one with hotspots.
    base_description("hc31-pictures-more", "HC31", topics=[more_pictures_topic()] + sample_topics(2), browse=[],
                     map=[("IDH_TOPIC0", 100)], pictures=[
                         [{"kind": "metafile", "width": 1200, "height": 800, "colour": (128, 0, 128),
                           "packing": PACK_LZ77}],
                         [{"bits": 24, "width": 20, "height": 10, "colour": (0, 128, 128), "dpi": 96},
                          {"bits": 24, "width": 40, "height": 20, "colour": (0, 128, 128), "dpi": 192}],
                         [{"bits": 4, "width": 30, "height": 20, "colour": (128, 128, 0), "packing": PACK_RUN_LENGTH,
                           "hotspots": [{"name": "left", "context": "IDH_TOPIC1", "rect": (0, 0, 15, 20)},
                                        {"name": "right", "macro": "About()", "rect": (15, 0, 15, 20)},
                                        {"name": "pop", "context": "IDH_TOPIC0", "popup": True,
                                         "rect": (0, 10, 30, 10)}]}],
                     ]),
    # Metafiles stored raw and run-length packed, a bitmap of three
    # resolutions, an 8-bit bitmap of three colours with a jump hotspot and
    # a 4-bit one of 16 entries (colours used 0) packed LZ77 then run-length.
    base_description("hc31-pictures-packings", "HC31", topics=[packings_topic()] + sample_topics(2), browse=[],
                     map=[("IDH_TOPIC0", 100)], pictures=[
                         [{"kind": "metafile", "width": 600, "height": 400, "colour": (200, 30, 30),
                           "packing": PACK_NONE}],
                         [{"kind": "metafile", "width": 800, "height": 600, "colour": (30, 200, 30),
                           "packing": PACK_RUN_LENGTH}],
                         [{"bits": 24, "width": 14, "height": 8, "colour": (30, 30, 200), "dpi": 96},
                          {"bits": 24, "width": 18, "height": 10, "colour": (30, 30, 200), "dpi": 120},
                          {"bits": 24, "width": 28, "height": 16, "colour": (30, 30, 200), "dpi": 192}],
                         [{"bits": 8, "width": 22, "height": 14, "colour": (200, 200, 30), "packing": PACK_LZ77,
                           "colours_used": 3,
                           "hotspots": [{"name": "whole", "context": "IDH_TOPIC1", "rect": (0, 0, 22, 14)}]}],
                         [{"bits": 4, "width": 26, "height": 6, "colour": (30, 200, 200), "packing": PACK_BOTH}],
                     ]),
    # Topics that cross raw and compressed blocks, B-trees of several
    # leaf pages under an index level.
    # The directory of many baggage files needs two leaf pages and an index
    # page, which Wine's viewer searches for every internal file.
    base_description("hc31-many-raw", "HC31", topics=sample_topics(40, long_text=8),
                     browse=[list(range(0, 40, 2)), list(range(1, 40, 2))], context_page=128, keyword_page=128,
                     baggage={"baggage file number %02d.dat" % n: b"%d" % n for n in range(70)}),
    base_description("hc31-many-lz77", "HC31", lz77=True, topics=sample_topics(60, long_text=12),
                     browse=[list(range(60))], context_page=64, keyword_page=96),
    # More topics than one RTF file takes when the output is split.
    base_description("hc31-split", "HC31", lz77=True, topics=sample_topics(200),
                     browse=[list(range(0, 200, 3)), list(range(1, 200, 3))], context_page=512, keyword_page=512),
]


def hostile(name, fault, expect, version="HC31", **extra):
    desc = base_description(name, version, hostile=fault, expect=expect, **extra)
    return desc


HOSTILE = [
    hostile("hostile-bad-magic", "bad-magic", {"fatal": "magic"}),
    hostile("hostile-dirname-no-nul", "dirname-no-nul", {"fatal": "format"}),
    hostile("hostile-lz77-overflow", "lz77-overflow", {"fatal": "format"}, lz77=True),
    hostile("hostile-btree-cycle", "btree-cycle", {"fatal": "format"}, context_page=64,
            topics=sample_topics(12)),
    hostile("hostile-btree-page-range", "btree-page-range", {"fatal": "format"}, context_page=64,
            topics=sample_topics(12)),
    hostile("hostile-topiclink-loop", "topiclink-loop", {"fatal": "format"}),
    hostile("hostile-topiclink-low-bits", "topiclink-low-bits", {"fatal": "format"}),
    hostile("hostile-datalen1-small", "datalen1-small", {"fatal": "format"}),
    hostile("hostile-phrase-count-large", "phrase-count-large", {"fatal": "format"},
            phrases={"kind": "old", "list": PHRASE_WORDS}),
    hostile("hostile-phrindex-count-large", "phrase-count-large", {"fatal": "format"}, version="HCRTF",
            phrases={"kind": "index", "list": PHRASE_WORDS}),
    hostile("hostile-expansion-overlong", "expansion-overlong", {"warning": "cut"}, version="HCRTF",
            phrases={"kind": "index", "list": PHRASE_WORDS}),
    hostile("hostile-phrimage-overflow", "phrimage-overflow", {"fatal": "format"}, version="HCRTF", lz77=True,
            phrases={"kind": "index", "list": PHRASE_WORDS}),
    # Names that would leave the output directory or name a device; the
    # reader lists them as they are, the writers map them.
    hostile("hostile-names", "names", {"names": "listed"},
            baggage={"..\\..\\x": b"up", "C:\\x": b"drive", "\\x": b"root", "CON": b"device",
                     "a/b": b"slash"},
            extra_files={"|bm..\\x": b"lp\0\0", "|bmC:\\x": b"xx\0\0",
                         "|bm2\\..\\..\\y": picture_file([{"bits": 1, "width": 8, "height": 2, "colour": (0, 0, 0)}]),
                         "|bmCON": picture_file([{"kind": "metafile", "width": 100, "height": 100,
                                                  "colour": (0, 0, 0)}])}),
    hostile("hostile-font-count-large", "font-count-large", {"fatal": "format"}),
    hostile("hostile-font-face-index", "font-face-index", {"fatal": "format"}),
    hostile("hostile-phrase-offsets-decreasing", "phrase-offsets-decreasing", {"fatal": "format"},
            phrases={"kind": "old", "list": PHRASE_WORDS}),
    hostile("hostile-phrase-offset-past-text", "phrase-offset-past-text", {"fatal": "format"},
            phrases={"kind": "old", "list": PHRASE_WORDS}),
    hostile("hostile-phrase-number-range", "phrase-number-range", {"fatal": "format"},
            phrases={"kind": "old", "list": PHRASE_WORDS}),
    hostile("hostile-ctxomap-count-large", "ctxomap-count-large", {"fatal": "format"}),
    hostile("hostile-kwdata-offset-large", "kwdata-offset-large", {"fatal": "format"}),
    # A topic without a context name and a record of an unknown type: the
    # topic writer warns (strings 19 and 20 with the topic number and the
    # type) and goes on.
    hostile("hostile-topic-warnings", "record-type", {"writer_warnings": [[19, 1], [20, RECORD_UNKNOWN]]},
            topics=[dict(t, contexts=[]) if n == 1 else t for n, t in enumerate(sample_topics(3))],
            map=[("IDH_TOPIC0", 100)]),
]


def write(outdir, desc):
    data, expected = build(desc)
    with open(os.path.join(outdir, desc["name"] + ".hlp"), "wb") as f:
        f.write(data)
    with open(os.path.join(outdir, desc["name"] + ".json"), "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")


def exercises(desc):
    """The manifest's description of one fixture."""
    parts = [desc["version"], "LZ77 topic blocks" if desc.get("lz77") else "raw topic blocks",
             {"old": "|Phrases", "index": "|PhrIndex and |PhrImage"}.get(desc.get("phrases", {}).get("kind"), "no phrases"),
             "%d-byte font descriptors" % desc.get("fonts", {}).get("descriptor", 11),
             "%d topics" % len(desc["topics"])]
    if desc.get("context_page", 2048) < 2048:
        parts.append("B-trees of several pages")
    if "hostile" in desc:
        parts.insert(0, "HOSTILE %s (expect %s)" % (desc["hostile"], ", ".join("%s %s" % kv for kv in desc["expect"].items())))
    return "; ".join(parts)


def manifest_rows():
    for desc in FIXTURES + HOSTILE:
        for ext in (".hlp", ".json"):
            what = exercises(desc) if ext == ".hlp" else "what a reader must find in %s.hlp" % desc["name"]
            yield "\t".join(["corvex/" + desc["name"] + ext, "WinHelp" if ext == ".hlp" else "JSON", what, "-",
                             "written by tools/hlpgen/hlpgen.py", "Velwin project licence (own work)"])


def main(argv):
    if argv[1:] == ["--manifest"]:
        print("\n".join(manifest_rows()))
        return 0
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    wanted = set(argv[2:])
    for desc in FIXTURES + HOSTILE:
        if not wanted or desc["name"] in wanted:
            write(outdir, desc)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
