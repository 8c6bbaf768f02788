"""velfs changes to ARJ archives that arj made (one with a comment, one
behind a program): adding, replacing, deleting, moving, new directories,
directory renames, a label and garbled adds. After each change arj t
passes (with -g for garbled members), 7z t passes on the others and arj x
extracts the expected tree; every member nobody touched keeps its bytes,
new members are method 1 or 0. Garbling without a password and a header
past arj's size limit are refused before anything changes; a write-back
without room leaves the old archive whole."""

import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
import velfs_tree_changes as vt  # noqa: E402
from velfs_arj_common import ArjCheck, archive, header, walk  # noqa: E402

fail = vz.fail
check = ArjCheck("velfs-arj-write", ("arj", "7z", "diff", "mkfs.fat", "fsck.fat", "mtype", "mcopy", "mdir"))

TEXT = b"".join(b"line %d of a text that packs well\r\n" % i for i in range(4000))
NOISE = random.Random(16).randbytes(6000)
REPLACEMENT = b"the new a.txt\r\n" * 300
PROGRAM = random.Random(3).randbytes(20000).replace(b"\x60\xea", b"\x60\xeb")
BASE_TREE = {"a.txt": b"hello arj\r\n" * 500, "empty.txt": b"", "sub/": None, "sub/b.bin": bytes(range(256)) * 300,
             "sub/deeper/": None, "sub/deeper/c.txt": b"".join(b"line %d\n" % i for i in range(5000))}


write = vt.write
make_tree = vt.make_tree


def source(name, data):
    path = check.path("sources", name)
    write(path, data)
    return path


def members_of(archive):
    with open(archive, "rb") as f:
        main, members = walk(f.read())
    return main, {m.path + ("/" if m.fields["type"] == 3 else ""): m for m in members}


def arj_accepts(archive, expected, label, password=None):
    """arj t passes, and 7z t where nothing is garbled (7-Zip fails a member
    whose packed size is not the exact length of its stream); arj x
    extracts exactly the expected tree."""
    garble = ["-g" + password] if password else []
    check.arj(["t", archive] + garble, cwd=check.base)
    if not password:
        check.host(["7z", "t", archive])
    peer = check.path("arj-x-" + label)
    shutil.rmtree(peer, ignore_errors=True)
    os.makedirs(peer)
    check.arj(["x", archive] + garble, cwd=peer)
    vt.matches_model(check, peer, expected, label)


CHANGES = vt.tree_changes(check, source, TEXT, NOISE, REPLACEMENT)
# The label goes in before the last change.
CHANGES.insert(len(CHANGES) - 1, ("label", ["label", "{A}:", "VOLUMENAME1"], {"VOLUMENA.ME1"}, set(),
                                  lambda m: dict(m, **{"VOLUMENA.ME1": b""})))


def run_changes(archive, label, start=0):
    main, original = members_of(archive)
    untouched = set(original)
    for step, change, new, expected in vt.each_change(check, archive, label, CHANGES, BASE_TREE, untouched):
        with open(archive, "rb") as f:
            whole = f.read()
        if start and whole[:start] != PROGRAM:
            fail("%s: the program in front changed" % step)
        # arj reads the label as a member of its own but extracts nothing for it.
        arj_accepts(archive, {p: d for p, d in expected.items() if p != "VOLUMENA.ME1"}, step)
        check.velfs(["t", check.win(archive)])
        if change == "label":
            shown = check.velfs(["label", check.win(archive) + ":"]).stdout.decode("cp1252").strip()
            if shown != "VOLUMENAME1":
                fail("%s: the label reads back as %r" % (step, shown))
        now_main, members = members_of(archive)
        if now_main != main:
            fail("%s: the main header (with its comment) changed" % step)
        for path in new:
            member = members.get(path)
            if member is None or member.fields["method"] not in (0, 1):
                fail("%s: new member %s missing or of method %r" % (step, path, member and member.fields["method"]))
        for path in untouched:
            if members[path].raw != original[path].raw:
                fail("%s: untouched member %s changed its bytes" % (step, path))


# Archives that arj made, with a comment; one behind a program.
tree = check.path("tree")
make_tree(tree, BASE_TREE)
plain = check.path("plain.arj")
write(check.path("comment.txt"), b"the archive's comment\r\n")
check.arj(["a", "-r", "-m1", "-z" + check.path("comment.txt"), plain, "*"], cwd=tree)
run_changes(plain, "plain")
if b"the archive's comment" not in open(plain, "rb").read():
    fail("the comment was lost")

behind = check.path("behind.exe")
packed = check.path("behind-plain.arj")
check.arj(["a", "-r", "-m1", packed, "*"], cwd=tree)
write(behind, PROGRAM + open(packed, "rb").read())
run_changes(behind, "behind", start=len(PROGRAM))

# A new archive that velfs makes: arj tests it and extracts the files.
fresh = check.path("fresh.arj")
check.velfs(["a", check.win(fresh), check.win(source("new.txt", TEXT)), check.win(source("noise.bin", NOISE))])
arj_accepts(fresh, {"new.txt": TEXT, "noise.bin": NOISE}, "fresh")

# Garbled adds: arj tests and extracts them with the password.
garbled = check.path("garbled.arj")
shutil.copyfile(packed, garbled)
check.velfs(["a", "-p", "pass word", check.win(garbled), check.win(source("new.txt", TEXT)),
             check.win(source("noise.bin", NOISE))])
_, members = members_of(garbled)
for name in ("new.txt", "noise.bin"):
    if not members[name].fields["flags"] & 1:
        fail("garbled add: %s is not garbled" % name)
check.arj(["t", garbled, "-gpass word"], cwd=check.base)
check.arj(["e", garbled, "new.txt", "noise.bin", "-gpass word"], cwd=check.path("sources", ".."))
check.velfs(["t", "-p", "pass word", check.win(garbled)])

# Garbling with an empty password is refused before anything is written.
before = open(garbled, "rb").read()
result = check.velfs(["a", "-p", "", check.win(garbled), check.win(source("other.txt", b"other\r\n"))], code=1)
if "Password is required" not in result.text or open(garbled, "rb").read() != before:
    fail("an empty password was not refused cleanly:\n" + result.text)

# A rename whose headers would pass arj's 2,600-byte limit is refused
# before anything changes (the member's comment fills its header nearly up).
deep = check.path("deep.arj")
write(deep, archive([header(b"d", file_type=3), header(b"d/f.txt", b"data", comment=b"c" * 2550)]))
before = open(deep, "rb").read()
result = check.velfs(["mv", check.win(deep) + ":\\d", check.win(deep) + ":\\" + "d" * 16], code=1)
if "could not be written back" in result.text or open(deep, "rb").read() != before:
    fail("a rename past arj's header limit changed the archive")
check.velfs(["mv", check.win(deep) + ":\\d", check.win(deep) + ":\\dd"])
check.arj(["t", deep], cwd=check.base)
if [m.path for m in walk(open(deep, "rb").read())[1]] != ["dd", "dd/f.txt"]:
    fail("the rename within the limit was not written")

# A path stored with '\\' and without the flag for '/' reads with '/' and
# is written back with '/' and the flag.
slashes = check.path("backslashes.arj")
write(slashes, archive([header(b"d\\f.txt", b"data", flags=0)]))
if set(check.listing(slashes)) != {"d", "d/f.txt"}:
    fail("backslashes: listed %r" % check.listing(slashes))
check.velfs(["mv", check.win(slashes) + ":\\d\\f.txt", check.win(slashes) + ":\\d\\g.txt"])
_, moved = members_of(slashes)
if set(moved) != {"d/g.txt"} or not moved["d/g.txt"].fields["flags"] & 0x10:
    fail("backslashes: written back as %r" % {p: m.fields["flags"] for p, m in moved.items()})
check.arj(["t", slashes], cwd=check.base)

# A member of 4 GiB does not fit the 32-bit size fields.
huge = check.path("huge.bin")
with open(huge, "wb") as f:
    f.truncate(1 << 32)
before = open(packed, "rb").read()
result = check.velfs(["a", check.win(packed), check.win(huge)], code=1)
os.remove(huge)
if "the ARJ format holds files of at most 4 GiB - 1 byte" not in result.text or open(packed, "rb").read() != before:
    fail("adding 4 GiB was not refused cleanly:\n" + result.text)

# A commit onto a nearly full FAT12 image leaves the old archive intact.
vz.check_full_image(check, "A.ARJ", lambda copy: [m.path for m in walk(open(copy, "rb").read())[1]] == ["first.txt"])

print("velfs-arj-write: ok")
