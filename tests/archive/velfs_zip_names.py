"""Member names in the two character sets of ZIP, both ways. velfs a
stores a name in OEM only when it comes back unchanged, any other one as
UTF-8 with the language-encoding flag: no two names become one stored name
and none loses a character, as Python's zipfile and 7z read them back.
Archives that 7z and Python's zipfile write with UTF-8 names list, extract
and test under their ANSI names; a character without an ANSI form becomes
'_' and counts as a changed name, for x and t alike, as does a control
character in a stored name. Members velfs does not touch keep their stored
bytes and flag."""

import os
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_zip_common as vz  # noqa: E402

check = vz.Check("velfs-zip-names")
UTF8 = 0x800


def stored_names(archive):
    """stored name bytes -> language-encoding flag, of every member."""
    names = {}
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            flag = info.flag_bits & UTF8
            raw = info.filename.encode("utf-8" if flag else "cp437")
            if raw in names:
                vz.fail("%s: the stored name %r is there twice" % (archive, raw))
            names[raw] = flag
    return names


def seven_zip_names(archive):
    listing = check.host(["7z", "l", "-slt", "-ba", archive]).stdout.decode("utf-8", "replace")
    return sorted(line[len("Path = "):] for line in listing.splitlines() if line.startswith("Path = "))


def write_files(root, files):
    for rel, data in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def velfs_names(archive_win):
    """The names velfs lists (recursively), as text."""
    listing = check.velfs(["ls", "-r", archive_win + ":"]).stdout.decode("cp1252")
    return sorted(line.split(" ", 5)[5] for line in listing.splitlines())


# Writing: velfs a.

# Host name -> (stored bytes, flag). The host names are UTF-8; Wine hands
# them to velfs in the ANSI code page 1252, whose OEM partner is 437.
WRITTEN = {
    "Small.txt": ("Small.txt".encode("cp437"), 0),
    "Šmall.txt": ("Šmall.txt".encode("utf-8"), UTF8),  # best fit would make it Small.txt
    "€.txt": ("€.txt".encode("utf-8"), UTF8),          # no OEM form: '?' before
    "Ä.txt": ("Ä.txt".encode("cp437"), 0),             # OEM 0x8E comes back as itself
    "Dîr/": ("Dîr/".encode("cp437"), 0),
    "Dîr/ü.txt": ("Dîr/ü.txt".encode("cp437"), 0),
    "€uro/": ("€uro/".encode("utf-8"), UTF8),
    "€uro/ä.txt": ("€uro/ä.txt".encode("utf-8"), UTF8),  # the path is UTF-8, so is the name
}
source = check.path("source")
write_files(source, {rel: rel.encode("utf-8") for rel in WRITTEN if not rel.endswith("/")})
archive = check.path("written.zip")
check.velfs(["a", check.win(archive)] + [check.win(os.path.join(source, name))
                                         for name in ("Small.txt", "Šmall.txt", "€.txt", "Ä.txt", "Dîr", "€uro")])
check.check_archive(archive)
want = {raw: flag for raw, flag in WRITTEN.values()}
got = stored_names(archive)
if got != want:
    vz.fail("velfs a stored %r, expected %r" % (sorted(got.items()), sorted(want.items())))
with zipfile.ZipFile(archive) as z:
    for rel in WRITTEN:
        if not rel.endswith("/") and z.read(rel) != rel.encode("utf-8"):
            vz.fail("velfs a: %s holds other bytes" % rel)
# 7z reads the UTF-8 names by their flag.
for rel, (raw, flag) in WRITTEN.items():
    if flag and rel.rstrip("/") not in seven_zip_names(archive):
        vz.fail("7z does not list %s: %r" % (rel, seven_zip_names(archive)))
# And velfs reads its own archive back under the names it was given.
shown = velfs_names(check.win(archive))
expected = sorted(rel.rstrip("/").replace("/", "\\") for rel in WRITTEN)
if shown != expected:
    vz.fail("velfs ls of its own archive: %r, expected %r" % (shown, expected))
target = check.path("written-out")
check.velfs(["x", check.win(archive), check.win(target)])
vz.compare_trees(source, target, times=False)

# Reading: archives of 7z and Python's zipfile.

# Stored name -> the name velfs shows; None: no ANSI form, shown with '_'
# and counted as changed.
READ = (
    ("plain.txt", "plain.txt"),
    ("Šmall.txt", "Šmall.txt"),
    ("€.txt", "€.txt"),
    ("Ä.txt", "Ä.txt"),
    ("Dîr/ü.txt", "Dîr\\ü.txt"),
    ("日本.txt", "__.txt"),
)
tree = check.path("read-tree")
write_files(tree, {name: name.encode("utf-8") for name, shown in READ})
made = {}
made["7z"] = check.path("by-7z.zip")
check.host(["7z", "a", "-tzip", made["7z"]] + sorted(os.listdir(tree)), cwd=tree)
made["python"] = check.path("by-python.zip")
with zipfile.ZipFile(made["python"], "w", zipfile.ZIP_DEFLATED) as z:
    for name, shown in READ:
        z.write(os.path.join(tree, name), name)
for tool, path in made.items():
    flags = {info.filename: info.flag_bits & UTF8 for info in zipfile.ZipFile(path).infolist()}
    if not all(flags[name] for name, shown in READ if not name.isascii()):
        vz.fail("%s did not set the language-encoding flag: %r" % (tool, flags))
    shown_names = velfs_names(check.win(path))
    expected = sorted(set([shown for name, shown in READ] + ["Dîr"]))
    if shown_names != expected:
        vz.fail("velfs ls of the archive of %s: %r, expected %r" % (tool, shown_names, expected))
    # One name had no ANSI form: x and t both extract or test everything,
    # name that member and end with the count.
    out = check.path("out-" + tool)
    extracted = check.velfs(["x", check.win(path), check.win(out)], code=1)
    tested = check.velfs(["t", check.win(path)], code=1)
    for command, result in (("x", extracted), ("t", tested)):
        lines = result.text.splitlines()
        if not any(line.startswith("velfs: %s: " % command) and line.endswith(
                ": 1 member name was changed to stay inside the target") for line in lines):
            vz.fail("velfs %s on the archive of %s does not count the changed name:\n%s" % (command, tool, result.text))
        if not any("__.txt: its stored name" in line for line in lines):
            vz.fail("velfs %s on the archive of %s does not name the changed member:\n%s" % (command, tool, result.text))
        if "::" in result.text:
            vz.fail("velfs %s: a stray '::' in\n%s" % (command, result.text))
    ok_lines = sorted(line[3:] for line in tested.stdout.decode("cp1252").splitlines())
    if ok_lines != sorted(shown for name, shown in READ if shown != "__.txt"):
        vz.fail("velfs t on the archive of %s: %r" % (tool, ok_lines))
    got = sorted(os.path.relpath(os.path.join(d, n), out) for d, _, names in os.walk(out) for n in names)
    if got != sorted(shown.replace("\\", "/") for name, shown in READ):
        vz.fail("velfs x of the archive of %s gave %r" % (tool, got))
    for name, shown in READ:
        with open(os.path.join(out, shown.replace("\\", "/")), "rb") as f:
            if f.read() != name.encode("utf-8"):
                vz.fail("velfs x of the archive of %s: %s holds other bytes" % (tool, shown))

# Untouched members keep their stored bytes and flag when velfs adds one.
changed = check.path("changed.zip")
shutil.copy(made["python"], changed)
before = stored_names(changed)
extra = check.path("extra", "Zusätzlich.txt")
write_files(check.path("extra"), {"Zusätzlich.txt": b"extra"})
check.velfs(["a", check.win(changed), check.win(extra)])
check.check_archive(changed)
after = stored_names(changed)
added = {raw: flag for raw, flag in after.items() if raw not in before}
if {raw: flag for raw, flag in after.items() if raw in before} != before or \
        added != {"Zusätzlich.txt".encode("cp437"): 0}:
    vz.fail("velfs a changed the other names: %r -> %r" % (sorted(before.items()), sorted(after.items())))

# x and t agree on a name with a control character.

control = check.path("control.zip")
with zipfile.ZipFile(control, "w") as z:
    z.writestr(zipfile.ZipInfo("a\x01b.txt", (2023, 3, 14, 10, 20, 30)), b"control")
    z.writestr(zipfile.ZipInfo("fine.txt", (2023, 3, 14, 10, 20, 30)), b"fine")
results = {
    "x": check.velfs(["x", check.win(control), check.win(check.path("control-out"))], code=1),
    "t": check.velfs(["t", check.win(control)], code=1),
}
for command, result in results.items():
    if "1 member name was changed to stay inside the target" not in result.text or \
            "a_b.txt: its stored name" not in result.text:
        vz.fail("velfs %s on a control character in a name:\n%s" % (command, result.text))

print("velfs stores names in OEM or UTF-8 as zipfile and 7z read them, reads their UTF-8 names, "
      "and x and t agree on changed names")
