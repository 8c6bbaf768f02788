"""Finishes a linked self-extracting stub and refuses one that breaks a rule
the stubs must keep:

- below 64 KB and a multiple of 512 bytes (the archive follows the stub at
  once; the LHA stub looks for its first header on 512-byte boundaries and
  only in the first 0x10007 bytes);
- no ZIP local or end signature and no RAR marker anywhere in the image
  (the scans would stop inside the stub);
- no 512-aligned offset with '-' at +2 and +6 (an LHA header would be tried
  there);
- imports from kernel32, user32, gdi32, shell32 and comctl32 only.

Then it sets the four bytes after the integrity tag so that the CRC-32 of
the whole stub comes out at the integrity word the code expects.

Usage: finish_stub.py --input linked.exe --output stub.exe --word 0x... --objdump TOOL
"""

import argparse
import re
import subprocess
import sys
import zlib

TAG = b"VelSfxIW"
MAX_SIZE = 64 * 1024
ALIGNMENT = 512
FORBIDDEN = {b"PK\x03\x04": "a ZIP local-header signature", b"PK\x05\x06": "a ZIP end-record signature",
             b"Rar!\x1a\x07\x00": "the RAR marker"}
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comctl32.dll"}
POLY = 0xEDB88320


def crc_table():
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (c >> 1) ^ POLY if c & 1 else c >> 1
        table.append(c)
    return table


TABLE = crc_table()
TOP_BYTE_INDEX = {entry >> 24: index for index, entry in enumerate(TABLE)}


def register_after(reg, data):
    for b in data:
        reg = (reg >> 8) ^ TABLE[(reg ^ b) & 0xFF]
    return reg


def register_before(reg, data):
    """Runs the CRC register backwards over known bytes."""
    for b in reversed(data):
        index = TOP_BYTE_INDEX[reg >> 24]
        reg = (((reg ^ TABLE[index]) << 8) & 0xFFFFFFFF) | (index ^ b)
    return reg


def forcing_bytes(before, after):
    """Four bytes that take the register from `before` to `after`."""
    indices = []
    reg = after
    for _ in range(4):
        index = TOP_BYTE_INDEX[reg >> 24]
        indices.append(index)
        reg = ((reg ^ TABLE[index]) << 8) & 0xFFFFFFFF
    indices.reverse()
    out = bytearray()
    reg = before
    for index in indices:
        out.append((reg ^ index) & 0xFF)
        reg = (reg >> 8) ^ TABLE[index]
    assert reg == after
    return bytes(out)


def patch_integrity(data, word):
    position = data.find(TAG)
    if position < 0 or data.find(TAG, position + 1) >= 0:
        raise SystemExit("the integrity tag must occur exactly once in the stub")
    patch_at = position + len(TAG)
    before = register_after(0xFFFFFFFF, data[:patch_at])
    after = register_before(word ^ 0xFFFFFFFF, data[patch_at + 4:])
    patched = data[:patch_at] + forcing_bytes(before, after) + data[patch_at + 4:]
    assert zlib.crc32(patched) == word
    return patched


def rule_failures(data, objdump_output):
    failures = []
    if len(data) >= MAX_SIZE:
        failures.append("the stub has %d bytes, 64 KB or more" % len(data))
    if len(data) % ALIGNMENT:
        failures.append("the stub's size %d is no multiple of 512" % len(data))
    for pattern, what in FORBIDDEN.items():
        at = data.find(pattern)
        if at >= 0:
            failures.append("the stub holds %s at offset 0x%x" % (what, at))
    for offset in range(0, len(data) - 6, ALIGNMENT):
        if data[offset + 2] == ord("-") and data[offset + 6] == ord("-"):
            failures.append("a 512-aligned offset 0x%x has '-' at +2 and +6" % offset)
    dlls = {name.lower() for name in re.findall(r"DLL Name:\s*(\S+)", objdump_output)}
    if not dlls:
        failures.append("objdump lists no imported DLL")
    for dll in sorted(dlls - ALLOWED_DLLS):
        failures.append("the stub imports from %s" % dll)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--input", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--word", required=True)
    parser.add_argument("--objdump", required=True)
    args = parser.parse_args()
    with open(args.input, "rb") as f:
        data = f.read()
    dump = subprocess.run([args.objdump, "-p", args.input], capture_output=True, text=True, check=True).stdout
    data = patch_integrity(data, int(args.word, 0))
    failures = rule_failures(data, dump)
    if failures:
        for failure in failures:
            sys.stderr.write("%s: %s\n" % (args.input, failure))
        raise SystemExit(1)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
