"""Checks the clipboard exchange against xclip on the X display that Wine
mirrors its clipboard to: lines the program writes are read with
`xclip -o`, and text put there with `xclip -i` is read back as lines.

Wine empties the clipboard when the writing process ends, so the write probe
keeps running until this script has read the X side. Wine turns CR LF into
LF on export (and back on import) and converts between UTF-8 and the ANSI
(1252) and OEM (437) code pages."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402
import x_clipboard as xc  # noqa: E402


def check_read(args, failures, x_text, codepage, layout, expected):
    got = xc.wine_holds(args, expected, codepage, *layout)
    if got != expected:
        failures.append("xclip -i %r, read %s %s: got %r, expected %r" % (x_text, codepage, layout, got, expected))


def check_write(args, failures, codepage, lines, expected):
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    command = [wine_run, args.build_dir, os.path.join(args.build_dir, xc.PROBE), "write", codepage]
    command += [line.hex() for line in lines]
    probe = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        status = probe.stdout.readline().decode("ascii").strip()
        if status != "written 1":
            failures.append("write %s %r: probe said %r" % (codepage, lines, status))
            return
        got = xc.settled(xc.read_x, expected)
        if got != expected:
            failures.append("write %s %r: xclip -o gave %r, expected %r" % (codepage, lines, got, expected))
    finally:
        probe.stdin.close()
        probe.wait(timeout=60)


def main():
    args = winerun.parse_args()
    host_tools.require("check_clipboard", "xclip")
    if not os.environ.get("DISPLAY"):
        raise SystemExit("check_clipboard needs an X display (DISPLAY is not set)")
    failures = []

    # X to program: LF lines, a tab, a control character, letters outside ASCII.
    x_text = "Grüße\n\tzweite\x01x\n".encode("utf-8")
    if not xc.put_x(x_text):
        failures.append("xclip -i %r: xclip -o never gave it back" % x_text)
    check_read(args, failures, x_text, "ansi", (0, 80, 8),
               [b"Gr\xfc\xdfe", b"        zweite x", b""])
    # OEM text, a start column, lines cut at column 6, tab width 4.
    check_read(args, failures, x_text, "oem", (2, 6, 4),
               [b"Gr\x81\xe1", b"e", b"    zw", b"eite x", b""])

    # Program to X (taking the selection also ends the xclip left above).
    check_write(args, failures, "ansi", [b"Gr\xfc\xdfe", b"\tTab", b""], "Grüße\n\tTab\n".encode("utf-8"))
    check_write(args, failures, "oem", [b"Gr\x81\xe1e", b"x"], "Grüße\nx".encode("utf-8"))

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        raise SystemExit(1)
    print("clipboard exchange with xclip: all cases agree")


if __name__ == "__main__":
    main()
