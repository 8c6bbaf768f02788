"""Checks MatchWildcard against Python's fnmatch on random patterns and names.

Our patterns are DOS patterns: '?' one character, '*' any run, everything
else literal. fnmatch has the same '*' and '?' (both also match '.', as ours
do) but gives '[' a meaning, so '[' is escaped for it. Case-insensitive names
are compared upper-cased on both sides, case-sensitive ones as they are.

The one intended difference: a pattern ending in '.' matches only names
without a '.' ("*." = no extension, "." = only the empty name). That rule is
applied here on top of fnmatch of the pattern without its final '.'."""

import fnmatch
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import winerun  # noqa: E402

# Letters in both cases, ASCII punctuation that names may hold, '[' and ']',
# and Latin-1 letters whose upper case is the same in cp1252 and Unicode.
NAME_CHARS = "aAbBzZ019.-_ ![]{}~\u00e9\u00c9\u00e4\u00c4\u00f6"
PATTERN_CHARS = NAME_CHARS + "*?*?."
CASES = 6000
KEEP_MODE = 2  # case-sensitive


def fnmatch_pattern(pattern):
    return pattern.replace("[", "[[]")


def expected(mode, pattern, name):
    if mode != KEEP_MODE:
        pattern, name = pattern.upper(), name.upper()
    if pattern.endswith("."):
        if "." in name:
            return False
        if pattern == ".":
            return name == ""
        pattern = pattern[:-1]
    return fnmatch.fnmatchcase(name, fnmatch_pattern(pattern))


def random_text(rng, chars, longest):
    return "".join(rng.choice(chars) for _ in range(rng.randint(0, longest)))


def derived_name(rng, pattern):
    """A name built from the pattern, so that a good share of cases match."""
    out = []
    for c in pattern:
        if c == "*":
            out.append(random_text(rng, NAME_CHARS, 3))
        elif c == "?":
            out.append(rng.choice(NAME_CHARS))
        else:
            out.append(c.swapcase() if rng.random() < 0.3 else c)
    name = "".join(out)
    if name.endswith(".") and rng.random() < 0.5:
        name = name[:-1]
    return name


def main():
    args = winerun.parse_args()
    rng = random.Random(20240601)
    cases = []
    for _ in range(CASES):
        pattern = random_text(rng, PATTERN_CHARS, 7)
        name = derived_name(rng, pattern) if rng.random() < 0.6 else random_text(rng, NAME_CHARS, 8)
        mode = rng.choice([-1, 0, KEEP_MODE])
        cases.append((mode, pattern, name))
    fixed = [(0, "*.", "readme"), (0, "*.*", "readme"), (0, "?.?", "a.b"), (0, "a*b*", "ab"),
             (0, ".", ""), (0, "[a]", "[A]"), (KEEP_MODE, "A*", "abc")]
    cases.extend(fixed)
    scratch = winerun.scratch_dir(args.build_dir, "wildcards")
    case_file = os.path.join(scratch, "cases.txt")
    with open(case_file, "wb") as f:
        for mode, pattern, name in cases:
            f.write(("%d\t%s\t%s\n" % (mode, pattern, name)).encode("cp1252"))
    result = winerun.run_windows(args, "tests/foundation/probe_wildcards.exe",
                                 [winerun.windows_path(args.build_dir, case_file)])
    answers = result.stdout.decode("ascii").split()
    if len(answers) != len(cases):
        raise SystemExit("probe answered %d of %d cases" % (len(answers), len(cases)))
    failures = []
    matched = 0
    for (mode, pattern, name), answer in zip(cases, answers):
        want = expected(mode, pattern, name)
        matched += want
        if (answer == "1") != want:
            failures.append("mode %d pattern %r name %r: got %s, fnmatch says %s" %
                            (mode, pattern, name, answer, int(want)))
    print("%d cases, %d matching, %d disagreements" % (len(cases), matched, len(failures)))
    for line in failures[:30]:
        print(line)
    if matched < len(cases) // 5:
        raise SystemExit("too few matching cases to tell anything")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
