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
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

PROBE = "tests/foundation/probe_clipboard.exe"
# Wine notices a new X selection owner, and takes the selection itself after
# a write, on its own schedule: look again for this long before failing.
SETTLE_SECONDS = 20


def xclip_out():
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            capture_output=True, timeout=30)
    return result.stdout if result.returncode == 0 else None


def xclip_in(data):
    # xclip stays behind to serve the selection until another owner takes
    # it; it must not hold this script's output open.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=data,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30, check=True)


def parse_lines(stdout):
    lines = []
    for row in stdout.decode("ascii").splitlines():
        if row == "none":
            return None
        key, _, digits = row.partition(" ")
        if key == "line":
            lines.append(bytes.fromhex(digits))
    return lines


def probe_read(args, codepage, start, maximum, tab):
    out = winerun.run_windows(args, PROBE, ["read", codepage, str(start), str(maximum), str(tab)])
    return parse_lines(out.stdout)


def check_read(args, failures, x_text, codepage, layout, expected):
    deadline = time.time() + SETTLE_SECONDS
    while True:
        got = probe_read(args, codepage, *layout)
        if got == expected or time.time() > deadline:
            break
        time.sleep(0.5)
    if got != expected:
        failures.append("xclip -i %r, read %s %s: got %r, expected %r" % (x_text, codepage, layout, got, expected))


def check_write(args, failures, codepage, lines, expected):
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    command = [wine_run, args.build_dir, os.path.join(args.build_dir, PROBE), "write", codepage]
    command += [line.hex() for line in lines]
    probe = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        status = probe.stdout.readline().decode("ascii").strip()
        if status != "written 1":
            failures.append("write %s %r: probe said %r" % (codepage, lines, status))
            return
        deadline = time.time() + SETTLE_SECONDS
        while True:
            got = xclip_out()
            if got == expected or time.time() > deadline:
                break
            time.sleep(0.5)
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
    xclip_in(x_text)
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
