"""The delete walk on a host folder with the recycle bin (Wine's is the XDG
trash: the files and their .trashinfo must be there) and in a FAT12 image
(fsck.fat must find it sound): files go, the directories they emptied go
after them, a file the user keeps keeps its directory and that one's
parents, and a large delete asks before the first file."""

import os
import stat
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winerun  # noqa: E402
from operation_checks import expect, missing_tools, result, run, write  # noqa: E402

TOOLS = ("mkfs.fat", "mcopy", "mmd", "mattrib", "mdir", "fsck.fat")

# DeleteFlags: Attribute, Verzeichnisse, UseBin.
ASK_PROTECTED = 0x01
USE_BIN = 0x80
# Question text ids: the large delete, a protected file.
LARGE_DELETE = 306
PROTECTED_FILE = 310
BIN_REFUSED = 1970
NO_BIN_IN_CONTAINERS = 297
# Its buttons: delete for good, for all, skip, cancel.
BIN_REFUSED_SKIP = 3
# The longest path the shell's recycle bin is handed.
MAX_PATH = 260



def probe(args, flags, answers, paths, env=None):
    ran = winerun.run_windows(args, os.path.join("tests", "operations", "delete_probe.exe"),
                              ["%x" % flags, answers] + paths, timeout=120, check=False, env=env)
    output = ran.stdout.decode("latin-1") + ran.stderr.decode("latin-1")
    expect("end" in output.splitlines(), "the probe did not finish", output)
    return output


def check_recycle_bin(args, folder, win):
    """Two directories below the deleted one ask the large-delete question;
    the files go to the trash, the emptied directories are removed."""
    host = os.path.join(folder, "host")
    for name in ("a.txt", "b.txt", os.path.join("sub", "c.txt")):
        write(os.path.join(host, "tree", name), "file " + name + "\n")
    data_home = os.path.join(folder, "xdg-data")
    os.makedirs(data_home)
    output = probe(args, ASK_PROTECTED | USE_BIN, "%d=1" % LARGE_DELETE, [win + "\\host\\tree"],
                   env={"XDG_DATA_HOME": data_home})
    lines = output.splitlines()
    expect("question %d" % LARGE_DELETE in lines, "no large-delete question", output)
    expect("ran %s\\host\\tree result=1 finished=3" % win in lines, "the walk did not end well", output)
    expect(not os.path.exists(os.path.join(host, "tree")), "host: tree still there", output)
    trash = os.path.join(data_home, "Trash")
    for name in ("a.txt", "b.txt", "c.txt"):
        expect(os.path.isfile(os.path.join(trash, "files", name)), "trash: %s missing" % name, output)
        info = os.path.join(trash, "info", name + ".trashinfo")
        expect(os.path.isfile(info), "trash: %s.trashinfo missing" % name, output)
        if os.path.isfile(info):
            text = open(info).read()
            expect("[Trash Info]" in text and "Path=" in text, "trash: %s.trashinfo malformed" % name, text)


def check_kept_file(args, folder, win):
    """A read-only file the user keeps stays, and so do its directory and
    that one's parent; the other file goes."""
    keep = os.path.join(folder, "keep")
    write(os.path.join(keep, "inner", "guarded.txt"), "guarded\n")
    write(os.path.join(keep, "inner", "plain.txt"), "plain\n")
    guarded = os.path.join(keep, "inner", "guarded.txt")
    os.chmod(guarded, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    output = probe(args, ASK_PROTECTED, "%d=1,%d=2" % (LARGE_DELETE, PROTECTED_FILE), [win + "\\keep"])
    lines = output.splitlines()
    expect("question %d" % PROTECTED_FILE in lines, "no question for the read-only file", output)
    expect("ran %s\\keep result=1 finished=2" % win in lines, "the walk did not end well", output)
    expect(os.path.isfile(guarded), "the kept file is gone", output)
    expect(not os.path.exists(os.path.join(keep, "inner", "plain.txt")), "the plain file is still there", output)
    os.chmod(guarded, stat.S_IRUSR | stat.S_IWUSR)


def check_bin_refusal(args, folder, win):
    """A file whose path is too long for the shell's bin is not deleted
    behind the user's back: the walk asks, and skipping keeps it."""
    directory = os.path.join(folder, "long")
    windows_directory = win + "\\long"
    while len(windows_directory) < MAX_PATH - 40:
        directory = os.path.join(directory, "d" * 30)
        windows_directory += "\\" + "d" * 30
    name = "n" * (MAX_PATH - len(windows_directory)) + ".txt"
    write(os.path.join(directory, name), "refused\n")
    data_home = os.path.join(folder, "xdg-refused")
    os.makedirs(data_home)
    path = windows_directory + "\\" + name
    output = probe(args, USE_BIN, "%d=%d" % (BIN_REFUSED, BIN_REFUSED_SKIP), [path],
                   env={"XDG_DATA_HOME": data_home})
    lines = output.splitlines()
    expect("question %d" % BIN_REFUSED in lines, "no question after the bin refused the file", output)
    expect("ran %s result=1 finished=1" % path in lines, "the walk did not end well", output)
    expect(os.path.isfile(os.path.join(directory, name)), "the refused file is gone", output)


def check_image(args, folder, win):
    """Files and directories inside a FAT12 image; the image stays sound."""
    image = os.path.join(folder, "F.VEL")
    code, output = run(["mkfs.fat", "-C", "-F", "12", image, "1440"])
    expect(code == 0, "mkfs.fat failed", output)
    write(os.path.join(folder, "x.txt"), "x\n")
    for command in (["mmd", "-i", image, "::DIR", "::DIR/SUB", "::OTHER"],
                    ["mcopy", "-i", image, os.path.join(folder, "x.txt"), "::DIR/X.TXT"],
                    ["mcopy", "-i", image, os.path.join(folder, "x.txt"), "::DIR/SUB/Y.TXT"],
                    ["mcopy", "-i", image, os.path.join(folder, "x.txt"), "::OTHER/Z.TXT"]):
        code, output = run(command)
        expect(code == 0, "preparing the image failed: " + " ".join(command), output)
    # With the bin asked for, the container question comes first: No runs
    # nothing, Yes deletes for good.
    output = probe(args, ASK_PROTECTED | USE_BIN, "%d=2" % NO_BIN_IN_CONTAINERS, [win + "\\F.VEL:\\DIR"])
    lines = output.splitlines()
    expect("question %d" % NO_BIN_IN_CONTAINERS in lines, "no question about the missing bin", output)
    expect("ran %s\\F.VEL:\\DIR result=-2 finished=0" % win in lines, "No still ran the delete", output)
    code, output = run(["mdir", "-i", image, "-b", "::DIR"])
    expect(code == 0 and "X.TXT" in output.upper(), "No still deleted DIR\\X.TXT", output)
    output = probe(args, ASK_PROTECTED | USE_BIN, "%d=1,%d=1" % (NO_BIN_IN_CONTAINERS, LARGE_DELETE),
                   [win + "\\F.VEL:\\DIR"])
    lines = output.splitlines()
    expect("ran %s\\F.VEL:\\DIR result=1 finished=2" % win in lines, "the walk did not end well", output)
    code, output = run(["fsck.fat", "-n", image])
    expect(code == 0, "fsck.fat finds the image damaged", output)
    code, output = run(["mdir", "-i", image, "-b", "::"])
    expect(code == 0 and "DIR" not in output.replace("OTHER", "") and "OTHER" in output,
           "the image's root should hold OTHER only", output)
    code, output = run(["mdir", "-i", image, "-b", "::OTHER"])
    expect(code == 0 and "Z.TXT" in output.upper(), "OTHER\\Z.TXT should stay", output)


def main():
    args = winerun.parse_args()
    if missing_tools("delete_check", TOOLS):
        return 1
    folder = winerun.scratch_dir(args.build_dir, "delete")
    win = winerun.windows_path(args.build_dir, folder)
    check_recycle_bin(args, folder, win)
    check_kept_file(args, folder, win)
    check_bin_refusal(args, folder, win)
    check_image(args, folder, win)
    return result()


if __name__ == "__main__":
    sys.exit(main())
