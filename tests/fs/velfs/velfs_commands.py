"""The other velfs commands against the host: cat gives the file's bytes,
mv moves inside a drive and across drives, rm -r, mkdir -p and rmdir change
what the host sees, drives lists the build drive, questions are answered
from --answers, --yes and --no and reported on standard error, and every
failure ends with exit code 1 and one report line."""

import glob
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402

args = vt.winerun.parse_args()
base = vt.winerun.scratch_dir(args.build_dir, "velfs-commands")
tree = vt.build(os.path.join(base, "tree"), with_big=False)
W = vt.winerun.windows_path(args.build_dir, base)


def velfs(*arguments, code=0):
    result = vt.run_velfs(args, list(arguments), check=False)
    if result.returncode != code:
        vt.fail("velfs %s: exit code %d, expected %d\n%s" % (" ".join(arguments), result.returncode, code,
                                                             result.stderr.decode("cp1252")))
    return result


def host(*parts):
    return os.path.join(base, *parts)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# cat: the bytes of each file, one after the other.
cat = velfs("cat", W + "\\tree\\sizes\\size 12289.bin", W + "\\tree\\a plain.txt")
if cat.stdout != read(host("tree", "sizes", "size 12289.bin")) + read(host("tree", "a plain.txt")):
    vt.fail("cat gives other bytes")
velfs("cat", W + "\\tree\\sizes", code=1)

# mkdir -p makes every level; without -p a missing parent is an error.
velfs("mkdir", "-p", W + "\\made\\one\\two \u00e9")
if not os.path.isdir(host("made", "one", "two \u00e9")):
    vt.fail("mkdir -p made nothing")
velfs("mkdir", W + "\\missing\\below", code=1)
velfs("mkdir", W + "\\made", code=1)
velfs("mkdir", "-p", W + "\\made")

# rmdir removes an empty directory only.
velfs("rmdir", W + "\\made", code=1)
velfs("rmdir", W + "\\made\\one\\two \u00e9")
if os.path.exists(host("made", "one", "two \u00e9")):
    vt.fail("rmdir left the directory")

# mv inside the drive: a file to a new name, a directory into another one.
plain = read(host("tree", "a plain.txt"))
velfs("mv", W + "\\tree\\a plain.txt", W + "\\made\\renamed.txt")
if os.path.exists(host("tree", "a plain.txt")) or read(host("made", "renamed.txt")) != plain:
    vt.fail("mv of a file")
velfs("mv", W + "\\tree\\dir with blanks", W + "\\made")
if not os.path.isfile(host("made", "dir with blanks", "empty")) or os.path.exists(host("tree", "dir with blanks")):
    vt.fail("mv of a directory into a directory")
velfs("mv", W + "\\made", W + "\\made\\one", code=1)

# mv across drives (C: of the test prefix): copied, then removed here.
users = [d for d in glob.glob(os.path.join(args.build_dir, "wineprefix", "drive_c", "users", "*", "Temp"))]
if users:
    temp_host = os.path.join(users[0], "velfs-commands")
    shutil.rmtree(temp_host, ignore_errors=True)
    os.makedirs(temp_host)
    user = os.path.basename(os.path.dirname(users[0]))
    temp_win = "C:\\users\\%s\\Temp\\velfs-commands" % user
    before = read(host("tree", "Caf\u00e9 \u00e9", "Stra\u00dfe \u00df.bin"))
    velfs("mv", W + "\\tree\\Caf\u00e9 \u00e9", temp_win)
    moved = os.path.join(temp_host, "Caf\u00e9 \u00e9", "Stra\u00dfe \u00df.bin")
    if os.path.exists(host("tree", "Caf\u00e9 \u00e9")) or read(moved) != before:
        vt.fail("mv across drives")
    if not os.path.isfile(os.path.join(temp_host, "Caf\u00e9 \u00e9", "deeper", "last one")):
        vt.fail("mv across drives lost a level")
    shutil.rmtree(temp_host)

# rm: files; directories only with -r.
velfs("rm", W + "\\tree\\sizes", code=1)
velfs("rm", "-r", W + "\\tree\\sizes", W + "\\made\\renamed.txt")
if os.path.exists(host("tree", "sizes")) or os.path.exists(host("made", "renamed.txt")):
    vt.fail("rm left entries")
velfs("rm", W + "\\tree\\no such", code=1)

# Questions: replacing a file is asked; the default answer keeps it.
write(host("old.txt"), b"old")
write(host("new.txt"), b"new")
kept = velfs("cp", W + "\\new.txt", W + "\\old.txt", code=1)
if read(host("old.txt")) != b"old":
    vt.fail("cp replaced without a Yes")
lines = kept.stderr.decode("cp1252").splitlines()
if not any(line.startswith("velfs: question: ") and line.endswith("Replace it? -> no") for line in lines):
    vt.fail("the question was not reported: %r" % lines)
if not any(line.startswith("velfs: cp: W:\\") and line.endswith("old.txt: not replaced") for line in lines):
    vt.fail("the failure was not reported: %r" % lines)
velfs("--no", "cp", W + "\\new.txt", W + "\\old.txt", code=1)
os.utime(host("new.txt"), (946684800, 946684800))
velfs("--yes", "cp", W + "\\new.txt", W + "\\old.txt")
if read(host("old.txt")) != b"new":
    vt.fail("cp --yes did not replace")
# The new file was written beside the old one first: that temporary file
# took the old one's place, with the source's time.
if [name for name in os.listdir(base) if name.upper().startswith("VEL_")]:
    vt.fail("the replacement left a temporary file: %r" % os.listdir(base))
if int(os.path.getmtime(host("old.txt"))) != 946684800:
    vt.fail("the replaced file lost the source's time")
write(host("new.txt"), b"newer")
write(host("answers.txt"), b"no\r\n\r\nYES\n")
velfs("--answers", W + "\\answers.txt", "cp", W + "\\new.txt", W + "\\old.txt", code=1)
if read(host("old.txt")) != b"new":
    vt.fail("the first answer (no) was not used")
write(host("answers.txt"), b"yes\n")
velfs("--answers", W + "\\answers.txt", "cp", W + "\\new.txt", W + "\\old.txt")
if read(host("old.txt")) != b"newer":
    vt.fail("the answer yes was not used")
write(host("answers.txt"), b"perhaps\n")
velfs("--answers", W + "\\answers.txt", "drives", code=1)

# Directories need -r and are never copied into themselves.
velfs("cp", W + "\\tree", W + "\\copy", code=1)
velfs("cp", "-r", W + "\\tree", W + "\\tree\\inside", code=1)
if os.path.exists(host("tree", "inside")):
    vt.fail("a directory was copied into itself")
velfs("cp", W + "\\new.txt", W + "\\old.txt", W + "\\not a directory", code=1)

# drives: the build drive is a fixed drive.
drives = velfs("drives").stdout.decode("cp1252").split("\n")
if not any(line.startswith("W: 21 ") for line in drives):
    vt.fail("drives: %r" % drives)

# Command line mistakes.
velfs("frobnicate", code=1)
velfs("ls", "-x", W, code=1)
velfs("cp", W, code=1)
velfs(code=1)
usage = velfs("help").stdout.decode("cp1252").split("\n")
if usage[0] != "usage: velfs [--answers FILE | --yes | --no] COMMAND [FLAGS] OPERANDS" or "  drives" not in usage:
    vt.fail("help: %r" % usage)
velfs("--answers", code=1)
# A path that is not a composite path, and a file taken as a container
# (which no container class accepts).
bad = velfs("ls", "not a path", code=1)
if bad.stdout or b"velfs: ls: not a path: not a valid path" not in bad.stderr:
    vt.fail("ls of an invalid path: %r" % bad.stderr)
inside = velfs("ls", W + "\\new.txt\\below", code=1)
if b"velfs: ls: " + W.encode("cp1252") + b"\\new.txt:\\below: " not in inside.stderr:
    vt.fail("ls below a file: %r" % inside.stderr)

print("velfs commands agree with the host")
