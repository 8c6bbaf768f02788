"""The copy dialog under Wine, opened by the command runner for a copy
Command, its copy or move button pressed: a tree of a host
folder copied into a FAT12 image made by mkfs.fat leaves an image that
fsck.fat -n finds clean and whose files mcopy gives back equal; copied into
a ZIP archive made by zip, unzip -t finds every member sound; moved out of
the archive, the files arrive equal and leave it. A finished run closes the
dialog and asks nothing."""

import filecmp
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import copy_trees  # noqa: E402
import host_tools  # noqa: E402
import winerun  # noqa: E402

args = winerun.parse_args()
host_tools.require("copy_dialog_check", "mkfs.fat", "mcopy", "fsck.fat", "zip", "unzip")
base = winerun.scratch_dir(args.build_dir, "copy-dialog")
PROBE = os.path.join("tests", "operations", "copy_dialog_probe.exe")


def fail(message):
    raise SystemExit("FAIL: " + message)


run = host_tools.run_checked


def win(path):
    return winerun.windows_path(args.build_dir, path)


def dialog(source, target, *options):
    """The probe's lines; the run must close the dialog, end with "done" and
    ask no question it was not told the answer to."""
    result = winerun.run_windows(args, PROBE, list(options) + [source, target], timeout=240)
    out = result.stdout.decode("latin-1").splitlines()
    if "done" not in out or "closed" not in out or any("unexpected" in line for line in out):
        fail("copy_dialog_probe %s %s:\n%s" % (source, target, "\n".join(out)))
    return out


TREE = {
    "readme.txt": 700,
    "sub/big.bin": 70000,
    "sub/deep/small.txt": 13,
}
tree = os.path.join(base, "tree")
copy_trees.write_tree(tree, TREE)


def same_tree(copy_root, what):
    for rel in TREE:
        if not filecmp.cmp(os.path.join(tree, rel), os.path.join(copy_root, rel), shallow=False):
            fail("%s differs %s" % (rel, what))


# The fields the dialog filled from the Command: its path and arguments.
image = os.path.join(base, "F.VEL")
run(["mkfs.fat", "-C", "-n", "DIALOG", "-F", "12", image, "1440"])
out = dialog(win(tree), win(image) + ":")
if "field 1 " + win(tree) not in out or "field 2 " + win(image) + ":" not in out:
    fail("the dialog's fields:\n" + "\n".join(out))
run(["fsck.fat", "-n", image])
back = os.path.join(base, "back")
os.makedirs(back)
run(["mcopy", "-s", "-n", "-i", image, "::/*", back], env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
same_tree(os.path.join(back, "tree"), "after the trip through the image")

archive = copy_trees.zip_made_by_zip(base, "A.ZIP")
dialog(win(tree), win(archive) + ":")
tested = run(["unzip", "-t", archive])
if "No errors detected" not in tested:
    fail("unzip -t:\n" + tested)
for rel in TREE:
    with open(os.path.join(tree, rel), "rb") as handle:
        if subprocess.run(["unzip", "-p", archive, "tree/" + rel], capture_output=True).stdout != handle.read():
            fail("%s differs in the archive" % rel)

moved = os.path.join(base, "moved")
os.makedirs(moved)
dialog(win(archive) + ":\\tree", win(moved), "--move")
same_tree(os.path.join(moved, "tree"), "after the move out of the archive")
tested = run(["unzip", "-t", archive])
if "No errors detected" not in tested:
    fail("unzip -t after the move:\n" + tested)
if any(member.startswith("tree/") and not member.endswith("/") for member in run(["unzip", "-Z1", archive]).split()):
    fail("moved files stay in the archive")
print("copy dialog: image, archive and a move out of it checked")
