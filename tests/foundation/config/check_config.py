"""Checks the configuration file against Python's configparser, both ways.

1. A store of random entries is saved by probe_config. configparser must read
   the file without complaint and see exactly what our own loader sees, every
   plain entry must be there, and nothing may appear that was not stored (the
   writer leaves out what the reader could not take back, never alters it).
2. Files written by configparser (with and without blanks around '=') load
   through probe_config into exactly the sections and keys configparser wrote.

configparser is set up for our grammar:
- delimiters '=' only (':' may stand in keys and values, e.g. paths);
- no comment prefixes: ';' and '#' are ordinary characters for us;
- strict=True: a repeated section or key would be an error, and our writer
  never writes one;
- allow_no_value=True: a key line without '=' is a key with an empty value;
- empty_lines_in_values=False and no interpolation: values are single lines
  taken literally;
- optionxform=str: keys keep their case (sections always do), since our
  names are case-sensitive;
- default_section is a name our grammar cannot hold, so no section of ours
  is special to configparser.
The file is read as Latin-1 so that every byte stays itself; bytes that
Python's str.strip() counts as white space beyond the blank (0x85, 0xA0) are
kept out of the generated values, since our format trims blanks only."""

import configparser
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import winerun  # noqa: E402

PROBE = "tests/foundation/probe_config.exe"
# Bytes that matter to the format: blank, '=', brackets, '!', comment marks,
# a tab and DEL, high letters, path characters.
ALPHABET = "aZ09 =[]!;#\t\x7f\xe4\xdf.:\\\"'%$"
PLAIN = "abcXYZ019._-"


def parser():
    p = configparser.RawConfigParser(
        delimiters=("=",),
        comment_prefixes=(),
        inline_comment_prefixes=None,
        strict=True,
        allow_no_value=True,
        empty_lines_in_values=False,
        interpolation=None,
        default_section="\x01",
    )
    p.optionxform = str
    return p


def read_with_configparser(path):
    p = parser()
    with open(path, encoding="latin-1", newline=None) as f:
        p.read_file(f)
    return {s: {k: (v if v is not None else "") for k, v in p.items(s)} for s in p.sections()}


def hexs(text):
    return text.encode("latin-1").hex() or "-"


def unhex(text):
    return "" if text == "-" else bytes.fromhex(text).decode("latin-1")


def probe_load(args, host_path):
    out = winerun.run_windows(args, PROBE, ["load", winerun.windows_path(args.build_dir, host_path)])
    store, current = {}, None
    for line in out.stdout.decode("latin-1").splitlines():
        parts = line.split(" ")
        if parts[0] == "QUESTION" or line == "WITHOUT CONFIG":
            raise SystemExit("loading %s asked: %s" % (host_path, line))
        if parts[0] == "S":
            current = store.setdefault(unhex(parts[1]), {})
        elif parts[0] == "P":
            current[unhex(parts[1])] = unhex(parts[2])
    return store


def store_names(args):
    """The store's own section and key names (texts of the text table)."""
    out = winerun.run_windows(args, PROBE, ["names"])
    names = {}
    for line in out.stdout.decode("latin-1").splitlines():
        tag, text_id, text = line.split(" ")
        if tag == "N":
            names[int(text_id)] = unhex(text)
    # index section, general section, version key, numeric settings key
    return names[41], names[43], names[44], names[60]


def random_text(rng, chars, longest):
    return "".join(rng.choice(chars) for _ in range(rng.randint(0, longest)))


def check_saved_file(args, scratch, rng, names):
    index, general = names[0], names[1]
    entries = {}
    for _ in range(600):
        section = random_text(rng, ALPHABET, 8)
        if not section or section.startswith("!"):
            continue
        entries.setdefault(section, {})[random_text(rng, ALPHABET, 6)] = random_text(rng, ALPHABET, 12)
    plain = {}
    for i in range(40):
        section = random_text(rng, PLAIN, 5) + "x" + (" y" + random_text(rng, PLAIN + " ", 20) + "y" if i % 2 else "")
        key = random_text(rng, PLAIN, 6) + "k"
        value = random_text(rng, PLAIN + " =[]", 30).strip(" ")
        plain.setdefault(section, {})[key] = value
        entries.setdefault(section, {})[key] = value

    entries_path = os.path.join(scratch, "entries.txt")
    with open(entries_path, "w", encoding="ascii") as f:
        for section, pairs in entries.items():
            for key, value in pairs.items():
                f.write("%s %s %s\n" % (hexs(section), hexs(key), hexs(value)))
    ini = os.path.join(scratch, "SAVED.INI")
    out = winerun.run_windows(args, PROBE, ["save", winerun.windows_path(args.build_dir, ini),
                                            winerun.windows_path(args.build_dir, entries_path)])
    if b"saved" not in out.stdout or b"QUESTION" in out.stdout:
        raise SystemExit("save failed: " + out.stdout.decode("latin-1"))

    theirs = read_with_configparser(ini)
    ours = probe_load(args, ini)
    failures = []
    if theirs != ours:
        for section in sorted(set(theirs) | set(ours)):
            if theirs.get(section) != ours.get(section):
                failures.append("section %r: configparser %r, ours %r" % (section, theirs.get(section), ours.get(section)))
    written = 0
    for section, pairs in theirs.items():
        if section not in entries:
            if section not in (general, index):  # our own sections
                failures.append("section %r was never stored" % section)
            continue
        for key, value in pairs.items():
            written += 1
            if entries[section].get(key) != value:
                failures.append("%r/%r reads %r, stored %r" % (section, key, value, entries[section].get(key)))
    for section, pairs in plain.items():
        for key, value in pairs.items():
            if theirs.get(section, {}).get(key) != value:
                failures.append("plain entry %r/%r=%r missing" % (section, key, value))
    if written < 100:
        failures.append("only %d entries were written" % written)
    return failures, written


def check_file_of_configparser(args, scratch, rng, blanks, names):
    index, general, version_key, options_key = names
    p = parser()
    p.add_section(index)
    p.set(index, "Dir", "Mine")
    p.add_section(general)
    p.set(general, options_key, "1 2 3 4 5 6 7 8 9 10")
    p.set(general, version_key, "191")
    p.add_section("Dir Mine")
    expected = {"Dir Mine": {}}
    for i in range(30):
        section = "Sect" + random_text(rng, PLAIN, 6) + (" z" + random_text(rng, PLAIN + " ", 30) + "z" if i % 3 else "")
        if not p.has_section(section):
            p.add_section(section)
            expected[section] = {}
        for _ in range(rng.randint(0, 6)):
            key = random_text(rng, PLAIN + "!;#.:", 8) + "k"
            value = random_text(rng, ALPHABET.replace("\t", ""), 20).strip(" ")
            # An empty value is a key line without '=' ("key=" is refused).
            p.set(section, key, value if value else None)
            expected[section][key] = value
    path = os.path.join(scratch, "PARSER%d.INI" % blanks)
    with open(path, "w", encoding="latin-1", newline="\r\n" if blanks else "\n") as f:
        p.write(f, space_around_delimiters=bool(blanks))
    ours = probe_load(args, path)
    del ours[index], ours[general]
    failures = []
    if ours != expected:
        for section in sorted(set(ours) | set(expected)):
            if ours.get(section) != expected.get(section):
                failures.append("configparser file (blanks=%d) section %r: wrote %r, loaded %r"
                                % (blanks, section, expected.get(section), ours.get(section)))
    return failures


def main():
    args = winerun.parse_args()
    scratch = winerun.scratch_dir(args.build_dir, "check_config")
    rng = random.Random(191)
    names = store_names(args)
    failures, written = check_saved_file(args, scratch, rng, names)
    for blanks in (0, 1):
        failures += check_file_of_configparser(args, scratch, rng, blanks, names)
    for failure in failures[:40]:
        print("FAIL:", failure)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("configparser agrees: %d saved entries read back alike; two configparser files loaded" % written)
    return 0


if __name__ == "__main__":
    sys.exit(main())
