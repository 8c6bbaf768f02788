"""Every Wine process of the run's prefix runs without address-space
randomization, and the brk heap of each Windows program lies below the area
Wine reserves for its shared user data page (0x7ffe0000).

Debian's Wine loader has no preloader: the kernel puts the start of its
heap anywhere in the gigabyte above the loader (0x7d000000), and a program
whose heap covers that page ends at its start with exit code 1 and no
output. scripts/wine-layout.sh runs the test scripts without randomization;
this check looks at the processes that came from each way Wine programs
start in a run: Wine's own services and the desktop keeper (started by the
run script), a program run through scripts/wine-run by a check, and a
program that a Windows program started."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winerun  # noqa: E402

KEEPER = os.path.join("tests", "desktop_keeper.exe")
ADDR_NO_RANDOMIZE = 0x0040000
# Wine reserves 0x7ff00000-0x7fff0000 and maps the shared user data page
# at 0x7ffe0000 in it; a heap must end below.
SHARED_DATA_AREA = 0x7FF00000
READY_SECONDS = 60


def read(path):
    with open(path, "rb") as f:
        return f.read()


def prefix_processes(prefix):
    """pid -> (executable, command line) of the processes whose environment
    names the prefix."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix)
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if wanted not in read("/proc/%s/environ" % name).split(b"\0"):
                continue
            found[int(name)] = (os.readlink("/proc/%s/exe" % name),
                                read("/proc/%s/cmdline" % name).replace(b"\0", b" ").decode("latin-1").strip())
        except OSError:
            continue  # ended meanwhile, or not ours to read
    return found


def heap_end(pid):
    """The end of the process's brk heap, or None when it has none."""
    for line in read("/proc/%d/maps" % pid).decode("latin-1").splitlines():
        if line.endswith("[heap]"):
            return int(line.split()[0].split("-")[1], 16)
    return None


def layout_faults(pid, exe, command):
    faults = []
    if int(read("/proc/%d/personality" % pid), 16) & ADDR_NO_RANDOMIZE == 0:
        faults.append("%d %s: address-space randomization is on" % (pid, command))
    end = heap_end(pid) if os.path.basename(exe).startswith("wine64") else None
    if end is not None and end > SHARED_DATA_AREA:
        faults.append("%d %s: heap ends at %#x, above %#x" % (pid, command, end, SHARED_DATA_AREA))
    return faults


def wait_for_line(path, line):
    deadline = time.monotonic() + READY_SECONDS
    while time.monotonic() < deadline:
        with open(path, "rb") as f:
            if line in f.read().splitlines():
                return True
        time.sleep(0.1)
    return False


def main():
    args = winerun.parse_args()
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        raise SystemExit("no WINEPREFIX: run through scripts/run-tests.sh")
    keeper = winerun.windows_path(args.build_dir, winerun.built_program(args, KEEPER))
    wine_run = os.path.join(args.source_dir, "scripts", "wine-run")
    failures = []
    with tempfile.NamedTemporaryFile() as output:
        # cmd, run as a check runs programs, starts the keeper as its child;
        # the keeper holds both until its input ends.
        running = subprocess.Popen([wine_run, args.build_dir, "cmd", "/c", keeper], cwd=args.build_dir,
                                   stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT)
        try:
            if not wait_for_line(output.name, b"desktop ready"):
                raise SystemExit("the keeper run by cmd did not start:\n%s" % read(output.name).decode("latin-1"))
            processes = prefix_processes(prefix)
            for pid, (exe, command) in sorted(processes.items()):
                print(pid, exe, command)
                try:
                    failures += layout_faults(pid, exe, command)
                except OSError:
                    pass  # ended meanwhile
        finally:
            running.stdin.close()
            running.wait(timeout=60)
    commands = [command for _, command in processes.values()]
    for expected in ["cmd.exe /c " + keeper, "explorer.exe /desktop", "services.exe"]:
        if not any(command.endswith(expected) for command in commands):
            failures.append("no process %r of the prefix was found" % expected)
    # The run's keeper and the one cmd started.
    if sum(command.endswith(keeper) for command in commands) < 2:
        failures.append("not both keepers were found: %r" % commands)
    if failures:
        raise SystemExit("\n".join(failures))
    print("wine layout: ok")


if __name__ == "__main__":
    main()
