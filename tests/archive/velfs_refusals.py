"""What an archive format cannot hold is refused before anything is
written, with a line that names the format's own limit: a password (-p)
for a format without encryption (LHA, TAR, TAR in GZIP), a name with a
character outside the code page a format stores names in (LHA, ARJ, TAR,
RAR, TAR in GZIP; ZIP keeps it as UTF-8), and a file larger than a member
of the format can be (4 GiB - 2 bytes for ZIP, 4 GiB - 1 byte for ARJ, LHA
and RAR, 8 GiB - 1 byte for TAR: sparse files on the host, which cost no
disk). A refused
command leaves no archive file it made, and an archive that was there
before keeps every byte and still passes its peer's test (lhasa, arj,
tar, unar). An archive whose file refuses writing is reported once, with
the archive's name and the system's cause; an extraction onto a disk
that fills up says the disk is full once and stops, leaving no partial
file."""

import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

NAME = "velfs-refusals"
PEERS = {"lzh": ["lhasa", "t"], "arj": ["arj", "t"], "tar": ["tar", "tf"], "rar": ["lsar", "-t"],
         "gz": ["tar", "tzf"], "zip": ["unzip", "-tq"]}
FORMAT = {"lzh": "LHA", "arj": "ARJ", "tar": "TAR", "rar": "RAR", "gz": "TAR", "zip": "ZIP"}
GIB = 1 << 30

args = winerun.parse_args()
host_tools.require(NAME, "lhasa", "arj", "tar", "lsar", "unzip", "chattr", "zip", "mdir", "mtype", "fsck.fat")
VELFS = os.path.join("tools", "velfs", "velfs.exe")
winerun.built_program(args, VELFS)
base = winerun.scratch_dir(args.build_dir, NAME)


def fail(message):
    raise SystemExit("FAIL: " + message)


def path(*parts):
    return os.path.join(base, *parts)


def win(host_path):
    return winerun.windows_path(args.build_dir, host_path)


def velfs(arguments, code):
    result = winerun.run_windows(args, VELFS, arguments, timeout=600, check=False)
    text = result.stderr.decode("cp1252", "replace")
    if result.returncode != code:
        fail("velfs %s: exit %d, expected %d\n%s" % (" ".join(arguments), result.returncode, code, text))
    return text


def write(name, data):
    with open(path(name), "wb") as out:
        out.write(data)
    return path(name)


def peer_passes(archive, suffix):
    result = subprocess.run(PEERS[suffix] + [archive], capture_output=True)
    if result.returncode != 0:
        fail("%s %s: exit %d\n%s" % (" ".join(PEERS[suffix]), archive, result.returncode,
                                     result.stdout.decode("latin-1") + result.stderr.decode("latin-1")))


def existing(suffix):
    """An archive of the format that velfs made and its peer reads (made
    once: every refusal below must leave it as it was)."""
    archive = path("old." + suffix)
    if not os.path.exists(archive):
        velfs(["--yes", "a", win(archive), win(plain)], 0)
        peer_passes(archive, suffix)
    return archive


def refused(arguments, archive, suffix, wanted, what):
    """velfs fails with one line holding every text of wanted; a new
    archive is not left behind, an old one keeps its bytes."""
    before = open(archive, "rb").read() if os.path.exists(archive) else None
    text = velfs(arguments, 1)
    lines = [line for line in text.splitlines() if line.startswith("velfs:") and "question:" not in line]
    if len(lines) != 1 or any(part not in lines[0] for part in wanted):
        fail("%s: expected one line with %r, got:\n%s" % (what, wanted, text))
    if before is None and os.path.exists(archive):
        fail("%s: the refused command left the archive file it made (%d bytes)" % (what, os.path.getsize(archive)))
    if before is not None:
        if open(archive, "rb").read() != before:
            fail("%s: the archive that was there changed" % what)
        peer_passes(archive, suffix)


plain = write("plain.txt", b"a member that is stored in the clear\r\n" * 40)

# A password where the format has no encryption.
for suffix in ("lzh", "tar", "gz"):
    for archive in (path("new." + suffix), existing(suffix)):
        refused(["--yes", "a", "-p", "secret", win(archive), win(plain)], archive, suffix,
                ["the %s format cannot encrypt members" % FORMAT[suffix], "nothing was written"],
                "a -p into %s" % os.path.basename(archive))
    refused(["--yes", "cp", "-p", "secret", win(plain), win(path("old." + suffix)) + ":\\copied.txt"],
            path("old." + suffix), suffix, ["the %s format cannot encrypt members" % FORMAT[suffix]],
            "cp -p into old.%s" % suffix)

# Names with a character the format's code page (OEM 437 here) lacks.
os.makedirs(path("names"))
for name, character, new in (("\u00d8re.txt", "\u00d8", True), ("\u20acuro.txt", "\u20ac", False)):
    source = path("names", name)
    with open(source, "wb") as out:
        out.write(b"a name outside the code page\r\n")
    for suffix in ("lzh", "arj", "tar", "rar", "gz"):
        archive = path("new." + suffix) if new else existing(suffix)
        refused(["--yes", "a", win(archive), win(source)], archive, suffix,
                ["cannot be stored in the %s format" % FORMAT[suffix], "'%s'" % character],
                "%s into %s" % (name, os.path.basename(archive)))
    # ZIP stores the name as UTF-8: the control row.
    archive = path("names.zip")
    velfs(["--yes", "a", win(archive), win(source)], 0)
    peer_passes(archive, "zip")
    os.remove(archive)

# Files larger than a member of the format can be: refused at once.
for suffix, size, limit in (("zip", 5 * GIB, "4 GiB - 2 bytes"), ("arj", 5 * GIB, "4 GiB - 1 byte"),
                            ("lzh", 5 * GIB, "4 GiB - 1 byte"), ("rar", 5 * GIB, "4 GiB - 1 byte"),
                            ("tar", 9 * GIB, "8 GiB - 1 byte"), ("gz", 9 * GIB, "8 GiB - 1 byte")):
    big = path("big-%d.bin" % size)
    if not os.path.exists(big):
        with open(big, "wb") as out:
            out.truncate(size)
    archive = path("new." + suffix)
    refused(["--yes", "a", win(archive), win(big)], archive, suffix,
            ["the %s format holds files of at most %s" % (FORMAT[suffix], limit), "nothing was added"],
            "%d bytes into %s" % (size, os.path.basename(archive)))

# An archive whose file refuses writing (immutable on the host, which even
# root cannot write): one message naming the archive and the system's
# cause, no retry questions, no "drive is not ready", a failure line of the
# archive and none of the files that were to go in; the run stops there.
second = write("second.txt", b"a second file for the refused archive\r\n")
for suffix in ("zip", "lzh", "arj", "tar", "rar"):
    archive = existing(suffix)
    before = open(archive, "rb").read()
    if subprocess.run(["chattr", "+i", archive]).returncode != 0:
        fail("chattr +i %s failed: the check needs a file system with immutable files and the right to set them"
             % archive)
    try:
        text = velfs(["--yes", "a", win(archive), win(plain), win(second)], 1)
    finally:
        subprocess.run(["chattr", "-i", archive], check=True)
    messages = [line for line in text.splitlines() if line.startswith("velfs: message:")]
    failures = [line for line in text.splitlines() if line.startswith("velfs: a:")]
    if (len(messages) != 1 or win(archive) not in messages[0] or "denied" not in messages[0]
            or "retry:" in text or "not ready" in text):
        fail("%s refusing writing: expected one message naming it and the refusal, got:\n%s" % (suffix, text))
    if len(failures) != 1 or not failures[0].startswith("velfs: a: %s:" % win(archive)):
        fail("%s refusing writing: expected one failure line of the archive, got:\n%s" % (suffix, text))
    if open(archive, "rb").read() != before:
        fail("%s refusing writing: the archive changed" % suffix)

# Extracting onto a disk that fills up (a 360 KB FAT12 image): the first
# member without room is removed and reported as a full disk, and the run
# stops there; every file left on the image is whole.
tree = path("tree")
os.makedirs(tree)
rng = random.Random(5)
for index in range(8):
    with open(os.path.join(tree, "f%d.bin" % index), "wb") as out:
        out.write(rng.randbytes(100000))
archive = path("tree.zip")
subprocess.run(["zip", "-q", "-r", "-0", archive, "tree"], cwd=base, check=True)
image = path("small.img")
velfs(["mkimg", win(image), "360K"], 0)
text = velfs(["--yes", "x", win(archive), win(image) + ":\\out"], 1)
failures = [line for line in text.splitlines() if line.startswith("velfs: x:")]
if len(failures) != 1 or "the data carrier is full" not in failures[0] or "(error 11006)" not in failures[0]:
    fail("extracting onto a full disk: expected one line saying the disk is full, got:\n%s" % text)
listed = subprocess.run(["mdir", "-b", "-i", image, "::/out/tree"], capture_output=True, check=True)
left = listed.stdout.decode("latin-1").split()
for name in left:
    size = subprocess.run(["mtype", "-i", image, name], capture_output=True, check=True).stdout
    if len(size) != 100000:
        fail("extracting onto a full disk left a partial file %s (%d bytes)" % (name, len(size)))
if not left or len(left) >= 8:
    fail("extracting onto a full disk: %d files on the image" % len(left))
subprocess.run(["fsck.fat", "-n", image], capture_output=True, check=True)

shutil.rmtree(base, ignore_errors=True)
print("ok")
