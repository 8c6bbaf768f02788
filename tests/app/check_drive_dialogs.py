#!/usr/bin/env python3
"""The drive popups and the drive dialogs of velwin_rec in the shell-desktop
prefix, driven with xdotool on a private display. Drive T: is a scratch
folder holding A.ZIP (made by zip), B.LZH (the LHA fixture
lha/explzh_723-h2_lh5.lzh) and FLOPPY.IMG (a 1.44 MB FAT image made by
mkfs.fat); drive A: is a floppy drive whose device is another such image.
Popups of paths other than the taskbar's drives are asked for through
velwin_rec's drive probe (tests/app/drive_probe.h), which also holds the
floppy as a disk copy holds it and records what the information boxes
show.

- C:'s taskbar icon, right-clicked: in its popup's Commands submenu the
  mouse chooses Information (the keyboard stays with the taskbar, which
  had the click), and a message box shows the drive's description.
- A:'s Information while the test holds the floppy shows the busy text.
- FLOPPY.IMG's root popup is drawn by the program: each of its eight
  entries shows its icon and its accelerator's underline (sampled pixels).
- FLOPPY.IMG's root: Change Label opens the volume label dialog; twelve
  characters are refused with a message and the field is emptied, a label
  typed in lower case is taken, and `mlabel -s -i` reads it upper-cased
  from the image; a label typed and cancelled with Esc changes nothing.
- A.ZIP's root: Archive Password opens the password dialog; a password
  typed and the check box ticked with the keyboard are taken; reopened the
  dialog shows as many masked characters as the password has and its check
  box ticked (sampled pixels, against the first opening's).
- B.LZH gets no password dialog: asked for it and then for A.ZIP's, only
  A.ZIP's dialog opens.
- Told it runs on Windows 95 (with VELWIN95.DLL beside it), A.ZIP's
  Information ends with the free resources the library's stand-in tells.

Root screenshots of each step stay in the build folder
(test-scratch/drive-dialogs/)."""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import check_velwin_menu_icons as menu_icons  # noqa: E402
import check_velwin_probe as probe  # noqa: E402
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "import", "convert", "zip", "mkfs.fat", "mlabel"]
LHA_FIXTURE = os.path.join("tests", "fixtures", "lha", "explzh_723-h2_lh5.lzh")
DRIVE_C_ICON = 4
PROBE_CLASS, PROBE_TITLE = "VEL_DRIVE_PROBE_rec", "Drive probe rec"
WM_APP = 0x8000
SHOW_POPUP, OPEN_PASSWORD, HOLD_FLOPPY, FREE_FLOPPY = WM_APP, WM_APP + 1, WM_APP + 2, WM_APP + 3
# The paths the drive probe knows, by index: PATH*KINDMASK.
ARCHIVE_ROOT = "T:\\A.ZIP:"
PATHS = [ARCHIVE_ROOT + "*2", "T:\\B.LZH:*32", "A:*0", "T:\\FLOPPY.IMG:*0"]
ZIP, LHA, FLOPPY, IMAGE = range(4)
PROGRAM_WINDOW_CLASS = "VEL_CHILD"
# Where an error shows: the program's box once its windows run, the error
# box of its own class, or the system's box when that class is taken.
ERROR_BOX_CLASSES = (PROGRAM_WINDOW_CLASS, "VEL_ERRORBOX", "#32770")
MESSAGE_BOX_TITLE = "Velmora"
LABEL_TITLE, PASSWORD_TITLE = "Volume label", "Archive Password"
PASSWORD = "secret7"
LABEL = "veldisk"
WIN95_KEY = "HKCU\\Software\\Wine\\AppDefaults\\velwin_rec.exe"
# The stand-in VELWIN95.DLL's percentages (platform/velwin95.h), as the
# information box's text ends with them (line ends as '|').
FREE_RESOURCES = "||Free system resources: 71%, GDI resources: 64%, user resources: 58%"
# Wine's popup menu frame (measured); the entries of the drive menus: a
# drive's eight, a floppy's eleven, a disk image root's eight, a ZIP's nine.
MENU_BORDER = 3
DRIVE_ENTRIES, FLOPPY_ENTRIES, IMAGE_ENTRIES, ZIP_ENTRIES = 8, 11, 8, 9
INFORMATION, LABEL_ENTRY, PASSWORD_ENTRY = 4, 5, 7
BUSY_TEXT = "The drive is busy now:"
# The highlighted entry's text colour (the system's highlight text).
HIGHLIGHT_TEXT = (255, 255, 255)
# An entry's icon stands 2 pixels inside it, 16 by 16 pixels, and covers
# most of them; its text begins 6 pixels after it.
ICON_ROOM = 20
ICON_PIXELS_AT_LEAST = 128


class Session(start.OnDisplay):
    def __init__(self, shell, args, folder, display):
        self.shell, self.args, self.folder, self.display = shell, args, folder, display
        # A window on the archive keeps it open, and with it its password.
        self.rec = probe.Rec(shell, args, folder, sections=start.section("Window 1", probe.saved_window(
            ARCHIVE_ROOT)), env={
            "VELWIN_REC_CELLS": "1", "VELWIN_REC_DRIVE_POPUPS": "1", "VELWIN_REC_DRIVE_PATHS": "|".join(PATHS)})
        self.shots = 0

    def keys(self, *names):
        for name in names:
            self.xdo("key", name)
            time.sleep(0.3)

    def type(self, text):
        self.xdo("type", "--delay", "80", text)

    def post(self, message, wparam):
        code, out = self.shell.probe_output("post", PROBE_CLASS, PROBE_TITLE, hex(message), "0", str(wparam))
        if code != 0:
            raise SystemExit("check_drive_dialogs: the drive probe took no request: %s" % out)

    def lines_after(self, count, word, seconds=start.SETTLE_SECONDS):
        """The first transcript line from the count-th on that starts with
        the word, or None when none came in time."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            for line in self.rec.lines()[count:]:
                if line.split(" ")[0] == word:
                    return line
            time.sleep(0.2)
        return None

    def windows(self, window_class):
        code, out = self.shell.probe_output("list", window_class)
        return [line.split("\t") for line in out.splitlines() if line] if code == 0 else []

    def wait_window(self, window_class, title, present=True, seconds=start.SETTLE_SECONDS):
        classes = window_class if isinstance(window_class, tuple) else (window_class,)
        deadline = time.time() + seconds
        while time.time() < deadline:
            shown = [w for c in classes for w in self.windows(c) if w[0] == title and w[-1] == "1"]
            if bool(shown) == present:
                return shown
            time.sleep(0.3)
        return None

    def menu_rect(self, other_than=None, seconds=20):
        """The rectangle of the topmost popup menu (one other than a given
        one: a submenu), or None when none shows in time."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            code, out = self.shell.probe_output("menu", "5")
            if code == 0:
                rect = tuple(int(v) for v in out.split()[:4])
                if rect != other_than:
                    return rect
            time.sleep(0.3)
        return None

    def menu_item_point(self, rect, index, count):
        """The middle of a menu item: the keyboard stays with the taskbar,
        which had the click, so the mouse chooses. The items of these
        menus are all of one height."""
        left, top, right, bottom = rect
        height = (bottom - top - 2 * MENU_BORDER) / count
        return (left + right) // 2, int(top + MENU_BORDER + (index + 0.5) * height)

    def choose(self, rect, index, count, click=True):
        x, y = self.menu_item_point(rect, index, count)
        self.xdo("mousemove", x, y, *(["click", 1] if click else []))

    def choose_drive_entry(self, rect, index, count):
        """A drive's recent-directory menu: Commands (its first line) opens
        the drive's entries, of which one is chosen."""
        self.xdo("mousemove", (rect[0] + rect[2]) // 2, rect[1] + MENU_BORDER + 4)
        submenu = self.menu_rect(other_than=rect)
        if not submenu:
            return False
        self.screenshot("commands")
        # Along the Commands line into the submenu, then to the entry.
        x, y = self.menu_item_point(submenu, index, count)
        self.xdo("mousemove", x, submenu[1] + MENU_BORDER + 4)
        self.choose(submenu, index, count)
        return True

    def records_of(self, title):
        windows = self.rec.window_records() or []
        return [w for w in windows if w.get("title") == [title]]

    def pixel_darkness(self, shot, left, top, right, bottom):
        """How many pixels of the rectangle are near black."""
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                              "-colorspace", "gray", "-threshold", "25%", "-negate", "-format", "%[fx:mean]", "info:"],
                             capture_output=True, text=True, check=True)
        return float(out.stdout.strip() or 0) * (right - left) * (bottom - top)


def make_drive(folder, source_dir):
    drive = os.path.join(folder, "drive")
    os.makedirs(drive)
    sources = os.path.join(folder, "zip-sources")
    os.makedirs(sources)
    with open(os.path.join(sources, "NOTE.TXT"), "wb") as f:
        f.write(b"a note in the archive\r\n")
    probe.host(["zip", "-q", os.path.join(drive, "A.ZIP"), "NOTE.TXT"], cwd=sources)
    shutil.copy(os.path.join(source_dir, LHA_FIXTURE), os.path.join(drive, "B.LZH"))
    probe.host(["mkfs.fat", "-C", os.path.join(drive, "FLOPPY.IMG"), "1440"])
    floppy = os.path.join(folder, "floppy-a.img")
    probe.host(["mkfs.fat", "-C", floppy, "1440"])
    mounted = os.path.join(folder, "floppy-a")
    os.makedirs(mounted)
    return drive, floppy, mounted


def link_floppy(shell, floppy, mounted):
    """Drive A: is a floppy drive whose device is the image and whose files
    are a folder's; the kind is read when the wineserver starts, so it
    starts again afterwards."""
    links = [os.path.join(shell.prefix, "dosdevices", name) for name in ("a::", "a:")]
    for link, target in zip(links, (floppy, mounted)):
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(target, link)
    subprocess.run([os.path.join(shell.args.source_dir, "scripts", "wine-run"), shell.args.build_dir, "reg", "add",
                    "HKLM\\Software\\Wine\\Drives", "/v", "a:", "/d", "floppy", "/f"],
                   env=shell.env, capture_output=True, check=False)
    subprocess.run([winerun.WINESERVER, "-k"], env=shell.env, stderr=subprocess.DEVNULL, check=False)
    subprocess.run([winerun.WINESERVER, "-w"], env=shell.env, check=False)
    return links


def check_taskbar_information(s, failures):
    cells = {int(line.split()[1]): (int(line.split()[2]), int(line.split()[3]))
             for line in s.rec.lines() if line.startswith("cell ")}
    if DRIVE_C_ICON not in cells:
        failures.append("C: has no taskbar icon: %s" % sorted(cells))
        return
    count = len(s.rec.lines())
    s.xdo("mousemove", *cells[DRIVE_C_ICON], "click", 3)
    rect = s.menu_rect()
    if not rect:
        s.screenshot("no-c-popup")
        failures.append("C:'s right click showed no popup")
        return
    s.screenshot("c-popup")
    if not s.choose_drive_entry(rect, INFORMATION, DRIVE_ENTRIES):
        failures.append("C:'s popup opened no Commands submenu")
        return
    shown = s.lines_after(count, "drive-info")
    box = s.wait_window(PROGRAM_WINDOW_CLASS, MESSAGE_BOX_TITLE)
    s.screenshot("c-information")
    print("C: information:", shown)
    if not shown or "C:" not in shown:
        failures.append("C:'s Information showed %r, not its description" % shown)
    if not box:
        failures.append("C:'s Information showed no message box")
    s.keys("Return")
    if s.wait_window(PROGRAM_WINDOW_CLASS, MESSAGE_BOX_TITLE, present=False) is None:
        failures.append("the information box did not close on Enter")


def check_busy_floppy(s, failures):
    count = len(s.rec.lines())
    s.post(HOLD_FLOPPY, 0)
    held = s.lines_after(count, "floppy-held", 20) or s.lines_after(count, "floppy-hold-failed", 1)
    if not held or not held.startswith("floppy-held"):
        failures.append("the test could not hold the floppy: %r" % held)
        return
    count = len(s.rec.lines())
    s.post(SHOW_POPUP, FLOPPY)
    rect = s.menu_rect()
    if not rect or not s.choose_drive_entry(rect, INFORMATION, FLOPPY_ENTRIES):
        failures.append("A:'s popup and its Commands did not show")
    shown = s.lines_after(count, "drive-info-error") or s.lines_after(count, "drive-info", 1)
    s.wait_window(ERROR_BOX_CLASSES, MESSAGE_BOX_TITLE, seconds=10)
    s.screenshot("a-busy")
    print("A: information while held:", shown)
    if not shown or not shown.startswith("drive-info-error " + BUSY_TEXT):
        failures.append("A:'s Information while held showed %r, not the busy text" % shown)
    s.keys("Return")
    count = len(s.rec.lines())
    s.post(FREE_FLOPPY, 0)
    if not s.lines_after(count, "floppy-free", 20):
        failures.append("the floppy was not let go")


def image_label(image):
    result = subprocess.run(["mlabel", "-s", "-i", image, "::"], capture_output=True, text=True)
    return result.stdout.strip()


def icons_per_entry(picture, count):
    """For each entry (all of one height): whether the icon's room at its
    left holds a drawn icon, most of a small icon's pixels other than the
    entry's background."""
    height = (picture.height - 2 * MENU_BORDER) / count
    drawn = []
    for index in range(count):
        top = int(MENU_BORDER + index * height)
        bottom = int(MENU_BORDER + (index + 1) * height)
        row = [picture.at(x, y) for y in range(top, bottom) for x in range(MENU_BORDER, picture.width - MENU_BORDER)]
        background = max(set(row), key=row.count)
        inked = sum(1 for y in range(top, bottom) for x in range(MENU_BORDER, MENU_BORDER + ICON_ROOM)
                    if picture.at(x, y) != background)
        drawn.append(inked >= ICON_PIXELS_AT_LEAST)
    return drawn


def check_popup_drawing(s, rect, count, failures):
    """Every entry of a drive popup shows an icon and one underline under its
    accelerator, in the text colour or, on the entry under the mouse, the
    highlighted text's. Taken again until the whole popup is painted."""
    def drawn(shot):
        picture = menu_icons.Picture(shot, *rect)
        background = picture.most_common()
        text = picture.most_common(lambda c: c != background and sum(c) < 200)
        lines = picture.underlines(text) + picture.underlines(HIGHLIGHT_TEXT)
        return icons_per_entry(picture, count), lines

    deadline = time.time() + start.SETTLE_SECONDS
    while True:
        icons, lines = drawn(s.screenshot("image-popup"))
        if (all(icons) and len(lines) == count) or time.time() > deadline:
            break
    print("image popup", rect, "icon drawn per entry", icons, "underlines", lines)
    if not all(icons):
        failures.append("the image's popup shows no icon on its entries %s" %
                        [i for i, drawn in enumerate(icons) if not drawn])
    if len(lines) != count:
        failures.append("the image's popup shows %d underlines, not one for each of its %d entries" %
                        (len(lines), count))


def check_volume_label(s, image, failures):
    s.post(SHOW_POPUP, IMAGE)
    rect = s.menu_rect()
    if not rect:
        failures.append("FLOPPY.IMG's popup did not show")
        return
    check_popup_drawing(s, rect, IMAGE_ENTRIES, failures)
    s.choose(rect, LABEL_ENTRY, IMAGE_ENTRIES)
    if not s.wait_window(PROGRAM_WINDOW_CLASS, LABEL_TITLE):
        s.screenshot("no-label-dialog")
        failures.append("Change Label opened no volume label dialog")
        return
    s.screenshot("label-dialog")
    s.type("twelve chars")
    s.keys("Return")
    if not s.wait_window(ERROR_BOX_CLASSES, MESSAGE_BOX_TITLE, seconds=20):
        failures.append("a label of twelve characters was not refused with a message")
    s.screenshot("label-refused")
    s.keys("Return")
    dialog = s.records_of(LABEL_TITLE)
    field_texts = [t[-1] for w in dialog for t in w["text"] if "twelve" in t[-1]]
    if not dialog or field_texts:
        failures.append("after the refusal the label dialog is gone or its field still holds the text: %s" % dialog)
    s.type(LABEL)
    s.screenshot("label-typed")
    s.keys("Return")
    if s.wait_window(PROGRAM_WINDOW_CLASS, LABEL_TITLE, present=False) is None:
        failures.append("the label dialog did not close on Enter")
    deadline = time.time() + start.SETTLE_SECONDS
    while time.time() < deadline and LABEL.upper() not in image_label(image):
        time.sleep(0.3)
    label = image_label(image)
    print("mlabel -s:", label)
    if LABEL.upper() not in label:
        s.screenshot("label-not-written")
        failures.append("mlabel -s reads %r from the image, not %s" % (label, LABEL.upper()))
        return
    # Esc cancels: the label stays.
    count = len(s.rec.lines())
    s.post(SHOW_POPUP, IMAGE)
    rect = s.menu_rect()
    if not rect:
        failures.append("FLOPPY.IMG's popup did not show again")
        return
    s.choose(rect, LABEL_ENTRY, IMAGE_ENTRIES)
    if not s.wait_window(PROGRAM_WINDOW_CLASS, LABEL_TITLE):
        failures.append("Change Label did not open the dialog again")
        return
    s.type("other")
    s.screenshot("label-before-escape")
    s.keys("Escape")
    if s.wait_window(PROGRAM_WINDOW_CLASS, LABEL_TITLE, present=False) is None:
        failures.append("the label dialog did not close on Esc")
    # The label command's task ends with the dialog; a later probe request
    # is answered after it.
    s.rec.window_records()
    label = image_label(image)
    if LABEL.upper() not in label or not s.lines_after(count, "command", 1):
        failures.append("after Esc mlabel -s reads %r, not %s still" % (label, LABEL.upper()))


def open_password_dialog(s, what):
    s.post(SHOW_POPUP, ZIP)
    rect = s.menu_rect()
    if not rect:
        return None
    s.choose(rect, PASSWORD_ENTRY, ZIP_ENTRIES)
    if not s.wait_window(PROGRAM_WINDOW_CLASS, PASSWORD_TITLE):
        return None
    s.screenshot(what)
    records = s.records_of(PASSWORD_TITLE)
    return records[0] if len(records) == 1 else None


def check_box_darkness(s, dialog, shot):
    """Dark pixels left of the check box's label (the box and its tick)."""
    client = [p for p in dialog["pane"] if p[0] == "-1"]
    labels = [t for t in dialog["text"] if "ncrypt" in t[-1]]
    if not client or not labels:
        return None
    x0, y0 = int(client[0][1]), int(client[0][2])
    left, top, bottom = int(labels[0][1]), int(labels[0][2]), int(labels[0][4])
    return s.pixel_darkness(shot, x0 + left - 20, y0 + top - 2, x0 + left - 2, y0 + bottom + 2)


def masked_field(dialog):
    return [t[-1] for t in dialog["text"] if re.fullmatch(r"\*+", t[-1])]


def check_archive_password(s, failures):
    first = open_password_dialog(s, "password-first")
    if not first:
        failures.append("Archive Password opened no dialog for A.ZIP")
        return
    unticked = check_box_darkness(s, first, s.screenshot("password-unticked"))
    s.type(PASSWORD)
    s.keys("Tab", "space", "shift+Tab")
    s.screenshot("password-typed")
    typed = s.records_of(PASSWORD_TITLE)
    if not typed or masked_field(typed[0]) != ["*" * len(PASSWORD)]:
        failures.append("the typed password does not show masked: %s" % (typed and typed[0]["text"]))
    s.keys("Return")
    if s.wait_window(PROGRAM_WINDOW_CLASS, PASSWORD_TITLE, present=False) is None:
        failures.append("the password dialog did not close on Enter")
        return
    again = open_password_dialog(s, "password-again")
    if not again:
        failures.append("Archive Password did not open again")
        return
    ticked = check_box_darkness(s, again, s.screenshot("password-ticked"))
    print("password field:", masked_field(again), "box darkness", unticked, "->", ticked)
    if masked_field(again) != ["*" * len(PASSWORD)]:
        failures.append("reopened, the field shows %s, not %d masked characters" % (again["text"], len(PASSWORD)))
    if unticked is None or ticked is None or not ticked > unticked:
        failures.append("reopened, the encrypt box does not show ticked (dark pixels %s, then %s)"
                        % (unticked, ticked))
    s.keys("Escape")
    s.wait_window(PROGRAM_WINDOW_CLASS, PASSWORD_TITLE, present=False)


def check_no_lha_dialog(s, failures):
    count = len(s.rec.lines())
    s.post(OPEN_PASSWORD, LHA)
    s.post(OPEN_PASSWORD, ZIP)
    if not s.lines_after(count, "probe-password") or not s.wait_window(PROGRAM_WINDOW_CLASS, PASSWORD_TITLE):
        failures.append("the password dialog asked for directly did not open for A.ZIP")
        return
    s.screenshot("password-zip-only")
    asked = [line for line in s.rec.lines()[count:] if line.startswith("probe-password")]
    shown = [w for w in s.windows(PROGRAM_WINDOW_CLASS) if w[0] == PASSWORD_TITLE]
    print("asked:", asked, "password dialogs:", len(shown))
    if asked[:1] != ["probe-password T:\\B.LZH:"] or len(shown) != 1:
        failures.append("asked for B.LZH and A.ZIP (%s), %d password dialogs opened, not 1" % (asked, len(shown)))
    s.keys("Escape")


def check_windows95_resources(shell, args, folder, display, failures):
    """The same program told it runs on Windows 95, with VELWIN95.DLL beside
    it: the information of A.ZIP (its popup's fifth entry) ends with the
    free resources that the library's stand-in tells."""
    home = os.path.join(folder, "win95")
    os.makedirs(home)
    # The library is found in the system folder of the prefix while it is
    # there (the program's own folder is made with its start).
    library = os.path.join(shell.prefix, "drive_c", "windows", "system32", "VELWIN95.DLL")
    shutil.copy(winerun.built_program(args, "app/VELWIN95.DLL"), library)
    if shell.run("reg", ["add", WIN95_KEY, "/v", "Version", "/t", "REG_SZ", "/d", "win95", "/f"]) != 0:
        failures.append("the Windows 95 setting could not be made")
        os.unlink(library)
        return
    try:
        s = Session(shell, args, home, display)
        if not s.rec.wait_for("ready"):
            failures.append("velwin_rec on Windows 95 never became ready: %s" % s.rec.lines())
            return
        count = len(s.rec.lines())
        s.post(SHOW_POPUP, ZIP)
        rect = s.menu_rect()
        if rect:
            s.choose(rect, INFORMATION, ZIP_ENTRIES)
        shown = s.lines_after(count, "drive-info")
        s.wait_window(PROGRAM_WINDOW_CLASS, MESSAGE_BOX_TITLE)
        s.screenshot("win95-information")
        print("Windows 95 information:", shown)
        if not shown or not shown.endswith(FREE_RESOURCES):
            failures.append("on Windows 95 the information showed %r, not the free resources at its end" % shown)
        s.keys("Return")
        if not s.rec.end():
            failures.append("velwin_rec on Windows 95 did not end on Close: %s" % s.rec.lines()[-3:])
    finally:
        shell.run("reg", ["delete", WIN95_KEY, "/f"])
        os.unlink(library)


def main():
    args = winerun.parse_args()
    host_tools.require("check_drive_dialogs", *TOOLS)
    folder = os.path.abspath(winerun.scratch_dir(args.build_dir, "drive-dialogs"))
    drive, floppy, mounted = make_drive(folder, args.source_dir)
    failures = []
    with private_display.start() as display:
        shell = start.Shell(args, folder)
        shell.env["DISPLAY"] = display
        link = probe.link_drive(shell, drive)
        floppy_links = link_floppy(shell, floppy, mounted)
        try:
            s = Session(shell, args, folder, display)
            if not s.rec.wait_for("cells-done") or not s.rec.wait_for("ready"):
                failures.append("velwin_rec never became ready: %s" % s.rec.lines())
            else:
                for step in (check_taskbar_information, check_busy_floppy,
                             lambda s, f: check_volume_label(s, os.path.join(drive, "FLOPPY.IMG"), f),
                             check_archive_password, check_no_lha_dialog):
                    step(s, failures)
                if not s.rec.end():
                    failures.append("velwin_rec did not end on Close: %s" % s.rec.lines()[-3:])
                check_windows95_resources(shell, args, folder, display, failures)
        finally:
            shell.close()
            os.unlink(link)
            for floppy_link in floppy_links:
                os.unlink(floppy_link)
    return start.report("check_drive_dialogs", failures,
                        "the drive popups choose their entries and the drive dialogs take their input")


if __name__ == "__main__":
    sys.exit(main())
