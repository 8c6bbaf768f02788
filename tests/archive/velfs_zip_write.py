"""Archives that velfs writes or changes, checked with the host's tools:
a new archive made by velfs a (plain and encrypted with -p) passes unzip
-t, zip -T and 7z t and unzips to its source; each change of a host-made
archive (add, add into a directory, delete, rename of a file and of a
directory, new directories, label) is written back into an archive that
passes all three tests, unzips to the changed tree, and keeps the packed
bytes of every member it did not touch. ls, cat and cp reach members
through archive paths."""

import os
import shutil
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

check = vz.Check("velfs-zip-write")
tree = check.path("tree")
vz.build_tree(tree)


def unzip_to(archive, label, password=None):
    target = check.path("unzipped-" + label)
    shutil.rmtree(target, ignore_errors=True)
    check.host(["unzip", "-q"] + (["-P", password] if password else []) + [archive, "-d", target])
    return target


def packed_members(archive):
    """name -> (method, CRC, packed bytes as stored) of every member."""
    members = {}
    with open(archive, "rb") as f:
        data = f.read()
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            at = info.header_offset
            if data[at:at + 4] != b"PK\x03\x04":
                vz.fail("%s: no local header for %s" % (archive, info.filename))
            name_length, extra_length = struct.unpack("<HH", data[at + 26:at + 30])
            start = at + 30 + name_length + extra_length
            members[info.filename] = (info.compress_type, info.CRC, data[start:start + info.compress_size])
    return members


# New archives

made = check.path("made.zip")
check.velfs(["a", check.win(made), check.win(tree)])
check.check_archive(made)
vz.compare_trees(tree, os.path.join(unzip_to(made, "made"), "tree"))
# Adding to it again replaces members and adds new ones.
extra = check.path("extra file.txt")
with open(extra, "wb") as f:
    f.write(b"added later\r\n" * 100)
os.utime(extra, (vz.STAMP, vz.STAMP))
check.velfs(["a", check.win(made), check.win(extra), check.win(os.path.join(tree, "one byte"))])
check.check_archive(made)
with zipfile.ZipFile(made) as z:
    names = set(z.namelist())
    if "extra file.txt" not in names or "one byte" not in names or z.read("one byte") != b"x":
        vz.fail("second velfs a: members %r" % sorted(names))

secret = check.path("secret.zip")
check.velfs(["a", "-p", "pass word", check.win(secret), check.win(tree)])
check.check_archive(secret, "pass word")
vz.compare_trees(tree, os.path.join(unzip_to(secret, "secret", "pass word"), "tree"))
with zipfile.ZipFile(secret) as z:
    if not all(info.flag_bits & 1 for info in z.infolist() if not info.is_dir()):
        vz.fail("velfs a -p wrote members without encryption")
if check.host(["unzip", "-t", "-P", "wrong", secret], code=None).returncode == 0:
    vz.fail("unzip took a wrong password")
back = check.path("secret-back")
check.velfs(["x", "-p", "pass word", check.win(secret), check.win(back)])
vz.compare_trees(tree, os.path.join(back, "tree"))

# A missing archive whose name is no archive's is not made.
check.velfs(["a", check.win(check.path("not-an-archive.txt")), check.win(extra)], code=1)
if os.path.exists(check.path("not-an-archive.txt")):
    vz.fail("velfs a made a file of a name no archive has")

# Changes of an archive the host made

base = check.path("base.zip")
check.host(["zip", "-q", "-r", "-9", base, "."], cwd=tree)
original = packed_members(base)
model = check.path("model")
shutil.copytree(tree, model)
root = check.win(base) + ":"
touched = set()


def change(arguments, host_change, names):
    """Runs one velfs command on the archive, applies the same change to
    the model tree, and checks the written-back archive."""
    check.velfs(arguments)
    host_change()
    touched.update(names)
    check.check_archive(base)
    vz.compare_trees(model, unzip_to(base, "step"))
    now = packed_members(base)
    for name, stored in original.items():
        if name not in touched and now.get(name) != stored:
            vz.fail("after velfs %s: the untouched member %s changed" % (" ".join(arguments), name))


def host_copy(source, target):
    shutil.copyfile(source, target)
    shutil.copystat(source, target)


change(["a", root, check.win(extra)], lambda: host_copy(extra, os.path.join(model, "extra file.txt")), [])
change(["a", root + "\\sub\\deeper", check.win(extra)],
       lambda: host_copy(extra, os.path.join(model, "sub", "deeper", "extra file.txt")), [])
change(["rm", root + "\\one byte"], lambda: os.remove(os.path.join(model, "one byte")), ["one byte"])
change(["mv", root + "\\text file.txt", root + "\\renamed.txt"],
       lambda: os.rename(os.path.join(model, "text file.txt"), os.path.join(model, "renamed.txt")),
       ["text file.txt"])
change(["mv", root + "\\sub\\deeper", root + "\\sub\\renamed deeper"],
       lambda: os.rename(os.path.join(model, "sub", "deeper"), os.path.join(model, "sub", "renamed deeper")),
       [name for name in original if name.startswith("sub/deeper/")])
change(["mkdir", "-p", root + "\\new dir\\inner"],
       lambda: os.makedirs(os.path.join(model, "new dir", "inner")), [])
change(["rm", "-r", root + "\\empty dir"], lambda: os.rmdir(os.path.join(model, "empty dir")), ["empty dir/"])

# Members read through archive paths.
listed = check.velfs(["ls", root + "\\sub"]).stdout.decode("cp1252").splitlines()
if [line.split(" ", 5)[5] for line in listed] != ["random.bin", "renamed deeper", "window edge.dat"]:
    vz.fail("ls in the archive: %r" % listed)
if check.velfs(["cat", root + "\\sub\\window edge.dat"]).stdout != \
        open(os.path.join(tree, "sub", "window edge.dat"), "rb").read():
    vz.fail("cat of a member gives other bytes")
copied = check.path("copied.bin")
check.velfs(["cp", root + "\\sub\\random.bin", check.win(copied)])
if open(copied, "rb").read() != open(os.path.join(tree, "sub", "random.bin"), "rb").read():
    vz.fail("cp out of the archive gives other bytes")
# cp into the archive, encrypted with -p.
check.velfs(["cp", "-p", "pw", check.win(extra), root + "\\sub\\encrypted.txt"])
check.host(["unzip", "-t", "-P", "pw", base])
if check.host(["unzip", "-p", "-P", "pw", base, "sub/encrypted.txt"]).stdout != open(extra, "rb").read():
    vz.fail("cp -p into the archive: the member does not decrypt to the file")

# The label: set, read back, and the archive still passes the tools.
check.velfs(["label", root, "ZIP LABEL"])
if check.velfs(["label", root]).stdout != b"ZIP LABEL\n":
    vz.fail("velfs label does not read back the label of the archive")
check.host(["unzip", "-t", "-P", "pw", base])
check.host(["7z", "t", "-ppw", base])
now = packed_members(base)
for name, stored in original.items():
    if name not in touched and now.get(name) != stored:
        vz.fail("after the label: the untouched member %s changed" % name)

shutil.rmtree(check.base, ignore_errors=True)
print("velfs a (plain, -p), add/delete/rename/mkdir/label on a zip -9 archive: unzip -t, zip -T, 7z t pass and "
      "untouched members keep their bytes")
