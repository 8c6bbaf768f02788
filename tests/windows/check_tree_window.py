#!/usr/bin/env python3
"""Tree windows by real input: velwin_rec.exe in the shell-desktop prefix
on a private display, with a scratch folder as drive T: holding a
three-level host tree (L1\\L2\\L3 and SUB), A.ZIP with directories made by
Info-ZIP zip, F.VEL with subdirectories made by mkfs.fat, mmd and mcopy,
and LOOP holding two host symlinks to itself. Saved windows bring back a
tree window on T:, one on A.ZIP:, one on F.VEL: and a directory window on
T:\\SUB. Every click and key goes through xdotool; where to click comes
from the window probe's records, which hold each tree's rows (level,
open, box, colour, name), its current row, its pending and undetermined
counts and its caption texts; every wait is for the probe to report the
state looked for.

- each tree's rows are the directories the host tools list (`find -type d`,
  `unzip -Z1`, `mdir -/`), containers as nodes ending in ":";
- a click on L1's plus box opens it, and the box shows the minus box's
  colour (a sampled pixel);
- "*" on the root opens every directory (the pending count goes to 0):
  the rows are then `find -type d` with the links as closed nodes, and the
  row count stays small: the links never open;
- "-" on the root closes the first level again;
- Backspace on L2 makes L1 current;
- a right double click on SUB opens a second tree on it one cascade step
  right of and below the first;
- the caption band shows the free space, and its right click offers the
  drive popup of T: (recorded);
- L1's row dropped onto the directory window (a handed-in item) is
  copied there;
- a directory the host makes in T:\\ appears at its sorted place; one the
  probe makes inside A.ZIP: appears in A.ZIP:'s tree;
- Esc closes a tree window;
- after Velwin ends, `unzip -t` and `fsck.fat -n` find the containers
  sound.

Root screenshots of each step stay in the build folder
(test-scratch/tree-window/)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
import check_file_window_drops as drops_check  # noqa: E402
import check_file_window_input as fwi  # noqa: E402
import check_velwin_probe as probe_check  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

CHECK = "check_tree_window"
TOOLS = ["Xvfb", "xdotool", "import", "convert", "zip", "unzip", "mkfs.fat", "mcopy", "mmd", "mdir", "fsck.fat"]
TREE_WINDOW = "3"
DIRECTORY_WINDOW = "1"
# The box kinds of the probe's node lines.
BOX_NONE, BOX_PLUS, BOX_MINUS = 0, 1, 2
# Pixels of indent per level; a box lies 15 to 7 pixels left of its row's
# indent.
INDENT, BOX_LEFT, BOX_RIGHT = 19, 15, 7
TREE_LIST_ID, CAPTION_ID = "33", "34"
# A directory dragged: drag kind 1, path mode -1; a copy is command kind 3.
DRAG_DIRECTORY, PATH_IS_DIRECTORY, COPY_KIND = 1, -1, "3"
# Far more rows than T: holds: a link that opened would pass it at once.
MOST_ROWS = 60


class Failed(Exception):
    """A step whose state never came: the steps after it cannot run."""


def host(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit("%s: %s failed: %s%s" % (CHECK, " ".join(command), result.stdout, result.stderr))
    return result.stdout


def make_drive(folder):
    """make_drive's T: with a three-level tree and a directory holding two
    links to itself."""
    drive = probe_check.make_drive(folder)
    os.makedirs(os.path.join(drive, "L1", "L2", "L3"))
    os.makedirs(os.path.join(drive, "L1", "L2B"))
    loop = os.path.join(drive, "LOOP")
    os.makedirs(loop)
    os.symlink("../LOOP", os.path.join(loop, "BACK1"))
    os.symlink("../LOOP", os.path.join(loop, "BACK2"))
    return drive


def saved_tree(path, x, y, window_type=TREE_WINDOW):
    return dict(start.SAVED_OPTIONS, Type=window_type, Path=path, X=str(x), Y=str(y), Width="300", Height="330")


SAVED = [("T:", 10, 10, TREE_WINDOW), ("T:\\A.ZIP:", 340, 10, TREE_WINDOW), ("T:\\F.VEL:", 340, 390, TREE_WINDOW),
         ("T:\\SUB", 670, 10, DIRECTORY_WINDOW)]


def saved_sections():
    return "".join(start.section("Window %d" % (n + 1), saved_tree(*saved)) for n, saved in enumerate(SAVED))


class Tree:
    """A tree window's record."""

    def __init__(self, record):
        self.title = record["title"][0]
        self.serial = int(record["window"][0])
        self.rect = tuple(int(v) for v in record["rect"])
        self.panes = {p[0]: tuple(int(v) for v in p[1:]) for p in record["pane"]}
        counts = [int(v) for v in record.get("tree", ["0", "-1", "0", "0"])]
        self.count, self.current, self.pending, self.undetermined = counts
        self.nodes = [(int(n[0]), n[1] == "1", int(n[2]), int(n[3]), n[4]) for n in record["node"]]
        self.caption = record.get("caption", ["", ""]) + [""] * 2
        self.controls = {c[0]: c for c in record["control"]}
        self.texts = [(t[0], int(t[1]), int(t[2]), int(t[3]), int(t[4]), t[8]) for t in record["text"]]
        list_control = self.controls.get(TREE_LIST_ID)
        self.list_pane = None
        if list_control:
            # The list's rows: the lowest sub window whose left edge is the
            # list's (the caption band lies above them).
            below = [(rect[1], pane) for pane, rect in self.panes.items()
                     if pane != "-1" and abs(rect[0] - int(list_control[1])) <= 3]
            if below:
                self.list_pane = max(below)[1]

    def settled(self):
        return self.pending == 0 and self.undetermined == 0

    def paths(self):
        """Each row's path below the root, from the levels and names."""
        out, stack = [], []
        for level, _, _, _, name in self.nodes[1:]:
            del stack[level - 1:]
            stack.append(name)
            out.append("\\".join(stack))
        return out

    def row_of(self, path):
        paths = self.paths()
        if path not in paths:
            raise Failed("%s shows no row %s: %s" % (self.title, path, paths))
        return paths.index(path) + 1

    def row_top(self, row):
        """The top of the row's name text in the list pane."""
        name = self.nodes[row][4]
        tops = sorted(t[2] for t in self.texts if t[0] == self.list_pane and t[5] == name)
        if not tops:
            raise Failed("%s draws no row %s" % (self.title, name))
        # Rows of one name: the n-th of them in row order.
        same = [i for i, n in enumerate(self.nodes) if n[4] == name and i > 0]
        return tops[min(same.index(row), len(tops) - 1)]

    def screen(self, x, y):
        left, top = self.panes[self.list_pane][:2]
        return left + x, top + y

    def name_point(self, row):
        level = self.nodes[row][0]
        return self.screen(INDENT * level + 24, self.row_top(row) + 5)

    def box_point(self, row):
        level = self.nodes[row][0]
        return self.screen(INDENT * level - (BOX_LEFT + BOX_RIGHT) // 2, self.row_top(row) + 5)

    def root_point(self):
        tops = sorted(t[2] for t in self.texts if t[0] == self.list_pane)
        return self.screen(40, tops[0] + 5)

    def caption_point(self):
        control = self.controls[CAPTION_ID]
        return (int(control[1]) + int(control[3])) // 2, (int(control[2]) + int(control[4])) // 2


class TreeSession(drops_check.DropSession):
    """velwin_rec with the saved windows and the drop seam's request
    file."""

    def __init__(self, shell, args, folder, display):
        self.request_file = os.path.join(folder, "drop-request.txt")
        probe_check.Rec.__init__(
            self, shell, args, folder, saved_sections(),
            {"VELWIN_REC_DROP_REQUEST": winerun.windows_path(args.build_dir, self.request_file)})
        self.display = display
        self.palette = fwi.palette(self.config)
        self.shots = 0
        self.last_click = 0

    def trees(self):
        records = self.window_records()
        if records is None:
            return None
        return [Tree(r) for r in records if r["type"][0] == TREE_WINDOW]

    def records_of(self, window_type):
        records = self.window_records() or []
        return [r for r in records if r["type"][0] == window_type]

    def wait_tree(self, title, test, what):
        deadline = time.time() + fwi.WAIT_SECONDS
        last = None
        while time.time() < deadline:
            trees = self.trees()
            if trees is not None:
                chosen = [t for t in trees if t.title == title]
                last = chosen
                try:
                    ok = len(chosen) == 1 and test(chosen[0])
                except Failed:
                    ok = False
                if ok:
                    self.screenshot(re.sub(r"\W+", "-", what))
                    return chosen[0]
            time.sleep(0.2)
        self.screenshot("never-" + re.sub(r"\W+", "-", what))
        raise Failed("%s never came; the trees titled %s: %s" % (
            what, title, [(t.paths(), t.current, t.pending, t.undetermined) for t in last or []]))


def host_directories(root):
    """`find -type d` below the root, as backslash paths (links are not
    followed)."""
    out = host(["find", ".", "-mindepth", "1", "-type", "d"], cwd=root).split("\n")
    return sorted(p[2:].replace("/", "\\") for p in out if p)


def host_links(root):
    out = host(["find", ".", "-mindepth", "1", "-type", "l"], cwd=root).split("\n")
    return sorted(p[2:].replace("/", "\\") for p in out if p)


def containers(root):
    return sorted(n for n in os.listdir(root) if n.upper().endswith((".ZIP", ".VEL")))


def zip_directories(archive):
    names = host(["unzip", "-Z1", archive]).split()
    return sorted({"\\".join(n.split("/")[:i]) for n in names for i in range(1, n.count("/") + 1)})


def image_directories(image):
    out = host(["mdir", "-/", "-b", "-i", image, "::"]).split()
    dirs = [n.rstrip("/") for n in out if n.endswith("/")]
    return sorted(n.lstrip(":").lstrip("/").replace("/", "\\") for n in dirs)


def first_level(tree):
    return [n[4] for n in tree.nodes[1:] if n[0] == 1]


def check_first_levels(session, drive, failures):
    """Each tree's first level: T:'s directories, then its containers as
    nodes ending in ":"; the containers' own trees their directories."""
    wanted_t = sorted(d for d in os.listdir(drive) if os.path.isdir(os.path.join(drive, d)))
    wanted_t += [c + ":" for c in containers(drive)]
    t = session.wait_tree("T:", lambda tree: tree.settled() and first_level(tree) == wanted_t, "T:'s first level")
    if any(n[1] for n in t.nodes[1:]):
        failures.append("T:'s tree opened a first-level node by itself: %s" % t.nodes)
    wanted_a = zip_directories(os.path.join(drive, "A.ZIP"))
    session.wait_tree("T:\\A.ZIP:", lambda tree: tree.settled() and sorted(tree.paths()) == wanted_a,
                      "A.ZIP:'s directories")
    wanted_f = image_directories(os.path.join(drive, "F.VEL"))
    session.wait_tree("T:\\F.VEL:", lambda tree: tree.settled() and sorted(tree.paths()) == wanted_f,
                      "F.VEL:'s directories")
    return t


def box_bars(session, tree, row, what):
    """The dark pixels of the box's middle column: a plus box's vertical
    bar gives several, a minus box's horizontal bar one."""
    shot = session.screenshot(what)
    x, y = tree.box_point(row)
    column = [session.pixel(shot, x, y + dy) for dy in range(-8, 9)]
    dark = [dy for dy, rgb in zip(range(-8, 9), column) if max(rgb) < 64]
    return dark, column


def check_plus_box(session, tree, failures):
    """A click on L1's plus box opens it; the box then shows a minus."""
    row = tree.row_of("L1")
    if tree.nodes[row][2] != BOX_PLUS:
        failures.append("L1 shows box %d before it opens" % tree.nodes[row][2])
    dark, column = box_bars(session, tree, row, "plus-box")
    if len(dark) < 3:
        failures.append("L1's closed box shows no vertical bar: %s" % column)
    session.click(tree.box_point(row))
    opened = session.wait_tree("T:", lambda t: t.nodes[t.row_of("L1")][1] and "L1\\L2" in t.paths(), "L1 open")
    row = opened.row_of("L1")
    if opened.nodes[row][2] != BOX_MINUS:
        failures.append("L1 shows box %d once open" % opened.nodes[row][2])
    dark, column = box_bars(session, opened, row, "minus-box")
    if len(dark) != 1:
        failures.append("L1's open box shows %s, not a minus" % column)
    return opened


def check_expand_all(session, tree, drive, failures):
    """"*" on the root opens every directory; the links stay closed rows."""
    session.click(tree.root_point())
    session.wait_tree("T:", lambda t: t.current == 0, "the root current")
    session.xdo("key", "asterisk")
    wanted = sorted(host_directories(drive) + host_links(drive) + [c + ":" for c in containers(drive)])
    full = session.wait_tree("T:", lambda t: t.settled() and sorted(t.paths()) == wanted, "every directory open")
    links = set(host_links(drive))
    for path, node in zip(full.paths(), full.nodes[1:]):
        if path in links and node[1]:
            failures.append("the link %s was opened" % path)
        if path.endswith(":") and node[1]:
            failures.append("the container %s was opened by *" % path)
        if not node[1] and not path.endswith(":") and path not in links and node[3] != 3:
            failures.append("the closed row %s is drawn in colour %d, not 3" % (path, node[3]))
    if full.count > MOST_ROWS:
        failures.append("* made %d rows" % full.count)
    return full


def check_collapse(session, failures):
    session.xdo("key", "minus")
    closed = session.wait_tree("T:", lambda t: all(n[0] == 1 and not n[1] for n in t.nodes[1:]),
                               "the first level closed")
    if not closed.nodes[0][1]:
        failures.append("- closed the root itself")
    return closed


def check_backspace(session, tree):
    session.click(tree.box_point(tree.row_of("L1")))
    opened = session.wait_tree("T:", lambda t: "L1\\L2" in t.paths(), "L1 open again")
    session.click(opened.name_point(opened.row_of("L1\\L2")))
    session.wait_tree("T:", lambda t: t.current == t.row_of("L1\\L2"), "L2 current")
    session.xdo("key", "BackSpace")
    return session.wait_tree("T:", lambda t: t.current == t.row_of("L1"), "L1 current after Backspace")


def check_second_tree(session, tree, failures):
    """A right double click on SUB opens a tree on it one cascade step
    right of and below this one."""
    session.click(tree.name_point(tree.row_of("SUB")), button=3, repeat=2)
    second = session.wait_tree("T:\\SUB", lambda t: t.settled(), "a second tree on T:\\SUB")
    dx, dy = second.rect[0] - tree.rect[0], second.rect[1] - tree.rect[1]
    if dx <= 0 or dx != dy:
        failures.append("the second tree stands at %s, the first at %s" % (second.rect[:2], tree.rect[:2]))
    session.xdo("key", "alt+F4")
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline:
        trees = session.trees()
        if trees is not None and not [t for t in trees if t.title == "T:\\SUB"]:
            return
        time.sleep(0.2)
    failures.append("the second tree did not close")


def check_caption(session, tree, failures):
    """The band shows the free space; its right click offers T:'s drive
    popup."""
    free, _ = tree.caption[:2]
    band = tree.controls.get(CAPTION_ID)
    shown = [t[5] for t in tree.texts if t[0] != tree.list_pane and free and t[5].endswith(free)]
    if not free or not re.search(r"\d", free) or not band or not shown:
        failures.append("the caption band shows no free space %r: %s" % (free, tree.texts))
    if not band:
        return
    session.click(tree.caption_point(), button=3)
    session.wait_for_record("tree-drive-popup", lambda r: r.startswith("T: "), "the caption's drive popup")


def check_drop_on_directory(session, failures):
    """L1's row, handed to the drop delivery as the tree drags it, is
    copied into the directory window it is dropped on."""
    records = session.records_of(DIRECTORY_WINDOW)
    if not records:
        raise Failed("no directory window on T:\\SUB")
    panes = {p[0]: [int(v) for v in p[1:]] for p in records[0]["pane"]}
    sub_windows = [rect for pane, rect in panes.items() if pane != "-1"]
    left, top, right, bottom = sub_windows[0] if sub_windows else panes["-1"]
    session.drop(DRAG_DIRECTORY, PATH_IS_DIRECTORY, ((left + right) // 2, bottom - 10), "T:\\L1")
    wanted = (COPY_KIND, "T:\\L1", str(PATH_IS_DIRECTORY), "T:\\SUB")
    session.wait_for_record("command", lambda r: drops_check.command_fields(r) == wanted, "the row copied")


def check_changes(session, drive, failures):
    """A directory the host makes in T:\\ and one the probe makes inside
    A.ZIP: appear as nodes."""
    os.makedirs(os.path.join(drive, "KNEW"))
    wanted = sorted(d for d in os.listdir(drive) if os.path.isdir(os.path.join(drive, d)))
    tree = session.wait_tree("T:", lambda t: [n for n in first_level(t) if not n.endswith(":")] == wanted,
                             "KNEW at its sorted place")
    if tree.row_of("KNEW") != tree.row_of("L1") - 1:
        failures.append("KNEW stands at row %d: %s" % (tree.row_of("KNEW"), tree.paths()))
    code, answer = session.probe("fs-change", "mkdir", "T:\\A.ZIP:\\MADE")
    if code != 0:
        failures.append("the probe could not make T:\\A.ZIP:\\MADE: %s" % answer)
        return
    session.wait_tree("T:\\A.ZIP:", lambda t: "MADE" in t.paths(), "MADE in A.ZIP:'s tree")


def check_escape(session, failures):
    """Esc in F.VEL:'s tree closes its window."""
    tree = session.wait_tree("T:\\F.VEL:", lambda t: True, "F.VEL:'s tree")
    session.click(tree.root_point())
    session.wait_tree("T:\\F.VEL:", lambda t: t.current == 0, "F.VEL:'s root current")
    session.xdo("key", "Escape")
    deadline = time.time() + fwi.WAIT_SECONDS
    while time.time() < deadline:
        trees = session.trees()
        if trees is not None and not [t for t in trees if t.title == "T:\\F.VEL:"]:
            session.screenshot("Esc-closed-F-VEL")
            return
        time.sleep(0.2)
    session.screenshot("never-Esc-closed-F-VEL")
    failures.append("Esc did not close F.VEL:'s tree")


def check_containers_sound(drive, failures):
    for command in (["unzip", "-t", "-P", probe_check.PASSWORD, os.path.join(drive, "A.ZIP")],
                    ["fsck.fat", "-n", os.path.join(drive, "F.VEL")]):
        result = subprocess.run(command, capture_output=True, text=True, errors="replace")
        if result.returncode != 0:
            failures.append("%s: %s%s" % (" ".join(command), result.stdout, result.stderr))


def run(session, drive, failures):
    if not session.wait_for("ready"):
        raise Failed("velwin_rec never became ready: %s" % session.lines())
    tree = check_first_levels(session, drive, failures)
    tree = check_plus_box(session, tree, failures)
    tree = check_expand_all(session, tree, drive, failures)
    tree = check_collapse(session, failures)
    tree = check_backspace(session, tree)
    check_second_tree(session, tree, failures)
    check_caption(session, session.wait_tree("T:", lambda t: True, "T: again"), failures)
    check_drop_on_directory(session, failures)
    check_changes(session, drive, failures)
    check_escape(session, failures)


def main():
    args = winerun.parse_args()
    host_tools.require(CHECK, *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "tree-window"))
    drive = make_drive(folder)
    failures = []
    links = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            links.append(probe_check.link_drive(shell, drive))
            session = TreeSession(shell, args, folder, display)
            try:
                run(session, drive, failures)
            except (Failed, drops_check.Failed) as failed:
                failures.append(str(failed))
            if not session.end():
                failures.append("velwin_rec did not end on Close")
        finally:
            shell.close()
            for link in links:
                os.unlink(link)
    check_containers_sound(drive, failures)
    return start.report(CHECK, failures, "tree windows answer real clicks and keys")


if __name__ == "__main__":
    sys.exit(main())
