"""The change watcher against real change notifications: a scratch folder
becomes the root of a drive letter of the test prefix (a dosdevices link),
the probe watches that drive and a missing one, and this script changes the
folder from the host, as another program would.

Wine reports only changes directly inside a watched folder, so every change
is made in the drive's root."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import winerun  # noqa: E402

# Letters no other test of the file-system layer uses.
CANDIDATE_LETTERS = "vuokihg"


def fail(message, output=""):
    sys.stderr.write(output)
    raise SystemExit("watcher_check: " + message)


def free_letter(dosdevices):
    for letter in CANDIDATE_LETTERS:
        if not os.path.lexists(os.path.join(dosdevices, letter + ":")):
            return letter
    fail("no free drive letter in " + dosdevices)


def read_line(probe, expected_start, seen):
    line = probe.stdout.readline().decode("latin-1").strip()
    seen.append(line)
    if not line.startswith(expected_start):
        probe.kill()
        rest = probe.communicate(timeout=30)
        fail("expected %r, probe said %r" % (expected_start, line),
             "\n".join(seen) + "\n" + rest[0].decode("latin-1") + rest[1].decode("latin-1"))
    return dict(part.split("=", 1) for part in line.split() if "=" in part)


def check_velfs_watch(args, letter, scratch, seen):
    """velfs watch: the layer starts the watcher on the drives it opens, and
    the job's re-read of the root shows both changes of one second once."""
    velfs = winerun.built_program(args, os.path.join("tools", "velfs", "velfs.exe"))
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    watch = subprocess.Popen([wine_run, args.build_dir, velfs, "--no", "watch", letter.upper() + ":", "6"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    read_line(watch, "watching " + letter.upper() + ":", seen)
    os.mkdir(os.path.join(scratch, "four"))
    time.sleep(0.5)
    os.mkdir(os.path.join(scratch, "five"))
    out, err = watch.communicate(timeout=120)
    lines = out.decode("latin-1").split("\n")
    seen.extend(lines)
    if watch.returncode != 0 or lines != ["+ five", "+ four", "reread", ""]:
        fail("velfs watch must show one re-read with both new entries (exit code %d)" % watch.returncode,
             "\n".join(seen) + "\n" + err.decode("latin-1"))


def main():
    args = winerun.parse_args()
    probe_exe = winerun.built_program(args, os.path.join("tests", "fs", "watcher_probe.exe"))
    winerun.built_program(args, os.path.join("tools", "velfs", "velfs.exe"))
    prefix = os.environ.get("WINEPREFIX") or os.path.join(args.build_dir, "wineprefix")
    dosdevices = os.path.join(prefix, "dosdevices")
    if not os.path.isdir(dosdevices):
        winerun.run_windows_tool(args, "cmd.exe", ["/c", "exit", "0"])
    letter = free_letter(dosdevices)
    scratch = winerun.scratch_dir(args.build_dir, "watcher")
    link = os.path.join(dosdevices, letter + ":")
    os.symlink(scratch, link)
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    seen = []
    try:
        probe = subprocess.Popen([wine_run, args.build_dir, probe_exe, letter],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        drive_bit = 1 << (ord(letter) - ord("a"))

        ready = read_line(probe, "ready", seen)
        if int(ready["watched"], 16) != drive_bit:
            fail("a drive without a notification must be left out, the others watched: " + seen[-1])
        if int(ready["asked"], 16) == drive_bit:
            fail("the probe found no missing drive letter to ask for")

        # One change: the drive's pending bit, one wake-up of the main loop.
        os.mkdir(os.path.join(scratch, "one"))
        changed = read_line(probe, "changed", seen)
        if int(changed["mask"], 16) != drive_bit or changed["wakes"] != "1":
            fail("one change must mark the drive and wake the main loop once: " + seen[-1])

        # Two changes within a second: the job re-reads the drive once.
        read_line(probe, "job", seen)
        os.mkdir(os.path.join(scratch, "two"))
        time.sleep(0.5)
        os.mkdir(os.path.join(scratch, "three"))
        reread = read_line(probe, "rereads", seen)
        if reread["rereads"] != "1" or sorted(reread["added"].split(",")) != ["one", "three", "two"]:
            fail("two changes within a second must give one re-read with both: " + seen[-1])

        stopped = read_line(probe, "stopped", seen)
        if stopped["thread-ended"] != "1" or stopped["open-handles"] != "0":
            fail("stop must end the thread and close every notification: " + seen[-1])
        out, err = probe.communicate(timeout=60)
        if probe.returncode != 0:
            fail("the probe ended with %d" % probe.returncode, out.decode("latin-1") + err.decode("latin-1"))
        check_velfs_watch(args, letter, scratch, seen)
    finally:
        os.unlink(link)
    print("\n".join(seen))


if __name__ == "__main__":
    main()
