"""Changes that an archive's disk or file refuses, each said once with its
real cause while the archive keeps its bytes:

- a write-back onto a disk that fills up while the new file is written (a
  256 KB tmpfs mounted in the scratch folder; its drive W: reports the free
  space of the build disk, so the room check lets the change through):
  one message that the changes could not be written and that the data
  carrier is full, one failure line that names the archive and the cause,
  exit code 1, the old archive byte for byte as it was
  and nothing else left on the disk (ZIP, LHA, TAR);
- adding a tree (a) or copying one (cp -r) to an archive on a 360 KB disk
  image whose free space the room check knows: the first file without
  room is reported as a full disk, once, and nothing further is tried;
  what went in before is whole (ZIP, LHA, TAR);
- an archive file marked read-only (no write permission on the host) and a
  RAR archive locked by its maker: a, rm (d) and mv (rename) each give one
  message naming the archive and the cause, one failure line, and leave
  the file as it was."""

import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import velfs_rar_common as vr  # noqa: E402
import velfs_zip_common as vz  # noqa: E402

NAME = "velfs-refused-changes"
PEERS = {"zip": ["unzip", "-tq"], "lzh": ["lhasa", "t"], "tar": ["tar", "tf"], "rar": ["lsar", "-t"]}
FULL = "The data carrier is full"


def unmount_stale(build_dir):
    """A mount left by an interrupted run would keep the scratch folder."""
    mount = os.path.join(build_dir, "test-scratch", NAME, "small")
    if os.path.ismount(mount):
        subprocess.run(["umount", mount], check=True)


unmount_stale(vz.winerun.parse_args().build_dir)
check = vz.Check(NAME, ("lhasa", "tar", "unzip", "lsar", "mount", "umount", "mdir", "mcopy", "fsck.fat"),
                 base_tools=())
rng = random.Random(50)


def noise(name, size, folder=None):
    path = os.path.join(folder or check.path(), name)
    with open(path, "wb") as out:
        out.write(rng.randbytes(size))
    return path


def peer_passes(archive, suffix):
    check.host(PEERS[suffix] + [archive])


def reports(text):
    """The message lines (archive messages and questions) and the failure
    lines of a velfs run."""
    lines = text.splitlines()
    messages = [line for line in lines if line.startswith("velfs: message:") or line.startswith("velfs: retry:")
                or line.startswith("velfs: question:")]
    failures = [line for line in lines if line.startswith("velfs:") and line not in messages]
    return messages, failures


def one_message(what, text, parts):
    messages, failures = reports(text)
    if len(messages) != 1 or any(part not in messages[0] for part in parts) or len(failures) != 1:
        vz.fail("%s: expected one message with %r and one failure line, got:\n%s" % (what, parts, text))
    return failures[0]


first = noise("first.bin", 60000)
second = noise("second.bin", 150000)

# A write-back that fills the disk.
small = check.path("small")
os.makedirs(small)
if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", small]).returncode != 0:
    vz.fail("mount -t tmpfs failed: the check needs the right to mount a small file system")
try:
    for suffix in ("zip", "lzh", "tar"):
        archive = os.path.join(small, "old." + suffix)
        check.velfs(["--yes", "a", check.win(archive), check.win(first)])
        with open(archive, "rb") as f:
            before = f.read()
        result = check.velfs(["--yes", "a", check.win(archive), check.win(second)], code=1)
        failure = one_message("a write-back onto a full disk (%s)" % suffix, result.text,
                              ["could not be written", check.win(archive), FULL])
        expected = ("velfs: a: %s: a changed archive could not be written back: the data carrier is full "
                    "(error 11006)" % check.win(archive))
        if failure != expected:
            vz.fail("a write-back onto a full disk (%s): the failure line is\n%s" % (suffix, failure))
        with open(archive, "rb") as f:
            if f.read() != before:
                vz.fail("%s: the archive changed although its write-back failed" % suffix)
        peer_passes(archive, suffix)
        if os.listdir(small) != ["old." + suffix]:
            vz.fail("%s: the failed write-back left %r on the disk" % (suffix, os.listdir(small)))
        os.remove(archive)
finally:
    subprocess.run(["umount", small], check=True)

# Adding a tree where the room check sees that the disk is full.
tree = check.path("tree")
os.makedirs(tree)
for index in range(6):
    noise("f%d.bin" % index, 100000, tree)
# (command, the word of its failure line, its arguments for an archive)
FILLING = [("a", "added", lambda archive: ["a", archive, check.win(tree)]),
           ("cp", "copied", lambda archive: ["cp", "-r", check.win(tree), archive + ":\\tree"])]
for suffix in ("zip", "lzh", "tar"):
    for command, done, arguments in FILLING:
        what = "%s of a tree onto a full disk (%s)" % (command, suffix)
        image = check.path("image-%s-%s.img" % (command, suffix))
        check.velfs(["mkimg", check.win(image), "360K"])
        archive = check.win(image) + ":\\old." + suffix
        check.velfs(["--yes", "a", archive, check.win(first)])
        result = check.velfs(["--yes"] + arguments(archive), code=1)
        failure = one_message(what, result.text, [FULL, archive])
        expected = "velfs: %s: %s: the data carrier is full; nothing more is %s (error 11006)" % (command, archive,
                                                                                                  done)
        if failure != expected:
            vz.fail("%s: the failure line is\n%s" % (what, failure))
        copy = check.path("copied-out-%s.%s" % (command, suffix))
        check.host(["mcopy", "-o", "-i", image, "::/old." + suffix, copy])
        peer_passes(copy, suffix)
        listed = check.velfs(["ls", "-r", archive + ":"]).stdout.decode("cp1252").splitlines()
        added = [line for line in listed if line.split()[-1].startswith("tree\\f")]
        if not 0 < len(added) < 6:
            vz.fail("%s: %d of the 6 files went in" % (what, len(added)))
        check.host(["fsck.fat", "-n", image])

# Archives that must not change: a file marked read-only, a locked RAR.
member = check.path("member.bin")
with open(member, "wb") as out:
    out.write(b"a member\r\n" * 50)
locked = vr.archive_bytes(vr.file_header(b"first.bin", b"a stored member\r\n" * 20), flags=0x04)
CASES = [("zip", "read-only", "denied"), ("lzh", "read-only", "denied"), ("tar", "read-only", "denied"),
         ("rar", "locked", "Modifying locked archives is not permitted")]
for suffix, kind, cause in CASES:
    archive = check.path("%s.%s" % (kind, suffix))
    if suffix == "rar":
        with open(archive, "wb") as out:
            out.write(locked)
    else:
        check.velfs(["--yes", "a", check.win(archive), check.win(first)])
        os.chmod(archive, 0o444)
    with open(archive, "rb") as f:
        before = f.read()
    root = check.win(archive) + ":"
    for command in (["a", check.win(archive), check.win(member)], ["rm", root + "\\first.bin"],
                    ["mv", root + "\\first.bin", root + "\\renamed.bin"]):
        what = "%s on a %s %s archive" % (command[0], kind, suffix)
        result = check.velfs(["--yes"] + command, code=1)
        one_message(what, result.text, [check.win(archive), cause])
        with open(archive, "rb") as f:
            if f.read() != before:
                vz.fail(what + ": the archive changed")
    peer_passes(archive, suffix)
    if kind == "read-only" and os.stat(archive).st_mode & 0o222:
        vz.fail("%s: the archive lost its read-only mark" % archive)

print("ok")
