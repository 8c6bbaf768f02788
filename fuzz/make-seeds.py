#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into fuzz/corpus/<fuzzer>/ and lists every
seed with its source and licence in fuzz/corpus/MANIFEST.tsv.

Seeds come from the shared archive fixtures (members cut out of their ZIP
files, or small ZIP files whole), from streams made here with Python's zlib
and zipfile, and from small deflate streams written bit by bit like the
hand-made streams of tests/codec/inflate_test.cpp. Each seed starts with the
header bytes its fuzzer reads (claimed size, flags, factor), so a seed is a
valid run of the fuzzer, not only of the decoder.

    python3 fuzz/make-seeds.py [FIXTURES-DIR]

FIXTURES-DIR defaults to VEL_FIXTURES, else the repository's tests/fixtures. The
output is the same on every run with the same zlib. To seed a new fuzzer, add
a function that returns its seeds and a line to SEEDERS.
"""

import base64
import io
import os
import random
import struct
import sys
import tarfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The data archive's layout as the companion checks write it.
sys.path.insert(0, os.path.join(ROOT, "tests", "companions"))
import records as companion_records  # noqa: E402
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
FIXTURES = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("VEL_FIXTURES", os.path.join(ROOT, "tests", "fixtures"))
SEED_LIMIT = 4096

MADE_HERE = ("made by fuzz/make-seeds.py", "no third-party content")
# The sample text beside the legacy-method fixtures.
FIRST_TXT = ("zip-legacy/first.txt of the fixture pack (zip-rs/zip2 tests/data/folder/first.txt @ 00529ef8f7e8)",
             "MIT")


def fixture_licence(relative):
    """The licence column of the fixture pack's manifest for one fixture."""
    with open(os.path.join(FIXTURES, "MANIFEST.tsv"), encoding="utf-8") as manifest:
        for line in manifest:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == relative:
                return fields[4], fields[5]
    raise SystemExit("make-seeds: %s is not in the fixtures' manifest" % relative)


def fixture_bytes(relative):
    with open(os.path.join(FIXTURES, relative), "rb") as handle:
        return handle.read()


def member_data(relative, name):
    """The packed bytes of one member of a fixture ZIP, and its header."""
    data = fixture_bytes(relative)
    info = zipfile.ZipFile(io.BytesIO(data)).getinfo(name)
    offset = info.header_offset
    name_length, extra_length = struct.unpack_from("<HH", data, offset + 26)
    start = offset + 30 + name_length + extra_length
    return data[start:start + info.compress_size], info


def le24(value):
    return struct.pack("<I", value)[:3]


def from_fixture(relative, what):
    source, licence = fixture_licence(relative)
    return ("%s of fixture %s (%s)" % (what, relative, source), licence)


class BitWriter:
    """Deflate's bit order: values least significant bit first, Huffman
    codes most significant bit first."""

    def __init__(self):
        self.bytes = bytearray()
        self.count = 0

    def bit(self, bit):
        if self.count % 8 == 0:
            self.bytes.append(0)
        self.bytes[-1] |= bit << (self.count % 8)
        self.count += 1

    def bits(self, value, n):
        for i in range(n):
            self.bit((value >> i) & 1)

    def code(self, code, length):
        for i in range(length - 1, -1, -1):
            self.bit((code >> i) & 1)

    def align(self):
        while self.count % 8:
            self.bit(0)


def canonical(lengths):
    counts = [0] * 17
    for length in lengths:
        counts[length] += 1
    counts[0] = 0
    following = [0] * 17
    for bits in range(1, 17):
        following[bits] = (following[bits - 1] + counts[bits - 1]) << 1
    codes = []
    for length in lengths:
        codes.append(following[length] if length else 0)
        if length:
            following[length] += 1
    return codes


FIXED_LITERALS = [8] * 144 + [9] * 112 + [7] * 24 + [8] * 8
LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
               131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]


class Codes:
    def __init__(self, literal_lengths, distance_lengths):
        self.literal_lengths = literal_lengths
        self.distance_lengths = distance_lengths
        self.literal_codes = canonical(literal_lengths)
        self.distance_codes = canonical(distance_lengths)

    def symbol(self, w, symbol):
        w.code(self.literal_codes[symbol], self.literal_lengths[symbol])

    def literals(self, w, text):
        for byte in text:
            self.symbol(w, byte)

    def match(self, w, length, distance):
        code = 28
        while LENGTH_BASE[code] > length:
            code -= 1
        self.symbol(w, 257 + code)
        w.bits(length - LENGTH_BASE[code], LENGTH_EXTRA[code])
        base = 1
        for dcode in range(30):
            extra = 0 if dcode < 4 else dcode // 2 - 1
            if distance < base + (1 << extra):
                w.code(self.distance_codes[dcode], self.distance_lengths[dcode])
                w.bits(distance - base, extra)
                return
            base += 1 << extra

    def end(self, w):
        self.symbol(w, 256)


FIXED = Codes(FIXED_LITERALS, [5] * 32)


def stored_block(w, last, payload, complement=None):
    w.bits(1 if last else 0, 1)
    w.bits(0, 2)
    w.align()
    w.bits(len(payload), 16)
    w.bits(complement if complement is not None else len(payload) ^ 0xFFFF, 16)
    for byte in payload:
        w.bits(byte, 8)


def dynamic_header(w, last, codes, length_codes):
    """A dynamic block header whose code lengths are sent with the given
    code-length code (19 lengths in deflate's order); runs of equal lengths
    use symbols 16, 17 and 18 so the repeat paths are seeded too."""
    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
    w.bits(1 if last else 0, 1)
    w.bits(2, 2)
    w.bits(len(codes.literal_lengths) - 257, 5)
    w.bits(len(codes.distance_lengths) - 1, 5)
    w.bits(19 - 4, 4)
    for symbol in order:
        w.bits(length_codes[symbol], 3)
    cl_codes = canonical(length_codes)
    lengths = codes.literal_lengths + codes.distance_lengths
    i = 0
    while i < len(lengths):
        run = 1
        while i + run < len(lengths) and lengths[i + run] == lengths[i] and run < 138:
            run += 1
        value = lengths[i]
        if value == 0 and run >= 11:
            w.code(cl_codes[18], length_codes[18])
            w.bits(run - 11, 7)
        elif value == 0 and run >= 3:
            run = min(run, 10)
            w.code(cl_codes[17], length_codes[17])
            w.bits(run - 3, 3)
        elif i > 0 and value == lengths[i - 1] and run >= 3:
            run = min(run, 6)
            w.code(cl_codes[16], length_codes[16])
            w.bits(run - 3, 2)
        else:
            run = 1
            w.code(cl_codes[value], length_codes[value])
        i += run


def hand_made_streams():
    """(name, claimed size, packed stream) like the inflate tests' cases."""
    streams = []
    w = BitWriter()
    stored_block(w, True, b"hello")
    streams.append(("stored", 5, w.bytes))
    w = BitWriter()
    stored_block(w, True, b"hello", 5 ^ 0xFFFF ^ 0x100)
    streams.append(("stored-bad-complement", 5, w.bytes))
    w = BitWriter()
    stored_block(w, False, b"abcd")
    w.bits(1, 1)
    w.bits(1, 2)
    FIXED.match(w, 6, 4)
    FIXED.end(w)
    streams.append(("fixed-match-into-stored", 10, w.bytes))
    w = BitWriter()
    w.bits(1, 1)
    w.bits(1, 2)
    FIXED.literals(w, b"a")
    FIXED.match(w, 258, 1)
    FIXED.literals(w, b"xyz")
    FIXED.match(w, 5, 3)
    FIXED.end(w)
    streams.append(("fixed-longest-match", 1 + 258 + 3 + 5, w.bytes))
    # A dynamic block with a literal code of all lengths 1-15 (a long tail)
    # and runs that need every repeat symbol.
    literal = [0] * 286
    for i, ch in enumerate(b"abcdefghijklmn"):
        literal[ch] = i + 1
    literal[ord("o")] = 15
    literal[256] = 15
    literal[257] = 0
    distance = [0] * 30
    distance[0] = 1
    distance[1] = 1
    codes = Codes(literal, distance)
    w = BitWriter()
    # Thirteen code-length symbols of 4 bits and six of 5: a complete code.
    dynamic_header(w, True, codes, [4] * 12 + [5, 5, 5, 4, 5, 5, 5])
    codes.literals(w, b"abcabcmno")
    codes.end(w)
    streams.append(("dynamic-long-codes", 9, w.bytes))
    # A distance further back than anything written.
    w = BitWriter()
    w.bits(1, 1)
    w.bits(1, 2)
    FIXED.literals(w, b"ab")
    FIXED.match(w, 4, 3)
    FIXED.end(w)
    streams.append(("fixed-distance-too-far", 6, w.bytes))
    # The block type no encoder may write.
    w = BitWriter()
    w.bits(1, 1)
    w.bits(3, 2)
    w.bits(0, 16)
    streams.append(("reserved-block-type", 1, w.bytes))
    return streams


def sample_text():
    return fixture_bytes("zip-legacy/first.txt")


def inflate_seeds():
    seeds = []
    for name, size, stream in hand_made_streams():
        seeds.append(("hand-" + name, le24(size) + bytes(stream), MADE_HERE))
    text = sample_text()
    noise = random.Random(1951).randbytes(600)
    for name, level, strategy, payload in [("text-level1", 1, zlib.Z_DEFAULT_STRATEGY, text),
                                           ("text-level9", 9, zlib.Z_DEFAULT_STRATEGY, text * 3),
                                           ("text-fixed", 6, zlib.Z_FIXED, text),
                                           ("text-huffman-only", 6, zlib.Z_HUFFMAN_ONLY, text),
                                           ("runs-rle", 6, zlib.Z_RLE, b"\0" * 3000 + b"ab" * 700),
                                           ("noise-stored", 0, zlib.Z_DEFAULT_STRATEGY, noise)]:
        packer = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
        stream = packer.compress(payload) + packer.flush()
        source = MADE_HERE if payload is noise else ("Python zlib, raw deflate of " + FIRST_TXT[0], FIRST_TXT[1])
        seeds.append(("zlib-" + name, le24(len(payload)) + stream, source))
    stream, info = member_data("zip/test_basic.zip", "test_basic/CAPS")
    seeds.append(("member-test-basic-caps", le24(info.file_size) + stream,
                  from_fixture("zip/test_basic.zip", "deflated member test_basic/CAPS")))
    return seeds


def round_trip_seeds(noise_seed):
    """Inputs of the encode-then-decode fuzzers: byte 0 the chunk size the
    encoder reads, byte 1 the repeat count, then the body."""
    text = sample_text()
    from_text = ("part of " + FIRST_TXT[0], FIRST_TXT[1])
    rng = random.Random(noise_seed)
    return [
        ("text-whole", bytes([0, 0]) + text[:1500], from_text),
        ("text-chunks-7-repeated", bytes([7, 40]) + text[:900], from_text),
        ("zeros-repeated", bytes([0, 255]) + bytes(1200), MADE_HERE),
        ("noise-chunks-1", bytes([1, 3]) + rng.randbytes(1000), MADE_HERE),
        ("short-period-repeated", bytes([255, 200]) + b"abcabcabd" * 20, MADE_HERE),
        ("empty-body", bytes([0, 0]), MADE_HERE),
    ]


def deflate_seeds():
    return round_trip_seeds(1952)


def huffman_seeds():
    """Header: table bits, flags (1 incomplete allowed, 2 most significant bit
    first, 4 inverted), pool start (12 bits); then one length per symbol."""
    def seed(bits, flags, start, lengths):
        return bytes([bits, flags, start & 0xFF, start >> 8]) + bytes(lengths)

    literal_code_lengths = [4] * 16 + [0] + [4, 4]
    implode_like = [2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 10, 10,
                    11, 11, 12, 12, 13, 13, 13, 13]
    return [
        ("fixed-literal-lengths", seed(9, 0, 0, FIXED_LITERALS), MADE_HERE),
        ("fixed-distances", seed(5, 0, 0, [5] * 30), MADE_HERE),
        ("code-length-code", seed(7, 0, 0, literal_code_lengths), MADE_HERE),
        ("long-tail-subtables", seed(6, 0, 100, list(range(1, 16)) + [15]), MADE_HERE),
        ("single-code-incomplete", seed(7, 1, 0, [0, 1] + [0] * 20), MADE_HERE),
        ("implode-style-msb-inverted", seed(8, 6, 0, implode_like), MADE_HERE),
        ("over-subscribed", seed(9, 0, 0, [1, 1, 1, 2]), MADE_HERE),
        ("length-17-refused", seed(9, 0, 0, [17, 1, 2, 2]), MADE_HERE),
    ]


def legacy_seeds(relative, name, header, variants=()):
    stream, info = member_data(relative, name)
    source = from_fixture(relative, "member %s" % name)
    seeds = [(os.path.basename(relative)[:-4], header(info) + stream, source)]
    for label, make in variants:
        seeds.append((os.path.basename(relative)[:-4] + "-" + label, make(info) + stream, source))
    return seeds


def explode_seeds():
    flags = lambda f: lambda info: bytes([f]) + le24(info.file_size)  # noqa: E731
    seeds = legacy_seeds("zip-legacy/implode.zip", "first.txt", lambda info: bytes([info.flag_bits & 0xFF])
                         + le24(info.file_size),
                         [("4k-window", flags(4)), ("two-trees", flags(2)), ("4k-two-trees", flags(0))])
    return seeds


def unshrink_seeds():
    seeds = legacy_seeds("zip-legacy/shrink.zip", "FIRST.TXT", lambda info: le24(info.file_size))
    stream, info = member_data("zip-legacy/shrink.zip", "FIRST.TXT")
    seeds.append(("shrink-cut", le24(info.file_size) + stream[:300],
                  from_fixture("zip-legacy/shrink.zip", "first 300 bytes of member FIRST.TXT")))
    return seeds


def unreduce_seeds():
    factor = lambda f: lambda info: bytes([f]) + le24(info.file_size)  # noqa: E731
    seeds = legacy_seeds("zip-legacy/reduce.zip", "first.txt",
                         lambda info: bytes([info.compress_type - 1]) + le24(info.file_size),
                         [("factor-1", factor(1)), ("factor-2", factor(2)), ("factor-3", factor(3))])
    seeds += legacy_seeds("zip-legacy/reduce_zero_reduced.zip", "a",
                          lambda info: bytes([info.compress_type - 1]) + le24(info.file_size))
    return seeds


def lha_member(relative):
    """The method, unpacked size and packed bytes of the first member of an
    LHA fixture (header levels 0-2, nothing in front)."""
    data = fixture_bytes(relative)
    level = data[20]
    method = data[2:7]
    packed_size, size = struct.unpack_from("<II", data, 7)
    if level == 2:
        start = struct.unpack_from("<H", data, 0)[0]
    else:
        start = data[0] + 2
        if level == 1:
            # The extended headers come first and count in the packed size.
            next_size = struct.unpack_from("<H", data, data[0])[0]
            base_end = start
            while next_size:
                start += next_size
                next_size = struct.unpack_from("<H", data, start - 2)[0]
            packed_size -= start - base_end
    return method, size, data[start:start + packed_size]


def lha_seeds(fixtures, header):
    """Seeds from the first member of each fixture: the whole member when it
    fits, else its first bytes (a run that ends on cut-off data)."""
    seeds = []
    room = SEED_LIMIT - len(header(b"-lh1-", 0))
    for relative in fixtures:
        method, size, packed = lha_member(relative)
        name = os.path.splitext(os.path.basename(relative))[0]
        what = "member data" if len(packed) <= room else "first %d bytes of the member data" % room
        seeds.append((name, header(method, size) + packed[:room], from_fixture(relative, what)))
    return seeds


def lh1_seeds():
    return lha_seeds(["lha/lharc113-lh1.lzh", "lha/lengths-lh1-0.lzh", "lha/lengths-lh1-64k.lzh",
                      "lha/lengths-lh1-1m.lzh"], lambda method, size: le24(size))


def larc_seeds():
    header = lambda method, size: bytes([1 if method == b"-lzs-" else 0]) + le24(size)  # noqa: E731
    return lha_seeds(["lha/larc333-initial.lzs", "lha/larc333-lz5.lzs", "lha/lengths-lz5-64k.lzs",
                      "lha/generated-lzs-lzs.lzs"], header)


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in, so it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, chunk):
        self.data += chunk
        return len(chunk)


def made_zip(members, unseekable=False, comment=b""):
    target = Unseekable() if unseekable else io.BytesIO()
    with zipfile.ZipFile(target, "w") as archive:
        archive.comment = comment
        for name, payload, method in members:
            info = zipfile.ZipInfo(name, date_time=(1999, 11, 22, 10, 30, 0))
            info.compress_type = method
            archive.writestr(info, payload)
    return bytes(target.data if unseekable else target.getvalue())


def zip_seeds():
    seeds = []
    for relative in ["zip/test_basic.zip", "zip/test_read_format_zip_length_at_end.zip",
                     "zip/test_read_format_zip_zip64a.zip", "zip/test_read_format_zip_comment_stored_1.zip",
                     "zip/test_read_format_zip_sfx.bin", "zip/test_read_format_zip_malformed1.zip",
                     "zip/test_symlink_dotdot.zip"]:
        name = os.path.splitext(os.path.basename(relative))[0]
        seeds.append((name, fixture_bytes(relative), from_fixture(relative, "the whole file")))
    text = b"Seed text for the ZIP record walk.\r\n" * 8
    seeds.append(("zipfile-stored-deflated", made_zip([("a.txt", text, zipfile.ZIP_STORED),
                                                        ("dir/", b"", zipfile.ZIP_STORED),
                                                        ("dir/b.txt", text, zipfile.ZIP_DEFLATED)],
                                                       comment=b"archive comment"), MADE_HERE))
    seeds.append(("zipfile-descriptors", made_zip([("one.txt", text, zipfile.ZIP_DEFLATED),
                                                    ("two.bin", bytes(range(256)), zipfile.ZIP_STORED)],
                                                   unseekable=True), MADE_HERE))
    seeds.append(("zipfile-climbing-names", made_zip([("../up.txt", b"x", zipfile.ZIP_STORED),
                                                       ("/root.txt", b"y", zipfile.ZIP_STORED),
                                                       ("c:\\drive.txt", b"z", zipfile.ZIP_STORED)]),
                  MADE_HERE))
    return seeds


def spanned_stream(plain, part_size):
    """A plain ZIP as a spanning writer lays it over parts of part_size
    bytes: the spanning signature first, each central header naming the
    disk and offset of its local header, the end record the last disk."""
    stream = bytearray(b"PK\x07\x08" + plain)
    end = plain.rindex(b"PK\x05\x06")
    count, central = struct.unpack_from("<H4xI", plain, end + 10)
    at = central
    for _ in range(count):
        local = struct.unpack_from("<I", plain, at + 42)[0] + 4
        struct.pack_into("<H", stream, 4 + at + 34, local // part_size)
        struct.pack_into("<I", stream, 4 + at + 42, local % part_size)
        names = struct.unpack_from("<HHH", plain, at + 28)
        at += 46 + sum(names)
    last = (len(stream) - 1) // part_size
    struct.pack_into("<HH", stream, 4 + end + 4, last, (4 + central) // part_size)
    struct.pack_into("<I", stream, 4 + end + 16, (4 + central) % part_size)
    return bytes(stream)


def join_zip_seeds():
    """Spanned sets for the join's record walk: two little-endian bytes of
    the part size less one, a byte after which many progress checks the
    run cancels (255 never), then the parts one after the other."""
    text = b"Seed text for the join of a spanned ZIP.\r\n" * 6
    plain = made_zip([("a.txt", text, zipfile.ZIP_STORED), ("dir/b.txt", text, zipfile.ZIP_DEFLATED)],
                     comment=b"comment")
    described = made_zip([("one.txt", text, zipfile.ZIP_DEFLATED), ("two.bin", bytes(range(256)), zipfile.ZIP_STORED)],
                         unseekable=True)
    def seed(archive, part_size, cancel=255):
        return struct.pack("<HB", part_size - 1, cancel) + spanned_stream(archive, part_size)
    seeds = [
        ("stored-deflated-whole", seed(plain, 4096)),
        ("stored-deflated-headers-cut", seed(plain, 37)),
        ("descriptors-cut", seed(described, 50)),
        ("descriptors-cancel", seed(described, 100, 3)),
        ("empty", seed(made_zip([]), 10)),
        ("not-spanned", struct.pack("<HB", 99, 255) + plain),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def lines_roundtrip_seeds():
    """Text files for the load, write and load again: a tab-width byte (bit
    7 asks for it), the question's answer and a read size, then the file."""
    letters = bytes(ord("a") + i % 26 for i in range(1100))
    files = [
        ("crlf", 8, b"a\r\nb\r\n"),
        ("lone-cr-lf", 8, b"a\rb\n\nz"),
        ("long-line", 8, letters[:1023] + b"x\r\nshort"),
        ("exactly-1023", 8, letters[:1023]),
        ("ctrl-z-last", 8, b"one\r\ntwo\x1a"),
        ("ctrl-z-inside", 8, b"one\x1atwo  \x1a  "),
        ("tabs-leading", 4, b"\tx\r\n\t\ty"),
        ("tabs-inner", 8, b"ab\tx\tyz\r\n\t a\t"),
        ("tabs-over-the-split", 8, b"a" * 1020 + b"\tb\t\tc"),
        ("high-bytes", 8, b"\x84\x94\xe4\xf6\r\n\xc4"),
        ("nul", 8, b"ab\x00cd"),
    ]
    seeds = [(name, bytes([width - 1, 0]) + data) for name, width, data in files]
    seeds.append(("asked-width", bytes([0x80 | 7, 3]) + b"\tx\r\n\ty"))
    seeds.append(("read-in-chunks", bytes([7, 4 << 5]) + letters[:1023] + b"\tx\r\n\x1a"))
    return [(name, data, MADE_HERE) for name, data in seeds]


def find_matcher_seeds():
    """Searches: options byte (bit 7 OEM), caret column and row, pattern and
    replacement lengths, then pattern, replacement and document, whose
    bytes index a small alphabet (a A b blank - . and four umlauts); 9 ends
    a line."""
    a, big_a, b, blank, dash, dot = 0, 1, 2, 3, 4, 5
    def seed(options, column, row, pattern, replacement, lines):
        document = bytes([9]).join(bytes(line) for line in lines)
        return (bytes([options, column, row, len(pattern) | len(replacement) << 3]) + bytes(pattern)
                + bytes(replacement) + document)
    seeds = [
        ("forward", seed(0, 0, 0, [a, b], [b, a], [[a, b, a, b], [b, a, b]])),
        ("backward-replace-all", seed(8 | 16, 30, 2, [a], [big_a], [[b, a, a], [a], [a, b, a]])),
        ("tail-blanks", seed(0, 0, 0, [b, blank, blank], [a], [[a, b], [b, blank, b]])),
        ("whole-words", seed(4, 0, 0, [dash, a], [b], [[b, dash, a, dot], [a, a, dash, a, a]])),
        ("oem-umlauts", seed(0x80 | 16, 0, 0, [6], [7, 7], [[8, 19, 8], [19]])),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def span_zip_records_seeds():
    # Four parameter bytes (capacity, refusal flag, rooms of the first
    # disks) in front of the ZIP seeds: small disks, so that they span.
    seeds = []
    for name, data, origin in zip_seeds():
        for suffix, parameters in [("", b"\x40\x00\x00\x00"), ("-refusing-early-full", b"\x10\x00\x01\x2b")]:
            if len(parameters) + len(data) <= SEED_LIMIT:
                seeds.append((name + suffix, parameters + data, origin))
    # A tree written to a pipe: stored members with descriptors between
    # directories, the scan of the last one reaching the end of the source;
    # on one large disk and on small ones.
    streamed = made_zip([("tree/", b"", zipfile.ZIP_STORED), ("tree/one byte", b"x", zipfile.ZIP_STORED),
                         ("tree/empty.txt", b"", zipfile.ZIP_STORED), ("tree/empty dir/", b"", zipfile.ZIP_STORED),
                         ("tree/text file.txt", b"alpha beta \r\n" * 150, zipfile.ZIP_STORED)], unseekable=True)
    for suffix, parameters in [("", b"\xff\xff\x00\x00"), ("-small-disks", b"\x40\x00\x01\x00")]:
        seeds.append(("zipfile-streamed-tree" + suffix, parameters + streamed, MADE_HERE))
    return seeds


def made_tar(members, tar_format):
    target = io.BytesIO()
    with tarfile.open(fileobj=target, mode="w", format=tar_format) as archive:
        for name, data, kind in members:
            info = tarfile.TarInfo(name)
            info.mtime = 1000000000
            info.type = kind
            info.size = len(data) if kind == tarfile.REGTYPE else 0
            archive.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)
    return target.getvalue().rstrip(b"\0") + bytes(1024 - len(target.getvalue().rstrip(b"\0")) % 512)


def tar_seeds():
    seeds = []
    for relative, length in [("tar/test_compat_tar_directory_1.tar", None), ("tar/test_compat_tar_hardlink_1.tar", None),
                             ("tar/test_leading_slash.tar", None),
                             ("tar/test_read_format_tar_timestamp_overflow.tar", None),
                             ("tar/test_read_format_tar_V_negative_size.tar", None),
                             ("tar/test_read_format_tar_concatenated.tar", None),
                             ("tar/test_compat_perl_archive_tar.tar", None),
                             ("tar/test_compat_gtar_1.tar", 3072), ("tar/gen_ustar_prefix.tar", 2048)]:
        name = os.path.splitext(os.path.basename(relative))[0]
        data = fixture_bytes(relative)
        what = "the whole file" if length is None else "the first %d bytes" % length
        seeds.append((name, data[:length] if length else data, from_fixture(relative, what)))
    text = b"Seed text for the TAR walk.\n" * 4
    long_path = "d" * 70 + "/" + "e" * 50 + "/file.txt"
    seeds.append(("tarfile-ustar-prefix", made_tar([("dir/", b"", tarfile.DIRTYPE), (long_path, text, tarfile.REGTYPE),
                                                    ("link", b"", tarfile.SYMTYPE)], tarfile.USTAR_FORMAT), MADE_HERE))
    seeds.append(("tarfile-pax-long", made_tar([("p" * 120, text, tarfile.REGTYPE)], tarfile.PAX_FORMAT), MADE_HERE))
    seeds.append(("tarfile-climbing-names", made_tar([("../up.txt", b"x", tarfile.REGTYPE),
                                                      ("/root.txt", b"y", tarfile.REGTYPE),
                                                      ("c:\\drive.txt", b"z", tarfile.REGTYPE)],
                                                     tarfile.GNU_FORMAT), MADE_HERE))
    # A ':' that is no drive stays a name byte, in a short name and in a GNU
    # long name alike.
    seeds.append(("tarfile-colon-names", made_tar([("1:" + "9" * 120, b"x", tarfile.REGTYPE),
                                                   ("1:short.txt", b"y", tarfile.REGTYPE)],
                                                  tarfile.GNU_FORMAT), MADE_HERE))
    return seeds


class MsbBits:
    """The LZH family's bit order: values most significant bit first."""

    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits.extend((value >> i) & 1 for i in range(count - 1, -1, -1))
        return self

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


def lha_static_seeds():
    """Byte 0: method (0 -lh4-, 1 -lh5-, 2 -lh6-, 3 -lh7-); 3 bytes claimed
    size; the packed data (fixture members cut to the seed limit)."""
    methods = {b"-lh4-": 0, b"-lh5-": 1, b"-lh6-": 2, b"-lh7-": 3}
    seeds = []
    for relative in ["lha/lha_amiga_122-lh4.lzh", "lha/lha255e-lh5.lzh", "lha/lha_unix114i-h1_lh6.lzh",
                     "lha/explzh_723-h0_lh7.lzh"]:
        method, size, packed = lha_member(relative)
        seeds.append(("member-" + os.path.basename(relative)[:-4], bytes([methods[method]]) + le24(size) + packed[:3600],
                      from_fixture(relative, "first 3600 packed bytes of the member")))
    # One block of single-symbol tables: five literals A, no bits each.
    single = MsbBits().put(5, 16).put(0, 5).put(3, 5).put(0, 9).put(65, 9).put(0, 4).put(0, 4)
    seeds.append(("hand-single-symbol-tables", bytes([1]) + le24(5) + single.bytes(), MADE_HERE))
    # A 3-byte match from position code 15 of -lh6- into the prefill.
    far = MsbBits().put(1, 16).put(0, 5).put(3, 5).put(0, 9).put(256, 9).put(0, 5).put(15, 5).put(0, 14)
    seeds.append(("hand-match-into-prefill", bytes([2]) + le24(3) + far.bytes(), MADE_HERE))
    return seeds


def lh5_encode_seeds():
    return round_trip_seeds(1953)


def arj_members(relative):
    """(method, unpacked size, flags, modifier, packed bytes) of each member of an ARJ fixture."""
    data = fixture_bytes(relative)
    at = 0
    while not (data[at] == 0x60 and data[at + 1] == 0xEA):
        at += 1
    members = []
    first = True
    while True:
        basic = struct.unpack_from("<H", data, at + 2)[0]
        if basic == 0:
            return members
        flags, method, _, modifier = data[at + 8:at + 12]
        packed_size, unpacked_size = struct.unpack_from("<II", data, at + 16)
        end = at + 4 + basic + 4
        while True:
            size = struct.unpack_from("<H", data, end)[0]
            end += 2
            if size == 0:
                break
            end += size + 4
        if first:
            # The main header's fields there are dates and sizes of the archive.
            packed_size = 0
        else:
            members.append((method, unpacked_size, flags, modifier, data[end:end + packed_size]))
        first = False
        at = end + packed_size


def arj_decode_seeds():
    """Byte 0: method - 1 (its low two bits), 0x80 with the garble of "fuzz";
    3 bytes claimed size; the packed data (fixture members cut short)."""
    seeds = []
    for relative in ["arj/arj_m1.arj", "arj/arj_m2.arj", "arj/arj_m3.arj", "arj/arj_m4.arj"]:
        method, size, _, _, packed = arj_members(relative)[0]
        seeds.append(("member-" + os.path.basename(relative)[:-4], bytes([method - 1]) + le24(size) + packed[:3600],
                      from_fixture(relative, "first 3600 packed bytes of the first member")))
    text = b"garbled text, garbled text\n" * 4
    key = bytes((b + 0x83) & 0xFF for b in b"fuzz")
    stream = MsbBits()
    for byte in text:
        stream.put(0, 1).put(byte, 8)
    plain = stream.bytes()
    garbled = bytes(b ^ key[i % 4] for i, b in enumerate(plain))
    seeds.append(("hand-garbled-literals", bytes([0x83]) + le24(len(text)) + garbled, MADE_HERE))
    return seeds


def arj_encode_seeds():
    return round_trip_seeds(1983)


def arj_headers_seeds():
    return file_seeds(["arj/arj_dirs_comment.arj", "arj/arj_garbled_m1.arj", "arj/arj_multivol_m1.arj",
                      "arj/arj_m1_truncated.arj"])


def rar_members(relative):
    """(flags, unpack version, unpacked size, packed bytes) of each file
    header of a RAR fixture, by the fixed header layout."""
    data = fixture_bytes(relative)
    members = []
    at = 7
    while at + 7 <= len(data):
        _, kind, flags, head = struct.unpack_from("<HBHH", data, at)
        added = struct.unpack_from("<I", data, at + 7)[0] if flags & 0x8000 else 0
        if kind == 0x74:
            unpacked = struct.unpack_from("<I", data, at + 11)[0]
            members.append((flags, data[at + 24], data[at + 25], unpacked, data[at + head:at + head + added]))
        if head < 7:
            break
        at += head + added
    return members


def rar_decode_seeds():
    """Byte 0: bit 0 version 20, bit 1 encrypted ("password"), bit 2 two
    members of one solid stream; 3 bytes claimed size; a split byte; the
    packed data (compressed fixture members, cut to the seed limit)."""
    seeds = []
    for relative in ["rar/rar15-comment.rar", "rar/BoatModernEnglish-regular-unpack15-win.rar",
                     "rar/BoatModernEnglish-audio-text-unpack20.rar", "rar/rar20-password-compressed.rar",
                     "rar/rar202-comment-psw.rar", "rar/void-dist-v20.rar"]:
        for index, (flags, version, method, unpacked, packed) in enumerate(rar_members(relative)):
            if method == 0x30 or index > 0:
                continue
            header = (1 if version == 20 else 0) | (2 if flags & 0x04 else 0)
            limit = SEED_LIMIT - 5
            what = "the packed data of its first member" if len(packed) <= limit else \
                "the first %d packed bytes of its first member" % limit
            name = "member-" + os.path.basename(relative)[:-4]
            seeds.append((name, bytes([header]) + le24(unpacked) + bytes([0]) + packed[:limit],
                          from_fixture(relative, what)))
    # The audio member's first KB twice, as two members of a solid stream.
    flags, version, method, unpacked, packed = rar_members("rar/BoatModernEnglish-audio-text-unpack20.rar")[0]
    seeds.append(("solid-audio-halves", bytes([1 | 4]) + le24(3000) + bytes([32]) + packed[:1024],
                  from_fixture("rar/BoatModernEnglish-audio-text-unpack20.rar", "the first 1024 packed bytes of a member")))
    # A version-20 table block whose first bit length repeats a previous one.
    repeat_first = MsbBits().put(0, 2)
    for _ in range(19):
        repeat_first.put(5, 4)
    repeat_first.put(16, 5).put(3, 2)
    seeds.append(("hand-repeat-first-length", bytes([1]) + le24(10) + bytes([0]) + repeat_first.bytes(), MADE_HERE))
    return seeds


def rar15_encode_seeds():
    return round_trip_seeds(1954) + [
        ("text-encrypted", bytes([0x80 | 3, 2]) + sample_text()[:700], ("part of " + FIRST_TXT[0], FIRST_TXT[1])),
        ("far-repeats", bytes([0, 30]) + random.Random(1955).randbytes(1500) * 2, MADE_HERE),
    ]


def gzip_seeds():
    seeds = []
    for relative in ["gzip/gen_allheaderfields.gz", "gzip/test_compat_gzip_1.tgz", "gzip/test_compat_gzip_2.tgz",
                     "gzip/test_empty.gz", "gzip/test_read_filter_gzip_recursive.gz"]:
        name = os.path.splitext(os.path.basename(relative))[0]
        data = fixture_bytes(relative)
        what = "the whole file"
        if len(data) > SEED_LIMIT:
            data, what = data[:SEED_LIMIT], "the first %d bytes" % SEED_LIMIT
        seeds.append((name, data, from_fixture(relative, what)))
    text = b"Seed text for the gzip header and member walk.\n" * 6
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = packer.compress(text) + packer.flush()
    trailer = struct.pack("<II", zlib.crc32(text), len(text))
    head = struct.pack("<BBBBIBB", 0x1F, 0x8B, 8, 0x1E, 978494706, 2, 3) + struct.pack("<H", 4) + b"AB\0\0"
    head += b"../climb/name.txt\0" + b"comment\0"
    head += struct.pack("<H", zlib.crc32(head) & 0xFFFF)
    seeds.append(("every-field-climbing-name", head + body + trailer, MADE_HERE))
    seeds.append(("encrypted-flag", struct.pack("<BBBBIBB", 0x1F, 0x8B, 8, 0x28, 0, 0, 0) + b"e\0" + bytes(12) +
                  body + trailer, MADE_HERE))
    return seeds


def file_head_seed(relative):
    """A fixture's first bytes (the whole file when it is small) as a seed named after it."""
    name = os.path.splitext(os.path.basename(relative))[0]
    data = fixture_bytes(relative)
    what = "the whole file" if len(data) <= SEED_LIMIT else "the first %d bytes" % SEED_LIMIT
    return name, data[:SEED_LIMIT], from_fixture(relative, what)


def file_seeds(relatives):
    """Fixture files as seeds, each cut to the seed limit."""
    return [file_head_seed(relative) for relative in relatives]


def rar_headers_seeds():
    return file_seeds(["rar/rar15-comment.rar", "rar/rar202-comment-psw.rar", "rar/test_read_format_rar.rar",
                      "rar/test_read_format_rar_subblock.rar", "rar/test_read_format_rar_noeof.rar",
                      "rar/test_read_format_rar_overflow.rar", "rar/test_read_format_rar_ppmd_use_after_free.rar",
                      "rar/rar3-solid.rar", "rar/rar3-vols.vol3.rar", "rar/rar15-password-stored.rar",
                      "rar/void-dist-v20.rar"])


def lha_headers_seeds():
    return file_seeds(["lha/lha_unix114i-h0_subdir.lzh", "lha/lha_osk_201-h1_subdir.lzh", "lha/lha_unix114i-h2_subdir.lzh",
                      "lha/lha_amiga_122-lh0_dirs_bug.lzh", "lha/morphos_lha_2717-h1_metadata.lzh",
                      "lha/regression-dotdot.lzh", "lha/regression-symlink3.lzh", "lha/lh2_222-eas.lzh",
                      "lha/lha_os2_208-lfn.lzh", "lha/test_read_format_lha_withjunk.lzh",
                      "lha/regression-multiple.lzh", "lha/morphos_lha_2717-h2_huge.lzh",
                      "lha/test_read_format_lha_oversize_header.lzh"]) + lha_header_hand_seeds()


def lha_header_hand_seeds():
    # A level-1 directory whose name (from a file-name header beside the
    # directory header) holds 0xFF: written back into the directory header
    # it would split there, so the write-back refuses it.
    directory_name_with_separator = base64.b64decode(
        "GT0tbGhkLR0AAAAAAAAAAADhPCABAAAASwUAUL//BwAB6f8AAwoAAnN1YmRpcv8HAFTQZC0lAAAAAAAAAAAA4S1sIp0tPHJsZAoA")
    return [("directory-name-with-separator", directory_name_with_separator, MADE_HERE)]


def menu_text_seeds():
    def lines(*items):
        return "".join(item + "\n" for item in items).encode("latin-1")
    file_edit = lines("root", "File", "\bOpen", "", "\x0bSa\bve", "", "", "\x07\x0cE\bdit", "", "")
    seeds = [
        ("file-and-edit", file_edit),
        ("icons-and-flags", lines("root", "\r00002329\x07Quit", "", "\x0b\r0000ABCDNew", "Sub", "", "", "", "")),
        ("empty-root", b" \n\n\n"),
        ("short-icon-at-end", b"root\n\r0000232"),
        ("short-icon-before-line-end", b"root\n\r0000\n\n\n"),
        ("never-closed", b"root\nFile\nOpen\n"),
        ("nested-past-the-bound", b"root\n" + b"a\n" * 20 + b"\n" * 20 + b"Sibling\n\n\n"),
        ("hundred-items", b"root\n" + b"".join(b"item%d\n\n" % i for i in range(120)) + b"\n"),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def entry_name_seeds():
    """Stored names that try to climb, name a drive or a device, or carry
    bytes no name holds, behind the room byte (1: a device name's '_'
    fits)."""
    names = [
        ("plain", 1, b"docs/readme.txt"),
        ("climbing", 1, b"../a/../../evil.txt"),
        ("backslash-climbing", 0, b"..\\..\\x"),
        ("absolute-drive", 1, b"C:/d:\\x/./y/"),
        ("drive-behind-dropped", 1, b"./../c:C:x"),
        ("devices", 1, b"CON/nul.txt/Com1.log/LPT\xb9 .x/clock$"),
        ("device-no-room", 0, b"aux"),
        ("dots-and-blanks", 1, b"name. /. . /.../a..b/ x "),
        ("unsafe-bytes", 1, b"tab\there\x1b]2;x\x7f|q?*<>\":stream"),
        ("empty", 1, b""),
    ]
    return [(name, bytes([room]) + data, MADE_HERE) for name, room, data in names]


def layout_words_seeds():
    """Layout words behind the layout byte (bit 0: layout 2): the defaults,
    damaged words (codes past the column names, repeats, Path in layout 1),
    and a few edits (kind, argument) after them."""
    def seed(layout, sort_word, first, second, edits=b""):
        return bytes([layout]) + struct.pack("<III", sort_word, first, second) + edits
    seeds = [
        ("default-layout-1", seed(0, 0x17534201, 0x58743210, 0x07C00A96)),
        ("default-layout-2", seed(1, 0x76534201, 0x58743210, 0x07C0BA96)),
        ("columns-past-names", seed(1, 0x76534201, 0xFEDC3210, 0x0000BA98)),
        ("path-and-repeats-layout-1", seed(0, 0x16534200, 0x5874B111, 0x07C00A96)),
        ("all-zero", seed(0, 0, 0, 0xFFFF0000)),
        ("edits", seed(1, 0x76534201, 0x58743210, 0x07C0BA96,
                       bytes([0, 0x02, 1, 0x03, 5, 0x03, 1, 0x0B, 4, 0x07, 6, 0x01]))),
        ("placements", seed(0, 0x17534201, 0x58743210, 0x07C00A96, bytes([2, 0x03, 3, 0x01, 0, 0x76]))),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def icon_cache_seeds():
    """Icon cache files: count, index of (id, offset, hash), then blocks of
    width, height, colour and mask bytes."""
    def cache(entries):
        index_end = 4 + 12 * len(entries)
        index, blocks = b"", b""
        for icon_id, side in entries:
            if side == 0:
                index += struct.pack("<iiI", 9999, 0, 0)
                continue
            pixels = bytes((i * 7 + icon_id) & 0xFF for i in range(side * side * 3)) + bytes([i & 1 for i in range(side * side)])
            value = 0
            for byte in pixels:
                value = (value * 97 + byte) & 0xFFFFFFFF
            index += struct.pack("<iiI", icon_id, index_end + len(blocks), value)
            blocks += struct.pack("<ii", side, side) + pixels
        return struct.pack("<I", len(entries)) + index + blocks
    seeds = [
        ("empty", cache([])),
        ("one-icon-8", cache([(10000, 8)])),
        ("two-icons-16-and-4", cache([(10001, 16), (10007, 4)])),
        ("placeholder-between", cache([(10001, 4), (9999, 0), (10003, 4)])),
        ("count-past-the-end", struct.pack("<I", 0x15555556) + cache([(10000, 4)])[4:]),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def gzipped(data):
    """A gzip file of one member, without name or time."""
    return zlib_gzip(data, 9)


def zlib_gzip(data, level):
    packer = zlib.compressobj(level, zlib.DEFLATED, -15)
    body = packer.compress(data) + packer.flush()
    return struct.pack("<BBBBIBB", 0x1F, 0x8B, 8, 0, 0, 0, 3) + body + struct.pack("<II", zlib.crc32(data), len(data))


# The record of zero blocks an empty TAR may take: the most zeros the test
# for a TAR inside gzip accepts.
TAR_RECORD = 20 * 512


def tgz_probe_seeds():
    """Gzip files for the TAR-in-gzip test (TAR or not), and inflated bytes
    behind a piece-size byte."""
    seeds = []
    for relative in ["gzip/test_compat_gzip_1.tgz", "gzip/test_compat_gzip_2.tgz", "gzip/test_extract.tar.gz"]:
        name = os.path.basename(relative).split(".")[0]
        seeds.append((name, fixture_bytes(relative), from_fixture(relative, "the whole file")))
    text = b"Seed text for the TAR inside gzip.\n" * 5
    ustar = made_tar([("dir/", b"", tarfile.DIRTYPE), ("dir/file.txt", text, tarfile.REGTYPE)], tarfile.USTAR_FORMAT)
    empty = made_tar([], tarfile.GNU_FORMAT)
    broken = bytearray(ustar)
    broken[148:156] = b"0000000\0"
    seeds.append(("tarfile-ustar-gzipped", gzipped(ustar), MADE_HERE))
    seeds.append(("empty-tar-gzipped", gzipped(empty), MADE_HERE))
    seeds.append(("zeros-past-a-record-gzipped", gzipped(bytes(TAR_RECORD + 512)), MADE_HERE))
    seeds.append(("text-gzipped", gzipped(text), MADE_HERE))
    seeds.append(("tarfile-ustar-stored", zlib_gzip(ustar, 0), MADE_HERE))
    seeds.append(("inflated-ustar-chunks-of-7", bytes([7]) + ustar[:2048], MADE_HERE))
    seeds.append(("inflated-bad-checksum", bytes([0]) + bytes(broken[:1024]), MADE_HERE))
    seeds.append(("inflated-zeros-then-byte", bytes([100]) + bytes(1536) + b"x", MADE_HERE))
    return seeds


def _hlpgen():
    sys.path.insert(0, os.path.join(ROOT, "tools", "hlpgen"))
    import hlpgen
    return hlpgen


def _small_help(hlpgen, name, **extra):
    """A help file description small enough for a seed."""
    extra.setdefault("context_page", 128)
    extra.setdefault("keyword_page", 128)
    desc = hlpgen.base_description(name, extra.pop("version", "HC31"), topics=hlpgen.sample_topics(2),
                                   windows=[], fonts={"faces": ["Arial"], "list": [{"face": 0, "halfpoints": 20}]},
                                   baggage={}, map=[("IDH_TOPIC1", 7)], browse=[[0, 1]], **extra)
    return desc


def help_directory_seeds():
    hlpgen = _hlpgen()
    return [(name, hlpgen.build(_small_help(hlpgen, name, **extra))[0], MADE_HERE) for name, extra in (
        ("hc31-raw", {}),
        ("hc31-lz77", {"lz77": True}),
        ("hc31-phrases", {"phrases": {"kind": "old", "list": hlpgen.PHRASE_WORDS}}),
        ("hcrtf-phrindex", {"version": "HCRTF", "lz77": True,
                            "phrases": {"kind": "index", "list": hlpgen.PHRASE_WORDS}}),
        ("small-pages", {"context_page": 32, "keyword_page": 48}),
    )]


def help_system_seeds():
    hlpgen = _hlpgen()
    seeds = []
    for version in ("HC31", "HCRTF", "HC30", "MVB"):
        desc = hlpgen.base_description("system", version, groups=["Group.one   two"], icon=b"\0" * 16,
                                       windows_first=[{"name": "first", "caption": "Before the title"}])
        seeds.append((version.lower(), hlpgen.system_file(desc, version != "HC30")[0], MADE_HERE))
    return seeds


def help_phrases_seeds():
    hlpgen = _hlpgen()
    text = b"Sample text of the help topic and the help window.\0\0  keyword and the topic\0"
    seeds = []
    for name, choice, kind, compressed in (("old-raw", 0, "old", False), ("old-lz77", 1, "old", True),
                                           ("index-raw", 4, "index", False), ("index-lz77", 5, "index", True)):
        desc = hlpgen.base_description("phrases", "HC31", phrases={"kind": kind, "list": hlpgen.PHRASE_WORDS})
        files, phrases = hlpgen.phrases_files(desc, compressed)
        body = bytes([choice])
        for part in ("|Phrases",) if kind == "old" else ("|PhrIndex", "|PhrImage"):
            body += struct.pack("<H", len(files[part])) + files[part]
        encode = hlpgen.encode_old_phrases if kind == "old" else hlpgen.encode_new_phrases
        seeds.append((name, body + encode(text, phrases["list"]), MADE_HERE))
    return seeds


def help_topics_seeds():
    hlpgen = _hlpgen()
    seeds = []
    for name, choice, extra in (("raw", 0, {}), ("lz77", 1, {"lz77": True}),
                                ("phrases", 4, {"phrases": {"kind": "old", "list": hlpgen.PHRASE_WORDS}})):
        desc = _small_help(hlpgen, name, **extra)
        files, phrases = hlpgen.phrases_files(desc, False)
        topic = hlpgen.build_topic_file(desc, hlpgen.topic_records(desc), phrases)[0]
        body = bytes([choice])
        if phrases:
            body += struct.pack("<H", len(files["|Phrases"])) + files["|Phrases"]
        seeds.append((name, body + topic, MADE_HERE))
    return seeds


def topic_format_seeds():
    hlpgen = _hlpgen()
    seeds = []
    paragraphs = [hlpgen.paragraph_record(p) for p in hlpgen.sample_topics(1)[0]["paragraphs"]]
    paragraphs += [hlpgen.paragraph_record(p) for p in hlpgen.links_topic()["paragraphs"]]
    tables = [hlpgen.table_record(row) for row in hlpgen.table_topic()["paragraphs"] if isinstance(row, dict)]
    for n, record in enumerate(paragraphs + tables):
        # The writers take the format part after the topic size and length.
        head = record.format_part
        skip = 4 if head[0] & 1 else 2
        skip += 2 if head[skip] & 1 else 1
        body = head[skip:]
        choice = (1 if record in tables else 0) | (2 if n % 2 else 6)
        seeds.append(("%s-%d" % ("table" if record in tables else "paragraph", n),
                      bytes([choice]) + struct.pack("<H", len(body)) + body + record.text, MADE_HERE))
    return seeds


def help_pictures_seeds():
    """Picture files as hlpgen writes them, each packing and kind, and
    raw packed bits behind a packing byte."""
    hlpgen = _hlpgen()
    dib = {"bits": 8, "width": 12, "height": 6, "colour": (1, 2, 3), "colours_used": 2}
    seeds = []
    for packing in range(4):
        seeds.append(("bitmap-packing-%d" % packing, hlpgen.picture_file([dict(dib, packing=packing)]), MADE_HERE))
    for packing in range(3):
        metafile = {"kind": "metafile", "width": 400, "height": 300, "colour": (9, 8, 7), "packing": packing}
        seeds.append(("metafile-packing-%d" % packing, hlpgen.picture_file([metafile]), MADE_HERE))
    spots = [{"name": "a", "context": "IDH_A", "rect": (0, 0, 4, 4)},
             {"name": "m", "macro": "About()", "rect": (4, 0, 4, 4)}]
    seeds.append(("bitmap-hotspots", hlpgen.picture_file([dict(dib, hotspots=spots)]), MADE_HERE))
    seeds.append(("two-resolutions", hlpgen.picture_file([dict(dib, bits=4, colours_used=0), dict(dib, bits=24)]),
                  MADE_HERE))
    pixels = hlpgen.dib_pixels(8, 12, 6, (1, 2, 3))
    for packing in range(1, 4):
        seeds.append(("raw-packing-%d" % packing, bytes([packing]) + hlpgen.pack(pixels, packing), MADE_HERE))
    return seeds


def menu_loaders_seeds():
    """Configuration texts of menu definitions and trees as the program
    writes them, and damaged ones (each repair of the loaders)."""
    def entry(tree, index, shown, folder, depth, extra=""):
        return ("[MenuEntry%d %d]\nShown=%s\nFolder=%s\nDepth=%s\n%s" % (tree, index, shown, folder, depth, extra))

    def tree(section, number, entries):
        text = "[%s]\nTreeNumber=%d\nEntries=%d\n" % (section, number, len(entries))
        return text + "".join(entry(number, i, *e) for i, e in enumerate(entries))

    root = ("Yes", "Yes", "0", "Name=\\\n")
    command = ("Yes", "No", "1", "Kind=4\nIcon=9005\n")
    folder = ("Yes", "Yes", "1", "Name=&Tools\nIcon=9022\n")

    def definitions(names, count=None):
        text = "[MenuDefinitions]\nCount=%s\n" % (len(names) if count is None else count)
        for i, name in enumerate(names):
            section = "MenuDefinition%d" % i
            text += tree(section, i, [root, folder, ("No", "No", "2", "Kind=6\nIcon=9024\n"), command])
            text += "[%s]\nMitPfad=1\nMask0=*.TXT\nName=%s\n" % (section, name)
        return text

    english = ["Files", "Directories", "Main Menu", "Control Window", "Taskbar", "The 6th Menu"]
    german = ["Dateien", "Verzeichnisse", "Hauptmen\xfc", "Kontrollfenster", "Task-Leiste", "Das 6. Men\xfc"]
    seeds = [
        ("english", definitions(english + ["Texts"])),
        ("german", definitions(german)),
        ("repeated-and-five", definitions(english[:5] + ["Files", ""])),
        ("huge-count", definitions(english, count=2147483647)),
        ("tree-sound", tree("Tree", 3, [root, folder, ("Yes", "No", "2", "Kind=6\nIcon=9024\n"), command])),
        ("tree-damaged", tree("Tree", 3, [("Yes", "No", "0", "Kind=4\nIcon=1\n"), ("Yes", "No", "3", "Kind=99\n"),
                                          ("No", "Yes", "2", "Name=" + "L" * 70 + "\n"),
                                          ("Yes", "No", "9", "Kind=4\nIcon=1\n")])),
    ]
    return [(name, data.encode("latin-1"), MADE_HERE) for name, data in seeds]


def ne_module_seeds():
    """16-bit executable headers as far as the module description: a good
    one, one whose description runs past the end, a plain DOS program and a
    portable executable's header."""
    def image(description, relocation=64, signature=b"NE", entry_offset=0x40, entry_length=6, cut=None):
        data = bytearray(128)
        data[0:2] = b"MZ"
        struct.pack_into("<H", data, 24, relocation)
        struct.pack_into("<H", data, 60, 64)
        data[64:66] = signature
        struct.pack_into("<HH", data, 68, entry_offset, entry_length)
        at = 64 + entry_offset + entry_length
        data.extend(b"\0" * max(0, at + 1 + len(description) - len(data)))
        data[at] = len(description)
        data[at + 1:at + 1 + len(description)] = description
        return bytes(data if cut is None else data[:cut])
    seeds = [
        ("good", image(b"Clock for Windows (C) 1992")),
        ("cut-description", image(b"Cut off here", cut=64 + 0x46 + 5)),
        ("plain-dos", image(b"x", relocation=0x1C)),
        ("portable", image(b"x", signature=b"PE")),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def version_block_seeds():
    """Version blocks: the old 8-bit layout with its table name at offset
    96, the wide layout with it at offset 134, and one of a few bytes."""
    def narrow(table):
        block = bytearray(160)
        block[4:20] = b"VS_VERSION_INFO\0"
        block[76:91] = b"StringFileInfo\0"
        block[96:104] = table
        return bytes(block)
    wide = bytearray(200)
    wide[6:38] = "VS_VERSION_INFO".encode("utf-16-le") + b"\0\0"
    wide[98:128] = "StringFileInfo".encode("utf-16-le") + b"\0\0"
    wide[134:150] = "040904B0".encode("utf-16-le")
    seeds = [
        ("narrow-040904E4", narrow(b"040904E4")),
        ("narrow-bad-digit", narrow(b"04G904E4")),
        ("wide", bytes(wide)),
        ("few-bytes", b"\x5c\x00\x34\x00"),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def shell_request_seeds():
    """Requests posted to the taskbar: a stream size and the mapping's bytes,
    then a menu request (one file, files of one folder, the special folder
    itself, and one whose further name runs past its end)."""
    def request(stream, view, csidl, after_head):
        return struct.pack("<qQi", stream, view, csidl) + after_head
    seeds = [
        ("one-file", request(100, 4096, 17, b"properties\0C:\\dir\\a.txt\\\0")),
        ("two-files", request(4088, 4096, 17, b"properties\0C:\\dir\\a.txt\\\0b.txt\0")),
        ("my-computer", request(0, 0, 17, b"properties\0\0")),
        ("name-past-end", request(-1, 4096, 5, b"open\0T:\\x\\\0cut")),
        ("stream-wraps", request(0x7FFFFFFF, 0xFFFFFFFFFFFFFFFF, 0, b"")),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def drop_files_seeds():
    """Drop-file blocks other programs hand over: ANSI and wide lists, a list
    at an odd offset, and blocks whose offset or last name leave the block."""
    def block(offset, wide, names):
        return struct.pack("<IiiII", offset, 10, 20, 1, 1 if wide else 0) + names
    def wide(*names):
        return b"".join(name.encode("utf-16-le") + b"\0\0" for name in names) + b"\0\0"
    seeds = [
        ("ansi-two", block(20, False, b"C:\\A.TXT\0C:\\DIR\0\0")),
        ("wide-two", block(20, True, wide("C:\\\u00e9t\u00e9", "C:\\B"))),
        ("wide-odd-offset", block(21, True, b"x" + wide("C:\\X"))),
        ("wide-no-ansi-form", block(20, True, wide("C:\\\u0416"))),
        ("offset-beyond", block(4096, False, b"C:\\A\0\0")),
        ("name-unended", block(20, False, b"C:\\A\0C:\\B")),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def zip_stub_copy_seeds():
    # The stub's length (a small one, and one that pushes the offsets near
    # 4 GiB), a piece-size byte, then a ZIP file of the ZIP seeds.
    seeds = []
    for name, data, origin in zip_seeds():
        for label, stub, piece in (("", 512, 0), ("-near4g", 0xFFFFFF00, 3)):
            head = struct.pack("<IB", stub, piece)
            if len(head) + len(data) <= SEED_LIMIT:
                seeds.append((name + label, head + data, origin))
    return seeds


def editor_undo_seeds():
    # A flags byte (bit 0 persistent blocks, bit 1 ANSI, high nibble tab
    # width - 1), the start lines (count, then length and alphabet indexes),
    # then operations as fuzz/editor_undo_fuzz.cpp numbers them (a selection
    # byte 0xEE drags its end below the last line).
    def document(flags, lines):
        out = bytes([flags, len(lines) - 1])
        for line in lines:
            out += bytes([len(line)]) + bytes(line)
        return out
    TYPE, BACK, DEL, ENTER, TAB, UPPER, LOWER, DELLINE, CARET, SELECT = range(10)
    DELBLOCK, COPY, MOVE, INDENT, UNINDENT, PASTE, REPLACE, WIDTH, UNDO, REDO = range(10, 20)
    MARKSTART, MARKEND, ALL, TOGGLE = range(20, 24)
    text = [[0, 1, 2, 6, 8], [3, 4, 5], [], [0, 6, 0, 7]]
    seeds = [
        ("typing-and-joins", document(0x72, text) + bytes([
            CARET, 0, 3, 0, TYPE, 0, TYPE, 1, TYPE, 6, ENTER, BACK, BACK, CARET, 1, 20, 0, DEL, DEL, TAB,
            UPPER, LOWER, UNDO, REDO, TYPE, 13])),
        ("blocks-transient", document(0x72, text) + bytes([
            SELECT, 0, 1, 0, 2, 2, 0, 0, COPY, SELECT, 1, 0, 0, 3, 1, 0, 0, MOVE, SELECT, 0, 0, 0, 1, 0, 0, 0,
            DELBLOCK, PASTE, 1, 3, 0, 1, 2, 2, 4, 5, UNDO, UNDO, REDO])),
        ("blocks-persistent", document(0x73, text) + bytes([
            SELECT, 0, 0, 0, 3, 4, 0, 0, INDENT, INDENT, UNINDENT, CARET, 2, 5, 0, MARKSTART, CARET, 3, 1, 0,
            MARKEND, COPY, MOVE, PASTE, 0, 2, 7, 8, ALL, DELBLOCK])),
        ("lines-and-documents", document(0x30, text) + bytes([
            DELLINE, DELLINE, CARET, 1, 0, 0, REPLACE, 1, 2, 3, 0, 1, 2, WIDTH, 3, TAB, TAB, UNDO, WIDTH, 7,
            REDO, TOGGLE, 1, TYPE, 9, TOGGLE, 0, DELLINE, DELLINE, DELLINE])),
        ("trimmed-history", document(0x76, text) + bytes([
            TYPE, 0, TYPE, 1, ENTER, SELECT, 0, 0, 0, 1, 1, 0, 0, DELBLOCK, PASTE, 1, 2, 0, 1, 1, 3, UNDO, UNDO,
            REDO, COPY, UNDO, TYPE, 2])),
        ("dragged-below", document(0x72, text) + bytes([
            SELECT, 0, 1, 0, 1, 2, 0, 0xEE, DELBLOCK, UNDO, REDO, UNDO, SELECT, 1, 2, 0, 0, 0, 0, 0xEE, COPY,
            TOGGLE, 0, SELECT, 0, 0, 0, 0, 0, 0, 0xEE, DELBLOCK, TAB])),
        ("virtual-space", document(0x72, [[0, 1]]) + bytes([
            CARET, 0, 40, 0, TYPE, 2, TYPE, 6, TAB, CARET, 0, 3, 255, TYPE, 0, ENTER, BACK, DEL])),
    ]
    return [(name, data, MADE_HERE) for name, data in seeds]


def companion_data_archive_seeds():
    made = [
        ("two-stored", companion_records.stored_archive([(b"README.TXT", b"Velwin\r\n" * 8), (b"LICENSE.TXT", b"free")])),
        ("equal-names", companion_records.stored_archive([(b"A.TXT", b"first"), (b"A.TXT", b"second"), (b"a.txt", b"")])),
        ("end-block", companion_records.stored_archive([(b"X", b"x")]) + struct.pack("<HBHH", 0x3DC4, 0x7B, 0x4000, 7)),
    ]
    return file_seeds(["rar/rar15-comment.rar"]) + [(name, data, MADE_HERE) for name, data in made]


def remove_dat(texts):
    """REMOVE.DAT records: each text padded with zeros to 266 bytes."""
    return b"".join(text[:266].ljust(266, b"\0") for text in texts)


def remove_rewrite_seeds():
    old = remove_dat([b"DIRC:\\Velwin", b"ZIPWinZip", b"zipNtZip", b"GZ gzfile", b"GRPC:\\Menu\\Velwin",
                      b"LNDC:\\Menu\\Velwin", b"LNKC:\\Menu\\Velwin\\Velwin.lnk", b"lnkC:\\Menu\\Nt.lnk",
                      b"LNKC:\\Windows\\win.ini", b"LNKC:\\Menu\\Velwin\\Manual.lnk", b"L" * 266]) + b"T" * 68
    # The first byte: the rewrite (low nibble), NT (0x10), same directory (0x20).
    selectors = [("adopt", 0x00), ("adopt-nt-same", 0x30), ("keep-classes", 0x01), ("remove-shortcuts-nt", 0x12),
                 ("restore-classes", 0x03), ("add-manual", 0x04)]
    return [(name, bytes([selector]) + old, MADE_HERE) for name, selector in selectors]


def remove_log(created, records):
    """An older version's REMOVE.LOG: 8-byte header, then path and kind."""
    body = b"".join((path + b"\0" + kind)[:266].ljust(266, b"\0") for path, kind in records)
    return b"VLOG" + struct.pack("<I", created) + body


def remove_log_seeds():
    made = [
        ("created-dir", remove_log(1, [(b"C:\\Menu\\Velwin", b"DIR"), (b"WinZip", b".ZIP"), (b"Img", b".VEL")])),
        ("removal-shortcut", remove_log(0, [(b"C:\\Menu\\Velwin\\Velwin Entfernen.lnk", b"FILE"),
                                            (b"C:\\Menu\\Velwin\\Velwin.lnk", b"FILE")])),
        ("damaged", remove_log(0, [(b"p" * 270, b"FILE"), (b"C:\\a.lnk", b"F" * 300)]) + b"tail"),
    ]
    return [(name, data, MADE_HERE) for name, data in made]


SEEDERS = [
    ("inflate_fuzz", inflate_seeds),
    ("deflate_fuzz", deflate_seeds),
    ("huffman_fuzz", huffman_seeds),
    ("explode_fuzz", explode_seeds),
    ("unshrink_fuzz", unshrink_seeds),
    ("unreduce_fuzz", unreduce_seeds),
    ("lha_lh1_fuzz", lh1_seeds),
    ("lha_larc_fuzz", larc_seeds),
    ("lha_static_fuzz", lha_static_seeds),
    ("lh5_encode_fuzz", lh5_encode_seeds),
    ("arj_decode_fuzz", arj_decode_seeds),
    ("arj_encode_fuzz", arj_encode_seeds),
    ("arj_headers_fuzz", arj_headers_seeds),
    ("rar_decode_fuzz", rar_decode_seeds),
    ("rar15_encode_fuzz", rar15_encode_seeds),
    ("zip_headers_fuzz", zip_seeds),
    ("sfx_zip_walk_fuzz", zip_seeds),
    ("sfx_rar_walk_fuzz", rar_headers_seeds),
    ("sfx_lha_walk_fuzz", lha_headers_seeds),
    ("companion_data_archive_fuzz", companion_data_archive_seeds),
    ("remove_rewrite_fuzz", remove_rewrite_seeds),
    ("remove_log_fuzz", remove_log_seeds),
    ("span_zip_records_fuzz", span_zip_records_seeds),
    ("zip_stub_copy_fuzz", zip_stub_copy_seeds),
    ("tar_walk_fuzz", tar_seeds),
    ("lha_headers_fuzz", lha_headers_seeds),
    ("rar_headers_fuzz", rar_headers_seeds),
    ("gzip_header_fuzz", gzip_seeds),
    ("menu_text_fuzz", menu_text_seeds),
    ("entry_name_fuzz", entry_name_seeds),
    ("tgz_probe_fuzz", tgz_probe_seeds),
    ("help_directory_fuzz", help_directory_seeds),
    ("help_system_fuzz", help_system_seeds),
    ("help_phrases_fuzz", help_phrases_seeds),
    ("help_topics_fuzz", help_topics_seeds),
    ("help_pictures_fuzz", help_pictures_seeds),
    ("icon_cache_fuzz", icon_cache_seeds),
    ("topic_format_fuzz", topic_format_seeds),
    ("menu_loaders_fuzz", menu_loaders_seeds),
    ("layout_words_fuzz", layout_words_seeds),
    ("ne_module_fuzz", ne_module_seeds),
    ("version_block_fuzz", version_block_seeds),
    ("shell_request_fuzz", shell_request_seeds),
    ("drop_files_fuzz", drop_files_seeds),
    ("join_zip_records_fuzz", join_zip_seeds),
    ("lines_roundtrip_fuzz", lines_roundtrip_seeds),
    ("find_matcher_fuzz", find_matcher_seeds),
    ("editor_undo_fuzz", editor_undo_seeds),
]


def main():
    if not os.path.isfile(os.path.join(FIXTURES, "MANIFEST.tsv")):
        raise SystemExit("make-seeds: no fixture pack at %s" % FIXTURES)
    rows = []
    for fuzzer, seeder in SEEDERS:
        folder = os.path.join(CORPUS, fuzzer)
        # Seeds made by other means (fuzz/README.md) share some folders:
        # only the files written here are replaced.
        os.makedirs(folder, exist_ok=True)
        for name, data, (source, licence) in seeder():
            if len(data) > SEED_LIMIT:
                raise SystemExit("make-seeds: %s/%s has %d bytes, over %d" % (fuzzer, name, len(data), SEED_LIMIT))
            with open(os.path.join(folder, name), "wb") as handle:
                handle.write(data)
            rows.append("%s/%s\t%d\t%s\t%s" % (fuzzer, name, len(data), source, licence))
    with open(os.path.join(CORPUS, "MANIFEST.tsv"), "w", encoding="utf-8") as manifest:
        manifest.write("seed\tbytes\tsource\tlicence\n")
        manifest.write("\n".join(rows) + "\n")
    print("make-seeds: %d seeds for %d fuzzers" % (len(rows), len(SEEDERS)))


if __name__ == "__main__":
    main()
