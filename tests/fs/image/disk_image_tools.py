"""The disk-image file system against real FAT tools: images that mformat
and mkfs.fat make (360 KB to 1.68 MB) with long names, nested folders and a
label list as mdir lists them and give back what mcopy put in; after the
image file system created, wrote, renamed, moved, deleted, labelled and
filled an image, fsck.fat -n finds nothing and mcopy -s gives the expected
tree; ten similar long names get the short names of the tail rule; short
aliases that mcopy made open their own entries, a new name equal to another
entry's alias is refused, a renamed entry gets the short name of its new
name and a case-only move renames, as mdir, mtype and fsck.fat see it."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

args = winerun.parse_args()
host_tools.require("disk_image_tools", "mformat", "mkfs.fat", "mdir", "mcopy", "mmd", "fsck.fat", "cmp", "diff")
base = winerun.scratch_dir(args.build_dir, "disk-image-tools")


def fail(message):
    raise SystemExit("FAIL: " + message)


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        fail("%s: exit %d\n%s%s" % (" ".join(command), result.returncode,
                                    result.stdout.decode("latin-1"), result.stderr.decode("latin-1")))
    return result


def win(path):
    return winerun.windows_path(args.build_dir, path)


def run_probe(image, lines):
    """The output lines of the probe running the script lines on image."""
    script = os.path.join(base, "script.txt")
    with open(script, "w", encoding="latin-1") as handle:
        handle.write("\n".join(lines) + "\n")
    result = winerun.run_windows(args, os.path.join("tests", "fs", "disk_image_probe.exe"), [win(image), win(script)], timeout=300)
    return result.stdout.decode("latin-1").splitlines()


def probe(image, lines):
    out = run_probe(image, lines)
    failed = [line for line in out if line.startswith("fail") or line.startswith("unreadable")]
    if failed or "done" not in out:
        fail("probe on %s:\n%s" % (image, "\n".join(out)))
    return out


def probe_results(image, lines):
    """Runs a script whose lines may fail; the "ok"/"fail" line of each."""
    out = run_probe(image, lines)
    results = [line.split(" ")[0] for line in out if line.startswith("ok ") or line.startswith("fail ")]
    if len(results) != len(lines) or "done" not in out:
        fail("probe on %s:\n%s" % (image, "\n".join(out)))
    return results


def mtools_env():
    env = dict(os.environ)
    env["MTOOLS_SKIP_CHECK"] = "1"
    env["MTOOLS_NO_VFAT"] = "0"
    return env


def mdir_paths(image):
    out = run(["mdir", "-/", "-b", "-i", image, "::"], env=mtools_env()).stdout.decode("latin-1")
    return sorted(line.strip() for line in out.splitlines() if line.strip())


def fsck(image):
    result = subprocess.run(["fsck.fat", "-n", image], capture_output=True)
    if result.returncode != 0:
        fail("fsck.fat -n %s: exit %d\n%s" % (image, result.returncode, result.stdout.decode("latin-1")))


def content(seed, size):
    return bytes((i * 31 + seed * 7 + (i >> 8)) & 0xFF for i in range(size))


# The tree another tool writes: long names, nested folders, sizes around
# cluster bounds.
TREE = {
    "A folder with a long name/": None,
    "A folder with a long name/Nested deeper/": None,
    "A folder with a long name/Nested deeper/Deep file name.bin": 3000,
    "A folder with a long name/small.txt": 11,
    "README.TXT": 512,
    "Mixed Case.Text": 1025,
    "empty": 0,
}


def populate(image, source):
    for rel, size in sorted(TREE.items()):
        host = os.path.join(source, rel)
        if size is None:
            os.makedirs(host, exist_ok=True)
            run(["mmd", "-i", image, "::/" + rel.rstrip("/")], env=mtools_env())
        else:
            with open(host, "wb") as handle:
                handle.write(content(len(rel), size))
            run(["mcopy", "-i", image, host, "::/" + rel], env=mtools_env())


FORMATS = [
    ("mformat 360", ["mformat", "-C", "-f", "360", "-v", "LABEL360", "-i"]),
    ("mformat 720", ["mformat", "-C", "-f", "720", "-v", "LABEL720", "-i"]),
    ("mformat 1200", ["mformat", "-C", "-f", "1200", "-v", "LABEL12", "-i"]),
    ("mformat 1440", ["mformat", "-C", "-f", "1440", "-v", "LABEL144", "-i"]),
    ("mformat 1680", ["mformat", "-C", "-t", "80", "-h", "2", "-s", "21", "-v", "LABEL168", "-i"]),
    ("mkfs.fat 1440", ["mkfs.fat", "-C", "-n", "MKFSLABEL", "-M", "0xF0", "-F", "12"]),
    ("mkfs.fat 720", ["mkfs.fat", "-C", "-n", "MKFS720", "-M", "0xF9", "-F", "12", "-g", "2/9"]),
]
SIZES_KB = {"360": 360, "720": 720, "1200": 1200, "1440": 1440, "1680": 1680}

for name, command in FORMATS:
    tag = name.replace(" ", "-").replace(".", "")
    image = os.path.join(base, tag + ".img")
    source = os.path.join(base, tag + "-source")
    os.makedirs(source)
    kb = SIZES_KB[name.split()[1]]
    if command[0] == "mkfs.fat":
        run(command + [image, str(kb)])
    else:
        run(command + [image, "::"], env=mtools_env())
    populate(image, source)
    files = [rel for rel, size in TREE.items() if size is not None]
    out_dir = os.path.join(base, tag + "-out")
    os.makedirs(out_dir)
    lines = ["ls"] + ["get\t/%s\t%s" % (rel, win(os.path.join(out_dir, "f%d" % i))) for i, rel in enumerate(files)]
    out = probe(image, lines)
    listed = sorted(line[2:] for line in out if line.startswith("L "))
    expected = mdir_paths(image)
    if listed != expected:
        fail("%s: listing\n%s\nmdir -/ -b\n%s" % (name, "\n".join(listed), "\n".join(expected)))
    for i, rel in enumerate(files):
        if subprocess.run(["cmp", os.path.join(source, rel), os.path.join(out_dir, "f%d" % i)],
                          capture_output=True).returncode != 0:
            fail("%s: %s differs from what mcopy put in" % (name, rel))
    fsck(image)
    print("%s: %d entries listed as mdir lists them, files identical" % (name, len(listed)))

# Changes through the image file system, then fsck.fat and the tree mcopy sees.
image = os.path.join(base, "changed.img")
run(["mformat", "-C", "-f", "1440", "-i", image, "::"], env=mtools_env())
expected = os.path.join(base, "expected")
os.makedirs(expected)
host_files = os.path.join(base, "host-files")
os.makedirs(host_files)
for i in range(5):
    with open(os.path.join(host_files, "f%d" % i), "wb") as handle:
        handle.write(content(i, [0, 1, 511, 513, 70000][i]))
script = [
    "mkdir\t/Projects",
    "mkdir\t/Projects/Old reports",
    "mkdir\t/Scratch",
    "mkdir\t/Scratch/Inner",
    "put\t%s\t/Projects/Old reports/Quarter one.txt" % win(os.path.join(host_files, "f3")),
    "put\t%s\t/Projects/notes.txt" % win(os.path.join(host_files, "f2")),
    "put\t%s\t/Big file.bin" % win(os.path.join(host_files, "f4")),
    "put\t%s\t/to delete.txt" % win(os.path.join(host_files, "f1")),
    "put\t%s\t/Scratch/Inner/gone.txt" % win(os.path.join(host_files, "f2")),
    "put\t%s\t/empty file" % win(os.path.join(host_files, "f0")),
    "ren\t/Projects\tnotes.txt\tMeeting notes.txt",
    "move\t/Projects/Old reports\t/Archive of reports",
    "del\t/to delete.txt",
    "del\t/Scratch/Inner/gone.txt",
    "rmdir\t/Scratch/Inner",
    "rmdir\t/Scratch",
    "label\tCHANGED",
]
for n in range(1, 11):
    script.append("put\t%s\t/Long file name %d.txt" % (win(os.path.join(host_files, "f1")), n))
probe(image, script)
os.makedirs(os.path.join(expected, "Projects"))
os.makedirs(os.path.join(expected, "Archive of reports"))
shutil.copy(os.path.join(host_files, "f3"), os.path.join(expected, "Archive of reports", "Quarter one.txt"))
shutil.copy(os.path.join(host_files, "f2"), os.path.join(expected, "Projects", "Meeting notes.txt"))
shutil.copy(os.path.join(host_files, "f4"), os.path.join(expected, "Big file.bin"))
shutil.copy(os.path.join(host_files, "f0"), os.path.join(expected, "empty file"))
for n in range(1, 11):
    shutil.copy(os.path.join(host_files, "f1"), os.path.join(expected, "Long file name %d.txt" % n))
fsck(image)
copy = os.path.join(base, "mcopy-out")
os.makedirs(copy)
run(["mcopy", "-s", "-n", "-i", image, "::/*", copy], env=mtools_env())
diff = subprocess.run(["diff", "-r", expected, copy], capture_output=True)
if diff.returncode != 0:
    fail("diff -r finds differences:\n%s" % diff.stdout.decode("latin-1"))
listing = run(["mdir", "-i", image, "::"], env=mtools_env()).stdout.decode("latin-1")
if "CHANGED" not in listing:
    fail("label not seen by mdir:\n" + listing)
shorts = {}
for line in listing.splitlines():
    parts = line.split()
    if len(parts) >= 2 and line.rstrip().endswith(".txt") and "Long file name" in line:
        shorts[line[line.index("Long file name"):].strip()] = parts[0] + "." + parts[1]
for n in range(1, 11):
    want = ("LONGFI~%d.TXT" % n) if n < 10 else "LONGF~10.TXT"
    got = shorts.get("Long file name %d.txt" % n)
    if got != want:
        fail("Long file name %d.txt has short name %s, expected %s\n%s" % (n, got, want, listing))
print("changes: fsck.fat -n clean, mcopy -s tree matches, tail names as expected")

# Filling the image to the last cluster.
probe(image, ["fill\t/filler.bin", "ls"])
fsck(image)
free = run(["mdir", "-i", image, "::"], env=mtools_env()).stdout.decode("latin-1")
if " 0 bytes free" not in free:
    fail("image not full:\n" + free)
print("filled: fsck.fat -n clean, no byte free")

# Short names: mcopy writes the long names and their aliases, the image file
# system works through them, mtools reads the result.
image = os.path.join(base, "aliases.img")
run(["mformat", "-C", "-f", "1440", "-i", image, "::"], env=mtools_env())
alias_files = {"longprefix one.txt": b"first file\n", "longprefix two.txt": b"second file\n",
               "TODO": b"to do\n", "Case.txt": b"case\n"}
for name, data in alias_files.items():
    host = os.path.join(base, "alias-source")
    with open(host, "wb") as handle:
        handle.write(data)
    run(["mcopy", "-i", image, host, "::/" + name], env=mtools_env())
got = os.path.join(base, "alias-got")
steps = [
    ("get\t/LONGPR~1.TXT\t%s" % win(got), "ok"),
    ("move\t/longprefix one.txt\t/LONGPR~2.TXT", "fail"),
    ("ren\t/\tlongprefix one.txt\tlongpr~2.txt", "fail"),
    ("mkdir\t/LONGPR~2.TXT", "fail"),
    ("ren\t/\tTODO\tA much longer name.txt", "ok"),
    ("move\t/Case.txt\t/CASE.TXT", "ok"),
]
results = probe_results(image, [line for line, _ in steps])
for (line, want), have in zip(steps, results):
    if have != want:
        fail("aliases: %r gave %s, expected %s" % (line, have, want))
with open(got, "rb") as handle:
    if handle.read() != alias_files["longprefix one.txt"]:
        fail("aliases: LONGPR~1.TXT did not open the entry mcopy gave that alias")
fsck(image)
listing = run(["mdir", "-i", image, "::"], env=mtools_env()).stdout.decode("latin-1")
rows = {}
for line in listing.splitlines():
    parts = line.split()
    if len(parts) >= 2 and parts[0] in ("LONGPR~1", "LONGPR~2", "AMUCHL~1", "CASE", "TODO"):
        rows[parts[0]] = line
if "TODO" in rows or "AMUCHL~1" not in rows or "A much longer name.txt" not in rows["AMUCHL~1"]:
    fail("aliases: the renamed entry keeps an old short name:\n" + listing)
if "CASE" not in rows or "Case.txt" in listing:
    fail("aliases: the case-only move did not rename:\n" + listing)
for name, expected_bytes in [("LONGPR~1.TXT", alias_files["longprefix one.txt"]),
                             ("LONGPR~2.TXT", alias_files["longprefix two.txt"]),
                             ("longprefix two.txt", alias_files["longprefix two.txt"]),
                             ("A much longer name.txt", alias_files["TODO"]),
                             ("AMUCHL~1.TXT", alias_files["TODO"]),
                             ("CASE.TXT", alias_files["Case.txt"])]:
    data = run(["mtype", "-i", image, "::/" + name], env=mtools_env()).stdout
    if data != expected_bytes:
        fail("aliases: mtype %s gave %r, expected %r" % (name, data, expected_bytes))
print("aliases: mcopy's aliases open their entries, clashes refused, renames take new short names")
