"""A private X display for one check: a window check that opens, moves or
clicks windows gets an Xvfb of its own, so that such checks can run in
parallel without seeing each other's windows on the screen.

    with private_display.start() as display:
        winerun.run_windows(args, probe, env={"DISPLAY": display},
                            desktop="mycheck,1024x768")

Xvfb picks a free display number itself (-displayfd), so two checks that
start at the same moment cannot take the same one. Programs of one Wine
prefix share that prefix's default desktop (its screen size, focus and
foreground window), which lives on the display of whoever started it
first: a window check therefore also runs its program on a Wine desktop of
its own (run_windows' `desktop`). The clipboard stays shared by the whole
prefix."""

import contextlib
import os
import select
import subprocess
import time

import host_tools

SCREEN = "1024x768x24"
START_SECONDS = 30


def _read_display_number(read_fd, server):
    """The number Xvfb writes once it accepts connections."""
    deadline = time.monotonic() + START_SECONDS
    text = b""
    while not text.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or server.poll() is not None:
            raise SystemExit("private_display: Xvfb did not start (exit code %s)" % server.poll())
        ready, _, _ = select.select([read_fd], [], [], left)
        if ready:
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise SystemExit("private_display: Xvfb ended before it named its display")
            text += chunk
    return int(text.strip())


@contextlib.contextmanager
def start(screen=SCREEN, server_options=()):
    """Starts Xvfb on a free display (with the server options given, such
    as a keyboard's autorepeat delay); yields the DISPLAY value (":N") and
    stops the server when the block ends."""
    host_tools.require("private_display", "Xvfb")
    read_fd, write_fd = os.pipe()
    try:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
                                   "-nolisten", "tcp", *server_options],
                                  pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.close(write_fd)
    try:
        yield ":%d" % _read_display_number(read_fd, server)
    finally:
        os.close(read_fd)
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
