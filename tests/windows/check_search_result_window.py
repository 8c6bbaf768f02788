#!/usr/bin/env python3
"""The search-result window: velwin_rec.exe in the shell-desktop prefix on
a private display, drive T: a host folder with TREE\\A\\B (F1.TXT, F2.TXT
and OTHER.TXT), TREE\\A\\X.TXT, TREE\\C\\G.TXT and SIDE\\S.TXT, saving at
the end turned on. The probe opens windows as the find hands them over (a
type-6 description with the found files); every wait is for the window
records showing the state looked for.

- A first result on T:\\SIDE (it takes the first serial id, which a
  release reads as no window) lists S.TXT alone.
- The result of F1.TXT and F2.TXT found in T:\\TREE\\A\\B lists exactly
  those two rows; it holds the listings of TREE, A and B (A was walked as
  an empty record, C not at all; the directory count is two), and its
  title holds the search's text.
- The probe renames B to B2: the rows keep both files, now under B2.
- The probe releases T:\\TREE as a delete or a format would: the window
  saves one section of type 6 and closes; the probe's restore of that
  section brings it back with the same two rows (its list came back
  through the run-local table) and the other window stays as it was.
- After velwin_rec ends, the configuration it saved holds no section of
  type 6: a search result does not come back at the next start.

Root screenshots of each step stay in the build folder
(test-scratch/search-result-window/)."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
import check_file_window_changes as changes  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_search_result_window"
TOOLS = ["Xvfb", "xwd", "convert"]
SEARCH_TYPE = "6"
SIDE = ("T:\\SIDE", ["\\SIDE\\S.TXT"])
TREE = ("T:\\TREE", ["\\TREE\\A\\B\\F1.TXT", "\\TREE\\A\\B\\F2.TXT"])
FOUND = ["F1.TXT", "F2.TXT"]
# The listings each result holds, before and after B is renamed.
SIDE_HELD = ["T:\\SIDE"]
TREE_HELD = ["T:\\TREE", "T:\\TREE\\A", "T:\\TREE\\A\\B"]
RENAMED_HELD = ["T:\\TREE", "T:\\TREE\\A", "T:\\TREE\\A\\B2"]
HOST_FILES = ["TREE/A/B/F1.TXT", "TREE/A/B/F2.TXT", "TREE/A/B/OTHER.TXT", "TREE/A/X.TXT", "TREE/C/G.TXT",
              "SIDE/S.TXT"]


class Failed(Exception):
    pass


def make_drive(folder):
    drive = os.path.join(folder, "drive")
    for name in HOST_FILES:
        path = os.path.join(drive, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        probe.write(path, ("the file %s\r\n" % name).encode("latin-1"))
    return drive


class Rec(changes.Rec):
    """velwin_rec without saved windows; the probe opens the results."""

    def __init__(self, shell, args, folder):
        super().__init__(shell, args, folder, [], {})

    def window_records(self):
        """With the held listings and the rows' paths of each result."""
        text = probe.Rec.window_answer(self)
        return None if text is None else probe.parse_records(text, ("held", "entry"))

    def open_result(self, start_path, files):
        code, answer = self.probe("search-result", start_path, ";".join(files), str(start.SETTLE_SECONDS))
        print("search-result", start_path, files, "->", answer.strip())
        if code != 0:
            raise Failed("the probe's result on %s answered %r" % (start_path, answer))

    def change(self, change, path, argument=None):
        """The change's events."""
        code, answer = self.probe("fs-change", change, path, *([argument] if argument else []))
        outcome, events, _ = probe.parse_change_answer(answer)
        print("fs-change", change, path, argument or "", "->", outcome, events)
        if code != 0:
            raise Failed("%s %s answered %r" % (change, path, answer))
        return events

    def wait(self, fault_of, what):
        windows, fault = self.wait_for_state(fault_of, what)
        self.screenshot(re.sub(r"\W+", "-", what))
        if fault:
            raise Failed(fault)
        return windows


def results(windows):
    return [w for w in changes.file_windows(windows) if w["type"][0] == SEARCH_TYPE]


def result_on(windows, path):
    shown = [w for w in results(windows) if changes.shown_path(w).upper().startswith(path.upper())]
    return shown[0] if len(shown) == 1 else None


def upper(paths):
    return sorted(p.upper() for p in paths)


def result_fault(path, names, held):
    """None when one search result shows the path with exactly the names
    as rows, each in the last held listing, holds exactly those listings
    and counts the directories below its start."""
    def fault_of(windows):
        window = result_on(windows, path)
        if window is None:
            return "no one result on %s: %s" % (path, [w["title"] for w in changes.file_windows(windows)])
        rows = sorted(changes.row_names(window))
        counters = [int(c) for c in window.get("counters", [])]
        if rows != names:
            return "the result on %s lists %s, not %s" % (path, rows, names)
        shown_held = [h[0] for h in window["held"]]
        if upper(shown_held) != upper(held):
            return "the result on %s holds %s, not %s" % (path, shown_held, held)
        entries = [e[0] for e in window["entry"]]
        if upper(entries) != upper(held[-1] + "\\" + name for name in names):
            return "the result on %s shows the paths %s" % (path, entries)
        if counters[:2] != [len(held) - 1, len(names)]:
            return "the result on %s counts %s, not %d directories and %d files" % (
                path, counters[:2], len(held) - 1, len(names))
        return None
    return fault_of


def run(rec, failures):
    if not rec.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % rec.lines())
    rec.open_result(*SIDE)
    rec.wait(result_fault(SIDE[0], ["S.TXT"], SIDE_HELD), "the result on SIDE")
    rec.open_result(*TREE)
    windows = rec.wait(result_fault(TREE[0], FOUND, TREE_HELD), "the result on TREE")
    title = result_on(windows, TREE[0])["title"][0]
    if ";".join(TREE[1]) not in title:
        failures.append("the result's title %r does not hold the search's text" % title)

    rec.change("rename", "T:\\TREE\\A\\B", "B2")
    rec.wait(result_fault(TREE[0], FOUND, RENAMED_HELD), "the rows after B was renamed")

    events = rec.change("release", "T:\\TREE")
    saved = [e.split() for e in events if e.startswith("saved ")]
    if len(saved) != 1 or saved[0][3] != SEARCH_TYPE:
        raise Failed("the release saved %s, not one section of type %s" % (events, SEARCH_TYPE))

    def released_fault(windows):
        if result_on(windows, TREE[0]) is not None:
            return "the result on TREE is still there"
        return result_fault(SIDE[0], ["S.TXT"], SIDE_HELD)(windows)
    rec.wait(released_fault, "the result gone with the release")

    rec.change("restore", "T:", saved[0][1])

    def restored_fault(windows):
        return (result_fault(TREE[0], FOUND, RENAMED_HELD)(windows) or
                result_fault(SIDE[0], ["S.TXT"], SIDE_HELD)(windows))
    rec.wait(restored_fault, "the result restored with its list")


def check_end(rec, failures):
    ini = os.path.join(rec.folder, "rec", "VELWIN.INI")
    before = os.stat(ini).st_mtime_ns
    if not rec.end():
        failures.append("velwin_rec did not end on Close: %s" % rec.lines()[-3:])
        return
    if os.stat(ini).st_mtime_ns == before:
        failures.append("the end did not save the configuration, so it tells nothing")
    sections = re.findall(r"^\[([^\]]+)\]\r?\n((?:.+\r?\n)*)", start.read(ini), flags=re.M)
    kept = [name for name, body in sections if re.search(r"^Type=%s\r?$" % SEARCH_TYPE, body, flags=re.M)]
    if kept:
        failures.append("the end saved search results in %s" % kept)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "search-result-window"))
    drive = make_drive(folder)
    # The end saves the configuration, so that what it saved can be read.
    plain = start.run_config_without_saved_windows
    start.run_config_without_saved_windows = lambda source: start.with_save_at_exit(plain(source))
    failures = []
    with private_display.start() as display:
        os.environ["DISPLAY"] = display
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = probe.link_drive(shell, drive)
        try:
            rec = Rec(shell, args, folder)
            try:
                run(rec, failures)
                check_end(rec, failures)
            except Failed as failed:
                failures.append(str(failed))
                rec.end()
            failures.extend("velwin_rec could not answer: " + line for line in rec.lines()
                            if line.startswith("probe-failure"))
        finally:
            shell.close()
            os.unlink(link)
    return start.report(CHECK, failures, "a search result lists its found files, follows a rename and comes "
                                         "back after a release, but not after the end")


if __name__ == "__main__":
    sys.exit(main())
