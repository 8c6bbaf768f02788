#!/usr/bin/env python3
"""Compresses samples with `codec_tool deflate` and inflates the raw stream
with Python's zlib (wbits -15): the bytes must come back unchanged, and the
stream must end exactly with its last block. On text our stream may be at
most a small margin larger than zlib's level 6; the sizes are printed.

Environment: CODEC_TOOL is the path of codec_tool.
"""
import glob
import os
import random
import subprocess
import sys
import zlib

# How much larger than zlib level 6 our output may be on text.
TEXT_MARGIN = 1.01


def words_text(rng, size):
    words = ("the of and archive window stream block code length distance table "
             "literal match deflate file manager folder drive copy move member "
             "header stored fixed dynamic tree hash chain slide source").split()
    out = []
    total = 0
    while total < size:
        word = rng.choice(words) + rng.choice([" ", " ", " ", ", ", ".\n"])
        out.append(word)
        total += len(word)
    return "".join(out).encode()[:size]


# Real program text: the repository's own C++ sources.
SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOURCE_FOLDERS = ("foundation", "fs", "archive", "platform", "tools", "tests")


def source_text(limit):
    """Up to `limit` bytes of the repository's C++ sources, in a fixed order."""
    paths = []
    for folder in SOURCE_FOLDERS:
        for pattern in ("*.h", "*.cpp", "*/*.h", "*/*.cpp"):
            paths += glob.glob(os.path.join(SOURCE_ROOT, folder, pattern))
    data = bytearray()
    for path in sorted(paths):
        try:
            with open(path, "rb") as f:
                data += f.read()
        except OSError:
            continue
        if len(data) >= limit:
            break
    return bytes(data[:limit])


def make_samples():
    rng = random.Random(4104)
    text = words_text(rng, 400000)
    noise = rng.randbytes(150000)
    runs = b"".join(bytes([rng.randrange(256)]) * rng.choice([1, 2, 3, 4, 5, 31, 258, 259, 1000])
                    for _ in range(2000))
    records = b"".join(i.to_bytes(4, "little") + b"\x90\x90" + (i * 2654435761 % 2**32).to_bytes(4, "big")
                       for i in range(40000))
    far = rng.randbytes(32000)
    far_repeats = b"".join(far + rng.randbytes(400) for _ in range(5))
    mixed = text[:300000] + noise + bytes(200000) + records + runs + text[100000:] + noise[:50000]
    samples = [
        ("empty", b"", False),
        ("one byte", b"\x7f", False),
        ("runs", runs, False),
        ("zeros 70000", bytes(70000), False),
        ("words", text, True),
        ("noise", noise, False),
        ("records", records, False),
        ("far repeats", far_repeats, False),
        ("mixed", mixed, False),
    ]
    sources = source_text(3 * 1024 * 1024)
    if len(sources) < 1024 * 1024:
        raise SystemExit("zlib_roundtrip_check: only %d bytes of C++ sources in %s"
                         % (len(sources), os.path.abspath(SOURCE_ROOT)))
    samples.append(("C++ sources", sources, True))
    return samples


def main():
    tool = os.environ.get("CODEC_TOOL")
    if not tool:
        print("zlib_roundtrip_check: CODEC_TOOL is not set", file=sys.stderr)
        return 2
    failures = []
    for name, data, compare_size in make_samples():
        run = subprocess.run([tool, "deflate"], input=data, capture_output=True)
        if run.returncode != 0:
            failures.append(f"{name}: codec_tool failed ({run.returncode}): {run.stderr.decode(errors='replace')}")
            continue
        packed = run.stdout
        inflater = zlib.decompressobj(-15)
        try:
            back = inflater.decompress(packed) + inflater.flush()
        except zlib.error as error:
            failures.append(f"{name}: zlib refuses our stream: {error}")
            continue
        if back != data:
            failures.append(f"{name}: zlib inflates {len(back)} bytes that differ from the {len(data)} given")
        if not inflater.eof or inflater.unused_data:
            failures.append(f"{name}: the stream does not end with its last block "
                            f"(eof {inflater.eof}, {len(inflater.unused_data)} bytes after it)")
        level6 = zlib.compressobj(6, zlib.DEFLATED, -15)
        zlib_size = len(level6.compress(data) + level6.flush())
        print(f"{name:12} {len(data):9} bytes -> ours {len(packed):9}, zlib level 6 {zlib_size:9}")
        if compare_size and len(packed) > zlib_size * TEXT_MARGIN:
            failures.append(f"{name}: {len(packed)} bytes is more than {TEXT_MARGIN} x zlib's {zlib_size}")
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
