"""velfs changes to LHA archives: adding, replacing, deleting, moving,
new directories and directory renames on jlha's archives of every header
level, and on one behind a 30,000-byte program. After each change lhasa,
jlha, 7-Zip and unar accept the archive and extract the expected tree, new
members are -lh5- or -lh0- at level 1, and every member nobody touched keeps its bytes.
Hostile names, a member of 4 GiB and a header whose path outgrows level 0
are handled; a write-back without room leaves the old archive whole. Every
velfs run has a generous time limit: a change that never ends fails."""

import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402
import velfs_tree_changes as vt  # noqa: E402
from velfs_lha_common import LhaCheck, level0, stamp_tree, walk  # noqa: E402

fail = vz.fail
check = LhaCheck("velfs-lha-write", ("lhasa", "jlha", "7z", "lsar", "unar", "diff", "mkfs.fat", "fsck.fat", "mtype",
                                     "mcopy", "mdir"))

TEXT = b"".join(b"line %d of a text that packs well\n" % i for i in range(4000))
# Seeded, like every time below, so that each run writes the same archives.
NOISE = random.Random(14).randbytes(6000)
REPLACEMENT = b"the new a.txt\n" * 300
PROGRAM_BYTES = 30000


write = vt.write
make_tree = vt.make_tree


def source(name, data):
    """A file to add, with the fixed time its new member then carries."""
    path = check.path("sources", name)
    write(path, data)
    stamp_tree(path)
    return path


BASE_TREE = {"a.txt": b"hello lha\n" * 500, "empty.txt": b"", "sub/": None, "sub/b.bin": bytes(range(256)) * 300,
             "sub/deeper/": None, "sub/deeper/c.txt": b"".join(b"line %d\n" % i for i in range(5000))}


def members_of(archive, start=0):
    with open(archive, "rb") as f:
        return {m.path: m for m in walk(f.read(), start)}


def lhasa_tests_all(archive, expected):
    """lhasa t passes and tests every file (it ends quietly at a header it
    cannot read)."""
    tested = check.host(["lhasa", "t", archive]).stdout.decode("latin-1")
    for path, data in expected.items():
        if data is not None and path.split("/")[-1] + "\t- Tested" not in tested:
            fail("lhasa t did not test %s:\n%s" % (path, tested))


def peers_accept(archive, expected, label):
    """lhasa t, jlha t, 7z t and lsar -t pass; unar extracts exactly the
    expected tree. 7-Zip fails a member whose packed size is not the exact
    length of its stream."""
    lhasa_tests_all(archive, expected)
    check.host(["jlha", "t", archive])
    check.host(["7z", "t", archive])
    check.host(["lsar", "-t", archive])
    peer = check.path("unar-" + label)
    shutil.rmtree(peer, ignore_errors=True)
    check.host(["unar", "-q", "-o", peer, "-D", archive])
    vt.matches_model(check, peer, expected, label)


CHANGES = vt.tree_changes(check, source, TEXT, NOISE, REPLACEMENT)
rename_dir = vt.rename_dir


def run_changes(archive, label, start=0):
    """Applies CHANGES one by one, checking the archive after each."""
    original = members_of(archive, start)
    untouched = set(original)
    for step, change, new, expected in vt.each_change(check, archive, label, CHANGES, BASE_TREE, untouched):
        if start:
            with open(archive, "rb") as f:
                whole = f.read()
            if whole[:start] != PROGRAM:
                fail("%s: the program in front changed" % step)
            plain = check.path(step + "-plain.lzh")
            write(plain, whole[start:])
            lhasa_tests_all(archive, expected)
            peers_accept(plain, expected, step)
        else:
            peers_accept(archive, expected, step)
        check.velfs(["t", check.win(archive)])
        members = members_of(archive, start)
        for path in new:
            member = members.get(path)
            if member is None or member.level != 1 or member.method not in ("-lh5-", "-lh0-", "-lhd-"):
                fail("%s: %s is not a new level-1 member: %r" % (step, path, member and (member.level, member.method)))
        if "new.txt" in new and members["new.txt"].method != "-lh5-":
            fail("%s: text was not compressed" % step)
        if "sub/noise.bin" in new and members["sub/noise.bin"].method != "-lh0-":
            fail("%s: noise was not stored" % step)
        for path in untouched:
            if members.get(path) is None or members[path].raw != original[path].raw:
                fail("%s: untouched member %s changed" % (step, path))
    lha_levels = check.host(["lhasa", "vv", archive]).stdout.decode("latin-1")
    if "-lh5-" not in lha_levels or "[1]" not in lha_levels:
        fail("%s: lhasa vv shows no new level-1 -lh5- member:\n%s" % (label, lha_levels))


tree = check.path("tree")
make_tree(tree, BASE_TREE)
stamp_tree(tree)
for command in ("c0", "c1", "c2", "co6", "co7"):
    archive = check.path("jlha-%s.lzh" % command)
    check.host(["jlha", command, archive, "a.txt", "empty.txt", "sub"], cwd=tree)
    run_changes(archive, "jlha-" + command)

# Behind a program: its bytes stay in front, untouched.
PROGRAM = b"MZ" + bytes((i * 7 + 3) % 251 for i in range(PROGRAM_BYTES - 2)).replace(b"-", b"_")
plain = check.path("plain-for-sfx.lzh")
check.host(["jlha", "c1", plain, "a.txt", "empty.txt", "sub"], cwd=tree)
sfx = check.path("sfx.exe")
with open(plain, "rb") as f:
    write(sfx, PROGRAM + f.read())
run_changes(sfx, "sfx", PROGRAM_BYTES)

# The member "!" a program hides stays in front with the program; the
# bytes behind the last member stay behind it.
hidden = PROGRAM + level0(b"!", b"the program's own data")
junk = b"\0trailing junk\x1a"
with open(plain, "rb") as f:
    body = f.read()
ends = check.path("hidden-and-junk.exe")
write(ends, hidden + body[:-1] + junk)
check.velfs(["rm", check.win(ends) + ":\\a.txt"])
with open(ends, "rb") as f:
    whole = f.read()
if not whole.startswith(hidden) or not whole.endswith(junk) or "!" in check.listing(ends):
    fail("the hidden member or the trailing bytes were not kept")
check.host(["lhasa", "t", ends])
check.velfs(["t", check.win(ends)])

# A name holding a zero byte keeps what follows it (an Amiga comment) when
# the member moves.
archive = check.path("comment.lzh")
shutil.copyfile(os.path.join(check.args.source_dir, "tests", "fixtures", "lha", "morphos_lha_2717-h1_metadata.lzh"),
                archive)
check.velfs(["mkdir", check.win(archive) + ":\\d"])
check.velfs(["mv", check.win(archive) + ":\\metadata.txt", check.win(archive) + ":\\d\\metadata.txt"])
if "d/metadata.txt\0This is a comment on the file." not in members_of(archive):
    fail("the comment behind the name was lost: %r" % list(members_of(archive)))
check.host(["lhasa", "t", archive])
check.velfs(["t", check.win(archive)])

# A level-0 member whose path outgrows its length byte goes to level 1.
archive = check.path("long-path.lzh")
check.host(["jlha", "c0", archive, "a.txt", "sub"], cwd=tree)
long_name = "L" * 240
check.velfs(["mv", check.win(archive) + ":\\sub", check.win(archive) + ":\\" + long_name])
peers_accept(archive, rename_dir({p: d for p, d in BASE_TREE.items() if p != "empty.txt"}, "sub/", long_name + "/"),
             "long-path")
members = members_of(archive)
moved = members.get(long_name + "/deeper/c.txt")
if moved is None or moved.level != 1:
    fail("long path: %r" % {p: m.level for p, m in members.items()})
if members["a.txt"].level != 0:
    fail("long path: a.txt left level 0")

# Hostile or unstorable names are refused; the archive stays as it was.
archive = check.path("hostile.lzh")
check.host(["jlha", "c1", archive, "a.txt", "sub"], cwd=tree)
with open(archive, "rb") as f:
    before = f.read()
for label, arguments in (("device", ["mkdir", "{A}:\\CON"]), ("device-file", ["mv", "{A}:\\a.txt", "{A}:\\aux"]),
                         ("no-oem-form", ["mkdir", "{A}:\\\u20acuro"]), ("clash", ["mkdir", "{A}:\\a.txt"])):
    check.velfs([a.replace("{A}", check.win(archive)) for a in arguments], code=1)
    with open(archive, "rb") as f:
        if f.read() != before:
            fail("hostile %s: the archive changed" % label)

# A member of 4 GiB does not fit the size fields.
huge = check.path("huge.bin")
with open(huge, "wb") as f:
    f.truncate(1 << 32)
result = check.velfs(["a", check.win(archive), check.win(huge)], code=1)
os.remove(huge)
if "the LHA format holds files of at most 4 GiB - 1 byte" not in result.text:
    fail("adding 4 GiB: %s" % result.text)
with open(archive, "rb") as f:
    if f.read() != before:
        fail("the refused 4 GiB file changed the archive")

# A commit without room on a 360 KB image, and a write-back that cannot
# make its new file (the root directory full): the old archive stays whole.


def lhasa_holds_first(copy):
    check.host(["lhasa", "t", copy])
    return set(members_of(copy)) == {"first.txt"}


vz.check_full_image(check, "A.LZH", lhasa_holds_first)
print("velfs-lha-write: ok")
