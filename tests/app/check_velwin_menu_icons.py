#!/usr/bin/env python3
"""The program's menus carry icons and draw their accelerators themselves,
checked with velwin_rec.exe (Velwin under names of its own, recording what
it hands on) in the shell-desktop prefix on a private display:

- a right click on the main taskbar icon shows the system menu, whose
  Configuration entry (the last one) has its folder icon before the text;
- a click on Configuration opens its submenu: Settings, Menus, Registered
  File Types and Mode each show an icon, and the entries with an
  accelerator (all but Registered File Types) have exactly one underline,
  a line one pixel high that no stroke of a letter touches;
- typing "m" there chooses Menus, which runs a Menus Command (kind 18);
- with settings word 0 bit 10 (the option that hides menu icons) the same
  menus show no icon, and their underlines stand exactly where they stood
  with icons: the entries keep the icon's room.

Pixels are sampled from root screenshots, kept in the build folder
(test-scratch/velwin-menu-icons/). A missing tool fails the check."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_velwin_start as start  # noqa: E402
import check_velwin_taskbar as taskbar  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["xdotool", "import", "convert", "Xvfb"]
MENU_CLASS = "#32768"
MENUS_COMMAND = r"command 18 .*"
# The small icon's room at the left of an item, and how colourful a pixel of
# an icon is (the menu's own colours are greys).
ICON_ROOM = 26
COLOURFUL = 60
ICON_PIXELS_AT_LEAST = 12
BAND_GAP = 3
# Entries of the Configuration submenu from the top, and which of them have
# an accelerator; a network adds a fifth with one.
SUBMENU_ENTRIES = ["Settings", "Menus", "Registered File Types", "Mode"]
UNDERLINED = [0, 1, 3]
# Settings word 0 bit 10 hides the menus' icons.
ICONS_HIDDEN = 0x400


def fail(message):
    print("FAIL:", message)
    return 1


class Picture:
    """The pixels of a screen rectangle, read from a root screenshot."""

    def __init__(self, shot, left, top, right, bottom):
        self.left, self.top = left, top
        self.width, self.height = right - left, bottom - top
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (self.width, self.height, left, top),
                              "+repage", "-depth", "8", "txt:-"], capture_output=True, text=True, check=True)
        self.pixels = {}
        for line in out.stdout.splitlines():
            match = re.match(r"(\d+),(\d+):\s*\((\d+),(\d+),(\d+)", line)
            if match:
                x, y, r, g, b = (int(v) for v in match.groups())
                self.pixels[(x, y)] = (r, g, b)

    def at(self, x, y):
        return self.pixels.get((x, y))

    def most_common(self, wanted=lambda colour: True):
        counts = {}
        for colour in self.pixels.values():
            if wanted(colour):
                counts[colour] = counts.get(colour, 0) + 1
        return max(counts, key=counts.get) if counts else None

    def icon_rows(self):
        """Rows with colourful pixels in the icon's room at the left, other
        than the row's own background (a selected entry's is coloured)."""
        rows = []
        for y in range(self.height):
            counts = {}
            for x in range(self.width):
                colour = self.at(x, y)
                counts[colour] = counts.get(colour, 0) + 1
            background = max(counts, key=counts.get)
            colourful = 0
            for x in range(min(ICON_ROOM, self.width)):
                colour = self.at(x, y)
                if colour and colour != background and max(colour) - min(colour) > COLOURFUL:
                    colourful += 1
            if colourful:
                rows.append((y, colourful))
        return rows

    def icon_bands(self):
        """(top, bottom, colourful pixels) of each run of icon rows."""
        bands = []
        for y, count in self.icon_rows():
            # A folder's tab stands a row or two apart from its body.
            if bands and y <= bands[-1][1] + BAND_GAP:
                bands[-1] = (bands[-1][0], y, bands[-1][2] + count)
            else:
                bands.append((y, y, count))
        return [band for band in bands if band[2] >= ICON_PIXELS_AT_LEAST]

    def underlines(self, text):
        """(y, x from, x to) of every horizontal run of text-coloured pixels
        right of the icons, at least three wide, with no text-coloured pixel
        touching it from above or below, diagonally too: an underline, never
        a stroke of a letter (whose curves and bars go on into the next
        row)."""
        found = []
        for y in range(1, self.height - 1):
            x = ICON_ROOM
            while x < self.width:
                if self.at(x, y) != text:
                    x += 1
                    continue
                end = x
                while end + 1 < self.width and self.at(end + 1, y) == text:
                    end += 1
                alone = all(self.at(i, row) != text for i in range(x - 1, end + 2) for row in (y - 1, y + 1))
                if alone and end - x >= 2:
                    found.append((y, x, end))
                x = end + 1
        return found


def shown_menus(shell):
    """Rectangles of the visible popup menus (their titles are empty)."""
    code, out = shell.probe_output("list", MENU_CLASS)
    rects = []
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) >= 5 and fields[-1] == "1":
            rects.append(tuple(int(v) for v in fields[-5:-1]))
    return rects


def config_with_menu_icons(shown, run_config=start.run_config_without_saved_windows):
    """A reader of the run configuration with the menus' icons shown or
    hidden."""
    def changed(source_dir):
        def flags(match):
            word = int(match.group(1))
            return "Flags=%d" % ((word & ~ICONS_HIDDEN) if shown else (word | ICONS_HIDDEN))
        return re.sub(r"^Flags=(-?\d+)", flags, run_config(source_dir), count=1, flags=re.M)
    return changed


def wait_menus(shell, count, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        rects = shown_menus(shell)
        if len(rects) >= count:
            return rects
        time.sleep(0.2)
    return shown_menus(shell)


def wait_no_menus(shell, seconds=20):
    """The menus still shown when the time is up (none once they closed)."""
    deadline = time.time() + seconds
    rects = shown_menus(shell)
    while rects and time.time() < deadline:
        time.sleep(0.2)
        rects = shown_menus(shell)
    return rects


def check_system_menu(tray, rect, shown, failures):
    shot = tray.screenshot("system-menu")
    picture = Picture(shot, *rect)
    bands = picture.icon_bands()
    print("system menu", rect, "icon bands", bands)
    # Configuration is the last entry: its icon is in the lower part.
    if shown and (not bands or bands[-1][0] < picture.height // 2):
        failures.append("the system menu's Configuration entry shows no icon: bands %s" % bands)
    if not shown and bands:
        failures.append("the system menu shows icons that are hidden: bands %s" % bands)


def check_hidden_icons(tray, rect, failures):
    """The underlines of the Configuration menu without icons."""
    picture = Picture(tray.screenshot("configuration-menu"), *rect)
    background = picture.most_common()
    lines = picture.underlines(picture.most_common(lambda c: c != background and sum(c) < 200))
    print("configuration menu without icons", rect, "icon bands", picture.icon_bands(), "underlines", lines)
    if picture.icon_bands():
        failures.append("the Configuration menu shows icons that are hidden: %s" % picture.icon_bands())
    return lines


def check_configuration_menu(tray, rect, failures):
    """The underlines of the Configuration menu with icons."""
    shot = tray.screenshot("configuration-menu")
    picture = Picture(shot, *rect)
    background = picture.most_common()
    text = picture.most_common(lambda c: c != background and sum(c) < 200)
    bands = picture.icon_bands()
    lines = picture.underlines(text)
    print("configuration menu", rect, "background", background, "text", text)
    print("icon bands", bands)
    print("underlines", lines)
    if len(bands) < len(SUBMENU_ENTRIES):
        failures.append("the Configuration menu shows %d icons, not one per entry %s" % (len(bands),
                                                                                          SUBMENU_ENTRIES))
        return lines
    # An underline belongs to the entry whose icon band is the last one
    # starting above it.
    owners = []
    for y, _, _ in lines:
        above = [i for i, band in enumerate(bands) if band[0] <= y]
        owners.append(above[-1] if above else -1)
    wanted = UNDERLINED + list(range(len(SUBMENU_ENTRIES), len(bands)))
    if sorted(owners) != wanted:
        failures.append("underlines are under entries %s, not under %s" % (
            [SUBMENU_ENTRIES[i] if 0 <= i < len(SUBMENU_ENTRIES) else i for i in owners],
            [SUBMENU_ENTRIES[i] if i < len(SUBMENU_ENTRIES) else i for i in wanted]))
    for y, x, end in lines:
        if end - x + 1 > 12:
            failures.append("an underline %d pixels long is wider than a letter" % (end - x + 1))
    return lines


def run(shell, args, folder, display, shown, failures):
    """The Configuration menu's rectangle and underlines (None when it never
    showed)."""
    name = "menu-icons" if shown else "menu-icons-hidden"
    # The taskbar check's program, with the configuration it reads changed.
    plain = start.run_config_without_saved_windows
    start.run_config_without_saved_windows = config_with_menu_icons(shown)
    try:
        tray = taskbar.Tray(shell, args, folder, display, name)
    finally:
        start.run_config_without_saved_windows = plain
    if not tray.wait_for("cells-done") or not tray.wait_for("ready"):
        tray.screenshot("not-ready")
        failures.append("%s: velwin_rec never put up its icons: %s" % (name, tray.lines()))
        return None
    where = {cell[0]: (cell[1], cell[2]) for cell in tray.cells()}
    if taskbar.MAIN not in where:
        failures.append("%s: the main icon has no taskbar cell: %s" % (name, tray.cells()))
        return None
    tray.xdo("mousemove", *where[taskbar.MAIN], "click", 3)
    menus = wait_menus(shell, 1)
    if len(menus) != 1:
        tray.screenshot("no-system-menu")
        failures.append("%s: the main icon's right click showed %d menus, not the system menu" % (name, len(menus)))
        return None
    system = menus[0]
    check_system_menu(tray, system, shown, failures)
    # A click on Configuration, a little above the menu's bottom edge.
    left, top, right, bottom = system
    tray.xdo("mousemove", (left + right) // 2, bottom - 10, "click", 1)
    menus = wait_menus(shell, 2)
    submenus = [rect for rect in menus if rect != system]
    if len(submenus) != 1:
        tray.screenshot("no-configuration-menu")
        failures.append("%s: a click on Configuration opened %s, not its submenu" % (name, submenus))
        return None
    if shown:
        lines = check_configuration_menu(tray, submenus[0], failures)
        # The program has had the keyboard since it started: the keys reach
        # its menu.
        got = tray.after(lambda: tray.xdo("key", "m"))
        tray.screenshot("after-m")
        print("typed m ->", got)
        if len(got) != 1 or not re.fullmatch(MENUS_COMMAND, got[0]):
            failures.append("%s: typing m in the Configuration menu gave %s, not a Menus Command" % (name, got))
    else:
        lines = check_hidden_icons(tray, submenus[0], failures)
        # A later program in the same desktop does not get the keyboard:
        # a click beside the menus closes them.
        tray.xdo("mousemove", 300, 300, "click", 1)
    left_open = wait_no_menus(shell)
    if left_open:
        failures.append("%s: menus still show: %s" % (name, left_open))
    shell.end_session()
    if start.ended_with_session(tray.process) is None:
        failures.append("%s: velwin_rec did not end with the session" % name)
    return submenus[0], lines


def main():
    args = winerun.parse_args()
    absent = host_tools.missing(TOOLS)
    if absent:
        return fail("check_velwin_menu_icons: tools not installed: %s" % " ".join(absent))
    folder = winerun.scratch_dir(args.build_dir, "velwin-menu-icons")
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        try:
            with_icons = run(shell, args, folder, display, True, failures)
            without_icons = run(shell, args, folder, display, False, failures)
            print("with icons", with_icons, "without", without_icons)
            if with_icons and without_icons and with_icons != without_icons:
                failures.append("without icons the Configuration menu moved or its underlines did: %s, not %s" % (
                    without_icons, with_icons))
        finally:
            shell.close()
    return start.report("check_velwin_menu_icons", failures,
                        "menus show their icons and underlines, and a typed accelerator chooses its entry")


if __name__ == "__main__":
    sys.exit(main())
