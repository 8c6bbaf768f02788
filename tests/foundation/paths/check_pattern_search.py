"""Checks the pattern search against Python's re on random windows.

Each random case (fixed seed) is a pattern of literal bytes and wildcard
gaps, a window of up to 1,024 bytes, option bits, a start limit and the two
separator flags. The pattern becomes a bytes regex: exactly n = .{n},
up to n = .{0,n} (DOTALL), a folded literal = the class of every byte that
folds to the same upper-case byte, whole words = lookarounds on the
separator class at the first and the last literal. Trailing wildcards need
no bytes and are left out.

Forwards the expected match is the one that ends first, and of those the one
that starts first; backwards the one that starts last, and from that start
the shortest. Matches must start below the start limit. The probe's answer
must agree for every case."""

import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import winerun  # noqa: E402

CASE_SENSITIVE = 1
WHOLE_WORDS = 4
BACKWARDS = 8
OEM_FOLDING = 0x40
EXACT_BASE = 1023
UPTO_BASE = 2047

# The whole-word rule: ASCII punctuation, blanks and control codes separate.
SEPARATOR = rb"[\x00-\x2f\x3a-\x40\x5b-\x60\x7b-\x7f]"
PROBE = os.path.join("tests", "foundation", "pattern_search_probe.exe")
ALPHABET = b"aAbB .\xe4\xc4\x84\x8e"
COMMON = b"aAb "


def byte_class(values):
    return b"[" + b"".join(b"\\x%02x" % v for v in sorted(values)) + b"]"


def build_regex(units, options, fold_tables, separator_before, separator_after):
    fold = None
    if not options & CASE_SENSITIVE:
        fold = fold_tables["oem" if options & OEM_FOLDING else "ansi"]
    literal_positions = [i for i, u in enumerate(units) if u < 256]
    first, last = literal_positions[0], literal_positions[-1]
    parts = []
    gap = None  # a run of wildcards is one quantifier: [low, high]
    for i, unit in enumerate(units[: last + 1]):
        if unit >= 256:
            if gap is None:
                gap = [0, 0]
            if unit <= UPTO_BASE:
                gap[0] += unit - EXACT_BASE
                gap[1] += unit - EXACT_BASE
            else:
                gap[1] += unit - UPTO_BASE
            continue
        if gap is not None:
            parts.append(rb"[\s\S]{%d,%d}" % (gap[0], gap[1]))
            gap = None
        if options & WHOLE_WORDS and i == first:
            alternatives = [b"(?<=" + SEPARATOR + b")", b"(?=" + SEPARATOR + b")"]
            if separator_before:
                alternatives.append(rb"(?<![\s\S])")
            parts.append(b"(?:" + b"|".join(alternatives) + b")")
        if fold is None:
            parts.append(byte_class([unit]))
        else:
            parts.append(byte_class([c for c in range(256) if fold[c] == fold[unit]]))
        if options & WHOLE_WORDS and i == last:
            alternatives = [b"(?<=" + SEPARATOR + b")", b"(?=" + SEPARATOR + b")"]
            if separator_after:
                alternatives.append(rb"(?![\s\S])")
            parts.append(b"(?:" + b"|".join(alternatives) + b")")
    return b"".join(parts)


def ends_by(body, length, end):
    """The pattern with its end at or before position end."""
    return re.compile(body + rb"(?=[\s\S]{%d})" % (length - end))


def first_true(lo, hi, predicate):
    """The smallest value in [lo, hi] for which the monotone predicate holds,
    or None."""
    if lo > hi or not predicate(hi):
        return None
    while lo < hi:
        mid = (lo + hi) // 2
        if predicate(mid):
            hi = mid
        else:
            lo = mid + 1
    return lo


def expected(case, fold_tables):
    units, options, start_count, before, after, buffer = case
    body = build_regex(units, options, fold_tables, before, after)
    length = len(buffer)
    limit = min(start_count, length)
    if limit <= 0:
        return None
    if not options & BACKWARDS:
        def found_by(end):
            match = ends_by(body, length, end).search(buffer)
            return match is not None and match.start() < limit
        end = first_true(0, length, found_by)
        if end is None:
            return None
        exact_end = re.compile(body + rb"(?=[\s\S]{%d}\Z)" % (length - end))
        return (exact_end.search(buffer).start(), end)
    whole = re.compile(body)
    if whole.search(buffer) is None:
        return None
    for start in range(limit - 1, -1, -1):
        if whole.match(buffer, start):
            end = first_true(start, length, lambda e: ends_by(body, length, e).match(buffer, start) is not None)
            return (start, end)
    return None


def random_gap_run(rng, large):
    """One to three wildcard units and the byte count of one way to fill them."""
    units, fill = [], 0
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        if large and rng.random() < 0.7:
            unit = rng.choice([UPTO_BASE + rng.randint(300, 1100), EXACT_BASE + rng.randint(100, 500),
                               UPTO_BASE + rng.randint(1025, 5000000)])
        elif rng.random() < 0.4:
            unit = EXACT_BASE + rng.randint(1, 5)
        else:
            unit = UPTO_BASE + rng.randint(1, 6)
        units.append(unit)
        if unit <= UPTO_BASE:
            fill += unit - EXACT_BASE
        else:
            fill += rng.randint(0, min(unit - UPTO_BASE, 400))
    return units, fill


def swap_case(byte):
    if 0x41 <= byte <= 0x5a or 0x61 <= byte <= 0x7a:
        return byte ^ 0x20
    return byte


def random_case(rng):
    """A random window and a pattern, most often one planted in the window
    (its literals copied from the window at the distances its gaps allow),
    so that matches, near misses and overlaps all occur."""
    length = rng.choice([rng.randint(1, 40), rng.randint(1, 1024), 1024])
    density = 0.5 + rng.random() / 2
    buffer = bytes(rng.choice(ALPHABET) if rng.random() < density else rng.randrange(256)
                   for _ in range(length))
    large = rng.random() < 0.15
    planted = rng.random() < 0.8
    position = rng.randrange(length)
    units = []
    if rng.random() < 0.15:
        lead, fill = random_gap_run(rng, False)
        units += lead
        position += fill
    for s in range(rng.randint(1, 3 if large else 6)):
        if s > 0:
            gap, fill = random_gap_run(rng, large)
            units += gap
            position += fill
        for _ in range(rng.choice([1, 1, 2, 2, 3, 4])):
            if planted and position < length:
                byte = buffer[position]
                units.append(swap_case(byte) if rng.random() < 0.2 else byte)
            else:
                units.append(rng.choice(COMMON if rng.random() < 0.7 else ALPHABET))
            position += 1
    if rng.random() < 0.15:
        units += random_gap_run(rng, False)[0]
    units = units[:23]
    options = 0
    for bit in (CASE_SENSITIVE, WHOLE_WORDS, BACKWARDS, OEM_FOLDING):
        if rng.random() < 0.4:
            options |= bit
    start_count = rng.choice([length, length + 7, rng.randint(1, length)])
    return (units, options, start_count, rng.randint(0, 1), rng.randint(0, 1), buffer)


# Fixed cases: gaps whose sums pass the window, and the rules at the edges.
def fixed_cases():
    big = UPTO_BASE + 1000
    window = bytes((ord("a") if i in (0, 500, 1023) else ord(".")) for i in range(1024))
    yield ([ord("a"), big, big, big, ord("a")], 0, 1024, 0, 0, window)
    yield ([ord("a"), big, ord("a"), big, ord("a")], 0, 1024, 0, 0, window)
    yield ([ord("a"), big, ord("a"), big, ord("a")], BACKWARDS, 1024, 0, 0, window)
    yield ([ord("a"), EXACT_BASE + 1024, ord("a")], 0, 1024, 0, 0, window)
    yield ([ord("a"), EXACT_BASE + 1022, ord("a")], CASE_SENSITIVE, 1024, 0, 0, window)
    yield ([UPTO_BASE + 2000000000, ord("a"), UPTO_BASE + 2000000000, ord("a")], BACKWARDS, 1024, 1, 1, window)
    yield ([EXACT_BASE + 600, EXACT_BASE + 600, ord("a")], 0, 1024, 0, 0, window)
    yield ([ord("a")] + [UPTO_BASE + 900] * 11 + [ord("a")], WHOLE_WORDS, 1024, 1, 1, window)


def main():
    args = winerun.parse_args()
    scratch = winerun.scratch_dir(args.build_dir, "pattern_search")
    tables = winerun.run_windows(args, PROBE, ["--tables"]).stdout.decode()
    fold_tables = {}
    for line in tables.splitlines():
        name, *values = line.split()
        fold_tables[name] = [int(v, 16) for v in values]
    # The fold tables come from the system's code pages: ASCII letters must
    # fold in both, and folding must leave every separator byte alone.
    for name in ("ansi", "oem"):
        table = fold_tables[name]
        for c in range(256):
            if ord("a") <= c <= ord("z"):
                assert table[c] == c - 32, (name, c)
            elif c < 128 and not (ord("A") <= c <= ord("Z")):
                assert table[c] == c, (name, c)

    rng = random.Random(1111)
    cases = list(fixed_cases()) + [random_case(rng) for _ in range(700)]
    lines = []
    for units, options, start_count, before, after, buffer in cases:
        lines.append("%d %d %d %d %s %s" % (options, start_count, before, after,
                                            ",".join(str(u) for u in units),
                                            buffer.hex() if buffer else "-"))
    case_file = os.path.join(scratch, "cases.txt")
    with open(case_file, "w") as f:
        f.write("\n".join(lines) + "\n")
    output = winerun.run_windows(args, PROBE,
                                 [winerun.windows_path(args.build_dir, case_file)]).stdout.decode()
    results = output.split("\n")
    failures = 0
    found = 0
    for index, case in enumerate(cases):
        got_text = results[index].strip()
        got = None if got_text == "none" else tuple(int(v) for v in got_text.split())
        want = expected(case, fold_tables)
        if want is not None:
            found += 1
        if got != want:
            failures += 1
            if failures <= 10:
                units, options, start_count, before, after, buffer = case
                print("case %d: units %s options %#x start limit %d separators %d/%d length %d: "
                      "probe %s, re %s" % (index, units, options, start_count, before, after,
                                           len(buffer), got, want))
    print("%d cases, %d with a match, %d disagreements" % (len(cases), found, failures))
    if failures or found < len(cases) // 4:
        raise SystemExit(1)


if __name__ == "__main__":
    main()
