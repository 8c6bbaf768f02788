"""The rules every self-extracting stub is held to at build time, checked
both ways: finish_stub.py refuses images that break each rule and patches
the integrity word so that the stub's CRC-32 comes out right; the built
stubs keep every rule, and the stub data file holds each in its slot."""

import os
import random
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sfx_support as sx  # noqa: E402
import winerun  # noqa: E402

X86_64_WORD = 0x56534658
# The stub data file's slots in order, with the stub built for each (None:
# not built yet, size 0).
SLOTS = [("ARJ", None), ("RAR", "sfxrar.exe"), ("ZIP", "sfxzip.exe"), ("LHA", "sfxlha.exe")]
GOOD_IMPORTS = "\tDLL Name: KERNEL32.dll\n\tDLL Name: USER32.dll\n"


def clean_image():
    rng = random.Random(7)
    data = bytearray(rng.getrandbits(8) for _ in range(8 * 512))
    for pattern in (b"PK", b"Rar!", b"-"):
        data = data.replace(pattern, b"xx"[:len(pattern)] * (len(pattern) // 2 or 1))
    data = bytearray(data.replace(b"P", b"Q").replace(b"-", b"+"))
    data[1000:1012] = b"VelSfxIW\0\0\0\0"
    return data


def put(data, offset, chunk):
    data = bytearray(data)
    data[offset:offset + len(chunk)] = chunk
    return data


ROWS = [
    ("a clean image", lambda d: d, GOOD_IMPORTS, None),
    ("64 KB", lambda d: d + bytes(64 * 1024 - len(d)), GOOD_IMPORTS, "64 KB or more"),
    ("not a multiple of 512", lambda d: d + b"\0", GOOD_IMPORTS, "no multiple of 512"),
    ("a local-header signature", lambda d: put(d, 2049, b"PK\x03\x04"), GOOD_IMPORTS, "ZIP local-header"),
    ("an end-record signature", lambda d: put(d, 3001, b"PK\x05\x06"), GOOD_IMPORTS, "ZIP end-record"),
    ("the RAR marker", lambda d: put(d, 77, b"Rar!\x1a\x07\x00"), GOOD_IMPORTS, "RAR marker"),
    ("'-' at +2 and +6 of a 512 boundary", lambda d: put(d, 1536 + 2, b"-lh5-"), GOOD_IMPORTS, "'-' at +2 and +6"),
    ("'-' off a 512 boundary", lambda d: put(d, 1537 + 2, b"-lh5-"), GOOD_IMPORTS, None),
    ("an import from advapi32", lambda d: d, GOOD_IMPORTS + "\tDLL Name: ADVAPI32.dll\n", "advapi32.dll"),
    ("no import table", lambda d: d, "", "no imported DLL"),
]


def main():
    args = winerun.parse_args()
    sys.path.insert(0, os.path.join(args.source_dir, "sfx"))
    import finish_stub  # noqa: E402
    failures = sx.Failures("sfx_stub_rules")
    base = clean_image()
    for case, mutate, imports, expected in ROWS:
        found = finish_stub.rule_failures(bytes(mutate(base)), imports)
        if expected is None:
            failures.expect(not found, case, "refused: %s" % found)
        else:
            failures.expect(any(expected in f for f in found), case, "not refused for %r: %s" % (expected, found))
    for word in (0, 0xFFFFFFFF, X86_64_WORD, 0x12345678):
        patched = finish_stub.patch_integrity(bytes(base), word)
        failures.expect(zlib.crc32(patched) == word and len(patched) == len(base), "integrity 0x%08X" % word,
                        "CRC 0x%08X" % zlib.crc32(patched))
        failures.expect(patched[:1008] == base[:1008] and patched[1012:] == base[1012:], "integrity 0x%08X" % word,
                        "bytes outside the four after the tag changed")
    for case, image in (("no tag", base.replace(b"VelSfxIW", b"VelSfxIX")), ("two tags", base + base)):
        try:
            finish_stub.patch_integrity(bytes(image), 1)
            failures.expect(False, case, "patched anyway")
        except SystemExit:
            pass

    stubs = []
    for kind, name in SLOTS:
        if name is None:
            stubs.append(b"")
            continue
        case = "the built %s stub" % kind
        stub_path = winerun.built_program(args, os.path.join("sfx", name))
        stub = open(stub_path, "rb").read()
        stubs.append(stub)
        objdump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", stub_path], capture_output=True, text=True,
                                 check=True).stdout
        broken = finish_stub.rule_failures(stub, objdump)
        failures.expect(not broken, case, "%s" % broken)
        failures.expect(zlib.crc32(stub) == X86_64_WORD, case, "CRC 0x%08X" % zlib.crc32(stub))
        failures.expect("(Windows GUI)" in objdump, case, "not a GUI program")
    for data_file in (os.path.join(args.build_dir, "VELSFX.DAT"),
                      os.path.join(args.build_dir, "tools", "velfs", "VELSFX.DAT")):
        if not failures.expect(os.path.isfile(data_file), data_file, "not built"):
            continue
        data = open(data_file, "rb").read()
        failures.expect(struct.unpack_from("<4I", data) == tuple(len(stub) for stub in stubs)
                        and data[16:] == b"".join(stubs), data_file, "sizes %s" % (struct.unpack_from("<4I", data),))
    failures.finish()


if __name__ == "__main__":
    main()
