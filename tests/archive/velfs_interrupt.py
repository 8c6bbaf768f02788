"""Ctrl+C during a long velfs x, t or a stops the run through the program's
cancel path: the exit code is the documented 130 with one "interrupted"
line, the member being written is gone (no partial file under its final
name), and no temporary or spool file VEL_*.TMP stays at the root of the
temporary drive. Opening a .tgz, which inflates its TAR into such a spool
file, stops there too: the spool never reaches the TAR's size and nothing
further is made. A cp or mv of one big file between folders stops inside
the file: the partial target is removed, and mv keeps its source. An x or
cp that replaces an existing file leaves the old file as it was. Wine
delivers Ctrl+C to a console program as SIGINT to its process, so the
check sends that once the run's output has begun to grow.

At start velfs removes the VEL_*.TMP files that earlier runs left behind
there, except those another process holds open, fresh ones (a running
instance may have made one a moment ago), read-only ones and other names
that only match by their short alias.

The check runs in a Wine prefix of its own: its drive C: (the temporary
drive) sees no temporary file of any other check."""

import glob
import os
import signal
import subprocess
import sys
import tarfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

VELFS = os.path.join("tools", "velfs", "velfs.exe")
HOLDER = os.path.join("tests", "archive", "hold_file_probe.exe")
CANCELLED = 130
INTERRUPTED = "interrupted; the member or file being written was removed (error 3000)"
# Generous: only a hang reaches it.
EVENT_TIMEOUT = 300
# Large enough that a run is still busy with it when the interrupt lands
# (about ten seconds of decoding): zeros, so the archive stays small.
BIG_SIZE = 2 * 1024 * 1024 * 1024
# A file that cp copies for some fifteen seconds: sparse on the host, with
# one byte set every MARK_STRIDE so that the copy (which leaves runs of
# zeros as holes) writes its target as it goes.
COPY_SIZE = 8 * 1024 * 1024 * 1024
MARK_STRIDE = 64 * 1024 * 1024

args = winerun.parse_args()
host_tools.require("velfs_interrupt", "zip", "unzip")
velfs_exe = winerun.built_program(args, VELFS)
holder_exe = winerun.built_program(args, HOLDER)
base = winerun.scratch_dir(args.build_dir, "velfs-interrupt")
prefix = os.path.join(base, "prefix")
drive_c = os.path.join(prefix, "drive_c")
env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8",
           LC_ALL="C.UTF-8", TZ="Europe/Berlin")
wine_run = os.path.join(args.source_dir, "scripts", "wine-run")


def fail(message):
    raise SystemExit("FAIL: " + message)


def win(path):
    return winerun.windows_path(args.build_dir, path)


def start_wine():
    """The check's own prefix, made fresh, with its wineserver running."""
    subprocess.run(["sh", os.path.join(args.source_dir, "scripts", "wine-prepare.sh"), args.build_dir], env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    winerun.start_prefix_wine(args, env)


def start_velfs(arguments):
    # wine-run ends in an exec of Wine: the process started is the one
    # that runs velfs, and a signal to it reaches velfs.
    return subprocess.Popen([wine_run, args.build_dir, velfs_exe] + arguments, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def temp_files():
    """The VEL_*.TMP files at the root of the temporary drive C:."""
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(drive_c, "*"))
                  if os.path.basename(p).upper().startswith("VEL_") and p.upper().endswith(".TMP"))


def wait_for_growth(process, label, growing):
    """Waits until growing() (a file's size, or None) is above 0: the run
    has begun writing. A run that ends first fails the check."""
    deadline = time.monotonic() + EVENT_TIMEOUT
    while time.monotonic() < deadline:
        size = growing()
        if size:
            return
        if process.poll() is not None:
            out, err = process.communicate()
            fail("%s: velfs ended (exit %d) before its output grew\n%s" % (label, process.returncode,
                                                                         err.decode("latin-1")))
        time.sleep(0.01)
    process.kill()
    fail("%s: the output never grew" % label)


def size_of(path):
    return os.path.getsize(path) if os.path.isfile(path) else None


def big_temp_file():
    """1 once a temporary file has grown past what the small member needs:
    the big member is being decoded."""
    for name in temp_files():
        try:
            if os.path.getsize(os.path.join(drive_c, name)) > 65536:
                return 1
        except OSError:
            pass  # a small member's file, gone again since the listing
    return None


def temp_file_made():
    return 1 if temp_files() else None


def wait_for_end(process, label, watch):
    """Waits for velfs to end after the interrupt, calling watch() (when
    given) as it goes; its output is small enough for the pipes."""
    deadline = time.monotonic() + EVENT_TIMEOUT
    while watch is not None and process.poll() is None and time.monotonic() < deadline:
        watch()
        time.sleep(0.01)
    try:
        return process.communicate(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        fail("%s: velfs did not end after the interrupt" % label)


def interrupt(label, arguments, growing, watch=None, options=()):
    """Starts velfs, interrupts it once growing() says it writes, and checks
    the exit code, the single failure line and the temporary drive."""
    before = temp_files()
    if before:
        fail("%s: temporary files before the run: %r" % (label, before))
    process = start_velfs(list(options) + arguments)
    wait_for_growth(process, label, growing)
    process.send_signal(signal.SIGINT)
    out, err = wait_for_end(process, label, watch)
    err = err.decode("latin-1")
    # Failure lines; a question answered by --yes is none.
    lines = [line for line in err.splitlines() if line.startswith("velfs:") and not line.startswith("velfs: question:")]
    if process.returncode != CANCELLED or lines != ["velfs: %s: %s" % (arguments[0], INTERRUPTED)]:
        fail("%s: exit %d, expected %d with one interrupted line\n%s" % (label, process.returncode, CANCELLED, err))
    left = temp_files()
    if left:
        fail("%s: temporary files left on C:: %r" % (label, left))
    return out.decode("latin-1")


def make_big_zip():
    big = os.path.join(base, "zeros.bin")
    with open(big, "wb") as f:
        f.truncate(BIG_SIZE)
    small = os.path.join(base, "small.txt")
    with open(small, "wb") as f:
        f.write(b"a small member that comes first\n" * 50)
    archive = os.path.join(base, "big.zip")
    subprocess.run(["zip", "-q", "-1", archive, "small.txt", "zeros.bin"], cwd=base, check=True)
    listed = subprocess.run(["unzip", "-Z1", archive], capture_output=True, check=True).stdout.decode().split()
    if listed != ["small.txt", "zeros.bin"]:
        fail("zip made %r" % listed)
    return archive, big


def check_extract(archive):
    target = os.path.join(base, "x-target")
    member = os.path.join(target, "zeros.bin")
    interrupt("x", ["x", win(archive), win(target)], lambda: size_of(member))
    # The member written before stays whole; the one cut short is gone.
    if sorted(os.listdir(target)) != ["small.txt"]:
        fail("x: the target holds %r, expected small.txt alone" % sorted(os.listdir(target)))


def check_extract_over_existing(archive):
    """x replaces an existing file only with a complete member: interrupted
    while the member is written, the old file stays as it was and the
    temporary file beside it is gone."""
    target = os.path.join(base, "x-over")
    os.makedirs(target)
    old = os.path.join(target, "zeros.bin")
    old_bytes = b"the file that was there before the extraction\n" * 100
    with open(old, "wb") as f:
        f.write(old_bytes)

    def member_growing():
        for name in os.listdir(target):
            size = size_of(os.path.join(target, name))
            if name == "zeros.bin" and size != len(old_bytes):
                return 1
            if name.upper().startswith("VEL_") and size and size > 65536:
                return 1
        return None

    interrupt("x over a file", ["x", win(archive), win(target)], member_growing, options=["--yes"])
    if sorted(os.listdir(target)) != ["small.txt", "zeros.bin"]:
        fail("x over a file: the target holds %r, expected small.txt and zeros.bin" % sorted(os.listdir(target)))
    with open(old, "rb") as f:
        if f.read() != old_bytes:
            fail("x over a file: the old zeros.bin changed although its replacement was interrupted")


def check_test(archive):
    out = interrupt("t", ["t", win(archive)], big_temp_file)
    if "zeros.bin" in out:
        fail("t: the interrupted member was reported as tested:\n" + out)


def check_add(big):
    archive = os.path.join(base, "new.zip")
    interrupt("a", ["a", win(archive), win(big)], temp_file_made)
    # The run made the archive and stored nothing in it: it is removed.
    if os.path.exists(archive):
        fail("a: the new archive %s stayed after the interrupt" % archive)


def make_big_tgz():
    """A .tgz of one member of BIG_SIZE zero bytes, deflated as it is made
    (the TAR itself is never on the disk)."""
    archive = os.path.join(base, "big.tgz")
    info = tarfile.TarInfo("zeros.bin")
    info.size = BIG_SIZE
    info.mtime = 946684800
    tar_end = 2 * tarfile.BLOCKSIZE + (-BIG_SIZE % tarfile.RECORDSIZE)
    chunk = bytes(1 << 20)
    packer = zlib.compressobj(1, zlib.DEFLATED, 31)
    with open(archive, "wb") as out:
        out.write(packer.compress(info.tobuf(format=tarfile.USTAR_FORMAT)))
        for _ in range(BIG_SIZE // len(chunk)):
            out.write(packer.compress(chunk))
        out.write(packer.compress(bytes(tar_end)))
        out.write(packer.flush())
    with tarfile.open(archive, "r:gz") as check:
        first = check.next()
        if first is None or first.name != "zeros.bin" or first.size != BIG_SIZE:
            fail("the .tgz made holds %r" % first)
    return archive


def check_opening_tgz(archive):
    """Ctrl+C while the opening inflates the TAR into its spool file."""
    target = os.path.join(base, "tgz-target")
    largest = [0]

    def watch_spool():
        for name in temp_files():
            try:
                largest[0] = max(largest[0], os.path.getsize(os.path.join(drive_c, name)))
            except OSError:
                pass  # deleted since the listing

    interrupt("x of a .tgz", ["x", win(archive), win(target)], big_temp_file, watch_spool)
    if largest[0] >= BIG_SIZE:
        fail("x of a .tgz: the spool grew to %d bytes after the interrupt: the inflation went on" % largest[0])
    # The opening failed: the target directory was never made.
    if os.path.exists(target):
        fail("x of a .tgz: the run went on after the interrupt and made %s" % target)


def make_marked_file():
    path = os.path.join(base, "marked.bin")
    with open(path, "wb") as f:
        f.truncate(COPY_SIZE)
        for offset in range(0, COPY_SIZE, MARK_STRIDE):
            f.seek(offset)
            f.write(b"\x01")
    return path


def check_copy_and_move(source):
    """cp to another folder of the drive, mv to another drive (a copy and
    a removal), cp over an existing file (which stays as it was):
    (command, target on the host, its Windows path, the old file's bytes
    or None)."""
    copied = os.path.join(base, "copied", "marked.bin")
    moved = os.path.join(drive_c, "moved.bin")
    replaced = os.path.join(base, "replaced", "marked.bin")
    old_bytes = b"the file that was there before the copy\n" * 100
    cases = [("cp", copied, win(copied), None), ("mv", moved, "C:\\moved.bin", None),
             ("cp", replaced, win(replaced), old_bytes)]
    for command, target, target_path, old in cases:
        folder = os.path.dirname(target)
        os.makedirs(folder, exist_ok=True)
        if old is not None:
            with open(target, "wb") as f:
                f.write(old)

        def growing():
            """The target's size (a new file), or 1 once the copy over the
            old file writes, beside it or into it."""
            if old is None:
                return size_of(target)
            if size_of(target) != len(old):
                return 1
            beside = [os.path.join(folder, name) for name in os.listdir(folder) if name.upper().startswith("VEL_")]
            return 1 if any(size_of(path) for path in beside) else None

        label = command if old is None else command + " over a file"
        interrupt(label, [command, win(source), target_path], growing, options=["--yes"])
        if old is None and os.path.exists(target):
            fail("%s: the partial target %s stayed (%d bytes)" % (label, target, os.path.getsize(target)))
        if old is not None:
            if not os.path.isfile(target):
                fail("%s: the old file is gone although its replacement was interrupted" % label)
            with open(target, "rb") as f:
                if f.read() != old:
                    fail("%s: the old file changed although its replacement was interrupted" % label)
            if os.listdir(folder) != ["marked.bin"]:
                fail("%s: the folder holds %r" % (label, os.listdir(folder)))
        if size_of(source) != COPY_SIZE:
            fail("%s: the source is gone or changed" % label)


def old_file(name, data=b"left behind by a killed run\n", age=3600):
    path = os.path.join(drive_c, name)
    with open(path, "wb") as f:
        f.write(data)
    stamp = time.time() - age
    os.utime(path, (stamp, stamp))
    return path


def check_stale_removal():
    """(name, age in seconds, read-only, held by another process, stays)."""
    cases = [
        ("VEL_AAAB.TMP", 3600, False, False, False),
        ("vel_qwer.tmp", 7200, False, False, False),
        ("VEL_AAAC.TMP", 3600, False, True, True),
        ("VEL_AAAD.TMP", 0, False, False, True),
        ("VEL_AAAE.TMP", 3600, True, False, True),
        ("VEL_LONGER_NAME.TMP", 3600, False, False, True),
        ("VEL_AAA1.TMP", 3600, False, False, True),
    ]
    paths = {}
    for name, age, read_only, _held, _stays in cases:
        paths[name] = old_file(name, age=age)
        if read_only:
            os.chmod(paths[name], 0o444)
    holders = []
    try:
        for name, _age, _read_only, held, _stays in cases:
            if not held:
                continue
            holder = subprocess.Popen([wine_run, args.build_dir, holder_exe, "C:\\" + name], env=env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            holders.append(holder)
            line = holder.stdout.readline().decode("latin-1").strip()
            if line != "held":
                fail("hold_file_probe did not take %s: %r" % (name, line))
        result = subprocess.run([wine_run, args.build_dir, velfs_exe, "drives"], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=EVENT_TIMEOUT)
        if result.returncode != 0:
            fail("velfs drives: exit %d\n%s" % (result.returncode, result.stderr.decode("latin-1")))
        for name, _age, _read_only, _held, stays in cases:
            if os.path.exists(paths[name]) != stays:
                fail("stale files: %s %s" % (name, "was removed" if stays else "stayed"))
    finally:
        for holder in holders:
            holder.stdin.close()
            holder.wait(timeout=EVENT_TIMEOUT)
    for name, *_rest in cases:
        if os.path.exists(paths[name]):
            os.chmod(paths[name], 0o644)
            os.remove(paths[name])


def main():
    start_wine()
    try:
        archive, big = make_big_zip()
        check_extract(archive)
        check_extract_over_existing(archive)
        check_test(archive)
        check_add(big)
        check_opening_tgz(make_big_tgz())
        check_copy_and_move(make_marked_file())
        check_stale_removal()
    finally:
        winerun.stop_prefix_wine(env)
    print("velfs interrupt: ok")


main()
