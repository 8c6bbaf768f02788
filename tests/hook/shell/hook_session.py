"""The shell desktop of the shell-desktop prefix on a private display, with
the programs the shell-hook checks drive there:

- Driver: hook_driver.exe with VELWIN32.DLL beside it (every driver of a
  check runs from the one folder, so all share the library's one section),
  commands on its standard input, answers and events in its log;
- Target: drop_target.exe's two windows and its log;
- xdotool input, root screenshots (numbered, kept in the check's folder of
  the build) and sampled pixels.

Each wait ends on the event it waits for; its time-out only catches a hang."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
import check_velwin_start as start  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

DRIVER = "tests/hook/shell/hook_driver.exe"
TARGET = "tests/hook/shell/drop_target.exe"
TOOLS = ["xdotool", "import", "convert", "Xvfb"]
WAIT_SECONDS = 30
# The drive the checks' files are on inside Wine.
TEST_DRIVE = "t"
CSIDL_DRIVES = 17


def wait_until(what, seconds=WAIT_SECONDS, step=0.1):
    """The first true value of what(), or None when the time is up."""
    deadline = time.time() + seconds
    while True:
        value = what()
        if value or time.time() > deadline:
            return value or None
        time.sleep(step)


def read_lines(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


class LoggedProgram:
    """A program of the check, its log file and its events ("! ..." lines)."""

    def __init__(self, desk, program, name, log_name, arguments=()):
        self.desk, self.name = desk, name
        self.log = os.path.join(desk.folder, log_name)
        output = open(os.path.join(desk.folder, name + "-output.txt"), "ab")
        desk.outputs.append(output)
        self.process = subprocess.Popen(
            [desk.shell.wine_run, desk.args.build_dir, program, winerun.windows_path(desk.args.build_dir, self.log)] +
            list(arguments),
            stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT, env=desk.shell.env)

    def lines(self):
        return read_lines(self.log)

    def events(self, pattern=r".*"):
        return [line[2:] for line in self.lines() if line.startswith("! ") and re.fullmatch(pattern, line[2:])]

    def wait_event(self, pattern, count=1, seconds=WAIT_SECONDS):
        """The events matching the pattern once there are `count` of them
        (None when the time is up or the program ended first)."""
        def enough():
            found = self.events(pattern)
            if len(found) >= count:
                return found
            return None if self.process.poll() is None else []
        found = wait_until(enough, seconds)
        return found if found else None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class Driver(LoggedProgram):
    """hook_driver.exe: one numbered command a line."""

    def __init__(self, desk, name="driver"):
        super().__init__(desk, desk.driver_program, name, name + "-log.txt")
        self.number = 0
        if not self.wait_event(r"ready \d+"):
            raise SystemExit("%s: the driver never became ready: %s" % (desk.check, self.lines()))
        self.pid = self.events(r"ready \d+")[0].split()[1]

    def send(self, *words):
        self.number += 1
        self.process.stdin.write((" ".join([str(self.number)] + [str(w) for w in words]) + "\n").encode("latin-1"))
        self.process.stdin.flush()
        return self.number

    def answer(self, number, seconds=WAIT_SECONDS):
        prefix = "= %d " % number
        line = wait_until(lambda: next((l for l in self.lines() if l.startswith(prefix)), None), seconds)
        return None if line is None else line[len(prefix):]

    def ask(self, *words, seconds=WAIT_SECONDS):
        """The answer to a command (None when it never came)."""
        return self.answer(self.send(*words), seconds)

    def menu(self, csidl, verb, items, by_hand=False):
        """A menu request; items are the request's item bytes."""
        return self.ask("post-menu" if by_hand else "menu", csidl, verb, items.hex())

    def quit(self):
        self.send("quit")
        self.process.stdin.close()
        return start.wait_exit(self.process, WAIT_SECONDS)


class Target(LoggedProgram):
    """drop_target.exe: its windows' rectangles once they show."""

    def __init__(self, desk, drag_paths=()):
        super().__init__(desk, winerun.built_program(desk.args, TARGET), "target", "target-log.txt",
                         ["|".join(drag_paths)] if drag_paths else [])
        ready = self.wait_event(r"ready (target|second) .*", count=2)
        if not ready:
            raise SystemExit("%s: the target's windows never showed: %s" % (desk.check, self.lines()))
        self.rects = {words[1]: tuple(int(v) for v in words[2:]) for words in (e.split() for e in ready)}

    def overlap_point(self):
        """A point inside both windows."""
        a, b = self.rects["target"], self.rects["second"]
        return (max(a[0], b[0]) + min(a[2], b[2])) // 2, (max(a[1], b[1]) + min(a[3], b[3])) // 2

    def target_only_point(self):
        a, b = self.rects["target"], self.rects["second"]
        return (a[0] + b[0]) // 2, (a[1] + b[1]) // 2

    def second_only_point(self):
        a, b = self.rects["target"], self.rects["second"]
        return (a[2] + b[2]) // 2, (a[3] + b[3]) // 2


class HookDesk(start.OnDisplay):
    """One check's session: the shell desktop on a private display, the
    folder of the driver and its library, the test drive."""

    def __init__(self, check, scratch):
        self.check = check
        self.args = winerun.parse_args()
        host_tools.require(check, *TOOLS)
        self.folder = winerun.scratch_dir(self.args.build_dir, scratch)
        self.outputs, self.programs, self.shots = [], [], 0
        home = os.path.join(self.folder, "driver")
        os.makedirs(home)
        winerun.copy_velwin(self.args, DRIVER, home)
        self.driver_program = os.path.join(home, os.path.basename(DRIVER))
        self.drive = os.path.join(self.folder, "drive")
        os.makedirs(self.drive)

    def __enter__(self):
        self._display = private_display.start()
        self.display = self._display.__enter__()
        self.shell = start.Shell(self.args, self.folder)
        self.shell.env["DISPLAY"] = self.display
        self.drive_link = os.path.join(self.shell.prefix, "dosdevices", TEST_DRIVE + ":")
        if os.path.lexists(self.drive_link):
            os.remove(self.drive_link)
        os.symlink(self.drive, self.drive_link)
        return self

    def __exit__(self, *exc):
        for program in self.programs:
            if program.process.stdin:
                try:
                    program.process.stdin.close()
                except OSError:
                    pass
        self.shell.close()
        for program in self.programs:
            program.kill()
        if os.path.lexists(self.drive_link):
            os.remove(self.drive_link)
        for output in self.outputs:
            output.close()
        self._display.__exit__(*exc)
        return False

    def driver(self, name="driver"):
        program = Driver(self, name)
        self.programs.append(program)
        return program

    def target(self, drag_paths=()):
        program = Target(self, drag_paths)
        self.programs.append(program)
        return program

    def drive_path(self, relative):
        """A test-drive file's Windows path."""
        return TEST_DRIVE.upper() + ":\\" + relative.replace("/", "\\")

    def make_file(self, relative, text="hook check\r\n"):
        path = os.path.join(self.drive, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return self.drive_path(relative)

    def pixel(self, shot, x, y):
        out = subprocess.run(["convert", shot, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                             capture_output=True, text=True, check=True)
        return tuple(int(n) for n in re.findall(r"\d+", out.stdout)[:3])

    def taskbar_rect(self, driver):
        numbers = [int(v) for v in (driver.ask("taskbar-rect") or "").split()]
        return tuple(numbers) if len(numbers) == 4 else None

    def find_colour(self, shot, colour, box):
        """The middle of the pixels of one colour inside a box (left, top,
        right, bottom) of a screenshot, or None."""
        left, top, right, bottom = box
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                              "+repage", "txt:-"], capture_output=True, text=True, check=True)
        points = []
        for line in out.stdout.splitlines()[1:]:
            match = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
            if match and tuple(int(v) for v in match.groups()[2:5]) == colour:
                points.append((int(match.group(1)), int(match.group(2))))
        if not points:
            return None
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return left + (min(xs) + max(xs)) // 2, top + (min(ys) + max(ys)) // 2


def report(check, failures, passed):
    return start.report(check, failures, passed)


TRAY_COLOUR = (255, 0, 255)
# The scroll of a drag over a window: the drag's loop sees a move only when
# the pointer moves, so the pointer creeps by a pixel until the event comes.
CREEP_SECONDS = 0.25


def tray_cell(desk, driver):
    """Puts up the driver's tray icon and waits until it shows: its middle."""
    if driver.ask("tray") != "1":
        raise SystemExit("%s: the driver's tray icon could not be added" % desk.check)
    bar = desk.taskbar_rect(driver)
    if not bar:
        raise SystemExit("%s: no taskbar" % desk.check)
    cell = wait_until(lambda: desk.find_colour(desk.screenshot("tray-icon"), TRAY_COLOUR, bar))
    if not cell:
        raise SystemExit("%s: the driver's tray icon never showed" % desk.check)
    return cell


def creep_until(desk, point, found, seconds=WAIT_SECONDS):
    """Moves the pointer to the point and then a pixel to and fro until
    found() gives a value (returned; None when the time is up)."""
    desk.xdo("mousemove", *point)
    deadline = time.time() + seconds
    step = 1
    while time.time() < deadline:
        value = found()
        if value:
            return value
        time.sleep(CREEP_SECONDS)
        desk.xdo("mousemove", point[0] + step, point[1])
        step = 1 - step
    return found() or None


def settled_events(driver, program):
    """A program's events once the taskbar has done everything posted to it
    before now: two sent messages in a row reach the taskbar only after its
    loop has taken what was queued before the first; a driver command after
    them comes behind every message posted to the driver meanwhile."""
    for _ in range(2):
        if driver.ask("answers") != "1":
            return None
    driver.ask("sync")
    return program.events()


SHEET = "Properties for "


def menu_items(first, *further):
    """A menu request's item bytes: the first item's path with a backslash
    and a NUL, then each further name of its folder with its NUL."""
    return (first + "\\\0" + "".join(name + "\0" for name in further)).encode("latin-1")


def sheets(driver):
    """The titles of the property sheets that show."""
    answer = driver.ask("windows", SHEET) or ""
    return [entry.split("|")[0] for entry in answer.split("\t") if entry]


def close_sheet(desk, driver):
    """Clicks the first sheet's Cancel (or OK) button with xdotool; true
    once one sheet fewer shows."""
    buttons = {}
    for entry in (driver.ask("buttons", SHEET) or "").split("\t"):
        words = entry.rsplit(" ", 2)
        if len(words) == 3:
            buttons[words[0].replace("&", "")] = (int(words[1]), int(words[2]))
    button = buttons.get("Cancel") or buttons.get("OK")
    if not button:
        return False
    left = len(sheets(driver)) - 1
    desk.xdo("mousemove", *button, "click", 1)
    return wait_until(lambda: len(sheets(driver)) == left) is not None or len(sheets(driver)) == left
