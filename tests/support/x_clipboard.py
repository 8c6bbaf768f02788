"""Hands clipboard contents between xclip and the Wine programs of a check.

Wine mirrors its clipboard to the X clipboard of one display, the display of
the prefix's default desktop (scripts/run-tests.sh keeps that desktop on the
run's display), and follows the X side on its own schedule: a new X owner is
seen a moment later, and a loaded machine can hold Wine's answer to xclip up
past xclip's patience. So neither side is read once: each hand-over waits
until the side that receives it holds the expected contents, with a generous
time-out that only catches a hand-over that never happens."""

import subprocess
import time

import winerun

# The probe that reads and writes the clipboard from a Wine program.
PROBE = "tests/foundation/probe_clipboard.exe"
SETTLE_SECONDS = 60
# One xclip -o that Wine does not answer in this time is tried again.
XCLIP_SECONDS = 15
POLL_SECONDS = 0.2


def settled(probe, expected):
    """probe() again and again until it gives expected or SETTLE_SECONDS
    have passed; the last value."""
    deadline = time.monotonic() + SETTLE_SECONDS
    while True:
        value = probe()
        if value == expected or time.monotonic() > deadline:
            return value
        time.sleep(POLL_SECONDS)


def _xclip(direction, target):
    return ["xclip", direction, "-selection", "clipboard"] + (["-t", target] if target else [])


def read_x(target=None):
    """The X clipboard's bytes (as the target, else as text), or None when
    nobody serves them (yet) or the owner did not answer in time."""
    try:
        result = subprocess.run(_xclip("-o", target), capture_output=True, timeout=XCLIP_SECONDS)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout if result.returncode == 0 else None


def put_x(data, target=None):
    """Puts data on the X clipboard with xclip -i (as the target, else as
    text); True once xclip serves it."""
    # xclip stays behind to serve the selection until another owner takes
    # it; it must not hold the check's output open.
    subprocess.run(_xclip("-i", target), input=data,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=XCLIP_SECONDS, check=True)
    return settled(lambda: read_x(target), data) == data


def parse_probe_lines(stdout):
    """The probe's lines as bytes, or None when it found no text."""
    lines = []
    for row in stdout.decode("ascii").splitlines():
        if row == "none":
            return None
        key, _, digits = row.partition(" ")
        if key == "line":
            lines.append(bytes.fromhex(digits))
    return lines


def read_wine(args, codepage="ansi", start=0, maximum=80, tab=8):
    """The clipboard's text as a Wine program reads it, as lines (None: no
    text)."""
    out = winerun.run_windows(args, PROBE, ["read", codepage, str(start), str(maximum), str(tab)])
    return parse_probe_lines(out.stdout)


def wine_holds(args, expected, codepage="ansi", start=0, maximum=80, tab=8):
    """Waits until a Wine program reads expected (lines, or None for no
    text) from the clipboard; the last lines read."""
    return settled(lambda: read_wine(args, codepage, start, maximum, tab), expected)
