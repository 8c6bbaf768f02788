#!/usr/bin/env python3
"""What another program's drag offers arrives in a Velwin window as the
drag item of its kind: the drag helper (a second real process) offers
formats by its command line and xdotool drags them onto a pane of uidemo,
whose panes register the program's drop target and log each item their
OnDrop gets, in a private copy of the shell-desktop prefix:

- CF_HDROP with one file, one directory, two files and a drive root give
  a file (kind 0), a directory (kind 1), a file list (kind 5) and a
  directory of mode -2 named by its drive alone;
- CF_TEXT gives text lines (kind 2); CF_OEMTEXT's lines are converted
  from the OEM code page;
- a forged private block (VEL_File with 16 random bytes) offered before
  CF_HDROP is ignored and the file list is taken instead;
- text moves without Ctrl and is copied with Ctrl held: the effect the
  helper's drag returns.

Root screenshots of each step stay in the build folder
(test-scratch/drop-formats/)."""

import sys

import dragdrop_session as ds

CHECK = "check_drop_formats"
FILE_KIND, DIRECTORY_KIND, TEXT_KIND, LIST_KIND = 0, 1, 2, 5
DIRECTORY_MODE, DRIVE_ROOT_MODE, FILE_MODE, LIST_MODE, TEXT_MODE = -1, -2, -3, -4, -1
COPY_EFFECT, MOVE_EFFECT = 1, 2
# OEM code page 437 under C.UTF-8 (ANSI 1252): a-umlaut and the pound sign.
OEM_TEXT = b"Gr\x84\x9cen\r\nzwei\0"
OEM_AS_ANSI = ["Gr\xe4\xa3en", "zwei"]
ANSI_TEXT = b"line one\r\nline two\0"


def offer_cases(session):
    one = session.make_file("formats/one.txt")
    two = session.make_file("formats/two.txt")
    folder = session.make_directory("formats/folder")
    return [
        ("one file", ["files:" + one], (FILE_KIND, FILE_MODE, [one])),
        ("one directory", ["files:" + folder], (DIRECTORY_KIND, DIRECTORY_MODE, [folder])),
        ("two files", ["files:%s|%s" % (one, two)], (LIST_KIND, LIST_MODE, [one, two])),
        ("a drive root", ["files:T:\\"], (DIRECTORY_KIND, DRIVE_ROOT_MODE, ["T:"])),
        ("text", ["text:" + ANSI_TEXT.hex()], (TEXT_KIND, TEXT_MODE, ["line one", "line two"])),
        ("OEM text", ["oemtext:" + OEM_TEXT.hex()], (TEXT_KIND, TEXT_MODE, OEM_AS_ANSI)),
        ("a forged block before files", ["forged:VEL_File", "files:" + one], (FILE_KIND, FILE_MODE, [one])),
    ]


# A point of the page's caption, relative to its client area: the whole
# window's area there takes every kind.
FREE_POINT = (150, -8)


def free_point(demo):
    """The screen point of FREE_POINT, or None when the page is not logged."""
    for words in (line.split() for line in demo.lines()):
        if words[0] == "page":
            return int(words[3]) + FREE_POINT[0], int(words[4]) + FREE_POINT[1]
    return None


def parse_item(line):
    """A logged drag item's kind, mode and data (paths or lines)."""
    words = line.split(" ", 7)
    return int(words[2]), int(words[3]), words[7].split("|") if len(words) > 7 and words[7] else []


def demo_items(demo):
    return [parse_item(line) for line in demo.lines() if line.startswith("dragitem ")]


def check_case(session, demo, point, case, failures, keys=()):
    name, offers, wanted = case
    helper = session.helper(offers, name="helper-%d" % len(session.programs))
    before = len(demo_items(demo))
    taken, ended = session.helper_drag(helper, point, keys=keys)
    got = ds.hs.wait_until(lambda: demo_items(demo)[before:])
    session.screenshot(name.replace(" ", "-"))
    print(name, "->", taken, ended, got)
    if got != [wanted]:
        failures.append("%s: uidemo's pane got %s, not %s" % (name, got, [wanted]))
    helper.kill()
    return ended


def check_effects(session, demo, point, failures):
    """Text moves without Ctrl and is copied with it."""
    case = ("text", ["text:" + ANSI_TEXT.hex()], (TEXT_KIND, TEXT_MODE, ["line one", "line two"]))
    for keys, effect in (((), MOVE_EFFECT), (("ctrl",), COPY_EFFECT)):
        ended = check_case(session, demo, point, case, failures, keys)
        if ended != "drag-end drop %d" % effect:
            failures.append("text dropped with keys %s ended the helper's drag with %s, not effect %d" %
                            (list(keys), ended, effect))


def main():
    failures = []
    with ds.Session(CHECK, "drop-formats") as session:
        demo = session.demo("--tips-and-drops")
        point = free_point(demo)
        for case in offer_cases(session):
            check_case(session, demo, point, case, failures)
        check_effects(session, demo, point, failures)
        if demo.end() != 0:
            failures.append("uidemo did not end well")
    return ds.report(CHECK, failures, "each offered format arrives as its kind of drag item")


if __name__ == "__main__":
    sys.exit(main())
