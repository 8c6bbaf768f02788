#!/usr/bin/env python3
"""Inflates raw deflate streams made by Python's zlib with codec_tool.

Every sample is compressed at each level 0-9 with each strategy (default,
filtered, Huffman only, RLE, fixed) and with window sizes of 2^9 to 2^15
bytes; codec_tool must give back the bytes and their CRC-32. Broken forms of
the streams must fail: cut short, one byte appended, or a wrong size claimed.

Environment: CODEC_TOOL is the path of codec_tool.
"""
import concurrent.futures
import os
import random
import subprocess
import sys
import zlib

STRATEGIES = {
    "default": zlib.Z_DEFAULT_STRATEGY,
    "filtered": zlib.Z_FILTERED,
    "huffman": zlib.Z_HUFFMAN_ONLY,
    "rle": zlib.Z_RLE,
    "fixed": zlib.Z_FIXED,
}


def make_samples():
    rng = random.Random(20261214)
    words = ("the of and archive window stream block code length distance table "
             "literal match deflate velwin file manager folder drive copy move").split()
    text = " ".join(rng.choice(words) + ("\n" if rng.random() < 0.1 else "")
                    for _ in range(9000)).encode()
    binary = b"".join(i.to_bytes(4, "little") + (i * 2654435761 % 2**32).to_bytes(4, "big")
                      for i in range(5000))
    runs = b"".join(bytes([rng.randrange(256)]) * rng.choice([1, 2, 3, 4, 17, 258, 259, 600, 3000])
                    for _ in range(300))
    noise = rng.randbytes(20000)
    # 300 KB: several window turns, far matches and incompressible stretches.
    mixed = bytearray()
    while len(mixed) < 300 * 1024:
        kind = rng.randrange(3)
        if kind == 0:
            mixed += text[rng.randrange(len(text) - 5000):][:rng.randrange(100, 5000)]
        elif kind == 1:
            mixed += rng.randbytes(rng.randrange(10, 3000))
        else:
            start = max(0, len(mixed) - rng.randrange(1, 32768))
            mixed += mixed[start:start + rng.randrange(3, 1000)] or b"x"
    return {
        "text": text,
        "binary": binary,
        "runs": runs,
        "random": noise,
        "empty": b"",
        "one-byte": b"Z",
        "300k": bytes(mixed[:300 * 1024]),
    }


def compress(data, level, strategy, wbits, mem_level=8):
    c = zlib.compressobj(level, zlib.DEFLATED, -wbits, mem_level, STRATEGIES[strategy])
    return c.compress(data) + c.flush()


def settings(name):
    """(level, strategy, window bits, memory level) tuples for a sample."""
    if name == "300k":
        combos = [(level, "default", 15, 8) for level in range(10)]
        combos += [(6, strategy, 15, 8) for strategy in STRATEGIES]
        combos += [(level, "default", wbits, 8) for level in (1, 9) for wbits in (9, 12)]
        combos += [(9, "default", 15, 1), (9, "default", 15, 9)]
        return combos
    combos = [(level, strategy, 15, 8) for level in range(10) for strategy in STRATEGIES]
    combos += [(level, strategy, wbits, 8)
               for wbits in range(9, 15) for level in (1, 6, 9) for strategy in ("default", "filtered")]
    combos += [(6, "default", 15, 1), (6, "default", 15, 9)]
    return combos


def run_tool(tool, stream, size):
    proc = subprocess.run([tool, "inflate", str(size)], input=stream,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return proc.returncode, proc.stdout, proc.stderr.decode(errors="replace")


def check_good(tool, label, data, stream):
    code, out, err = run_tool(tool, stream, len(data))
    if code != 0:
        return [f"{label}: exit {code}: {err.strip()}"]
    if out != data:
        return [f"{label}: output differs ({len(out)} bytes for {len(data)})"]
    want = f"crc {zlib.crc32(data):08X}"
    if want not in err:
        return [f"{label}: expected '{want}' on stderr, got '{err.strip()}'"]
    return []


def broken_forms(data, stream):
    forms = [("cut to 0", stream[:0], len(data))]
    if len(stream) > 1:
        forms.append(("cut by 1", stream[:-1], len(data)))
        forms.append(("cut in half", stream[:len(stream) // 2], len(data)))
    forms.append(("zero byte appended", stream + b"\x00", len(data)))
    forms.append(("0xFF appended", stream + b"\xff", len(data)))
    forms.append(("size + 1", stream, len(data) + 1))
    if data:
        forms.append(("size - 1", stream, len(data) - 1))
    return forms


def check_broken(tool, label, data, stream):
    problems = []
    for what, bad, size in broken_forms(data, stream):
        code, _, err = run_tool(tool, bad, size)
        if code == 0:
            problems.append(f"{label} {what}: accepted")
        elif code != 1:
            problems.append(f"{label} {what}: exit {code}: {err.strip()}")
    return problems


def main():
    tool = os.environ.get("CODEC_TOOL")
    if not tool or not os.path.exists(tool):
        print("zlib_streams_check: CODEC_TOOL is not set to codec_tool", file=sys.stderr)
        return 1
    jobs = []
    seen = set()
    for name, data in make_samples().items():
        for level, strategy, wbits, mem_level in settings(name):
            stream = compress(data, level, strategy, wbits, mem_level)
            label = f"{name} level {level} {strategy} wbits {wbits} memlevel {mem_level}"
            if (name, stream) in seen:
                continue
            seen.add((name, stream))
            jobs.append((check_good, label, data, stream))
            # The broken forms for a few settings of each block kind.
            if (wbits, mem_level) == (15, 8) and (level, strategy) in ((0, "default"), (6, "default"),
                                                                     (1, "fixed"), (9, "huffman")):
                jobs.append((check_broken, label, data, stream))
    problems = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        futures = [pool.submit(check, tool, label, data, stream) for check, label, data, stream in jobs]
        for future in futures:
            problems += future.result()
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"zlib_streams_check: {len(jobs)} checks, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
