"""The copy engine against the FAT and ZIP tools: a tree of a host folder
copied into a FAT12 image made by mkfs.fat (with the attribute changes +R
-A) leaves an image that fsck.fat -n finds clean, whose files mcopy gives
back equal and whose attributes mattrib shows; copied into a ZIP archive
made by zip, unzip -t finds every member sound and unzip -p gives them
back; copied out of that archive they compare equal. A file too large for
an empty 360 KB image fails before anything is written and hands back
another-target, leaving the image clean; a file that has no room beside
its old copy there is overwritten in place."""

import filecmp
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import copy_trees  # noqa: E402
import host_tools  # noqa: E402
import winerun  # noqa: E402

args = winerun.parse_args()
host_tools.require("operations_copy_tools", "mkfs.fat", "mcopy", "mattrib", "fsck.fat", "zip", "unzip")
base = winerun.scratch_dir(args.build_dir, "copy-tools")
PROBE = os.path.join("tests", "operations", "copy_probe.exe")

# Text ids the probe prints for the questions it is asked.
NOT_ENOUGH_SPACE = 252
FAILED = 278


def fail(message):
    raise SystemExit("FAIL: " + message)


run = host_tools.run_checked


def win(path):
    return winerun.windows_path(args.build_dir, path)


def mtools_env():
    return dict(os.environ, MTOOLS_SKIP_CHECK="1")


def copy(source, target, *options):
    """The probe's output lines; its run must end with "done" and ask no
    question it was not told the answer to."""
    result = winerun.run_windows(args, PROBE, list(options) + [source, target], timeout=300)
    out = result.stdout.decode("latin-1").splitlines()
    if "done" not in out or any("unexpected" in line for line in out):
        fail("copy_probe %s %s:\n%s" % (source, target, "\n".join(out)))
    return out


TREE = {
    "readme.txt": 700,
    "sub/big.bin": 200000,
    "sub/deep/small.txt": 13,
    "sub/empty": 0,
}
tree = os.path.join(base, "tree")
copy_trees.write_tree(tree, TREE, stamped=True)


def expect_result(out, result):
    if "result %d" % result not in out:
        fail("expected result %d:\n%s" % (result, "\n".join(out)))


# Into a FAT12 image, read-only set and archive cleared on every copy.
image = os.path.join(base, "F.VEL")
run(["mkfs.fat", "-C", "-n", "COPYTEST", "-F", "12", image, "1440"])
out = copy(win(tree), win(image) + ":", "--attributes", "0x21000000")
expect_result(out, 1)
run(["fsck.fat", "-n", image])
back = os.path.join(base, "back")
os.makedirs(back)
run(["mcopy", "-s", "-n", "-i", image, "::/*", back], env=mtools_env())
for rel in TREE:
    if not filecmp.cmp(os.path.join(tree, rel), os.path.join(back, rel), shallow=False):
        fail("%s differs after the trip through the image" % rel)
attributes = run(["mattrib", "-i", image, "::/readme.txt"], env=mtools_env())
flags = attributes.split("::")[0]
if "R" not in flags or "A" in flags:
    fail("mattrib shows %r for readme.txt, expected +R -A" % attributes.strip())

# Into a ZIP archive that zip made.
archive = copy_trees.zip_made_by_zip(base, "A.ZIP")
out = copy(win(tree), win(archive) + ":")
expect_result(out, 1)
tested = run(["unzip", "-t", archive])
if "No errors detected" not in tested:
    fail("unzip -t:\n" + tested)
for rel in TREE:
    with open(os.path.join(tree, rel), "rb") as handle:
        if subprocess.run(["unzip", "-p", archive, rel], capture_output=True).stdout != handle.read():
            fail("%s differs in the archive" % rel)

# Out of the archive again: extracted straight to the drive.
out_dir = os.path.join(base, "out")
os.makedirs(out_dir)
out = copy(win(archive) + ":", win(out_dir))
expect_result(out, 1)
for rel in TREE:
    if not filecmp.cmp(os.path.join(tree, rel), os.path.join(out_dir, rel), shallow=False):
        fail("%s differs after extraction" % rel)

# Again with a changed, newer readme.txt: into the image the overwrite
# question comes once and its "overwrite all" answer holds for the rest
# (the new file is written beside the old one and renamed over it); into
# the archive the files of the same time and size are left as they are.
OVERWRITE = 265
with open(os.path.join(tree, "readme.txt"), "wb") as handle:
    handle.write(copy_trees.content(42, 900))
os.utime(os.path.join(tree, "readme.txt"), (1200000000, 1200000000))
out = copy(win(tree), win(image) + ":", "--replace", "--answer", "%d=3" % OVERWRITE)
expect_result(out, 1)
if [line for line in out if line.startswith("question")] != ["question %d 3" % OVERWRITE]:
    fail("expected one overwrite question:\n" + "\n".join(out))
run(["fsck.fat", "-n", image])
again = os.path.join(base, "again")
os.makedirs(again)
run(["mcopy", "-s", "-n", "-i", image, "::/*", again], env=mtools_env())
if sorted(os.listdir(again)) != ["readme.txt", "sub"]:
    fail("the image's root holds %s" % sorted(os.listdir(again)))
for rel in TREE:
    if not filecmp.cmp(os.path.join(tree, rel), os.path.join(again, rel), shallow=False):
        fail("%s differs after overwriting in the image" % rel)
out = copy(win(tree), win(archive) + ":", "--keep-newer")
expect_result(out, 1)
tested = run(["unzip", "-t", archive])
if "No errors detected" not in tested:
    fail("unzip -t after overwriting:\n" + tested)
with open(os.path.join(tree, "readme.txt"), "rb") as handle:
    if subprocess.run(["unzip", "-p", archive, "readme.txt"], capture_output=True).stdout != handle.read():
        fail("the newer readme.txt did not replace the archive's")

# A move out of the archive: the files of its directory sub are extracted
# and leave the archive, which unzip still finds sound.
moved = os.path.join(base, "moved")
os.makedirs(moved)
out = copy(win(archive) + ":\\sub", win(moved), "--move")
expect_result(out, 1)
for rel in ("big.bin", "deep/small.txt", "empty"):
    if not filecmp.cmp(os.path.join(tree, "sub", rel), os.path.join(moved, rel), shallow=False):
        fail("sub/%s differs after the move out of the archive" % rel)
tested = run(["unzip", "-t", archive])
if "No errors detected" not in tested:
    fail("unzip -t after the move:\n" + tested)
members = run(["unzip", "-Z1", archive]).split()
if any(member.startswith("sub/") and not member.endswith("/") for member in members):
    fail("moved files stay in the archive: %s" % members)

# A file larger than an empty 360 KB image: the free-space question is
# answered "copy", the file fails with the disk full before a byte is
# written, and the failure question is answered "another target".
large = os.path.join(base, "large")
os.makedirs(large)
with open(os.path.join(large, "huge.bin"), "wb") as handle:
    handle.write(copy_trees.content(9, 500000))
small = os.path.join(base, "S.VEL")
run(["mkfs.fat", "-C", "-n", "SMALL", "-F", "12", small, "360"])
out = copy(win(large), win(small) + ":", "--answer", "%d=1" % NOT_ENOUGH_SPACE, "--answer", "%d=3" % FAILED)
expect_result(out, 2)
if "question %d 3" % FAILED not in out:
    fail("the failure question was not asked:\n" + "\n".join(out))
run(["fsck.fat", "-n", small])
# An image without room for the new file beside the old one: the file is
# overwritten in place, and the image stays clean.
for tag, size in (("fill1", 300000), ("fill2", 320000)):
    folder = os.path.join(base, tag)
    os.makedirs(folder)
    with open(os.path.join(folder, "fill.bin"), "wb") as handle:
        handle.write(copy_trees.content(size % 251, size))
    expect_result(copy(win(folder), win(small) + ":"), 1)
run(["fsck.fat", "-n", small])
back_fill = os.path.join(base, "fill.back")
run(["mcopy", "-n", "-i", small, "::/fill.bin", back_fill], env=mtools_env())
if not filecmp.cmp(os.path.join(base, "fill2", "fill.bin"), back_fill, shallow=False):
    fail("the file overwritten in place in the full image differs")
print("copy tools: image, archive, extraction and a full image checked")
