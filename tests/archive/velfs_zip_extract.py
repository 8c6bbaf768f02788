"""velfs x and t on archives the host's zip wrote: stored and deflated at
every level, with directory entries, with data descriptors (written to a
pipe), behind a self-extractor stub (zip -A), encrypted (zip -P, right
and wrong password), over files that exist, and the legacy-method fixtures (shrink, reduce,
implode) against their expected contents."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

check = vz.Check("velfs-zip-extract")
FIXTURES = os.path.join(check.args.source_dir, "tests", "fixtures")
tree = check.path("tree")
vz.build_tree(tree)


def zip_tree(name, options):
    archive = check.path(name)
    check.host(["zip", "-q", "-r"] + options + [archive, "."], cwd=tree)
    return archive


def extract_and_compare(archive, label, extra=()):
    target = check.path("out-" + label)
    check.velfs(["x"] + list(extra) + [check.win(archive), check.win(target)])
    vz.compare_trees(tree, target)
    tested = check.velfs(["t"] + list(extra) + [check.win(archive)]).stdout.decode("cp1252")
    listed = sorted(line[3:].replace("\\", "/") for line in tested.splitlines() if line.startswith("ok "))
    if listed != vz.files_below(tree) or len(tested.splitlines()) != len(listed):
        vz.fail("%s: velfs t said\n%s" % (label, tested))
    shutil.rmtree(target)


# Stored (-0) and every deflate level; -D leaves out the directory entries
# once, so that directories come only from the members' paths.
for level in range(10):
    extract_and_compare(zip_tree("level%d.zip" % level, ["-%d" % level]), "level%d" % level)
# Over files that exist (--yes replaces them): each member is written
# beside its old file first and takes its place once complete; the tree is
# the archive's, and no temporary file is left.
target = check.path("out-over")
check.velfs(["x", check.win(check.path("level6.zip")), check.win(target)])
for name in vz.files_below(target):
    with open(os.path.join(target, name), "wb") as f:
        f.write(b"an older file of that name")
over = check.velfs(["--yes", "x", check.win(check.path("level6.zip")), check.win(target)], code=None)
failures = [line for line in over.text.splitlines() if not line.startswith("velfs: question: ")]
if over.returncode != 0 or failures:
    vz.fail("x over existing files: exit %d\n%s" % (over.returncode, over.text))
vz.compare_trees(tree, target)
shutil.rmtree(target)
archive = zip_tree("no-dirs.zip", ["-D"])
target = check.path("out-no-dirs")
check.velfs(["x", check.win(archive), check.win(target)])
# Without directory entries the empty directories are not in the archive.
shutil.rmtree(os.path.join(tree, "empty dir"))
shutil.rmtree(os.path.join(tree, "sub", "deeper", "empty too"))
vz.compare_trees(tree, target)
os.makedirs(os.path.join(tree, "empty dir"))
os.makedirs(os.path.join(tree, "sub", "deeper", "empty too"))
vz.set_times(tree)

# Data descriptors: zip writing to a pipe cannot seek back to the local
# headers. One tree, and one member read from standard input (named "-").
streamed = check.path("streamed.zip")
with open(streamed, "wb") as out:
    producer = subprocess.Popen(["zip", "-q", "-r", "-", "."], cwd=tree, stdout=subprocess.PIPE, env=vz.HOST_ENV)
    out.write(producer.stdout.read())
    if producer.wait() != 0:
        vz.fail("zip -r - . failed")
with open(streamed, "rb") as f:
    if f.read()[6] & 8 == 0:
        vz.fail("the streamed archive has no data descriptors")
extract_and_compare(streamed, "streamed")
# zip describes a member of unknown size with ZIP64 fields unless told not
# to (-fz-); ZIP64 is refused as a whole.
payload = open(os.path.join(tree, "text file.txt"), "rb").read()
for label, options, code in (("piped", "-fz-", 0), ("zip64", "", 1)):
    piped = check.path(label + ".zip")
    result = subprocess.run("zip -q %s - - | cat > '%s'" % (options, piped), shell=True, input=payload,
                            env=vz.HOST_ENV)
    if result.returncode != 0:
        vz.fail("zip - - failed")
    target = check.path("out-" + label)
    check.velfs(["x", check.win(piped), check.win(target)], code=code)
    if code == 0 and open(os.path.join(target, "-"), "rb").read() != payload:
        vz.fail("the member read from a pipe does not come back")
    if code == 1 and vz.files_below(target):
        vz.fail("a refused ZIP64 archive left files")

# A self-extractor: a stub in front, offsets adjusted by zip -A.
stub = bytes((i * 37 + 11) % 251 for i in range(6000)).replace(b"PK", b"pk")
sfx = check.path("program.exe")
with open(sfx, "wb") as f:
    f.write(stub + open(check.path("level6.zip"), "rb").read())
check.host(["zip", "-q", "-A", sfx])
check.host(["unzip", "-tq", sfx])
extract_and_compare(sfx, "sfx")

# Encrypted members: the right password, a wrong one, none.
secret = zip_tree("secret.zip", ["-P", "Open Sesame"])
extract_and_compare(secret, "secret", ["-p", "Open Sesame"])
for label, options in (("wrong", ["-p", "open sesame"]), ("none", [])):
    target = check.path("out-" + label)
    result = check.velfs(["x"] + options + [check.win(secret), check.win(target)], code=1)
    failures = [line for line in result.text.splitlines() if line.startswith("velfs: x: ")]
    if len(failures) != len(vz.files_below(tree)) or vz.files_below(target):
        vz.fail("%s password: failures %r, files left %r" % (label, failures, vz.files_below(target)))
    check.velfs(["t"] + options + [check.win(secret)], code=1)

# The legacy methods: each fixture's member against its expected content
# (the authoritative expectation), and against unzip -p where unzip can
# decode the method.
legacy = os.path.join(FIXTURES, "zip-legacy")
expected = {"shrink.zip": "first.txt", "reduce.zip": "first.txt", "implode.zip": "first.txt",
            "reduce_zero_reduced.zip": "reduce_zero_reduced.out"}
present = sorted(name for name in os.listdir(legacy) if name.endswith(".zip"))
if present != sorted(expected):
    vz.fail("the legacy fixtures changed: %r" % present)
for name, content in expected.items():
    copy = check.path(name)
    shutil.copyfile(os.path.join(legacy, name), copy)
    target = check.path("out-" + name)
    check.velfs(["x", check.win(copy), check.win(target)])
    members = vz.files_below(target)
    want = open(os.path.join(legacy, content), "rb").read()
    if len(members) != 1 or open(os.path.join(target, members[0]), "rb").read() != want:
        vz.fail("%s: extracted %r, not the expected %s" % (name, members, content))
    peer = check.host(["unzip", "-p", copy], code=None)
    if peer.returncode == 0 and peer.stdout != want:
        vz.fail("%s: unzip -p gives other bytes" % name)
    check.velfs(["t", check.win(copy)])

shutil.rmtree(check.base, ignore_errors=True)
print("velfs x/t: 10 levels, no directory entries, data descriptors, self-extractor, passwords and %d legacy "
      "fixtures agree with the sources" % len(expected))
