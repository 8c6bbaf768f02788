"""Shared by the velfs ZIP host checks: running velfs and the host's ZIP
tools, a test tree, and comparing an extracted tree with its source (bytes
with diff -r, and last-write times, which ZIP keeps to two seconds)."""

import os
import random
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

VELFS = os.path.join("tools", "velfs", "velfs.exe")
# The tools of check_archive() and compare_trees(), which every check uses.
HOST_TOOLS = ("zip", "unzip", "7z", "diff")
# The zone of scripts/wine-env.sh: ZIP times are local times, so the host
# tools must use the same zone as velfs.
HOST_ENV = dict(os.environ, TZ="Europe/Berlin", LANG="C.UTF-8", LC_ALL="C.UTF-8", MTOOLS_SKIP_CHECK="1")
# An even number of seconds (2023-03-14 10:20:30 UTC): ZIP stores times to
# two seconds.
STAMP = 1678789230


def fail(message):
    raise SystemExit("FAIL: " + message)


class Check:
    def __init__(self, name, tools=(), base_tools=HOST_TOOLS):
        """A check named `name` that needs the host's `base_tools` (the ZIP
        tools unless a format names its own) and `tools`."""
        self.args = winerun.parse_args()
        host_tools.require(name, *(tuple(base_tools) + tuple(tools)))
        winerun.built_program(self.args, VELFS)
        self.base = winerun.scratch_dir(self.args.build_dir, name)

    def path(self, *parts):
        return os.path.join(self.base, *parts)

    def win(self, host_path):
        return winerun.windows_path(self.args.build_dir, host_path)

    def velfs(self, arguments, code=0):
        """Runs velfs; the exit code must be `code` (None: any). Without a
        failure expected, nothing may be reported on standard error."""
        result = winerun.run_windows(self.args, VELFS, arguments, timeout=600, check=False)
        stderr = result.stderr.decode("cp1252", "replace")
        if code is not None and (result.returncode != code or (code == 0 and "velfs:" in stderr)):
            stdout = result.stdout.decode("cp1252", "replace") if result.stdout else ""
            fail("velfs %s: exit %d, expected %d\n%s%s" % (" ".join(arguments), result.returncode, code, stderr,
                                                         stdout[-2000:]))
        result.text = stderr
        return result

    def members(self, archive, flags=(), inner=""):
        """velfs ls -r of a folder of the archive (inner, "" its root) with
        the ls flags: {path with '/': (kind, size, attributes)}."""
        out = self.velfs(["ls", "-r"] + list(flags) + [self.win(archive) + ":" + inner]).stdout.decode("cp1252")
        found = {}
        for line in out.splitlines():
            kind, size, attributes, _date, _time, name = line.split(" ", 5)
            found[name.replace("\\", "/")] = (kind, int(size), attributes)
        return found

    def extract_hostile(self, label, body, name):
        """Writes body as the archive `name` into a folder of its own and
        lets velfs x extract it into a target there (any exit code): the
        target, after checking that nothing was written beside it."""
        parent = self.path("hostile-" + label)
        target = os.path.join(parent, "target")
        os.makedirs(target)
        archive = os.path.join(parent, name)
        with open(archive, "wb") as f:
            f.write(body)
        self.velfs(["x", self.win(archive), self.win(target)], code=None)
        outside = sorted(set(os.listdir(parent)) - {"target", name})
        if outside:
            fail("%s: wrote outside the target: %r" % (label, outside))
        return target

    def host(self, command, code=0, cwd=None, stdin=None):
        result = subprocess.run(command, capture_output=True, env=HOST_ENV, cwd=cwd, stdin=stdin)
        if code is not None and result.returncode != code:
            fail("%s: exit %d, expected %d\n%s%s" % (" ".join(command), result.returncode, code,
                                                     result.stdout.decode("latin-1"),
                                                     result.stderr.decode("latin-1")))
        return result

    def check_archive(self, archive, password=None):
        """unzip -t, zip -T and 7z t all accept the archive."""
        self.host(["unzip", "-t"] + (["-P", password] if password else []) + [archive])
        if not password:
            self.host(["zip", "-T", archive])
        self.host(["7z", "t", "-p" + (password or "")] + [archive])


def crc_of(path):
    with open(path, "rb") as f:
        return zlib.crc32(f.read())


def compare_extracted(label, target, expected):
    """target holds what expected names: {path: (kind "d" or "f", size,
    CRC-32 or None)}."""
    for path, (kind, size, crc) in expected.items():
        got = os.path.join(target, path)
        if kind == "d":
            if not os.path.isdir(got):
                fail("%s: directory %s not extracted" % (label, path))
        elif not os.path.isfile(got) or os.path.getsize(got) != size or (crc is not None and crc_of(got) != crc):
            fail("%s: %s extracted wrong" % (label, path))


def build_tree(root, seed=7):
    """A tree of text and binary files (empty, small, around the 64 KiB
    window, a few hundred KiB), names with blanks and dots, nested and empty
    directories; every entry gets the time STAMP (directories last)."""
    rng = random.Random(seed)
    words = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"\r\n", b"  ", b"zeta"]
    files = {
        "empty.txt": b"",
        "one byte": b"x",
        "text file.txt": b" ".join(rng.choice(words) for _ in range(20000)),
        "sub/random.bin": rng.randbytes(70000),
        "sub/window edge.dat": (b"0123456789abcdef" * 4096)[:65536] + b"!",
        "sub/deeper/mixed.v1.2.log": b"".join(rng.randbytes(300) + rng.choice(words) * 50
                                              for _ in range(400)),
        "sub/deeper/zeros": bytes(200000),
    }
    for rel, data in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    os.makedirs(os.path.join(root, "empty dir"), exist_ok=True)
    os.makedirs(os.path.join(root, "sub", "deeper", "empty too"), exist_ok=True)
    set_times(root)
    return files


def set_times(root):
    for directory, dirs, names in os.walk(root, topdown=False):
        for name in names:
            os.utime(os.path.join(directory, name), (STAMP, STAMP))
    os.utime(root, (STAMP, STAMP))


def compare_trees(source, copy, times=True):
    """The same entries with the same bytes (diff -r; empty directories
    count) and, for files, the same last-write times."""
    result = subprocess.run(["diff", "-r", source, copy], capture_output=True)
    if result.returncode != 0:
        fail("diff -r %s %s:\n%s%s" % (source, copy, result.stdout.decode("latin-1"),
                                       result.stderr.decode("latin-1")))
    for directory, dirs, names in os.walk(source):
        rel = os.path.relpath(directory, source)
        for name in dirs:
            if not os.path.isdir(os.path.join(copy, rel, name)):
                fail("directory %s missing in %s" % (os.path.join(rel, name), copy))
        if not times:
            continue
        for name in names:
            want = int(os.stat(os.path.join(directory, name)).st_mtime)
            got = int(os.stat(os.path.join(copy, rel, name)).st_mtime)
            if want != got:
                fail("%s: time %d, expected %d" % (os.path.join(rel, name), got, want))


def files_below(root):
    """Relative paths of the files below root."""
    found = []
    for directory, dirs, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(found)


def check_full_image(check, name, holds_first):
    """A commit without room on a 360 KB FAT12 image, and a write-back that
    cannot make its new file (the root directory full): the old archive
    `name` (in the image's root) stays whole. holds_first(copy) tells
    whether a copy of the old archive holds first.txt alone."""
    folder = check.path("full-image")
    os.makedirs(folder, exist_ok=True)

    def source(file_name, data):
        path = os.path.join(folder, file_name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    image = os.path.join(folder, "small.img")
    check.velfs(["mkimg", check.win(image), "360K"])
    inner = check.win(image) + ":\\" + name
    check.velfs(["a", inner, check.win(source("first.txt", b"first member\n" * 300))])
    check.host(["fsck.fat", "-n", image])
    before = check.host(["mtype", "-i", image, "::/" + name]).stdout
    check.velfs(["a", inner, check.win(source("big.bin", os.urandom(420000)))], code=1)
    if check.host(["mtype", "-i", image, "::/" + name]).stdout != before:
        fail("%s changed although adding to it failed" % name)
    names = check.host(["mdir", "-b", "-i", image, "::"]).stdout.decode("latin-1").split()
    if [entry for entry in names if not entry.upper().endswith(name)]:
        fail("a stray file was left in the image: %r" % names)
    fillers = [source("F%03d.TXT" % index, b"x") for index in range(112 - len(names))]
    check.host(["mcopy", "-i", image] + fillers + ["::/"])
    result = check.velfs(["rm", inner + "\\first.txt"], code=1)
    if "a changed archive could not be written back" not in result.text:
        fail("a failed write-back was not reported:\n%s" % result.text)
    if check.host(["mtype", "-i", image, "::/" + name]).stdout != before:
        fail("%s changed although its write-back failed" % name)
    copy = os.path.join(folder, "copied-out-" + name)
    check.host(["mcopy", "-i", image, "::/" + name, copy])
    if not holds_first(copy):
        fail("the old %s lost its member" % name)
    check.host(["fsck.fat", "-n", image])
