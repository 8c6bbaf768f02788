"""velfs ls of a generated tree agrees with os.stat on the host: every
entry once, its type, 64-bit size, attributes, last-write time in local
time (Europe/Berlin, summer and winter) and its name in code page 1252;
each directory's entries in name order, right after its own line."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402

args = vt.winerun.parse_args()
root = vt.winerun.scratch_dir(args.build_dir, "velfs-ls")
tree = vt.build(root)
win_root = vt.winerun.windows_path(args.build_dir, root)

result = vt.run_velfs(args, ["ls", "-r", win_root])
if result.stderr:
    vt.fail("unexpected messages: %r" % result.stderr)
entries = vt.parse_ls(result.stdout)

listed = [e[4] for e in entries]
if sorted(listed) != sorted(tree):
    vt.fail("names differ:\n listed %s\n tree   %s" % (sorted(listed), sorted(tree)))
if len(set(listed)) != len(listed):
    vt.fail("an entry is listed twice")

for kind, size, attrs, when, rel in entries:
    path = os.path.join(root, rel)
    st = os.stat(path)
    is_dir = os.path.isdir(path)
    if kind != ("d" if is_dir else "f"):
        vt.fail("%s: type %s" % (rel, kind))
    if size != (0 if is_dir else st.st_size):
        vt.fail("%s: size %d, host %d" % (rel, size, st.st_size))
    want = vt.expected_attributes(path, os.path.basename(rel), is_dir)
    if attrs != want:
        vt.fail("%s: attributes %s, expected %s" % (rel, attrs, want))
    if when != vt.local_text(st.st_mtime):
        vt.fail("%s: time %s, host %s" % (rel, when, vt.local_text(st.st_mtime)))

# Order: a directory's contents follow its line; siblings by name without case.
position = {rel: i for i, rel in enumerate(listed)}
for rel in listed:
    parent = os.path.dirname(rel)
    if parent and position[parent] > position[rel]:
        vt.fail("%s is listed before its directory" % rel)
siblings = {}
for rel in listed:
    siblings.setdefault(os.path.dirname(rel), []).append(os.path.basename(rel))
for parent, names in siblings.items():
    if names != sorted(names, key=lambda n: n.encode("cp1252").upper()):
        vt.fail("%s: entries not in name order: %s" % (parent or "root", names))

# One file and one directory on their own, with a trailing '\' and '/' forms.
one = vt.parse_ls(vt.run_velfs(args, ["ls", win_root + "\\sizes\\size 1.bin"]).stdout)
if [(e[0], e[1], e[4]) for e in one] != [("f", 1, "size 1.bin")]:
    vt.fail("ls of one file: %r" % one)
flat = vt.parse_ls(vt.run_velfs(args, ["ls", win_root.replace("\\", "/") + "/sizes/"]).stdout)
if [e[4] for e in flat] != ["size %d.bin" % s for s in sorted(vt.SIZES, key=lambda s: ("size %d.bin" % s).upper())]:
    vt.fail("ls of a directory without -r: %r" % flat)

# A missing path: exit code 1, the report on standard error, nothing listed.
missing = vt.run_velfs(args, ["ls", win_root + "\\no such"], check=False)
if missing.returncode != 1 or missing.stdout or b"no such file or directory (error 12001)" not in missing.stderr:
    vt.fail("ls of a missing path: %d %r %r" % (missing.returncode, missing.stdout, missing.stderr))

print("velfs ls agrees with os.stat for %d entries" % len(entries))
