"""Assembles the stub data file Velwin reads when it makes a self-extracting
program: four 32-bit little-endian sizes (ARJ, RAR, ZIP, LHA stubs) and the
stubs back to back in that order. A stub not given has size 0.

Usage: make_stub_data.py --output VELSFX.DAT [--arj F] [--rar F] [--zip F] [--lha F]
"""

import argparse
import struct


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    kinds = ("arj", "rar", "zip", "lha")
    for kind in kinds:
        parser.add_argument("--" + kind)
    args = parser.parse_args()
    stubs = []
    for kind in kinds:
        path = getattr(args, kind)
        stubs.append(open(path, "rb").read() if path else b"")
    with open(args.output, "wb") as out:
        out.write(struct.pack("<4I", *(len(stub) for stub in stubs)))
        for stub in stubs:
            out.write(stub)


if __name__ == "__main__":
    main()
