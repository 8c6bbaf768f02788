"""Letter case through velfs, checked with the host's own view and tools.

Case-only renames (mv Case.txt CASE.TXT) rename the entry on a drive (the
host lists the new spelling, the bytes unchanged, nothing left aside),
inside a ZIP archive made by zip (unzip -Z1 lists the new names, unzip -p
gives the old bytes, unzip -t, zip -T and 7z t pass) and inside a disk image
filled by mcopy (mcopy brings back the new names and the old bytes,
fsck.fat passes); a move onto the very same spelling is still refused.

Paths typed in another case inside containers (an archive made by zip, a
disk image filled by mcopy) name the entries under their stored case: ls
shows it, cp and x make files of the stored names, and failure reports
show the stored part of the path.

Two names that differ only in case in a folder of the host meet in a
target directory that cp -r creates: the second asks whether to replace
the first's file, exactly as in a directory that existed before."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402

args = vt.winerun.parse_args()
base = vt.winerun.scratch_dir(args.build_dir, "velfs-case")
HOST_ENV = dict(os.environ, TZ="Europe/Berlin", LANG="C.UTF-8", LC_ALL="C.UTF-8", MTOOLS_SKIP_CHECK="1")


def win(path):
    return vt.winerun.windows_path(args.build_dir, path)


def velfs(arguments, code=0):
    result = vt.run_velfs(args, arguments, check=False)
    stderr = result.stderr.decode("cp1252")
    if result.returncode != code or (code == 0 and stderr):
        vt.fail("velfs %s: exit %d, expected %d\n%s" % (" ".join(arguments), result.returncode, code, stderr))
    result.text = stderr
    return result


def host(command, cwd=None):
    result = subprocess.run(command, capture_output=True, env=HOST_ENV, cwd=cwd)
    if result.returncode != 0:
        vt.fail("%s: exit %d\n%s%s" % (" ".join(command), result.returncode,
                                       result.stdout.decode("latin-1"), result.stderr.decode("latin-1")))
    return result.stdout


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def names_below(root):
    """Relative paths of every entry below root as the host stores them,
    directories ending in '/'."""
    found = set()
    for directory, dirs, files in os.walk(root):
        rel = os.path.relpath(directory, root)
        for name in dirs:
            found.add(os.path.normpath(os.path.join(rel, name)) + "/")
        for name in files:
            found.add(os.path.normpath(os.path.join(rel, name)))
    return found


# Case-only renames on a drive.

drive = os.path.join(base, "drive")
DATA = {"Case.txt": b"case only\r\n", "Dir/inside.bin": bytes(range(256)) * 3, "Keep.txt": b"kept"}
for rel, data in DATA.items():
    write(os.path.join(drive, rel), data)
D = win(drive)
# (typed source, typed target, the entries afterwards, exit code)
DRIVE_RENAMES = [
    ("\\Case.txt", "\\CASE.TXT", {"CASE.TXT", "Dir/", "Dir/inside.bin", "Keep.txt"}, 0),
    ("\\dir", "\\dIR\\", {"CASE.TXT", "dIR/", "dIR/inside.bin", "Keep.txt"}, 0),
    ("\\case.txt", "\\Case.Txt", {"Case.Txt", "dIR/", "dIR/inside.bin", "Keep.txt"}, 0),
    # The same spelling is the entry itself: refused, nothing changes.
    ("\\KEEP.TXT", "\\Keep.txt", {"Case.Txt", "dIR/", "dIR/inside.bin", "Keep.txt"}, 1),
]
for source, target, after, code in DRIVE_RENAMES:
    result = velfs(["mv", D + source, D + target], code)
    if code and "cannot move an entry into itself" not in result.text:
        vt.fail("mv %s %s: %r" % (source, target, result.text))
    if names_below(drive) != after:
        vt.fail("mv %s %s on the drive: the host holds %r" % (source, target, sorted(names_below(drive))))
for rel, data in {"Case.Txt": DATA["Case.txt"], "dIR/inside.bin": DATA["Dir/inside.bin"]}.items():
    if read(os.path.join(drive, rel)) != data:
        vt.fail("%s: other bytes after the case-only renames" % rel)

# Case-only renames in a ZIP archive and in a disk image.

tree = os.path.join(base, "tree")
MEMBERS = {"first.png": b"\x89PNG not really" * 50, "sub/inner.txt": b"inner text\r\n" * 20,
           "sub/deeper/x.bin": bytes(range(200)) * 40, "Mixed Name.Txt": b"mixed"}
for rel, data in MEMBERS.items():
    write(os.path.join(tree, rel), data)


def zip_entries(archive):
    """The members unzip lists; it checks the archive on the way."""
    host(["unzip", "-tq", archive])
    host(["zip", "-T", archive])
    host(["7z", "t", archive])
    return set(host(["unzip", "-Z1", archive]).decode("latin-1").splitlines())


def zip_bytes(archive, stored):
    return host(["unzip", "-p", archive, stored])


def image_entries(image):
    """The entries mcopy brings back from the image; fsck.fat checks it first."""
    host(["fsck.fat", "-n", image])
    back = image + ".back"
    shutil.rmtree(back, ignore_errors=True)
    os.makedirs(back)
    host(["mcopy", "-s", "-i", image, "::/*", back])
    return names_below(back)


def image_bytes(image, stored):
    return read(os.path.join(image + ".back", stored))


renamed_zip = os.path.join(base, "renamed.zip")
host(["zip", "-q", "-r", renamed_zip, "."], cwd=tree)
renamed_image = os.path.join(base, "renamed.img")
velfs(["mkimg", win(renamed_image), "1.44M"])
host(["mcopy", "-s", "-i", renamed_image] + [os.path.join(tree, name) for name in sorted(os.listdir(tree))] +
     ["::/"])
# (typed source, typed target, the entries afterwards)
CONTAINER_RENAMES = [
    ("\\first.png", "\\FIRST.PNG", {"FIRST.PNG", "Mixed Name.Txt", "sub/", "sub/deeper/", "sub/deeper/x.bin",
                                     "sub/inner.txt"}),
    ("\\SUB", "\\Sub", {"FIRST.PNG", "Mixed Name.Txt", "Sub/", "Sub/deeper/", "Sub/deeper/x.bin",
                         "Sub/inner.txt"}),
    ("\\sub\\INNER.TXT", "\\SUB\\Inner.TXT", {"FIRST.PNG", "Mixed Name.Txt", "Sub/", "Sub/Inner.TXT",
                                                "Sub/deeper/", "Sub/deeper/x.bin"}),
    ("\\mixed name.txt", "\\mixed name.txt", {"FIRST.PNG", "Sub/", "Sub/Inner.TXT", "Sub/deeper/",
                                              "Sub/deeper/x.bin", "mixed name.txt"}),
]
RENAMED_BYTES = [("FIRST.PNG", "first.png"), ("Sub/Inner.TXT", "sub/inner.txt"),
                 ("Sub/deeper/x.bin", "sub/deeper/x.bin"), ("mixed name.txt", "Mixed Name.Txt")]
for kind, container, entries, member_bytes in [("zip", renamed_zip, zip_entries, zip_bytes),
                                               ("image", renamed_image, image_entries, image_bytes)]:
    root = win(container) + ":"
    for source, target, after in CONTAINER_RENAMES:
        velfs(["mv", root + source, root + target])
        listed = entries(container)
        if listed != after:
            vt.fail("%s: mv %s %s leaves %r" % (kind, source, target, sorted(listed)))
    for stored, rel in RENAMED_BYTES:
        if member_bytes(container, stored) != MEMBERS[rel]:
            vt.fail("%s: %s has other bytes after the case-only renames" % (kind, stored))
    velfs(["mv", root + "\\first.png", root + "\\FIRST.PNG"], 1)

# Typed case inside containers.

archive = os.path.join(base, "Lower.zip")
host(["zip", "-q", "-r", archive, "."], cwd=tree)
image = os.path.join(base, "Lower.img")
velfs(["mkimg", win(image), "1.44M"])
host(["mcopy", "-s", "-i", image] + [os.path.join(tree, name) for name in sorted(os.listdir(tree))] + ["::/"])
# The container file is typed in another case too.
CONTAINERS = [("zip", "LOWER.ZIP", archive), ("image", "LOWER.IMG", image)]
for kind, typed_name, stored in CONTAINERS:
    C = win(os.path.join(base, typed_name)) + ":"
    S = win(stored) + ":"
    # ls of a single entry and of a directory: stored names.
    LISTINGS = [
        (["ls", C + "\\FIRST.PNG"], ["first.png"]),
        (["ls", C + "\\mixed name.TXT"], ["Mixed Name.Txt"]),
        (["ls", "-r", C + "\\SUB"], ["deeper", "deeper/x.bin", "inner.txt"]),
        (["ls", C + "\\SUB\\DEEPER\\X.BIN"], ["x.bin"]),
    ]
    for arguments, names in LISTINGS:
        shown = [entry[4] for entry in vt.parse_ls(velfs(arguments).stdout)]
        if shown != names:
            vt.fail("%s: velfs %s shows %r" % (kind, " ".join(arguments), shown))
    # cp (and x for the archive) make files of the stored names.
    out = os.path.join(base, "out-" + kind)
    os.makedirs(out)
    velfs(["cp", C + "\\SUB\\INNER.TXT", C + "\\FIRST.PNG", win(out)])
    velfs(["cp", "-r", C + "\\SUB", win(out)])
    expected = {"inner.txt", "first.png", "sub/", "sub/inner.txt", "sub/deeper/", "sub/deeper/x.bin"}
    if kind == "zip":
        velfs(["x", C + "\\MIXED NAME.TXT", win(os.path.join(out, "x"))])
        expected |= {"x/", "x/Mixed Name.Txt"}
    if names_below(out) != expected:
        vt.fail("%s: cp out of the container made %r" % (kind, sorted(names_below(out))))
    for rel, data in [("inner.txt", MEMBERS["sub/inner.txt"]), ("sub/deeper/x.bin", MEMBERS["sub/deeper/x.bin"])]:
        if read(os.path.join(out, rel)) != data:
            vt.fail("%s: %s has other bytes" % (kind, rel))
    # A failure names the stored part of the path and the typed rest.
    missing = velfs(["cat", C + "\\SUB\\MISSING.TXT"], 1).text
    if "velfs: cat: %s\\sub\\MISSING.TXT: no such file or directory" % S not in missing:
        vt.fail("%s: the failure of a missing member reads %r" % (kind, missing))

# Names that differ only in case (a folder of the host may hold both) meet
# in a target directory that cp -r creates: the later one finds the
# earlier one's file there, and the question about replacing it is asked
# as in a directory that existed before. (An archive gives such twins
# names of their own: x never makes them meet.)

twins = os.path.join(base, "twins")
TWINS = {"Same.txt": b"upper first\r\n", "same.txt": b"lower second, longer\r\n", "Sub/a.txt": b"a"}
for rel, data in TWINS.items():
    write(os.path.join(twins, rel), data)
kept = {}
for answer in ("no", "yes"):
    out = os.path.join(base, "twins-" + answer)
    command = ["cp", "-r", win(twins), win(out)]
    result = vt.run_velfs(args, ["--" + answer] + command, check=False)
    result.text = result.stderr.decode("cp1252")
    if result.returncode != (1 if answer == "no" else 0):
        vt.fail("velfs --%s %s: exit %d\n%s" % (answer, " ".join(command), result.returncode, result.text))
    root = out
    names = {name.lower() for name in names_below(root)}
    if names != {"same.txt", "sub/", "sub/a.txt"} or len(names_below(root)) != 3:
        vt.fail("cp -r (%s) into a new directory made %r" % (answer, sorted(names_below(root))))
    stored = [name for name in os.listdir(root) if name.lower() == "same.txt"][0]
    asked = [line for line in result.text.splitlines() if "exists already" in line]
    prefix = "velfs: question: %s\\" % win(root)
    suffix = " / exists already. Replace it? -> " + answer
    if (len(asked) != 1 or not asked[0].startswith(prefix) or not asked[0].endswith(suffix) or
            asked[0][len(prefix):-len(suffix)].lower() != "same.txt"):
        vt.fail("cp -r (%s): the questions asked were %r" % (answer, asked))
    kept[answer] = read(os.path.join(root, stored))
if {kept["no"], kept["yes"]} != {TWINS["Same.txt"], TWINS["same.txt"]}:
    vt.fail("cp -r: answered no the file holds %r, answered yes %r" % (kept["no"], kept["yes"]))

shutil.rmtree(base, ignore_errors=True)
print("velfs: case-only renames on a drive and in a ZIP; stored case inside containers; case twins in new folders")
