#!/usr/bin/env python3
"""The taskbar icons on Wine's real taskbar, in a shell desktop on a private
display: the cells from the right edge hold the main icon, the two desktops
and the drives' pairs in the order they were added (found with the drop
window's hit test); the current desktop's picture differs from the other's
in sampled pixels; xdotool clicks on the cells give the actions of the
click table (a drive's letter icon opens it, press on a drive's icon and
release on its letter opens it, across two drives nothing, a short right
click gives the drive popup, the main icon's right click the system menu).
A screenshot is kept in the build folder."""

import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

PROBE = os.path.join("tests", "app", "tray_probe.exe")
TOOLS = ["xdotool", "import", "convert", "Xvfb"]
MAIN, FIRST_DESKTOP = 56, 52
READY_SECONDS = 60
# Longer than the system's double-click time.
PACE_SECONDS = 0.7


def wait_for(path, word, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as handle:
                lines = handle.read().split("\n")
            if word in lines:
                return lines
        time.sleep(0.2)
    raise SystemExit("check_taskbar: the probe never wrote %r" % word)


def pixel(display, screenshot, x, y):
    out = subprocess.run(["convert", screenshot, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                         capture_output=True, text=True, check=True, env=dict(os.environ, DISPLAY=display))
    return out.stdout.strip()


def main():
    args = winerun.parse_args()
    host_tools.require("check_taskbar", *TOOLS)
    scratch = winerun.scratch_dir(args.build_dir, "check_taskbar")
    transcript = os.path.join(scratch, "transcript.txt")
    done = os.path.join(scratch, "done")
    for path in (transcript, done):
        if os.path.exists(path):
            os.remove(path)
    failures = []
    with private_display.start() as display:
        env = {"DISPLAY": display}
        runner = threading.Thread(target=winerun.run_windows, kwargs=dict(
            args=args, program=PROBE, arguments=[winerun.windows_path(args.build_dir, transcript),
                                                 winerun.windows_path(args.build_dir, done)],
            env=env, desktop="shell,1024x768", check=False, timeout=120))
        runner.start()
        lines = wait_for(transcript, "ready", READY_SECONDS)
        cells = [tuple(int(v) for v in line.split()[1:]) for line in lines if line.startswith("cell ")]
        ids = [cell[0] for cell in cells]
        where = {cell[0]: (cell[1], cell[2]) for cell in cells}
        print("cells from the right:", ids)
        if ids[:3] != [MAIN, FIRST_DESKTOP, FIRST_DESKTOP + 1]:
            failures.append("main and desktop icons are not the rightmost cells in order: %s" % ids)
        drives = ids[3:]
        if len(drives) < 2 or len(drives) % 2 or drives != sorted(drives) or \
                any(drives[i] + 1 != drives[i + 1] for i in range(0, len(drives), 2)):
            failures.append("drive cells are not pairs in letter order: %s" % drives)
        if 4 not in where or 5 not in where:
            failures.append("drive C has no cells: %s" % ids)

        screenshot = os.path.join(args.build_dir, "check_taskbar.png")

        def desktop_pixels():
            """The current and the other desktop's icon, taken again until
            they differ (the taskbar paints late on a loaded machine) or
            the time is up."""
            subprocess.run(["import", "-window", "root", screenshot], check=True, env=dict(os.environ, **env))
            return (pixel(display, screenshot, where[FIRST_DESKTOP][0] - 6, where[FIRST_DESKTOP][1] - 4),
                    pixel(display, screenshot, where[FIRST_DESKTOP + 1][0] - 6, where[FIRST_DESKTOP + 1][1] - 4))

        deadline = time.monotonic() + READY_SECONDS
        current, other = desktop_pixels()
        while current == other and time.monotonic() < deadline:
            current, other = desktop_pixels()
        print("current desktop pixel", current, "other desktop pixel", other)
        if current == other:
            failures.append("the current and the other desktop's icons look alike: %s" % current)

        def xdo(*steps):
            subprocess.run(["xdotool"] + [str(step) for step in steps], check=True, env=dict(os.environ, **env))

        other_drive = drives[2] if len(drives) > 2 else None
        clicks = [
            ("left click on C's letter", lambda: xdo("mousemove", *where[5], "click", 1), ["action 2"]),
            ("press on C, release on its letter",
             lambda: xdo("mousemove", *where[4], "mousedown", 1, "mousemove", *where[5], "mouseup", 1), ["action 2"]),
            # A right press on a drive first starts the drag that a held
            # press becomes (26 + the letter), then the release asks for
            # the popup; the marker's own press on C comes before it.
            ("short right click on C", lambda: xdo("mousemove", *where[4], "click", 3), ["action 28", "action 54"]),
            ("right click on the main icon", lambda: xdo("mousemove", *where[MAIN], "click", 3),
             ["action 82", "action 28"]),
        ]
        if other_drive is not None:
            clicks.append(("press on C, release on another drive",
                           lambda: xdo("mousemove", *where[4], "mousedown", 1, "mousemove", *where[other_drive],
                                       "mouseup", 1), []))
        # What a click gave is what the probe wrote before the action of a
        # later right click on the main icon (on C for the main icon's own
        # case), which must come after it. The pauses around the marker
        # only pace the input: no click becomes a double click with it.

        def written():
            with open(transcript) as handle:
                return [line for line in handle.read().split("\n") if line]

        for name, action, expected in clicks:
            marker, target = ("action 54", where[4]) if "main icon" in name else ("action 82", where[MAIN])
            before = len(written())
            action()
            xdo("sleep", PACE_SECONDS, "mousemove", *target, "click", 3, "sleep", PACE_SECONDS)
            deadline = time.monotonic() + READY_SECONDS
            while written()[before:].count(marker) <= expected.count(marker) and time.monotonic() < deadline:
                time.sleep(0.1)
            lines = written()[before:]
            if lines.count(marker) <= expected.count(marker):
                raise SystemExit("check_taskbar: the marker click on the main icon never arrived after " + name)
            got = lines[:len(lines) - 1 - lines[::-1].index(marker)]
            print(name, "->", got)
            if got != expected:
                failures.append("%s gave %s, not %s" % (name, got, expected))
        open(done, "w").close()
        runner.join(60)
        lines = wait_for(transcript, "done", 30)
    if failures:
        print("\n".join("FAIL: " + failure for failure in failures))
        return 1
    print("check_taskbar: the icons sit in their order and answer their clicks")
    return 0


if __name__ == "__main__":
    sys.exit(main())
