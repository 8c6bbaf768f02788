"""The change watcher against real change notifications: a scratch folder
becomes the root of a drive letter of the test prefix (a dosdevices link),
the probe watches that drive and a missing one, and this script changes the
folder from the host, as another program would.

Wine reports only changes directly inside a watched folder, so every change
is made in the drive's root."""

import os
import subprocess
import sys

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


def read_reread(watch, seen):
    """The lines of velfs watch up to and with the next "reread"."""
    lines = []
    while not lines or lines[-1] != "reread":
        line = watch.stdout.readline().decode("latin-1")
        if not line:
            break
        lines.append(line.rstrip("\n"))
    seen.extend(lines)
    return lines


def check_velfs_watch(args, letter, scratch, seen):
    """velfs watch: the layer starts the watcher on the drives it opens, and
    the job's re-read of the root shows both changes made together once.
    The re-read of a later change proves that no second re-read of the
    first two came between (the job's timing itself is tested with a fake
    clock in change_watcher_test)."""
    velfs = winerun.built_program(args, os.path.join("tools", "velfs", "velfs.exe"))
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    # Ends after the two re-reads; the time limit only catches a hang.
    watch = subprocess.Popen([wine_run, args.build_dir, velfs, "--no", "watch", "-n", "2", letter.upper() + ":",
                              "120"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    read_line(watch, "watching " + letter.upper() + ":", seen)
    os.mkdir(os.path.join(scratch, "four"))
    os.mkdir(os.path.join(scratch, "five"))
    first = read_reread(watch, seen)
    if first == ["+ five", "+ four", "reread"]:
        os.mkdir(os.path.join(scratch, "six"))
        second = read_reread(watch, seen)
    out, err = watch.communicate(timeout=150)
    seen.extend(out.decode("latin-1").split("\n"))
    if first != ["+ five", "+ four", "reread"]:
        fail("velfs watch must show one re-read with both new entries (exit code %d)" % watch.returncode,
             "\n".join(seen) + "\n" + err.decode("latin-1"))
    if watch.returncode != 0 or second != ["+ six", "reread"] or out:
        fail("the next re-read must show only the later change (exit code %d)" % watch.returncode,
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

        # Two changes together: the job re-reads the drive once.
        read_line(probe, "job", seen)
        os.mkdir(os.path.join(scratch, "two"))
        os.mkdir(os.path.join(scratch, "three"))
        reread = read_line(probe, "rereads", seen)
        if reread["rereads"] != "1" or sorted(reread["added"].split(",")) != ["one", "three", "two"]:
            fail("two changes together must give one re-read with both: " + seen[-1])
        # A later change is re-read next: no other re-read came before it.
        os.mkdir(os.path.join(scratch, "last"))
        marker = read_line(probe, "marker", seen)
        if marker["rereads"] != "2" or marker["added"] != "last":
            fail("the next re-read must be the later change's alone: " + seen[-1])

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
