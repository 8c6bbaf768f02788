"""One drag and drop check's session: a private copy of the shell-desktop
prefix (hard links, its own registry files, so its wineserver and desktop
are the check's alone and no lock is shared with other checks), a private
display, the drag helper (drag_helper.exe: a source window offering the
formats its command line names, a target window logging CF_HDROP drops),
xdotool drags, and root screenshots numbered in the check's folder of the
build.

Each wait ends on the event it waits for; its time-out only catches a hang."""

import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "hook", "shell"))
import check_velwin_start as start  # noqa: E402
import hook_session as hs  # noqa: E402
import host_tools  # noqa: E402
import private_display  # noqa: E402
import winerun  # noqa: E402

HELPER = "tests/app/dragdrop/checks/drag_helper.exe"
DEMO = "tools/uidemo/uidemo.exe"
TOOLS = ["xdotool", "import", "convert", "Xvfb"]
TEST_DRIVE = hs.TEST_DRIVE
# Registry files the prefix's wineserver rewrites: copied, never linked.
REGISTRY_FILES = ("system.reg", "user.reg", "userdef.reg")
# Pointer steps of a drag: Wine's drag loop sees a move only when the
# pointer moves, so a drag goes in steps and then creeps over its target.
DRAG_STEPS = 6


def private_prefix(args, folder):
    """A copy of the shell-desktop prefix inside the folder: its files hard
    linked, its registry copied."""
    shared = os.path.join(args.build_dir, "wineprefix-shell")
    if not os.path.isdir(os.path.join(shared, "dosdevices")):
        raise SystemExit("the shell-desktop prefix is missing: %s" % shared)
    prefix = os.path.abspath(os.path.join(folder, "prefix"))
    subprocess.run(["cp", "-al", shared, prefix], check=True)
    for name in REGISTRY_FILES:
        path = os.path.join(prefix, name)
        if os.path.exists(path):
            os.remove(path)
            shutil.copy(os.path.join(shared, name), path)
    # Checks that share the shell prefix link their own drives into it while
    # they run: a copy made meanwhile must not keep their test drive.
    for drive in ("z:", TEST_DRIVE + ":"):
        link = os.path.join(prefix, "dosdevices", drive)
        if os.path.lexists(link):
            os.remove(link)
    return prefix


class PrivateShell(start.Shell):
    """start.Shell on the check's own prefix."""

    def __init__(self, args, folder):
        super().__init__(args, folder)
        self.prefix = private_prefix(args, folder)
        self.env = dict(os.environ, WINEPREFIX=self.prefix)


class Helper(hs.LoggedProgram):
    """drag_helper.exe with its offers; its windows' rectangles once shown."""

    def __init__(self, session, offers, name="helper"):
        super().__init__(session, winerun.built_program(session.args, HELPER), name, name + "-log.txt", offers)
        ready = self.wait_event(r"ready (source|target) .*", count=2)
        if not ready:
            raise SystemExit("%s: the helper's windows never showed: %s" % (session.check, self.lines()))
        self.rects = {words[1]: tuple(int(v) for v in words[2:]) for words in (e.split() for e in ready)}

    def middle(self, name):
        left, top, right, bottom = self.rects[name]
        return (left + right) // 2, (top + bottom) // 2

    def drag_ends(self):
        return self.events(r"drag-end .*")

    def end(self):
        self.kill()

    def drops(self):
        return [event[len("drop "):] for event in self.events(r"drop .*")]


class Recorder:
    """velwin_rec.exe (Velwin recording what it hands on) with the shell-hook
    library beside it, make run's configuration without saved windows, and
    its transcript; its taskbar cells once shown."""

    def __init__(self, session, name="velwin", edit_config=None):
        self.session, self.name = session, name
        home = os.path.join(session.folder, name)
        os.makedirs(home)
        self.program = os.path.join(home, "velwin_rec.exe")
        winerun.copy_velwin(session.args, start.REC, self.program)
        config = start.run_config_without_saved_windows(session.args.source_dir)
        if edit_config:
            config = edit_config(config)
        with open(os.path.join(home, "VELWIN.INI"), "w", encoding="latin-1", newline="") as f:
            f.write(config)
        self.transcript = os.path.join(session.folder, name + "-transcript.txt")
        self.process = session.shell.start(self.program, name=name, env={
            "VELWIN_REC_TRANSCRIPT": winerun.windows_path(session.args.build_dir, self.transcript),
            "VELWIN_REC_CELLS": "1"})
        if not self.wait_for("cells-done") or not self.wait_for("ready"):
            session.screenshot("velwin-not-ready")
            raise SystemExit("%s: velwin_rec never put up its icons: %s" % (session.check, self.lines()))
        self.cells = {int(words[1]): (int(words[2]), int(words[3]))
                      for words in (line.split() for line in self.lines() if line.startswith("cell "))}

    def lines(self):
        return start.transcript_lines(self.transcript)

    def wait_for(self, word, seconds=start.SETTLE_SECONDS):
        return start.wait_for_transcript_word(self.transcript, self.process, word, seconds)

    def wait_line(self, pattern, after=0, seconds=start.SETTLE_SECONDS):
        """The first transcript line from index `after` on that matches, or
        None when the time is up or the program ended."""
        def found():
            return next((line for line in self.lines()[after:] if re.fullmatch(pattern, line)), None)
        return hs.wait_until(lambda: found() or (None if self.process.poll() is None else ""), seconds) or None

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class Demo:
    """uidemo.exe with its page of drop areas, its log and its quit file."""

    def __init__(self, session, switch):
        self.session = session
        self.log = os.path.join(session.folder, "uidemo-log.txt")
        self.quit_file = os.path.join(session.folder, "uidemo-quit")
        build = session.args.build_dir
        self.process = session.shell.start(winerun.built_program(session.args, DEMO), [
            winerun.windows_path(build, self.log), winerun.windows_path(build, self.quit_file), switch], name="uidemo")
        if not hs.wait_until(lambda: "ready" in self.lines()):
            raise SystemExit("%s: uidemo never became ready: %s" % (session.check, self.lines()))

    def lines(self):
        return hs.read_lines(self.log)

    def end(self):
        """Asks uidemo to end through its quit file; its exit code."""
        open(self.quit_file, "w").close()
        code = start.wait_exit(self.process, start.SETTLE_SECONDS)
        if code is None:
            self.process.kill()
            self.process.wait()
        return code


class Session(start.OnDisplay):
    def __init__(self, check, scratch):
        self.check = check
        self.args = winerun.parse_args()
        host_tools.require(check, *TOOLS)
        self.folder = winerun.scratch_dir(self.args.build_dir, scratch)
        self.outputs, self.programs, self.shots = [], [], 0
        self.drive = os.path.join(self.folder, "drive")
        os.makedirs(self.drive)

    def __enter__(self):
        self._display = private_display.start()
        self.display = self._display.__enter__()
        self.shell = PrivateShell(self.args, self.folder)
        self.shell.env["DISPLAY"] = self.display
        os.symlink(self.drive, os.path.join(self.shell.prefix, "dosdevices", TEST_DRIVE + ":"))
        return self

    def __exit__(self, *exc):
        self.shell.close()
        for program in self.programs:
            program.end()
        for output in self.outputs:
            output.close()
        self._display.__exit__(*exc)
        shutil.rmtree(self.shell.prefix, ignore_errors=True)
        return False

    def velwin(self, name="velwin", edit_config=None):
        program = Recorder(self, name, edit_config)
        self.programs.append(program)
        return program

    def demo(self, switch):
        program = Demo(self, switch)
        self.programs.append(program)
        return program

    def helper(self, offers=(), name="helper"):
        program = Helper(self, list(offers), name)
        self.programs.append(program)
        return program

    # The test drive's files and sampled pixels, as the shell-hook checks have them.
    drive_path = hs.HookDesk.drive_path
    make_file = hs.HookDesk.make_file
    pixel = hs.HookDesk.pixel
    find_colour = hs.HookDesk.find_colour

    def make_directory(self, relative):
        os.makedirs(os.path.join(self.drive, relative), exist_ok=True)
        return self.drive_path(relative)

    def drag(self, source, target, arrived, button=1, keys=(), started=None, release_at=None):
        """Presses at the source (waits for started() when given), moves in
        steps to the target and creeps there until arrived() gives a value,
        then releases (at release_at when given); keys are held from before the press to after the
        release. arrived()'s value, or None when it never came (the drag is
        released all the same)."""
        for key in keys:
            self.xdo("keydown", key)
        try:
            self.xdo("mousemove", *source, "mousedown", button)
            if started and not hs.wait_until(started):
                self.xdo("mouseup", button)
                return None
            for step in range(1, DRAG_STEPS + 1):
                self.xdo("mousemove", source[0] + (target[0] - source[0]) * step // DRAG_STEPS,
                         source[1] + (target[1] - source[1]) * step // DRAG_STEPS)
            value = hs.creep_until(self, target, arrived)
            self.screenshot("over-target")
            if release_at:
                self.xdo("mousemove", *release_at)
            self.xdo("mouseup", button)
        finally:
            for key in reversed(keys):
                self.xdo("keyup", key)
        return value

    def helper_drag(self, helper, target, arrived=None, keys=()):
        """Drags the helper's offers to the target point; arrived() by
        default waits until the target under the pointer takes the drag.
        (arrived()'s value, the drag's end event or None)."""
        starts, ends = len(helper.events("drag-start")), len(helper.drag_ends())
        feedback = len(helper.events(r"feedback \d+"))
        if arrived is None:
            arrived = lambda: next((e for e in helper.events(r"feedback \d+")[feedback:] if e != "feedback 0"), None)
        value = self.drag(helper.middle("source"), target, arrived, keys=keys,
                          started=lambda: len(helper.events("drag-start")) > starts)
        ended = helper.wait_event(r"drag-end .*", ends + 1)
        return value, (ended[-1] if ended else None)


def report(check, failures, passed):
    return start.report(check, failures, passed)
