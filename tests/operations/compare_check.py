"""The compare walk on a host folder of the test prefix against cmp and
diff -rq: for pairs of files the offset shown is cmp's first differing byte
less one (or, when one file begins the other, the shorter length, where cmp
reports the end of that file); for two trees the differing files and the
entries only on one side are what diff -rq lists. diff -rq names a
directory only on one side once; the walk reports each of its nested
directories too, which the comparison folds into the topmost."""

import os
import random
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import winerun  # noqa: E402

BLOCK = 8192


def fail(message, output=""):
    sys.stderr.write(output)
    raise SystemExit("compare_check: " + message)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)


def changed(data, at):
    return data[:at] + bytes([data[at] ^ 0x5A]) + data[at + 1:]


def file_pairs(scratch, rng):
    """Pairs of files, each (name, first bytes, second bytes)."""
    base = bytes(rng.getrandbits(8) for _ in range(3 * BLOCK + 517))
    pairs = [("equal", base, base), ("empty", b"", b""), ("empty-one", b"", b"z"),
             ("prefix", base[:BLOCK], base[:BLOCK + 1]), ("prefix-reverse", base[:1000], base[:999])]
    for at in (0, BLOCK - 1, BLOCK, BLOCK + 1, len(base) - 1):
        pairs.append(("at-%d" % at, base, changed(base, at)))
    for name, first, second in pairs:
        write(os.path.join(scratch, "files", name + ".1"), first)
        write(os.path.join(scratch, "files", name + ".2"), second)
    return [name for name, _, _ in pairs]


def make_trees(scratch, rng):
    def data(size):
        return bytes(rng.getrandbits(8) for _ in range(size))
    same = data(BLOCK + 3)
    a = os.path.join(scratch, "a")
    b = os.path.join(scratch, "b")
    write(os.path.join(a, "same"), same)
    write(os.path.join(b, "same"), same)
    write(os.path.join(a, "changed"), same)
    write(os.path.join(b, "changed"), changed(same, 4000))
    write(os.path.join(a, "shorter"), same[:100])
    write(os.path.join(b, "shorter"), same[:101])
    write(os.path.join(a, "only-a"), b"a")
    write(os.path.join(b, "only-b"), b"b")
    write(os.path.join(a, "sub", "deep", "x"), b"x")
    write(os.path.join(b, "sub", "deep", "x"), b"y")
    write(os.path.join(a, "sub", "old", "inner", "f"), b"f")
    write(os.path.join(a, "sub", "old", "g"), b"g")
    os.makedirs(os.path.join(b, "sub", "empty"))
    write(os.path.join(b, "newdir", "h"), b"h")


def cmp_offset(first, second):
    """The walk's expected result for a pair: None when equal, else the
    offset of the first difference."""
    result = subprocess.run(["cmp", first, second], capture_output=True, text=True)
    if result.returncode == 0:
        return None
    text = result.stdout + result.stderr
    match = re.search(r"differ: (?:char|byte) (\d+)", text)
    if match:
        return int(match.group(1)) - 1
    match = re.search(r"EOF on \S+ after (?:char|byte) (\d+)", text)
    if match:
        return int(match.group(1))
    match = re.search(r"EOF on \S+ which is empty", text)
    if match:
        return 0
    fail("cannot read cmp's output", text)


def diff_rq(scratch):
    result = subprocess.run(["diff", "-rq", "a", "b"], cwd=scratch, capture_output=True, text=True)
    found = set()
    for line in result.stdout.splitlines():
        match = re.match(r"Files (\S+) and (\S+) differ$", line)
        if match:
            found.add(("differ", match.group(1)[2:]))
            continue
        match = re.match(r"Only in ([ab])(/\S+)?: (\S+)$", line)
        if not match:
            fail("cannot read diff's line %r" % line)
        folder = (match.group(2) or "/")[1:]
        found.add(("only-" + match.group(1), os.path.join(folder, match.group(3))))
    return found


def walk_lines(output):
    """The probe's output split into one list of result lines per walk."""
    walks, current = [], []
    for line in output.splitlines():
        current.append(line)
        if line.startswith("walk "):
            walks.append(current)
            current = []
    return walks


def relative(path, prefix):
    path = path.replace("\\", "/")
    return path[len(prefix):].lstrip("/") if path.lower().startswith(prefix.lower()) else None


def main():
    args = winerun.parse_args()
    for tool in ("cmp", "diff"):
        if shutil.which(tool) is None:
            fail(tool + " is not installed (Debian package diffutils)")
    rng = random.Random(41)
    scratch = winerun.scratch_dir(args.build_dir, "compare")
    names = file_pairs(scratch, rng)
    make_trees(scratch, rng)
    windows = winerun.windows_path(args.build_dir, scratch)
    arguments = []
    for name in names:
        arguments += [windows + "\\files\\" + name + ".1", windows + "\\files\\" + name + ".2"]
    arguments += [windows + "\\a", windows + "\\b"]
    run = winerun.run_windows(args, os.path.join("tests", "operations", "compare_probe.exe"), arguments,
                              timeout=150)
    output = run.stdout.decode("latin-1")
    walks = walk_lines(output)
    if len(walks) != len(names) + 1:
        fail("expected %d walks" % (len(names) + 1), output + run.stderr.decode("latin-1"))

    problems = []
    for name, lines in zip(names, walks):
        expected = cmp_offset(os.path.join(scratch, "files", name + ".1"), os.path.join(scratch, "files", name + ".2"))
        results = [line.split() for line in lines if line.startswith("result ")]
        want = ["-1", "0"] if expected is None else ["0", str(expected)]
        if len(results) != 1 or results[0][1:3] != want or lines[-1] != "walk 1":
            problems.append("%s: expected result %s, the probe said %r" % (name, " ".join(want), lines))

    found = set()
    prefix_a = windows.replace("\\", "/") + "/a"
    prefix_b = windows.replace("\\", "/") + "/b"
    only_dirs = {"-11": "only-a", "-10": "only-b"}
    tree_lines = walks[-1]
    for line in tree_lines:
        if not line.startswith("result "):
            continue
        _, kind, offset, paths = line.split(" ", 3)
        first, second = paths.split("|")
        if kind == "-1":
            continue
        if kind == "0":
            found.add(("differ", relative(first, prefix_a)))
        elif kind in ("-9", "-8"):
            side = "only-a" if kind == "-9" else "only-b"
            found.add((side, relative(first if kind == "-9" else second, prefix_a if kind == "-9" else prefix_b)))
        elif kind in only_dirs:
            side = only_dirs[kind]
            path = relative(first if kind == "-11" else second, prefix_a if kind == "-11" else prefix_b)
            found.add((side, path))
        else:
            problems.append("unexpected result line %r" % line)
    # diff -rq names only the topmost directory of a subtree on one side.
    folded = {(side, path) for side, path in found
              if not any(other_side == side and path.startswith(other + "/") for other_side, other in found)}
    expected_tree = diff_rq(scratch)
    if {(s, p.lower()) for s, p in folded} != {(s, p.lower()) for s, p in expected_tree}:
        problems.append("the tree walk listed %s, diff -rq %s" % (sorted(folded), sorted(expected_tree)))
    nested = ("only-a", "sub/old/inner")
    if nested not in {(s, p.lower()) for s, p in found}:
        problems.append("the nested directory sub/old/inner was not reported by itself: %s" % sorted(found))
    if "end 450" not in tree_lines:
        problems.append("the tree walk did not end with text 450: %r" % tree_lines)
    if problems:
        fail("\n".join(problems), output)
    print("compare_check: %d file pairs agree with cmp, the tree walk with diff -rq" % len(names))


if __name__ == "__main__":
    main()
