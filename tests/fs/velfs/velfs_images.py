"""velfs mkimg, label and the ordinary commands on disk images, checked with
the host's FAT tools: every blank image passes fsck.fat and shows its
geometry in minfo; a tree copied in with velfs passes fsck.fat and mcopy
brings back identical files; a label set with velfs is the one mlabel
reads; ls, mkdir and rm inside an image agree with mdir."""

import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402
import host_tools  # noqa: E402

# size -> (tracks per side, heads, sectors per track)
GEOMETRY = {"360K": (40, 2, 9), "720K": (80, 2, 9), "1.2M": (80, 2, 15),
            "1.44M": (80, 2, 18), "1.68M": (80, 2, 21)}

args = vt.winerun.parse_args()
host_tools.require("velfs_images", "fsck.fat", "minfo", "mcopy", "mdir", "mlabel", "diff")
base = vt.winerun.scratch_dir(args.build_dir, "velfs-images")
env = dict(os.environ, MTOOLS_SKIP_CHECK="1")


def win(path):
    return vt.winerun.windows_path(args.build_dir, path)


def velfs(arguments, expect=0):
    result = vt.run_velfs(args, arguments, check=False)
    if result.returncode != expect or (expect == 0 and result.stderr):
        vt.fail("velfs %s: exit %d, messages %r" % (" ".join(arguments), result.returncode, result.stderr))
    return result


def host(command):
    result = subprocess.run(command, capture_output=True, env=env)
    if result.returncode != 0:
        vt.fail("%s: exit %d\n%s%s" % (" ".join(command), result.returncode,
                                       result.stdout.decode("latin-1"), result.stderr.decode("latin-1")))
    return result.stdout.decode("latin-1")


for size, (tracks, heads, sectors) in GEOMETRY.items():
    image = os.path.join(base, "blank %s.img" % size)
    velfs(["mkimg", win(image), size])
    if os.path.getsize(image) != tracks * heads * sectors * 512:
        vt.fail("%s: image of %d bytes" % (size, os.path.getsize(image)))
    host(["fsck.fat", "-n", image])
    info = host(["minfo", "-i", image, "::"])
    for line in ("sectors per track: %d" % sectors, "heads: %d" % heads, "cylinders: %d" % tracks):
        if line not in info:
            vt.fail("%s: minfo lacks %r:\n%s" % (size, line, info))

# An image that exists already is not overwritten; unknown sizes fail.
velfs(["mkimg", win(os.path.join(base, "blank 360K.img")), "720K"], expect=1)
velfs(["mkimg", win(os.path.join(base, "other.img")), "2.88M"], expect=1)
if os.path.getsize(os.path.join(base, "blank 360K.img")) != 368640:
    vt.fail("mkimg replaced an existing image")

# A small tree copied into a 1.44 MB image.
tree = os.path.join(base, "tree")
rng = random.Random(3)
files = {"README.TXT": 100, "a long name.text": 5000, "sub/inner.bin": 70000, "sub/deeper/x": 0,
         "sub/deeper/two.dots.dat": 513, "empty dir/": None}
for rel, size in files.items():
    path = os.path.join(tree, rel)
    if size is None:
        os.makedirs(path, exist_ok=True)
        continue
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(size)))
image = os.path.join(base, "work.img")
velfs(["mkimg", win(image), "1.44M"])
velfs(["cp", "-r", win(tree), win(image) + ":"])
host(["fsck.fat", "-n", image])
back = os.path.join(base, "back")
os.makedirs(back)
host(["mcopy", "-s", "-i", image, "::/tree", back])
diff = subprocess.run(["diff", "-r", tree, os.path.join(back, "tree")], capture_output=True)
if diff.returncode != 0:
    vt.fail("diff -r after mcopy:\n%s" % diff.stdout.decode("latin-1"))

# ls, mkdir and rm inside the image, seen by mdir.
listed = vt.parse_ls(velfs(["ls", win(image) + ":\\tree"]).stdout)
if sorted(entry[4] for entry in listed) != ["README.TXT", "a long name.text", "empty dir", "sub"]:
    vt.fail("ls in the image: %r" % listed)
velfs(["mkdir", "-p", win(image) + ":\\made\\below"])
velfs(["rm", win(image) + ":\\tree\\README.TXT"])
velfs(["rm", "-r", win(image) + ":\\tree\\sub"])
names = host(["mdir", "-b", "-i", image, "::/tree"]) + host(["mdir", "-b", "-i", image, "::/made"])
if "README.TXT" in names or "/sub" in names or "below" not in names:
    vt.fail("mdir after mkdir and rm:\n%s" % names)
host(["fsck.fat", "-n", image])

# Labels: set with velfs, read back by mlabel and by velfs.
velfs(["label", win(image) + ":", "VELTEST 1"])
shown = host(["mlabel", "-s", "-i", image, "::"])
if "VELTEST 1" not in shown:
    vt.fail("mlabel -s shows %r" % shown)
if velfs(["label", win(image) + ":"]).stdout != b"VELTEST 1\n":
    vt.fail("velfs label does not read back the label")
host(["fsck.fat", "-n", image])
velfs(["label", win(image) + ":\\tree"], expect=1)

shutil.rmtree(base, ignore_errors=True)
print("velfs mkimg of %d sizes, cp/ls/mkdir/rm and label on images agree with the FAT tools" % len(GEOMETRY))
