"""Private displays for window checks: two running at once have different
display numbers; a program of the build run on each, on a Wine desktop of
its own, sees that desktop's screen size; a program sent to a display that
is gone cannot open its window (so programs really draw on the display they
are given); and the X server is gone once its check is done.

The programs run one after the other: desktops of one prefix that start at
the same moment share their screen settings, so window checks that run in
parallel need a prefix each as well as a display each."""

import contextlib
import errno
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import private_display  # noqa: E402
import winerun  # noqa: E402

PROBE = os.path.join("tests", "display_probe.exe")
# Stopped displays tried when parallel checks keep taking the number.
REUSE_ATTEMPTS = 5
# Wine desktop -> what the probe must see there.
DESKTOPS = {"velcheck1,800x600": "screen 800x600", "velcheck2,640x480": "screen 640x480"}


def socket_of(display):
    return "/tmp/.X11-unix/X" + display.lstrip(":")


def probe_says(args, display, desktop):
    # explorer ends with 0 whatever the program did: judge what it printed.
    result = winerun.run_windows(args, PROBE, env={"DISPLAY": display}, desktop=desktop, check=False, timeout=60)
    return result.stdout.decode("latin-1").strip()


@contextlib.contextmanager
def reserved(display):
    """Holds the display's abstract socket name, bound and never listened
    on: a server started meanwhile by a check running in parallel skips the
    number (the X server picks the first number whose sockets it can bind),
    and a client finds nothing there. Yields False when a server already
    holds it."""
    holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        holder.bind("\0" + socket_of(display))
    except OSError as error:
        holder.close()
        if error.errno != errno.EADDRINUSE:
            raise
        yield False
        return
    try:
        yield True
    finally:
        holder.close()


def stopped_display_failures(args, display):
    """What a program sent to the stopped display did wrong, or None when
    another server took the number before it could be held."""
    with reserved(display) as held:
        if not held:
            return None
        if os.path.exists(socket_of(display)):
            return ["the X server of %s is still there" % display]
        if probe_says(args, display, "velcheck3,320x240").startswith("screen"):
            return ["a program sent to the stopped display %s opened its window" % display]
        return []


def a_stopped_display(args):
    """The failures of a display started and stopped at once, on the first
    number no parallel check took before it was held."""
    for _ in range(REUSE_ATTEMPTS):
        with private_display.start() as display:
            pass
        failures = stopped_display_failures(args, display)
        if failures is not None:
            return failures
    return ["each of %d stopped displays was still held by a server, its own or another's" % REUSE_ATTEMPTS]


def main():
    args = winerun.parse_args()
    winerun.built_program(args, PROBE)
    failures = []
    displays = {}
    with contextlib.ExitStack() as running:
        for desktop in DESKTOPS:
            displays[desktop] = running.enter_context(private_display.start())
        if len(set(displays.values())) != len(DESKTOPS):
            failures.append("two running displays share a number: %r" % displays)
        for desktop, display in displays.items():
            if not os.path.exists(socket_of(display)):
                failures.append("%s: no X socket for %s" % (desktop, display))
            said = probe_says(args, display, desktop)
            if said != DESKTOPS[desktop]:
                failures.append("%s on %s: the probe said %r, expected %r" % (desktop, display, said, DESKTOPS[desktop]))
    # Display numbers are taken again by the next server that starts, and
    # checks running in parallel start them: a stopped display is judged
    # only while its number is held.
    for desktop, display in displays.items():
        found = stopped_display_failures(args, display)
        failures += a_stopped_display(args) if found is None else found
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print("private displays %s: each its own, each gone afterwards" % ", ".join(sorted(displays.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
