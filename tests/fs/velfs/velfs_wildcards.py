"""velfs cp and mv with wildcards: a source name pattern selects the
matching entries of its directory, a target name pattern gives each file
the name of the DOS mapping rules. The names are checked against a small
model of those rules written here, the bytes with cmp."""

import os
import random
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velfs_tree as vt  # noqa: E402
import host_tools  # noqa: E402

ALL_FILES = "*.*"  # the pattern that keeps names unchanged

NAMES = ["plain", "x", "ab.c", "one.txt", "two.dots.txt", "long.extension",
         "with blanks.txt", "blank base x", "Mixed.TXT"]


def map_part(source, pattern):
    if not pattern:
        return ""
    star = pattern.find("*")
    if star >= 0:
        before = pattern[:star]
        if len(source) > star:
            result, limit = before + source[star:], len(source)
        else:
            result, limit = before, star
    else:
        result, limit = pattern, len(pattern)
    chars = list(result)
    for i in range(min(limit, len(chars))):
        if chars[i] == "?":
            chars[i] = source[i] if i < len(source) else " "
    return "".join(chars)


def split(name):
    dot = name.rfind(".")
    return (name, "") if dot < 0 else (name[:dot], name[dot + 1:])


def map_name(pattern, source):
    if pattern == ALL_FILES:
        return source
    sb, se = split(source)
    pb, pe = split(pattern)
    base, ext = map_part(sb, pb), map_part(se, pe)
    return (base + "." + ext if ext else base).rstrip(". ")


def matches(name, pattern):
    regex = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern)
    return re.fullmatch(regex, name, re.IGNORECASE | re.DOTALL) is not None


args = vt.winerun.parse_args()
host_tools.require("velfs_wildcards", "cmp")
base = vt.winerun.scratch_dir(args.build_dir, "velfs-wildcards")
source = os.path.join(base, "src")
os.makedirs(source)
rng = random.Random(7)
for name in NAMES:
    with open(os.path.join(source, name), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 3000))) + name.encode())
os.makedirs(os.path.join(source, "sub dir"))  # a directory: needs -r, keeps its name


def win(path):
    return vt.winerun.windows_path(args.build_dir, path)


def check_copy(source_pattern, target_pattern, target_dir, origin, originals):
    expected = {}
    for name in originals:
        if os.path.isdir(os.path.join(origin, name)) or not matches(name, source_pattern):
            continue
        mapped = map_name(target_pattern, name)
        if mapped in expected.values():
            vt.fail("the model maps two names to %r; choose other names" % mapped)
        expected[name] = mapped
    got = sorted(os.listdir(target_dir))
    if got != sorted(expected.values()):
        vt.fail("%s -> %s: names %r, expected %r" % (source_pattern, target_pattern, got,
                                                      sorted(expected.values())))
    return expected


checked = 0
for number, (source_pattern, target_pattern) in enumerate(
        [("*", "*.bak"), ("*", "?x*"), ("*", "*"), ("*", "a*.t?t"), ("*.txt", "*.*"), ("*x*", "*.?")]):
    target = os.path.join(base, "copy%d" % number)
    os.makedirs(target)
    result = vt.run_velfs(args, ["cp", win(source) + "\\" + source_pattern,
                                 win(target) + "\\" + target_pattern], check=False)
    # The directory "sub dir" matches '*' but is not copied without -r.
    errors = [line for line in result.stderr.decode("cp1252").splitlines() if "sub dir" not in line]
    if errors:
        vt.fail("cp %s %s: unexpected messages %r" % (source_pattern, target_pattern, errors))
    expected = check_copy(source_pattern, target_pattern, target, source, NAMES + ["sub dir"])
    for name, mapped in expected.items():
        if subprocess.run(["cmp", os.path.join(source, name), os.path.join(target, mapped)],
                          capture_output=True).returncode != 0:
            vt.fail("%s -> %s: cmp finds differences" % (name, mapped))
        checked += 1

# mv with patterns on both sides: the mapped names appear, the sources go.
moved_from = os.path.join(base, "copy0")
before = {name: open(os.path.join(moved_from, name), "rb").read() for name in os.listdir(moved_from)}
moved_to = os.path.join(base, "moved")
os.makedirs(moved_to)
result = vt.run_velfs(args, ["mv", win(moved_from) + "\\*.bak", win(moved_to) + "\\?*.o?d"], check=False)
if result.returncode != 0 or result.stderr:
    vt.fail("mv: exit %d, messages %r" % (result.returncode, result.stderr))
expected = check_copy("*.bak", "?*.o?d", moved_to, moved_from, list(before))
if os.listdir(moved_from):
    vt.fail("mv left %r behind" % os.listdir(moved_from))
for name, mapped in expected.items():
    if open(os.path.join(moved_to, mapped), "rb").read() != before[name]:
        vt.fail("mv %s -> %s changed the bytes" % (name, mapped))

# A source pattern that matches nothing is a failure naming the pattern.
result = vt.run_velfs(args, ["cp", win(source) + "\\*.none", win(base)], check=False)
if result.returncode != 1 or b"no entry matches" not in result.stderr:
    vt.fail("cp of a pattern without matches: exit %d, %r" % (result.returncode, result.stderr))

shutil.rmtree(base, ignore_errors=True)
print("velfs cp/mv with wildcards: %d copies named and compared" % checked)
