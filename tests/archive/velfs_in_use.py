"""An archive that another process holds open (sharing nothing) cannot be
changed or read: velfs names the cause, "the file is in use" (error 12003),
never a missing file, and the archive keeps its bytes. The same commands
succeed once the other process has let the file go (the control rows). A
held plain file is in use for cat too."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
import winerun  # noqa: E402

HOLDER = os.path.join("tests", "archive", "hold_file_probe.exe")
IN_USE = "the file is in use (error 12003)"
MISSING = "no such file or directory"

check = vz.Check("velfs-in-use")
winerun.built_program(check.args, HOLDER)
source = check.path("source")
os.makedirs(source)
for name in ("keep.txt", "gone.txt"):
    with open(os.path.join(source, name), "wb") as f:
        f.write(name.encode() * 300)


class Holder:
    """hold_file_probe running on the file until the block ends."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        wine_run = os.path.join(check.args.source_dir, "scripts", "wine-run")
        exe = winerun.built_program(check.args, HOLDER)
        self.process = subprocess.Popen([wine_run, check.args.build_dir, exe, check.win(self.path)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.process.stdout.readline().decode("latin-1").strip()
        if line != "held":
            self.process.kill()
            vz.fail("hold_file_probe did not take %s: %r %s" % (self.path, line,
                                                                self.process.stderr.read().decode("latin-1")))
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()
        if self.process.wait(timeout=60) != 0:
            vz.fail("hold_file_probe ended with %d" % self.process.returncode)


def archive_copy(name):
    path = os.path.abspath(check.path(name))
    if os.path.exists(path):
        os.remove(path)
    check.host(["zip", "-q", "-X", path, "keep.txt", "gone.txt"], cwd=source)
    return path


def member_list(path):
    listed = check.host(["unzip", "-Z1", path]).stdout.decode("latin-1")
    return sorted(listed.split())


# Command (with {a} for the archive's root, {f} for its file), and the
# members after it ran on a free archive.
CASES = [
    ("rm", ["rm", "{a}\\gone.txt"], ["keep.txt"]),
    ("cp into", ["cp", "{src}", "{a}\\added.txt"], ["added.txt", "gone.txt", "keep.txt"]),
    ("mkdir", ["mkdir", "{a}\\newdir"], ["gone.txt", "keep.txt", "newdir/"]),
    ("a", ["a", "{f}", "{src}"], ["added.txt", "gone.txt", "keep.txt"]),
    ("mv", ["mv", "{a}\\gone.txt", "{a}\\moved.txt"], ["keep.txt", "moved.txt"]),
    ("ls", ["ls", "{a}"], ["gone.txt", "keep.txt"]),
]
extra = check.path("added.txt")
with open(extra, "wb") as f:
    f.write(b"added while the archive was free\n")
for label, command, members_after in CASES:
    archive = archive_copy(label.replace(" ", "-") + ".zip")
    arguments = [part.format(a=check.win(archive) + ":", f=check.win(archive), src=check.win(extra))
                 for part in command]
    with open(archive, "rb") as f:
        before = f.read()
    with Holder(archive):
        held = check.velfs(arguments, code=1)
    print("%s while held:\n%s" % (label, held.text))
    if IN_USE not in held.text or MISSING in held.text:
        vz.fail("velfs %s on a held archive: expected %r, got:\n%s" % (label, IN_USE, held.text))
    with open(archive, "rb") as f:
        if f.read() != before:
            vz.fail("velfs %s on a held archive changed it" % label)
    check.velfs(arguments)
    if member_list(archive) != members_after:
        vz.fail("velfs %s on the free archive left %s" % (label, member_list(archive)))

# A plain file on the drive, held the same way, is in use for cat.
plain = os.path.abspath(check.path("plain.txt"))
with open(plain, "wb") as f:
    f.write(b"a plain file\n")
with Holder(plain):
    held = check.velfs(["cat", check.win(plain)], code=1)
if IN_USE not in held.text:
    vz.fail("velfs cat on a held file: expected %r, got:\n%s" % (IN_USE, held.text))

print("ok")
