"""Checks the character tables against Python's cp437 and cp1252 codecs
(Wine runs with ANSI 1252 / OEM 437). Only codes that the codecs map one to
one are compared; the system's best-fit choices for the rest are its own."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import winerun  # noqa: E402

LONG_NAME_REFUSED = set(b'"*/:<>?\\|')


def decode(code, codec):
    try:
        return bytes([code]).decode(codec)
    except UnicodeDecodeError:
        return None


def encode(char, codec):
    if char is None or len(char) != 1:
        return None
    try:
        data = char.encode(codec)
    except UnicodeEncodeError:
        return None
    return data[0] if len(data) == 1 else None


def main():
    args = winerun.parse_args()
    out = winerun.run_windows(args, "tests/foundation/probe_char_tables.exe").stdout.decode("ascii")
    tables = {}
    for line in out.splitlines():
        name, digits = line.split()
        tables[name] = bytes.fromhex(digits)
    failures = []

    def expect(table, code, expected, why):
        got = tables[table][code]
        if got != expected:
            failures.append("%s[0x%02X] = 0x%02X, expected 0x%02X (%s)" % (table, code, got, expected, why))

    compared = 0
    for code in range(256):
        if code <= 32:
            for name in tables:
                expect(name, code, code, "fixed code")
            continue
        # OEM to ANSI and back, where the character exists in both pages.
        oem_char = decode(code, "cp437")
        ansi = encode(oem_char, "cp1252")
        if ansi is not None:
            expect("OemToAnsi", code, ansi, repr(oem_char))
            compared += 1
        ansi_char = decode(code, "cp1252")
        oem = encode(ansi_char, "cp437")
        if oem is not None:
            expect("AnsiToOem", code, oem, repr(ansi_char))
            compared += 1
        # Upper case of long-name characters only, where the codec agrees.
        if code == ord(".") or code in LONG_NAME_REFUSED:
            expect("UpperCase", code, code, "not folded")
        elif ansi_char is not None:
            upper = encode(ansi_char.upper(), "cp1252")
            if upper is not None:
                expect("UpperCase", code, upper, repr(ansi_char))
                compared += 1
        # OEM upper case where the letter and its upper case exist in both
        # pages and fold back to each other.
        if oem_char is not None and ansi is not None:
            upper_char = oem_char.upper()
            oem_upper = encode(upper_char, "cp437")
            if oem_upper is not None and encode(upper_char, "cp1252") is not None \
                    and upper_char.lower() == oem_char:
                expect("OemUpperCase", code, oem_upper, repr(oem_char))
                compared += 1

    # Lower case: each upper form back to the lowest code folding to it.
    upper_table = tables["UpperCase"]
    lowest = {}
    for code in range(256):
        u = upper_table[code]
        if u != code and u not in lowest:
            lowest[u] = code
    for code in range(256):
        expect("LowerCase", code, lowest.get(code, code), "lowest code folding here")

    if compared < 300:
        failures.append("only %d codes compared; the codecs or the probe output look wrong" % compared)
    if failures:
        print("\n".join(failures))
        return 1
    print("character tables agree with cp437/cp1252 on %d codes" % compared)
    return 0


if __name__ == "__main__":
    sys.exit(main())
